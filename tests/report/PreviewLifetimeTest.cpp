// Who frees a device while a preview window still shows it: a report that goes first, a report
// that runs again into another device, a worker whose run was cancelled; and the window the user
// comes back to when a preview closes.
#include "PreviewWindowSupport.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/PostedMessages.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <thread>

namespace {

// The preview window showing a device.
TQRStandardPreview* windowOf(TQRPrinter* device)
{
    return device ? dynamic_cast<TQRStandardPreview*>(device->PreviewControl()) : nullptr;
}

// Clicks a window's close button.
void clickClose(TQRStandardPreview* window)
{
    window->ExitButton->Click();
    ProcessPendingMessages();
}

// The files of a folder.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

} // namespace

TEST(PreviewLifetimes, AReportFreedUnderItsModelessPreviewLeavesTheDeviceToIt)
{
    // The run has ended, or is still going on the worker when the report goes.
    for (bool running : {false, true}) {
        LoggedReportForPreview r(running ? 100000 : 3);
        int afterPreview = 0;
        int offered = 0;
        r.report->AfterPreview = [&](TObject*) { ++afterPreview; };
        r.report->OnStandPrevEvent = [&](TObject*, TStandPrevEventType, const UnicodeString&, bool&) { ++offered; };
        r.report->PreviewModeless();
        TQRPrinter* device = r.report->QRPrinter();
        TQRStandardPreview* window = windowOf(device);
        ASSERT_NE(window, nullptr) << running;
        FreeWatch watch;
        window->FreeNotification(&watch);
        if (running)
            WaitForMessagesWhile([&] { return device->AvailablePages() < 1; });
        else
            WaitForMessagesWhile([&] { return r.report->WorkerRunning(); });
        ProcessPendingMessages();

        delete r.report;
        ProcessPendingMessages();
        EXPECT_EQ(window->Report(), nullptr) << running;
        if (!running) {
            EXPECT_EQ(window->QRPreview->QRPrinter(), device) << "the pages stay on show";
            EXPECT_EQ(device->ParentReport(), nullptr);
        }
        const int offeredBefore = offered;
        clickClose(window);
        EXPECT_TRUE(watch.freed) << running;
        EXPECT_EQ(offered, offeredBefore) << "nothing reaches the report that went";
        EXPECT_EQ(afterPreview, 0) << running;
    }
}

TEST(PreviewLifetimes, AnOldPreviewsDeviceGoesWhenItClosesAfterTheReportMovedOn)
{
    QTemporaryDir tmp;
    testsupport::TmpDirScope scope(tmp.path());
    LoggedReportForPreview r(3);
    r.report->PrinterSettings()->FMemoryLimit = 10;  // each device keeps its pages in a file
    r.report->PreviewModeless();
    TQRPrinter* old = r.report->QRPrinter();
    TQRStandardPreview* first = windowOf(old);
    ASSERT_NE(first, nullptr);
    WaitForMessagesWhile([&] { return r.report->WorkerRunning(); });
    ProcessPendingMessages();
    EXPECT_EQ(filesIn(tmp.path()).size(), 1u);

    // The report runs again into a modal preview while the first one stays open.
    bool closed = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* w = dynamic_cast<TQRStandardPreview*>(TWinControl::FromWidget(QApplication::activeModalWidget()));
        if (!w || closed || w->QRPrinter()->Status() != mpFinished)
            return;
        EXPECT_EQ(filesIn(tmp.path()).size(), 2u);
        EXPECT_EQ(first->QRPreview->QRPrinter(), old) << "the first preview keeps its own pages";
        closed = true;
        clickClose(w);
    });
    closer.start(5);
    r.records = 3;
    r.report->PreviewModal();
    closer.stop();
    ASSERT_TRUE(closed);
    ProcessPendingMessages();
    EXPECT_EQ(first->QRPreview->QRPrinter(), old);

    FreeWatch watch;
    first->FreeNotification(&watch);
    clickClose(first);
    EXPECT_TRUE(watch.freed);
    EXPECT_EQ(filesIn(tmp.path()), QStringList()) << "the first preview's device went with it";
}

TEST(PreviewLifetimes, ACancelledWorkerRunReleasesItsDeviceOnTheGuiThread)
{
    LoggedReportForPreview r(500);
    // From the fourth record on the worker waits until the program cancels the run.
    int given = 0;
    r.report->OnNeedData = [&](TObject*, bool& more) {
        while (++given > 3 && !r.report->Cancelled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        more = !r.report->Cancelled();
    };
    r.report->PreviewModeless();
    TQRPrinter* device = r.report->QRPrinter();
    TQRStandardPreview* window = windowOf(device);
    ASSERT_NE(window, nullptr);
    WaitForMessagesWhile([&] { return device->AvailablePages() < 2; });
    ProcessPendingMessages();
    r.report->Cancel();

    // The worker ends without touching the window: its device is still shown, and still there.
    while (r.report->WorkerRunning())
        std::this_thread::yield();
    EXPECT_EQ(window->QRPreview->QRPrinter(), device);
    EXPECT_LT(device->PageCount(), 500);
    EXPECT_EQ(r.report->QRPrinter(), device);

    // On the GUI thread the device goes and the window lets go of it.
    ProcessPendingMessages();
    EXPECT_EQ(r.report->QRPrinter(), nullptr);
    EXPECT_EQ(window->QRPreview->QRPrinter(), nullptr);
    EXPECT_EQ(window->QRPrinter(), nullptr);
    FreeWatch watch;
    window->FreeNotification(&watch);
    clickClose(window);
    EXPECT_TRUE(watch.freed);

    // The report runs again.
    r.report->OnNeedData = [&](TObject*, bool& more) { more = r.records-- > 0; };
    r.records = 2;
    r.report->Prepare();
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 2);
}

TEST(PreviewLifetimes, ClosingAPreviewBringsBackTheWindowItWasOpenedFrom)
{
    PreviewWindowFixture f(2);
    TForm invoices(nullptr);
    invoices.SetCaption(QStringLiteral("請求書"));
    invoices.Show();
    QApplication::setActiveWindow(invoices.Widget());
    QApplication::processEvents();
    TQRStandardPreview* window = f.Open();
    EXPECT_EQ(window->OpenedFrom(), &invoices);
    ASSERT_FALSE(invoices.Active());
    clickClose(window);
    QApplication::processEvents();
    EXPECT_TRUE(f.watch.freed);
    EXPECT_TRUE(invoices.Active()) << "the invoice window is in front again";
}
