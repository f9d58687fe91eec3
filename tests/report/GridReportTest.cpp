// Grid reports built into a caller's report or a temporary one, run into stored pages from the
// build's hook and read back by their texts and pixels; and what is left afterwards.
#include "DeviceTestSupport.h"
#include "RunSupport.h"

#include "platform/graphics/Metafile.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Grids.h"
#include "report/controls/DBGrids.h"
#include "report/controls/QRGridReport.h"
#include "report/controls/QRLabel.h"
#include "report/core/QRBands.h"
#include "report/preview/QRStandardPreview.h"

#include <QImage>
#include <QTest>
#include <QTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <set>

namespace {

// One text drawn on a page and where.
struct DrawnText {
    int x;
    int y;
    QString text;
};

// The texts drawn on stored page n of the report's last run, in drawing order.
std::vector<DrawnText> Drawn(TCustomRororAvu* report, int n)
{
    std::vector<DrawnText> out;
    // A page number past the end, or a report without a printer object, gives no page; the test is
    // then marked failed and the caller gets an empty list, so it can carry on.
    const std::unique_ptr<TMetafile> page =
        report->QRPrinter() && n <= report->QRPrinter()->PageCount() ? report->QRPrinter()->GetPage(n) : nullptr;
    if (!page) {
        ADD_FAILURE() << "no stored page " << n;
        return out;
    }
    RecordingCanvas canvas;
    // Replaying the page at its own size keeps the scale at 1, so the logged positions are in the
    // page's own units.
    canvas.StretchDraw(Rect(0, 0, page->Width(), page->Height()), page.get());
    // An entry such as "text 10,20 T1" yields x 10, y 20 and the text T1, spaces in the text
    // included; entries for other drawing do not match and are passed over.
    static const QRegularExpression entry(QStringLiteral("^text (-?\\d+),(-?\\d+) (.*)$"));
    for (const QString& line : canvas.log) {
        const auto m = entry.match(line);
        if (m.hasMatch())
            out.push_back({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3)});
    }
    return out;
}

// The texts alone of page n.
QStringList Texts(TCustomRororAvu* report, int n = 1)
{
    QStringList texts;
    for (const DrawnText& t : Drawn(report, n))
        texts << t.text;
    return texts;
}

// The pixels of page n that have exactly the colour (a TColor, $BBGGRR).
int PixelsOf(TCustomRororAvu* report, int n, TColor color)
{
    // The page is used without a check, so the caller must have prepared the report and page n
    // must exist.
    const QImage image = PlayPage(*report->QRPrinter()->GetPage(n));
    // A TColor keeps red in its lowest byte, a QRgb in its third: 0x00ffff gives red 255, green
    // 255 and blue 0. The comparison below leaves out the alpha byte.
    const QRgb want = qRgb(color & 0xff, (color >> 8) & 0xff, (color >> 16) & 0xff);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xffffff) == (want & 0xffffff) ? 1 : 0;
    return count;
}

constexpr TColor Gray = 0x808080;
constexpr TColor Fixed = 0x00ffff;  // yellow: nothing else on the page has it

// Tells when a component it watches is freed.
class Watcher : public TComponent {
public:
    Watcher() : TComponent(nullptr) {}
    bool gone = false;

protected:
    // Reached for a component on which FreeNotification named this watcher. It does not look at
    // which component goes, so one watcher serves for one component.
    void Notification(TComponent* component, TOperation operation) override
    {
        TComponent::Notification(component, operation);
        if (operation == opRemove)
            gone = true;
    }
};

// A caller's form with its own report (one page header band with a label) and a string grid.
struct StringGridReport : ::testing::Test {
    // Members are made in the order they are declared, so millimetres are the default unit and the
    // fake print system is in place before the form and the report exist.
    struct Metric {
        Metric() { SetQRDefaultUnits(TQRUnit::MM); }
    } metric;
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    TStringGrid* grid = new TStringGrid(&form);
    TQRStringgridReport* builder = new TQRStringgridReport(&form);

    StringGridReport()
    {
        report->SetName(QStringLiteral("Own"));
        report->SetParent(&form);
        report->ShowProgress = false;
        TQRBand* header = report->CreateBand(rbTitle);
        auto* label = new TQRLabel(&form);
        label->SetName(QStringLiteral("OwnLabel"));
        label->SetParent(header);
        label->SetCaption(QStringLiteral("自社"));
        grid->SetColCount(3);
        grid->SetRowCount(4);
        // No fixed column, and the fixed rows stay at the grid's default, so the first row is the
        // header and the other three are data.
        grid->SetFixedCols(0);
        grid->SetFixedColor(Fixed);
        grid->SetColWidths(0, 80);
        grid->SetColWidths(1, 120);
        grid->SetColWidths(2, 60);
        const char* cells[4][3] = {{"品名", "数量", "単価"}, {"鉛筆", "12", "30"}, {"消しゴム", "5", "80"}, {"定規", "1", "150"}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                grid->SetCells(c, r, QString::fromUtf8(cells[r][c]));
        builder->SetStringGrid(grid);
    }
    // Runs the builder on the caller's report, preparing it `runs` times from the build's hook;
    // `inspect` sees each prepared run.
    void run(int runs, const std::function<void(TRororAvu*)>& inspect)
    {
        // The hook is called with the built report, while the grid's bands are on it; they are
        // gone again when PrintReport returns, so `inspect` must read all it needs here. The hook
        // refers to this call's arguments, hence a fresh one for each call.
        builder->AfterReportFormCreated = [&](TForm*, TRororAvu* r, bool& cancel) {
            for (int i = 0; i < runs; ++i) {
                r->Prepare();
                inspect(r);
            }
            // The pages have been read already; cancelling keeps PrintReport from going on to
            // print them.
            cancel = true;
        };
        builder->PrintReport(report);
    }
    std::set<TComponent*> components() const
    {
        std::set<TComponent*> out;
        for (int i = 0; i < form.ComponentCount(); ++i)
            out.insert(form.Components(i));
        return out;
    }
};

} // namespace

TEST_F(StringGridReport, AHeaderAndEveryDataRowPrintInEachRunAndTheFormIsLeftAsItWas)
{
    const std::set<TComponent*> before = components();
    std::vector<QStringList> runs;
    std::vector<DrawnText> drawn;
    // Both runs belong to a single build, so the second shows that the row counter starts again by
    // itself; `drawn` keeps the positions of the last run.
    run(2, [&](TRororAvu* r) {
        runs.push_back(Texts(r));
        drawn = Drawn(r, 1);
        EXPECT_EQ(builder->CurrentRow, 1) << "back at the first data row after the run";
        builder->CurrentRow = 3;  // as a run cancelled half-way leaves it
    });
    // One text of the caller's own band, three headings, then three rows of three cells: 13 texts,
    // so indexes 4 to 6 are the first data row and 7 to 9 the second.
    const QStringList expected{"自社", "品名", "数量", "単価", "鉛筆", "12", "30", "消しゴム", "5", "80", "定規", "1", "150"};
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0], expected);
    EXPECT_EQ(runs[1], expected) << "a second run prints the rows again, from the first";
    // Each column starts as far right as the grid's columns before it are wide.
    ASSERT_EQ(drawn.size(), size_t(expected.size()));
    EXPECT_EQ(drawn[5].x - drawn[4].x, 80);
    EXPECT_EQ(drawn[6].x - drawn[5].x, 120);
    EXPECT_GT(drawn[7].y, drawn[4].y);
    EXPECT_EQ(drawn[7].x, drawn[4].x);

    // The caller's form holds exactly its own components, its report only its own band, and
    // a later run of that report no longer reaches the builder.
    EXPECT_EQ(components(), before);
    EXPECT_EQ(report->BandList().size(), 1u);
    EXPECT_FALSE(report->OnNeedData);
    EXPECT_EQ(builder->RororAvu(), nullptr);
    report->Prepare();
    ASSERT_NE(report->QRPrinter(), nullptr);
    EXPECT_EQ(report->QRPrinter()->PageCount(), 1);
    EXPECT_EQ(Texts(report), QStringList{"自社"});
}

TEST_F(StringGridReport, WithoutFixedRowsEveryRowIsDataAndNoHeaderPrints)
{
    grid->SetFixedRows(0);
    QStringList texts;
    run(1, [&](TRororAvu* r) {
        texts = Texts(r);
        // The texts are the same, in the same order, as with a header row, so the missing column
        // header band is what tells the two cases apart.
        EXPECT_EQ(r->Bands()->ColumnHeaderBand(), nullptr);
    });
    EXPECT_EQ(texts, (QStringList{"自社", "品名", "数量", "単価", "鉛筆", "12", "30", "消しゴム", "5", "80", "定規", "1", "150"}));
}

TEST_F(StringGridReport, FixedColourAndGrayLinesFollowTheGridOptions)
{
    // Gray lines need the builder's switch as well as at least one of the grid's two line options.
    const struct {
        bool printGridLines;
        TGridOptions options;
        bool gray;
    } cases[] = {
        {true, {goVertLine, goHorzLine}, true},
        {true, {goVertLine}, true},
        {true, {goHorzLine}, true},
        {true, {}, false},
        {false, {goVertLine, goHorzLine}, false},
    };
    for (const auto& c : cases) {
        builder->SetPrintGridLines(c.printGridLines);
        grid->SetOptions(c.options);
        // With -1 as the start, a hook that was never called fails the lower bound on the fixed
        // colour.
        int gray = -1, fixed = -1;
        run(1, [&](TRororAvu* r) {
            gray = PixelsOf(r, 1, Gray);
            fixed = PixelsOf(r, 1, Fixed);
        });
        // A line is hundreds of pixels; a stray one may come from the edge of a glyph.
        EXPECT_EQ(gray > 100, c.gray) << c.printGridLines << " " << gray;
        // The header row is shaded over the columns' width and its height (less the text on it).
        EXPECT_GT(fixed, (80 + 120 + 60) * grid->RowHeights(0) * 3 / 4) << c.printGridLines;
        // Two pixels of slack in width and height allow for the edges. For a row 24 pixels high,
        // the count must lie between 260 * 24 * 3 / 4 = 4680 and 262 * 26 = 6812.
        EXPECT_LT(fixed, (80 + 120 + 60 + 2) * (grid->RowHeights(0) + 2)) << c.printGridLines;
    }
    // A fixed column is shaded in every detail row too.
    grid->SetOptions({});
    int headerOnly = 0;
    run(1, [&](TRororAvu* r) { headerOnly = PixelsOf(r, 1, Fixed); });
    grid->SetFixedCols(1);
    int withColumn = 0;
    run(1, [&](TRororAvu* r) { withColumn = PixelsOf(r, 1, Fixed); });
    // The header is shaded in both counts and drops out of the difference, which leaves column 0
    // in three data rows: for rows 24 pixels high, between 4320 and 6396.
    EXPECT_GT(withColumn - headerOnly, 3 * 80 * grid->DefaultRowHeight() * 3 / 4);
    EXPECT_LT(withColumn - headerOnly, 3 * 82 * (grid->DefaultRowHeight() + 2));
}

TEST_F(StringGridReport, ATakenLabelNameBuildsNothingAndTheReportRunsWithItsOwnBands)
{
    // The builder wants this name for a label of its own. The clash makes the whole build fail
    // instead of leaving out one column, yet the hook is still called and the caller's report
    // runs.
    auto* taken = new TQRLabel(&form);
    taken->SetName(QStringLiteral("Col1Label"));
    taken->SetParent(report->Bands()->TitleBand());
    taken->SetCaption(QStringLiteral("別物"));
    const std::set<TComponent*> before = components();
    QStringList texts;
    run(1, [&](TRororAvu* r) {
        EXPECT_FALSE(builder->CreateReportFromGrid());
        texts = Texts(r);
    });
    EXPECT_EQ(texts, (QStringList{"自社", "別物"}));
    EXPECT_EQ(components(), before);
    EXPECT_EQ(taken->GetCaption(), QStringLiteral("別物"));
}

TEST_F(StringGridReport, ATemporaryFormCarriesTheReportAndGoesAfterwards)
{
    const std::set<TComponent*> before = components();
    Watcher watcher;
    TForm* seen = nullptr;
    QStringList texts;
    builder->AfterReportFormCreated = [&](TForm* f, TRororAvu* r, bool& cancel) {
        seen = f;
        // The form is gone by the time PrintReport returns, so the watcher has to be told of it;
        // `seen` may afterwards be compared but not used.
        f->FreeNotification(&watcher);
        EXPECT_NE(f, &form);
        EXPECT_EQ(f->Owner(), &form) << "the form belongs to the builder's owner";
        EXPECT_EQ(r->Name(), QStringLiteral("Sheetloom"));
        EXPECT_EQ(r->Owner(), f);
        r->ShowProgress = false;
        r->Prepare();
        texts = Texts(r);
        cancel = true;
    };
    // Without a report to build into, the builder makes a form and a report of its own, so the
    // text of the caller's label is not among those printed.
    builder->PrintReport(nullptr);
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(watcher.gone);
    EXPECT_EQ(components(), before);
    EXPECT_EQ(texts, (QStringList{"品名", "数量", "単価", "鉛筆", "12", "30", "消しゴム", "5", "80", "定規", "1", "150"}));
}

TEST_F(StringGridReport, APreviewReturnsWhenItClosesAndNeverRunsInTheBackground)
{
    // Set by the caller, switched off by the builder while its bands are on the report and set
    // again at the end, which the last checks confirm.
    report->CreateInBGThread = true;
    TRororAvu* shown = nullptr;
    builder->AfterReportFormCreated = [&](TForm*, TRororAvu* r, bool&) {
        shown = r;
        EXPECT_FALSE(r->CreateInBGThread) << "the bands go as soon as the preview returns";
    };
    int pages = 0;
    QTimer closer;
    // PreviewReport does not return until the window closes, so a timer has to close it from the
    // event loop. At intervals of 10 ms it looks for the window and waits for mpFinished, so that
    // the page count is taken from a finished run.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        TQRPrinter* device = shown ? shown->QRPrinter() : nullptr;
        auto* w = device ? dynamic_cast<TQRStandardPreview*>(device->PreviewControl()) : nullptr;
        if (w && device->Status() == mpFinished) {
            pages = device->PageCount();
            w->Close();
        }
    });
    closer.start(10);
    const std::set<TComponent*> before = components();
    builder->PreviewReport(report);
    EXPECT_EQ(shown, report);
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(report->CreateInBGThread);
    EXPECT_EQ(components(), before);
}

TEST(GridReportPrint, TheReportPrintsUnlessTheHookCancels)
{
    ScopedFakePrinters office{{OfficePrinter(300)}};
    TForm form(nullptr);
    auto* report = new TRororAvu(&form);
    report->SetParent(&form);
    report->ShowProgress = false;
    report->PrinterSettings()->FUseStandardPrinter = true;
    auto* grid = new TStringGrid(&form);
    grid->SetRowCount(3);
    TQRStringgridReport builder(&form);
    builder.SetStringGrid(grid);
    for (const bool cancel : {true, false}) {
        // The hook copies the flag, since it stays on the builder after this pass of the loop.
        builder.AfterReportFormCreated = [cancel](TForm*, TRororAvu*, bool& doCancel) { doCancel = cancel; };
        builder.PrintReport(report);
    }
    const auto& jobs = ScopedFakePrinters::Of(Printer())->Jobs();
    ASSERT_EQ(jobs.size(), 1u) << "only the run not cancelled printed";
    EXPECT_EQ(jobs[0].pages, 1);
    EXPECT_EQ(report->BandList().size(), 0u);
}

namespace {

// A data grid over five invoices with one column per field, on a caller's form.
struct DataGridReport : ::testing::Test {
    struct Metric {
        Metric() { SetQRDefaultUnits(TQRUnit::MM); }
    } metric;
    ScopedFakePrinters none;
    TForm form{nullptr};
    TRororAvu* report = new TRororAvu(&form);
    TQRMemDataSet* data = new TQRMemDataSet(QStringLiteral("Invoices"), &form);
    TDataSource* source = new TDataSource(&form);
    TDBGrid* grid = new TDBGrid(&form);
    TQRGridReport* builder = new TQRGridReport(&form);

    DataGridReport()
    {
        report->SetParent(&form);
        report->ShowProgress = false;
        // Each cell says where it comes from, by field letter and record number: the second record
        // reads n2, c2, i2, q2, p2, x2.
        for (const char* name : {"No", "Customer", "Item", "Qty", "Price", "Note"})
            data->AddField(QString::fromLatin1(name), fcWideString);
        for (int r = 1; r <= 5; ++r) {
            std::vector<QVariant> row;
            for (const char* prefix : {"n", "c", "i", "q", "p", "x"})
                row.push_back(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(r));
            data->AppendRecord(row);
        }
        source->SetDataSet(data);
        grid->SetDataSource(source);
        grid->SetFixedColor(Fixed);
        for (int i = 0; i < data->FieldCount(); ++i) {
            TColumn* column = grid->Columns()->Add();
            column->SetFieldName(data->Fields(i)->FieldName());
            column->SetWidth(150);
            column->Title()->SetCaption(QStringLiteral("T%1").arg(i));
        }
        builder->SetDBGrid(grid);
    }
    // The width of a detail band on the report, in pixels.
    int bandWidth()
    {
        // A band made just to be measured. It has to go again at once, or it would count as one of
        // the report's own bands in the builds that follow.
        TQRBand* probe = report->CreateBand(rbDetail);
        const int width = probe->Width();
        delete probe;
        return width;
    }
    // Prepares the built report once from the build's hook; `inspect` sees it.
    void run(const std::function<void(TRororAvu*)>& inspect)
    {
        builder->AfterReportFormCreated = [&](TForm*, TRororAvu* r, bool& cancel) {
            r->Prepare();
            inspect(r);
            cancel = true;
        };
        builder->PrintReport(report);
    }
    // Field indexes run from `from` up to but not including `to`, record by record as the pages
    // print them: records(0, 2, 1, 2) is n1, c1, n2, c2.
    static QStringList records(int from, int to, int firstRecord = 1, int lastRecord = 5)
    {
        const char* prefixes[] = {"n", "c", "i", "q", "p", "x"};
        QStringList out;
        for (int r = firstRecord; r <= lastRecord; ++r)
            for (int c = from; c < to; ++c)
                out << QStringLiteral("%1%2").arg(QLatin1String(prefixes[c])).arg(r);
        return out;
    }
    static QStringList titles(int from, int to)
    {
        QStringList out;
        for (int c = from; c < to; ++c)
            out << QStringLiteral("T%1").arg(c);
        return out;
    }
};

} // namespace

TEST_F(DataGridReport, ColumnsThatDoNotFitAreLeftOutOrContinueOnFurtherPages)
{
    // The columns share the band's width less 4 pixels. A band of 718 would give (718 - 4) / 150 =
    // 4 columns a slice.
    const int perSlice = (bandWidth() - 4) / 150;
    ASSERT_GE(perSlice, 2);
    ASSERT_LT(perSlice, 6) << "the test needs a grid wider than the band";

    int pages = 0;
    QStringList texts;
    run([&](TRororAvu* r) {
        pages = r->QRPrinter()->PageCount();
        texts = Texts(r);
    });
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(texts, titles(0, perSlice) + records(0, perSlice));

    builder->SetSpanPagesHorizontally(true);
    std::vector<QStringList> perPage;
    run([&](TRororAvu* r) {
        for (int p = 1; p <= r->QRPrinter()->PageCount(); ++p)
            perPage.push_back(Texts(r, p));
    });
    QStringList all;
    // Lists the first column of each slice, for the sake of the list's length: with four columns a
    // slice that is 0 and 4, so two pages.
    for (int first = 0; first < 6; first += perSlice)
        all << QString::number(first);
    ASSERT_EQ(perPage.size(), size_t(all.size())) << "one page for each slice of columns";
    for (int slice = 0; slice < int(perPage.size()); ++slice) {
        // Each page repeats the titles and all five records for its own columns. The last slice
        // may be shorter: with four a slice, it has columns 4 and 5.
        const int first = slice * perSlice;
        const int last = std::min(6, first + perSlice);
        EXPECT_EQ(perPage[size_t(slice)], titles(first, last) + records(first, last)) << slice;
    }
}

TEST_F(DataGridReport, ExpressionControlsPrintTheSameFieldsAsDataFieldControls)
{
    const int perSlice = (bandWidth() - 4) / 150;
    builder->SetUseExprForDatafields(true);
    // Texts reads the first page, so the expected list is the same with and without spanning.
    for (const bool span : {false, true}) {
        builder->SetSpanPagesHorizontally(span);
        QStringList texts;
        run([&](TRororAvu* r) {
            texts = Texts(r);
            // The texts could not tell which kind of control printed them, so the names on the
            // form are checked: an expression control and no data field control.
            EXPECT_NE(r->Owner()->FindComponent(QStringLiteral("QRExpr1")), nullptr);
            EXPECT_EQ(r->Owner()->FindComponent(QStringLiteral("QRDBText1")), nullptr);
        });
        EXPECT_EQ(texts, titles(0, perSlice) + records(0, perSlice)) << span;
    }
}

TEST_F(DataGridReport, AColumnExactlyAsWideAsTheRoomLeftIsStillPlaced)
{
    const int width = bandWidth();
    grid->Columns()->Items(1)->SetWidth(100);
    // With 4 pixels set aside, the first case leaves (width - 4) - (width - 104) = 100, just
    // enough for the second column; one pixel more for the first column leaves 99 and the second
    // is dropped.
    const struct {
        int firstWidth;
        QStringList printed;
    } cases[] = {
        {width - 104, titles(0, 1) + QStringList{"T1"} + records(0, 2)},
        {width - 103, titles(0, 1) + records(0, 1)},
    };
    for (const auto& c : cases) {
        grid->Columns()->Items(0)->SetWidth(c.firstWidth);
        QStringList texts;
        run([&](TRororAvu* r) { texts = Texts(r); });
        EXPECT_EQ(texts, c.printed) << c.firstWidth << " of " << width;
    }
}

TEST_F(DataGridReport, AColumnWiderThanTheBandStillEndsTheSlicesWhenSpanning)
{
    // Twice the band, so it does not fit even on a page of its own. Unless a slice takes at least
    // one column, the slices would not get past it.
    grid->Columns()->Items(1)->SetWidth(bandWidth() * 2);
    builder->SetSpanPagesHorizontally(true);
    int pages = 0;
    QStringList second;
    run([&](TRororAvu* r) {
        pages = r->QRPrinter()->PageCount();
        second = Texts(r, 2);
    });
    // Column 0 is alone on page 1, since the wide one does not fit after it; the wide one takes
    // page 2, and columns 2 to 5 need at least one more.
    EXPECT_GE(pages, 3);
    EXPECT_EQ(second, titles(1, 2) + records(1, 2)) << "the wide column alone, cut to the band";
}

TEST_F(DataGridReport, SelectedRecordsOnlyPrintsThePickedRowsAndNoneWhenNoneIsPicked)
{
    builder->SetSelectedRecordsOnly(true);
    QStringList texts;
    run([&](TRororAvu* r) { texts = Texts(r); });
    // The first field of a record prints as n and one digit, so these texts count the records
    // whatever else is on the page.
    EXPECT_TRUE(texts.filter(QRegularExpression(QStringLiteral("^n\\d$"))).isEmpty()) << texts.join(u',').toStdString();

    // Record numbers start at 0, so 1 and 3 are the second and fourth records, n2 and n4.
    for (int record : {1, 3}) {
        data->SetRecNo(record);
        grid->SelectedRows()->SetCurrentRowSelected(true);
    }
    for (const bool span : {false, true}) {
        builder->SetSpanPagesHorizontally(span);
        run([&](TRororAvu* r) { texts = Texts(r); });
        const QStringList numbers = texts.filter(QRegularExpression(QStringLiteral("^n\\d$")));
        EXPECT_EQ(numbers, (QStringList{"n2", "n4"})) << span;
    }
}

TEST_F(DataGridReport, TitleTextAndDateShareOneTitleBand)
{
    builder->SetReportTitle(QStringLiteral("請求一覧"));
    builder->SetReportTitleDate(true);
    // The clock source is set for the whole program: a fixed date makes the printed text
    // predictable, and the source has to be put back after the run or later tests would see this
    // date too.
    SetClockSource([] { return EncodeDate(2026, 12, 13); });
    QStringList texts;
    run([&](TRororAvu* r) {
        TQRCustomBand* title = r->Bands()->TitleBand();
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->Name(), QStringLiteral("Title"));
        EXPECT_EQ(title->Height(), 50);
        auto* label = dynamic_cast<TQRLabel*>(r->Owner()->FindComponent(QStringLiteral("QRLabel1")));
        auto* date = dynamic_cast<TQRSysData*>(r->Owner()->FindComponent(QStringLiteral("QRSysData1")));
        ASSERT_NE(label, nullptr);
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(label->Parent(), title);
        EXPECT_EQ(label->Left(), 0);
        EXPECT_EQ(label->Font()->Size(), 20);
        EXPECT_EQ(date->Left(), title->Width() - 80);
        texts = Texts(r);
    });
    SetClockSource({});
    // A failed ASSERT in the hook leaves just the hook, so the list may be empty here and must be
    // checked before it is indexed.
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("請求一覧"));
    EXPECT_EQ(texts[1], QStringLiteral("2026/12/13"));
}

TEST_F(DataGridReport, WithoutADataSetNothingIsBuiltAndTheReportIsGivenBackUnchanged)
{
    TDataSet* const own = data;
    report->SetDataSet(own);
    source->SetDataSet(nullptr);
    run([&](TRororAvu* r) { EXPECT_EQ(r->BandList().size(), 0u); });
    EXPECT_FALSE(builder->CreateReportFromGrid());
    source->SetDataSet(data);
    builder->SetSpanPagesHorizontally(true);
    // With the data set back, this build does take place, and afterwards the report must have its
    // own data set again and no band left over.
    run([](TRororAvu*) {});
    EXPECT_EQ(report->DataSet(), own) << "the data set the report had before the build";
    EXPECT_EQ(report->BandList().size(), 0u);
}

TEST(DataGridSelection, PickedRowsAreBookmarksOfTheDataSet)
{
    TForm form(nullptr);
    TQRMemDataSet data(QStringLiteral("D"));
    data.AddField(QStringLiteral("N"), fcInteger);
    for (int n = 0; n < 4; ++n)
        data.AppendRecord({n});
    TDataSource source(nullptr);
    source.SetDataSet(&data);
    auto* grid = new TDBGrid(&form);
    grid->SetDataSource(&source);
    TBookmarkList* rows = grid->SelectedRows();

    EXPECT_FALSE(rows->CurrentRowSelected());
    data.SetRecNo(3);
    rows->SetCurrentRowSelected(true);
    rows->SetCurrentRowSelected(true);
    EXPECT_EQ(rows->Count(), 1) << "a row is picked once";
    // Next after Last reaches the end without moving off record 3, so the row picked above is
    // still the current one.
    data.Last();
    data.Next();  // past the end, still on the last record
    EXPECT_TRUE(rows->CurrentRowSelected());
    data.SetRecNo(2);
    EXPECT_FALSE(rows->CurrentRowSelected());

    // A record that goes takes its bookmark with it at the next Refresh.
    data.DeleteRecord(0);
    grid->LayoutChanged();
    // Three records are left, numbered 0 to 2, so the bookmark made for number 3 no longer holds.
    // Refresh tells whether the list changed: true now, false the second time, when it is already
    // empty.
    EXPECT_TRUE(rows->Refresh());
    EXPECT_EQ(rows->Count(), 0);
    EXPECT_FALSE(rows->Refresh());

    // With multi-select, a Ctrl-click on a row picks its record and a second one drops it.
    grid->SetOptions(grid->Options() << dgMultiSelect);
    grid->Columns()->Add()->SetFieldName(QStringLiteral("N"));
    form.Show();
    QWidget* surface = grid->Widget();
    // Row 0 holds the titles, so row 2 is record 1.
    const TRect cell = grid->CellRect(0, 2);
    const QPoint at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(data.RecNo(), 1);
    ASSERT_EQ(rows->Count(), 1);
    EXPECT_TRUE(rows->CurrentRowSelected());
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ControlModifier, at);
    EXPECT_EQ(rows->Count(), 0);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(rows->Count(), 0) << "a plain click only moves";

    // Titles and cells in their own colours; the painting leaves the current record alone.
    grid->Columns()->Items(0)->Title()->SetColor(0x00ffff);
    grid->Columns()->Items(0)->SetColor(0xff0000);
    data.SetRecNo(2);
    const QImage shot = surface->grab().toImage();
    const TRect title = grid->CellRect(0, 0);
    const TRect third = grid->CellRect(0, 3);
    // The colours were set as TColor, with blue in the high byte, where the image has red:
    // 0x00ffff reads back as 0xffff00 and 0xff0000 as 0x0000ff. Three pixels in from the top right
    // corner keeps clear of the text and the cell's edge.
    EXPECT_EQ(shot.pixel(title.Right - 3, title.Top + 3) & 0xffffff, 0xffff00u);
    EXPECT_EQ(shot.pixel(third.Right - 3, third.Top + 3) & 0xffffff, 0x0000ffu);
    EXPECT_EQ(data.RecNo(), 2);

    // The grid shows a row per record below the titles, and an empty data set picks nothing.
    EXPECT_EQ(grid->BaseRowCount(), 1 + 3);
    TQRMemDataSet empty(QStringLiteral("E"));
    source.SetDataSet(&empty);
    grid->LayoutChanged();
    // There is no current record to bookmark, so the call picks nothing.
    rows->SetCurrentRowSelected(true);
    EXPECT_EQ(rows->Count(), 0);
}

TEST(GridReportForm, AFormDescriptionSetsTheGridReportsAndNamesTheirGrids)
{
    // The StringGrid line gives a component's name; once read, the property must hold that very
    // component, which is checked below by comparing pointers.
    const QString text = QStringLiteral(
        "object F: TForm\n"
        "  object Lines: TStringGrid\n"
        "  end\n"
        "  object Items: TQRStringgridReport\n"
        "    ReportTitle = '明細'\n"
        "    ReportTitleDate = True\n"
        "    PrintGridLines = False\n"
        "    StringGrid = Lines\n"
        "  end\n"
        "  object Invoices: TQRGridReport\n"
        "    SelectedRecordsOnly = True\n"
        "    SpanPagesHorizontally = True\n"
        "    UseExprForDatafields = True\n"
        "    AutoStretchMemos = True\n"
        "  end\n"
        "end\n");
    TForm form(nullptr);
    ReadFormText(&form, text, QStringLiteral("g.form"));
    auto* items = dynamic_cast<TQRStringgridReport*>(form.FindComponent(QStringLiteral("Items")));
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->ReportTitle(), QStringLiteral("明細"));
    EXPECT_TRUE(items->ReportTitleDate());
    EXPECT_FALSE(items->PrintGridLines());
    EXPECT_EQ(items->StringGrid(), form.FindComponent(QStringLiteral("Lines")));
    auto* invoices = dynamic_cast<TQRGridReport*>(form.FindComponent(QStringLiteral("Invoices")));
    ASSERT_NE(invoices, nullptr);
    EXPECT_TRUE(invoices->SelectedRecordsOnly());
    EXPECT_TRUE(invoices->SpanPagesHorizontally());
    EXPECT_TRUE(invoices->UseExprForDatafields());
    EXPECT_TRUE(invoices->AutoStretchMemos());
}
