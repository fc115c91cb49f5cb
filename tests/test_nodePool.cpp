// The pooled node storage of the ships' and shots' lists: lists using it keep
// every element intact through any mix of insertions and removals, and the
// places of removed nodes are used again rather than the pool growing. And the
// walks over such lists: whatever happened to a list since it was last walked,
// a walk gives its own order.
#include "nodePool.h"
#include "walkAhead.h"
#include "workers.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// A node about the size of a shot's, every byte of it set from its key, so
// that two nodes sharing memory show up as a corrupted element.
struct Payload {
    explicit Payload(uint32_t k) : key(k)
    {
        for (size_t i = 0; i < sizeof(bytes); ++i)
            bytes[i] = static_cast<uint8_t>(k * 31 + i);
    }
    bool intact() const
    {
        for (size_t i = 0; i < sizeof(bytes); ++i) {
            if (bytes[i] != static_cast<uint8_t>(key * 31 + i))
                return false;
        }
        return true;
    }
    uint32_t key;
    uint8_t bytes[180];
};

using PooledList = std::list<Payload, nodepool::PoolAllocator<Payload>>;

// A small reproducible random sequence.
struct Draw {
    uint32_t state;
    uint32_t next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

// Random pushes at either end, erasures anywhere and splices between two
// pooled lists, mirrored on lists with the standard allocator; both must hold
// the same keys in the same order with every payload intact.
void churn(uint32_t seed, size_t steps)
{
    Draw draw{seed};
    PooledList lists[2];
    std::list<uint32_t> mirrors[2];
    uint32_t key = seed * 100000;
    for (size_t step = 0; step < steps; ++step) {
        size_t which = draw.next() % 2;
        PooledList& list = lists[which];
        std::list<uint32_t>& mirror = mirrors[which];
        uint32_t op = draw.next() % 10;
        if (op < 3) {
            list.emplace_front(++key);
            mirror.push_front(key);
        } else if (op < 6) {
            list.emplace_back(++key);
            mirror.push_back(key);
        } else if (op < 9 && !list.empty()) {
            size_t at = draw.next() % list.size();
            list.erase(std::next(list.begin(), static_cast<std::ptrdiff_t>(at)));
            mirror.erase(std::next(mirror.begin(), static_cast<std::ptrdiff_t>(at)));
        } else if (!list.empty()) {
            lists[1 - which].splice(lists[1 - which].end(), list, list.begin());
            mirrors[1 - which].splice(mirrors[1 - which].end(), mirror, mirror.begin());
        }
    }
    for (size_t l = 0; l < 2; ++l) {
        ASSERT_EQ(lists[l].size(), mirrors[l].size());
        auto m = mirrors[l].begin();
        for (const Payload& p : lists[l]) {
            ASSERT_EQ(p.key, *m++);
            ASSERT_TRUE(p.intact()) << "element " << p.key << " overwritten";
        }
    }
}

TEST(NodePool, listsKeepEveryElementThroughInsertionsRemovalsAndSplices)
{
    // Enough steps for the pool to grow over several blocks and reuse many places.
    churn(1, 20000);
}

TEST(NodePool, listsOnSeveralThreadsAtOnceKeepTheirElements)
{
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([t] { churn(10 + t, 20000); });
    for (std::thread& thread : threads)
        thread.join();
}

TEST(NodePool, placesOfRemovedNodesAreUsedAgain)
{
    // Unlike the lists above, this size has a pool of its own here.
    struct Big {
        char bytes[1000];
    };
    std::list<Big, nodepool::PoolAllocator<Big>> list(500);
    std::set<const Big*> first;
    for (const Big& b : list)
        first.insert(&b);
    for (int round = 0; round < 5; ++round) {
        list.clear();
        list.resize(500);
        for (const Big& b : list)
            ASSERT_EQ(first.count(&b), 1u) << "round " << round << ": the pool grew instead of reusing";
    }
}

// The iterators of a list as a plain walk from the front gives them.
std::vector<PooledList::iterator> plainOrder(PooledList& list)
{
    std::vector<PooledList::iterator> order;
    for (auto it = list.begin(); it != list.end(); ++it)
        order.push_back(it);
    return order;
}

// Lists of a few elements, and lists long enough that the pass workers check
// the links of the order seen last (on four threads, whatever the machine).
TEST(WalkAhead, aWalkGivesTheListsOwnOrderWhateverChangedSinceTheLast)
{
    const struct {
        size_t length;
        int steps;
    } cases[] = {{0, 4000}, {3 * walkahead::SHAREDCHECK, 400}};
    const size_t threads = workers::count();
    for (const auto& c : cases) {
        SCOPED_TRACE("lists of " + std::to_string(c.length));
        workers::setCount(4);
        Draw draw{7};
        PooledList lists[2];
        uint32_t key = 0;
        for (PooledList& list : lists)
            for (size_t i = 0; i < c.length; ++i)
                list.emplace_back(++key);
        std::vector<PooledList::iterator> order;
        for (int step = 0; step < c.steps; ++step) {
            PooledList& list = lists[draw.next() % 2];
            PooledList& other = &list == &lists[0] ? lists[1] : lists[0];
            uint32_t op = draw.next() % 12;
            uint32_t count = 1 + draw.next() % 5;
            switch (op) {
            case 0:
            case 1:
                for (uint32_t i = 0; i < count; ++i)
                    list.emplace_front(++key);
                break;
            case 2:
            case 3:
                for (uint32_t i = 0; i < count; ++i)
                    list.emplace_back(++key);
                break;
            case 4:  // a new element in the middle
                if (!list.empty())
                    list.emplace(std::next(list.begin(), static_cast<std::ptrdiff_t>(draw.next() % list.size())), ++key);
                break;
            case 5:  // one removed, the rest told to the walks
                if (!list.empty()) {
                    order = plainOrder(list);
                    size_t at = draw.next() % order.size();
                    list.erase(order[at]);
                    order.erase(order.begin() + static_cast<std::ptrdiff_t>(at));
                    keepOrder(list, order);
                }
                break;
            case 6:  // one removed and more added, nothing told
                if (!list.empty())
                    list.erase(std::next(list.begin(), static_cast<std::ptrdiff_t>(draw.next() % list.size())));
                for (uint32_t i = 0; i < count; ++i)
                    list.emplace_back(++key);
                break;
            case 7:  // an element moved within the list, nodes all alive, the ends perhaps the same
                if (list.size() > 1)
                    list.splice(std::next(list.begin(), static_cast<std::ptrdiff_t>(draw.next() % list.size())), list,
                                std::next(list.begin(), static_cast<std::ptrdiff_t>(draw.next() % list.size())));
                break;
            case 8:  // an element moved to the other list
                if (!list.empty())
                    other.splice(draw.next() % 2 ? other.begin() : other.end(), list,
                                 std::next(list.begin(), static_cast<std::ptrdiff_t>(draw.next() % list.size())));
                break;
            case 9:  // a wrong order told, of live elements: two swapped, or one left out
                order = plainOrder(list);
                if (order.size() > 1) {
                    size_t at = draw.next() % order.size();
                    if (draw.next() % 2)
                        std::swap(order[at], order[draw.next() % order.size()]);
                    else
                        order.erase(order.begin() + static_cast<std::ptrdiff_t>(at));
                }
                keepOrder(list, order);
                break;
            case 10:
                lists[0].swap(lists[1]);
                break;
            default:
                if (draw.next() % 8 == 0)
                    list.clear();
                break;
            }
            PooledList& walked = lists[draw.next() % 2];
            listInOrder(walked, order);
            ASSERT_EQ(order, plainOrder(walked)) << "step " << step << ", change " << op;
        }
    }
    workers::setCount(threads);
}

} // namespace
