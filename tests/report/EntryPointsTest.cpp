/*
 * Runs a report through its entry points (print, prepare, preview, background print, export,
 * printer setup) and checks what each leaves behind: printer jobs, page counts, message boxes, the
 * held device and the settings. A test decides how many records the need-data event or a data set
 * delivers, starts a run, then reads the outcome from the fake backend or from QRPrinter(). Page
 * counts follow from details of 100 mm, two to a page. A run uses up the need-data counter, so it
 * is refilled before the next run that should print records.
 */
#include "RunSupport.h"

#include "platform/gui/PostedMessages.h"
#include "platform/gui/StdCtrls.h"
#include "platform/print/PrintDialogs.h"
#include "platform/win/MessageBoxScript.h"
#include "report/core/QRCompositeReport.h"
#include "report/device/QRPageList.h"
#include "report/preview/QRProgress.h"
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <thread>

namespace {

using Log = std::vector<std::string>;

// Compared with the message box text word for word, so a change to the wording in the report code
// has to be made here too.
const QString NoPrinterText =
    QStringLiteral("There is no printer installed. Add a printer in the system's printer settings, then print again.");

// A report whose detail band (100 mm) prints once per record of the need-data event, on the
// shared printer object, the fake office printer, so that its jobs outlive the devices.
struct PrinterReport : LoggedReport {
    // As a member of the derived struct, the fake printer is installed after the LoggedReport base
    // is built and removed before that base is destroyed.
    ScopedFakePrinters office{{OfficePrinter(300)}};
    int records = 0;

    explicit PrinterReport(int count = 0) : records(count)
    {
        band(rbDetail, "Detail", 100);
        report->PrinterSettings()->FUseStandardPrinter = true;
        // The test comes before the decrement: with 2 records the event answers true, true, false
        // and leaves the counter at -1. A second run without a refill would therefore find no
        // records.
        report->OnNeedData = [this](TObject*, bool& more) { more = records-- > 0; };
    }
    TFakePrinterBackend* backend() const { return ScopedFakePrinters::Of(Printer()); }
};

// Records that fail on the way to record `failAt` (1-based), as a data set whose connection
// went away does.
class FailingData : public TQRMemDataSet {
public:
    // A failAt of 0 gives a data set that runs through, since the check in Next() would need a
    // RecNo() of -2 to match it.
    FailingData(int count, int failAt) : TQRMemDataSet(QStringLiteral("DS")), failAt_(failAt)
    {
        AddField(QStringLiteral("N"), fcInteger);
        for (int n = 1; n <= count; ++n)
            AppendRecord({n});
    }
    void Next() override
    {
        // Checked before the base class moves, so the cursor stays where it was. With failAt 57
        // the throw comes when RecNo() is 55, on the step from the 56th record to the 57th.
        if (RecNo() + 2 == failAt_)
            throw Exception(QStringLiteral("The connection to the data went away."));
        TQRMemDataSet::Next();
    }

private:
    int failAt_;
};

// The top-level windows on the screen.
int shownWindows()
{
    // Hidden top-level widgets stay in Qt's list, so only visible ones count. The number means
    // something only when compared with one taken earlier in the same test.
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

// The files of a folder.
QStringList filesIn(const QString& folder)
{
    // Gives bare names, and an empty list for an empty folder, which is what the check for
    // leftover spill files compares with. Hidden files are not listed, because QDir::Hidden is not
    // asked for.
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

TEST(EntryPoints, PrintSendsTheChosenRangeToThePrinterAndForgetsIt)
{
    PrinterReport r(6);  // two details of 100 mm to a page: three pages
    // First and last page are both 2, so one page of the three reaches the job. A value of 0 in
    // these fields stands for no range, which is what the checks after the print look for.
    r.report->PrinterSettings()->FFirstPage = 2;
    r.report->PrinterSettings()->FLastPage = 2;
    r.report->Print();
    ASSERT_EQ(r.backend()->Jobs().size(), 1u);
    const TFakePrinterBackend::Job& job = r.backend()->Jobs()[0];
    EXPECT_EQ(job.pages, 1);
    EXPECT_TRUE(job.ended);
    EXPECT_EQ(r.report->PrinterSettings()->FFirstPage, 0) << "a range applies to one print";
    EXPECT_EQ(r.report->PrinterSettings()->FLastPage, 0);
    EXPECT_EQ(r.report->QRPrinter(), nullptr) << "the printing device went with its run";
    EXPECT_EQ(r.report->Units(), TQRUnit::MM);

    // The device held before printing is the report's again afterwards.
    r.records = 2;
    r.report->Prepare();
    TQRPrinter* prepared = r.report->QRPrinter();
    // Prepare() has used up the counter, so it is set again; otherwise Print() would find no
    // detail to print.
    r.records = 2;
    r.report->Print();
    EXPECT_EQ(r.report->QRPrinter(), prepared);
    EXPECT_EQ(r.backend()->Jobs().size(), 2u);
    // Two details fill one page. The earlier range of page 2 would have left nothing of it, so
    // this also shows that the range is gone.
    EXPECT_EQ(r.backend()->Jobs()[1].pages, 1);
}

TEST(EntryPoints, PrepareKeepsPagesAndARefusedPreviewShowsNothing)
{
    LoggedReport r;
    r.band(rbDetail, "Detail", 100);
    // Five details make three pages: two, two and one.
    int records = 5;
    r.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
    r.report->Prepare();
    TQRPrinter* device = r.report->QRPrinter();
    ASSERT_TRUE(device);
    EXPECT_EQ(device->PageCount(), 3);
    EXPECT_TRUE(device->ReportLoaded());
    EXPECT_EQ(device->Title(), r.report->ReportTitle);

    int previews = 0;
    // The handler only counts and returns, and no click is scripted, so PreviewModal() has to come
    // back by itself.
    r.report->OnPreview = [&](TObject*) { ++previews; };
    // Refuses the run through the event's reference parameter. The preview is still called, but
    // its device holds no pages, unlike the three left by Prepare().
    r.report->BeforePrint = [](TCustomRororAvu*, bool& print) { print = false; };
    r.report->PreviewModal();
    EXPECT_EQ(previews, 1) << "the preview shows the device, empty";
    ASSERT_TRUE(r.report->QRPrinter());
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 0);
    EXPECT_TRUE(r.report->Available());

    // Prepared pages are there for the preview of the next run.
    r.report->BeforePrint = nullptr;
    records = 1;
    r.report->PreviewModal();
    EXPECT_EQ(previews, 2);
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 1);
}

TEST(EntryPoints, WithoutAPrinterPrintingSaysSoOnceAndEverythingElseWorks)
{
    LoggedReport r;  // no printer installed
    r.band(rbTitle, "Title", 10);
    // Has to exist before the first call that may raise a box, as it collects the boxes that the
    // checks below read.
    TMessageBoxScript boxes;
    r.report->Print();
    r.report->PrintBackground();
    // No messages are processed between the calls and this check, so PrintBackground() must also
    // have reported the absent printer before it returned.
    ASSERT_EQ(boxes.Boxes().size(), 2u) << "one message for each attempt";
    EXPECT_EQ(boxes.Boxes()[0].Text, NoPrinterText);
    EXPECT_EQ(boxes.Boxes()[1].Text, NoPrinterText);
    EXPECT_EQ(r.log, Log{}) << "nothing ran";
    EXPECT_EQ(r.report->QRPrinter(), nullptr);

    r.report->Prepare();
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 1);
    RecordingFilter filter;
    r.report->ExportToFilter(&filter);
    EXPECT_TRUE(filter.log.contains(QStringLiteral("Finish")));
    // Still the two boxes from printing: neither preparing nor exporting needs a printer or
    // complains about its absence.
    EXPECT_EQ(boxes.Boxes().size(), 2u);
}

TEST(EntryPoints, AJobThePrinterRefusesEndsTheRunAndSaysWhyOnce)
{
    PrinterReport r(3);
    // Applies to one job only: the second Print() below succeeds without the flag being cleared.
    r.backend()->FailNextJob = true;
    TMessageBoxScript boxes;
    r.report->Print();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_FALSE(boxes.Boxes()[0].Text.isEmpty());
    EXPECT_TRUE(r.backend()->Jobs().empty()) << "no job was opened";
    EXPECT_TRUE(r.report->Available());
    EXPECT_EQ(r.report->QRPrinter(), nullptr);

    // The printer is back: the same report prints.
    r.records = 3;
    r.report->Print();
    ASSERT_EQ(r.backend()->Jobs().size(), 1u);
    EXPECT_TRUE(r.backend()->Jobs()[0].ended);
    EXPECT_EQ(boxes.Boxes().size(), 1u);
}

TEST(EndingCleanly, AFailingDataSetEndsEveryEntryPointCleanly)
{
    QTemporaryDir tmp;
    // Sends temporary files to the test's own folder, so that a leftover spill file can be found
    // there. Declared after the folder, it is undone before the folder is removed.
    testsupport::TmpDirScope scope(tmp.path());
    for (const char* entry : {"Print", "Prepare", "PreviewModal"}) {
        // A new report and a new fake printer for each entry point, so the job counts start from
        // zero every time.
        PrinterReport r;
        // PrinterReport installs a need-data handler; it is taken out so that the data set alone
        // supplies the records.
        r.report->OnNeedData = nullptr;
        FailingData data(100, 57);
        r.report->SetDataSet(&data);
        r.report->PrinterSettings()->FMemoryLimit = 1000;  // the pages go to a file at once
        int previews = 0;
        r.report->OnPreview = [&](TObject*) { ++previews; };
        // Held as a std::string so that the comparisons below look at the text and not at
        // pointers.
        const std::string what = entry;
        try {
            if (what == "Print")
                r.report->Print();
            else if (what == "Prepare")
                r.report->Prepare();
            else
                r.report->PreviewModal();
            ADD_FAILURE() << what << ": the failure went unnoticed";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message, QStringLiteral("The connection to the data went away.")) << what;
        }
        // Holds for PreviewModal too: it makes the pages first and shows them afterwards, so a
        // failed run never reaches the preview. Preview() works the other way round, as a later
        // test shows.
        EXPECT_EQ(previews, 0) << what;
        EXPECT_EQ(r.report->QRPrinter(), nullptr) << what;
        EXPECT_EQ(filesIn(tmp.path()), QStringList()) << what << ": no spill file is left";
        EXPECT_EQ(r.report->Units(), TQRUnit::MM) << what;
        EXPECT_TRUE(r.report->Available()) << what;
        if (what == "Print") {
            ASSERT_EQ(r.backend()->Jobs().size(), 1u);
            EXPECT_TRUE(r.backend()->Jobs()[0].aborted) << "nothing of a failed run is printed";
        }
        // The report runs again.
        FailingData good(3, 0);
        r.report->SetDataSet(&good);
        r.report->Prepare();
        // Three details need two pages, so nothing of the failed run's pages is carried over.
        EXPECT_EQ(r.report->QRPrinter()->PageCount(), 2) << what;
        // Both data sets are declared after the report and destroyed before it, so the report has
        // to let go of them while they still exist.
        r.report->SetDataSet(nullptr);
    }
}

TEST(EndingCleanly, CancelInTheProgressWindowEndsThePrintWithThePagesMade)
{
    PrinterReport r(10);
    r.report->ShowProgress = true;
    const int windowsBefore = shownWindows();
    int details = 0;
    bool windowShown = false;
    r.report->Bands()->DetailBand()->BeforePrint = [&](TQRCustomBand*, bool&) {
        // Acts on the third detail only, the first one on page 2. That is why the job ends with
        // two pages although ten records would make five.
        if (++details != 3)
            return;
        // The click lands while the record loop lets messages through before the next record.
        auto* progress = dynamic_cast<TQRProgressForm*>(r.report->QRPrinter()->Client());
        // A failed ASSERT returns from this handler only; the run goes on and the checks after
        // Print() still execute.
        ASSERT_TRUE(progress);
        windowShown = progress->Visible();
        // The click is queued rather than made here, so the handler returns and the third detail
        // is finished before the cancel takes effect.
        QTimer::singleShot(0, [progress] {
            QTest::mouseClick(progress->CancelButton->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
        });
    };
    r.report->Print();
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(details, 3) << "the loop stopped at the next record";
    ASSERT_EQ(r.backend()->Jobs().size(), 1u);
    const TFakePrinterBackend::Job& job = r.backend()->Jobs()[0];
    EXPECT_TRUE(job.ended) << "the pages made so far are printed";
    // A cancel by the user ends the job normally and keeps its pages, while a failing data set
    // aborts the job.
    EXPECT_FALSE(job.aborted);
    EXPECT_EQ(job.pages, 2);
    EXPECT_EQ(shownWindows(), windowsBefore) << "the progress window went";
    EXPECT_EQ(r.report->QRPrinter(), nullptr);
    EXPECT_TRUE(r.report->Available());

    // The report prints in full the next time.
    r.report->Bands()->DetailBand()->BeforePrint = nullptr;
    // The cancelled run left records over. Setting four gives a known result of two pages.
    r.records = 4;
    r.report->Print();
    ASSERT_EQ(r.backend()->Jobs().size(), 2u);
    EXPECT_EQ(r.backend()->Jobs()[1].pages, 2);
}

TEST(PrinterSetup, TheChoiceIsKeptAndItsRangeAppliesToOnePrint)
{
    PrinterReport r(6);
    TPrintDialogRecord offered;
    bool accept = false;
    // The handler reads accept by reference, so one handler serves both calls: first it answers
    // cancel, then OK. It changes the record either way, which lets the first call show that
    // changes in a cancelled dialog are dropped.
    TScopedPrintDialogHandler handler([&](TPrintDialogRecord& dialog) {
        offered = dialog;
        dialog.PrintRange = prPageNums;
        dialog.FromPage = 2;
        dialog.ToPage = 3;
        dialog.Copies = 2;
        return accept;
    });
    r.report->PrinterSetup();
    // Tag carries the outcome of the setup: 1 when it was cancelled or could not be shown, 0 when
    // it was accepted.
    EXPECT_EQ(r.report->Tag(), 1) << "cancelled";
    EXPECT_EQ(r.report->PrinterSettings()->FFirstPage, 0);
    EXPECT_EQ(r.report->PrinterSettings()->FCopies, 1);
    EXPECT_EQ(offered.MinPage, 0) << "no run yet: any page";
    EXPECT_EQ(offered.MaxPage, 9999);
    EXPECT_TRUE(offered.Options.Contains(poPageNums));

    accept = true;
    r.report->PrinterSetup();
    EXPECT_EQ(r.report->Tag(), 0);
    EXPECT_EQ(r.report->PrinterSettings()->FFirstPage, 2);
    EXPECT_EQ(r.report->PrinterSettings()->FLastPage, 3);
    EXPECT_EQ(r.report->PrinterSettings()->FCopies, 2);
    EXPECT_EQ(r.report->UserPrinterSettings()->FFirstPage, 2);
    r.report->Print();
    ASSERT_EQ(r.backend()->Jobs().size(), 1u);
    // Two copies were chosen as well, yet the job counts two pages, so copies do not multiply this
    // number.
    EXPECT_EQ(r.backend()->Jobs()[0].pages, 2) << "pages 2 and 3 of three";
    EXPECT_EQ(r.report->PrinterSettings()->FFirstPage, 0) << "the range applied to one print";

    // After a run the dialog offers its pages; all pages chosen means no range.
    r.records = 6;
    r.report->Prepare();
    // Takes over from the first handler while both exist, since the newer one answers the next
    // dialog.
    TScopedPrintDialogHandler allPages([&](TPrintDialogRecord& dialog) {
        offered = dialog;
        dialog.PrintRange = prAllPages;
        return true;
    });
    r.report->PrinterSetup();
    EXPECT_EQ(offered.MinPage, 1);
    EXPECT_EQ(offered.MaxPage, 3);
    EXPECT_EQ(offered.FromPage, 1);
    EXPECT_EQ(offered.ToPage, 3);
    EXPECT_EQ(r.report->PrinterSettings()->FFirstPage, 0);
    EXPECT_EQ(r.report->PrinterSettings()->FLastPage, 0);

    // The composite keeps its own choice and tells which printer it was.
    TQRCompositeReport composite(&r.form);
    TScopedPrintDialogHandler pages([&](TPrintDialogRecord& dialog) {
        dialog.PrintRange = prPageNums;
        dialog.FromPage = 1;
        dialog.ToPage = 1;
        return true;
    });
    composite.PrinterSetup();
    EXPECT_EQ(composite.Tag(), 0);
    EXPECT_EQ(composite.PrinterSettings()->FFirstPage, 1);
    EXPECT_EQ(CompositePrinterIndex, 0);
}

TEST(PrinterSetup, WithoutAPrinterSaysSoOnceAndShowsNoDialog)
{
    LoggedReport r;
    TMessageBoxScript boxes;
    int dialogs = 0;
    // Counts the call and would accept the dialog, so the Tag of 1 below can only come from the
    // setup giving up beforehand.
    TScopedPrintDialogHandler handler([&](TPrintDialogRecord&) { return ++dialogs > 0; });
    r.report->PrinterSetup();
    EXPECT_EQ(r.report->Tag(), 1);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, NoPrinterText);
}

TEST(EntryPoints, PrintBackgroundRunsOnAWorkerAndTheReportWaitsForIt)
{
    auto r = std::make_unique<PrinterReport>(6);
    ASSERT_EQ(r->backend()->Jobs().size(), 0u);
    std::thread::id runOn;
    // Runs on the worker thread. The id is read only after the loop below has seen that the worker
    // is no longer running.
    r->report->BeforePrint = [&](TCustomRororAvu*, bool&) { runOn = std::this_thread::get_id(); };
    r->report->PrintBackground();
    // As long as the run takes: the test limit ends one that never does.
    while (!(r->backend()->Jobs().size() == 1 && r->backend()->Jobs()[0].ended && !r->report->WorkerRunning()))
        ProcessPendingMessages();
    ASSERT_EQ(r->backend()->Jobs().size(), 1u);
    EXPECT_EQ(r->backend()->Jobs()[0].pages, 3);
    EXPECT_NE(runOn, std::this_thread::get_id()) << "the run's events fire on the worker";

    // A report freed while its worker runs cancels the run and waits for it.
    r->records = 100000;
    r->report->PrintBackground();
    // The backend belongs to the fake printers and not to the report, so it can still be read
    // after the report is deleted.
    TFakePrinterBackend* backend = r->backend();
    // Waits until the run has really begun; otherwise the delete might meet a report with nothing
    // to cancel.
    while (r->report->Available())
        std::this_thread::yield();
    delete r->report;
    // The cancel may come before the first page opened a job.
    ASSERT_LE(backend->Jobs().size(), 2u);
    if (backend->Jobs().size() == 2) {
        EXPECT_TRUE(backend->Jobs()[1].aborted) << "the cancelled run's job was aborted";
        // All 100000 records would fill 50000 pages, so a smaller number shows that the run was
        // cut short.
        EXPECT_LT(backend->Jobs()[1].pages, 50000);
    }
}

TEST(EndingCleanly, APreviewWhoseRunFailsClosesAndSaysWhyOnce)
{
    PrinterReport r;
    r.report->OnNeedData = nullptr;
    FailingData data(100, 57);
    r.report->SetDataSet(&data);
    int previews = 0;
    r.report->OnPreview = [&](TObject*) { ++previews; };
    TMessageBoxScript boxes;
    r.report->Preview();  // returns normally
    // Preview() opens before the pages are made, so the failure has no caller to reach as an
    // exception and is told in a message box instead.
    EXPECT_EQ(previews, 1) << "the preview was shown before the run";
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].Text, QStringLiteral("The connection to the data went away."));
    EXPECT_EQ(r.report->QRPrinter(), nullptr);
    EXPECT_TRUE(r.report->Available());
    r.report->SetDataSet(nullptr);
}

TEST(EntryPoints, AnEntryPointCalledDuringARunDoesNothing)
{
    PrinterReport r(3);
    int inner = 0;
    r.report->Bands()->DetailBand()->BeforePrint = [&](TQRCustomBand*, bool&) {
        // Only the first detail makes the nested calls, but each detail is counted. A final count
        // of 3 shows that no nested run took records from the outer one.
        if (inner++ > 0)
            return;
        TQRPrinter* device = r.report->QRPrinter();
        r.report->Print();
        r.report->Prepare();
        r.report->PreviewModal();
        r.report->PrintBackground();
        r.report->ExportToFilter(nullptr);
        EXPECT_EQ(r.report->QRPrinter(), device) << "the running device stays";
    };
    r.report->Prepare();
    EXPECT_EQ(inner, 3);
    EXPECT_TRUE(r.backend()->Jobs().empty());
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 2);
}

TEST(EntryPoints, APrinterIndexThatIsGoneFallsBackToTheDefaultPrinter)
{
    // The report kept the index of a third printer; two are installed, the second the default.
    TFakePrinterBackend::Printer labels = OfficePrinter(300);
    labels.name = QStringLiteral("Labels");
    LoggedReport r;
    // The second argument is the index of the default printer, here Labels. Valid indexes are 0
    // and 1, so the stored index 2 points past the end.
    ScopedFakePrinters installed({OfficePrinter(300), labels}, 1);
    r.band(rbDetail, "Detail", 100);
    int records = 3;
    r.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
    r.report->PrinterSettings()->FPrinterIndex = 2;
    int printed = 0;
    r.report->AfterPrint = [&](TObject*) { ++printed; };
    TMessageBoxScript boxes;
    r.report->Print();
    EXPECT_EQ(printed, 1);
    EXPECT_TRUE(boxes.Boxes().empty());

    records = 3;
    r.report->Prepare();
    ASSERT_NE(r.report->QRPrinter(), nullptr);
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 2);
    EXPECT_EQ(r.report->QRPrinter()->GetPrinterIndex(), 1) << "the default printer";
}
