/*
 * Checks the order in which a report's record loop prints bands, breaks groups and pages, and
 * stops. A test sets up a small report, hangs handlers on its bands or on the report, calls
 * Prepare, which runs the whole loop, and compares what was logged with a sequence worked out by
 * hand. Entries made by GroupedReport name the record the data set stands on; those from band()
 * name the page, the position and, with columns, the column. Positions are in 0.1 mm and begin at
 * 100 at the top of a page, while band lengths are in millimetres.
 */
#include "RunSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Log = std::vector<std::string>;

// Records with two group columns G and H and the record's number N.
std::unique_ptr<TQRMemDataSet> TwoLevelData(const std::vector<std::pair<const char*, const char*>>& records)
{
    auto data = std::make_unique<TQRMemDataSet>(QStringLiteral("DS"));
    // AppendRecord passes its values by position, so the fields must be added in the order G, H,
    // N.
    data->AddField(QStringLiteral("G"), fcWideString);
    data->AddField(QStringLiteral("H"), fcWideString);
    data->AddField(QStringLiteral("N"), fcInteger);
    // Incremented before use, so N runs from 1 and equals RecNo() + 1, the number the logs show.
    int n = 0;
    for (const auto& [g, h] : records)
        data->AppendRecord({QString::fromLatin1(g), QString::fromLatin1(h), ++n});
    return data;
}

// A report over a data set whose bands log their name with the record the data set shows.
struct GroupedReport : LoggedReport {
    // Owned here and destroyed before the base's report, which therefore has to let go of a data
    // set that disappears first; AReportForgetsADataSetThatGoes checks that.
    std::unique_ptr<TQRMemDataSet> data;

    explicit GroupedReport(std::unique_ptr<TQRMemDataSet> records) : data(std::move(records))
    {
        report->SetDataSet(data.get());
    }
    // Logs "Name N" when the band prints, N being the current record's number.
    void logRecord(TQRCustomBand* band, const char* name)
    {
        // The handler keeps this and the bare name pointer, so the object must stay where it is
        // and the name must outlive the run; the callers pass literals. RecNo() counts from 0,
        // hence the + 1.
        band->BeforePrint = [this, name](TQRCustomBand*, bool&) {
            log.push_back(std::string(name) + " " + std::to_string(data->RecNo() + 1));
        };
    }
    // Makes a group header and its footer, each 5 mm long (50 units in the logged positions) and
    // each logging its record. The returned group lets a test set further options before Prepare.
    TQRGroup* group(const char* name, const char* expression, const char* footer)
    {
        auto* g = new TQRGroup(&form);
        g->SetName(QString::fromLatin1(name));
        g->SetParent(report);
        g->SetExpression(QString::fromLatin1(expression));
        g->Size()->SetValue(TQRBandValue::Length, 5);
        logRecord(g, name);
        auto* f = report->CreateBand(rbGroupFooter);
        f->SetName(QString::fromLatin1(footer));
        f->Size()->SetValue(TQRBandValue::Length, 5);
        logRecord(f, footer);
        g->SetFooterBand(f);
        return g;
    }
    Log bandsOnly() const
    {
        Log out;
        for (const std::string& e : log) {
            // Page entries are matched by their beginning, whatever follows it, but "BeforePrint"
            // must match whole.
            if (e.rfind("StartPage", 0) != 0 && e.rfind("EndPage", 0) != 0 && e != "BeforePrint")
                out.push_back(e);
        }
        return out;
    }
};

} // namespace

TEST(RecordLoop, GroupsPrintWhereTheirValuesChange)
{
    // In the error case the divisor is 0 for N = 1 and N = 2, and for N = 3 the value is 1 / (2 *
    // 1). Records 1 and 2 thus form one group and record 3 opens the next. With two levels,
    // footers close from the inside out and headers open from the outside in.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> records;
        const char* outer;
        const char* inner;
        Log expected;
    } cases[] = {
        {"one level: footers print while the data set still shows the group's last record",
         {{"A", "x"}, {"A", "x"}, {"B", "x"}},
         "G",
         "",
         {"Outer 1", "Detail 1", "Detail 2", "OuterFooter 2", "Outer 3", "Detail 3", "OuterFooter 3", "Summary 3"}},
        {"an outer change restarts the inner group though its value stays",
         {{"A", "x"}, {"A", "y"}, {"B", "y"}},
         "G",
         "H",
         {"Outer 1", "Inner 1", "Detail 1", "InnerFooter 1", "Inner 2", "Detail 2", "InnerFooter 2", "OuterFooter 2",
          "Outer 3", "Inner 3", "Detail 3", "InnerFooter 3", "OuterFooter 3", "Summary 3"}},
        {"two errors in a row are one value; an error and a value differ",
         {{"A", "x"}, {"A", "x"}, {"A", "x"}},
         "1 / ((N - 1) * (N - 2))",
         "",
         {"Outer 1", "Detail 1", "Detail 2", "OuterFooter 2", "Outer 3", "Detail 3", "OuterFooter 3", "Summary 3"}},
        {"a single record", {{"A", "x"}}, "G", "H",
         {"Outer 1", "Inner 1", "Detail 1", "InnerFooter 1", "OuterFooter 1", "Summary 1"}},
    };
    for (const auto& c : cases) {
        GroupedReport r(TwoLevelData(c.records));
        r.group("Outer", c.outer, "OuterFooter");
        if (*c.inner)
            r.group("Inner", c.inner, "InnerFooter");
        r.logRecord(r.report->CreateBand(rbDetail), "Detail");
        r.logRecord(r.report->CreateBand(rbSummary), "Summary");
        r.report->Prepare();
        EXPECT_EQ(r.bandsOnly(), c.expected) << c.what;
        // After the run the record number stays at the last record and does not go one past it.
        EXPECT_EQ(r.report->GetRecordNumber(), int(c.records.size())) << c.what;
    }
}

TEST(RecordLoop, AGroupThatAsksIsReprintedOnEveryNewPage)
{
    GroupedReport r(TwoLevelData({{"A", ""}, {"A", ""}, {"A", ""}, {"B", ""}}));
    TQRGroup* group = r.group("Group", "G", "Footer");
    group->SetReprintOnNewPage(true);
    // The 5 mm header moves the first detail from 100 to 150, and the second starts at 150 + 1200
    // = 1350. On page 2 the footer and the new header add 50 each, so record 4 lands at 150 + 1200
    // + 100 = 1450.
    r.band(rbDetail, "Detail", 120);  // two to a page
    r.report->Prepare();
    EXPECT_EQ(r.bandsOnly(), (Log{"Group 1", "Detail p1 y150", "Detail p1 y1350", "Group 3", "Detail p2 y150",
                                  "Footer 3", "Group 4", "Detail p2 y1450", "Footer 4"}));

    // A footer pushed onto a new page finds its group still running: the header comes again first.
    // (The footer's event comes before the page break its height causes.)
    GroupedReport late(TwoLevelData({{"A", ""}, {"A", ""}, {"A", ""}, {"A", ""}}));
    late.group("Group", "G", "Footer")->SetReprintOnNewPage(true);
    // Two details end at 150 + 2 * 1350 = 2850, which still fits, but the 5 mm footer after them
    // does not and opens page 3.
    late.band(rbDetail, "Detail", 135);
    late.report->Prepare();
    EXPECT_EQ(late.bandsOnly(), (Log{"Group 1", "Detail p1 y150", "Detail p1 y1500", "Group 3", "Detail p2 y150",
                                     "Detail p2 y1500", "Footer 4", "Group 4"}));
    EXPECT_EQ(late.report->QRPrinter()->PageCount(), 3);
}

TEST(RecordLoop, ForcedBreaksStartANewPageOrColumn)
{
    const struct {
        bool columnHeader;
        bool newPage;
        Log expected;
    } cases[] = {
        // With a page open (the title's), the first detail breaks as well.
        {false, false, {"Detail p1 y200 c2", "Detail p2 y100 c1", "Detail p2 y100 c2"}},
        {false, true, {"Detail p2 y100 c1", "Detail p3 y100 c1", "Detail p4 y100 c1"}},
        // Column headers spare the first detail.
        {true, false, {"Detail p1 y300 c1", "Detail p1 y300 c2", "Detail p2 y200 c1"}},
        {true, true, {"Detail p1 y300 c1", "Detail p2 y200 c1", "Detail p3 y200 c1"}},
    };
    // Each case forces either a column or a page, never both. The 10 mm title puts page 1 content
    // at 200, column headers add another 100, and later pages lack the title, so they start 100
    // higher.
    for (const auto& c : cases) {
        LoggedReport r;
        r.report->Page()->SetColumns(2);
        r.band(rbTitle, "Title", 10);
        if (c.columnHeader)
            r.band(rbColumnHeader, "Cols", 10);
        TQRCustomBand* detail = r.band(rbDetail, "Detail", 10);
        int records = 3;
        // Answers yes three times and then no, which gives three details without a data set.
        r.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
        detail->SetForceNewColumn(!c.newPage);
        detail->SetForceNewPage(c.newPage);
        r.report->Prepare();
        Log details;
        for (const std::string& e : r.log) {
            if (e.rfind("Detail", 0) == 0)
                details.push_back(e);
        }
        EXPECT_EQ(details, c.expected) << c.columnHeader << c.newPage;
    }
}

TEST(RecordLoop, PagesInPreviewStopsTheRunOnceThePagesAreMade)
{
    LoggedReport r;
    r.band(rbDetail, "Detail", 100);
    r.band(rbSummary, "Summary", 10);
    int asked = 0;
    r.report->OnNeedData = [&](TObject*, bool& more) { more = ++asked <= 100; };
    r.report->PagesInPreview = 2;
    r.report->Prepare();
    // Two 100 mm details to a page; the run stops once it has begun a third page.
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 3);
    // Stopping for the preview still prints the summary, right below the fifth detail at 100 +
    // 1000 = 1100; Cancel, in the next test, leaves it out.
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "Summary p3 y1100"), 1);
    EXPECT_EQ(asked, 6) << "the fifth record began page 3; the loop stopped before printing the sixth";
}

TEST(RecordLoop, CancelStopsTheLoopAtTheNextRecordAndAbortsTheDocument)
{
    GroupedReport r(GroupData({"A", "A", "A", "A", "A"}));
    r.group("Group", "G", "Footer");
    TQRCustomBand* detail = r.report->CreateBand(rbDetail);
    // Cancels from inside the second record's handler, so that record is logged and the third is
    // never reached.
    detail->BeforePrint = [&](TQRCustomBand*, bool&) {
        r.log.push_back("Detail " + std::to_string(r.data->RecNo() + 1));
        if (r.data->RecNo() == 1)
            r.report->Cancel();
    };
    r.logRecord(r.report->CreateBand(rbSummary), "Summary");
    r.report->Prepare();
    EXPECT_EQ(r.bandsOnly(), (Log{"Group 1", "Detail 1", "Detail 2"})) << "no footer and no summary";
    EXPECT_TRUE(r.report->Available());
    EXPECT_TRUE(r.report->QRPrinter()->Cancelled());
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 1) << "stored pages keep the page that was open";

    // The next run starts afresh.
    detail->BeforePrint = nullptr;
    // With the cancelling handler gone, nothing stops the second run. The test does not reset the
    // cancelled state itself, so Prepare has to.
    r.log.clear();
    r.report->Prepare();
    EXPECT_FALSE(r.report->Cancelled());
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 1);
}

TEST(RecordLoop, ARunNoWindowFollowsStillLetsMessagesRunWhileItTakesTime)
{
    // Twenty slow records with nothing shown: a message posted at the first is handled while the
    // run goes on, not only once it has ended.
    GroupedReport r(GroupData(std::vector<const char*>(20, "A")));
    TQRCustomBand* detail = r.report->CreateBand(rbDetail);
    bool handled = false;
    int handledAt = 0;
    detail->BeforePrint = [&](TQRCustomBand*, bool&) {
        const int record = r.data->RecNo() + 1;
        // The timer can fire only when the run lets messages through, so the flag is still false
        // at record 1 and the earliest possible handledAt is 2.
        if (record == 1)
            QTimer::singleShot(0, [&] { handled = true; });
        if (handled && handledAt == 0)
            handledAt = record;
        // Makes the run last at least 60 ms. For the limit of record 10, messages must be let
        // through within the first nine records, about 27 ms of sleeping.
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    };
    r.report->Prepare();
    EXPECT_TRUE(handled);
    // A message handled only after the loop would leave handledAt at 0 and fail here, even though
    // handled is true.
    EXPECT_GT(handledAt, 1);
    EXPECT_LE(handledAt, 10);
}

TEST(RecordLoop, AReportForgetsADataSetThatGoes)
{
    LoggedReport r;
    r.band(rbDetail, "Detail", 10);
    auto data = GroupData({"A", "B"});
    r.report->SetDataSet(data.get());
    data.reset();
    EXPECT_EQ(r.report->DataSet(), nullptr);
    r.report->Prepare();  // runs as a report without data (its detail once), not on a freed data set
    EXPECT_EQ(std::count_if(r.log.begin(), r.log.end(), [](const std::string& e) { return e.rfind("Detail", 0) == 0; }),
              1);
}

TEST(RecordLoop, CountingTheRecordsDuringARunKeepsTheCurrentOne)
{
    GroupedReport r(GroupData({"A", "A", "B", "B"}));
    TQRCustomBand* detail = r.report->CreateBand(rbDetail);
    std::vector<int> seen;
    detail->BeforePrint = [&](TQRCustomBand*, bool&) {
        // Asked at each record, since counting could move the data set; the list in seen would
        // then repeat or skip records.
        EXPECT_EQ(r.report->GetRecordCount(), 4);
        seen.push_back(r.data->RecNo() + 1);
    };
    r.report->Prepare();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4})) << "a count asked at a record does not send the loop back";
}
