// The pooled node storage of the ships' and shots' lists: lists using it keep
// every element intact through any mix of insertions and removals, and the
// places of removed nodes are used again rather than the pool growing.
#include "nodePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <set>
#include <thread>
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

} // namespace
