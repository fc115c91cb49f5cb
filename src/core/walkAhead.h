// Walking a long std::list without waiting on each element in turn: its
// elements lie scattered over the heap, and a walk that follows one link at a
// time spends most of its time waiting for the next element's memory.
#pragma once

#include "nodePool.h"
#include "workers.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

/// How far ahead of the element it is at a pass through such an order asks for memory.
const size_t WALKAHEAD = 8;

namespace walkahead {

// From this many elements on, the links of a known order are checked by the
// pass workers, this many at a time each.
const size_t SHAREDCHECK = 4096;
const size_t CHECKGRAIN = 1024;

// Whether each element of known is followed by the next in its list, reading
// each link in place: no read waits for the one before it.
template <class Iterator> bool linksHold(const std::vector<Iterator>& known)
{
    auto check = [&](size_t first, size_t last) {
        for (size_t i = first; i < last; ++i) {
            if (i + WALKAHEAD < last)
                __builtin_prefetch(&*known[i + WALKAHEAD]);
            if (std::next(known[i]) != known[i + 1])
                return false;
        }
        return true;
    };
    const size_t links = known.empty() ? 0 : known.size() - 1;
    if (links < SHAREDCHECK)
        return check(0, links);
    std::atomic<bool> broken{false};
    workers::forChunks(links, CHECKGRAIN, [&](size_t first, size_t last) {
        if (!broken.load(std::memory_order_relaxed) && !check(first, last))
            broken.store(true, std::memory_order_relaxed);
    });
    return !broken.load();
}

// The order a thread last saw of a list of one type, and the release count of
// its nodes' family then: while the count stays the same, every element of it
// is still alive (in that list or another).
template <class List> struct LastWalk {
    const List* list = nullptr;
    uint64_t releases = 0;
    std::vector<typename List::iterator> order;
};

template <class List> LastWalk<List>& lastWalk()
{
    thread_local LastWalk<List> last;
    return last;
}

// Fills order from both ends at once, following the links, so that the two
// walks wait for memory side by side.
template <class List> void walkBothEnds(List& list, std::vector<typename List::iterator>& order)
{
    order.resize(list.size());
    auto front = list.begin();
    auto back = list.end();
    size_t first = 0, last = order.size();
    while (last - first >= 2) {
        order[first++] = front++;
        order[--last] = --back;
    }
    if (first < last)
        order[first] = front;
}

// Fills order from the last walk when the list holds exactly its elements in
// its order, with perhaps some added in front of them and behind them: those
// added are walked by their links, the others only checked, each element's
// link to the next read in place, with no wait for one before the next. False
// (order undefined) when the list is not so.
template <class List>
bool fromLastWalk(List& list, const LastWalk<List>& last, std::vector<typename List::iterator>& order)
{
    using Releases = nodepool::Releases<typename List::allocator_type>;
    const std::vector<typename List::iterator>& known = last.order;
    if (!Releases::counted || last.list != &list || known.empty() || last.releases != Releases::now() ||
        list.size() < known.size())
        return false;
    const size_t total = list.size();
    const size_t added = total - known.size();
    order.clear();
    order.reserve(total);
    // Those in front: the list has more than added elements, so this stops before its end.
    for (auto it = list.begin(); it != known.front(); ++it) {
        if (order.size() == added)
            return false;
        order.push_back(it);
    }
    if (!linksHold(known))
        return false;
    order.insert(order.end(), known.begin(), known.end());
    // Those behind: from here on the walk is in this list, which ends after total elements.
    for (auto it = std::next(known.back()); it != list.end(); ++it) {
        if (order.size() == total)
            return false;
        order.push_back(it);
    }
    return order.size() == total;
}

} // namespace walkahead

/// Tells the walks of this thread that order holds elements of list, all
/// alive, front to back (say after the caller removed some itself), so that
/// the next walk need only check them. A wrong order costs that walk a check,
/// never a wrong result.
template <class List> void keepOrder(List& list, const std::vector<typename List::iterator>& order)
{
    walkahead::LastWalk<List>& last = walkahead::lastWalk<List>();
    last.list = &list;
    last.releases = nodepool::Releases<typename List::allocator_type>::now();
    last.order.assign(order.begin(), order.end());
}

/// Fills order with the iterators of every element of list, front to back, so
/// that a pass going through order can ask for the elements ahead of the one
/// it is at. Where the list is the one this thread walked or kept last, no
/// node of its family has been given back since, and it still holds those
/// elements in that order (perhaps with more at either end), only the links
/// of the added ones are followed; otherwise the links are followed from both
/// ends at once.
template <class List> void listInOrder(List& list, std::vector<typename List::iterator>& order)
{
    walkahead::LastWalk<List>& last = walkahead::lastWalk<List>();
    if (!walkahead::fromLastWalk(list, last, order))
        walkahead::walkBothEnds(list, order);
    keepOrder(list, order);
}
