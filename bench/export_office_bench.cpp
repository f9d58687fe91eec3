// Times the office-format filters: a 200-page report of 40 texts a page to a rich-text document,
// the same pages as stored metafiles converted to old-style page files, and 20,000 cells to a
// workbook. Target: under 0.5 s each.
#include "BenchSupport.h"

#include "platform/graphics/FontSetup.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/MetafileCanvas.h"
#include "platform/graphics/WmfWriter.h"
#include "platform/rtl/FileBatch.h"
#include "report/export/text/QRRTFExportFilter.h"
#include "report/export/text/QRWMFExportFilter.h"
#include "report/export/text/QRXLSXFilter.h"

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPages = 200;
constexpr int kTextsPerPage = 40;

// The last figure is i * 1250, so textOf(0, 3) gives "品目 0-3 御請求明細 {3750}". Braces open and close
// groups in RTF, so each text holds characters that an RTF writer has to escape.
QString textOf(int page, int i)
{
    return QStringLiteral("品目 %1-%2 御請求明細 {%3}").arg(page).arg(i).arg(i * 1250);
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv);
    TFont font;
    font.SetName(QStringLiteral("IPAGothic"));
    font.SetSize(10);

    // One clock variable serves all the measurements: it is set again before each timed part, so
    // work between two parts is not counted.
    auto start = std::chrono::steady_clock::now();
    {
        // The filter has a block of its own, so its destruction falls before the time is read and
        // is counted with the export.
        TQRRTFExportFilter rtf(program.filePath(QStringLiteral("bench.rtf")));
        rtf.Start(2100, 2970, &font);
        for (int p = 0; p < kPages; ++p) {
            // The page is closed at the top of the turn, even before the first page is opened. The
            // call after the loop closes the last one, so 200 NewPage calls go with 201 EndPage
            // calls.
            rtf.EndPage();
            rtf.NewPage();
            // Two columns of 20 rows: text 39 lands at x 1100, y 1440, inside the 2100 by 2970
            // given to Start.
            for (int i = 0; i < kTextsPerPage; ++i)
                rtf.TextOut(200 + (i % 2) * 900, 300 + (i / 2) * 60, &font, clWhite,
                            i % 2 ? taRightJustify : taLeftJustify, textOf(p, i));
        }
        rtf.EndPage();
        rtf.Finish();
    }
    std::printf("rtf, %d pages of %d texts: %.1f ms\n", kPages, kTextsPerPage, msSince(start));

    std::vector<TMetafile> pages(kPages);
    for (int p = 0; p < kPages; ++p) {
        pages[p].SetWidth(794);
        pages[p].SetHeight(1123);
        // The canvas ends with each turn of the loop, so none is still open on a page when its
        // bytes are read below. This recording is not timed.
        TMetafileCanvas canvas(&pages[p]);
        canvas.Font()->Assign(&font);
        for (int i = 0; i < kTextsPerPage; ++i)
            canvas.TextOut(80 + (i % 2) * 340, 110 + (i / 2) * 23, textOf(p, i));
        canvas.Rectangle(60, 90, 740, 600);
    }
    start = std::chrono::steady_clock::now();
    // The converted sizes are added up and printed, so the results are used and the time can be
    // set against the output.
    qsizetype bytes = 0;
    for (const TMetafile& page : pages)
        bytes += EnhancedToPlaceableWmf(page.Bytes(), page.Width(), page.Height()).size();
    std::printf("wmf conversion alone, %d pages (%lld bytes): %.1f ms\n", kPages, static_cast<long long>(bytes), msSince(start));
    start = std::chrono::steady_clock::now();
    {
        // As the metafile filter saves a report's pages: one lot, synced once.
        TFileBatch files;
        // The pages recorded above are saved again here, so only storing them is timed. File names
        // count from 1, the vector from 0.
        for (int p = 0; p < kPages; ++p) {
            pages[p].Enhanced = false;
            files.Add(QRWMFPageFileName(program.filePath(QStringLiteral("bench")), p + 1, false), pages[p].FileBytes());
        }
        files.Commit();
    }
    std::printf("wmf, %d stored pages: %.1f ms\n", kPages, msSince(start));

    start = std::chrono::steady_clock::now();
    {
        TQRXLSXDocumentFilter xlsx(program.filePath(QStringLiteral("bench.xlsx")));
        xlsx.Start(2100, 2970, &font);
        for (int n = 0; n < 20000; ++n) {
            // 400 cells a page make 50 pages; n = 0 passes the test too and opens the first.
            if (n % 400 == 0) {
                xlsx.EndPage();
                xlsx.NewPage();
            }
            TExportInfoRec r;
            // Five columns of 80 rows: cell 399 of a page lands at x 1400, y 2670.
            r.Xpos = 200 + (n % 5) * 300;
            r.Ypos = 300 + (n % 400 / 5) * 30;
            r.Column = n % 5 + 1;
            // The record holds only a pointer; the font is a local of main and outlives the
            // filter.
            r.Font = &font;
            // Text and kind use the same test and must stay in step: n = 7 gives "21" as a number,
            // n = 400 opens a row with textOf(1, 400) as text.
            r.Text = n % 5 ? QString::number(n * 3) : textOf(n / 400, n);
            r.ExportAs = n % 5 ? exptNumeric : exptText;
            xlsx.TextOutRec(r);
        }
        xlsx.EndPage();
        xlsx.Finish();
    }
    std::printf("xlsx, 20,000 cells: %.1f ms\n", msSince(start));
    return 0;
}
