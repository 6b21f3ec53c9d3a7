#include "loop/allocator.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
constexpr int kMmapThreshold = 1 << 20;
// Free memory at the top of the heap kept for the next frames instead of given back.
constexpr int kTrimThreshold = 16 << 20;
#endif

}  // namespace

void giveBackFreeHeap() {
#if defined(__GLIBC__)
    // A free block below one in use never reaches the top of the heap, where the trim threshold
    // would give it back; malloc_trim returns the pages of every free block.
    malloc_trim(0);
#endif
}

void tuneAllocatorForSoftwareDrawing() {
#if defined(__GLIBC__)
    // glibc raises its mmap threshold each time a big block is freed, so later pictures land in
    // the heap, which never shrinks: pictures dropped on a screen change kept their memory (20 MB
    // over the scripted run). A fixed threshold keeps blocks of 1 MiB and more mapped and gives
    // them back when freed.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    // Fixing the threshold also fixes the heap's trim threshold at 128 KiB, and Mesa frees and
    // takes back its 64 KiB blocks for every batch of frames: the heap shrank and grew every few
    // frames, each shrink stopping all the rasteriser's threads (a TLB shootdown), about a tenth
    // of a headless frame. Freed small blocks now stay for the next frames, up to 16 MiB.
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    // Pictures are decoded on worker threads, each of which would get an arena of its own; a
    // decoded picture is freed on the main thread after upload, into its worker's arena, where
    // the memory stayed (12 MB at the scripted run's peak). The workers take few, big blocks, so
    // one arena costs them nothing.
    mallopt(M_ARENA_MAX, 1);
#endif
}
