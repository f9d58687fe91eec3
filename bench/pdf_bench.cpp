// Times the PDF road: a collector holding an invoice page (header, addresses and totals, 40 item
// rows of six framed cells, Japanese texts) exported to a file, and the same page 100 times in
// one file, after a first export that finds and opens the faces the page embeds. Targets: under
// 5 ms for the page, under 150 ms for the hundred.
#include "BenchSupport.h"

#include "pdf/ReportPdfCollector.h"
#include "platform/graphics/FontSetup.h"
#include "platform/gui/Forms.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <chrono>
#include <cstdio>

namespace {

// The invoice page's controls on one band of a report at zoom 300, in millimetres.
struct InvoicePage {
    TForm form{nullptr};
    TRororAvu* report;
    TQRBand* band;
    std::vector<TQRPrintable*> controls;

    InvoicePage()
    {
        report = new TRororAvu(&form);
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        report->SetZoom(300);
        band = report->CreateBand(rbTitle);
        band->Size()->SetValue(TQRBandValue::Length, 280);
        label(70, 10, 70, 12, 20, taCenter, QStringLiteral("御　請　求　書"));
        label(10, 30, 90, 8, 12, taLeftJustify, QStringLiteral("株式会社サンプル商事　御中"));
        label(10, 40, 90, 6, 9, taLeftJustify, QStringLiteral("〒100-0001 東京都千代田区千代田1-1"));
        label(120, 30, 80, 6, 9, taLeftJustify, QStringLiteral("請求日 2026年12月12日"));
        label(120, 37, 80, 6, 9, taLeftJustify, QStringLiteral("請求番号 No.000123"));
        label(120, 44, 80, 6, 9, taLeftJustify, QStringLiteral("レッジリン株式会社"));
        label(120, 51, 80, 6, 9, taLeftJustify, QStringLiteral("〒530-0001 大阪府大阪市北区梅田1-1-1"));
        frame(10, 60, 90, 12);
        label(12, 62, 86, 8, 14, taRightJustify, QStringLiteral("御請求金額 ¥1,234,567-"));
        const double widths[] = {20, 60, 20, 20, 25, 25};
        const char* headers[] = {"品番", "品名", "数量", "単位", "単価", "金額"};
        for (int row = 0; row <= 40; ++row) {
            double x = 10;
            for (int col = 0; col < 6; ++col) {
                frame(x, 80 + row * 4.5, widths[col], 4.5);
                const QString text = row == 0 ? QString::fromUtf8(headers[col])
                                     : col == 1 ? QStringLiteral("事務用品 %1 番").arg(row)
                                                : QString::number(row * (col + 1) * 125);
                label(x + 1, 80 + row * 4.5 + 0.5, widths[col] - 2, 3.5, 8,
                      row == 0 ? taCenter : col == 1 ? taLeftJustify : taRightJustify, text);
                x += widths[col];
            }
        }
        label(130, 270, 70, 6, 10, taRightJustify, QStringLiteral("合計 ¥1,234,567"));
    }
    void label(double l, double t, double w, double h, int points, TAlignment alignment, const QString& caption)
    {
        auto* label = new TQRLabel(band);
        label->SetParent(band);
        label->SetAutoSize(false);
        label->Font()->SetName(QStringLiteral("ＭＳ Ｐゴシック"));
        label->Font()->SetSize(points);
        label->SetAlignment(alignment);
        label->SetCaption(caption);
        place(label, l, t, w, h);
    }
    void frame(double l, double t, double w, double h) { place(new TQRShape(band), l, t, w, h); }
    void place(TQRPrintable* p, double l, double t, double w, double h)
    {
        p->SetParent(band);
        p->Size()->SetValue(TQRSizeValue::Left, l);
        p->Size()->SetValue(TQRSizeValue::Top, t);
        p->Size()->SetValue(TQRSizeValue::Width, w);
        p->Size()->SetValue(TQRSizeValue::Height, h);
        controls.push_back(p);
    }
    // A collector holding the page `pages` times.
    void fill(ReportPdfCollector& collector, int pages) const
    {
        collector.SetPaper(std::uint8_t(TQRPaperSize::A4), 0, 0, 0);
        collector.SetSourceSize(report->Width(), report->Height());
        collector.SetZoom(300);
        for (int page = 0; page < pages; ++page)
            for (TQRPrintable* p : controls)
                collector.AddPrintable(page, p, band, 0, 0, 0);
    }
};

// The best time of a few exports of a collector holding `pages` pages.
double bestExport(const InvoicePage& invoice, int pages, const QString& file, int rounds)
{
    ReportPdfCollector collector;
    invoice.fill(collector, pages);
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!collector.ExportToPdf(file)) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(collector.LastError()));
            return -1;
        }
        best = std::min(best, msSince(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(); });
    });
    {
        const InvoicePage invoice;
        const QString file = QDir::temp().filePath(QStringLiteral("ledgrin-pdf-bench.pdf"));
        // The first export finds the faces and opens them for subsetting, once in a process.
        const double first = bestExport(invoice, 1, file, 1);
        bestExport(invoice, 1, file, 3);  // warm caches
        const double one = bestExport(invoice, 1, file, 20);
        std::printf("first export in the process: %.2f ms, %lld bytes\n", first, static_cast<long long>(QFile(file).size()));
        const double hundred = bestExport(invoice, 100, file, 3);
        std::printf("invoice page of %zu controls exported: %.2f ms (target under 5 ms: %s)\n", invoice.controls.size(),
                    one, one < 5 ? "met" : "missed");
        std::printf("the same page 100 times in one file: %.1f ms (target under 150 ms: %s), %.0f KB\n", hundred,
                    hundred < 150 ? "met" : "missed", QFile(file).size() / 1024.0);
        QFile::remove(file);
    }
    return 0;
}
