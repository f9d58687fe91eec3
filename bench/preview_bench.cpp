// Times the preview of stored invoice pages (Japanese and Latin text, 30 ruled rows and a stamp
// picture, drawn through the output device): (a) the preview control painting one page at
// 100 %, target under 16 ms; (b) the thumbnails of 100 stored pages, each decoded from the page
// list and painted at thumbnail size as the preview window does, target under 500 ms in all.
#include "BenchSupport.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontSetup.h"
#include "platform/graphics/Metafile.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/preview/QRPreview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>

#ifdef LEDGRIN_HAVE_BENCHMARK
#include <benchmark/benchmark.h>
#endif

namespace {

constexpr int Pages = 100;
// A thumbnail cell of the preview window's grid at its usual width.
constexpr int ThumbWidth = 120;
constexpr int ThumbHeight = 170;

// A red company seal: a ring with a character inside.
std::unique_ptr<TBitmap> makeStamp()
{
    auto stamp = std::make_unique<TBitmap>();
    stamp->SetSize(96, 96);
    TCanvas* c = stamp->Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 96, 96));
    c->Pen()->SetColor(clRed);
    c->Pen()->SetWidth(5);
    c->Brush()->SetStyle(bsClear);
    c->Ellipse(4, 4, 92, 92);
    c->Font()->SetName(QStringLiteral("IPAGothic"));
    c->Font()->SetColor(clRed);
    c->Font()->SetHeight(-40);
    c->SetBkMode(TRANSPARENT);
    c->TextOut(28, 26, QStringLiteral("印"));
    return stamp;
}

// One invoice page as a report draws it, positions in tenths of a millimetre.
void drawInvoicePage(TQRPrinter& device, int n, const TBitmap& stamp)
{
    TCanvas* c = device.GetCanvas();
    c->Font()->SetName(QStringLiteral("IPAGothic"));
    c->Font()->SetColor(clBlack);
    c->SetBkMode(TRANSPARENT);
    c->Font()->SetHeight(-device.YSize(70));
    c->TextOut(device.XPos(750), device.YPos(100), QStringLiteral("御 請 求 書"));
    c->Font()->SetHeight(-device.YSize(35));
    c->TextOut(device.XPos(100), device.YPos(300), QStringLiteral("株式会社サンプル商事　御中"));
    c->TextOut(device.XPos(100), device.YPos(360), QStringLiteral("Invoice No. %1 / Sample Trading Co., Ltd.").arg(n));
    c->TextOut(device.XPos(1300), device.YPos(300), QStringLiteral("請求日 2026年12月12日"));
    c->TextOut(device.XPos(1300), device.YPos(360), QStringLiteral("レッジリン株式会社 Osaka 530-0001"));
    c->StretchDraw(Rect(device.XPos(1750), device.YPos(400), device.XPos(1950), device.YPos(600)), &stamp);
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->Brush()->SetStyle(bsClear);
    const int columns[] = {100, 300, 1000, 1200, 1400, 1650, 1950};
    for (int row = 0; row <= 30; ++row) {
        const int y = device.YPos(700 + row * 60);
        c->MoveTo(device.XPos(100), y);
        c->LineTo(device.XPos(1950), y);
        if (row == 30)
            break;
        for (int x : columns) {
            c->MoveTo(device.XPos(x), y);
            c->LineTo(device.XPos(x), device.YPos(760 + row * 60));
        }
        const int text = device.YPos(712 + row * 60);
        c->TextOut(device.XPos(120), text, QStringLiteral("A-%1").arg(n * 100 + row, 4, 10, QLatin1Char('0')));
        c->TextOut(device.XPos(320), text, QStringLiteral("事務用品 Office supply %1").arg(row + 1));
        c->TextOut(device.XPos(1020), text, QString::number(row % 7 + 1));
        c->TextOut(device.XPos(1220), text, QStringLiteral("個"));
        c->TextOut(device.XPos(1420), text, QStringLiteral("¥%1").arg((row + 1) * 125));
        c->TextOut(device.XPos(1670), text, QStringLiteral("¥%1").arg((row % 7 + 1) * (row + 1) * 125));
    }
    c->Font()->SetHeight(-device.YSize(45));
    c->TextOut(device.XPos(1300), device.YPos(2600), QStringLiteral("合計 Total ¥1,234,567"));
}

void prepareInvoices(TQRPrinter& device)
{
    const std::unique_ptr<TBitmap> stamp = makeStamp();
    device.BeginDoc();
    for (int n = 1; n <= Pages; ++n) {
        device.NewPage();
        drawInvoicePage(device, n, *stamp);
    }
    device.EndDoc();
}

// The preview control showing page 1 at 100 %, large enough for the whole page.
struct ShownPreview {
    explicit ShownPreview(TQRPrinter& device) : preview(nullptr)
    {
        preview.SetBounds(0, 0, 840, 1170);
        preview.SetQRPrinter(&device);
        preview.SetZoom(100);
        preview.Widget()->show();
    }
    ~ShownPreview() { preview.SetQRPrinter(nullptr); }
    // One full repaint of the control into a picture.
    QImage paint() const { return preview.Widget()->grab().toImage(); }
    TQRPreview preview;
};

// Every thumbnail decoded from the page list and painted into its cell.
void paintThumbnails(TQRPrinter& device, QImage& cells)
{
    QPainter painter(&cells);
    TCanvas canvas;
    canvas.Attach(&painter);
    for (int n = 1; n <= Pages; ++n) {
        const auto page = device.GetPage(n);
        const int x = (n - 1) % 10 * ThumbWidth;
        const int y = (n - 1) / 10 * ThumbHeight;
        ThumbDrawing = true;
        PaintPageToCanvas(page.get(), &canvas, Rect(x + 10, y + 10, x + ThumbWidth - 30, y + ThumbHeight - 10), true);
        ThumbDrawing = false;
    }
    canvas.Attach(nullptr);
}

TQRPrinter* benchDevice = nullptr;

#ifdef LEDGRIN_HAVE_BENCHMARK
void BM_PreviewPageAt100(benchmark::State& state)
{
    ShownPreview shown(*benchDevice);
    for (auto _ : state)
        benchmark::DoNotOptimize(shown.paint());
}
BENCHMARK(BM_PreviewPageAt100)->Unit(benchmark::kMillisecond);

void BM_HundredThumbnails(benchmark::State& state)
{
    QImage cells(10 * ThumbWidth, 10 * ThumbHeight, QImage::Format_RGB32);
    cells.fill(Qt::white);
    for (auto _ : state)
        paintThumbnails(*benchDevice, cells);
}
BENCHMARK(BM_HundredThumbnails)->Unit(benchmark::kMillisecond);
#endif

// Timed by hand so the figures print without the benchmark library.
void timeOnce(TQRPrinter& device)
{
    {
        ShownPreview shown(device);
        (void)shown.paint();  // warm: fonts and glyphs as in a program that has drawn before
        const int rounds = 20;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < rounds; ++i)
            (void)shown.paint();
        const double ms = msSince(start) / rounds;
        std::printf("(a) one page at 100 %% in the preview control: %.2f ms [target 16 ms %s]\n", ms,
                    ms < 16 ? "met" : "missed");
    }
    QImage cells(10 * ThumbWidth, 10 * ThumbHeight, QImage::Format_RGB32);
    cells.fill(Qt::white);
    paintThumbnails(device, cells);
    const auto start = std::chrono::steady_clock::now();
    paintThumbnails(device, cells);
    const double ms = msSince(start);
    std::printf("(b) %d thumbnails decoded and painted: %.1f ms in all, %.2f ms each [target 500 ms %s]\n", Pages, ms,
                ms / Pages, ms < 500 ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(std::vector<TFakePrinterBackend::Printer>{}, 0); });
    });
    {
        TRororAvu report;
        report.PrinterSettings()->FMemoryLimit = 1 << 30;  // every page stays in memory
        TQRPrinter device(&report);
        prepareInvoices(device);
        timeOnce(device);
#ifdef LEDGRIN_HAVE_BENCHMARK
        benchDevice = &device;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
#endif
    }
    return 0;
}
