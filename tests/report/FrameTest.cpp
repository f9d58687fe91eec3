/*
 * Paints report frames at chosen widths and scales and compares the result with texts worked out
 * by hand. Both tests walk a table of cases. The first paints a frame that stands alone, so its
 * sides land on the canvas as filled rectangles. The second paints the frame of a shape in a
 * running report that has an export filter attached, and reads the filter's log instead. There the
 * run, the first page and the filter must be in place, in that order, before the frame is painted.
 */
#include "FakePrinters.h"
#include "RecordingCanvas.h"
#include "TestReport.h"

#include "tests/common/TestSupport.h"

#include "platform/gui/Forms.h"
#include "report/core/QRFrame.h"

#include <gtest/gtest.h>

namespace {

// Device units per tenth of a millimetre, 254 of which make an inch; at 96 dpi about 0.378.
constexpr Extended screen = Extended(96) / 254;
constexpr Extended printer600 = Extended(600) / 254;

} // namespace

TEST(Frame, SideThicknessFollowsTheScale)
{
    // Sides grow inwards from the rectangle's edge: 3 points on the screen are 3 * 96 / 72 = 4
    // pixels, so the top runs from 20 to 24 and the bottom from 96 to 100.
    const struct {
        int width;
        Extended factor;
        QStringList fills;
    } cases[] = {
        // 1 point at 600 dpi is 8.33 units; on the screen 1.33 pixels.
        {1, printer600, {"fill 10,20,110,28 #000000", "fill 10,92,110,100 #000000", "fill 10,20,18,100 #000000"}},
        {1, screen, {"fill 10,20,110,21 #000000", "fill 10,99,110,100 #000000", "fill 10,20,11,100 #000000"}},
        {3, screen, {"fill 10,20,110,24 #000000", "fill 10,96,110,100 #000000", "fill 10,20,14,100 #000000"}},
        // -1 is one device unit at every scale.
        {-1, printer600, {"fill 10,20,110,21 #000000", "fill 10,99,110,100 #000000", "fill 10,20,11,100 #000000"}},
        // 0 gives sides of no thickness; below -1 draws nothing.
        {0, printer600, {"fill 10,20,110,20 #000000", "fill 10,100,110,100 #000000", "fill 10,20,10,100 #000000"}},
        {-2, printer600, {}},
    };
    for (const auto& c : cases) {
        TQRFrame frame;
        frame.SetWidth(c.width);
        frame.SetDrawTop(true);
        frame.SetDrawBottom(true);
        frame.SetDrawLeft(true);
        RecordingCanvas canvas;
        frame.PaintIt(&canvas, Rect(10, 20, 110, 100), c.factor, c.factor);
        EXPECT_EQ(canvas.Fills(), c.fills) << c.width;
    }
}

TEST(Frame, AnExportingReportGetsTheSidesAsShapes)
{
    ScopedFakePrinters printers({OfficePrinter(600)});
    const struct {
        bool top, bottom, left, right;
        bool transparent;
        QStringList graphics;
    } cases[] = {
        // Four sides: one rectangle, its size in screen pixels (the device units over 6.25).
        {true, true, true, true, true, {"graphic 100,200 rect 100,200,160,80 pen8 000000 brushclear #ffffff"}},
        // Three sides: three lines, the bottom one placed its thickness above the edge.
        {true, true, false, true, true,
         {"graphic 100,200 hline 100,200,160,8 pen8 000000 brushclear #ffffff",
          "graphic 100,692 hline 100,700,160,8 pen8 000000 brushclear #ffffff",
          "graphic 1092,200 vline 1092,200,8,80 pen8 000000 brushclear #ffffff"}},
        // An opaque control hands its background first.
        {false, false, true, false, false,
         {"graphic 100,200 rect 100,200,1000,500 penclear 000000 brushsolid #ffffff",
          "graphic 100,200 vline 100,200,8,80 pen8 000000 brushclear #ffffff"}},
    };
    for (const auto& c : cases) {
        TForm form(nullptr);
        auto* report = new TestReport(&form);
        report->SetParent(&form);
        TQRBand* band = report->CreateBand(rbTitle);
        auto* shape = new TQRShape(&form);
        shape->SetParent(band);
        shape->SetTransparent(c.transparent);
        auto device = std::make_unique<TQRPrinter>(report);
        device->SetDestination(qrdPrinter);
        report->BeginRun(std::move(device));
        report->OpenFirstPage();
        RecordingFilter filter;
        report->ExportTo(&filter);
        TQRFrame* frame = shape->Frame();
        frame->SetDrawTop(c.top);
        frame->SetDrawBottom(c.bottom);
        frame->SetDrawLeft(c.left);
        frame->SetDrawRight(c.right);
        RecordingCanvas canvas;
        // The rectangle is 1000 by 500 printer units; 600 / 96 = 6.25, so the sides are handed
        // over 160 and 80 long, while their positions stay in printer units.
        frame->PaintIt(&canvas, Rect(100, 200, 1100, 700), printer600, printer600);
        EXPECT_EQ(filter.log, c.graphics);
        // The filter ends with this pass of the loop, before the form does, so the report must let
        // go of it first.
        report->ExportTo(nullptr);
        report->EndRun();
    }
}
