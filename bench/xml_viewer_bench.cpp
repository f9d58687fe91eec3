// Times the XML report viewer on a 100-page document (40 texts, 10 shapes and one picture a
// page): the offscreen viewer stepped through page by page, each page drawn and painted, target
// under 20 ms a page; and the same document converted into an HTML page with its JPEG pictures
// and into a PDF file, target under 1 s each.
#include "BenchSupport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontSetup.h"
#include "platform/gui/ToolBar.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXDocumentFilter.h"
#include "report/export/xdoc/QRXStandardViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr int Pages = 100;

// A 120 x 60 picture as the format's upper-case hexadecimal BMP text.
QString pictureHex()
{
    TBitmap bitmap;
    bitmap.SetSize(120, 60);
    QImage& image = bitmap.MutableImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x, y * 2, (x + y) % 256));
    return QString::fromLatin1(bitmap.SaveToBytes().toHex().toUpper());
}

// The document: each page an invoice-like list of 40 lines, 10 ruled boxes and a picture.
QString benchDocument()
{
    TQRXDocumentFilter writer{UnicodeString{}};
    TStringList prologue;
    writer.LoadDTD(prologue);
    const QString picture = pictureHex();
    QString text = prologue.Text() + QStringLiteral("<QXDocument>\n<Header Pagewidth=\"210.00\" Pageheight=\"297.00\" "
                                                    "PaperName=\"A4\" Units=\"mm\"><Orientation>Portrait</Orientation></Header>\n");
    for (int n = 1; n <= Pages; ++n) {
        text += QStringLiteral("<Page Number=\"%1\">\n").arg(n);
        for (int s = 0; s < 10; ++s)
            text += QStringLiteral("<Item Type=\"Graphic\" LY=\"1\" X=\"15.00\" Y=\"%1\" SP=\"0\" Width=\"180.00\" Height=\"20.00\" "
                                   "BC=\"#F0F0F0\" Color=\"#000000\" LW=\"0.20\" FT=\"Out\" CID=\"Box%2\"></Item>\n")
                        .arg(60 + s * 22)
                        .arg(s);
        for (int t = 0; t < 40; ++t)
            text += QStringLiteral("<Item Type=\"Text\" LY=\"0\" Font=\"IPAGothic\" X=\"%1\" Y=\"%2\" Height=\"9\" "
                                   "Color=\"#000000\" CID=\"Line%3\" DBR=\"%4\">\n%5\n</Item>\n")
                        .arg(t % 2 ? 110 : 20)
                        .arg(62 + (t / 2) * 11)
                        .arg(t)
                        .arg(n * 40 + t)
                        .arg(t % 2 ? QStringLiteral("¥%1").arg((t + 1) * 1250) : QStringLiteral("事務用品 Office supply %1").arg(t));
        text += QStringLiteral("<Item Type=\"Image\" LY=\"1\" X=\"150.00\" Y=\"15.00\" Width=\"40.00\" Height=\"20.00\" "
                               "Cmp=\"None\" CID=\"Stamp\">\n") +
                picture + QStringLiteral("\n</Item>\n</Page>\n");
    }
    return text + QStringLiteral("</QXDocument>\n");
}

// The viewer on the document at 100 %, stepped from page 1 to the last with its Next button;
// each step draws the page and lets the window paint it.
void timeViewer(TQRXDocument& doc)
{
    doc.FShowthumbs = true;
    doc.FShowSearch = true;
    doc.FInitZoomState = qrZoom100;
    doc.FInitwidth = 1000;
    doc.FInitHeight = 800;
    doc.ViewDocument(false);
    TQRXStandardViewer* viewer = nullptr;
    for (int i = 0; i < QApplication::topLevelWidgets().size() && !viewer; ++i)
        viewer = dynamic_cast<TQRXStandardViewer*>(TWinControl::FromWidget(QApplication::topLevelWidgets()[i]));
    if (!viewer) {
        std::printf("the viewer did not open\n");
        return;
    }
    QApplication::processEvents();
    // Warm: fonts and glyphs as in a program that has drawn before.
    viewer->LastPage->Click();
    viewer->FirstPage->Click();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    for (int n = 2; n <= Pages; ++n) {
        viewer->nextpage->Click();
        QApplication::processEvents();
    }
    const double ms = msSince(start) / (Pages - 1);
    std::printf("(a) viewer stepped through %d pages: %.2f ms a page [target 20 ms %s] (shown: page %d)\n", Pages, ms,
                ms < 20 ? "met" : "missed", viewer->PageNumber);
    delete viewer;
}

// Processor time of this process in milliseconds, for figures taken on a busy machine.
double cpuMs()
{
    return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC;
}

void reportConversion(const char* what, double ms, double cpu, const QString& file)
{
    std::printf("%s: %d pages in %.1f ms (%.1f ms processor), %lld bytes [target 1000 ms %s]\n", what, Pages, ms, cpu,
                static_cast<long long>(QFileInfo(file).size()), ms < 1000 ? "met" : "missed");
}

// Converts the document to HTML and to PDF in a scratch folder, twice (the first run loads the
// fonts and the JPEG coder), and prints the figures of the second.
void timeConversions(TQRXDocument& doc)
{
    QTemporaryDir dir;
    for (int run = 0; run < 2; ++run) {
        const QString html = dir.filePath(QStringLiteral("bench.htm"));
        double cpu = cpuMs();
        auto start = std::chrono::steady_clock::now();
        doc.SaveAsHTMLFile(html);
        if (run == 1)
            reportConversion("HTML page and pictures", msSince(start), cpuMs() - cpu, html);

        const QString pdf = dir.filePath(QStringLiteral("bench.pdf"));
        cpu = cpuMs();
        start = std::chrono::steady_clock::now();
        doc.SaveAsPDFFile(pdf);
        if (run == 1)
            reportConversion("PDF", msSince(start), cpuMs() - cpu, pdf);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(std::vector<TFakePrinterBackend::Printer>{}, 0); });
    });
    StartXMLReportDocuments();
    {
        TRororAvu report;
        TQRXDocument doc(nullptr);
        const auto start = std::chrono::steady_clock::now();
        if (!doc.LoadQXDString(benchDocument())) {
            std::printf("the bench document did not load\n");
            return 1;
        }
        std::printf("document of %d pages read in %.1f ms\n", doc.GetPageCount(), msSince(start));
        doc.SetRororavu(&report);
        timeViewer(doc);
        timeConversions(doc);
    }
    return 0;
}
