// Times the engine's own PDF writer on 100 pages of Japanese text (40 lines a page, alternating
// Mincho and proportional Gothic), from the first page call to the written file: fonts
// described only, then embedded whole. Target under 200 ms each.
#include "report/export/pdf/QRPDFFilter.h"

#include "BenchSupport.h"

#include <QFileInfo>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kPages = 100;
constexpr int kLines = 40;

// Wall time of one export; *cpu gets the processor time it took (steadier on a busy machine).
double exportPages(TQRPDFDocumentFilter& filter, TFont& mincho, TFont& gothic, double* cpu)
{
    filter.Start(2100, 2970, &mincho);
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (int page = 0; page < kPages; ++page) {
        filter.EndPage();
        filter.NewPage();
        for (int line = 0; line < kLines; ++line) {
            TFont* font = line % 2 ? &gothic : &mincho;
            const int n = page * kLines + line + 1;
            filter.TextOut(150, 200 + line * 65, font, clWhite, taLeftJustify,
                           QStringLiteral("御請求書 明細 %1 品目「ソフト保守」数量 3 個 単価 ¥12,500").arg(n));
            filter.TextOut(1900, 200 + line * 65, font, clWhite, taRightJustify, QStringLiteral("%1,500 円").arg(n));
        }
    }
    filter.EndPage();
    filter.Finish();
    *cpu = 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    return msSince(start);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv);
    TFont mincho;
    SetReportFont(mincho, QString::fromUtf16(u"ＭＳ 明朝"));
    mincho.SetCharset(TFontCharset(128));
    TFont gothic;
    SetReportFont(gothic, QString::fromUtf16(u"ＭＳ Ｐゴシック"));
    gothic.SetCharset(TFontCharset(128));

    // "described" or "embedded" as the argument runs that case alone (for profiling).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const bool embed : {false, true}) {
        if (!only.isEmpty() && only != (embed ? QStringLiteral("embedded") : QStringLiteral("described")))
            continue;
        const QString path = program.filePath(embed ? QStringLiteral("embedded.pdf") : QStringLiteral("described.pdf"));
        double best = 1e9, bestCpu = 1e9;
        for (int round = 0; round < 3; ++round) {
            TQRPDFDocumentFilter filter(path);
            filter.FontHandling = embed ? fhAutoEmbed : fhNoEmbedding;
            double cpu = 0;
            best = std::min(best, exportPages(filter, mincho, gothic, &cpu));
            bestCpu = std::min(bestCpu, cpu);
        }
        std::printf("pdf export, %d pages x %d lines, fonts %s: %.1f ms (cpu %.1f ms; %lld bytes; target < 200 ms)\n",
                    kPages, kLines, embed ? "embedded" : "described", best, bestCpu,
                    static_cast<long long>(QFileInfo(path).size()));
    }
    return 0;
}
