// The output device printing through Qt's print support to a real CUPS queue of a private
// scheduler: stored pages replayed and a run straight to the printer, checked with poppler and
// qpdf on what the queue received.
#include "platform/graphics/Canvas.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "tests/common/CupsTestServer.h"
#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CupsReportPrint : public testsupport::CupsQueueTest {
protected:
    void SetUp() override
    {
        CupsQueueTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Printer objects made from here on see the test queue.
        SetPrinter(nullptr);
    }

    // Draws an invoice-like line of text and a rule on the device's page, placed in tenths of a
    // millimetre.
    static void drawPage(TQRPrinter& device, const QString& text)
    {
        TCanvas* canvas = device.GetCanvas();
        canvas->Font()->SetName(QStringLiteral("IPAGothic"));
        canvas->Font()->SetHeight(-device.YSize(50));  // 5 mm
        canvas->TextOut(device.XPos(200), device.YPos(300), text);
        canvas->Pen()->SetColor(clBlack);
        canvas->MoveTo(device.XPos(200), device.YPos(400));
        canvas->LineTo(device.XPos(1000), device.YPos(400));
    }
};

const QStringList pageTexts{QStringLiteral("請求書 第一頁"), QStringLiteral("納品書 第二頁"), QStringLiteral("見積書 第三頁")};

} // namespace

TEST_F(CupsReportPrint, StoredPagesReplayOnTheQueueAsA4Pages)
{
    TRororAvu report;
    report.ShowProgress = false;
    TQRPrinter device(&report);
    ASSERT_TRUE(device.PrinterOK());
    EXPECT_EQ(device.GetPrinters()[device.GetPrinterIndex()], server_->PrinterName());
    device.SetTitle(QStringLiteral("請求書"));
    device.BeginDoc();
    for (const QString& text : pageTexts) {
        device.NewPage();
        drawPage(device, text);
    }
    device.EndDoc();
    device.SetReportLoaded(true);
    device.Print();
    const QString pdf = ReceivedPdf(QStringLiteral("stored.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    const QString info = testsupport::PdfInfo(pdf);
    EXPECT_EQ(testsupport::PdfPageCount(info), 3) << info.toStdString();
    EXPECT_EQ(testsupport::PdfPageSize(info), QSize(595, 842)) << info.toStdString();
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(testsupport::PdfPageText(pdf, page).contains(pageTexts[page - 1])) << page;
}

TEST_F(CupsReportPrint, ARunStraightToThePrinterIncludingALandscapePage)
{
    for (TPrinterOrientation orientation : {poPortrait, poLandscape}) {
        TQRPrinter device;
        device.SetDestination(qrdPrinter);
        device.SetOrientation(orientation);
        device.SetTitle(QStringLiteral("見積書"));
        const int pages = orientation == poPortrait ? 2 : 1;
        device.BeginDoc();
        for (int n = 0; n < pages; ++n) {
            device.NewPage();
            drawPage(device, pageTexts[n]);
        }
        device.EndDoc();
        EXPECT_TRUE(device.IsPrinting);
        const QString pdf = ReceivedPdf(QStringLiteral("direct.pdf"));
        ASSERT_FALSE(pdf.isEmpty());
        const QString info = testsupport::PdfInfo(pdf);
        EXPECT_EQ(testsupport::PdfPageCount(info), pages);
        EXPECT_EQ(testsupport::PdfPageSize(info), orientation == poPortrait ? QSize(595, 842) : QSize(842, 595))
            << info.toStdString();
        for (int n = 1; n <= pages; ++n)
            EXPECT_TRUE(testsupport::PdfPageText(pdf, n).contains(pageTexts[n - 1])) << n;
        QFile::remove(pdf);
    }
}
