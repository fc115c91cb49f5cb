// The warm block of start-up: pages of the heap made resident ahead serve the
// large blocks taken after it is released, and go back to the system at the end.
#include "warmHeap.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The share of the pages wholly inside [start, start + bytes) that are resident.
double residentShare(uintptr_t start, size_t bytes)
{
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (start + page - 1) & ~(page - 1);
    const uintptr_t end = (start + bytes) & ~(page - 1);
    std::vector<unsigned char> resident((end - first) / page);
    if (resident.empty() || mincore(reinterpret_cast<void*>(first), end - first, resident.data()) != 0)
        return -1.0;
    size_t count = 0;
    for (unsigned char r : resident)
        count += r & 1u;
    return static_cast<double>(count) / static_cast<double>(resident.size());
}

} // namespace

TEST(WarmHeap, ServesLargeBlocksResidentThenHandsItsPagesBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the memory checker's allocator keeps a heap of its own";
#endif
    const size_t size = 12 << 20;
    warmHeap(32 << 20);
    releaseWarmHeap();
    // Taken from the warm pages: resident before a byte of it is written.
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    const uintptr_t where = reinterpret_cast<uintptr_t>(block);
    EXPECT_GT(residentShare(where, size), 0.95);
    std::free(block);

    endWarmHeap();
    // What nobody took is handed back.
    EXPECT_LT(residentShare(where, size), 0.05);
    // Ending twice does nothing more.
    endWarmHeap();
}
