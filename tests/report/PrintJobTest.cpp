// Print jobs that draw their own pages, and the handler that shows and prints a page file.
#include "DeviceTestSupport.h"

#include "tests/common/TestSupport.h"

#include "platform/win/MessageBoxScript.h"
#include "report/core/QRUnits.h"
#include "report/core/RororAvu.h"
#include "report/tools/QRPHandler.h"
#include "report/tools/QRPrintJob.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

namespace {

// A preview that shows nothing but says it is showing, and remembers the device.
class StandInPreview : public TQRPreviewInterface {
public:
    using TQRPreviewInterface::TQRPreviewInterface;
    // Stands in for opening a window: it keeps the device for the tests to compare and marks it as
    // showing. No control is created, so the result is null.
    TWinControl* Show(TQRPrinter* p) override
    {
        shown = p;
        p->SetShowingPreview(true);
        // The close is only queued here, so Show returns to its caller before the device is told
        // to close.
        if (closeAtOnce)
            closeLater(p);
        return nullptr;
    }
    // Closes the preview from the event loop, noting how many pages it had.
    static void closeLater(TQRPrinter* p)
    {
        // A queued call runs only when events are next processed, even on the same thread. The
        // lambda holds a bare pointer, so the device must stay alive until then. The page count is
        // read before ClosePreview.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [p] {
                pagesSeen = p->PageCount();
                p->ClosePreview(nullptr);
            },
            Qt::QueuedConnection);
    }
    // Static, so that a test can read the results without holding the preview object. They outlast
    // the scope that registered the class and are reset when the next scope starts.
    static inline TQRPrinter* shown = nullptr;
    // Stays -1 until a queued close has run, which tells "never closed" from "closed with 0
    // pages".
    static inline int pagesSeen = -1;
    static inline bool closeAtOnce = false;
};

struct StandInPreviewScope {
    explicit StandInPreviewScope(bool closeAtOnce) : saved(PreviewClassInUse())
    {
        StandInPreview::shown = nullptr;
        StandInPreview::pagesSeen = -1;
        StandInPreview::closeAtOnce = closeAtOnce;
        RegisterPreviewClass(QRPreviewInterfaceClassOf<StandInPreview>(QStringLiteral("TStandInPreview")));
    }
    ~StandInPreviewScope() { RegisterPreviewClass(saved); }
    TQRPreviewInterfaceClass saved;
};

// A job of `pages` pages, each showing its mark.
class MarkedPagesJob : public TQRPrintJob {
public:
    explicit MarkedPagesJob(int pages, bool fail = false) : pages_(pages), fail_(fail) {}
    TQRPrinter* device = nullptr;
    TRororAvu* hostDuringJob = nullptr;
    // Stays -1 after a preview, a failure, or a print that left no job on the printer.
    int printedPages = -1;

protected:
    // Draws the pages between BeginDoc and EndDoc, then finishes by destination. The host report
    // is noted here because parentReport is null again once the job is over.
    void CreateOutput(TQRPrinter* Printer) override
    {
        device = Printer;
        hostDuringJob = parentReport;
        Printer->BeginDoc();
        for (int n = 1; n <= pages_; ++n) {
            Printer->NewPage();
            if (TCanvas* canvas = Printer->GetCanvas())  // none when the printer refused the job
                DrawPageMark(canvas, n);
        }
        // Thrown after the pages are drawn but before EndDoc, so the document is still open and no
        // close has been queued.
        if (fail_)
            throw Exception(QStringLiteral("the job failed"));
        Printer->EndDoc();
        // A preview needs its close queued once the pages are complete. Otherwise the newest job
        // on the fake printer gives the count, 2 for a two-page job.
        if (Printer->Destination() == qrdMetafile) {
            StandInPreview::closeLater(Printer);
        } else {
            const auto& jobs = ScopedFakePrinters::Of(Printer->aPrinter)->Jobs();
            printedPages = jobs.empty() ? -1 : jobs.back().pages;
        }
    }

private:
    int pages_;
    bool fail_;
};

} // namespace

TEST(PrintJob, PreviewShowsTheDrawnPagesUntilClosedAndPrintGoesToThePrinter)
{
    ScopedFakePrinters printers({OfficePrinter()});
    {
        // False because the job queues the close itself; true would queue a second one for the
        // same device.
        const StandInPreviewScope preview(false);
        MarkedPagesJob job(3);
        job.Preview();
        EXPECT_EQ(StandInPreview::shown, job.device);
        EXPECT_EQ(StandInPreview::pagesSeen, 3) << "the preview closed after the job's pages were there";
        EXPECT_NE(job.hostDuringJob, nullptr);
        EXPECT_EQ(job.parentReport, nullptr) << "the report goes with the job";
        EXPECT_TRUE(PrintMetafileFromPreview);
    }
    MarkedPagesJob job(2);
    job.Print();
    EXPECT_EQ(job.printedPages, 2);
    EXPECT_EQ(job.parentReport, nullptr);
}

TEST(PrintJob, AFailingJobStillFreesItsReportAndDeviceAndTheErrorGoesOn)
{
    ScopedFakePrinters printers({OfficePrinter()});
    MarkedPagesJob job(1, true);
    EXPECT_THROW(job.Print(), Exception);
    EXPECT_EQ(job.parentReport, nullptr);
    const StandInPreviewScope preview(false);
    MarkedPagesJob previewed(1, true);
    EXPECT_THROW(previewed.Preview(), Exception);
    EXPECT_EQ(previewed.parentReport, nullptr);
}

TEST(PageFileHandler, AGoodFileIsShownAndPrintedOnItsPaper)
{
    ScopedFakePrinters printers({OfficePrinter()});
    const StandInPreviewScope preview(true);
    // Declared before the handler, so the handler is destroyed first, while the script, the
    // preview class and the printers are still in place.
    TMessageBoxScript boxes;
    TQRPHandler handler;
    EXPECT_EQ(handler.FQRPrinter, nullptr);
    handler.Preview();  // nothing loaded: nothing happens
    handler.Print();
    EXPECT_EQ(StandInPreview::shown, nullptr);

    const QString path = testsupport::fixturePath(QStringLiteral("pagefile/one-a4-page.vor"));
    handler.SetFilename(path);
    ASSERT_NE(handler.FQRPrinter, nullptr);
    EXPECT_EQ(handler.Filename(), path);
    EXPECT_EQ(handler.FRororavu->QRPrinter(), handler.FQRPrinter);
    EXPECT_EQ(handler.FRororavu->Page()->GetPaperSize(), TQRPaperSize::A4);
    EXPECT_EQ(handler.FRororavu->Page()->Orientation(), poPortrait);
    TQRPrinter* device = handler.FQRPrinter;
    handler.SetFilename(path);
    EXPECT_EQ(handler.FQRPrinter, device) << "the same name loads nothing again";

    handler.Preview();
    EXPECT_EQ(StandInPreview::shown, device);
    // The test runs no event loop of its own, so 1 instead of -1 shows that the queued close ran
    // before Preview returned.
    EXPECT_EQ(StandInPreview::pagesSeen, 1);
    EXPECT_FALSE(device->ShowingPreview());

    handler.Print();
    const auto& jobs = ScopedFakePrinters::Of(device->aPrinter)->Jobs();
    // Exactly one job also shows that the preview sent nothing to the printer, and it guards the
    // index below.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].pages, 1);
    EXPECT_TRUE(jobs[0].ended);
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(PageFileHandler, ABrokenOrMissingFileIsReportedAndLeavesNoDevice)
{
    ScopedFakePrinters printers({OfficePrinter()});
    TMessageBoxScript boxes;
    TQRPHandler handler;
    // A good file is loaded first, so the first failing name has to clear a device that exists;
    // the second starts with none.
    handler.SetFilename(testsupport::fixturePath(QStringLiteral("pagefile/one-a4-page.vor")));
    ASSERT_NE(handler.FQRPrinter, nullptr);
    for (const QString& name : {testsupport::fixturePath(QStringLiteral("pagefile/damaged-first-page.vor")),
                                testsupport::fixturePath(QStringLiteral("pagefile/no-such-file.vor"))}) {
        // Counted anew on each pass, so each failed load must add exactly one box. The assertion
        // on the count also guards the calls to back().
        const size_t before = boxes.Boxes().size();
        handler.SetFilename(name);
        EXPECT_EQ(handler.FQRPrinter, nullptr) << name.toStdString();
        EXPECT_EQ(handler.FRororavu->QRPrinter(), nullptr);
        EXPECT_TRUE(handler.Filename().isEmpty()) << "the name is forgotten, so setting it again retries";
        ASSERT_EQ(boxes.Boxes().size(), before + 1);
        EXPECT_TRUE(boxes.Boxes().back().Text.contains(QStringLiteral("no-such-file")) ||
                    boxes.Boxes().back().Text.contains(QStringLiteral("damaged")))
            << boxes.Boxes().back().Text.toStdString();
        handler.Print();  // nothing to print: nothing happens
    }
}
