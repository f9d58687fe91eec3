// The heap a program starts on: grown once, in large pages, before the window system starts;
// and large pieces of work given memory mapped ahead in large pages instead of page by page.
#pragma once

#include <cstddef>

// Grows the heap by a few megabytes in one step and asks the kernel to back it with large pages
// where it can, and fixes the allocator's thresholds for mapping and trimming. Call once, early in
// main (the program and the benchmarks alike); later growth of the heap is the allocator's own.
void PrepareStartHeap();

// Maps the whole 2 MiB pages inside the block at once, as large pages where the kernel gives
// them, for a buffer about to be filled; the rest of the block is left to fault as it is touched.
void MapLargePages(void* block, size_t bytes);

// Leaves room at the top of the heap for `bytes` more of small blocks (at most 48 MiB), mapped
// ahead in large pages, for work about to build many of them (a document tree). Does nothing
// for less than 8 MiB, or before PrepareStartHeap, whose thresholds keep the room from being
// trimmed at once.
void ReserveHeap(size_t bytes);
