// Times the simple export filters on the calls of a 10,000-record report (five texts a record,
// 50 records a page), from Start to the written file: CSV (target under 200 ms), then the
// spreadsheet (the engine sends it one streaming page) and plain text; and the LZW coder on 1 MB.
#include "report/export/pdf/Lzw.h"
#include "report/export/text/QRAsciiExportFilter.h"
#include "report/export/text/QRCommaSeparatedFilter.h"
#include "report/export/text/QRXLSFilter.h"

#include "BenchSupport.h"

#include <chrono>
#include <cstdio>
#include <random>

namespace {

constexpr int kRecords = 10000;
constexpr int kPerPage = 50;

// The report's calls: per record a line of five texts 6 mm apart, item name, quantity, unit,
// unit price and amount, as an invoice's detail band prints them. `pageRecords` records a page.
double exportReport(TQRExportFilter& filter, TFont& font, int pageRecords)
{
    const auto start = std::chrono::steady_clock::now();
    filter.Start(2100, 2970, &font);
    const Extended lefts[] = {200, 900, 1150, 1400, 1750};
    for (int record = 0; record < kRecords; ++record) {
        if (record % pageRecords == 0) {
            filter.EndPage();
            filter.NewPage();
        }
        const Extended y = 300 + (record % pageRecords) * 60;
        const int n = record + 1;
        filter.TextOut(lefts[0], y, &font, clWhite, taLeftJustify, QStringLiteral("品目 %1 御請求明細").arg(n));
        filter.TextOut(lefts[1], y, &font, clWhite, taRightJustify, QString::number(n % 12 + 1));
        filter.TextOut(lefts[2], y, &font, clWhite, taLeftJustify, QStringLiteral("個"));
        filter.TextOut(lefts[3], y, &font, clWhite, taRightJustify, QStringLiteral("%1,250").arg(n % 90 + 1));
        filter.TextOut(lefts[4], y, &font, clWhite, taRightJustify, QStringLiteral("%1,500").arg(n % 900 + 10));
    }
    filter.EndPage();
    filter.Finish();
    return msSince(start);
}

QByteArray mixedMegabyte()
{
    std::mt19937 random(6101);
    QByteArray data;
    while (data.size() < (1 << 20)) {
        if (random() % 2)
            data += QStringLiteral("請求書 %1 品目 ").arg(random() % 1000).toUtf8();
        else
            data += QByteArray(static_cast<int>(random() % 24), static_cast<char>(random()));
    }
    data.truncate(1 << 20);
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv);
    TFont font;
    SetReportFont(font, QStringLiteral("IPAGothic"));

    {
        TQRCommaSeparatedFilter warm(program.filePath(QStringLiteral("warm.csv")));
        exportReport(warm, font, kPerPage);
    }
    TQRCommaSeparatedFilter csv(program.filePath(QStringLiteral("bench.csv")));
    const double csvMs = exportReport(csv, font, kPerPage);
    std::printf("CSV: %d records (%d pages) in %.1f ms%s\n", kRecords, kRecords / kPerPage, csvMs,
                csvMs < 200 ? " [target 200 ms met]" : " [target 200 ms missed]");

    TQRXLSFilter xls(program.filePath(QStringLiteral("bench.xls")));
    std::printf(
        "spreadsheet: %d records (one streaming page) in %.1f ms\n", kRecords, exportReport(xls, font, kRecords));
    TQRAsciiExportFilter text(program.filePath(QStringLiteral("bench.txt")));
    std::printf("plain text: %d records (%d pages) in %.1f ms\n", kRecords, kRecords / kPerPage,
                exportReport(text, font, kPerPage));

    TMemoryStream source, codes, back;
    const QByteArray data = mixedMegabyte();
    source.WriteBuffer(data.constData(), static_cast<int>(data.size()));
    LZWEncode(&source, &codes);
    LZWDecode(&codes, &back, 1 << 24);
    std::printf("LZW on 1 MB: encode %.1f MB/s (ratio %.3f), decode %.1f MB/s of output%s\n",
        LZWEncodeStat.Speed / 1048576, LZWEncodeStat.Ratio, data.size() / (LZWDecodeStat.Elapsed * 86400) / 1048576,
        back.Bytes() == data ? "" : " [round trip FAILED]");
    return 0;
}
