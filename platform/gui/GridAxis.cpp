#include "GridAxis.h"

#include <algorithm>
#include <climits>

void GridAxis::Set(int index, int size)
{
    sizes_[size_t(index)] = size;
    totalsStale_ = true;
}

void GridAxis::SetRun(int first, int count, int size)
{
    std::fill_n(sizes_.begin() + first, count, size);
    totalsStale_ = true;
}

void GridAxis::Fill(int size)
{
    std::fill(sizes_.begin(), sizes_.end(), size);
    totalsStale_ = true;
}

void GridAxis::Resize(int count, int size)
{
    sizes_.resize(size_t(count), size);
    totalsStale_ = true;
}

void GridAxis::Move(int fromIndex, int toIndex)
{
    const int size = sizes_[size_t(fromIndex)];
    sizes_.erase(sizes_.begin() + fromIndex);
    sizes_.insert(sizes_.begin() + toIndex, size);
    totalsStale_ = true;
}

long long GridAxis::Span(int first, int end, int line) const
{
    if (end <= first)
        return 0;
    ensureTotals();
    return totals_[size_t(end)] - totals_[size_t(first)] + (long long)(end - first) * line;
}

void GridAxis::ensureTotals() const
{
    if (!totalsStale_)
        return;
    totals_.resize(sizes_.size() + 1);
    long long sum = 0;
    for (size_t i = 0; i < sizes_.size(); ++i) {
        totals_[i] = sum;
        sum += sizes_[i];
    }
    totals_[sizes_.size()] = sum;
    totalsStale_ = false;
}

namespace {

// Positions past the reach of an int are past every client area too.
int toPixels(long long position)
{
    return int(std::min<long long>(position, INT_MAX));
}

// The first index from `first` up to `end` where `holds` fails, for a test that holds over a
// leading run of the indexes only; `end` when it never fails.
template <class Test>
int endOfRun(int first, int end, Test holds)
{
    while (first < end) {
        const int middle = first + (end - first) / 2;
        if (holds(middle))
            first = middle + 1;
        else
            end = middle;
    }
    return first;
}

} // namespace

long long GridLayout::scrollingStart(int index) const
{
    return Cells.Span(0, Fixed, Line) + Cells.Span(First, index, Line);
}

int GridLayout::Start(int index) const
{
    if (index < 0 || index >= Cells.Count())
        return -1;
    if (index < Fixed)
        return toPixels(Cells.Span(0, index, Line));
    if (index < First)
        return -1;
    const long long start = scrollingStart(index);
    return start < Client || index == First ? toPixels(start) : -1;
}

int GridLayout::WholeCount() const
{
    // Starts and ends only grow along the cells, so the whole ones are a run from First.
    auto whole = [this](int index) {
        const long long start = scrollingStart(index);
        return (index == First || start < Client) && start + Cells.Size(index) <= Client;
    };
    return std::max(endOfRun(First, Cells.Count(), whole) - First, 1);
}

int GridLayout::FirstShowingWhole(int from, int last) const
{
    from = std::min(from, last);
    const long long fixed = Cells.Span(0, Fixed, Line);
    auto tooLong = [&](int first) { return fixed + Cells.Span(first, last + 1, Line) - Line > Client; };
    return endOfRun(from, last, tooLong);
}
