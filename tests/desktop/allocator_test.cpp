// allocator_test.cpp — the allocator settings the program draws with keep the heap steady.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "loop/allocator.h"

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
TEST(Allocator, SmallBlocksFreedAtTheTopOfTheHeapStayForTheNextFrames) {
    tuneAllocatorForSoftwareDrawing();
    // What Mesa does for each batch of frames: a few megabytes of 64 KiB blocks, freed again.
    // From a heap with nothing spare at its top, so the blocks are where a shrink would take them.
    constexpr size_t kBlock = 64 * 1024;
    constexpr long kGrowth = 4 << 20;
    malloc_trim(0);
    char* const before = static_cast<char*>(sbrk(0));
    std::vector<void*> blocks;
    while (static_cast<char*>(sbrk(0)) - before < kGrowth && blocks.size() < 1024) {
        blocks.push_back(std::malloc(kBlock));
        static_cast<volatile char*>(blocks.back())[0] = 1;
    }
    void* const grown = sbrk(0);
    ASSERT_GE(static_cast<char*>(grown) - before, kGrowth);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
    // Given back, the heap would shrink here and grow again on the next frame.
    EXPECT_EQ(sbrk(0), grown);
}

// Pictures freed at a screen change lie below blocks still in use, so the heap cannot shrink over
// them; given back, their pages leave the resident memory.
TEST(Allocator, FreeBlocksBelowOnesInUseAreGivenBack) {
    tuneAllocatorForSoftwareDrawing();
    constexpr size_t kBlock = 64 * 1024;
    constexpr int kBlocks = 64;
    std::vector<char*> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        blocks.push_back(static_cast<char*>(std::malloc(kBlock)));
        std::memset(blocks.back(), 1, kBlock);
    }
    char* const inUse = static_cast<char*>(std::malloc(kBlock));  // above them, still in use
    std::memset(inUse, 1, kBlock);
    const long page = sysconf(_SC_PAGESIZE);
    const uintptr_t low = reinterpret_cast<uintptr_t>(*std::min_element(blocks.begin(), blocks.end()));
    const uintptr_t high = reinterpret_cast<uintptr_t>(*std::max_element(blocks.begin(), blocks.end())) + kBlock;
    ASSERT_LT(high - low, 2 * kBlocks * kBlock);  // one stretch of the heap
    const uintptr_t first = (low + page - 1) / page * page;
    const size_t pages = (high - first) / page;
    auto resident = [&] {
        std::vector<unsigned char> in(pages);
        if (mincore(reinterpret_cast<void*>(first), pages * page, in.data()) != 0) return size_t{0};
        return static_cast<size_t>(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
    };
    for (char* b : blocks) std::free(b);
    EXPECT_GT(resident(), pages * 9 / 10);  // freed, but kept
    giveBackFreeHeap();
    EXPECT_LT(resident(), pages / 10);
    EXPECT_EQ(inUse[kBlock - 1], 1);  // what is in use stays
    std::free(inUse);
}
#endif

}  // namespace
