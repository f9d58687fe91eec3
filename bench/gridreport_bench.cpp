// Times a string-grid report built and prepared into stored pages: a grid of 10,000 data rows and
// 6 columns under one fixed row, with grid lines, built into a report on a form and run from the
// build's hook. Prints page count and time. Target: under 300 ms.
#include "BenchSupport.h"

#include "platform/graphics/FontSetup.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Grids.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/controls/QRGridReport.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <QApplication>
#include <chrono>
#include <cstdio>

namespace {

// What one run measured: buildMs runs from the call of PrintReport to the hook, prepareMs covers
// Prepare inside the hook. The fields stay zero until the hook fills them.
struct RunFigures {
    int pages = 0;
    double buildMs = 0;
    double prepareMs = 0;
};

// Builds a new form, report and grid on each call, so no run starts from objects that an earlier
// one has prepared. Filling the grid is done before the clock starts.
RunFigures runGrid(int rows)
{
    TForm form(nullptr);
    auto* report = new TRororAvu(&form);
    report->SetParent(&form);
    report->ShowProgress = false;
    auto* grid = new TStringGrid(&form);
    grid->SetColCount(6);
    grid->SetFixedCols(0);
    // One row more than the data, for the titles in fixed row 0: 10,000 data rows make 10,001.
    grid->SetRowCount(rows + 1);
    static const char* titles[] = {"品番", "品名", "数量", "単位", "単価", "金額"};
    for (int c = 0; c < 6; ++c) {
        grid->SetColWidths(c, c == 1 ? 200 : 90);
        grid->SetCells(c, 0, QString::fromUtf8(titles[c]));
    }
    for (int r = 1; r <= rows; ++r) {
        // Padded to five digits, so row 42 is "A-00042" and the last, "A-10000", just fills the
        // width.
        grid->SetCells(0, r, QStringLiteral("A-%1").arg(r, 5, 10, QChar(u'0')));
        grid->SetCells(1, r, QStringLiteral("品目 %1").arg(r));
        // The amount below repeats this quantity and the unit price: row 20 has quantity 4, price
        // 200 and amount 800.
        grid->SetCells(2, r, QString::number(r % 17 + 1));
        grid->SetCells(3, r, QStringLiteral("個"));
        grid->SetCells(4, r, QString::number((r % 250) * 10));
        grid->SetCells(5, r, QString::number((r % 17 + 1) * (r % 250) * 10));
    }
    TQRStringgridReport builder(&form);
    builder.SetStringGrid(grid);
    builder.SetReportTitle(QStringLiteral("商品一覧"));

    RunFigures f;
    const auto start = std::chrono::steady_clock::now();
    // The hook captures f and start by reference, which holds because PrintReport is called while
    // both are still in scope. It prepares the report itself and then sets cancel, so that the
    // builder does not carry on with it.
    builder.AfterReportFormCreated = [&](TForm*, TRororAvu* r, bool& cancel) {
        const auto built = std::chrono::steady_clock::now();
        f.buildMs = std::chrono::duration<double, std::milli>(built - start).count();
        r->Prepare();
        f.prepareMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - built).count();
        // Read only after Prepare, which makes the pages, and after the time has been taken.
        f.pages = r->QRPrinter()->PageCount();
        cancel = true;
    };
    builder.PrintReport(report);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(); });
    });

    runGrid(1000);  // warm caches
    RunFigures best;
    // Larger than any real total, so the first run is taken as the best so far.
    double bestTotal = 1e9;
    for (int i = 0; i < 5; ++i) {
        const RunFigures f = runGrid(10000);
        // The fastest of five runs is kept whole, so the build and prepare times printed come from
        // the same run and add up to the total.
        if (f.buildMs + f.prepareMs < bestTotal) {
            best = f;
            bestTotal = f.buildMs + f.prepareMs;
        }
    }
    std::printf("string grid of 10,000 rows and 6 columns: %d pages in %.1f ms (build %.1f ms, prepare %.1f ms; "
                "target under 300 ms: %s)\n",
                best.pages, bestTotal, best.buildMs, best.prepareMs, bestTotal < 300 ? "met" : "missed");
    return 0;
}
