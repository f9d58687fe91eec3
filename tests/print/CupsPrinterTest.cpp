// Printing through Qt's print support to a real CUPS queue of a private scheduler, checked with
// poppler and qpdf on what the queue received.
#include "platform/graphics/Canvas.h"
#include "platform/print/Printers.h"

#include "tests/common/CupsTestServer.h"
#include "tests/common/PdfTools.h"
#include "tests/common/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::PdfPageSize;
using testsupport::PdfPageText;
using testsupport::runProgram;

namespace {

// One scheduler serves the suite; its queue takes the jobs one after another.
class CupsPrinter : public testsupport::CupsQueueTest {
protected:
    // Prints the pages (one text each) on the test queue and returns the path of the job as the
    // queue got it (empty when none came). Each page has its text one inch right and two down
    // from the corner of the printable area, and a line one inch long, one inch down.
    QString print(TPrinter& printer, const QStringList& pages)
    {
        printer.Title = QStringLiteral("請求書 テスト");
        printer.BeginDoc();
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                printer.NewPage();
            TCanvas* canvas = printer.Canvas();
            const int inchX = printer.LogPixelsX();
            const int inchY = printer.LogPixelsY();
            canvas->Font()->SetName(QStringLiteral("IPAGothic"));
            canvas->Font()->SetHeight(-inchY / 5);
            canvas->TextOut(inchX, 2 * inchY, pages[i]);
            canvas->Pen()->SetWidth(inchY / 24);
            canvas->MoveTo(0, inchY);
            canvas->LineTo(inchX, inchY);
        }
        printer.EndDoc();
        return ReceivedPdf(QStringLiteral("job.pdf"));
    }

    static QString pdfinfo(const QString& path)
    {
        const QString info = testsupport::PdfInfo(path);
        EXPECT_FALSE(info.isEmpty()) << "pdfinfo reads " << path.toStdString();
        return info;
    }

    // Page 1 rendered by pdftoppm at 72 dpi, one gray byte (0 black, 255 white) per point.
    struct GrayPage {
        int width = 0;
        QByteArray pixels;
        // The gray at (x, y), or -1 outside the page.
        int at(int x, int y) const
        {
            const qsizetype i = qsizetype(y) * width + x;
            return x >= 0 && x < width && y >= 0 && i < pixels.size() ? static_cast<unsigned char>(pixels[i]) : -1;
        }
    };
    GrayPage renderFirstPage(const QString& path)
    {
        const QString base = dir_.filePath(QStringLiteral("page"));
        QByteArray out;
        EXPECT_EQ(runProgram(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
                              QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                              QStringLiteral("-l"), QStringLiteral("1"), path, base},
                             &out),
                  0)
            << out.toStdString();
        // A binary PGM: "P5", width, height, maximum, one whitespace, then the pixels.
        const QByteArray pgm = testsupport::readFile(base + QStringLiteral(".pgm"));
        const auto m = QRegularExpression(QStringLiteral(R"(^P5\s+(\d+)\s+(\d+)\s+255\s)"))
                           .match(QString::fromLatin1(pgm.left(32)));
        if (!m.hasMatch())
            return {};
        return {m.captured(1).toInt(), pgm.mid(m.capturedLength(0))};
    }

};

TEST_F(CupsPrinter, PrintsA4PagesWithJapaneseText)
{
    TPrinter printer;
    const int index = printer.Printers().IndexOf(server_->PrinterName());
    ASSERT_GE(index, 0) << "the queue is listed";
    EXPECT_EQ(printer.PrinterIndex(), index) << "the server's default queue is the current printer";
    TDeviceMode mode;
    mode.dmFields = DM_PAPERSIZE;
    mode.dmPaperSize = DMPAPER_A4;
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.GetDeviceMode().dmPaperSize, DMPAPER_A4);
    ASSERT_GT(printer.LogPixelsX(), 0);
    ASSERT_GT(printer.LogPixelsY(), 0);
    EXPECT_NEAR(printer.PhysicalWidth() * 72.0 / printer.LogPixelsX(), 595, 1);
    EXPECT_NEAR(printer.PhysicalHeight() * 72.0 / printer.LogPixelsY(), 842, 1);

    const QString pdf = print(printer, {QStringLiteral("請求書 テスト"), QStringLiteral("ページ 2 テスト")});
    ASSERT_FALSE(pdf.isEmpty());
    const QString info = pdfinfo(pdf);
    EXPECT_EQ(testsupport::PdfPageCount(info), 2) << info.toStdString();
    EXPECT_EQ(PdfPageSize(info), QSize(595, 842)) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("請求書 テスト"))) << "the job title is the document's";
    EXPECT_TRUE(PdfPageText(pdf, 1).contains(QStringLiteral("請求書 テスト")));
    EXPECT_TRUE(PdfPageText(pdf, 2).contains(QStringLiteral("ページ 2 テスト")));
    EXPECT_FALSE(PdfPageText(pdf, 1).contains(QStringLiteral("ページ")));

    // The canvas starts at the printable area: its line lies the reported offset into the sheet.
    const double pointsPerPixel = 72.0 / printer.LogPixelsY();
    const int left = qRound(printer.PhysicalOffsetX() * pointsPerPixel);
    const int top = qRound(printer.PhysicalOffsetY() * pointsPerPixel);
    const GrayPage page = renderFirstPage(pdf);
    ASSERT_GT(page.width, 0);
    const int onLine = page.at(left + 36, top + 72);
    EXPECT_TRUE(onLine >= 0 && onLine < 128) << "on the line: " << onLine;
    EXPECT_GT(page.at(left + 36, top + 78), 200) << "below it";
    EXPECT_GT(page.at(left + 90, top + 72), 200) << "past its end";
    if (left > 6) {
        EXPECT_GT(page.at(left - 5, top + 72), 200) << "before the printable area";
    }
}

// A5, not the default A4, so that a paper setting that never reaches the job shows.
TEST_F(CupsPrinter, PrintsLandscapeA5)
{
    TPrinter printer;
    TDeviceMode mode;
    mode.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    mode.dmPaperSize = DMPAPER_A5;
    mode.dmOrientation = DMORIENT_LANDSCAPE;
    printer.SetDeviceMode(mode);
    EXPECT_EQ(printer.Orientation(), poLandscape);
    EXPECT_GT(printer.PhysicalWidth(), printer.PhysicalHeight());

    const QString pdf = print(printer, {QStringLiteral("横向き テスト")});
    ASSERT_FALSE(pdf.isEmpty());
    const QString info = pdfinfo(pdf);
    EXPECT_EQ(testsupport::PdfPageCount(info), 1) << info.toStdString();
    EXPECT_EQ(PdfPageSize(info), QSize(595, 420)) << info.toStdString();
    EXPECT_TRUE(PdfPageText(pdf, 1).contains(QStringLiteral("横向き テスト")));
}

} // namespace
