// The heap a program starts on: grown once, in large pages, before the window system starts.
#pragma once

// Grows the heap by a few megabytes in one step and asks the kernel to back it with large pages
// where it can. Call once, early in main; later growth of the heap is the allocator's own.
void PrepareStartHeap();
