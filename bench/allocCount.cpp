// Replaces the global operator new and delete with counting versions that
// forward to malloc and free.
#include "allocCount.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {

// Constant-initialised, so they are ready before any static initialiser allocates. Relaxed order
// keeps each sum exact across threads, but totals() may pair a newer count with older bytes.
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> frees{0};
// Sums requested sizes and never falls on delete, so it is not the memory in use.
std::atomic<uint64_t> bytes{0};

void* counted(size_t size)
{
    // Counted before malloc runs, so a request that fails is included too.
    allocations.fetch_add(1, std::memory_order_relaxed);
    bytes.fetch_add(size, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like failure here; one byte is requested while
    // bytes grows by 0.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void release(void* p)
{
    // Deleting null is legal and leaves the count of frees alone.
    if (!p)
        return;
    frees.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}

} // namespace

void* operator new(size_t size) { return counted(size); }
void* operator new[](size_t size) { return counted(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // An exception leaving this noexcept function would end the program, so failure becomes null.
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, size_t) noexcept { release(p); }
void operator delete[](void* p, size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace alloccount {

Totals totals()
{
    Totals t;
    t.allocations = allocations.load(std::memory_order_relaxed);
    t.frees = frees.load(std::memory_order_relaxed);
    t.bytes = bytes.load(std::memory_order_relaxed);
    return t;
}

size_t heapInUse()
{
    // Blocks mapped on their own are reported in hblkhd, apart from uordblks.
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace alloccount
