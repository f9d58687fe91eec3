// The item grid's cells, attributes and drawing, checked in the cell store and at the pixels.
#include "XnsGridTestSupport.h"

#include "platform/graphics/Bitmap.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// A 3 x 3 grid of 60 x 30 cells, header row fixed, white selection colours, black text.
struct DrawForm : GridForm {
    DrawForm() : GridForm(3, 3)
    {
        grid->SetBounds(0, 0, 180, 90);
        grid->SetActiveCellColor(clWhite);
        grid->SetSelectCellColor(clWhite);
        grid->Font()->SetColor(clBlack);
        grid->Font()->SetHeight(-12);
    }
    QImage shot() const
    {
        QApplication::processEvents();
        return grid->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QRgb rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
    // Columns x0..x1-1 of a band of rows that hold a pixel the test accepts (text is smoothed).
    template <class Test>
    static std::vector<int> columnsWith(const QImage& img, int x0, int x1, int y0, int y1, Test test)
    {
        std::vector<int> xs;
        for (int x = x0; x < x1; ++x) {
            for (int y = y0; y < y1; ++y) {
                if (test(img.pixel(x, y))) {
                    xs.push_back(x);
                    break;
                }
            }
        }
        return xs;
    }
};

const QRgb black = qRgb(0, 0, 0);
const QRgb white = qRgb(255, 255, 255);
bool dark(QRgb c) { return qRed(c) < 100 && qGreen(c) < 100 && qBlue(c) < 100; }
bool bluish(QRgb c) { return qBlue(c) > 150 && qRed(c) < 120 && qGreen(c) < 120; }

} // namespace

TEST(XnsGridCells, StoreGrowsOnReadAndKeepsTextsAcrossRowCountChanges)
{
    GridForm f;
    EXPECT_EQ(f.grid->GetCellText(3, 7), u"");
    f.grid->SetCell(2, 5, "t");
    EXPECT_EQ(f.grid->GetCellText(5, 2), u"t");
    EXPECT_EQ(f.grid->GetCellText(-1, 2), u"");  // negative indexes read nothing and store nothing
    f.grid->SetCellText(-1, 0, "x");
    f.grid->SetCellText(0, 12, "row 12");
    f.grid->MultiSelect = true;
    f.grid->AddMultiSelectedRow(3);
    f.grid->SetRowCount(5);
    EXPECT_FALSE(f.grid->HasMultiSelection());
    f.grid->SetRowCount(15);
    EXPECT_EQ(f.grid->GetCellText(0, 12), u"row 12");
}

TEST(XnsGridCells, DefaultsRecordsRowMovesAndCustomFonts)
{
    GridForm f;
    EXPECT_EQ(f.grid->ActiveCellColor(), TColor(0xFF0000));
    EXPECT_EQ(f.grid->SelectCellColor(), TColor(0xFF0000));
    EXPECT_EQ(f.grid->EditBackColor, TColor(0xFFFFFF));
    EXPECT_EQ(f.grid->DefaultCellBackColor(), TColor(0xFFFFFF));
    EXPECT_EQ(f.grid->CellBorderColor(), TColor(0));
    EXPECT_EQ(f.grid->LongMouseUpTime, 2000u);
    EXPECT_FALSE(f.grid->Options().Contains(goVertLine) || f.grid->Options().Contains(goHorzLine));

    f.grid->DefaultCellX = spRight;
    EXPECT_EQ(f.grid->FindCellAttr(1, 2, false), nullptr);
    XnsGridCellAttr* a = f.grid->FindCellAttr(1, 2, true);
    EXPECT_EQ(a->Row, 1);
    EXPECT_EQ(a->Col, 2);
    EXPECT_EQ(a->BackColor, f.grid->DefaultCellBackColor());
    EXPECT_EQ(a->PosX, spRight);
    EXPECT_FALSE(a->CellMerge);
    EXPECT_EQ(f.grid->FindCellAttr(1, 2, true), a);
    EXPECT_EQ(f.grid->FindCellAttr(0, 2, true)->BackColor, f.grid->FixedColor());  // header cell
    for (int i = 0; i < 100; ++i)
        f.grid->FindCellAttr(20 + i, 0, true);
    EXPECT_EQ(a->Row, 1);  // a stored record stays where it is while others are added

    TestGrid& g = *f.grid;
    XnsGridCellAttr* r30 = g.FindCellAttr(3, 0, true);
    XnsGridCellAttr* r50 = g.FindCellAttr(5, 0, true);
    XnsGridCellAttr* r31 = g.FindCellAttr(3, 1, true);
    g.MoveRow(3, 6);
    EXPECT_EQ(r30->Row, 6);
    EXPECT_EQ(r31->Row, 6);
    EXPECT_EQ(r50->Row, 5);
    EXPECT_EQ(g.FindCellAttr(6, 0, false), r30);

    g.Font()->SetName("IPAGothic");
    TFont* custom = g.CustomFont2();
    EXPECT_EQ(custom->Name(), u"IPAGothic");
    g.Font()->SetName("IPAMincho");
    EXPECT_EQ(g.CustomFont2()->Name(), u"IPAGothic");
    EXPECT_EQ(g.CustomFont2(), custom);

    g.SetOptions(g.Options() << goVertLine << goHorzLine);
    g.CreateParams();
    EXPECT_FALSE(g.Options().Contains(goVertLine));
}

TEST(XnsGridDraw, WrapAndSplitBreakAsTheCellsNeed)
{
    GridForm f;
    TCanvas* c = f.grid->Canvas();
    c->SetFont(f.grid->Font());
    TStringList lines;
    const int w3 = c->TextWidth("abc");
    f.grid->WrapText(&lines, "abc", w3 + 1);
    EXPECT_EQ(lines.Text(), u"abc\r\n");
    f.grid->WrapText(&lines, "abc", w3);  // a line must stay narrower than the width
    EXPECT_EQ(lines.Text(), u"ab\r\nc\r\n");
    f.grid->WrapText(&lines, "W", c->TextWidth("W"));
    EXPECT_EQ(lines.Text(), u"W\r\n\r\n");
    f.grid->WrapText(&lines, "", 50);
    EXPECT_EQ(lines.Count(), 0);

    f.grid->SplitLines("A\r\n\r\nB\n", &lines);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[0], u"A\r");  // the carriage return stays with its line
    EXPECT_EQ(lines[1], u"\r");
    EXPECT_EQ(lines[2], u"B");
    f.grid->SplitLines(QStringLiteral("請求\n😀"), &lines);
    EXPECT_EQ(lines[0], u"請求");
    EXPECT_EQ(lines[1], u"?");  // through the ANSI code page
}

TEST(XnsGridDraw, BordersColoursAndTheHalfWhiteMark)
{
    DrawForm f;
    f.grid->SetDefaultCellBackColor(0xC0DCC0);
    f.grid->OnCellAttr = [](TObject*, int row, int col, TColor& back, int&, StrPosX&, StrPosY&, VARIANT_BOOL&, int&, int&, int&, int&,
                            VARIANT_BOOL&, int&) {
        if (row == 2 && col == 0)
            back = 0x080000FF;  // red with the half-white mark
    };
    XnsGridCellAttr* stored = f.grid->FindCellAttr(2, 0, true);
    const QImage img = f.shot();
    EXPECT_EQ(img.pixel(60, 45), black);   // left line of cell (1, 1)
    EXPECT_EQ(img.pixel(90, 30), black);   // its top line
    EXPECT_EQ(img.pixel(179, 45), black);  // the last column's right line moves inside
    EXPECT_EQ(img.pixel(150, 89), black);  // the last row's bottom line lies on Height - 1
    EXPECT_EQ(img.pixel(90, 75), DrawForm::rgb(0xC0DCC0));
    EXPECT_EQ(img.pixel(90, 45), white);   // the current row's other cells in SelectCellColor
    EXPECT_EQ(img.pixel(10, 45), white);   // the current cell in ActiveCellColor
    EXPECT_EQ(img.pixel(3, 63), qRgb(255, 0, 0));   // upper-left half red
    EXPECT_EQ(img.pixel(56, 86), white);             // lower-right half white
    EXPECT_EQ(stored->BackColor, TColor(0x0000FF));  // the flag lasts one paint
}

TEST(XnsGridDraw, AlignmentFontsAndMergedBlocks)
{
    DrawForm f;
    f.grid->SetCellText(0, 1, "WW");
    f.grid->SetCellText(1, 1, "WW");
    f.grid->SetCellText(2, 1, "WW");
    f.grid->SetCellText(1, 2, "merged");
    f.grid->SetCol(2);
    TFont blue;
    blue.SetColor(0xFF0000);
    blue.SetHeight(-12);
    f.grid->SetCustomFont1(&blue);
    f.grid->OnCellAttr = [](TObject*, int row, int col, TColor&, int& font, StrPosX& x, StrPosY&, VARIANT_BOOL& merge, int& l, int& r,
                            int& t, int& b, VARIANT_BOOL&, int&) {
        if (row == 1)
            x = col == 0 ? spLeft : col == 1 ? spCenter : spRight;
        if (row == 1 && col == 2)
            font = 1;
        if (row == 2 && col >= 1) {
            merge = -1;
            l = 1, r = 2, t = 2, b = 2;
        }
        if (row == 2 && col == 0)
            merge = 1;  // not -1: no merge
    };
    const QImage img = f.shot();
    const auto left = DrawForm::columnsWith(img, 1, 59, 32, 58, dark);
    ASSERT_FALSE(left.empty());
    EXPECT_LE(left.front(), 6);  // at the left margin of 4
    const auto centre = DrawForm::columnsWith(img, 61, 119, 32, 58, dark);
    ASSERT_FALSE(centre.empty());
    EXPECT_LE(std::abs((centre.front() - 60) - (120 - centre.back())), 4);
    const auto right = DrawForm::columnsWith(img, 121, 178, 32, 58, bluish);
    ASSERT_FALSE(right.empty());  // custom font 1 is blue
    EXPECT_GE(right.back(), 174);
    EXPECT_NE(img.pixel(120, 75), black);  // no frame inside the merged block
    EXPECT_EQ(img.pixel(60, 75), black);   // but around it
    EXPECT_FALSE(f.grid->FindCellAttr(2, 0, false));
    EXPECT_TRUE(f.grid->FindCellAttr(2, 1, false));  // the block's top-left record was made
}

TEST(XnsGridDraw, OwnerDrawnCellsAndDisplayTexts)
{
    DrawForm f;
    f.grid->SetCellText(1, 2, "12345");
    int after = 0;
    f.grid->OnUserDrawCell = [&](TObject* s, bool& def, int col, int row, TRect& r, TGridDrawState) {
        if (row != 2 || col != 1)
            return;
        auto* g = static_cast<XnsGrid*>(s);
        g->Canvas()->Brush()->SetColor(0x00FFFF);
        g->Canvas()->FillRect(r);
        g->DrawCellBorder({col, row, col, row}, r);
        // Digit boxes: a dotted separator every 12 pixels.
        g->Canvas()->Pen()->SetStyle(psDot);
        for (int x = r.Left + 12; x < r.Right; x += 12) {
            g->Canvas()->MoveTo(x, r.Top);
            g->Canvas()->LineTo(x, r.Bottom);
        }
        g->Canvas()->Pen()->SetStyle(psSolid);
        def = false;
    };
    f.grid->OnAfterDrawCell = [&](TObject*, int col, int row, TRect&, TGridDrawState) { after += col == 1 && row == 2; };
    f.grid->OnDispCellStr = [](TObject*, int, int col, UnicodeString& s) {
        if (col == 1 && !s.isEmpty())
            s = "1,234";
    };
    const QImage img = f.shot();
    EXPECT_GE(after, 1);
    EXPECT_EQ(img.pixel(61, 62), qRgb(255, 255, 0));  // the owner's fill, no default text on it
    EXPECT_EQ(img.pixel(72, 61), black);              // a separator's first dot
    EXPECT_EQ(img.pixel(60, 75), black);              // the border the owner asked for
    EXPECT_EQ(f.grid->GetDispCellStr(2, 1), u"1,234");
    EXPECT_EQ(f.grid->GetCellText(1, 2), u"12345");  // the stored text stays
    img.save(QStringLiteral("%1/xnsgrid.png").arg(QDir::tempPath()));
}

TEST(XnsGridDraw, AFittedCellIsDrawnWholeOnOneLine)
{
    DrawForm f;
    f.grid->SetRowHeights(1, 50);
    f.grid->SetCellText(1, 1, "1 1 1 1 1 1 1 1");  // wider than the 54 pixels inside the cell
    f.grid->OnCellAttr = [](TObject*, int, int, TColor&, int&, StrPosX& x, StrPosY& y, VARIANT_BOOL&, int&, int&, int&, int&,
                            VARIANT_BOOL&, int&) {
        x = spRightWrap;
        y = spMiddle;
    };
    // The rows of the cell that hold ink.
    const auto inkedRows = [&](const QImage& img) {
        std::vector<int> rows;
        for (int y = 32; y < 79; ++y)
            for (int x = 61; x < 119; ++x)
                if (qGray(img.pixel(x, y)) < 160) {
                    rows.push_back(y);
                    break;
                }
        return rows;
    };
    const std::vector<int> wrapped = inkedRows(f.shot());
    ASSERT_FALSE(wrapped.empty());
    EXPECT_GT(wrapped.back() - wrapped.front(), 16) << "the cell breaks the text into lines";
    f.grid->OnCellFit = [](TObject*, int row, int col, TTextFit& fit) { fit.Fitted = row == 1 && col == 1; };
    const QImage img = f.shot();
    const std::vector<int> fitted = inkedRows(img);
    ASSERT_FALSE(fitted.empty());
    EXPECT_LT(fitted.back() - fitted.front(), 14) << "one line";
    int runs = 0;
    bool inRun = false;
    for (int x = 61; x < 119; ++x) {
        bool ink = false;
        for (int y = 32; y < 79 && !ink; ++y)
            ink = qGray(img.pixel(x, y)) < 160;
        runs += ink && !inRun ? 1 : 0;
        inRun = ink;
    }
    EXPECT_EQ(runs, 8) << "every stroke";
    EXPECT_TRUE(f.grid->GetCellFit(1, 1).Fitted);
    EXPECT_FALSE(f.grid->GetCellFit(2, 1).Fitted);
}
