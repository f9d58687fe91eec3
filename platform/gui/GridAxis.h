// The sizes along one direction of a grid (its column widths or its row heights) with running
// totals, so that where a cell starts and how far a run of cells reaches cost the same for ten
// rows as for ten thousand.
#pragma once

#include <vector>

class GridAxis {
public:
    // Number of cells along this direction.
    int Count() const { return int(sizes_.size()); }
    // The size of one cell; the index must be in range.
    int Size(int index) const { return sizes_[size_t(index)]; }
    // Sets one cell's size.
    void Set(int index, int size);
    // Sets `count` cells from `first` to one size.
    void SetRun(int first, int count, int size);
    // Sets every cell to one size.
    void Fill(int size);
    // Changes the number of cells; new ones get `size`.
    void Resize(int count, int size);
    // Moves a cell's size from one index to another, shifting those between.
    void Move(int fromIndex, int toIndex);
    // What the cells from `first` up to (not including) `end` take, each followed by a line.
    long long Span(int first, int end, int line) const;

private:
    void ensureTotals() const;

    std::vector<int> sizes_;
    // totals_[i] is the sum of the sizes before cell i; rebuilt on first use after a change.
    mutable std::vector<long long> totals_;
    mutable bool totalsStale_ = true;
};

// One direction of a grid as it is laid out now: the cells, how many of them are fixed, the first
// scrolling cell shown after those, the line after each cell, and the room the client area has.
struct GridLayout {
    const GridAxis& Cells;
    int Fixed = 0;
    int First = 0;
    int Line = 0;
    int Client = 0;

    // Client position of a cell; -1 when out of range or scrolled out of view. The first
    // scrolling cell shows even when it starts past the client area.
    int Start(int index) const;
    // Number of scrolling cells from First that show whole (at least 1).
    int WholeCount() const;
    // The first scrolling cell, from `from` up to `last`, that leaves `last` ending inside the
    // client area; `last` itself when none does.
    int FirstShowingWhole(int from, int last) const;

private:
    // Where a scrolling cell at or after First would start, however far down.
    long long scrollingStart(int index) const;
};
