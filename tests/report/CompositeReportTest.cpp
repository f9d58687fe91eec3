/*
 * Runs three small reports through a composite report and checks the document they share, the
 * events on the way and the state each member is left in. ThreeReports builds the members and a
 * log of band name, page and position, and hands the members over in OnAddReports, so their order
 * there is the order of the run. Each member draws its records from a counter that a run uses up,
 * so a test that needs detail bands in a second run fills the counters again. Beyond the plain
 * run, the tests cover no members, an export, a closed preview and a member that throws.
 */
#include "RunSupport.h"

#include "report/core/QRCompositeReport.h"

#include <gtest/gtest.h>

namespace {

using Log = std::vector<std::string>;

// Three reports on one form, each a title and a detail band of its own that log where they
// print, and a composite report that runs them in order.
struct ThreeReports {
    ScopedFakePrinters none;
    TForm form{nullptr};
    std::vector<std::string> log;
    TRororAvu* members[3];
    int records[3] = {0, 0, 0};
    // Declared after the form, so it is destroyed while the form that owns it still exists.
    TQRCompositeReport composite{&form};
    std::vector<std::string> finished;

    ThreeReports()
    {
        for (int i = 0; i < 3; ++i) {
            auto* report = new TRororAvu(&form);
            report->SetParent(&form);
            report->SetUnits(TQRUnit::MM);
            report->ShowProgress = false;
            const std::string n = std::to_string(i + 1);
            logged(report->CreateBand(rbTitle), ("Title" + n).c_str(), 20);
            logged(report->CreateBand(rbDetail), ("Detail" + n).c_str(), 100);
            records[i] = 2;
            // Tests the count and then lowers it: 2 gives true, true, false and leaves -1.
            report->OnNeedData = [this, i](TObject*, bool& more) { more = records[i]-- > 0; };
            members[i] = report;
        }
        composite.OnAddReports = [this](TObject*) {
            for (TRororAvu* m : members)
                composite.Reports().push_back(m);
        };
        // Called when a member ends as well as when the composite does, so the sender is what
        // tells them apart.
        composite.OnFinished = [this](TObject* sender) {
            finished.push_back(sender == &composite ? "composite" : "member");
        };
    }
    void logged(TQRCustomBand* band, const char* name, Extended heightMM)
    {
        band->SetName(QString::fromLatin1(name));
        band->Size()->SetValue(TQRBandValue::Length, heightMM);
        (new PositionLogger(&form, &log, name))->SetParent(band);
    }
};

} // namespace

// A title takes 200 units and a detail 1000, so a member with two records takes 2200 and ends at
// 2300 on a fresh page. The third title still fits there, but its detail does not and opens page
// 3.
TEST(CompositeReport, MembersRunIntoOneDocumentEachGoingOnWhereTheLastStopped)
{
    ThreeReports r;
    r.members[1]->StartNewPageInComposite = true;
    r.composite.Prepare();
    // The second member asked for a page of its own; the third goes on below it.
    EXPECT_EQ(r.log, (Log{"Title1 p1 y100", "Detail1 p1 y300", "Detail1 p1 y1300", "Title2 p2 y100",
                          "Detail2 p2 y300", "Detail2 p2 y1300", "Title3 p2 y2300", "Detail3 p3 y100",
                          "Detail3 p3 y1100"}));
    ASSERT_TRUE(r.composite.QRPrinter());
    EXPECT_EQ(r.composite.QRPrinter()->PageCount(), 3);
    EXPECT_EQ(r.composite.PageCount(), 3);
    EXPECT_EQ(r.finished, (Log{"member", "member", "member", "composite"}));
    for (TRororAvu* m : r.members) {
        EXPECT_EQ(m->QRPrinter(), nullptr) << "each member gets back the device it held";
        EXPECT_TRUE(m->Available());
    }
    // The first member measured the document in native units and keeps them.
    EXPECT_EQ(r.members[0]->Units(), TQRUnit::Native);
    EXPECT_EQ(r.members[1]->Units(), TQRUnit::MM);
}

// Prepare, an export and a preview are each tried, and none may print a band, reach the filter or
// count a page.
TEST(CompositeReport, WithoutMembersNothingRuns)
{
    ThreeReports r;
    r.composite.OnAddReports = nullptr;
    RecordingFilter filter;
    r.composite.Prepare();
    r.composite.ExportToFilter(&filter);
    r.composite.Preview();
    EXPECT_EQ(r.log, Log{});
    EXPECT_EQ(filter.log, QStringList());
    EXPECT_EQ(r.composite.PageCount(), 0);
}

// An export leaves its filter with each member; the next composite run clears it before the
// member runs, so a filter freed since is never asked.
TEST(CompositeReport, ARunAfterAnExportForgetsTheMembersFilter)
{
    ThreeReports r;
    {
        RecordingFilter filter;
        r.composite.ExportToFilter(&filter);
        ASSERT_EQ(r.members[2]->ExportFilter(), &filter);
    }
    for (int& left : r.records)
        left = 2;
    std::vector<const TQRExportFilter*> seen;
    // Looks at each member just before it runs. The pointers are only compared, never followed, as
    // the filter is already gone.
    r.composite.OnStartReport = [&](TObject*, TObject* member, int) {
        seen.push_back(static_cast<TCustomRororAvu*>(member)->ExportFilter());
    };
    r.composite.Prepare();
    EXPECT_EQ(seen, (std::vector<const TQRExportFilter*>{nullptr, nullptr, nullptr}));
    EXPECT_GT(r.composite.PageCount(), 0);
}

TEST(CompositeReport, ClosingThePreviewDuringTheSecondMemberEndsTheRun)
{
    ThreeReports r;
    r.members[1]->OnNeedData = [&](TObject*, bool& more) {
        more = r.records[1]-- > 0;
        // True on the second call, where more is true as well. The second detail is still missing
        // from the log below, so the close wins over the pending record.
        if (r.records[1] == 0)
            r.composite.CMPreviewClose();  // the preview's close arrives while the second runs
    };
    r.composite.Prepare();
    EXPECT_EQ(r.log, (Log{"Title1 p1 y100", "Detail1 p1 y300", "Detail1 p1 y1300", "Title2 p1 y2300",
                          "Detail2 p2 y100"}));
    EXPECT_EQ(r.composite.QRPrinter(), nullptr) << "the cancelled document went";
    // The member that was cut short reports no end, and the third never starts.
    EXPECT_EQ(r.finished, (Log{"member", "composite"}));
    EXPECT_FALSE(r.composite.Generating());
    for (TRororAvu* m : r.members)
        EXPECT_TRUE(m->Available());

    // And it runs again.
    r.log.clear();
    r.members[1]->OnNeedData = [&](TObject*, bool& more) { more = r.records[1]-- > 0; };
    // One record each takes 1200 units a member. Two members end at 2500 and the third title at
    // 2700, so only the last detail needs page 2.
    for (int& n : r.records)
        n = 1;
    r.composite.Prepare();
    EXPECT_EQ(r.composite.QRPrinter()->PageCount(), 2);
}

// The exception has to reach the caller of Prepare, and still each member must come back without a
// device and available, with the failing one back in its own units.
TEST(CompositeReport, AFailingMemberEndsTheRunCleanly)
{
    ThreeReports r;
    r.members[1]->OnNeedData = [&](TObject*, bool&) { throw Exception(QStringLiteral("no data")); };
    EXPECT_THROW(r.composite.Prepare(), Exception);
    EXPECT_EQ(r.composite.QRPrinter(), nullptr);
    EXPECT_FALSE(r.composite.Generating());
    for (TRororAvu* m : r.members) {
        EXPECT_EQ(m->QRPrinter(), nullptr);
        EXPECT_TRUE(m->Available());
    }
    EXPECT_EQ(r.members[1]->Units(), TQRUnit::MM);
}

TEST(CompositeReport, ItsOwnDevicesTakeTheCompositesPrinterChoiceAndMemoryLimit)
{
    ThreeReports r;
    r.composite.PrinterSettings()->FUseStandardPrinter = true;
    r.composite.PrinterSettings()->FMemoryLimit = 5000;
    // What the device running each member holds, for Prepare and for an export.
    std::vector<std::pair<bool, int>> seen;
    // Asks the composite for its device while a member is starting, which is when the shared
    // device is in place.
    r.composite.OnStartReport = [&](TObject*, TObject*, int) {
        TQRPrinter* device = r.composite.QRPrinter();
        seen.emplace_back(device->aPrinter == Printer(), device->aPrinterSettings->FmemoryLimit);
    };
    r.composite.Prepare();
    for (int& n : r.records)
        n = 2;
    RecordingFilter filter;
    r.composite.ExportToFilter(&filter);
    // Three members in each of two runs give six equal entries.
    const std::vector<std::pair<bool, int>> expected(6, {true, 5000});
    EXPECT_EQ(seen, expected);
}
