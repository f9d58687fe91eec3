// Times the drawn grid: a 20-column, 50-row grid with text in every cell printed on a stored
// (metafile) page through a whole one-page run. Target: under 20 ms a page.
#include "BenchSupport.h"

#include "platform/graphics/FontSetup.h"
#include "platform/gui/Forms.h"
#include "platform/print/FakePrinterBackend.h"
#include "report/controls/QRPGrid.h"
#include "report/core/QRBands.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <QApplication>
#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    // The fake backend gets an empty printer list and the index -1, so the run does not depend on
    // the printers of the machine.
    const BenchProgram program(argc, argv, [] {
        SetPrinterBackendFactory([] { return std::make_unique<TFakePrinterBackend>(std::vector<TFakePrinterBackend::Printer>{}, -1); });
    });
    TForm form(nullptr);
    auto* report = new TRororAvu(&form);
    report->SetParent(&form);
    // The unit is set before the sizes below, which are meant as millimetres: the grid starts at 5
    // and is 250 high, so it ends at 255, inside the band's 260.
    report->SetUnits(TQRUnit::MM);
    report->ShowProgress = false;
    TQRBand* band = report->CreateBand(rbTitle);
    band->Size()->SetValue(TQRBandValue::Length, 260);
    auto* grid = new TQRPGrid(&form);
    grid->SetParent(band);
    grid->Size()->SetValue(TQRSizeValue::Left, 5);
    grid->Size()->SetValue(TQRSizeValue::Top, 5);
    grid->Size()->SetValue(TQRSizeValue::Width, 180);
    grid->Size()->SetValue(TQRSizeValue::Height, 250);
    // Over 180 by 250 this averages 9 mm a column and 5 mm a row, hence the small font. The counts
    // must be set before the loop below, which addresses cells up to (19, 49), 1,000 captions in
    // all.
    grid->SetColumns(20);
    grid->SetRows(50);
    grid->Font()->SetName(QStringLiteral("IPAGothic"));
    grid->Font()->SetSize(7);
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 50; ++r)
            grid->Cells(c, r)->Caption = QStringLiteral("品%1-%2").arg(c).arg(r);

    report->Prepare();  // warm fonts and caches
    const int runs = 20;
    // The clock starts after the warming run, and form, band and grid are built only once, so the
    // figure covers repeated Prepare calls alone.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        report->Prepare();
    // Divided by the number of runs, this is a mean. A mean of exactly 20 ms counts as missed.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / runs;
    std::printf("drawn grid 20 x 50 with text: %.2f ms a page%s\n", ms, ms < 20 ? " [target 20 ms met]" : " [target 20 ms missed]");
    return 0;
}
