// Times the output device: 1,000 pages of 40 text lines recorded through it into stored pages
// held in memory (plain, then coded), and the stored pages printed to a fake 600 dpi printer.
// Target: at least 5,000 pages a second for the plain recording.
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontSetup.h"
#include "platform/print/FakePrinterBackend.h"
#include "platform/rtl/StartHeap.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPageList.h"
#include "report/device/QRPrinter.h"

#include <QApplication>
#include <chrono>
#include <cstdio>

namespace {

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One invoice-like page: 40 lines of text placed in tenths of a millimetre, as a report draws.
void drawPage(TQRPrinter& device, int n)
{
    TCanvas* canvas = device.GetCanvas();
    canvas->Font()->SetName(QStringLiteral("IPAGothic"));
    canvas->Font()->SetHeight(-device.YSize(35));
    for (int line = 0; line < 40; ++line) {
        const int y = device.YPos(200 + line * 60);
        canvas->TextOut(device.XPos(150), y, QStringLiteral("品目 %1-%2 御請求明細").arg(n).arg(line + 1));
        canvas->TextOut(device.XPos(1500), y, QStringLiteral("¥%1").arg((n * 40 + line) * 125));
    }
}

// Records `pages` pages into stored pages; returns the milliseconds taken.
double record(TQRPrinter& device, int pages)
{
    const auto start = std::chrono::steady_clock::now();
    device.BeginDoc();
    for (int n = 1; n <= pages; ++n) {
        device.NewPage();
        drawPage(device, n);
    }
    device.EndDoc();
    return msSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    // The program's heap and allocator thresholds, so that what is measured is its own.
    PrepareStartHeap();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    InitPlatformFonts();
    QApplication app(argc, argv);
    TFakePrinterBackend::Printer office;
    office.name = QStringLiteral("Office");
    office.defaults.dmPaperSize = DMPAPER_A4;
    SetPrinterBackendFactory([office] { return std::make_unique<TFakePrinterBackend>(std::vector{office}, 0); });
    QRStartEngine();
    const int pages = 1000;
    TRororAvu report;
    report.PrinterSettings()->FMemoryLimit = 1 << 30;  // every page stays in memory
    report.ShowProgress = false;

    // A short run first, so fonts and glyph caches are warm as in a program that has drawn before.
    {
        TQRPrinter warm(&report);
        record(warm, 20);
    }
    for (bool coded : {false, true}) {
        TQRPrinter device(&report);
        device.SetCompression(coded);
        const double ms = record(device, pages);
        std::printf("%s pages: %d recorded and stored in %.1f ms, %.0f pages a second (%lld bytes stored)%s\n",
                    coded ? "coded" : "plain", pages, ms, pages * 1000.0 / ms,
                    static_cast<long long>(device.PageList()->Stream()->Size()),
                    coded ? "" : (pages * 1000.0 / ms >= 5000 ? " [target 5,000 met]" : " [target 5,000 missed]"));
        if (!coded) {
            device.SetReportLoaded(true);
            const auto start = std::chrono::steady_clock::now();
            device.Print();
            const double printMs = msSince(start);
            std::printf("printing the stored pages to a fake 600 dpi printer: %.1f ms, %.0f pages a second\n", printMs,
                        pages * 1000.0 / printMs);
        }
    }
    QRStopEngine();
    return 0;
}
