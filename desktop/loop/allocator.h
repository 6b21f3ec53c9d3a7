// allocator.h — the C library's allocator settings this program draws best with.
//
// The program draws with Mesa's software rasteriser where there is no GPU (headless, CI, a
// display without a GL driver), which keeps textures in malloc'd blocks. These settings give the
// memory of dropped pictures back to the system and keep the heap from shrinking and growing
// every few frames. They are the whole process's, so the program chooses them, not the engine.
#pragma once

// Sets them (glibc only; elsewhere nothing changes). Call once, first thing in main().
void tuneAllocatorForSoftwareDrawing();
// Gives the heap's free pages back to the system, wherever they lie in it (glibc only). The
// program calls it once a screen has gone and the next one's pictures are in: the heap keeps
// the size of the busiest screen so far otherwise, and long play reaches ever busier moments.
void giveBackFreeHeap();
