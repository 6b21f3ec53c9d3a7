// allocator_test.cpp — the allocator settings the program draws with keep the heap steady.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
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
#endif

}  // namespace
