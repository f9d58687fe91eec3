// Time to spread the item grid's height over its rows, and to build a page whose grid has many
// rows, for 10 to 10,000 rows (page records hold at most 50). Then the print road (to a printer
// that keeps nothing) of the invoice with its amount column in 99 digit boxes: at the 50 rows a
// file may ask for, and at 1,000 rows laid out past that bound, as files once could ask.
//   build/bench/bench_grid_rows_bench [benchmark flags]
#include "BenchSupport.h"

#include "app/MainForm.h"
#include "controls/XnsGrid.h"
#include "model/Catalogue.h"
#include "model/DocRow.h"
#include "model/Globals.h"
#include "platform/graphics/FontSetup.h"
#include "platform/print/FakePrinterBackend.h"
#include "platform/print/Printers.h"
#include "platform/win/MessageBoxScript.h"
#include "report/core/QREngine.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

#ifdef LEDGRIN_HAVE_BENCHMARK
#include <benchmark/benchmark.h>
#endif

namespace {

TMainForm* form = nullptr;
// 397 pixels leave a remainder for most row counts and fewer pixels than rows for the largest.
constexpr int gridHeight = 397;

void fitRows(int rows)
{
    form->Grid->SetRowCount(rows);
    form->Grid->SetBounds(form->Grid->Left(), form->Grid->Top(), form->Grid->Width(), gridHeight);
    form->FitGridRowHeights();
}

// A document whose only record is the grid, with the given row count.
void buildPage(int rows)
{
    Document.ClearCompos();
    auto* grid = new typDocCompo;
    grid->PaperIndex = Document.PaperIndex;
    grid->KindIndex = Document.KindIndex;
    grid->Name = QStringLiteral("Grid");
    grid->ObjectType = otGrid;
    grid->Visible = true;
    grid->Left = 10;
    grid->Top = 80;
    grid->Width = 180;
    grid->Height = 150;
    grid->RowNum = rows;
    grid->ColNum = 6;
    grid->Font.Size = 9;
    Document.Compos.Add(grid);
    form->RebuildPage();
}

// Prints the invoice with `rows` grid rows and its amount column in 99 boxes; milliseconds.
double printWithBoxes(int rows)
{
    Document.ClearCompos();
    Document.ResetAllData();
    // Every row filled, so that every amount cell draws its boxes and figures.
    for (int r = 1; r < rows; ++r) {
        auto* row = new typDocRow;
        row->ItemName = QStringLiteral("部品 %1").arg(r);
        row->Quantity = r;
        row->UnitPrice = 1200;
        row->Amount = 1200.0L * r;
        Document.Data[Document.KindIndex].Rows.Add(row);
    }
    form->RebuildPage();
    for (typDocCompo* compo : Document.Compos) {
        if (compo->Name == QLatin1String("Grid"))
            compo->RowNum = rows;
        if (compo->Name == QLatin1String("D_00_05"))
            compo->Figures = 99;
    }
    form->RebuildPage();
    if (form->Grid->RowCount() < rows) {
        form->Grid->SetRowCount(rows);
        form->FitGridRowHeights();
    }
    TMessageBoxScript boxes;
    const auto start = std::chrono::steady_clock::now();
    form->PrintBtnClick(nullptr);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    for (const auto& box : boxes.Boxes())
        std::printf("(the print said: %s)\n", box.Text.toLocal8Bit().constData());
    return ms;
}

double millisecondsOf(void (*work)(int), int rows)
{
    const auto start = std::chrono::steady_clock::now();
    work(rows);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

#ifdef LEDGRIN_HAVE_BENCHMARK
void BM_FitGridRowHeights(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state)
        fitRows(rows);
    state.SetComplexityN(rows);
}
BENCHMARK(BM_FitGridRowHeights)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_BuildPageWithGrid(benchmark::State& state)
{
    const int rows = int(state.range(0));
    for (auto _ : state)
        buildPage(rows);
}
BENCHMARK(BM_BuildPageWithGrid)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

int main(int argc, char** argv)
{
    const BenchProgram program(argc, argv);
    // The main window reads and writes settings: keep them away from the user's.
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(program.filePath(QStringLiteral("registry.reg"))));
    form = new TMainForm(nullptr);
    for (int rows : {10, 100, 1000, 10000})
        std::printf("%5d rows: fit %.3f ms\n", rows, millisecondsOf(fitRows, rows));
    for (int rows : {10, 100, 1000})
        std::printf("%5d rows: page build %.3f ms\n", rows, millisecondsOf(buildPage, rows));
    SetPrinterBackendFactory([] {
        TFakePrinterBackend::Printer office;
        office.name = QStringLiteral("Office");
        return std::make_unique<TFakePrinterBackend>(std::vector<TFakePrinterBackend::Printer>{office});
    });
    SetPrinter(nullptr);
    for (int rows : {50, 1000})
        std::printf("%5d rows, amounts in 99 boxes: print %.0f ms\n", rows, printWithBoxes(rows));
#ifdef LEDGRIN_HAVE_BENCHMARK
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#endif
    delete form;
    return 0;
}
