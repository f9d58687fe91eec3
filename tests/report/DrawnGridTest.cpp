// The drawn grid: sizes and header colours kept by its setters, the lines with and without
// joins, the cell and line events, transparent, disabled and empty grids, and what an export
// filter gets.
#include "RecordingCanvas.h"
#include "ReportOnDevice.h"

#include "platform/gui/Forms.h"
#include "platform/graphics/Bitmap.h"
#include "report/controls/QRPGrid.h"

#include <gtest/gtest.h>

namespace {

// A report in millimetres with a title band and one grid of 3 x 3 at 10, 10 mm, 30 x 15 mm
// (cells of 10 x 5 mm), its first page open on stored pages at 96 per inch.
struct GridPage : ReportOnDevice {
    TQRPGrid* grid;

    GridPage()
    {
        band->Size()->SetValue(TQRBandValue::Length, 50);
        grid = Place(Make<TQRPGrid>("Grid"), 10, 10, 30, 15);
    }
    QStringList Lines() const { return canvas.log.filter(QStringLiteral("line ")); }
};

// Keeps the names of the pictures handed over.
class NamingFilter : public RecordingFilter {
public:
    QStringList names;
    void AcceptGraphic(Extended x, Extended y, TControl* control) override
    {
        if (dynamic_cast<TQRImage*>(control))
            names << control->Name();
        RecordingFilter::AcceptGraphic(x, y, control);
    }
};

QStringList List(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items)
        out << QString::fromLatin1(i);
    return out;
}

} // namespace

TEST(DrawnGrid, LinesWithAndWithoutJoinsAndTheFirstRowLine)
{
    // 10 mm = 37.8 px: the grid spans x 38..151 and y 38..94; columns at 76 and 113, rows at 57
    // and 76 (5 mm = 18.9 px).
    const struct {
        bool firstRowLine, columnJoined, rowJoined;
        QStringList lines;
    } cases[] = {
        {true, false, false,
         List({"line 38,57-151,57 w1", "line 38,76-151,76 w1", "line 76,38-76,94 w1", "line 113,38-113,94 w1"})},
        {false, false, false, List({"line 38,76-151,76 w1", "line 76,38-76,94 w1", "line 113,38-113,94 w1"})},
        {true, true, false,
         List({"line 76,57-151,57 w1", "line 76,76-151,76 w1", "line 76,38-76,94 w1", "line 113,38-113,94 w1"})},
        {true, false, true,
         List({"line 38,57-151,57 w1", "line 38,76-151,76 w1", "line 76,57-76,94 w1", "line 113,57-113,94 w1"})},
    };
    for (const auto& c : cases) {
        GridPage page;
        page.grid->SetDrawFirstRowLine(c.firstRowLine);
        page.grid->SetFirstColumnJoined(c.columnJoined);
        page.grid->SetFirstRowJoined(c.rowJoined);
        page.Start();
        page.grid->Print(0, 0);
        EXPECT_EQ(page.Lines(), c.lines) << c.firstRowLine << c.columnJoined << c.rowJoined;
        // A new grid: the white background and its nine white cells, no text.
        EXPECT_EQ(page.canvas.log.filter(QStringLiteral("fill ")).size(), 10);
        EXPECT_TRUE(page.canvas.log.filter(QStringLiteral("text ")).isEmpty());
    }
}

TEST(DrawnGrid, SizeListsAndHeaderColoursKeptByTheSetters)
{
    TForm form{nullptr};
    auto* grid = new TQRPGrid(&form);
    grid->Frame()->SetDrawLeft(true);
    grid->Frame()->SetDrawRight(true);
    grid->Frame()->SetWidth(2);
    TStringList sizes;
    sizes.Add(QStringLiteral("30"));
    sizes.Add(QStringLiteral("x"));
    grid->SetColumnSizes(&sizes);
    EXPECT_EQ(grid->ColumnSizes()->Get(1), QStringLiteral("20"));
    EXPECT_EQ(grid->Width(), 65) << "two of three widths listed";
    sizes.Add(QStringLiteral("40"));
    sizes.Add(QStringLiteral("99"));  // beyond the columns: dropped
    grid->SetColumnSizes(&sizes);
    EXPECT_EQ(grid->ColumnSizes()->Count(), 3);
    EXPECT_EQ(grid->Width(), 30 + 20 + 40 + 2 + 2);

    TBrush yellow;
    yellow.SetColor(clYellow);
    grid->Cells(1, 1)->Brush->SetColor(clAqua);
    grid->SetBrush(&yellow);
    EXPECT_EQ(grid->FirstRowColor(), clYellow);
    EXPECT_EQ(grid->FirstColumnColor(), clYellow);
    EXPECT_EQ(grid->FirstCellColor(), clYellow);
    EXPECT_EQ(grid->Cells(1, 1)->Brush->Color(), clAqua) << "other cells keep their brushes";
    grid->SetFirstRowJoined(true);
    TBrush red;
    red.SetColor(clRed);
    grid->SetBrush(&red);
    EXPECT_EQ(grid->Brush()->Color(), clRed);
    EXPECT_EQ(grid->FirstRowColor(), clYellow) << "joined: only the grid's brush changes";
    grid->SetColumns(5);
    EXPECT_EQ(grid->FirstRowColor(), TColor(0xFFFFFF)) << "read from the new last column";
    EXPECT_EQ(grid->Cells(5, 0), nullptr);
    EXPECT_EQ(grid->Cells(-1, 0), nullptr);
    grid->SetRows(0);
    EXPECT_EQ(grid->FirstColumnColor(), TColor(0xFFFFFF)) << "no rows: white";
    grid->SetFirstColumnColor(clRed);  // and nothing to write
}

// Without rows there is no first row, without columns no first column: the header colours read
// white and writing them, or a new brush that would carry them along, touches no cell.
TEST(DrawnGrid, HeaderColoursOnAGridWithoutRowsOrColumns)
{
    const std::pair<int, int> shapes[] = {{3, 0}, {0, 3}, {0, 0}};
    for (const auto& [columns, rows] : shapes) {
        TForm form{nullptr};
        auto* grid = new TQRPGrid(&form);
        grid->SetColumns(columns);
        grid->SetRows(rows);
        TBrush yellow;
        yellow.SetColor(clYellow);
        grid->SetBrush(&yellow);
        grid->SetFirstRowColor(clRed);
        grid->SetFirstColumnColor(clRed);
        grid->SetFirstCellColor(clRed);
        EXPECT_EQ(grid->Brush()->Color(), clYellow);
        EXPECT_EQ(grid->FirstRowColor(), TColor(0xFFFFFF)) << columns << " x " << rows;
        EXPECT_EQ(grid->FirstColumnColor(), TColor(0xFFFFFF)) << columns << " x " << rows;
        EXPECT_EQ(grid->FirstCellColor(), TColor(0xFFFFFF)) << columns << " x " << rows;
    }
}

TEST(DrawnGrid, CellAndLineEventsAndTheirHandOver)
{
    GridPage page;
    page.grid->Cells(1, 1)->Caption = QStringLiteral("数量");
    page.grid->Cells(2, 0)->Caption = QStringLiteral("12");
    page.grid->Cells(2, 0)->HorizAlignment = haRight;
    QStringList events;
    page.grid->OnDrawCell = [&](TObject*, int c, int r, TRect&, TCanvas*) { events << QStringLiteral("draw %1,%2").arg(c).arg(r); };
    page.grid->OnPaintCell = [&](TObject*, int c, int r, TRect&, TCanvas*) { events << QStringLiteral("paint %1,%2").arg(c).arg(r); };
    int images = 0;
    page.grid->OnPrintImage = [&](TObject*, int, int, TRect&, TCanvas*) { ++images; };
    // The first horizontal line is left out, the second drawn as a bitmap, the first vertical as
    // a bitmap too.
    int offered = 0;
    page.grid->OnDrawLine = [&](TObject*, double, double, double, double, TCanvas*, TBitmap*&, bool& done, bool& useBmp) {
        ++offered;
        if (offered == 1)
            done = true;
        else if (offered == 2 || offered == 3)
            useBmp = true;
    };
    page.Start();
    NamingFilter filter;
    page.report->ExportTo(&filter);
    page.grid->Print(0, 0);
    page.report->ExportTo(nullptr);

    EXPECT_EQ(events.filter(QStringLiteral("paint")), List({"paint 1,1", "paint 2,0"}));
    EXPECT_EQ(events.filter(QStringLiteral("draw")).size(), 7);
    EXPECT_FALSE(events.contains(QStringLiteral("draw 1,1")));
    EXPECT_EQ(images, 9);
    EXPECT_EQ(offered, 4);
    EXPECT_EQ(page.Lines(), List({"line 113,38-113,94 w1"})) << "only the last vertical line is drawn";
    EXPECT_EQ(filter.names, List({"LineImage_H", "LineImage_V"}));
    EXPECT_EQ(filter.log.filter(QStringLiteral("vline")).size(), 1);
    EXPECT_TRUE(filter.log.filter(QStringLiteral("hline")).isEmpty());
    EXPECT_EQ(filter.log.filter(QStringLiteral("text ")).size(), 2);
    // The texts are clipped to their cells without a fill.
    EXPECT_EQ(page.canvas.log.filter(QStringLiteral("text ")).size(), 2);
}

TEST(DrawnGrid, TransparentDisabledAndEmptyGrids)
{
    {
        GridPage page;
        page.grid->SetTransparent(true);
        page.grid->Cells(0, 0)->Caption = QStringLiteral("A");
        int images = 0;
        page.grid->OnPrintImage = [&](TObject*, int, int, TRect&, TCanvas*) { ++images; };
        page.Start();
        page.grid->Print(0, 0);
        EXPECT_TRUE(page.canvas.log.filter(QStringLiteral("fill ")).isEmpty());
        EXPECT_EQ(images, 0);
        EXPECT_EQ(page.Lines().size(), 4);
        EXPECT_EQ(page.canvas.log.filter(QStringLiteral("text ")).size(), 1);
    }
    for (int kind : {0, 1, 2}) {
        GridPage page;
        page.grid->Frame()->SetDrawTop(true);
        if (kind == 0)
            page.grid->SetEnabled(false);
        else if (kind == 1)
            page.grid->SetColumns(0);
        else
            page.grid->SetRows(0);
        page.Start();
        page.grid->Print(0, 0);
        EXPECT_TRUE(page.canvas.log.isEmpty()) << kind;
    }
}

TEST(DrawnGrid, CellPicturesAndRightAlignedTexts)
{
    // A 4 x 2 picture in cell (1, 0) moved by 2, 1 screen pixels: natural size at 96 per inch,
    // from the cell's corner (10 + 10 mm = 75.6 px, 37.8 px) plus the offsets.
    GridPage page;
    TBitmap bitmap;
    bitmap.SetSize(4, 2);
    TPicture picture;
    picture.Assign(&bitmap);
    TQRPGridCell* cell = page.grid->Cells(1, 0);
    cell->Picture = &picture;
    cell->PicXoff = 2;
    cell->PicYoff = 1;
    // Right-aligned: the anchor is the padded right edge, moved left by a blank in italics.
    page.grid->Cells(2, 1)->Caption = QStringLiteral("9");
    page.grid->Cells(2, 1)->HorizAlignment = haRight;
    page.grid->Cells(2, 2)->Caption = QStringLiteral("9");
    page.grid->Cells(2, 2)->HorizAlignment = haRight;
    page.grid->Cells(2, 2)->ParentFont = false;
    page.grid->Cells(2, 2)->Font->SetStyle({fsItalic});
    page.Start();
    NamingFilter filter;
    page.report->ExportTo(&filter);
    page.grid->Print(0, 0);
    page.report->ExportTo(nullptr);
    EXPECT_EQ(page.canvas.log.filter(QStringLiteral("image ")), QStringList{QStringLiteral("image 78,39,82,41")});
    EXPECT_EQ(filter.names, QStringList{QStringLiteral("Grid10")});
    const QStringList texts = filter.log.filter(QStringLiteral("text "));
    ASSERT_EQ(texts.size(), 2);
    const double upright = texts[0].section(u' ', 1, 1).section(u',', 0, 0).toDouble();
    const double italic = texts[1].section(u' ', 1, 1).section(u',', 0, 0).toDouble();
    // Column 2 spans 300..400 units; the pen is 1: the anchor at 10 + 300 + 6 + 100 - 12.
    EXPECT_DOUBLE_EQ(upright, 100 + 200 + 6 + 100 - 12);
    EXPECT_LT(italic, upright);
    EXPECT_DOUBLE_EQ(upright - italic, page.report->TextWidth(page.grid->Cells(2, 2)->Font, QStringLiteral(" ")));
}
