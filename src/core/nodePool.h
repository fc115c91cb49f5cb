// Storage for the nodes of long lists that are walked every frame: nodes of
// one size come from large blocks of their own, not from all over the heap.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QUONZEL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QUONZEL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QUONZEL_POISON(p, n) ((void)(p), (void)(n))
#define QUONZEL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace nodepool {

// Places of one size handed out from blocks that grow by doubling, a returned
// place going out again first. Blocks are kept until the process ends, so a
// list that outlives the others at exit can still give its nodes back. Under
// the address checker a place is poisoned while it is not handed out, so a
// use after release is still caught.
class Pool {
public:
    /// A pool of places of size bytes (rounded up to hold a link), aligned for any standard type.
    explicit Pool(size_t size)
        : stride((std::max(size, sizeof(Link)) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                 alignof(std::max_align_t))
    {
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// One place, taken from those given back if any, else from the newest block.
    void* take()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (freed != nullptr) {
            Link* place = freed;
            QUONZEL_UNPOISON(place, stride);
            freed = place->next;
            return place;
        }
        if (cursor == end)
            grow();
        void* place = cursor;
        cursor += stride;
        QUONZEL_UNPOISON(place, stride);
        return place;
    }

    /// Takes back a place that take() handed out.
    void give(void* place) noexcept
    {
        std::lock_guard<std::mutex> hold(lock);
        Link* link = static_cast<Link*>(place);
        link->next = freed;
        freed = link;
        QUONZEL_POISON(place, stride);
    }

private:
    struct Link {
        Link* next;
    };
    // Places in the first block; each further block is twice the last, up to the largest.
    static constexpr size_t FIRSTBLOCK = 64;
    static constexpr size_t LARGESTBLOCK = 4096;

    void grow()
    {
        size_t count = blocks.empty() ? FIRSTBLOCK : std::min(2 * lastCount, LARGESTBLOCK);
        char* block = static_cast<char*>(::operator new(count * stride));
        blocks.push_back(block);
        lastCount = count;
        cursor = block;
        end = block + count * stride;
        QUONZEL_POISON(block, count * stride);
    }

    std::mutex lock;
    const size_t stride;
    Link* freed = nullptr;
    char* cursor = nullptr;
    char* end = nullptr;
    size_t lastCount = 0;
    std::vector<char*> blocks;  // every block, so that they stay reachable
};

/// The pool of places of that size for one family of lists, made on first
/// use and never destroyed (lists with static lifetime may release nodes
/// after other statics are gone).
template <class Family, size_t Size> Pool& poolOf()
{
    static Pool* const pool = new Pool(Size);
    return *pool;
}

/// How many nodes the lists of one family have given back so far: while it
/// stays the same, every node such a list held is still alive.
template <class Family> std::atomic<uint64_t>& releasesOf()
{
    static std::atomic<uint64_t> count{0};
    return count;
}

// A standard allocator whose single objects come from the pool of their size
// and family (a list's nodes; the family is the list's element type, which
// rebinding keeps); anything else, and over-aligned types, from the heap. All
// such allocators are interchangeable, so lists using them splice and swap as
// lists with the default one do.
template <class T, class Family = T> class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <class U> PoolAllocator(const PoolAllocator<U, Family>&) noexcept {}

    /// Room for n objects of T.
    T* allocate(size_t n)
    {
        if (n == 1 && alignof(T) <= alignof(std::max_align_t))
            return static_cast<T*>(poolOf<Family, sizeof(T)>().take());
        return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
    }

    /// Gives back room that allocate(n) handed out.
    void deallocate(T* p, size_t n) noexcept
    {
        releasesOf<Family>().fetch_add(1, std::memory_order_relaxed);
        if (n == 1 && alignof(T) <= alignof(std::max_align_t))
            poolOf<Family, sizeof(T)>().give(p);
        else
            ::operator delete(p, std::align_val_t(alignof(T)));
    }

    template <class U> bool operator==(const PoolAllocator<U, Family>&) const noexcept { return true; }
    template <class U> bool operator!=(const PoolAllocator<U, Family>&) const noexcept { return false; }
};

// Whether the nodes of a list with that allocator are counted as they are
// given back, and their count so far: for a walk that wants to know whether
// the elements it saw before are all still alive.
template <class Alloc> struct Releases {
    static constexpr bool counted = false;
    static uint64_t now() { return 0; }
};
template <class T, class Family> struct Releases<PoolAllocator<T, Family>> {
    static constexpr bool counted = true;
    static uint64_t now() { return releasesOf<Family>().load(std::memory_order_relaxed); }
};

} // namespace nodepool
