// The warm blocks: pieces of the heap taken on the main thread and touched, a
// byte a page, on helper threads. A page fault costs a few microseconds, and
// start-up takes some seven thousand fresh pages on the main thread for the
// fixed textures' storage alone (which the driver clears as it makes it).
// And the pages a library cleared but has not used, given back.
#include "warmHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>
#include <utility>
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
// While a call's cleared pages are looked for, blocks from this size up are
// mapped on their own, where they can be told apart from the rest.
const int OWN_MAPPING_FROM = 1 << 20;
// The size from which the heap now maps blocks on their own; 0 while it is
// still the library's own.
int mappedFrom = 0;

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

void setMappedFrom(int bytes)
{
    mallopt(M_MMAP_THRESHOLD, bytes);
    mappedFrom = bytes;
}

using Range = std::pair<uintptr_t, uintptr_t>;

// The private anonymous writable mappings of the process, as in its memory map.
std::vector<Range> writableAnonymousMappings()
{
    std::vector<Range> ranges;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return ranges;
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start = 0, end = 0, offset = 0, inode = 0;
        char permissions[8] = {}, device[16] = {};
        int used = 0;
        if (std::sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &start, &end, permissions, &offset, device, &inode,
                        &used) < 6)
            continue;
        const bool named = line[used] != '\0' && line[used] != '\n';
        if (inode == 0 && !named && std::strcmp(permissions, "rw-p") == 0)
            ranges.emplace_back(start, end);
    }
    std::fclose(maps);
    return ranges;
}

// The pieces of the later ranges that none of the earlier ones covers.
std::vector<Range> newRanges(const std::vector<Range>& before, const std::vector<Range>& after)
{
    std::vector<Range> fresh;
    for (Range range : after) {
        std::vector<Range> left{range};
        for (const Range& old : before) {
            std::vector<Range> cut;
            for (const Range& piece : left) {
                if (old.second <= piece.first || piece.second <= old.first) {
                    cut.push_back(piece);
                    continue;
                }
                if (piece.first < old.first)
                    cut.emplace_back(piece.first, old.first);
                if (old.second < piece.second)
                    cut.emplace_back(old.second, piece.second);
            }
            left.swap(cut);
        }
        fresh.insert(fresh.end(), left.begin(), left.end());
    }
    return fresh;
}

bool onlyZeros(uintptr_t at, size_t bytes)
{
    const auto words = reinterpret_cast<const uint64_t*>(at);
    for (size_t k = 0; k < bytes / sizeof(uint64_t); ++k)
        if (words[k] != 0)
            return false;
    return true;
}

// Gives back the resident pages of a range that hold only zeros; the bytes given back.
size_t giveBackZeroPages(Range range)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t count = (range.second - range.first) / page;
    std::vector<unsigned char> resident(count);
    if (count == 0 || mincore(reinterpret_cast<void*>(range.first), count * page, resident.data()) != 0)
        return 0;
    size_t given = 0, run = count;
    for (size_t i = 0; i <= count; ++i) {
        const bool zero = i < count && (resident[i] & 1u) != 0 && onlyZeros(range.first + i * page, page);
        if (zero && run == count)
            run = i;
        if (!zero && run != count) {
            if (madvise(reinterpret_cast<void*>(range.first + run * page), (i - run) * page, MADV_DONTNEED) == 0)
                given += (i - run) * page;
            run = count;
        }
    }
    return given;
}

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
    setMappedFrom(LARGEST_FROM_HEAP);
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

void trimWarmHeap() { malloc_trim(0); }

void endWarmHeap()
{
    if (fence == nullptr && blocks.empty())
        return;
    while (!blocks.empty())
        releaseWarmHeap();
    std::free(fence);
    fence = nullptr;
    setMappedFrom(MAPPED_FROM);
    malloc_trim(0);
}

size_t callGivingBackClearedPages(const std::function<void()>& call)
{
    const std::vector<Range> before = writableAnonymousMappings();
    const struct mallinfo2 heapBefore = mallinfo2();
    const int kept = mappedFrom;
    mallopt(M_MMAP_THRESHOLD, OWN_MAPPING_FROM);
    call();
    setMappedFrom(kept != 0 ? kept : MAPPED_FROM);
    const struct mallinfo2 heapAfter = mallinfo2();
    // Only one block mapped during the call, and no other let go, is surely
    // the call's: its size is then what the heap's mapped bytes grew by.
    if (heapAfter.hblks != heapBefore.hblks + 1 || heapAfter.hblkhd <= heapBefore.hblkhd)
        return 0;
    const size_t grown = heapAfter.hblkhd - heapBefore.hblkhd;
    Range block{0, 0};
    for (const Range& range : newRanges(before, writableAnonymousMappings())) {
        if (range.second - range.first != grown)
            continue;
        if (block.second != 0)
            return 0;
        block = range;
    }
    return block.second != 0 ? giveBackZeroPages(block) : 0;
}
