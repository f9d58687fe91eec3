#include "StartHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

// More than a windowed start allocates (the window system, fonts, the main window and its page
// take about 5.5 MiB).
constexpr size_t StartHeapBytes = size_t(8) << 20;
constexpr uintptr_t LargePage = uintptr_t(2) << 20;
// The allocator's own ceiling for blocks it takes from the heap (4 MiB for each byte of a long).
constexpr size_t LargestHeapBlock = (size_t(4) << 20) * sizeof(long);

} // namespace

void PrepareStartHeap()
{
    // The start touches some 1,400 small pages of heap one by one. Where each page fault is
    // costly (virtual machines that shadow the page tables pay about 12 us a page), that is
    // many milliseconds; a 2 MiB page takes one fault. The heap grows in one step so that
    // whole large pages fit in it, and the pad stays: the allocator then never trims the heap
    // below it and so never gives the large pages back only to fault them in again.
    mallopt(M_TOP_PAD, int(StartHeapBytes));
    // Setting one of the allocator's sizes also fixes at 128 KiB the size from which it maps a
    // block of its own, which it otherwise raises as such blocks are freed so that the next ones
    // come from the heap instead of being mapped and faulted in anew (an embedded font's buffers
    // took twice as long). Both are set where it would raise them at most.
    mallopt(M_MMAP_THRESHOLD, int(LargestHeapBlock));
    mallopt(M_TRIM_THRESHOLD, int(2 * LargestHeapBlock));
    const auto before = reinterpret_cast<uintptr_t>(sbrk(0));
    // Asking for more than the free top of the heap makes the allocator grow it; volatile keeps
    // the compiler from leaving out an allocation whose block is never used.
    void* volatile grow = malloc(mallinfo2().keepcost + 64);
    const auto after = reinterpret_cast<uintptr_t>(sbrk(0));
    free(grow);
    const uintptr_t first = (before + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t last = after & ~(LargePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    // Below the first large page the heap stays in small pages, which the start fills anyway:
    // one call maps them for less than a fault each (kernels before 5.14 refuse, and they fault).
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (before + page - 1) & ~(page - 1);
    const uintptr_t to = last > first ? first : after;
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}
