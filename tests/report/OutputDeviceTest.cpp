/*
 * Drives TQRPrinter through whole runs and reads back what came out. BeginDoc opens a run, NewPage
 * finishes the page before it and starts another, and EndDoc finishes the last one; the result is
 * then checked as stored pages through GetPage, or as the jobs recorded by the fake behind the
 * device's aPrinter. Tests that build their own device install the fake printers first, so the
 * outcome does not hang on the machine's printers. Others follow the messages to client and master
 * windows, the previews, a run on a worker thread and the loading of page files.
 */
#include "DeviceTestSupport.h"

#include "tests/common/TestSupport.h"

#include "platform/graphics/Metafile.h"
#include "platform/gui/PostedMessages.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPageList.h"
#include "report/device/QRStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <cmath>
#include <thread>

namespace {

// Every paper of the size table that has a size of its own.
std::vector<TQRPaperSize> tablePapers()
{
    std::vector<TQRPaperSize> papers;
    // The loop leaves out index 0 and the last index, and of the rest keeps the papers for which
    // the table gives a width above 0.
    for (int i = 1; i < QRPaperSizeCount - 1; ++i) {
        double w = 0, l = 0;
        cQRPaperSizeMetrics(static_cast<TQRPaperSize>(i), &w, &l);
        if (w > 0)
            papers.push_back(static_cast<TQRPaperSize>(i));
    }
    return papers;
}

// A printer that offers every paper of the table.
TFakePrinterBackend::Printer everyPaperPrinter()
{
    TFakePrinterBackend::Printer p = OfficePrinter();
    p.papers.clear();
    for (TQRPaperSize size : tablePapers())
        p.papers.push_back(cQRPaperTranslate[static_cast<int>(size)]);
    return p;
}

// Width and height in pixels at 96 per inch of a page of `paper` as the table gives it.
std::pair<int, int> expectedPixels(TQRPaperSize paper, TPrinterOrientation orientation)
{
    double w = 0, l = 0;
    cQRPaperSizeMetrics(paper, &w, &l);
    // Rounds to whole tenths of a millimetre first and only then to pixels, 254 tenths to the
    // inch. A width of 210 mm becomes 2100, then 2100 x 96 / 254 = 793.7, so 794 pixels.
    const auto px = [](double mm) { return int(std::nearbyint(std::nearbyint(mm * 10) * 96.0L / 254)); };
    return orientation == poLandscape ? std::pair{px(l), px(w)} : std::pair{px(w), px(l)};
}

// Runs `pages` pages to the printer with the range given; returns the device's own fake.
TFakePrinterBackend* printRun(TQRPrinter& device, int pages, int first, int last)
{
    device.SetDestination(qrdPrinter);
    device.SetFirstPage(first);
    device.SetLastPage(last);
    device.BeginDoc();
    // Draws pages outside the range too: choosing what reaches the printer is left to the device.
    // Each page carries its own number as a mark, which tells afterwards which pages were printed.
    for (int n = 1; n <= pages; ++n) {
        device.NewPage();
        DrawPageMark(device.GetCanvas(), n);
    }
    device.EndDoc();
    return ScopedFakePrinters::Of(device.aPrinter);
}

} // namespace

TEST(OutputDevice, StoredPagesAreThePaperAt96PixelsPerInchWithAndWithoutAPrinter)
{
    for (bool withPrinter : {false, true}) {
        ScopedFakePrinters printers = withPrinter ? ScopedFakePrinters({everyPaperPrinter()}) : ScopedFakePrinters();
        for (TQRPaperSize paper : tablePapers()) {
            for (TPrinterOrientation orientation : {poPortrait, poLandscape}) {
                TQRPrinter device;
                ASSERT_EQ(device.PrinterOK(), withPrinter);
                device.SetPaperSize(paper);
                device.SetOrientation(orientation);
                device.BeginDoc();
                device.NewPage();
                device.EndDoc();
                const auto page = device.GetPage(1);
                ASSERT_TRUE(page);
                const auto [w, h] = expectedPixels(paper, orientation);
                EXPECT_EQ(page->Width(), w) << QRPaperName(paper).toStdString() << " " << orientation;
                EXPECT_EQ(page->Height(), h) << QRPaperName(paper).toStdString() << " " << orientation;
            }
        }
    }
    // A custom size is taken from the settings' width and length.
    ScopedFakePrinters none;
    TQRPrinter device;
    device.SetPaperSize(TQRPaperSize::Custom);
    device.SetPaperWidth(1000);
    device.SetPaperLength(500);
    device.SetOrientation(poLandscape);
    // Landscape swaps the two settings even though the width is already the larger: 1000 by 500
    // becomes 500 by 1000 tenths of a millimetre, which gives 500 x 96 / 254 = 188.98, so 189
    // pixels, by 377.95, so 378.
    EXPECT_EQ(device.PaperWidthValue(), 500);
    EXPECT_EQ(device.PaperLengthValue(), 1000);
    device.BeginDoc();
    device.NewPage();
    device.EndDoc();
    EXPECT_EQ(device.GetPage(1)->Width(), 189);
    EXPECT_EQ(device.GetPage(1)->Height(), 378);
}

TEST(OutputDevice, MapsTenthsOfAMillimetreOntoTheDevice)
{
    ScopedFakePrinters printers({OfficePrinter(600)});
    TQRPrinter device;
    // Stored pages: no waste, 96 pixels per inch, positions and sizes alike.
    device.BeginDoc();
    EXPECT_EQ(device.LeftWaste(), 0);
    for (Extended x : {0.0L, 2100.0L, 2970.0L, 1.3229166L, 123.4L})
        EXPECT_EQ(device.XPos(x), device.XSize(x));
    EXPECT_EQ(device.XSize(2100), 794);
    EXPECT_EQ(device.YSize(2970), 1123);
    EXPECT_EQ(device.XSize(1.3229166666L), 0) << "half a pixel rounds to even";
    EXPECT_EQ(device.XSize(3.96875L), 2) << "one and a half pixels round to even";
    device.EndDoc();

    // The printer at 600 dpi with 118 unprintable pixels (5 mm) on the left and top.
    TQRPrinter printer;
    printer.SetDestination(qrdPrinter);
    printer.BeginDoc();
    // 118 pixels at 600 per inch are 118 x 254 / 600 = 49.95 tenths of a millimetre, reported as
    // 50. A position has this subtracted before scaling and a size does not, which is why 50 maps
    // to 0 below while 254 as a size gives the full 600.
    EXPECT_EQ(printer.LeftWaste(), 50);
    EXPECT_EQ(printer.TopWaste(), 50);
    EXPECT_EQ(printer.XPos(50), 0);
    EXPECT_EQ(printer.XPos(1000), 2244);  // (1000 - 50) x 600 / 254 = 2244.09
    EXPECT_EQ(printer.YSize(254), 600);
    EXPECT_FALSE(printer.IsPrinting) << "the job opens with the first page";
    printer.NewPage();
    EXPECT_TRUE(printer.IsPrinting);
    // A one-pixel line at 100 mm lands on the printable area's pixel column 2244.
    TCanvas* canvas = printer.GetCanvas();
    ASSERT_TRUE(canvas);
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(printer.XPos(1000), printer.YPos(100));
    canvas->LineTo(printer.XPos(1000), printer.YPos(2000));
    printer.EndDoc();
    const auto& jobs = ScopedFakePrinters::Of(printer.aPrinter)->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    ASSERT_EQ(jobs[0].pages, 1);
    // The line runs down to row (2000 - 50) x 600 / 254 = 4606, so it fits the 4800 pixels
    // rendered, and the row sampled at 100 mm, 2244, lies well inside it.
    const QImage page = RenderPage(*jobs[0].pictures[0], 4800, 4800);
    const int y = printer.YPos(1000);
    EXPECT_TRUE(IsDark(page, 2244, y));
    EXPECT_FALSE(IsDark(page, 2243, y));
    EXPECT_FALSE(IsDark(page, 2245, y));
}

TEST(OutputDevice, APrinterReportingNoResolutionFallsBackTo96DotsPerInch)
{
    TFakePrinterBackend::Printer blind = OfficePrinter();
    // The two axes get different values, so each must be replaced by itself; a resolution need not
    // be zero to be refused.
    blind.dpiX = 20;
    blind.dpiY = 10;
    ScopedFakePrinters printers({blind});
    TQRPrinter device;
    device.SetDestination(qrdPrinter);
    device.BeginDoc();
    device.NewPage();
    EXPECT_EQ(device.XFactor(), Extended(96) / 254);
    EXPECT_EQ(device.YFactor(), Extended(96) / 254);
    device.EndDoc();
}

TEST(OutputDevice, APrinterRunPrintsExactlyItsRange)
{
    const struct {
        // A 0 leaves that end of the range open: 5 to 0 of six pages prints 5 and 6, 0 to 2 prints
        // 1 and 2. A last page beyond the run is cut off at its end, so 2 to 9 of three prints 2
        // and 3.
        int pages, first, last;
        std::vector<int> printed;
    } cases[] = {
        {6, 0, 0, {1, 2, 3, 4, 5, 6}}, {6, 3, 4, {3, 4}}, {6, 1, 1, {1}},     {6, 5, 0, {5, 6}},
        {6, 0, 2, {1, 2}},             {6, 6, 6, {6}},    {3, 2, 9, {2, 3}}, {1, 0, 0, {1}},
    };
    ScopedFakePrinters printers({OfficePrinter()});
    for (const auto& c : cases) {
        TQRPrinter device;
        const TFakePrinterBackend* fake = printRun(device, c.pages, c.first, c.last);
        ASSERT_EQ(fake->Jobs().size(), 1u);
        const auto& job = fake->Jobs()[0];
        EXPECT_TRUE(job.ended);
        std::vector<int> printed;
        for (const auto& picture : job.pictures)
            printed.push_back(PageMarkOf(*picture));
        EXPECT_EQ(printed, c.printed) << c.first << ".." << c.last << " of " << c.pages;
        EXPECT_EQ(device.PageCount(), c.pages) << "pages outside the range are still counted";
        EXPECT_EQ(device.Status(), mpFinished);
    }
    // A range beyond the run opens no job at all.
    TQRPrinter device;
    // The job opens only when a page inside the range comes up; with two pages and a range from 3
    // that never happens.
    EXPECT_TRUE(printRun(device, 2, 3, 4)->Jobs().empty());
    EXPECT_FALSE(device.IsPrinting);
}

TEST(OutputDevice, AbortEndsThePrinterJobAndKeepsStoredPagesUnlessExporting)
{
    ScopedFakePrinters printers({OfficePrinter()});
    TQRPrinter printer;
    printer.SetDestination(qrdPrinter);
    printer.BeginDoc();
    printer.NewPage();
    printer.NewPage();
    printer.AbortDoc();
    const auto& job = ScopedFakePrinters::Of(printer.aPrinter)->Jobs().at(0);
    EXPECT_TRUE(job.aborted);
    EXPECT_FALSE(printer.aPrinter->Printing());
    EXPECT_EQ(printer.Status(), mpFinished);

    for (bool exporting : {false, true}) {
        TRororAvu report;
        report.FExporting = exporting;
        TQRPrinter device(&report);
        device.BeginDoc();
        device.NewPage();
        device.NewPage();
        device.AbortDoc();
        // Both runs are aborted while page 2 is being drawn. Normally that half-drawn page is
        // stored with the first, giving 2; a report that is exporting drops it and keeps only the
        // finished page 1.
        EXPECT_EQ(device.PageList()->PageCount(), exporting ? 1 : 2);
    }
}

TEST(OutputDevice, WrongStatesAndCancel)
{
    ScopedFakePrinters none;
    TQRPrinter device;
    // A page needs an open run: NewPage throws before BeginDoc, and again after EndDoc further
    // down, and a second BeginDoc throws while the first run is still open.
    EXPECT_THROW(device.NewPage(), EQRError);
    EXPECT_FALSE(device.GetPage(0));
    EXPECT_FALSE(device.GetPage(1));
    device.BeginDoc();
    EXPECT_THROW(device.BeginDoc(), EQRError);
    device.NewPage();
    device.NewPage();
    EXPECT_FALSE(device.GetPage(0));
    EXPECT_TRUE(device.GetPage(1));
    EXPECT_FALSE(device.GetPage(2)) << "the page being drawn is not stored yet";
    device.SetPageNumber(5);
    EXPECT_EQ(device.PageNumber(), 2);
    device.SetPageNumber(1);
    EXPECT_EQ(device.PageNumber(), 1);
    EXPECT_FALSE(device.Cancelled());
    device.Cancel();
    EXPECT_TRUE(device.Cancelled()) << "a cancel only asks; the run decides";
    EXPECT_EQ(device.Status(), mpBusy);
    device.EndDoc();
    EXPECT_FALSE(device.GetPage(3));
    EXPECT_THROW(device.NewPage(), EQRError);
    // Cleanup drops the stored pages and takes the device from finished back to ready; after it
    // and a new BeginDoc the earlier cancel is forgotten.
    device.Cleanup();
    EXPECT_EQ(device.Status(), mpReady);
    EXPECT_FALSE(device.GetPage(1));
    device.BeginDoc();  // ready again after Cleanup
    EXPECT_FALSE(device.Cancelled());
}

TEST(OutputDevice, TheClientHearsProgressAndEveryFinishedPageInOrder)
{
    ScopedFakePrinters none;
    RecordingWindow client;
    TQRPrinter device;
    device.SetClient(&client);
    device.BeginDoc();
    for (int n = 1; n <= 3; ++n) {
        device.NewPage();
        device.SetProgress(n * 30);
    }
    device.EndDoc();
    ProcessPendingMessages();
    // Progress 30 comes before page 1 because a page is announced only when it is finished, by the
    // next NewPage or, for page 3, by EndDoc; SetProgress is called while the page is still open.
    const std::vector<SeenMessage> expected{
        {CM_QRPROGRESSUPDATE, 30, 0}, {CM_QRPAGEAVAILABLE, 1, 0}, {CM_QRPROGRESSUPDATE, 60, 0},
        {CM_QRPAGEAVAILABLE, 2, 0},   {CM_QRPROGRESSUPDATE, 90, 0}, {CM_QRPAGEAVAILABLE, 3, 0},
    };
    EXPECT_EQ(client.seen, expected);
    EXPECT_EQ(device.AvailablePages(), 3);
    EXPECT_EQ(device.Progress(), 90);

    // A run without pages still tells its client once.
    RecordingWindow other;
    TQRPrinter empty;
    empty.SetClient(&other);
    empty.BeginDoc();
    empty.EndDoc();
    ProcessPendingMessages();
    // The announced number is 1 although no page was stored, so a client must not take it as a
    // page that can be fetched.
    EXPECT_EQ(other.Values(CM_QRPAGEAVAILABLE), std::vector<int>{1});
    EXPECT_EQ(empty.PageList()->PageCount(), 0);

    // Without a client the values are only stored.
    TQRPrinter alone;
    alone.SetProgress(40);
    EXPECT_EQ(alone.Progress(), 40);
}

TEST(OutputDevice, AWorkerThreadRunsPagesWhileTheGuiThreadReadsThemAsTheyFinish)
{
    ScopedFakePrinters none;
    RecordingWindow client;
    TQRPrinter device;
    device.SetClient(&client);
    // Only the GUI thread touches this list, since the handler runs from ProcessPendingMessages,
    // so it needs no lock; the worker shares the device and the atomic flag with this thread.
    std::vector<int> readOnGui;
    client.onMessage = [&](TMessage& m) {
        if (m.Msg != CM_QRPAGEAVAILABLE)
            return;
        // Every page announced is readable, whole, while the worker goes on.
        const int available = int(m.WParam);
        if (const auto page = device.GetPage(std::min(available, device.PageList()->PageCount())))
            readOnGui.push_back(page->Width());
    };
    const int pages = 40;
    device.BeginDoc();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int n = 1; n <= pages; ++n) {
            device.NewPage();
            DrawPageMark(device.GetCanvas(), n);
            device.GetCanvas()->TextOut(100, 300, QStringLiteral("請求書 %1").arg(n));
            device.SetProgress(n * 100 / pages);
        }
        device.EndDoc();
        done = true;
    });
    while (!done)
        ProcessPendingMessages();
    worker.join();
    // The worker may post its last messages after the loop's final pass and before done is seen as
    // true, so what is left is delivered once more before the counts are checked.
    ProcessPendingMessages();
    std::vector<int> expectedPages(pages);
    std::iota(expectedPages.begin(), expectedPages.end(), 1);
    EXPECT_EQ(client.Values(CM_QRPAGEAVAILABLE), expectedPages);
    EXPECT_EQ(client.Values(CM_QRPROGRESSUPDATE).back(), 100);
    EXPECT_FALSE(readOnGui.empty());
    for (int width : readOnGui)
        EXPECT_EQ(width, 794);
    EXPECT_EQ(device.PageCount(), pages);
}

namespace {

// A preview interface that records what it was asked and hands back a window of its own.
class RecordingPreview : public TQRPreviewInterface {
public:
    using TQRPreviewInterface::TQRPreviewInterface;
    ~RecordingPreview() override { ++freed; }
    TWinControl* Show(TQRPrinter* p) override
    {
        calls.push_back("show");
        shown = p;
        return window;
    }
    TWinControl* ShowModal(TQRPrinter* p) override
    {
        calls.push_back("modal");
        shown = p;
        return window;
    }
    // Static because the device creates the interface object itself and frees it after one call,
    // so the test has no instance to ask. The values also add up across calls: the handler's part
    // of the test expects calls to stay at 2.
    static inline std::vector<std::string> calls;
    static inline TQRPrinter* shown = nullptr;
    static inline int freed = 0;
    static inline RecordingWindow* window = nullptr;
};

// A preview control that a device detaches itself from when it goes first.
class PreviewClient : public RecordingWindow, public IQRPreviewControl {
public:
    void SetQRPrinter(TQRPrinter* p) override { device = p; }
    // Starts at a non-null dummy, not dereferenced here, so that finding null later proves that
    // the device really called SetQRPrinter.
    TQRPrinter* device = reinterpret_cast<TQRPrinter*>(1);
};

} // namespace

TEST(OutputDevice, PreviewsGoThroughTheRegisteredInterfaceOrTheHandler)
{
    ScopedFakePrinters none;
    // The registered class is global, so it is saved here and put back at the end; otherwise later
    // tests would preview into a window that is gone.
    const TQRPreviewInterfaceClass saved = PreviewClassInUse();
    RegisterPreviewClass(QRPreviewInterfaceClassOf<RecordingPreview>(QStringLiteral("TRecordingPreview")));
    RecordingWindow window;
    RecordingPreview::window = &window;
    {
        TQRPrinter device;
        device.Preview();
        device.PreviewModal();
        EXPECT_EQ(RecordingPreview::calls, (std::vector<std::string>{"show", "modal"}));
        EXPECT_EQ(RecordingPreview::shown, &device);
        EXPECT_EQ(RecordingPreview::freed, 2) << "the interface object lives for one call";
        EXPECT_EQ(device.PreviewControl(), &window);

        std::vector<TObject*> handled;
        device.FOnPreviewEvent = [&](TObject* sender) { handled.push_back(sender); };
        device.Preview();
        device.PreviewModal();
        EXPECT_EQ(handled, (std::vector<TObject*>{&device, &device}));
        EXPECT_EQ(RecordingPreview::calls.size(), 2u) << "a handler takes the preview over";
    }
    RegisterPreviewClass(TQRPreviewInterfaceClass());
    TQRPrinter device;
    device.Preview();  // no preview class: nothing shows
    EXPECT_EQ(device.PreviewControl(), nullptr);
    RegisterPreviewClass(saved);
}

TEST(OutputDevice, ClosingThePreviewCancelsABusyRunAndTellsTheMasterAtOnce)
{
    ScopedFakePrinters none;
    RecordingWindow master;
    TQRPrinter device;
    device.SetMaster(&master);
    std::vector<TObject*> afterPreview;
    device.FAfterPreviewEvent = [&](TObject* sender) { afterPreview.push_back(sender); };
    device.BeginDoc();
    device.NewPage();
    // The after-preview event fires on the change from shown to not shown, so the flag is set
    // first; the second SetShowingPreview(false) further down makes no change and raises no event.
    device.SetShowingPreview(true);
    TQRPrinter* closedDevice = nullptr;
    master.onMessage = [&](TMessage& m) {
        EXPECT_TRUE(device.Cancelled()) << "the run is cancelled before the master hears";
        closedDevice = TCM_QRPreviewClose(m).QRPrinter;
    };
    device.ClosePreview(nullptr);
    EXPECT_EQ(closedDevice, &device) << "sent, not posted";
    EXPECT_FALSE(device.ShowingPreview());
    EXPECT_EQ(afterPreview, std::vector<TObject*>{&device});
    // Stopping again changes nothing.
    device.SetShowingPreview(false);
    EXPECT_EQ(afterPreview.size(), 1u);
    device.EndDoc();
}

TEST(OutputDevice, AFreedDeviceLeavesItsPreviewControlAndItsCloseControlGoesWithIt)
{
    ScopedFakePrinters none;
    PreviewClient preview;
    bool closeControlFreed = false;
    {
        TQRPrinter device;
        device.SetClient(&preview);
        // Reports its own destruction through a flag outside the block, since the control is
        // deleted by the device and cannot be asked afterwards.
        struct Watched : TWinControl {
            bool* flag;
            explicit Watched(bool* f) : TWinControl(nullptr), flag(f) {}
            ~Watched() override { *flag = true; }
        };
        device.SetCloseControl(new Watched(&closeControlFreed));
    }
    EXPECT_EQ(preview.device, nullptr);
    EXPECT_TRUE(closeControlFreed);
}

TEST(OutputDevice, TheSharedDeviceAndUnitHelpers)
{
    TQRPrinter* shared = MakeQRPrinter();
    ASSERT_TRUE(shared);
    EXPECT_EQ(MakeQRPrinter(), shared);
    EXPECT_TRUE(dynamic_cast<TRororAvu*>(shared->ParentReport()));

    const struct {
        const char16_t* sub;
        const char16_t* s;
        int pos;
    } cases[] = {{u"b", u"abc", 2}, {u"abc", u"abc", 1}, {u"x", u"abc", 0}, {u"", u"abc", 0},
                 {u"請求", u"御請求書", 2}, {u"c", u"", 0}};
    // Positions count characters from 1 and 0 means not found: 請求 stands at 2 in 御請求書. An empty
    // search text gives 0 too, where QString::indexOf would report a match at the start.
    for (const auto& c : cases)
        EXPECT_EQ(AnsiPos(QString::fromUtf16(c.sub), QString::fromUtf16(c.s)), c.pos);

    TQRTextEncoding encoding;
    EXPECT_EQ(encoding.GetMaxByteCount(10), 0);
    EXPECT_EQ(encoding.GetMaxCharCount(10), 10);
    EXPECT_TRUE(encoding.GetPreamble().isEmpty());
    EXPECT_TRUE(encoding.GetBytes(QStringLiteral("abc")).isEmpty());
}

TEST(OutputDevice, APageFileWhoseFirstPictureCannotBeReadIsRefusedWhole)
{
    ScopedFakePrinters none;
    // A stored page is put in first, so that a refused load can be shown to leave it in place.
    TQRPrinter device;
    device.BeginDoc();
    device.NewPage();
    device.EndDoc();
    const QString path = testsupport::fixturePath(QStringLiteral("pagefile/damaged-first-page.vor"));
    try {
        device.Load(path);
        FAIL() << "a damaged first page must be refused";
    } catch (const EQRPageFileError& e) {
        EXPECT_TRUE(e.Message.contains(path)) << e.Message.toStdString();
        EXPECT_EQ(e.Message, QStringLiteral("ページファイル[%1]は、1ページ目の絵を読めないため、読み込めません。").arg(path));
    }
    // The device keeps the page it held.
    EXPECT_EQ(device.Status(), mpFinished);
    EXPECT_EQ(device.PageCount(), 1);
    EXPECT_TRUE(device.GetPage(1));
    // The sound file it was made from loads.
    device.Load(testsupport::fixturePath(QStringLiteral("pagefile/one-a4-page.vor")));
    // The count is 1 and not 2: a successful load replaces the page held before.
    EXPECT_EQ(device.PageCount(), 1);
    EXPECT_EQ(device.GetPaperSize(), TQRPaperSize::A4);
}
