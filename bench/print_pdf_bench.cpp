// Times a document turned into a PDF file by the program's own road: start-up, opening the file,
// page building, report building from the page, the collector and the writer.
//   build/bench/bench_print_pdf_bench
// (a) A fresh process per run, offscreen, given the document on its command line, that writes
//     the invoice as a PDF file and ends: launch to written file, median of the runs (target
//     under 120 ms on a quiet machine).
// (b) In one process after start, per document: open the file, switch to one of the three
//     kinds in turn, write the PDF; median of many (target under 10 ms).
// The document has the three kinds filled, 14 item rows each (the table's rows). The program re-runs itself as the
// child being timed, with a private settings file in a fresh folder.
#include "ColdStart.h"

#include "app/MainForm.h"

#include "model/DocFile.h"
#include "model/DocRow.h"
#include "model/Globals.h"
#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/GuiProgram.h"
#include "platform/gui/QtMessageBoxes.h"
#include "platform/gui/Timer.h"
#include "report/core/QREngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ColdRuns = 9;
constexpr int WarmRuns = 60;
// The rows the item table shows: more would stop each run at the question whether the rows left
// out may be left out.
constexpr int ItemRows = 14;
using coldstart::ChildVariable;
using coldstart::median;
using coldstart::millisecondsSince;

// The three kinds filled with a customer, a subject, totals and a full item table.
bool writeDocument(const QString& path)
{
    Document.ClearCompos();
    Document.ResetAllData();
    Document.PaperIndex = 2;
    Document.ZoomIndex = 1;
    const char* const customers[] = {"株式会社アクメ商事", "有限会社ブリンクル", "山田工務店"};
    for (int kind = 0; kind < typDocument::KindCount; ++kind) {
        typDocData& data = Document.Data[size_t(kind)];
        data.Year = 2026;
        data.Month = 12;
        data.Day = 13;
        data.Number = QStringLiteral("No-%1").arg(1000 + kind);
        data.CustomerName = QString::fromUtf8(customers[kind]);
        data.Subject = QStringLiteral("部品納入 第%1期").arg(kind + 1);
        data.TaxRatio = QStringLiteral("10");
        double subtotal = 0;
        for (int r = 0; r < ItemRows; ++r) {
            auto* row = new typDocRow;
            row->Item = QStringLiteral("%1").arg(r + 1);
            row->ItemName = QStringLiteral("六角ボルト M%1 × %2").arg(6 + r % 10).arg(20 + r);
            row->Quantity = 10 + r;
            row->Unit = QStringLiteral("個");
            row->UnitPrice = 120 + 5 * r;
            row->Amount = row->Quantity * row->UnitPrice;
            subtotal += row->Amount;
            data.Rows.Add(row);
        }
        data.Subtotal = subtotal;
        data.Tax = subtotal / 10;
        data.Total = subtotal + subtotal / 10;
        data.Money = data.Total;
    }
    return SaveDocFile(Document, path);
}

// Writes the page of the open document as a PDF file through the PDF button.
void writePdf(const QString& path)
{
    const TScopedFileDialogHandler answer{[&](TFileDialogRequest& request) {
        request.FileName = path;
        return true;
    }};
    MainForm->PrintBtnClick(MainForm->PDFBtn);
}

// Opens a document through the open command.
void openDocument(const QString& path)
{
    const TScopedFileDialogHandler answer{[&](TFileDialogRequest& request) {
        request.FileName = path;
        return true;
    }};
    MainForm->OpenMenuClick(MainForm->OpenMenu);
}

// The child: the program's start with the document, then either one PDF and the end, or the
// warm loop.
int childMain(int argc, char** argv, bool warm)
{
    UnicodeString reason;
    if (!TGuiProgram::DisplayAvailable(reason)) {
        std::fprintf(stderr, "print_pdf_bench: %s\n", reason.toLocal8Bit().constData());
        return 1;
    }
    const QString document = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    TGuiProgram program(argc, argv);
    InstallQtMessageBoxes();
    QRStartEngine();
    {
        TApplication application;
        application.Initialize();
        application.CreateForm(MainForm);
        TTimer shown(nullptr);
        shown.SetInterval(1);
        shown.OnTimer = [&](TObject*) {
            shown.SetEnabled(false);
            if (!warm) {
                writePdf(output);
                std::printf("written %d\n", int(QFileInfo(output).size()));
            } else {
                std::vector<double> times;
                TSpeedButton* const kinds[] = {MainForm->BillBtn, MainForm->DeliveredBtn, MainForm->EstimateBtn};
                for (int i = 0; i < WarmRuns; ++i) {
                    QFile::remove(output);
                    const auto start = Clock::now();
                    openDocument(document);
                    if (i % 3 != 0)
                        kinds[i % 3]->Click();
                    writePdf(output);
                    times.push_back(millisecondsSince(start));
                    if (!QFileInfo::exists(output)) {
                        std::printf("failed\n");
                        break;
                    }
                }
                std::printf("warm %.2f %.2f\n", median(times), *std::min_element(times.begin(), times.end()));
            }
            std::fflush(stdout);
            Application->Terminate();
        };
        shown.SetEnabled(true);
        application.Run();
    }
    QRStopEngine();
    return 0;
}

// Runs the child cold or warm as the start-up benchmarks run theirs; its output when it ended
// well, else nothing, and the time from launch to its end in *elapsed.
QByteArray runChildProcess(const QString& self, const QString& document, const QString& output, bool warm,
                           double* elapsed)
{
    const coldstart::ChildRun run = coldstart::runChild(self, warm ? "warm" : "cold", {document, output});
    *elapsed = run.launchToEnd;
    return run.ended ? run.output : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet(ChildVariable))
        return childMain(argc, argv, qgetenv(ChildVariable) == "warm");
    const QString self = QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath();
    QTemporaryDir work;
    const QString document = work.filePath(QStringLiteral("three-kinds.lgd"));
    {
        QCoreApplication app(argc, argv);
        if (!writeDocument(document)) {
            std::fprintf(stderr, "print_pdf_bench: the document could not be written\n");
            return 1;
        }
    }
    std::vector<double> cold;
    for (int run = 0; run < ColdRuns; ++run) {
        const QString output = work.filePath(QStringLiteral("cold%1.pdf").arg(run));
        double elapsed = 0;
        const QByteArray out = runChildProcess(self, document, output, false, &elapsed);
        if (!out.startsWith("written ") || !QFileInfo::exists(output)) {
            std::fprintf(stderr, "print_pdf_bench: the program wrote no PDF file\n");
            return 1;
        }
        std::printf("run %d: start to written PDF %.1f ms (%lld bytes)\n", run + 1, elapsed,
                    static_cast<long long>(QFileInfo(output).size()));
        cold.push_back(elapsed);
    }
    double elapsed = 0;
    const QByteArray warm = runChildProcess(self, document, work.filePath(QStringLiteral("warm.pdf")), true, &elapsed);
    double warmMedian = 0, warmBest = 0;
    if (std::sscanf(warm.constData(), "warm %lf %lf", &warmMedian, &warmBest) != 2) {
        std::fprintf(stderr, "print_pdf_bench: the warm loop failed\n");
        return 1;
    }
    std::printf("whole process, start to written PDF (median of %d fresh processes): %.1f ms; target under 120 ms\n",
                ColdRuns, median(cold));
    std::printf("per document in one process, open to written PDF (median of %d, kinds in turn): %.2f ms "
                "(best %.2f ms); target under 10 ms\n",
                WarmRuns, warmMedian, warmBest);
    return 0;
}
