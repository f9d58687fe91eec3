#include "StartHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// More than a windowed start allocates (the window system, fonts, the main window and its page
// take about 5.5 MiB).
constexpr size_t StartHeapBytes = size_t(8) << 20;
constexpr uintptr_t LargePage = uintptr_t(2) << 20;
// The allocator's own ceiling for blocks it takes from the heap (4 MiB for each byte of a long).
constexpr size_t LargestHeapBlock = (size_t(4) << 20) * sizeof(long);
// The most ReserveHeap makes room for, in pieces of 8 MiB: each below the largest heap block,
// so that it comes from the heap, and all of them with the pad below the trim threshold, so that
// freeing them keeps them.
constexpr size_t ReservePiece = size_t(8) << 20;
constexpr size_t LargestReserve = 6 * ReservePiece;
static_assert(ReservePiece < LargestHeapBlock && LargestReserve + StartHeapBytes < 2 * LargestHeapBlock);

// Set once PrepareStartHeap has fixed the thresholds.
bool heapPrepared = false;

} // namespace

void PrepareStartHeap()
{
    // The start touches some 1,400 small pages of heap one by one. Where each page fault is
    // costly (virtual machines that shadow the page tables pay about 12 us a page), that is
    // many milliseconds; a 2 MiB page takes one fault. The heap grows in one step so that
    // whole large pages fit in it, and the pad stays: the allocator then never trims the heap
    // below it and so never gives the large pages back only to fault them in again.
    const bool padded = mallopt(M_TOP_PAD, int(StartHeapBytes)) == 1;
    // Setting one of the allocator's sizes also fixes at 128 KiB the size from which it maps a
    // block of its own, which it otherwise raises as such blocks are freed so that the next ones
    // come from the heap instead of being mapped and faulted in anew (an embedded font's buffers
    // took twice as long). Both are set where it would raise them at most.
    const bool mapped = mallopt(M_MMAP_THRESHOLD, int(LargestHeapBlock)) == 1;
    const bool trimmed = mallopt(M_TRIM_THRESHOLD, int(2 * LargestHeapBlock)) == 1;
    // The sanitizers' allocator refuses them; it keeps no heap for ReserveHeap to fill.
    heapPrepared = padded && mapped && trimmed;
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

void MapLargePages(void* block, size_t bytes)
{
    // Small pages touched one by one cost a fault each, and on a virtual machine that shadows
    // the page tables a second one in the host, dearer still when the machine is busy (32 MiB
    // took 170 ms). Large pages mapped in one call take about 3 ms for the same.
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t first = (start + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t last = (start + bytes) & ~(LargePage - 1);
    if (last <= first)
        return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}

void ReserveHeap(size_t bytes)
{
    // Below one piece, mapping ahead would cost more than the faults it saves: a small document
    // does not pay for the room of a large one.
    if (!heapPrepared || bytes < ReservePiece)
        return;
    // Blocks from the top of the heap, mapped and freed: they join the free top, which the small
    // blocks that follow are cut from.
    constexpr size_t most = LargestReserve / ReservePiece;
    char* pieces[most] = {};
    size_t count = 0;
    for (size_t room = 0; room < std::min(bytes, LargestReserve) && count < most; room += ReservePiece) {
        pieces[count] = static_cast<char*>(malloc(ReservePiece));
        if (!pieces[count])
            break;
        ++count;
    }
    if (count > 0) {
        // Pieces cut one after another from the top are mapped as one, so that the large pages
        // run across the seams; pieces found elsewhere each alone.
        uintptr_t low = UINTPTR_MAX, high = 0;
        for (size_t i = 0; i < count; ++i) {
            low = std::min(low, reinterpret_cast<uintptr_t>(pieces[i]));
            high = std::max(high, reinterpret_cast<uintptr_t>(pieces[i]));
        }
        if (high - low < count * (ReservePiece + 64))
            MapLargePages(reinterpret_cast<void*>(low), high - low + ReservePiece);
        else
            for (size_t i = 0; i < count; ++i)
                MapLargePages(pieces[i], ReservePiece);
    }
    while (count > 0)
        free(pieces[--count]);
}
