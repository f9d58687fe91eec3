// Expression, aggregate and system-data texts printed by real runs and read back from the stored
// pages: values through masks, group totals that restart per group, aggregates over a sub-detail's
// records, page numbers and record counters on each page under a fixed clock.
#include "RunSupport.h"

#include "platform/graphics/Metafile.h"
#include "report/controls/QRDataText.h"
#include "report/controls/QRPBands.h"
#include "report/core/QRControllerBands.h"
#include "report/expr/QREnvironment.h"

#include "platform/gui/ExtCtrls.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The texts drawn on stored page n of the report's last run (every page when n is 0), played
// back from the pages' pictures, without their positions.
QStringList PageTexts(TCustomRororAvu* report, int n = 0)
{
    QStringList texts;
    // Pages count from 1, which leaves 0 free to mean no filter.
    for (int p = 1; p <= report->QRPrinter()->PageCount(); ++p) {
        if (n != 0 && p != n)
            continue;
        const std::unique_ptr<TMetafile> page = report->QRPrinter()->GetPage(p);
        RecordingCanvas canvas;
        // The page is drawn at its own width and height, so the playback does not scale it. The
        // recording canvas turns the drawing calls into log lines, and those are what gets
        // compared.
        canvas.StretchDraw(Rect(0, 0, page->Width(), page->Height()), page.get());
        // An entry is "text ", a position without spaces, a space and the text. "text 38,12 Page
        // 1" loses five characters and then everything up to the next space, leaving "Page 1".
        // Spaces inside the text itself survive, because the cut is at the first one.
        for (const QString& entry : canvas.log.filter(QRegularExpression(QStringLiteral("^text ")))) {
            const QString text = entry.mid(5);
            texts << text.mid(text.indexOf(u' ') + 1);
        }
    }
    return texts;
}

// A text control of the class on the band, at the left position given (mm), 1 mm down, sized to
// its text.
template <class T>
T* Place(TForm& form, TQRCustomBand* band, Extended left = 10)
{
    // The form is the owner and the band is the parent: the band decides where the control prints,
    // and the pointer returned here need not be deleted by the test.
    auto* c = new T(&form);
    c->SetParent(band);
    c->Size()->SetValue(TQRSizeValue::Left, left);
    c->Size()->SetValue(TQRSizeValue::Top, 1);
    return c;
}

TQRExpr* Expr(TForm& form, TQRCustomBand* band, const char* expression, Extended left = 10)
{
    auto* e = Place<TQRExpr>(form, band, left);
    // Read as UTF-8, so that an expression may hold Japanese literals.
    e->SetExpression(QString::fromUtf8(expression));
    return e;
}

// Sets the clock behind Now, Date and Time for the test's scope.
struct FixedClock {
    // The time is copied into the lambda, because the source is called long after this
    // constructor's parameter is gone.
    explicit FixedClock(TDateTime at) { SetClockSource([at] { return at; }); }
    // Handing over an empty source drops the fixed time even when a failed ASSERT leaves the test
    // early; otherwise later tests would go on reading it.
    ~FixedClock() { SetClockSource({}); }
};

} // namespace

TEST(DataTextExpr, ValuesPrintThroughTheMaskByTheirKind)
{
    // The kind of the result decides what the mask does. Floats go through it and 1234.5 rounds to
    // ¥1,235, with the minus sign ahead of the yen sign. Strings ignore a numeric mask,
    // comparisons print True or False, and an unknown name prints its error text in place of a
    // value.
    const struct {
        const char* expression;
        const char16_t* mask;
        const char16_t* printed;
    } cases[] = {
        {"1234 * 1000", u"#,##0", u"1,234,000"},
        {"1234", u"", u"1234"},
        // An integer never goes through Format, "%m" or not.
        {"1234", u"0 %m", u"1234 %m"},
        {"1234.5", u"%m", u"¥1,235"},
        {"-1234.5", u"%m", u"-¥1,235"},
        {"1234.5", u"#,##0.00", u"1,234.50"},
        {"10 / 4", u"", u"2.5"},
        {"'abc'", u"0.00", u"abc"},
        {"1 = 1", u"", u"True"},
        {"1 > 2", u"", u"False"},
        {"Nowhere", u"", u"Unknown function : NOWHERE"},
    };
    LoggedReport r;
    TQRCustomBand* title = r.report->CreateBand(rbTitle);
    // Eleven rows 10 mm apart put the last one at 101 mm, so the band has to be much longer than a
    // usual title.
    title->Size()->SetValue(TQRBandValue::Length, 150);
    QStringList expected;
    int row = 0;
    for (const auto& c : cases) {
        TQRExpr* e = Expr(r.form, title, c.expression);
        // Replaces the 1 mm top that Place gave, stepping through 1, 11, 21 and so on. The
        // expected list grows in the same order as the controls are created, which is the order
        // the texts are compared in.
        e->Size()->SetValue(TQRSizeValue::Top, 1 + 10 * row++);
        e->SetMask(QString::fromUtf16(c.mask));
        expected << QString::fromUtf16(c.printed);
    }
    r.report->Prepare();
    EXPECT_EQ(PageTexts(r.report), expected);
}

TEST(DataTextExpr, TheDesignCaptionShowsTheExpression)
{
    TForm form(nullptr);
    TQRExpr expr(&form);
    expr.SetExpression(QStringLiteral("Sum(Price)"));
    EXPECT_EQ(expr.GetCaption(), QStringLiteral("Sum(Price)"));
    expr.SetExpression(QString());
    EXPECT_EQ(expr.GetCaption(), QStringLiteral("(none)"));
    EXPECT_EQ(expr.GetValue().Kind, resError) << "not prepared";

    TQRDBCalc calc(&form);
    EXPECT_EQ(calc.Expression(), QString()) << "built only when the field or the operation is set";
    // From here the calc writes its own expression out of operation and field. Count needs no
    // field, so its expression leaves Price out.
    calc.SetDataField(QStringLiteral("Price"));
    const struct {
        TQRCalcOperation operation;
        const char* expression;
    } operations[] = {{qrcSum, "Sum(Price)"},
                      {qrcCount, "Count"},
                      {qrcMax, "Max(Price)"},
                      {qrcMin, "Min(Price)"},
                      {qrcAverage, "Average(Price)"}};
    for (const auto& o : operations) {
        calc.SetOperation(o.operation);
        EXPECT_EQ(calc.Expression(), QString::fromLatin1(o.expression));
        EXPECT_EQ(calc.GetCaption(), QString::fromLatin1(o.expression));
    }
    calc.SetPrintMask(QStringLiteral("#,##0"));
    EXPECT_EQ(calc.Mask(), QStringLiteral("#,##0"));
}

TEST(DataTextExpr, GroupTotalsRestartAfterEachFooterAndTheSummaryTotalsAll)
{
    LoggedReport r;
    // Declared after the report, so it is destroyed first, while the controls bound to it still
    // exist.
    const auto data = std::make_unique<TQRMemDataSet>(QStringLiteral("Sales"));
    data->AddField(QStringLiteral("G"), fcWideString);
    data->AddField(QStringLiteral("N"), fcInteger);
    data->AddField(QStringLiteral("Price"), fcFloat);
    data->AppendRecord({QStringLiteral("A"), 10, 100.0});
    data->AppendRecord({QStringLiteral("A"), 20, 250.5});
    data->AppendRecord({QStringLiteral("B"), 5, 99.5});
    r.report->SetDataSet(data.get());

    auto* group = new TQRGroup(&r.form);
    group->SetParent(r.report);
    // A group ends when the value of G changes from one record to the next, so the records have to
    // arrive sorted by G: A, A, B.
    group->SetExpression(QStringLiteral("G"));
    group->Size()->SetValue(TQRBandValue::Length, 8);
    TQRCustomBand* footer = r.report->CreateBand(rbGroupFooter);
    footer->Size()->SetValue(TQRBandValue::Length, 8);
    group->SetFooterBand(footer);
    TQRCustomBand* detail = r.report->CreateBand(rbDetail);
    detail->Size()->SetValue(TQRBandValue::Length, 8);
    TQRCustomBand* summary = r.report->CreateBand(rbSummary);
    summary->Size()->SetValue(TQRBandValue::Length, 8);

    auto* name = Place<TQRDBText>(r.form, detail);
    name->SetDataSet(data.get());
    name->SetDataField(QStringLiteral("G"));
    TQRExpr* groupSum = Expr(r.form, footer, "Sum(N)");
    // Without the reset the same control would carry group A into B's footer and print 35 there
    // instead of 5. The count and the money beside it need it for the same reason: they would show
    // 3 and ¥450.
    groupSum->SetResetAfterPrint(true);
    TQRExpr* groupCount = Expr(r.form, footer, "Count", 50);
    groupCount->SetResetAfterPrint(true);
    TQRExpr* money = Expr(r.form, footer, "Sum(Price)", 90);
    money->SetMask(QStringLiteral("%m"));
    money->SetResetAfterPrint(true);
    // No reset here, so the sum runs on through both groups: 10 + 20 + 5 = 35.
    Expr(r.form, summary, "Sum(N)");
    auto* count = Place<TQRDBCalc>(r.form, summary, 50);
    count->SetOperation(qrcCount);
    auto* average = Place<TQRDBCalc>(r.form, summary, 90);
    average->SetDataField(QStringLiteral("N"));
    average->SetOperation(qrcAverage);
    // 35 / 3 is 11.666..., which the mask prints as 11.67.
    average->SetPrintMask(QStringLiteral("0.00"));
    auto* highest = Place<TQRDBCalc>(r.form, summary, 130);
    // The operation is set before the field here and after it for the average; the expression is
    // rebuilt on either, so the order does not matter.
    highest->SetOperation(qrcMax);
    highest->SetDataField(QStringLiteral("Price"));

    r.report->Prepare();
    // Texts come in print order: two details, footer A (30, 2, and 350.5 as ¥351), one detail,
    // footer B (5, 1, and 99.5 as ¥100), then the summary.
    EXPECT_EQ(PageTexts(r.report), (QStringList{"A", "A", "30", "2", "¥351", "B", "5", "1", "¥100", "35", "3",
                                                "11.67", "250.5"}));
    // A second run starts from nothing.
    r.report->Prepare();
    // The first nine texts belong to details and group footers, so mid(9) leaves the summary.
    // Totals left over from the first run would show here as 70 and 6.
    EXPECT_EQ(PageTexts(r.report).mid(9), (QStringList{"35", "3", "11.67", "250.5"}));
    EXPECT_EQ(groupSum->GetCaption(), QStringLiteral("Sum(N)")) << "the design caption is back";
}

TEST(DataTextExpr, ASubDetailAsMasterAggregatesItsOwnRecords)
{
    LoggedReport r;
    const auto orders = GroupData({"x", "y"}, "Orders");
    const auto lines = GroupData({"a", "b", "c"}, "Lines");
    r.report->SetDataSet(orders.get());
    r.report->CreateBand(rbDetail)->Size()->SetValue(TQRBandValue::Length, 5);
    auto* sub = new TQRSubDetail(&r.form);
    sub->SetParent(r.report);
    sub->SetDataSet(lines.get());
    sub->Size()->SetValue(TQRBandValue::Length, 5);
    // Has to come before FooterBand is used, since this is what gives the sub-detail its footer.
    sub->Bands()->SetHasFooter(true);
    sub->FooterBand()->Size()->SetValue(TQRBandValue::Length, 8);
    TQRExpr* perOrder = Expr(r.form, sub->FooterBand(), "Count");
    // With the sub-detail as master the expression adds up once per line record instead of once
    // per order. The reset then makes it 3 after both orders rather than 3 and 6.
    perOrder->SetMaster(sub);
    perOrder->SetResetAfterPrint(true);
    TQRExpr* sumOfLines = Expr(r.form, sub->FooterBand(), "Sum(N)", 50);
    sumOfLines->SetMaster(sub);
    TCustomRororAvu* report = r.report;
    TQRCustomBand* summary = report->CreateBand(rbSummary);
    summary->Size()->SetValue(TQRBandValue::Length, 8);
    Expr(r.form, summary, "Count");  // no master: the report's records

    r.report->Prepare();
    // Per order the three lines; the sum goes on over both orders (1 + 2 + 3 twice).
    EXPECT_EQ(PageTexts(r.report), (QStringList{"3", "6", "3", "12", "2"}));

    // A master that goes is forgotten.
    delete sub;
    EXPECT_EQ(perOrder->Master(), nullptr);
}

TEST(DataTextSysData, PageNumbersDatesAndCountersOnEveryPageUnderAFixedClock)
{
    // Made before the report, so the fixed time holds for the whole run and until the report is
    // gone.
    const FixedClock clock(EncodeDate(2024, 5, 1) + EncodeTime(9, 5, 7, 0));
    LoggedReport r;
    const auto data = GroupData({"a", "b", "c", "d", "e"});
    r.report->SetDataSet(data.get());
    r.report->ReportTitle = QStringLiteral("請求書");
    TQRCustomBand* header = r.report->CreateBand(rbPageHeader);
    header->Size()->SetValue(TQRBandValue::Length, 8);
    TQRCustomBand* detail = r.report->CreateBand(rbDetail);
    detail->Size()->SetValue(TQRBandValue::Length, 110);  // two records to a page: three pages
    TQRCustomBand* footer = r.report->CreateBand(rbPageFooter);
    footer->Size()->SetValue(TQRBandValue::Length, 8);

    auto* page = Place<TQRSysData>(r.form, header);
    page->SetData(qrsPageNumber);
    page->SetText(QStringLiteral("Page "));
    EXPECT_EQ(page->GetCaption(), QStringLiteral("Page (Page#)")) << "the design caption";
    const struct {
        TQRSysDataType data;
        const char* caption;
    } designCaptions[] = {{qrsTime, "(Time)"},
                          {qrsDate, "(Date)"},
                          {qrsDateTime, "(Date/Time)"},
                          {qrsReportTitle, "(Report title)"},
                          {qrsDetailCount, "(Detail count)"},
                          {qrsDetailNo, "(Detail no)"}};
    std::vector<TQRSysData*> others;
    Extended left = 40;
    for (const auto& d : designCaptions) {
        // The record number goes on the detail band to change with each record, the record count
        // on the page footer, and the rest on the page header.
        auto* s = Place<TQRSysData>(r.form, d.data == qrsDetailNo ? detail : d.data == qrsDetailCount ? footer : header,
                                    left);
        left += 30;
        s->SetData(d.data);
        EXPECT_EQ(s->GetCaption(), QString::fromLatin1(d.caption));
        others.push_back(s);
    }
    // Index 4 is the detail count, as the vector keeps the order of designCaptions.
    others[4]->SetText(QStringLiteral("of "));
    // A runaway record loop would make more pages than this.
    r.report->PagesInPreview = 10;

    r.report->Prepare();
    ASSERT_EQ(r.report->QRPrinter()->PageCount(), 3);
    // Header texts come first, then the detail numbers, then the footer. The time alone prints
    // without seconds, the date and time with them. The count is already 5 on the first page,
    // after two records, so it is the total and not a running number.
    EXPECT_EQ(PageTexts(r.report, 1),
              (QStringList{"Page 1", "9:05", "2024/05/01", "2024/05/01 9:05:07", "請求書", "1", "2", "of 5"}));
    // Record numbers run on across pages: 3 and 4 here, not 1 and 2 again.
    EXPECT_EQ(PageTexts(r.report, 2),
              (QStringList{"Page 2", "9:05", "2024/05/01", "2024/05/01 9:05:07", "請求書", "3", "4", "of 5"}));
    EXPECT_EQ(PageTexts(r.report, 3),
              (QStringList{"Page 3", "9:05", "2024/05/01", "2024/05/01 9:05:07", "請求書", "5", "of 5"}));
    // Unlike an expression control, which gets its design caption back after a run, this one keeps
    // what it printed last.
    EXPECT_EQ(page->GetCaption(), QStringLiteral("Page 3")) << "the last value stays after the run";
}

TEST(DataTextSysData, CountersNeedARecordLoopingReport)
{
    // A report of another class leaves a counter's caption as it was.
    LoggedReport r;
    auto* other = new TQuickAbstractRep(&r.form);
    other->SetParent(&r.form);
    // This report does not come from LoggedReport, so its progress display has to be switched off
    // here.
    other->ShowProgress = false;
    // Its run prints only its controller bands.
    auto* loop = new TQRLoopBand(&r.form);
    loop->SetParent(other);
    // One pass of the loop band gives exactly one text to compare.
    loop->SetPrintCount(1);
    loop->Size()->SetValue(TQRBandValue::Length, 10);
    auto* count = Place<TQRSysData>(r.form, loop);
    count->SetData(qrsDetailCount);
    count->SetText(QStringLiteral("n="));
    other->Prepare();
    EXPECT_EQ(PageTexts(other), QStringList{"n=(Detail count)"});
}

// The printing form keeps its data sets itself and feeds the report through OnNeedData: a group,
// expressions, an extended band and a function of the report name them, one of them owned by a
// panel of the form.
TEST(DataTextExpr, TheRunFindsTheDataSetsOfTheReportsForm)
{
    LoggedReport r;
    // Nothing hands this data set to the report through SetDataSet; the expressions reach it by
    // its name, as in Orders.G. The test therefore opens it and moves through it itself.
    auto* orders = new TQRMemDataSet(QStringLiteral("Orders"), &r.form);
    orders->AddField(QStringLiteral("G"), fcWideString);
    orders->AddField(QStringLiteral("N"), fcInteger);
    for (const auto& [g, n] : {std::pair{"A", 1}, {"A", 2}, {"B", 3}})
        orders->AppendRecord({QString::fromLatin1(g), n});
    orders->SetActive(true);
    auto* panel = new TPanel(&r.form);
    panel->SetParent(&r.form);
    // Owned by the panel and not directly by the form, so the search by name has to go below the
    // form's own components to find it.
    auto* company = new TQRMemDataSet(QStringLiteral("Company"), panel);
    company->AddField(QStringLiteral("Name"), fcWideString);
    company->AppendRecord({QStringLiteral("テスト商事")});
    company->SetActive(true);
    // Nothing in the run moves this data set, so it has to stand on its one record beforehand.
    company->First();
    bool started = false;
    // The first call goes to the first record and later calls step on; more turns false once the
    // end is passed, which also ends a run over no records at once. As started is never set back,
    // the handler serves a single run.
    r.report->OnNeedData = [&](TObject*, bool& more) {
        started ? orders->Next() : orders->First();
        started = true;
        more = !orders->Eof();
    };
    r.report->Functions()->AddFunction(QStringLiteral("DOUBLED"), QStringLiteral("Orders.N * 2"));

    Expr(r.form, r.report->CreateBand(rbTitle), "Company.Name");
    auto* group = new TQRGroup(&r.form);
    group->SetParent(r.report);
    group->SetExpression(QStringLiteral("Orders.G"));
    Expr(r.form, group, "'Group ' + Orders.G");
    auto* detail = new TQRPBand(&r.form);
    detail->SetParent(r.report);
    detail->SetBandType(rbDetail);
    // The band prints only where this is true, so the record with N = 2 leaves no detail texts.
    detail->SetExpression(QStringLiteral("Orders.N <> 2"));
    Expr(r.form, detail, "Orders.N");
    Expr(r.form, detail, "DOUBLED", 50);
    r.report->Prepare();
    // The "2" after "1" is DOUBLED for N = 1, not the second record, which the band's expression
    // holds back. N = 3 gives the "3" and "6" under group B.
    EXPECT_EQ(PageTexts(r.report), (QStringList{"テスト商事", "Group A", "1", "2", "Group B", "3", "6"}));
}
