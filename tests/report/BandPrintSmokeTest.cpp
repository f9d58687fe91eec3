/*
 * Prints one title band holding a framed shape through a whole run, then reads back the log, the
 * position and the stored page. The test never opens a page itself, so PrintBand has to do it, and
 * the page is fetched after EndRun.
 */
#include "DeviceTestSupport.h"
#include "TestReport.h"

#include "platform/graphics/Metafile.h"
#include "report/controls/QRShape.h"

#include <gtest/gtest.h>

TEST(BandPrintSmoke, ATitleBandWithAFramedControlPrintsOnAStoredPage)
{
    ScopedFakePrinters none;
    TForm form(nullptr);
    auto* report = new TestReport(&form);
    report->SetParent(&form);
    report->SetUnits(TQRUnit::MM);
    report->SetZoom(300);
    TQRBand* title = report->CreateBand(rbTitle);
    title->Size()->SetValue(TQRBandValue::Length, 50);
    auto* shape = new TQRShape(&form);
    shape->SetParent(title);
    shape->Size()->SetValue(TQRSizeValue::Left, 20);
    shape->Size()->SetValue(TQRSizeValue::Top, 10);
    shape->Size()->SetValue(TQRSizeValue::Width, 30);
    shape->Size()->SetValue(TQRSizeValue::Height, 15);
    shape->Frame()->SetDrawTop(true);
    shape->Frame()->SetDrawLeft(true);
    EXPECT_EQ(title->Name(), QStringLiteral("TitleBand1"));
    EXPECT_EQ(report->BandList().size(), 1u);
    report->BeginRun();
    report->PrintBand(title);
    report->EndRun();
    EXPECT_EQ(report->log, (std::vector<std::string>{"band TitleBand1", "column", "page"}));
    // In native units of 0.1 mm: the 100 unit top margin plus the 50 mm band.
    EXPECT_EQ(report->CurrentY(), 100 + 500);
    const auto page = report->Device()->GetPage(1);
    ASSERT_TRUE(page);
    // 210 mm at 96 pixels per inch is 793.7, so the zoom of 300 leaves the stored page's size
    // alone.
    EXPECT_EQ(page->Width(), 794);
    EXPECT_FALSE(report->HandleAllocated()) << "a hidden form makes no windows for its report";
    EXPECT_FALSE(title->HandleAllocated());
    EXPECT_FALSE(shape->HandleAllocated());
}
