// Check boxes and the extended bands: marks, edges and glyph hand-over of the check box, the
// expression check box, bands printed while their expression holds (blank with AlwaysUseSpace),
// children following a band's height, and the label sheet's row spacer.
#include "FakePrinters.h"
#include "RecordingCanvas.h"
#include "ReportOnDevice.h"
#include "RunSupport.h"
#include "TestReport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Metafile.h"
#include "platform/gui/Forms.h"
#include "report/controls/QRPBands.h"
#include "report/controls/QRPCheckBox.h"
#include "report/controls/QRLabelReport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A title band 50 mm high on an open stored page (96 per inch), drawing recorded in detail.
struct BoxPage : ReportOnDevice {
    BoxPage()
    {
        // Tall enough for the boxes, which end 20 mm down.
        band->Size()->SetValue(TQRBandValue::Length, 50);
        canvas.details = true;
    }
    // A box at 10, 10 mm, 10 x 10 mm (38..76 pixels).
    template <class C>
    C* Add()
    {
        return ReportOnDevice::Add<C>(10, 10, 10, 10);
    }
};

} // namespace

// The strokes are compared in full and in drawing order; of the rest, the white background has to
// come first and the frame has to give four black entries.
TEST(CheckBox, MarksEdgesAndFrameOnThePage)
{
    // d = 3 px = 7.9375 units; the box 100..200 units: 37.8..75.6 px; d inset: 40.9, 72.6 px.
    const struct {
        // An unchecked box draws no mark, so the four lines of the Ctl3D case are the edge alone:
        // a top and a left line, then the same pair one pixel further in.
        TQRPCheckmarkType kind;
        bool checked, ctl3d;
        QStringList marks;
    } cases[] = {
        {cmCross, true, false, {"line 41,41-73,73 w1", "line 41,73-73,41 w1"}},
        {cmHook, true, false, {"polyline 3 points 41,57 51,73 73,41 #ffffff"}},
        {cmCross, false, false, {}},
        {cmHook, false, false, {}},
        // The sunken edge inside the frame's width (1 px = 2.65 units) and one more, in grey and
        // silver: 102.6 -> 39, 197.4 -> 75, 105.3 -> 40.
        {cmCross, false, true, {"line 39,39-75,39 w1", "line 39,39-39,75 w1", "line 40,40-75,40 w1", "line 40,40-40,75 w1"}},
    };
    for (const auto& c : cases) {
        BoxPage page;
        auto* box = page.Add<TQRPCheckBox>();
        box->SetCheckmarkType(c.kind);
        box->SetChecked(c.checked);
        box->SetCtl3D(c.ctl3d);
        page.Start();
        box->Print(0, 0);
        const QStringList log = page.canvas.log;
        // value(0) gives an empty string when nothing was drawn, so an empty log fails the
        // comparison and does not stop the program.
        EXPECT_EQ(log.value(0), QStringLiteral("fill 38,38,76,76 #ffffff")) << c.kind << c.checked;
        // Anchored at the start so that only stroke entries are kept; the background and the frame
        // are logged as fills.
        const QStringList marks = log.filter(QRegularExpression(QStringLiteral("^(line|polyline)")));
        // The frame's four sides are fills, after the marks.
        EXPECT_EQ(log.filter(QStringLiteral("#000000")).size(), 4);
        EXPECT_EQ(marks, c.marks) << c.kind << c.checked << c.ctl3d;
    }
}

// Exports a glyph box and a cross box side by side, then prints boxes whose check comes from an
// expression. Only the glyph becomes a graphic for the filter; the cross sends none.
TEST(CheckBox, GlyphGoesToTheFilterAndTheExpressionDecides)
{
    BoxPage page;
    auto* glyph = page.Add<TQRPCheckBox>();
    glyph->SetCheckmarkType(cmGlyph);
    TBitmap bitmap;
    // Deliberately far smaller than the box: the 4 x 4 picture is exported at the box's 38 x 38
    // pixels.
    bitmap.SetSize(4, 4);
    glyph->GlyphChecked()->Assign(&bitmap);
    auto* cross = page.Add<TQRPCheckBox>();
    const struct {
        const char* expression;
        // An empty expression leaves the box checked, and a result that is not a boolean, such as
        // that of 1+1, counts as checked too.
        bool checked;
    } exprs[] = {{"", true}, {"1=2", false}, {"1=1", true}, {"1+1", true}};
    std::vector<TQRPExprCheckbox*> boxes;
    for (const auto& e : exprs) {
        boxes.push_back(page.Add<TQRPExprCheckbox>());
        boxes.back()->SetExpression(QString::fromLatin1(e.expression));
    }
    page.Start();
    RecordingFilter filter;
    page.report->ExportTo(&filter);
    glyph->Print(0, 0);
    cross->Print(0, 0);
    EXPECT_EQ(filter.log.filter(QStringLiteral("graphic")), QStringList{QStringLiteral("graphic 38,38 image 38x38")});
    // The glyph is also drawn on the page's canvas, so exporting does not replace the normal
    // print.
    EXPECT_EQ(page.canvas.log.filter(QStringLiteral("image ")).size(), 1);
    EXPECT_EQ(page.canvas.log.filter(QStringLiteral("frame")).size(), 0);
    // The remaining boxes are checked on the canvas alone, and the local filter must not stay
    // attached.
    page.report->ExportTo(nullptr);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const auto& e = exprs[i];
        TQRPExprCheckbox* box = boxes[i];
        // The boxes share one place and one log, so the log is emptied to count the strokes of
        // this box only.
        page.canvas.log.clear();
        box->Print(0, 0);
        // Both strokes of a cross start at x 41, one from the top and one from the bottom, so a
        // checked box gives 2 matches and an unchecked one 0.
        EXPECT_EQ(page.canvas.log.filter(QRegularExpression(QStringLiteral("^line 41"))).size(), e.checked ? 2 : 0)
            << e.expression;
        // This holds for 1=2 as well: the expression changes the state for the length of the print
        // only.
        EXPECT_TRUE(box->Checked()) << "checked again after the print";
    }
}

namespace {

// A 10 mm detail band of the report that prints while the record's Qty is above 0.
TQRPBand* quantityBand(LoggedReport& r, bool alwaysUseSpace)
{
    auto* band = new TQRPBand(&r.form);
    band->SetParent(r.report);
    band->SetBandType(rbDetail);
    band->Size()->SetValue(TQRBandValue::Length, 10);
    band->SetExpression(QStringLiteral("Qty > 0"));
    band->SetAlwaysUseSpace(alwaysUseSpace);
    return band;
}

} // namespace

// Three records with Qty 1, 0 and 2 go through a whole run, first with the false record skipped
// and then with it printed blank. The text positions on the stored page show whether its space was
// kept.
TEST(ExtendedBands, ExpressionAndAlwaysUseSpaceInARun)
{
    for (bool alwaysUseSpace : {false, true}) {
        LoggedReport r;
        auto data = std::make_unique<TQRMemDataSet>(QStringLiteral("Items"));
        data->AddField(QStringLiteral("Name"), fcWideString);
        data->AddField(QStringLiteral("Qty"), fcInteger);
        for (const auto& [name, qty] : {std::pair{"A", 1}, {"B", 0}, {"C", 2}})
            data->AppendRecord({QString::fromLatin1(name), qty});
        r.report->SetDataSet(data.get());
        TQRPBand* band = quantityBand(r, alwaysUseSpace);
        int handled = 0;
        band->SetBeforePrint([&](TQRCustomBand*, bool&) { ++handled; });
        auto* text = new TQRDBText(&r.form);
        text->SetParent(band);
        text->SetDataSet(data.get());
        text->SetDataField(QStringLiteral("Name"));
        auto* footer = r.report->CreateBand(rbSummary);
        footer->Size()->SetValue(TQRBandValue::Length, 10);
        auto* end = new TQRLabel(&r.form);
        end->SetParent(footer);
        end->SetCaption(QStringLiteral("end"));
        r.report->Prepare();
        // The finished page is played back at its own size, so the logged text positions are page
        // pixels.
        const std::unique_ptr<TMetafile> page = r.report->QRPrinter()->GetPage(1);
        RecordingCanvas canvas;
        canvas.StretchDraw(Rect(0, 0, page->Width(), page->Height()), page.get());
        const QStringList texts = canvas.log.filter(QRegularExpression(QStringLiteral("^text ")));
        // A text entry reads as the word text, then x,y, then the caption. Section 2 onwards is
        // the caption, and the second half of section 1 is y.
        QStringList words;
        for (const QString& t : texts)
            words << t.section(u' ', 2);
        EXPECT_EQ(words, (QStringList{"A", "C", "end"})) << alwaysUseSpace;
        // With AlwaysUseSpace the false record keeps its 10 mm: the summary is 10 mm lower.
        const int endY = texts.last().section(u' ', 1, 1).section(u',', 1, 1).toInt();
        const int cY = texts[1].section(u' ', 1, 1).section(u',', 1, 1).toInt();
        EXPECT_NEAR(endY - cY, alwaysUseSpace ? 38 : 38, 1);
        const int aY = texts[0].section(u' ', 1, 1).section(u',', 1, 1).toInt();
        // 10 mm is 37.8 pixels. C follows A by one band, 38, when B is skipped, and by two, 76,
        // when B keeps its space.
        EXPECT_NEAR(cY - aY, alwaysUseSpace ? 76 : 38, 1) << alwaysUseSpace;
        // A blank print still counts as a print, so with AlwaysUseSpace the handler runs for B as
        // well.
        EXPECT_EQ(handled, alwaysUseSpace ? 3 : 2) << "the handler runs only for prints the expression allowed";
        EXPECT_TRUE(text->Enabled()) << "controls come back at the next print";
        // The data set is destroyed before the form and its report, as it was declared later, so
        // both raw pointers to it are cleared first.
        text->SetDataSet(nullptr);
        r.report->SetDataSet(nullptr);
    }
}

// The band has to switch its controls on again at the next print, so it keeps track of those it
// switched off. Deleting one of them between two runs must remove it from that record, or the
// second run would reach a freed control.
TEST(ExtendedBands, AControlFreedWhileTheBandKeepsItOffIsForgotten)
{
    LoggedReport r;
    auto data = std::make_unique<TQRMemDataSet>(QStringLiteral("Items"));
    data->AddField(QStringLiteral("Qty"), fcInteger);
    for (int qty : {1, 0})
        data->AppendRecord({qty});
    r.report->SetDataSet(data.get());
    TQRPBand* band = quantityBand(r, true);
    auto label = [&](const char* caption) {
        auto* l = new TQRLabel(&r.form);
        l->SetParent(band);
        l->SetCaption(QString::fromLatin1(caption));
        return l;
    };
    TQRLabel* kept = label("kept");
    TQRLabel* removed = label("removed");
    // The last record printed blank, so both labels stay switched off after the run.
    r.report->Prepare();
    // Without both labels off at this point, the delete below would not test anything.
    ASSERT_FALSE(kept->Enabled());
    ASSERT_FALSE(removed->Enabled());
    delete removed;
    r.report->Prepare();
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 1);
    const std::unique_ptr<TMetafile> page = r.report->QRPrinter()->GetPage(1);
    RecordingCanvas canvas;
    canvas.StretchDraw(Rect(0, 0, page->Width(), page->Height()), page.get());
    // Once and not twice: the first record prints the label again and the second is blank.
    EXPECT_EQ(canvas.log.filter(QRegularExpression(QStringLiteral("^text .* kept$"))).size(), 1);
    r.report->SetDataSet(nullptr);
}

// Follows a band's height from 40 to 50 and on to 30. One child keeps its distance from the
// bottom, one stretches, and one has neither setting and must not change.
TEST(ExtendedBands, ChildrenFollowTheBandsHeight)
{
    TForm form{nullptr};
    auto* band = new TQRPBand(&form);
    band->SetParent(&form);
    // The starting height is set while the band has no children, so this change moves none of
    // them.
    band->SetBounds(0, 0, 200, 40);
    auto* fixed = new TQRPCheckBox(&form);
    fixed->SetParent(band);
    fixed->SetBounds(0, 6, 17, 17);
    fixed->SetFixBottomPosition(true);
    auto* stretching = new TQRPCheckBox(&form);
    stretching->SetParent(band);
    stretching->SetBounds(20, 0, 17, 8);
    stretching->SetStretchHeightWithBand(true);
    auto* plain = new TQRPCheckBox(&form);
    plain->SetParent(band);
    plain->SetBounds(40, 10, 17, 17);

    // 10 higher: the fixed box goes from 6 to 16 and the stretching one from 8 to 18.
    band->SetBounds(0, 0, 200, 50);
    EXPECT_EQ(fixed->Top(), 16);
    EXPECT_EQ(stretching->Height(), 18);
    EXPECT_EQ(plain->Top(), 10);
    // 20 lower would give 16 - 20 = -4 and 18 - 20 = -2, so both values are held at 0.
    band->SetBounds(0, 0, 200, 30);
    EXPECT_EQ(fixed->Top(), 0) << "never above the band";
    EXPECT_EQ(stretching->Height(), 0) << "never a negative height";
    EXPECT_EQ(plain->Height(), 17);
}

// The spacer's BandBeforePrint is called directly, without a run, and decides from the page
// number, the first label and its own count of prints whether this row is the page's last. 298 /
// 58.6 is 5.08, hence 5 rows.
TEST(ExtendedBands, TheRowSpacerDropsAfterTheLastRowOfEachPage)
{
    // A page of 298 mm usable with the spacer (1 mm) over a 58.6 mm label row: 5 rows a page.
    ScopedFakePrinters none;
    TForm form{nullptr};
    auto* report = new TQRPRororavu(&form);
    report->SetParent(&form);
    report->SetUnits(TQRUnit::MM);
    report->Page()->SetValue(TQRPageValue::Length, 297);
    report->Page()->SetValue(TQRPageValue::BottomMargin, 0);
    report->Page()->SetValue(TQRPageValue::TopMargin, 0);
    report->LabelSettings()->SetFirstLabel(3);
    TQRBand* row = report->CreateBand(rbDetail);
    row->Size()->SetValue(TQRBandValue::Length, 58.6L);
    auto* spacer = new TQRPChildBand(&form);
    spacer->SetParent(report);
    spacer->SetName(QStringLiteral("RowSpace"));
    spacer->SetParentBand(row);
    spacer->Size()->SetValue(TQRBandValue::Length, 1);
    // Each call offers print as true and notes what the spacer leaves in it: 1 for printed, 0 for
    // dropped.
    const auto prints = [&](int page, int count) {
        QString out;
        report->SetPageCount(page);
        for (int i = 0; i < count; ++i) {
            bool print = true;
            spacer->BandBeforePrint(spacer, print);
            out += print ? u'1' : u'0';
        }
        return out;
    };
    EXPECT_EQ(prints(1, 6), QStringLiteral("110111")) << "dropped after the 3rd print: labels 3 to 5 fill the page";
    // The new page number starts the count at 1 again, and the first label no longer matters, so
    // the 5th and the 10th print are dropped. Had the count gone on from page 1, the zeros would
    // fall elsewhere.
    EXPECT_EQ(prints(2, 10), QStringLiteral("1111011110"));

    // Outside a label sheet the first label counts 1; a false expression neither prints nor counts.
    LoggedReport plain;
    TQRBand* parent = plain.report->CreateBand(rbDetail);
    parent->Size()->SetValue(TQRBandValue::Length, 58.6L);
    auto* other = new TQRPChildBand(&plain.form);
    other->SetParent(plain.report);
    other->SetName(QStringLiteral("RowSpace"));
    other->SetParentBand(parent);
    other->Size()->SetValue(TQRBandValue::Length, 1);
    plain.report->Page()->SetValue(TQRPageValue::BottomMargin, 0);
    plain.report->Page()->SetValue(TQRPageValue::TopMargin, 0);
    plain.report->Page()->SetValue(TQRPageValue::Length, 297);
    plain.report->SetPageCount(1);
    QString out;
    for (int i = 0; i < 5; ++i) {
        bool print = true;
        other->BandBeforePrint(other, print);
        out += print ? u'1' : u'0';
    }
    EXPECT_EQ(out, QStringLiteral("11110"));
    // The refused print below would be the sixth. PagePrints stays at 5, a figure that does
    // include the fifth print, which was dropped.
    other->SetExpression(QStringLiteral("1=2"));
    bool print = true;
    other->BandBeforePrint(other, print);
    EXPECT_FALSE(print);
    EXPECT_EQ(other->PagePrints(), 5);
}
