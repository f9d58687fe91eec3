#include "DeviceTestSupport.h"
#include "ReportOnForm.h"
#include "TestReport.h"

#include "platform/gui/Forms.h"
#include "report/controls/QRShape.h"

#include <gtest/gtest.h>

namespace {

struct BandOnReport : ReportOnForm<> {
    TQRBand* band;
    explicit BandOnReport(int zoom = 100)
    {
        report->SetZoom(zoom);
        band = addBand(rbTitle, nullptr, 100);
    }
    // A control made as the printing form makes it: created, parented, then sized in mm.
    TQRShape* placed(Extended left, Extended top, Extended width, Extended height)
    {
        auto* shape = new TQRShape(&form);
        shape->SetParent(band);
        TQRPrintableSize* s = shape->Size();
        s->SetValue(TQRSizeValue::Left, left);
        s->SetValue(TQRSizeValue::Top, top);
        s->SetValue(TQRSizeValue::Width, width);
        s->SetValue(TQRSizeValue::Height, height);
        return shape;
    }
};

} // namespace

TEST(Printable, StartsSmallWhiteAndOpaque)
{
    TQRPrintable p(nullptr);
    EXPECT_EQ(p.Width(), 10);
    EXPECT_EQ(p.Height(), 10);
    EXPECT_EQ(p.Color(), clWhite);
    EXPECT_EQ(p.Alignment(), taLeftJustify);
    EXPECT_TRUE(p.Enabled());
    EXPECT_FALSE(p.Transparent());
    EXPECT_TRUE(p.PrintFinished());
    EXPECT_FALSE(p.IsPrinting());
    EXPECT_EQ(p.GetEditorClass(), QStringLiteral("TQRPrintableEditor"));
    // A hidden, disabled printable still counts as enabled; the band prints only by Enabled.
    p.SetVisible(false);
    p.SetEnabled(false);
    EXPECT_TRUE(p.IsEnabled());
    p.SetTransparent(true);
    EXPECT_TRUE(p.Transparent());
}

TEST(Printable, ControlsPlacedInMillimetresLandWhereThePageHadThem)
{
    const struct {
        int zoom;
        int left, top, width, height;
    } cases[] = {
        // 12.3 mm = 46.49 px at 96 per inch; 7.5 mm = 28.35; 40 mm = 151.18; 6.2 mm = 23.43.
        {100, 46, 28, 151, 23},
        {300, 139, 85, 454, 70},
    };
    for (const auto& c : cases) {
        BandOnReport r(c.zoom);
        TQRShape* shape = r.placed(12.3L, 7.5L, 40, 6.2L);
        EXPECT_EQ(shape->ParentReport(), r.report);
        EXPECT_EQ(shape->Zoom(), c.zoom);
        EXPECT_EQ(shape->Left(), c.left) << c.zoom;
        EXPECT_EQ(shape->Top(), c.top) << c.zoom;
        EXPECT_EQ(shape->Width(), c.width) << c.zoom;
        EXPECT_EQ(shape->Height(), c.height) << c.zoom;
        // The values read back exactly: printing reads them, not the pixels.
        EXPECT_DOUBLE_EQ(double(shape->Size()->Left()), 12.3);
        EXPECT_DOUBLE_EQ(double(shape->Size()->Height()), 6.2);
        r.report->SetUnits(TQRUnit::Native);
        EXPECT_DOUBLE_EQ(double(shape->Size()->Width()), 400);
    }
}

TEST(Printable, AligningToTheBand)
{
    BandOnReport r;
    TQRShape* shape = r.placed(10, 0, 20, 5);
    r.band->SetBounds(r.band->Left(), r.band->Top(), 0, r.band->Height());
    shape->SetWidth(20);
    shape->SetAlignment(taRightJustify);
    shape->SetAlignToBand(true);
    EXPECT_EQ(shape->Left(), r.band->Width() - 20);
    // The band widening keeps the right edge on the band's.
    r.report->Page()->SetValue(TQRPageValue::RightMargin, 0);
    EXPECT_EQ(shape->Left(), r.band->Width() - 20);
    // A move is undone while aligned.
    shape->SetLeft(3);
    EXPECT_EQ(shape->Left(), r.band->Width() - 20);
    shape->SetAlignment(taLeftJustify);
    EXPECT_EQ(shape->Left(), 0);

    // Centred: (101 - 20) div 2 = 40.
    TForm form(nullptr);
    auto* band = new TQRBand(&form);
    band->SetBounds(0, 0, 101, 40);
    auto* centred = new TQRShape(&form);
    centred->SetParent(band);
    centred->SetWidth(20);
    centred->SetAlignment(taCenter);
    centred->SetAlignToBand(true);
    EXPECT_EQ(centred->Left(), 40);
}

TEST(Printable, BoundsSeenWhileLoadingFillTheOnesThatComeOutZero)
{
    TQRPrintable p(nullptr);
    p.BeginLoading();
    p.SetBounds(5, 6, 70, 30);
    EXPECT_EQ(p.Left(), 0) << "bounds wait for the end of loading";
    p.Size()->SetUnits(TQRUnit::Native);
    p.Size()->SetValue(TQRSizeValue::Width, 0);  // a stored width of 0
    p.EndLoading();
    EXPECT_EQ(p.Width(), 70);
}

TEST(Printable, PrintsItsFrameOnTheFinalPassOnly)
{
    BandOnReport r;
    TQRShape* shape = r.placed(10, 10, 30, 20);
    shape->Pen()->SetStyle(psClear);  // only the frame draws
    shape->Brush()->SetStyle(bsClear);
    r.report->BeginRun();
    r.report->OpenFirstPage();
    TQRPrinter* device = r.report->QRPrinter();
    shape->Print(r.report->CurrentX(), r.report->CurrentY());  // no side: nothing drawn
    shape->Frame()->SetDrawLeft(true);
    r.report->ExportTo(nullptr);
    shape->Print(r.report->CurrentX(), r.report->CurrentY());
    r.report->ExportTo(new TQRExportFilter(QString()));  // an export is not the final pass
    shape->Frame()->SetDrawRight(true);
    shape->Print(r.report->CurrentX(), r.report->CurrentY());
    delete r.report->ExportFilter();
    r.report->ExportTo(nullptr);
    r.report->EndRun();
    const auto page = device->GetPage(1);
    ASSERT_TRUE(page);
    const QImage image = PlayPage(*page);
    // The left side, 10 mm into the band on a 10 mm margin: 1 pixel at 20 mm (75.6 px) from
    // 20 mm down to 40 mm (76 to 151 px).
    EXPECT_TRUE(IsDark(image, 76, 110));
    EXPECT_FALSE(IsDark(image, 75, 110));
    EXPECT_FALSE(IsDark(image, 77, 110));
    EXPECT_FALSE(IsDark(image, 76, 156));
    // The right side, asked for during the export, was not drawn.
    EXPECT_FALSE(IsDark(image, 188, 110));
}
