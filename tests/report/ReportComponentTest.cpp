/*
 * Checks a report component's settings and band bookkeeping without running a print: starting
 * values, zoom and units, band names, order and placement, and its ties to other objects. The
 * tests build their own reports, most of them through the FormReport fixture, change them through
 * setters and read back positions, names or pointers. Band geometry comes from the page settings
 * and the zoom, so the layout tests change those and expect the bands to follow at once, except
 * between BeginLoading and EndLoading. The locale override and the report engine are shared by the
 * whole process, so the test that changes them has to put them back.
 */
#include "ReportOnForm.h"

#include "platform/gui/Forms.h"
#include "platform/rtl/Locale.h"
#include "report/controls/QRPBands.h"
#include "report/controls/QRShape.h"
#include "report/core/QREngine.h"
#include "report/expr/QREnvironment.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using FormReport = ReportOnForm<>;

} // namespace

TEST(ReportComponent, StartsWithTheConstructorsValues)
{
    // Nothing is set on the report before the reads below, apart from what the fixture itself
    // does, so a changed default shows up here.
    FormReport r;
    TestReport* report = r.report;
    EXPECT_EQ(report->Options, (TQRReportOptions{FirstPageHeader, LastPageFooter}));
    EXPECT_TRUE(report->ShowProgress);
    EXPECT_TRUE(report->PrintIfEmpty());
    EXPECT_TRUE(report->Available());
    EXPECT_TRUE(report->FinalPass());
    EXPECT_EQ(report->Zoom(), 100);
    EXPECT_EQ(report->PreviewWidth(), 500) << "0 reads as 500";
    report->SetPreviewWidth(640);
    EXPECT_EQ(report->PreviewWidth(), 640);
    EXPECT_EQ(report->PreviewDefaultSaveType, stPDF);
    EXPECT_EQ(report->PrevInitialZoom, qrZoomToFit);
    EXPECT_EQ(report->BackgroundColor, clWhite);
    EXPECT_EQ(report->Color(), clWhite);
    // The environment's three run constants, in order.
    ASSERT_EQ(report->Functions()->Count(), 3);
    // The count of 3 and the two ends of the list fix the order; the middle entry is covered by
    // the count alone.
    EXPECT_EQ(report->Functions()->Get(0), QStringLiteral("PAGENUMBER"));
    EXPECT_EQ(report->Functions()->Get(2), QStringLiteral("REPORTTITLE"));
    // A dynamic_cast of a pointer gives null when the object is of another class, so the pair of
    // casts tells the two kinds of controller apart.
    EXPECT_TRUE(dynamic_cast<TQRController*>(report->Controller())) << "a report's controller walks records";
    TQuickAbstractRep abstractReport(nullptr);
    EXPECT_FALSE(dynamic_cast<TQRController*>(abstractReport.Controller()));
    // Without a printer the page keeps the locale's paper.
    EXPECT_EQ(report->Page()->GetPaperSize(), QRLocaleUsesInches ? TQRPaperSize::Letter : TQRPaperSize::A4);
    // Stays last on purpose: it also shows that none of the reads above made a window handle.
    EXPECT_FALSE(report->HandleAllocated());
}

TEST(ReportComponent, TakesArialOutsideAJapaneseSystem)
{
    // The override is changed between stopping and starting the engine, and the report is built
    // after that, so both come up under the locale being tried.
    for (const QLocale& locale : {QLocale(QLocale::Japanese, QLocale::Japan), QLocale(QLocale::German)}) {
        QRStopEngine();
        SetSystemLocaleOverride(&locale);
        QRStartEngine();
        TCustomRororAvu report(nullptr);
        const bool japanese = locale.language() == QLocale::Japanese;
        // One comparison serves both locales: Japanese expects the name not to be Arial, German
        // expects it to be. What the Japanese font is instead is left open, and so is its size.
        EXPECT_EQ(report.Font()->Name() == QStringLiteral("Arial"), !japanese);
        if (!japanese) {
            EXPECT_EQ(report.Font()->Size(), 10);
        }
    }
    // Same order as in the loop, now with no override, so that later tests do not run under the
    // German locale.
    QRStopEngine();
    SetSystemLocaleOverride(nullptr);
    QRStartEngine();
}

TEST(ReportComponent, ZoomNamesAndUnits)
{
    FormReport r;
    TestReport* report = r.report;
    // 0 and 301 are the nearest values outside the accepted range, whose upper end, 300, is tried
    // next. The zoom reads 100 after all three, as it did before them.
    for (int bad : {0, 301, -5}) {
        report->SetZoom(bad);
        EXPECT_EQ(report->Zoom(), 100) << bad;
    }
    report->SetZoom(300);
    EXPECT_EQ(report->Zoom(), 300);
    // 210 mm is 793.7 pixels at 96 per inch, and three times that is 2381.1. Rounding to 794
    // before applying the zoom would give 2382, so the order of the two steps matters.
    EXPECT_EQ(report->Width(), 2381) << "A4 at 96 pixels per inch and 300 percent";

    // A second form keeps these names apart from those of the report's own bands. The number is
    // added even when the bare name is free, and it goes up until the name is unused: QRBand1 is
    // taken, so QRBand2 comes out.
    TForm owner(nullptr);
    auto* taken = new TQRBand(&owner);
    taken->SetName(QStringLiteral("QRBand1"));
    EXPECT_EQ(UniqueName(&owner, QStringLiteral("QRBand")), QStringLiteral("QRBand2"));
    EXPECT_EQ(UniqueName(&owner, QStringLiteral("TitleBand")), QStringLiteral("TitleBand1"));

    TQRBand* detail = report->CreateBand(rbDetail);
    TQRBand* second = report->CreateBand(rbDetail);
    EXPECT_EQ(detail->Name(), QStringLiteral("DetailBand1"));
    EXPECT_EQ(second->Name(), QStringLiteral("DetailBand2"));
    EXPECT_EQ(detail->Owner(), &r.form) << "bands belong to the report's owner";
    EXPECT_EQ(detail->Parent(), report);
    EXPECT_EQ(detail->Zoom(), 300);
    // The shape is put on the band before the units change, so the new units have to travel from
    // the report to the page, to the band and on to the control.
    auto* shape = new TQRShape(&r.form);
    shape->SetParent(detail);
    report->SetUnits(TQRUnit::Inches);
    EXPECT_EQ(report->Page()->GetUnits(), TQRUnit::Inches);
    EXPECT_EQ(detail->GetUnits(), TQRUnit::Inches);
    EXPECT_EQ(shape->Size()->GetUnits(), TQRUnit::Inches);
}

TEST(ReportComponent, SwitchesCreateAndFreeTheirBands)
{
    FormReport r;
    TRororAvuBands* bands = r.report->Bands();
    EXPECT_FALSE(bands->HasColumnHeader());
    bands->SetHasColumnHeader(true);
    ASSERT_TRUE(bands->ColumnHeaderBand());
    EXPECT_EQ(bands->ColumnHeaderBand()->BandType(), rbColumnHeader);
    // Without the check for an existing band, a second one would join the list and the size below
    // would be 2.
    bands->SetHasColumnHeader(true);  // already there: nothing new
    EXPECT_EQ(r.report->BandList().size(), 1u);
    EXPECT_EQ(bands->ColumnFooterBand(), nullptr);
    EXPECT_FALSE(bands->GetHasBand(5));
    bands->SetHasBand(5, true);  // no switch behind index 5
    bands->SetHasTitle(true);
    bands->SetHasDetail(true);
    bands->SetHasSummary(true);
    // Two things are shown here: the column header, made first, is listed after the title, and
    // setting index 5 added no band.
    EXPECT_EQ(BandNames(r.report),
              (std::vector<std::string>{"TitleBand1", "ColumnHeaderBand1", "DetailBand1", "SummaryBand1"}));
    // Clearing the switch takes the band out of the list too, which drops from four bands to
    // three.
    bands->SetHasColumnHeader(false);
    EXPECT_FALSE(bands->HasColumnHeader());
    EXPECT_EQ(r.report->BandList().size(), 3u);
}

TEST(ReportComponent, BandsAreListedInPrintOrderAndRotated)
{
    FormReport r;
    TestReport* report = r.report;
    // The bands are created out of print order, so a list kept in order of creation would fail the
    // first comparison.
    TQRBand* detail = report->CreateBand(rbDetail);
    TQRBand* footer = report->CreateBand(rbPageFooter);
    TQRBand* title = report->CreateBand(rbTitle);
    TQRBand* header = report->CreateBand(rbPageHeader);
    detail->SetHasChild(true);
    ASSERT_TRUE(detail->ChildBand());
    detail->ChildBand()->SetName(QStringLiteral("DetailChild"));
    EXPECT_EQ(BandNames(report), (std::vector<std::string>{"PageHeaderBand1", "TitleBand1", "DetailBand1",
                                                          "DetailChild", "PageFooterBand1"}));
    // A rotation of 1 moves the first listed band, the page header, to the end. The child band
    // keeps its place right behind its parent.
    report->SetRotateBands(1);
    EXPECT_EQ(BandNames(report), (std::vector<std::string>{"TitleBand1", "DetailBand1", "DetailChild",
                                                          "PageFooterBand1", "PageHeaderBand1"}));
    report->SetRotateBands(0);
    // A child chain that would close on itself is refused.
    TQRChildBand* child = detail->ChildBand();
    // Builds the chain detail, child, grandchild. Hanging the child under its own grandchild would
    // make a ring that a walk along the chain could not leave, so the parent stays the detail
    // band.
    child->SetHasChild(true);
    TQRChildBand* grandChild = child->ChildBand();
    ASSERT_TRUE(grandChild);
    child->SetParentBand(grandChild);
    EXPECT_EQ(child->ParentBand(), detail);
    // Freeing a child hands its own child to the band.
    detail->SetHasChild(false);
    // The chain closes up from detail, child, grandchild to detail, grandchild. The local pointer
    // child refers to a freed band from here on.
    EXPECT_EQ(detail->ChildBand(), grandChild);
    (void)footer, (void)title, (void)header;
}

TEST(ReportComponent, LaysBandsOutFromThePage)
{
    FormReport r;
    TestReport* report = r.report;
    TQRPage* page = report->Page();
    page->SetColumns(2);
    page->SetValue(TQRPageValue::ColumnSpace, 10);  // 10 mm between columns
    TQRBand* title = report->CreateBand(rbTitle);
    TQRBand* detail = report->CreateBand(rbDetail);
    TQRBand* summary = report->CreateBand(rbSummary);
    title->Size()->SetValue(TQRBandValue::Length, 20);
    detail->Size()->SetValue(TQRBandValue::Length, 10);
    detail->SetHasChild(true);
    TQRChildBand* child = detail->ChildBand();
    summary->SetHasChild(true);
    TQRChildBand* summaryChild = summary->ChildBand();
    // The widths follow from those roundings. At 100 %, 794 - 76 = 718 and (718 - 38) / 2 = 340.
    // At 300 %, 2381 - 227 = 2154 and (2154 - 113) / 2 = 1020.5, cut to 1020.
    const struct {
        int zoom;
        int top, left, fullWidth, columnWidth;
    } cases[] = {
        // A4 with 10 mm margins and 10 mm between columns: 794 px wide at 100 %, the two margins
        // round to 76 px together and the space to 38 px; at 300 %: 2381, 227 and 113.
        {100, 38, 38, 718, 340},
        {300, 113, 113, 2154, 1020},
    };
    // The bands are made once, before the loop, so a zoom change has to lay out existing bands
    // again.
    for (const auto& c : cases) {
        report->SetZoom(c.zoom);
        EXPECT_EQ(title->Top(), c.top) << c.zoom;
        EXPECT_EQ(title->Left(), c.left) << c.zoom;
        EXPECT_EQ(title->Width(), c.fullWidth) << "a title spans the page";
        EXPECT_EQ(detail->Width(), c.columnWidth) << "a detail band is one column wide";
        EXPECT_EQ(child->Width(), c.columnWidth) << "a child band is as wide as its parent's kind";
        EXPECT_EQ(summaryChild->Width(), c.fullWidth);
        EXPECT_EQ(detail->Top(), title->Top() + title->Height()) << "bands stack in list order";
    }
    // Row-by-row groups span the page.
    auto* group = new TQRGroup(&r.form);
    // The zoom is still 300 from the last case, so the group's two widths are that row's full
    // width and column width.
    group->SetParent(report);
    page->SetPrintOrder(TQRPrintOrder::RowByRow);
    EXPECT_EQ(group->Width(), 2154);
    page->SetPrintOrder(TQRPrintOrder::ColByCol);
    EXPECT_EQ(group->Width(), 1020);
    // Hidden bands go below the page.
    report->SetHideBands(true);
    // A top equal to the report's height puts the band just past the lower edge. Showing the bands
    // again has to bring back the top margin of 113.
    EXPECT_EQ(title->Top(), report->Height());
    report->SetHideBands(false);
    EXPECT_EQ(title->Top(), 113);
}

TEST(ReportComponent, ABandAddedWhileLoadingIsPlacedWhenLoadingEnds)
{
    FormReport r;
    TestReport* report = r.report;
    TQRBand* title = report->CreateBand(rbTitle);
    // From here to EndLoading a band may join the report without being placed, which lets its
    // properties arrive in pieces.
    report->BeginLoading();
    auto* detail = new TQRBand(&r.form);
    detail->SetName(QStringLiteral("LateDetail"));
    detail->SetBandType(rbDetail);
    detail->SetParent(report);
    EXPECT_EQ(detail->Top(), 0) << "not placed while loading";
    report->EndLoading();
    EXPECT_EQ(detail->Top(), title->Top() + title->Height());
}

TEST(ReportComponent, RefersToComponentsItDoesNotOwnOnlyWhileTheyLive)
{
    FormReport r;
    auto* previewController = new TQRPreviewController(&r.form);
    r.report->SetPreviewController(previewController);
    EXPECT_EQ(r.report->PreviewController(), previewController);
    // The report has to hear of the deletion and drop its pointer, or the getter would return a
    // dangling one.
    delete previewController;
    EXPECT_EQ(r.report->PreviewController(), nullptr);

    TQRBand* a = r.report->CreateBand(rbDetail);
    TQRBand* b = r.report->CreateBand(rbSummary);
    a->SetLinkBand(b);
    // a already links to b, so the link back is refused and b keeps none.
    b->SetLinkBand(a);  // a chain that closes on itself
    EXPECT_EQ(b->LinkBand(), nullptr);
    // Deleting a band has to clear the links other bands hold to it and also take it out of the
    // report's list, where a alone remains.
    delete b;
    EXPECT_EQ(a->LinkBand(), nullptr);
    EXPECT_EQ(r.report->BandList().size(), 1u);
}

TEST(ReportComponent, TheLastDeviceGoesWithTheReportUnlessAPreviewShowsIt)
{
    ScopedFakePrinters none;
    bool freed = false;
    // The destructor raises a flag that lives outside the block, so it can still be read once the
    // device is gone.
    struct WatchedDevice : TQRPrinter {
        bool* flag;
        WatchedDevice(TObject* report, bool* f) : TQRPrinter(report), flag(f) {}
        ~WatchedDevice() override { *flag = true; }
    };
    {
        TRororAvu report(nullptr);
        // The device is handed over with a bare new: the report's destructor is what frees it.
        report.SetQRPrinter(new WatchedDevice(&report, &freed));
    }
    EXPECT_TRUE(freed);
    freed = false;
    // Declared outside the block so that it outlives the report. It owns the device, so a report
    // that freed a device in preview would cause a double delete here.
    std::unique_ptr<TQRPrinter> shown;
    {
        TRororAvu report(nullptr);
        shown = std::make_unique<WatchedDevice>(&report, &freed);
        shown->SetShowingPreview(true);
        report.SetQRPrinter(shown.get());
    }
    EXPECT_FALSE(freed) << "the preview's closing frees it";
    // The report given to the constructor no longer exists, so the device is detached from it
    // before its own destructor runs.
    shown->SetParentReport(nullptr);
    shown.reset();
    EXPECT_TRUE(freed);
}

TEST(ReportComponent, MeasuresTextAsTheScreenDoes)
{
    TRororAvu report(nullptr);
    TFont font;
    font.SetName(QStringLiteral("IPAGothic"));
    font.SetHeight(-16);
    TCanvas canvas;
    canvas.SetFont(&font);
    // The report adds one pixel to the canvas width, which is why an empty text measures 1 and not
    // 0.
    EXPECT_EQ(report.TextWidth(&font, QStringLiteral("請求書")), canvas.TextWidth(QStringLiteral("請求書")) + 1);
    // The height comes from the font alone: the text passed in plays no part, and the letter A
    // gives the same figure.
    EXPECT_EQ(report.TextHeight(&font, QStringLiteral("ignored")), canvas.TextHeight(QStringLiteral("A")));
    EXPECT_EQ(report.TextWidth(&font, QString()), 1);
}
