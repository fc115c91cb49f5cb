// The warm blocks: pieces of the heap taken on the main thread and touched, a
// byte a page, on helper threads. A page fault costs a few microseconds, and
// start-up takes some ten thousand fresh pages on the main thread once the
// window is open: the textures' storage (which the driver clears as it makes
// it), the shader builds and the sound device.
#include "warmHeap.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>

namespace {

// Each piece is below the size the heap maps on its own while loading, so
// that it comes from the heap itself and goes back into it when freed.
const size_t PIECE = 4 << 20;
const int LARGEST_FROM_HEAP = 32 << 20;
// The rest of the run maps large blocks on their own, so that they go back to
// the system when freed rather than stay resident in a heap that can only
// shrink from its top (a picture's buffers are large and short-lived).
const int MAPPED_FROM = 256 * 1024;

// One block and the helper touching it. The helper only writes: it never
// allocates, so that it holds no lock a fork of the windowing library could
// inherit.
struct Block {
    std::vector<void*> pieces;
    std::thread toucher;
    ~Block()
    {
        if (toucher.joinable())
            toucher.join();
    }
};

std::deque<Block> blocks;
// One more piece taken after the others and never touched (so never
// resident): it keeps them from the heap's top, which a free would hand back
// to the system at once.
void* fence = nullptr;

void touch(void* const* pieces, size_t count)
{
    const long page = sysconf(_SC_PAGESIZE);
    const size_t step = page > 0 ? static_cast<size_t>(page) : 4096;
    for (size_t i = 0; i < count; ++i) {
        volatile char* bytes = static_cast<char*>(pieces[i]);
        for (size_t at = 0; at < PIECE; at += step)
            bytes[at] = 0;
    }
}

} // namespace

void warmHeap(size_t bytes)
{
    // Until loading ends, the heap serves the driver's large blocks too.
    mallopt(M_MMAP_THRESHOLD, LARGEST_FROM_HEAP);
    Block& block = blocks.emplace_back();
    for (size_t taken = 0; taken < bytes; taken += PIECE) {
        void* piece = std::malloc(PIECE);
        if (piece == nullptr)
            break;
        block.pieces.push_back(piece);
    }
    if (fence == nullptr)
        fence = std::malloc(PIECE);
    block.toucher = std::thread(touch, block.pieces.data(), block.pieces.size());
}

void releaseWarmHeap()
{
    if (blocks.empty())
        return;
    Block& oldest = blocks.front();
    if (oldest.toucher.joinable())
        oldest.toucher.join();
    for (void* piece : oldest.pieces)
        std::free(piece);
    blocks.pop_front();
}

void endWarmHeap()
{
    if (fence == nullptr && blocks.empty())
        return;
    while (!blocks.empty())
        releaseWarmHeap();
    std::free(fence);
    fence = nullptr;
    mallopt(M_MMAP_THRESHOLD, MAPPED_FROM);
    malloc_trim(0);
}
