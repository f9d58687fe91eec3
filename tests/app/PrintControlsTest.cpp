// Page objects turned into report controls on the printing form's band: vertical placement of
// text, insets, digit boxes and the item table, read off the band without running the report.
#include "MainWindowSupport.h"

#include "app/LedgrinPrintForm.h"
#include "app/PageRecords.h"
#include "app/PrintControls.h"
#include "controls/XnsGrid.h"
#include "model/Catalogue.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

#include <gtest/gtest.h>

#include <vector>

using namespace apptest;

namespace {

// A printing form on a paper at zoom 300 with the probe on its band.
struct Band {
    TLedgrinPrintForm form{nullptr};
    TReportControlBuilder* builder = nullptr;

    explicit Band(int paperIndex = 2)
    {
        SetUpPrintPaper(form, PaperDefs[paperIndex], 300);
        AddProbeShape(form.PrintBand);
        builder_ = std::make_unique<TReportControlBuilder>(form.PrintBand);
        builder = builder_.get();
    }
    // The band's report controls after the probe, in creation order.
    std::vector<TQRPrintable*> made() const
    {
        std::vector<TQRPrintable*> all;
        for (int i = 0; i < form.PrintBand->ControlCount(); ++i)
            if (auto* p = dynamic_cast<TQRPrintable*>(form.PrintBand->Controls(i)); p && p->Name() != ProbeShapeName)
                all.push_back(p);
        return all;
    }
    template <class C>
    std::vector<C*> made() const
    {
        std::vector<C*> some;
        for (TQRPrintable* p : made())
            if (auto* c = dynamic_cast<C*>(p))
                some.push_back(c);
        return some;
    }
    // The height a 9-point text takes, in millimetres.
    Extended textHeight()
    {
        TQRLabel* l = builder->AddText(0, 0, 50, 100, typFontInfo(), 0, QStringLiteral("8"), false, TTallText::KeepBox);
        const Extended h = l->Size()->Height() - LineRoomMM;
        delete l;
        return h;
    }

private:
    std::unique_ptr<TReportControlBuilder> builder_;
};

// Left, top, width and height of a control in millimetres.
struct Box {
    Extended left, top, width, height;
};
Box boxOf(TQRPrintable* p)
{
    return {p->Size()->Left(), p->Size()->Top(), p->Size()->Width(), p->Size()->Height()};
}

} // namespace

TEST(PrintControls, TextIsPlacedVerticallyByItsHeight)
{
    Band band;
    const Extended h = band.textHeight();
    ASSERT_GT(h, 2.0);
    ASSERT_LT(h, 6.0);
    const struct {
        const char* what;
        Extended boxHeight;
        TTallText tall;
        Extended top, height;  // expected, for a box at top 50
    } cases[] = {
        // A label sized to its text keeps LineRoomMM below it inside its box, so that a printer
        // rounding the line taller still prints it; a box lower than the line gets the line.
        {"as tall as its box", h, TTallText::KeepBox, 50, h},
        {"shorter: centred", h + 4, TTallText::KeepBox, 52, h + LineRoomMM},
        {"shorter field: centred", h + 4, TTallText::GrowUpward, 52, h + LineRoomMM},
        {"a little shorter: the room ends at the box", h + 0.2, TTallText::KeepBox, 50.1, h + 0.1},
        {"a label lower than its line overflows downward", h / 2, TTallText::KeepBox, 50, h + LineRoomMM},
        {"taller field grows upward", h / 2, TTallText::GrowUpward, 50 - h / 2 - LineRoomMM, h + LineRoomMM},
    };
    for (const auto& c : cases) {
        TQRLabel* l = band.builder->AddText(20, 50, 40, c.boxHeight, typFontInfo(), 1, QStringLiteral("12,345"), false, c.tall);
        const Box b = boxOf(l);
        EXPECT_NEAR(b.top, c.top, 0.05) << c.what;
        EXPECT_NEAR(b.height, c.height, 0.05) << c.what;
        EXPECT_FALSE(l->AutoSize()) << c.what;
        EXPECT_EQ(l->Alignment(), taRightJustify) << c.what;
        EXPECT_EQ(l->GetCaption(), QStringLiteral("12,345")) << c.what;
    }
}

TEST(PrintControls, FramedTextIsInsetAndUnframedTextTakesTheFullWidth)
{
    Band band;
    for (const bool framed : {true, false}) {
        TQRLabel* l = band.builder->AddText(30, 10, 60, 8, typFontInfo(), 2, QStringLiteral("御中"), framed, TTallText::KeepBox);
        const Box b = boxOf(l);
        EXPECT_NEAR(b.left, framed ? 31.0 : 30.0, 0.05);
        EXPECT_NEAR(b.width, framed ? 58.0 : 60.0, 0.05);
        EXPECT_EQ(l->Alignment(), taCenter);
    }
}

TEST(PrintControls, ShapesAreLinesHalfAMillimetreHighOrFramedRectangles)
{
    Band band;
    typDocCompo line;
    line.ObjectType = otCLine;
    line.Left = 10, line.Top = 100, line.Width = 80, line.Height = 3;
    typDocCompo vertical = line;
    vertical.ObjectType = otVLine;
    vertical.Width = 0.4, vertical.Height = 30;
    TQRShape* h = band.builder->AddShape(line);
    TQRShape* v = band.builder->AddShape(vertical);
    EXPECT_EQ(h->Shape(), qrsHorLine);
    const Box hb = boxOf(h);
    EXPECT_NEAR(hb.left, 10, 0.05);
    EXPECT_NEAR(hb.top, 100, 0.05);
    EXPECT_NEAR(hb.width, 80, 0.05);
    EXPECT_NEAR(hb.height, LineHeightMM, 0.05);
    EXPECT_EQ(v->Shape(), qrsRectangle) << "a vertical line prints as a rectangle over its record";
    EXPECT_EQ(v->Brush()->Style(), bsSolid);
    EXPECT_NEAR(boxOf(v).height, 30, 0.2);
}

TEST(PrintControls, DigitBoxesCarryTheTextRightAligned)
{
    const struct {
        int count;
        const char* text;
        std::vector<const char*> characters;  // per box, "" for an empty one
    } cases[] = {
        {8, "123456", {"", "", "1", "2", "3", "4", "5", "6"}},
        {3, "123456", {"4", "5", "6"}},
        {1, "123456", {"6"}},
        {4, "", {"", "", "", ""}},
        {0, "123456", {}},
        {-2, "123456", {}},
    };
    for (const auto& c : cases) {
        Band band;
        const Extended left = 20, top = 40, width = 80, height = 10;
        band.builder->AddDigitBoxes(left, top, width, height, typFontInfo(), c.count, QString::fromUtf8(c.text));
        const auto labels = band.made<TQRLabel>();
        const auto shapes = band.made<TQRShape>();
        std::vector<QString> seen(c.characters.size());
        for (TQRLabel* l : labels) {
            const Box b = boxOf(l);
            const int box = int((b.left - left) / (width / c.count));
            ASSERT_GE(box, 0);
            ASSERT_LT(box, c.count);
            EXPECT_NEAR(b.left, left + width * box / c.count + DigitInsetMM, 0.05);
            EXPECT_NEAR(b.width, width / c.count - 2 * DigitInsetMM, 0.05);
            EXPECT_NEAR(b.top + b.height / 2, top + height / 2, 0.05) << "centred in the box";
            EXPECT_EQ(l->Alignment(), taCenter);
            seen[size_t(box)] = l->GetCaption();
        }
        for (size_t i = 0; i < c.characters.size(); ++i)
            EXPECT_EQ(seen[i], QString::fromUtf8(c.characters[i])) << "count " << c.count << " box " << i;
        // Dotted separators between the boxes, then the outer frame, last.
        const int separators = std::max(c.count - 1, 0);
        ASSERT_EQ(int(shapes.size()), separators + 1) << "count " << c.count;
        for (int k = 0; k < separators; ++k) {
            EXPECT_EQ(shapes[size_t(k)]->Shape(), qrsVertLine);
            EXPECT_EQ(shapes[size_t(k)]->Pen()->Style(), psDot);
            EXPECT_NEAR(boxOf(shapes[size_t(k)]).left, left + width * (k + 1) / c.count, 0.05);
        }
        TQRShape* frame = shapes.back();
        EXPECT_EQ(frame->Shape(), qrsRectangle);
        EXPECT_EQ(frame->Brush()->Style(), bsClear);
        EXPECT_EQ(band.made().back(), frame) << "the outer frame lies above the characters";
    }
}

TEST(PrintControls, ATextTallerThanItsDigitBoxesKeepsItsBottomEdge)
{
    Band band;
    typFontInfo big;
    big.Size = 40;
    band.builder->AddDigitBoxes(10, 50, 30, 4, big, 3, QStringLiteral("789"));
    for (TQRLabel* l : band.made<TQRLabel>()) {
        const Box b = boxOf(l);
        EXPECT_GT(b.height, 4.0);
        EXPECT_NEAR(b.top + b.height, 54, 0.05);
    }
}

// A record asking for more boxes than a document keeps (a file's count is bounded as it is read)
// prints the boxes the screen divides the field into, not thousands of controls.
TEST(PrintControls, DigitBoxesPastWhatADocumentKeepsPrintAsTheScreenDrawsThem)
{
    Band band;
    band.builder->AddDigitBoxes(10, 50, 190, 4, typFontInfo(), 30000, QStringLiteral("1234567"));
    EXPECT_EQ(band.made<TQRShape>().size(), size_t(MaxDigitBoxes)) << "separators and the frame";
    EXPECT_EQ(band.made<TQRLabel>().size(), size_t(7));
}

TEST(PrintControls, AdjacentFramesShareTheirPixelEdgesOnEveryPaper)
{
    for (int paper = 0; paper < PaperDefCount; ++paper) {
        Band band(paper);
        // Rows of a table one seventh of 97.3 mm high, columns at awkward millimetres.
        const Extended lefts[] = {12.3, 25.17, 61.9, 70.05};
        const int rows = 7;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < rows; ++r) {
                const Extended y = 40.1 + 97.3 * r / rows;
                band.builder->AddFrame(lefts[c], y, lefts[c + 1] - lefts[c], 40.1 + 97.3 * (r + 1) / rows - y);
            }
        const auto frames = band.made<TQRShape>();
        ASSERT_EQ(frames.size(), size_t(3 * rows));
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < rows; ++r) {
                TQRShape* f = frames[size_t(c * rows + r)];
                if (r + 1 < rows) {
                    EXPECT_EQ(f->Top() + f->Height(), frames[size_t(c * rows + r + 1)]->Top()) << "paper " << paper;
                }
                if (c + 1 < 3) {
                    EXPECT_EQ(f->Left() + f->Width(), frames[size_t((c + 1) * rows + r)]->Left()) << "paper " << paper;
                }
            }
    }
}

TEST(PrintControls, TheItemTableIsDrawnCellByCell)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    typDocCompo* table = apptest::record("Grid");
    ASSERT_NE(table, nullptr);
    // Column 1 right-aligned (its header still centred); quantity with digit boxes, amount without.
    apptest::record("D_00_01")->Alignment = 1;
    typDocCompo* quantity = apptest::record("D_00_02");
    quantity->FigureLine = true;
    quantity->Figures = 4;
    apptest::record("D_00_05")->FigureLine = false;
    page.form->Grid->SetCellText(2, 1, QStringLiteral("12"));
    page.form->Grid->SetCellText(1, 1, QStringLiteral("ボルト"));

    TLedgrinPrintForm form(nullptr);
    SetUpPrintPaper(form, PaperDefs[Document.PaperIndex], 300);
    AddProbeShape(form.PrintBand);
    page.form->AddGridToReport(form);

    const int cols = page.form->Grid->ColCount();
    const int rows = page.form->Grid->RowCount();
    std::vector<TQRLabel*> labels;
    std::vector<TQRShape*> frames;
    for (int i = 0; i < form.PrintBand->ControlCount(); ++i) {
        if (auto* l = dynamic_cast<TQRLabel*>(form.PrintBand->Controls(i)))
            labels.push_back(l);
        else if (auto* s = dynamic_cast<TQRShape*>(form.PrintBand->Controls(i)); s && s->Name() != ProbeShapeName)
            frames.push_back(s);
    }
    auto labelWith = [&](const QString& caption) -> TQRLabel* {
        for (TQRLabel* l : labels)
            if (l->GetCaption() == caption)
                return l;
        return nullptr;
    };
    // Header captions centred whatever their column's alignment.
    const QString header1 = page.form->Grid->GetDispCellStr(0, 1);
    ASSERT_NE(labelWith(header1), nullptr);
    EXPECT_EQ(labelWith(header1)->Alignment(), taCenter);
    ASSERT_NE(labelWith(QStringLiteral("ボルト")), nullptr);
    EXPECT_EQ(labelWith(QStringLiteral("ボルト"))->Alignment(), taRightJustify);
    EXPECT_EQ(labelWith(QStringLiteral("12")), nullptr) << "the quantity went into digit boxes";
    EXPECT_NE(labelWith(QStringLiteral("1")), nullptr);
    EXPECT_NE(labelWith(QStringLiteral("2")), nullptr);
    // Each cell label is inset 1 mm in its cell, in the table's font.
    TQRLabel* cell = labelWith(QStringLiteral("ボルト"));
    const typDocCompo* column = apptest::record("D_00_01");
    EXPECT_NEAR(boxOf(cell).left, column->Left + 1.0, 0.05);
    EXPECT_NEAR(boxOf(cell).top, table->Top + table->Height * 1 / rows + 1.0, 0.05);
    EXPECT_EQ(cell->Font()->Size(), table->Font.Size);

    // One solid frame per cell, plus one clear outer frame and three dotted lines per quantity row.
    int solid = 0, clear = 0, dotted = 0;
    for (TQRShape* s : frames) {
        if (s->Shape() == qrsVertLine)
            ++dotted;
        else if (s->Brush()->Style() == bsClear)
            ++clear;
        else
            ++solid;
    }
    EXPECT_EQ(solid, cols * rows);
    EXPECT_EQ(clear, rows - 1);
    EXPECT_EQ(dotted, 3 * (rows - 1));
}
