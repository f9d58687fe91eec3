/*
 * Runs small reports, most of them fed by a counter in OnNeedData, and compares what happened with
 * the expected lists. Each test adds bands to a LoggedReport, sets the handlers it needs and calls
 * Prepare or ExportToFilter; the report's events collect in its `log`, a filter's calls in the
 * filter's own. In a band entry p is the page, y the top in tenths of a millimetre and c the
 * column, so A4 with margins of 10 mm runs from 100 to 2870. Handlers must be set before the call,
 * because the whole run happens inside it.
 */
#include "RunSupport.h"

#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// A filter that says it has no page bottom.
class StreamingFilter : public RecordingFilter {
public:
    // With this answer the run does not start a new page for lack of room, however many bands
    // follow.
    bool GetStreaming() override { return true; }
};

} // namespace

// The rectangle is the title band at 96 pixels per inch: the margin of 100 native units gives
// 37.8, so 38, and the 1900 units between the margins give 718.
TEST(ReportRun, ATitleOnlyReportGivesTheFilterItsCallsInOrder)
{
    for (bool printIfEmpty : {true, false}) {
        LoggedReport r;
        r.band(rbTitle, "Title", 20);
        r.report->SetPrintIfEmpty(printIfEmpty);
        RecordingFilter filter;
        r.report->ExportToFilter(&filter);
        // The filter gets an EndPage before its first NewPage, and gets it even when nothing
        // prints, so a filter must accept one with no page open.
        const QStringList expected = printIfEmpty
                                         ? QStringList{"Start 2100 2970", "EndPage", "NewPage",
                                                       "graphic 38,38 rect 38,38,718,75 penclear 000000 brushsolid #ffffff",
                                                       "EndPage", "Finish"}
                                         : QStringList{"Start 2100 2970", "EndPage", "Finish"};
        EXPECT_EQ(filter.log, expected) << printIfEmpty;
        const Log events = printIfEmpty ? Log{"BeforePrint", "StartPage 1", "Title p1 y100", "EndPage 1"}
                                        : Log{"BeforePrint"};
        EXPECT_EQ(r.log, events) << printIfEmpty;
        EXPECT_EQ(r.report->Units(), TQRUnit::MM) << "units are back";
        EXPECT_TRUE(r.report->Available());
        EXPECT_EQ(r.report->Zoom(), 100) << "an export runs at 100 percent";
    }
}

TEST(ReportRun, TheApplicationsRunAskForDataBeforeTheFirstPage)
{
    LoggedReport r;
    r.band(rbTitle, "Title", 20);
    int asked = 0;
    // The handler leaves `more` as it comes: true on the first call, so the title prints, and
    // false on the second, which ends the run.
    r.report->OnNeedData = [&](TObject* sender, bool& more) {
        EXPECT_EQ(sender, r.report);
        r.log.push_back(std::string("NeedData ") + (more ? "true" : "false"));
        ++asked;
    };
    r.report->Prepare();
    EXPECT_EQ(r.log, (Log{"BeforePrint", "NeedData true", "StartPage 1", "Title p1 y100", "NeedData false",
                          "EndPage 1"}));
    ASSERT_TRUE(r.report->QRPrinter());
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 1);
    EXPECT_TRUE(r.report->QRPrinter()->ReportLoaded());
    EXPECT_EQ(r.report->QRPrinter()->Status(), mpFinished);

    // A first answer of false prints nothing at all.
    r.log.clear();
    r.report->OnNeedData = [&](TObject*, bool& more) { more = false; };
    r.report->Prepare();
    EXPECT_EQ(r.log, (Log{"BeforePrint"}));
    // The run leaves a device without pages here, not a null one.
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 0);
}

// The refusal comes through `print`, before any data is asked for. Units and device must be left
// as if no run had been tried.
TEST(ReportRun, ARefusedRunDoesNothingElse)
{
    LoggedReport r;
    r.band(rbTitle, "Title", 20);
    r.report->BeforePrint = [&](TCustomRororAvu*, bool& print) {
        r.log.push_back("BeforePrint");
        print = false;
    };
    r.report->OnNeedData = [&](TObject*, bool&) { r.log.push_back("NeedData"); };
    r.report->Prepare();
    EXPECT_EQ(r.log, (Log{"BeforePrint"}));
    EXPECT_EQ(r.report->Units(), TQRUnit::MM);
    EXPECT_EQ(r.report->QRPrinter()->Status(), mpReady) << "no document was begun";
}

// In the first case the details cover 200 to 2200; a third would end at 3200, past the footer's
// top at 2770 (2870 less 100). In the second, page 1 has no header, so its details start at 100,
// and page 2, being the last, has no footer.
TEST(ReportRun, PageHeadersAndFootersFollowTheOptions)
{
    const struct {
        TQRReportOptions options;
        Log expected;
    } cases[] = {
        {{FirstPageHeader, LastPageFooter},
         {"Header p1 y100", "Detail p1 y200", "Detail p1 y1200", "Footer p1 y2770", "Header p2 y100",
          "Detail p2 y200", "Footer p2 y2770"}},
        {{}, {"Detail p1 y100", "Detail p1 y1100", "Footer p1 y2770", "Header p2 y100", "Detail p2 y200"}},
    };
    for (const auto& c : cases) {
        LoggedReport r;
        r.band(rbPageHeader, "Header", 10);
        r.band(rbDetail, "Detail", 100);
        r.band(rbPageFooter, "Footer", 10);
        r.report->Options = c.options;
        int records = 3;
        // The count is tested before it is lowered, so 3 gives three records and then false.
        r.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
        r.report->Page()->SetValue(TQRPageValue::Length, 0);  // not a custom paper: ignored
        // Two details of 100 mm fit on A4 below a 10 mm header, the third does not.
        r.report->Prepare();
        Log bands;
        for (const std::string& e : r.log) {
            if (e.rfind("Header", 0) == 0 || e.rfind("Detail", 0) == 0 || e.rfind("Footer", 0) == 0)
                bands.push_back(e);
        }
        EXPECT_EQ(bands, c.expected);
    }
}

TEST(ReportRun, TwoColumnsUnderATitle)
{
    LoggedReport r;
    r.report->Page()->SetColumns(2);
    r.band(rbTitle, "Title", 50);
    r.band(rbColumnHeader, "Cols", 10);
    r.band(rbDetail, "Detail", 120);
    int records = 5;
    r.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
    r.report->Prepare();
    Log bands;
    for (const std::string& e : r.log) {
        // Only band entries stay, in the order printed, which shows how columns fill before pages.
        if (e.rfind("StartPage", 0) != 0 && e.rfind("EndPage", 0) != 0 && e != "BeforePrint")
            bands.push_back(e);
    }
    // A4 ends at 2870 inside its margin: one 120 mm detail fits under the title, two on a bare page.
    // Column 2 of page 1 starts below the title (100 + 500); every column repeats its header.
    EXPECT_EQ(bands, (Log{"Title p1 y100 c1", "Cols p1 y600 c1", "Detail p1 y700 c1", "Cols p1 y600 c2",
                          "Detail p1 y700 c2", "Cols p2 y100 c1", "Detail p2 y200 c1", "Detail p2 y1400 c1",
                          "Cols p2 y100 c2", "Detail p2 y200 c2"}));
}

// Without streaming only two details would fit on an A4 page, so ten of them would need five
// pages.
TEST(ReportRun, AStreamingFilterGetsOnePageAndNoMarginsLeftWithoutRoom)
{
    LoggedReport r;
    r.band(rbDetail, "Detail", 100);
    int records = 10;
    r.report->OnNeedData = [&](TObject*, bool& more) { more = records-- > 0; };
    StreamingFilter filter;
    r.report->ExportToFilter(&filter);
    EXPECT_EQ(filter.log.count(QStringLiteral("NewPage")), 1) << "ten details of 100 mm, no page bottom";

    // Margins that leave no room are dropped.
    LoggedReport tight;
    tight.band(rbTitle, "Title", 5);
    // Together the margins take 250 mm of a page 210 mm wide. Both then become 0, not just the one
    // set last.
    tight.report->Page()->SetValue(TQRPageValue::LeftMargin, 150);
    tight.report->Page()->SetValue(TQRPageValue::RightMargin, 100);
    tight.report->Prepare();
    EXPECT_DOUBLE_EQ(double(tight.report->Page()->LeftMargin()), 0);
    EXPECT_DOUBLE_EQ(double(tight.report->Page()->RightMargin()), 0);
}

TEST(ReportRun, AnExceptionEndsTheRunCleanlyAndTheReportRunsAgain)
{
    LoggedReport r;
    r.band(rbDetail, "Detail", 10);
    int record = 0;
    // Each page holds 27 details of 10 mm, so the 57th request comes after 56 details, with the
    // third page open. The failure therefore hits a run that has finished pages behind it and one
    // unfinished.
    r.report->OnNeedData = [&](TObject*, bool& more) {
        if (++record == 57)
            throw Exception(QStringLiteral("the data went away"));
        more = true;
    };
    EXPECT_THROW(r.report->Prepare(), Exception);
    EXPECT_EQ(r.report->QRPrinter(), nullptr) << "no device of a failed run is kept";
    EXPECT_EQ(r.report->Units(), TQRUnit::MM);
    EXPECT_TRUE(r.report->Available());
    // Both handlers count in the same variable, so it must restart. The new handler answers true
    // twice, then false: two details on one page.
    record = 0;
    r.report->OnNeedData = [&](TObject*, bool& more) { more = ++record < 3; };
    r.report->Prepare();
    EXPECT_EQ(r.report->QRPrinter()->PageCount(), 1);
}
