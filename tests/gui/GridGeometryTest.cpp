// Where the grid puts its rows and columns: cell tops and lefts, what shows, where a point falls,
// how far it scrolls, over rows and columns of mixed sizes (empty ones included), with lines
// between cells and without, and with many rows.
#include "GuiTestSupport.h"

#include "platform/gui/Grids.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct GeometryCase {
    const char* name;
    std::vector<int> sizes;   // row heights, and the same figures as column widths
    bool lines;               // one pixel between cells
    int clientSize;           // the grid's height and width
    int first;                // TopRow and LeftCol
    std::vector<int> starts;  // expected tops (and lefts), -1 where the cell does not show
    int visible;              // VisibleRowCount (and VisibleColCount)
    int lastFirst;            // the largest TopRow (LeftCol) the scroll bar offers
    int scrolledToLast;       // TopRow after making the last row current from the first
};

// Rows of one pixel each, as a grid of many rows squeezed into a small box has them.
GeometryCase manyRows()
{
    GeometryCase c{"many one-pixel rows", std::vector<int>(1000, 1), true, 397, 1, {}, 198, 802, 802};
    // Row r >= 1 starts 2r down (one pixel of row and one of line before each), while above 397.
    for (int r = 0; r < 1000; ++r)
        c.starts.push_back(r == 0 ? 0 : 2 * r < 397 ? 2 * r : -1);
    return c;
}

QScrollBar* bar(TCustomGrid* grid, Qt::Orientation orientation)
{
    for (QScrollBar* b : grid->Widget()->findChildren<QScrollBar*>())
        if (b->orientation() == orientation)
            return b;
    return nullptr;
}

} // namespace

TEST(GridGeometry, RowsAndColumnsOfMixedSizes)
{
    const GeometryCase cases[] = {
        // 10 | 20 | 0 | 5 | 30 | 15 with lines: row 5 would start at 70, past the 60 shown.
        {"lines, first row 1", {10, 20, 0, 5, 30, 15}, true, 60, 1, {0, 11, 32, 33, 39, -1}, 3, 4, 4},
        // Without lines rows 1 and 2 are scrolled away and row 5 ends exactly at the edge.
        {"no lines, first row 3", {10, 20, 0, 5, 30, 15}, false, 60, 3, {0, -1, -1, 10, 15, 45}, 3, 2, 2},
        // A first row taller than the grid still shows; nothing after it does.
        {"a row taller than the grid", {4, 80, 6, 6}, true, 50, 1, {0, 5, -1, -1}, 1, 2, 2},
        // Empty rows at the edge: one that starts on the edge does not show.
        {"empty rows at the edge", {10, 40, 0, 0, 10}, false, 50, 1, {0, 10, -1, -1, -1}, 1, 2, 2},
        manyRows(),
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShownForm host(1200, 1200);
        auto* grid = new TDrawGrid(&host.form);
        grid->SetParent(&host.form);
        const int count = int(c.sizes.size());
        grid->SetRowCount(count);
        grid->SetColCount(count);
        grid->SetFixedRows(1);
        grid->SetFixedCols(1);
        if (!c.lines)
            grid->SetOptions({goRangeSelect});
        for (int i = 0; i < count; ++i) {
            grid->SetRowHeights(i, c.sizes[size_t(i)]);
            grid->SetColWidths(i, c.sizes[size_t(i)]);
        }
        grid->SetBounds(0, 0, c.clientSize, c.clientSize);
        grid->SetTopRow(c.first);
        grid->SetLeftCol(c.first);
        ASSERT_EQ(grid->TopRow(), c.first);

        for (int i = 0; i < count; ++i) {
            const int start = c.starts[size_t(i)];
            const TRect row = grid->CellRect(0, i);
            const TRect col = grid->CellRect(i, 0);
            if (start < 0) {
                EXPECT_EQ(row, TRect{}) << "row " << i;
                EXPECT_EQ(col, TRect{}) << "column " << i;
            } else {
                EXPECT_EQ(row, Rect(0, start, c.sizes[0], start + c.sizes[size_t(i)])) << "row " << i;
                EXPECT_EQ(col, Rect(start, 0, start + c.sizes[size_t(i)], c.sizes[0])) << "column " << i;
            }
        }
        EXPECT_EQ(grid->VisibleRowCount(), c.visible);
        EXPECT_EQ(grid->VisibleColCount(), c.visible);
        EXPECT_EQ(bar(grid, Qt::Vertical)->maximum(), c.lastFirst);
        EXPECT_EQ(bar(grid, Qt::Horizontal)->maximum(), c.lastFirst);

        // A point falls in the shown cell whose span, with the line after it, holds it.
        const int line = c.lines ? 1 : 0;
        for (int i = 0; i < count; ++i) {
            const int start = c.starts[size_t(i)];
            if (start < 0 || c.sizes[size_t(i)] + line == 0)
                continue;
            const int end = start + c.sizes[size_t(i)] + line - 1;
            EXPECT_EQ(grid->MouseCoord(end, end), (TGridCoord{i, i})) << "cell " << i;
        }
        EXPECT_EQ(grid->MouseCoord(c.clientSize * 20, c.clientSize * 20), (TGridCoord{-1, -1}));

        // The block of all cells covers what shows.
        int shownEnd = 0;
        for (int i = 0; i < count; ++i)
            if (c.starts[size_t(i)] >= 0)
                shownEnd = c.starts[size_t(i)] + c.sizes[size_t(i)];
        EXPECT_EQ(grid->BoxRect(0, 0, count - 1, count - 1), Rect(0, 0, shownEnd, shownEnd));

        grid->SetTopRow(1);
        grid->SetLeftCol(1);
        grid->SetSelection({1, 1, 1, 1});
        grid->SetRow(count - 1);
        grid->SetCol(count - 1);
        EXPECT_EQ(grid->TopRow(), c.scrolledToLast);
        EXPECT_EQ(grid->LeftCol(), c.scrolledToLast);
    }
}
