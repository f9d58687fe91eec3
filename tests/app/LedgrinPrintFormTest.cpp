// The printing form's report events: what its collector holds after a run, and the paper, size
// and zoom the collector is given.
#include "app/LedgrinPrintForm.h"
#include "app/PrintControls.h"
#include "model/Catalogue.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "tests/report/FakePrinters.h"

#include <gtest/gtest.h>

// Runs the printing form without a real printer and checks what its PdfCollector, its page
// measures and the global form pointer hold. The paper and zoom are set first through
// SetUpPrintPaper, then controls are built on PrintBand, and Prepare drives the form's data
// handler, which passes them to the collector. The paper test calls the before-print event
// directly, and the measure test compares MeasurePage with newly built forms.
TEST(LedgrinPrintForm, OneRunHandsEveryControlOfTheBandOverForPageZero)
{
    const ScopedFakePrinters noPrinters;  // preparing needs no printer
    TLedgrinPrintForm form(nullptr);
    EXPECT_EQ(form.LedgrinRep->ReportTitle, QStringLiteral("Ledgrin プロ版"));
    SetUpPrintPaper(form, PaperDefs[2], 300);
    TReportControlBuilder builder(form.PrintBand);
    typFontInfo font;
    builder.AddFrame(10, 10, 50, 8);
    builder.AddText(10, 10, 50, 8, font, 0, QStringLiteral("請求書"), true, TTallText::KeepBox);
    builder.AddDigitBoxes(10, 30, 40, 8, font, 4, QStringLiteral("120"));
    const int controls = form.PrintBand->ControlCount();
    // Nine controls in all. Later checks build on this number, so a different count stops the test
    // here.
    ASSERT_EQ(controls, 1 + 1 + 3 + 3 + 1);

    // Every data request the engine makes, and what the form answered.
    std::vector<std::pair<int, bool>> requests;  // page index at the request, more data
    form.LedgrinRep->OnNeedData = [&](TObject* sender, bool& more) {
        // Read before the form's handler runs, so the recorded index is the one the request
        // arrived with. The answer travels back through the reference, so the engine still acts on
        // what the form said.
        const int page = form.PdfPageIndex;
        form.LedgrinRepNeedData(sender, more);
        requests.emplace_back(page, more);
    };
    form.LedgrinRep->Prepare();

    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], std::make_pair(-1, true)) << "before page 1: nothing handed over, the run goes on";
    EXPECT_EQ(requests[1], std::make_pair(0, true)) << "the band's controls handed over";
    EXPECT_EQ(requests[2].second, false) << "the third request ends the run";
    ASSERT_EQ(form.PdfCollector.Pages().size(), 1u);
    EXPECT_EQ(int(form.PdfCollector.Pages()[0].size()), controls);
    // The index starts at -1, is 0 at the second request and ends at 1, one past the only page
    // collected.
    EXPECT_EQ(form.PdfPageIndex, 1);
    EXPECT_EQ(form.RecordsOnPage, 0);
    EXPECT_EQ(form.LedgrinRep->QRPrinter()->PageCount(), 1) << "a band taller than the paper prints on one page";
    EXPECT_DOUBLE_EQ(form.PdfCollector.Zoom(), 300);
    EXPECT_DOUBLE_EQ(form.PdfCollector.SourceWidth(), form.LedgrinRep->Width());
    EXPECT_DOUBLE_EQ(form.PdfCollector.SourceHeight(), form.LedgrinRep->Height());

    // A second run on the same form (as printing from the preview does) hands them over again.
    form.LedgrinRep->OnNeedData = [&](TObject* sender, bool& more) { form.LedgrinRepNeedData(sender, more); };
    // The index starts over but the collector keeps what it holds, so the second run adds its nine
    // controls to the nine already on page zero: 18 on one page, not two pages of nine.
    form.LedgrinRep->Prepare();
    ASSERT_EQ(form.PdfCollector.Pages().size(), 1u);
    EXPECT_EQ(int(form.PdfCollector.Pages()[0].size()), 2 * controls);
}

TEST(LedgrinPrintForm, TheCollectorGetsEachPapersCodeAndTheA6SizesInMillimetres)
{
    const ScopedFakePrinters noPrinters;  // preparing needs no printer
    // Neighbouring rows share a code and differ in orientation, 0 then 1. For code 69 the sides
    // swap as well: 105 by 148 becomes 148 by 105.
    const struct {
        int paper;
        int code;
        int orientation;
        double width, length;  // only for the custom code
    } cases[] = {
        {0, 8, 0, 0, 0},  {1, 8, 1, 0, 0},   {2, 9, 0, 0, 0},   {3, 9, 1, 0, 0},    {4, 11, 0, 0, 0},  {5, 11, 1, 0, 0},
        {6, 69, 0, 105, 148}, {7, 69, 1, 148, 105}, {8, 12, 0, 0, 0}, {9, 12, 1, 0, 0}, {10, 13, 0, 0, 0}, {11, 13, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(PaperDefs[c.paper].Code.toStdString());
        TLedgrinPrintForm form(nullptr);
        SetUpPrintPaper(form, PaperDefs[c.paper], 300);
        // Starts as true, so the check below shows that the handler does not call the printing
        // off.
        bool print = true;
        form.LedgrinRepBeforePrint(form.LedgrinRep, print);
        EXPECT_TRUE(print);
        EXPECT_EQ(form.PdfPageIndex, -1);
        EXPECT_EQ(form.PdfCollector.PaperSize(), c.code);
        EXPECT_EQ(form.PdfCollector.Orientation(), c.orientation);
        if (c.code == 69) {
            EXPECT_NEAR(form.PdfCollector.PaperWidthMM(), c.width, 0.01);
            EXPECT_NEAR(form.PdfCollector.PaperHeightMM(), c.length, 0.01);
        }
    }
}

TEST(LedgrinPrintForm, AKeptMeasureIsWhatAFreshFormGivesForItsPaperAndZoom)
{
    // A fresh form for every measure, as pages were measured before measures were kept.
    const auto fresh = [](const typPaperDef& paper, int zoom) {
        // The form lives only for this call, so no state passes from one measure to the next.
        TLedgrinPrintForm form(nullptr);
        SetUpPrintPaper(form, paper, zoom);
        // The values are filled in by position: width, height, paper width, paper length. Changing
        // the order of the members would mix them up.
        return typPageMeasure{form.LedgrinRep->Width(), form.LedgrinRep->Height(), form.LedgrinRep->Page()->Width(),
                              form.LedgrinRep->Page()->Length()};
    };
    // Papers and zooms in one order, then in the other, so every measure also comes after others.
    for (const bool backwards : {false, true}) {
        for (int i = 0; i < PaperDefCount * ZoomDefCount; ++i) {
            // Backwards, i = 0 gives the last pair and the final i gives pair 0.
            const int at = backwards ? PaperDefCount * ZoomDefCount - 1 - i : i;
            // One index covers every pair: the quotient picks the paper and the remainder the
            // zoom. With at = ZoomDefCount + 2 that is paper 1 and zoom 2.
            const typPaperDef& paper = PaperDefs[at / ZoomDefCount];
            const int zoom = ZoomDefs[at % ZoomDefCount].Percent;
            SCOPED_TRACE(paper.Code.toStdString() + " at " + std::to_string(zoom));
            // The second pass asks for pairs the first has already measured, so a kept value that
            // was mixed up with another pair's would show here.
            const typPageMeasure kept = MeasurePage(paper, zoom);
            const typPageMeasure expected = fresh(paper, zoom);
            // Compared exactly, without a tolerance: a kept measure must be the very value a new
            // form gives.
            EXPECT_EQ(kept.Width, expected.Width);
            EXPECT_EQ(kept.Height, expected.Height);
            EXPECT_EQ(kept.PaperWidth, expected.PaperWidth);
            EXPECT_EQ(kept.PaperLength, expected.PaperLength);
        }
    }
    const typPageMeasure a4 = MeasurePage(PaperDefs[2], 100);
    // A fixed figure, since the loop would miss an error common to both sides. 210 mm at 96 pixels
    // to the inch is 793.7, which rounds to 794.
    EXPECT_EQ(a4.Width, 794);
    EXPECT_NEAR(double(a4.PaperWidth), 210, 0.01);
}

TEST(LedgrinPrintForm, FreeingTheRunningFormClearsThePointerToIt)
{
    auto* form = new TLedgrinPrintForm(nullptr);
    auto* other = new TLedgrinPrintForm(nullptr);
    // Set after both forms exist, so the test does not depend on what the constructors do with the
    // pointer.
    LedgrinPrintForm = form;
    // The form that is not pointed to goes first; a destructor that cleared the pointer without
    // comparing would be caught here.
    delete other;
    EXPECT_EQ(LedgrinPrintForm, form) << "another form's end leaves it";
    delete form;
    EXPECT_EQ(LedgrinPrintForm, nullptr);
}
