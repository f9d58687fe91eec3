/*
 * Stores pages on a device, then prints or exports them and checks which pages arrive, where they
 * land and what state is left behind. A mark whose height depends on the page number goes onto the
 * stored pages, and the helpers read it back from the pictures the fake printer recorded, so a job
 * can be compared with a list of page numbers. Printing runs the message pump, and a timer uses
 * that to look at the progress window or press its button in the middle of a job. A recording
 * filter takes the printer's place for the export.
 */
#include "DeviceTestSupport.h"

#include "platform/graphics/Metafile.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/StdCtrls.h"
#include "report/controls/QRImage.h"
#include "report/core/QRExportServices.h"
#include "report/core/RororAvu.h"
#include "report/preview/QRProgress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Runs `pages` stored pages, page n showing its mark.
void prepare(TQRPrinter& device, int pages)
{
    device.BeginDoc();
    for (int n = 1; n <= pages; ++n) {
        device.NewPage();
        // The mark covers the point (50, 40 x n + 10) in 96 dpi pixels that markOnPrinterPage
        // probes, so the two must change together.
        DrawPageMark(device.GetCanvas(), n);
    }
    device.EndDoc();
}

// Which stored page (by its mark) a page printed at 600 dpi on the office printer shows, when
// the stored page went to the sheet's corner (a report's page) or to the printable area's.
int markOnPrinterPage(const QPicture& picture, bool fromSheetCorner)
{
    const double scale = 600.0 / 96;
    // The printer's canvas starts 118 pixels inside the sheet, so a page laid on the sheet's
    // corner appears that much further left and up in the picture.
    const int shift = fromSheetCorner ? 118 : 0;
    const QImage image = RenderPage(picture, 600, 3000);
    // The result is 0 when no mark shows and -1 when more than one does, so pages drawn over each
    // other cannot pass for a single page.
    int found = 0;
    for (int n = 1; n <= 8; ++n) {
        // For page 2 from the sheet's corner: x = int(312.5) - 118 = 194 and y = int(562.5) - 118
        // = 444.
        const int x = int(50 * scale) - shift;
        const int y = int((40 * n + 10) * scale) - shift;
        if (IsDark(image, x, y))
            found = found ? -1 : n;
    }
    return found;
}

// One entry per printed page in job order, so a comparison checks count, order and content
// together.
std::vector<int> printedMarks(const TFakePrinterBackend::Job& job, bool fromSheetCorner = true)
{
    std::vector<int> marks;
    for (const auto& picture : job.pictures)
        marks.push_back(markOnPrinterPage(*picture, fromSheetCorner));
    return marks;
}

// Null as long as the printer has recorded no job, which is how the tests show that nothing was
// sent.
const TFakePrinterBackend::Job* lastJob(TQRPrinter& device)
{
    const auto& jobs = ScopedFakePrinters::Of(device.aPrinter)->Jobs();
    return jobs.empty() ? nullptr : &jobs.back();
}

// Runs `step` at every turn of the message pump while the device prints pages, with the
// progress window that is the device's client meanwhile.
class WhilePrinting {
public:
    WhilePrinting(TQRPrinter& device, std::function<void(TQRProgressForm*)> step)
    {
        // A zero interval makes the timer due whenever events are processed, so the step can run
        // between pages without waiting.
        timer_.setInterval(0);
        // The step is copied but the device is held by reference, so the device must outlive this
        // object. Before and after printing the client is not a progress window, the cast gives
        // null and the step is skipped. With the timer as context the connection ends together
        // with it.
        QObject::connect(&timer_, &QTimer::timeout, [&device, step] {
            if (auto* form = dynamic_cast<TQRProgressForm*>(device.Client()))
                step(form);
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

} // namespace

// The first Print only posts a request to the master, so the messages have to be processed before
// the request can be seen, and no job exists. Each later case changes one condition that makes the
// stored pages go straight to the printer.
TEST(StoredPagePrint, AReportsOwnRunIsAskedToRunAgainButPreparedAndLoadedPagesReplay)
{
    ScopedFakePrinters printers({OfficePrinter()});
    RecordingWindow master;
    TQRPrinter device;
    device.SetMaster(&master);
    prepare(device, 2);
    device.Print();
    ProcessPendingMessages();
    EXPECT_EQ(master.Values(CM_QRPRINT), std::vector<int>{0});
    EXPECT_EQ(lastJob(device), nullptr);

    // Metafile printing, prepared pages and a loaded page file go to the printer as they are.
    device.SetPrintMetafile(true);
    device.Print();
    ASSERT_TRUE(lastJob(device));
    // This device has no report, so its pages start at the printable area's corner and the marks
    // are read without the 118 pixel shift.
    EXPECT_EQ(printedMarks(*lastJob(device), false), (std::vector<int>{1, 2}));
    device.SetPrintMetafile(false);
    device.SetReportLoaded(true);
    device.Print();
    EXPECT_EQ(ScopedFakePrinters::Of(device.aPrinter)->Jobs().size(), 2u);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.vor"));
    device.Save(path);
    TQRPrinter viewer;
    viewer.SetMaster(&master);
    viewer.Load(path);
    EXPECT_TRUE(viewer.ReportLoaded());
    viewer.Print();
    ProcessPendingMessages();
    // The one request still counted is the one from the first Print above.
    EXPECT_EQ(master.Values(CM_QRPRINT).size(), 1u) << "a loaded file never asks for a new run";
    ASSERT_TRUE(lastJob(viewer));
    EXPECT_TRUE(lastJob(viewer)->ended);
    EXPECT_EQ(printedMarks(*lastJob(viewer), false), (std::vector<int>{1, 2}));
}

// A range of 5 to 6 out of six pages is used up by one Print: both ends go back to 0, which stands
// for the whole run. That is why the range is set again before the last Print, where 6 to 9 is cut
// to page 6.
TEST(StoredPagePrint, TheReportsRangeIsPrintedWithProgressAndThenReset)
{
    ScopedFakePrinters printers({OfficePrinter()});
    TRororAvu report;
    RecordingWindow client;
    TQRPrinter device(&report);
    device.SetClient(&client);
    prepare(device, 6);
    device.SetReportLoaded(true);
    std::vector<TObject*> afterPrint;
    report.AfterPrint = [&](TObject* sender) { afterPrint.push_back(sender); };
    report.PrinterSettings()->FFirstPage = 5;
    report.PrinterSettings()->FLastPage = 6;
    bool progressWindowShown = false;
    {
        // The step runs many times, and the flag keeps a single sighting of the visible window.
        // The block ends the timer before the pending messages are processed.
        WhilePrinting pump(device, [&](TQRProgressForm* form) { progressWindowShown |= form->Visible(); });
        device.Print();
    }
    ProcessPendingMessages();
    // The progress went to the progress window, the device's client while it printed.
    EXPECT_TRUE(progressWindowShown);
    EXPECT_EQ(device.Progress(), 100);
    // The test's own client receives no progress because the progress window had taken its place,
    // and it is the client again afterwards.
    EXPECT_TRUE(client.Values(CM_QRPROGRESSUPDATE).empty());
    ASSERT_TRUE(lastJob(device));
    EXPECT_EQ(printedMarks(*lastJob(device)), (std::vector<int>{5, 6}));
    EXPECT_EQ(afterPrint, std::vector<TObject*>{&report});
    EXPECT_EQ(report.PrinterSettings()->FFirstPage, 0);
    EXPECT_EQ(report.PrinterSettings()->FLastPage, 0);
    EXPECT_EQ(device.FirstPage(), 0);
    EXPECT_EQ(device.Client(), &client);

    // The next Print is the whole run again; a range past the end prints what there is.
    device.Print();
    EXPECT_EQ(printedMarks(*lastJob(device)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    report.PrinterSettings()->FFirstPage = 6;
    report.PrinterSettings()->FLastPage = 9;
    device.Print();
    EXPECT_EQ(printedMarks(*lastJob(device)), (std::vector<int>{6}));
}

// The step acts once per new progress value. It starts a nested Print each time and clicks Cancel
// at the first value of 50 or more. Two nested calls are expected, one below 50 and one at or
// above it, and after that the flag keeps the step idle.
TEST(StoredPagePrint, ACancelStopsThePrintingAndAbortsTheJob)
{
    ScopedFakePrinters printers({OfficePrinter()});
    TRororAvu report;
    RecordingWindow client;
    TQRPrinter device(&report);
    device.SetClient(&client);
    prepare(device, 4);
    device.SetReportLoaded(true);
    int refusedPrints = 0;
    int seenProgress = 0;
    bool cancelled = false;
    {
        WhilePrinting pump(device, [&](TQRProgressForm* form) {
            if (cancelled || device.Progress() == seenProgress)
                return;
            // The value is noted before the nested Print, so that a step run from inside that call
            // would see no change and return.
            seenProgress = device.Progress();
            // A second Print from the message pump must not disturb the running job.
            device.Print();
            ++refusedPrints;
            if (seenProgress >= 50) {
                cancelled = true;
                // The click goes through the real widget, so the button's own handler does the
                // cancelling.
                QTest::mouseClick(form->CancelButton->Widget(), Qt::LeftButton, {}, QPoint(10, 10));
            }
        });
        device.Print();
    }
    // This is a reference to the printer's live list, so the checks after the next Print see the
    // second job through it.
    const auto& jobs = ScopedFakePrinters::Of(device.aPrinter)->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].aborted);
    EXPECT_FALSE(jobs[0].ended);
    EXPECT_EQ(jobs[0].pages, 3) << "pages 1 and 2 drawn, the third begun when the cancel arrived";
    EXPECT_FALSE(device.aPrinter->Printing());
    EXPECT_EQ(refusedPrints, 2);

    EXPECT_TRUE(report.UserCancel);

    // The cancel belonged to that printing: the next one runs whole.
    device.Print();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(jobs[1].ended);
    EXPECT_EQ(jobs[1].pages, 4);
}

// Two failures are covered: no printer at all, and a printer that refuses to begin a job. In both
// the error reaches the caller and the pages stay stored. The inner block removes the empty
// printer set before the next one is installed.
TEST(StoredPagePrint, WithoutAPrinterOrAJobPrintingSaysWhyAndLeavesThePages)
{
    {
        ScopedFakePrinters none;
        TQRPrinter device;
        prepare(device, 2);
        device.SetReportLoaded(true);
        try {
            device.Print();
            FAIL() << "printing without a printer must say so";
        } catch (const EPrinter& e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("no printer installed"))) << e.Message.toStdString();
        }
        EXPECT_EQ(device.Status(), mpFinished);
        EXPECT_TRUE(device.GetPage(2));
        EXPECT_THROW(device.PrintMetafileDirect(QString(), 1, 2), EPrinter);
    }
    ScopedFakePrinters printers({OfficePrinter()});
    TQRPrinter device;
    prepare(device, 2);
    device.SetReportLoaded(true);
    // The refusal holds for one job, so the same device can print its two pages right after it.
    ScopedFakePrinters::Of(device.aPrinter)->FailNextJob = true;
    EXPECT_THROW(device.Print(), EPrinter);
    EXPECT_FALSE(device.aPrinter->Printing());
    EXPECT_EQ(lastJob(device), nullptr);
    device.Print();  // the printer is back
    EXPECT_EQ(lastJob(device)->pages, 2);
}

// The device belongs to a report, which places the page on the sheet's corner rather than the
// printable area's.
TEST(StoredPagePrint, AReportsPageLandsOnTheSheetCornerAt600DotsPerInch)
{
    ScopedFakePrinters printers({OfficePrinter(600)});
    TRororAvu report;
    TQRPrinter device(&report);
    device.BeginDoc();
    device.NewPage();
    // A 20-pixel square one inch from the page's corner, and a line along the page's top edge.
    TCanvas* canvas = device.GetCanvas();
    canvas->Brush()->SetColor(clBlack);
    canvas->FillRect(Bounds(96, 96, 20, 20));
    canvas->Pen()->SetColor(clBlack);
    canvas->MoveTo(0, 200);
    canvas->LineTo(794, 200);
    device.EndDoc();
    device.SetReportLoaded(true);
    device.Print();
    ASSERT_TRUE(lastJob(device));
    const QImage page = RenderPage(*lastJob(device)->pictures[0], 1000, 1200);
    // One inch from the sheet's corner is 600 pixels; the canvas starts 118 pixels in. (The
    // square's far edges grow by the fill's playback at six times the size.)
    EXPECT_TRUE(IsDark(page, 483, 483));
    // The square starts at 600 - 118 = 482 and is 20 x 6.25 = 125 pixels wide, so it ends near
    // 607: 483 and 600 lie inside, 480 and 620 outside.
    EXPECT_TRUE(IsDark(page, 600, 600));
    EXPECT_FALSE(IsDark(page, 480, 480));
    EXPECT_FALSE(IsDark(page, 620, 620));
    // The line at row 200 of 1123 starts at 200 x 7016 / 1123 - 118 = 1131.5.
    int firstDarkRow = -1;
    // If no row in the window is dark the result stays -1 and the check below fails.
    for (int y = 1120; y < 1145 && firstDarkRow < 0; ++y) {
        if (IsDark(page, 700, y))
            firstDarkRow = y;
    }
    EXPECT_NEAR(firstDarkRow, 1132, 1);
}

// The job is looked up on the shared Printer() and not on the device's own one.
TEST(StoredPagePrint, DirectPrintingUsesTheSharedPrinterAndTheMargins)
{
    ScopedFakePrinters printers({OfficePrinter(600)});
    TQRPrinter device;
    prepare(device, 3);
    device.DPLeftMargin = 254;  // one inch
    device.DPTopmargin = 0;
    device.PrintMetafileDirect(QStringLiteral("unused"), 2, 3);
    const auto& jobs = ScopedFakePrinters::Of(Printer())->Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0].ended);
    ASSERT_EQ(jobs[0].pages, 2);
    // The page is stretched into (600, 0)-(printable width, printable height).
    const int printableWidth = 4961 - 118 - 100;
    // The scales are 4143 / 794 = 5.218 and 6798 / 1123 = 6.053. Page 2's mark is then expected at
    // (860, 544), and page 1's would be at (860, 302).
    const double sx = double(printableWidth - 600) / 794;
    const double sy = double(7016 - 118 - 100) / 1123;
    const QImage page = RenderPage(*jobs[0].pictures[0], 1000, 1000);
    EXPECT_TRUE(IsDark(page, 600 + int(50 * sx), int(90 * sy)));  // page 2's mark
    EXPECT_FALSE(IsDark(page, 600 + int(50 * sx), int(50 * sy)));  // not page 1's
}

namespace {

// A PDF document filter that records what it is handed.
class RecordingPDFFilter : public TQRExportFilter, public IQRPDFDocumentFilter {
public:
    // The export creates and frees the filter itself, so the test has no pointer to it. The record
    // is therefore static, and the static pointer to the living filter shows whether it was freed.
    explicit RecordingPDFFilter(const UnicodeString& fileName) : TQRExportFilter(fileName) { last = this; }
    ~RecordingPDFFilter() override { last = nullptr; }
    void Start(int w, int h, TFont* font) override
    {
        TQRExportFilter::Start(w, h, font);
        calls.push_back(QStringLiteral("Start %1 %2 %3").arg(w).arg(h).arg(FFilename));
    }
    void NewPage() override { calls << QStringLiteral("NewPage"); }
    void AcceptGraphic(Extended x, Extended y, TControl* control) override
    {
        // A control that is not an image is logged with the size -1x-1, and an image without a
        // metafile as "none", so either would show up in the comparison.
        auto* image = dynamic_cast<TQRImage*>(control);
        const bool metafile = image && dynamic_cast<TMetafile*>(image->Picture()->Graphic());
        calls << QStringLiteral("Image %1 %2 %3x%4 %5")
                     .arg(double(x))
                     .arg(double(y))
                     .arg(image ? image->Width() : -1)
                     .arg(image ? image->Height() : -1)
                     .arg(metafile ? "page" : "none");
    }
    void Finish() override
    {
        TQRExportFilter::Finish();
        calls << QStringLiteral("Finish");
    }
    static inline QStringList calls;
    static inline RecordingPDFFilter* last = nullptr;
};

} // namespace

// Without a registered filter the export throws and leaves no file. With one, the range 2 to 5 of
// three pages gives two pages. Start gets A4 as 2100 x 2970 tenths of a millimetre, while the left
// margin of 254 tenths, one inch, arrives as 96 pixels next to the image's 794x1123.
TEST(StoredPagePrint, ExportingPagesNeedsThePDFFilterAndHandsItPagesInTenthsOfAMillimetre)
{
    ScopedFakePrinters none;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pages.pdf"));
    TQRPrinter device;
    prepare(device, 3);
    EXPECT_THROW(device.ExportMetafile(path, 1, 3), EQRError);
    EXPECT_FALSE(QFile::exists(path));

    const TQRExportServices saved = QRExportServices();
    // Only the PDF filter is replaced in a copy of the services, and the saved set is put back
    // before the checks, so a failed one cannot leave the recording filter registered for other
    // tests.
    TQRExportServices services = saved;
    services.PDFDocumentFilter = QRExportFilterClassOf<RecordingPDFFilter>(QStringLiteral("TRecordingPDFFilter"));
    RegisterExportServices(services);
    RecordingPDFFilter::calls.clear();
    device.DPLeftMargin = 254;
    device.ExportMetafile(path, 2, 5);
    RegisterExportServices(saved);
    const QStringList expected{
        QStringLiteral("Start 2100 2970 ") + path,
        QStringLiteral("NewPage"),
        QStringLiteral("Image 96 0 794x1123 page"),
        QStringLiteral("NewPage"),
        QStringLiteral("Image 96 0 794x1123 page"),
        QStringLiteral("Finish"),
    };
    EXPECT_EQ(RecordingPDFFilter::calls, expected);
    EXPECT_EQ(RecordingPDFFilter::last, nullptr) << "the filter is freed afterwards";
}
