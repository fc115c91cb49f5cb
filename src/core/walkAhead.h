// Walking a long std::list without waiting on each element in turn: its
// elements lie scattered over the heap, and a walk that follows one link at a
// time spends most of its time waiting for the next element's memory.
#pragma once

#include <cstddef>
#include <vector>

/// Fills order with the iterators of every element of list, front to back. The
/// links are followed from both ends at once, so the two walks wait for memory
/// side by side; a pass that then goes through order can ask for the elements
/// ahead of the one it is at.
template <class List> void listInOrder(List& list, std::vector<typename List::iterator>& order)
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

/// How far ahead of the element it is at a pass through such an order asks for memory.
const size_t WALKAHEAD = 8;
