// A walk of a std::list that asks for the memory of the elements a few steps
// on before it reaches them: the elements of a long list lie scattered over
// the heap, and a walk that waits for each in turn waits most of its time.
#pragma once

#include <type_traits>

// Kept AHEAD elements in front of a walk that moves one element a step (by
// advancing or by erasing the element it is at). Erasing the current element
// leaves it valid, since it is never the current one.
template <class List> class WalkAhead {
public:
    static const int AHEAD = 8;

    /// Starts AHEAD elements in front of the list's first.
    explicit WalkAhead(List& list) : ahead(list.begin()), end(list.end())
    {
        for (int i = 0; i < AHEAD && ahead != end; ++i)
            ++ahead;
    }

    /// One step of the walk: asks for the element ahead, and for what it points to when asked.
    void step(bool pointee = false)
    {
        if (ahead == end)
            return;
        __builtin_prefetch(&*ahead);
        if constexpr (std::is_pointer_v<typename List::value_type>) {
            if (pointee)
                __builtin_prefetch(*ahead);
        }
        ++ahead;
    }

private:
    typename List::iterator ahead;
    typename List::iterator end;
};
