// The warm block of start-up: pages of the heap made resident ahead serve the
// large blocks taken after it is released, and go back to the system at the
// end; and the pages of a block a call only cleared, given back.
#include "warmHeap.h"

#include <AL/alut.h>
#include <AL/efx.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

const size_t PAGE = static_cast<size_t>(sysconf(_SC_PAGESIZE));

// A block taken and cleared as a library makes a table, with one byte
// written on every fifth page.
char* clearedTable(size_t bytes)
{
    void* block = nullptr;
    if (posix_memalign(&block, 16, bytes) != 0)
        return nullptr;
    char* table = static_cast<char*>(block);
    std::memset(table, 0, bytes);
    for (size_t at = 0; at < bytes; at += 5 * PAGE)
        table[at + 100] = static_cast<char>(1 + at / PAGE % 200);
    return table;
}

bool holdsTheTable(const char* table, size_t bytes)
{
    for (size_t at = 0; at < bytes; ++at) {
        const bool written = at % (5 * PAGE) == 100;
        if (table[at] != (written ? static_cast<char>(1 + at / PAGE % 200) : 0))
            return false;
    }
    return true;
}

// Larger than all the heap holds free: a block of this size cannot come from
// a free block of the heap, as none does when the game makes its sound context.
size_t largerThanTheFreeHeap(size_t least)
{
    const struct mallinfo2 heap = mallinfo2();
    return std::max(least, ((heap.fordblks >> 20) + 4) << 20);
}

} // namespace

TEST(ClearedPages, GivesBackTheZeroPagesOfTheOneBlockTheCallTookAndNothingElse)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the memory checker's allocator keeps a heap of its own";
#endif
    const size_t size = largerThanTheFreeHeap(6 << 20);
    // Taken before the call: not the call's, and left as it is.
    char* earlier = clearedTable(size);
    ASSERT_NE(earlier, nullptr);
    char* table = nullptr;
    const size_t given = callGivingBackClearedPages([&] { table = clearedTable(size); });
    ASSERT_NE(table, nullptr);
    // Four pages in five held only zeros (the first holds the heap's own
    // record of the block too). Looked at before the table is read: a page
    // given back and then read shows the system's one page of zeros.
    const double share = residentShare(reinterpret_cast<uintptr_t>(table), size);
    EXPECT_GT(share, 0.15);
    EXPECT_LT(share, 0.25);
    EXPECT_GT(given, size * 3 / 4);
    EXPECT_LT(given, size * 4 / 5 + PAGE);
    EXPECT_GT(residentShare(reinterpret_cast<uintptr_t>(earlier), size), 0.95);
    EXPECT_TRUE(holdsTheTable(table, size));
    EXPECT_TRUE(holdsTheTable(earlier, size));
    // Written again, a page given back holds what is written.
    std::memset(table, 7, size);
    for (size_t at = 0; at < size; at += PAGE)
        ASSERT_EQ(table[at], 7);
    std::free(table);
    std::free(earlier);
}

TEST(ClearedPages, GivesBackNothingWhenTheCallTookNoneOrMoreThanOneBlock)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the memory checker's allocator keeps a heap of its own";
#endif
    const size_t size = largerThanTheFreeHeap(3 << 20);
    char* first = nullptr;
    char* second = nullptr;
    EXPECT_EQ(callGivingBackClearedPages([&] {
                  first = clearedTable(size);
                  second = clearedTable(size);
              }),
              0u);
    for (char* table : {first, second}) {
        ASSERT_NE(table, nullptr);
        EXPECT_GT(residentShare(reinterpret_cast<uintptr_t>(table), size), 0.95);
        EXPECT_TRUE(holdsTheTable(table, size));
        std::free(table);
    }
    EXPECT_EQ(callGivingBackClearedPages([] {}), 0u);
}

// The sound library's context, made as the game makes it, plays as before
// once the room it only cleared is given back.
TEST(ClearedPages, TheSoundContextPlaysAfterItsClearedRoomIsGivenBack)
{
    ASSERT_TRUE(alutInitWithoutContext(nullptr, nullptr)) << alutGetErrorString(alutGetError());
    ALCdevice* device = alcOpenDevice(nullptr);
    ASSERT_NE(device, nullptr);
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    ALCcontext* context = nullptr;
    callGivingBackClearedPages([&] { context = alcCreateContext(device, attributes); });
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(alcMakeContextCurrent(context));
    ALuint buffer = alutCreateBufferWaveform(ALUT_WAVEFORM_SINE, 440.0f, 0.0f, 2.0f);
    ASSERT_NE(buffer, static_cast<ALuint>(AL_NONE));
    ALuint sources[6];
    alGenSources(6, sources);
    for (ALuint source : sources) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcePlay(source);
    }
    // The mixer works through every voice: each source's place moves on.
    for (ALuint source : sources) {
        ALint offset = 0, state = 0;
        for (int tries = 0; tries < 2000 && offset == 0; ++tries) {
            usleep(2000);
            alGetSourcei(source, AL_SAMPLE_OFFSET, &offset);
        }
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        EXPECT_GT(offset, 0);
        EXPECT_EQ(state, AL_PLAYING);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    alSourceStopv(6, sources);
    alDeleteSources(6, sources);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    alutExit();
}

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

TEST(WarmHeap, WhatIsTakenAfterATrimHoldsOnlyThePagesItWrites)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the memory checker's allocator keeps a heap of its own";
#endif
    warmHeap(16 << 20);
    releaseWarmHeap();
    trimWarmHeap();
    const size_t size = 8 << 20;
    char* block = static_cast<char*>(std::malloc(size));
    ASSERT_NE(block, nullptr);
    EXPECT_LT(residentShare(reinterpret_cast<uintptr_t>(block), size), 0.05);
    std::memset(block, 1, size / 2);
    const double share = residentShare(reinterpret_cast<uintptr_t>(block), size);
    EXPECT_GT(share, 0.45);
    EXPECT_LT(share, 0.55);
    std::free(block);
    endWarmHeap();
}
