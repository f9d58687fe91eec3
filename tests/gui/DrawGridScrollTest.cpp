// A one-column draw grid as a list of pictures: rows added while it shows, its vertical scroll
// bar, row selection, and its form description.
#include "GuiTestSupport.h"

#include "platform/gui/FormReader.h"
#include "platform/gui/Grids.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

// Row r of the test grid is painted in this colour.
TColor rowColour(int row)
{
    // Neighbouring rows differ in colour, so a view that is off by one row shows up in a single
    // pixel.
    return row % 2 == 0 ? clRed : clBlue;
}

// Rows 40 high in a grid 200 high mean that five rows fit, which the scroll bar numbers in the
// tests build on.
struct ThumbGrid : ShownForm {
    TDrawGrid* grid;
    std::vector<int> drawn;
    ThumbGrid() : ShownForm(200, 200)
    {
        grid = new TDrawGrid(&form);
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 150, 200);
        grid->SetColCount(1);
        grid->SetFixedCols(0);
        grid->SetRowCount(1);
        grid->SetFixedRows(0);
        // No line options are set, so rows follow each other every 40 pixels and row r starts at
        // (r - TopRow) * 40.
        grid->SetOptions({goRowSelect});
        grid->SetScrollBars(ssVertical);
        grid->SetDefaultRowHeight(40);
        // Read while no scroll bar is showing, so the column takes the full 150 pixels. It needs
        // the bounds set above.
        grid->SetDefaultColWidth(grid->ClientWidth());
        grid->OnDrawCell = [this](TObject*, int, int row, TRect rect, TGridDrawState state) {
            drawn.push_back(row);
            // A selected row is lime whatever its number, so tests of rowColour must look at other
            // rows; row 0 is selected from the start.
            grid->Canvas()->Brush()->SetColor(state.Contains(gdSelected) ? clLime : rowColour(row));
            grid->Canvas()->FillRect(rect);
        };
    }
    QColor at(int x, int y)
    {
        // Pending layout and paint events run first, then the grab paints the grid. Both can add
        // rows to drawn.
        QApplication::processEvents();
        return grid->Widget()->grab().toImage().pixelColor(x, y);
    }
};

} // namespace

TEST(DrawGrid, RowsAddedWhileShownPaintAndScroll)
{
    ThumbGrid t;
    QScrollBar* vert = nullptr;
    // The grid may hold a bar for each direction, so the vertical one is picked by its
    // orientation.
    for (QScrollBar* b : t.grid->Widget()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical)
            vert = b;
    ASSERT_TRUE(vert);
    EXPECT_FALSE(vert->isVisible());
    EXPECT_EQ(t.grid->ClientWidth(), 150);

    t.grid->SetRowCount(10);  // 400 pixels of rows in 200
    EXPECT_TRUE(vert->isVisible());
    const int extent = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(t.grid->ClientWidth(), 150 - extent);
    // The bar counts rows, not pixels: 10 rows less the 5 that fit.
    EXPECT_EQ(vert->maximum(), 5);  // rows 5 to 9 fill the grid at the end
    // Cleared so that finding row 4 below proves it was painted after the rows were added.
    t.drawn.clear();
    EXPECT_EQ(t.at(20, 45), QColor(Qt::blue));  // row 1
    EXPECT_EQ(t.at(20, 165), QColor(Qt::red));  // row 4 (row 0 is selected)
    EXPECT_NE(std::find(t.drawn.begin(), t.drawn.end(), 4), t.drawn.end());

    // Dragging the bar to the end shows the last rows; the bar follows code that scrolls.
    vert->setValue(vert->maximum());
    EXPECT_EQ(t.grid->TopRow(), 5);
    EXPECT_EQ(t.at(20, 5), QColor(Qt::blue));   // row 5
    // The fifth visible row starts at 160; with row 5 on top it is row 9, which is odd and so
    // blue.
    EXPECT_EQ(t.at(20, 165), QColor(Qt::blue)); // row 9
    t.grid->SetTopRow(2);
    // The opposite direction: scrolling from code has to move the bar as well.
    EXPECT_EQ(vert->value(), 2);

    // More rows keep the view where it is.
    t.grid->SetRowCount(30);
    EXPECT_EQ(t.grid->TopRow(), 2);
    // 30 rows less the 5 visible ones.
    EXPECT_EQ(vert->maximum(), 25);
    t.grid->SetRowCount(3);  // fewer than fit: the bar goes and the grid starts at the top
    // Three rows need 120 of the 200 pixels, so nothing is left to scroll and the top row of 2
    // can't stay.
    EXPECT_FALSE(vert->isVisible());
    EXPECT_EQ(t.grid->TopRow(), 0);
}

TEST(DrawGrid, RowSelectionAsksSelectCellAndHighlightsTheRow)
{
    ThumbGrid t;
    t.grid->SetColCount(2);
    t.grid->SetColWidths(0, 60);
    t.grid->SetColWidths(1, 60);
    t.grid->SetRowCount(4);
    std::vector<int> asked;
    bool allow = true;
    t.grid->OnSelectCell = [&](TObject*, int, int row, bool& canSelect) {
        asked.push_back(row);
        canSelect = allow;
    };
    // x 90 falls in column 1, which spans 60 to 119, and y 90 in row 2, which spans 80 to 119.
    QTest::mouseClick(t.grid->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(90, 2 * 40 + 10));
    EXPECT_EQ(asked, (std::vector<int>{2}));
    EXPECT_EQ(t.grid->Row(), 2);
    // The rectangle reads left, top, right, bottom with both ends included: columns 0 to 1 of row
    // 2.
    EXPECT_EQ(t.grid->Selection(), (TGridRect{0, 2, 1, 2}));  // the whole row
    EXPECT_EQ(t.at(10, 90), QColor(Qt::green));  // both cells of the row drawn selected
    EXPECT_EQ(t.at(100, 90), QColor(Qt::green));
    // y 130 is in row 3, which is not selected and keeps its own blue.
    EXPECT_EQ(t.at(10, 130), QColor(Qt::blue));
    // From here OnSelectCell refuses, so the click on row 3 must leave the current row at 2.
    allow = false;
    QTest::mouseClick(t.grid->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 3 * 40 + 10));
    EXPECT_EQ(t.grid->Row(), 2);
}

TEST(DrawGrid, LoadsFromAFormDescription)
{
    const char* text =
        "object F: TForm\n"
        "  object ThumbGrid: TDrawGrid\n"
        "    Width = 185\n"
        "    Height = 300\n"
        "    ColCount = 1\n"
        "    DefaultColWidth = 160\n"
        "    DefaultRowHeight = 200\n"
        "    FixedCols = 0\n"
        "    RowCount = 1\n"
        "    FixedRows = 0\n"
        "    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect]\n"
        "    ScrollBars = ssVertical\n"
        "    DefaultDrawing = False\n"
        "    OnDrawCell = ThumbGridDrawCell\n"
        "    OnSelectCell = ThumbGridSelectCell\n"
        "    OnResize = ThumbGridResize\n"
        "  end\n"
        "end\n";
    struct Handlers : TForm {
        explicit Handlers(TComponent* owner) : TForm(owner)
        {
            // The form text names its handlers by string, so they have to be registered before
            // ReadFormText looks them up.
            RegisterHandler("ThumbGridDrawCell", &Handlers::ThumbGridDrawCell);
            RegisterHandler("ThumbGridSelectCell", &Handlers::ThumbGridSelectCell);
            RegisterHandler("ThumbGridResize", &Handlers::ThumbGridResize);
        }
        void ThumbGridDrawCell(TObject*, int, int, TRect, TGridDrawState) {}
        void ThumbGridSelectCell(TObject*, int, int, bool&) {}
        void ThumbGridResize(TObject*) { ++resizes; }
        int resizes = 0;
    } form(nullptr);
    ReadFormText(&form, QString::fromUtf8(text), "g.form");
    auto* grid = dynamic_cast<TDrawGrid*>(form.FindComponent("ThumbGrid"));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->DefaultRowHeight(), 200);
    EXPECT_TRUE(grid->Options().Contains(goRowSelect));
    EXPECT_EQ(grid->ScrollBars(), ssVertical);
    EXPECT_TRUE(grid->OnDrawCell && grid->OnSelectCell);
    grid->SetWidth(190);
    // The width goes from 185 to 190 for one resize. A total of exactly 1 also means that loading
    // the size from the text did not call the handler.
    EXPECT_EQ(form.resizes, 1);
}
