/*
 * Checks how a report prints one band: the order of events, child bands and controls, when it
 * breaks to a new column or page, how far the position moves, and what reaches a stored page, a
 * printer or an export. The report and the test controls write to one shared log, so a single list
 * shows bands, breaks and prints in their true order. Most tests begin the run, open the first
 * page and clear the log before calling PrintBand, so only its own effects are compared. Positions
 * are native units, ten to the millimetre, starting at the 100 unit top margin.
 */
#include "DeviceTestSupport.h"
#include "RecordingCanvas.h"
#include "ReportOnForm.h"
#include "TestReport.h"

#include "platform/gui/Forms.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A control that needs `passes` more columns before it finishes, grows its band by `grow`
// native units each print, and logs its prints and notices.
class Stubborn : public TQRPrintable {
public:
    // The log is borrowed and must outlive the control's last print or notice; here it is the
    // report's own.
    Stubborn(TComponent* owner, std::vector<std::string>* log) : TQRPrintable(owner), log_(log) {}
    // Counts down once a print and goes on below zero: 2 gives unfinished, unfinished, finished,
    // and later prints finish at once.
    int passes = 0;
    Extended grow = 0;
    void Print(int OfsX, int OfsY) override
    {
        log_->push_back("print " + Name().toStdString() + " at " + std::to_string(OfsY));
        // The cast is unchecked, so a Stubborn has to be parented directly to a band.
        auto* band = static_cast<TQRCustomBand*>(Parent());
        // The band may grow even in a pass that ends unfinished, which is how a test tells a
        // control that makes progress from one that is stuck.
        if (grow > 0) {
            Extended expanded = 0;
            bool has = false;
            band->ExpandBand(grow, expanded, has);
        }
        // Tested before the decrement, so a control left at 0 passes finishes in its first print.
        SetPrintFinished(passes <= 0);
        --passes;
        TQRPrintable::Print(OfsX, OfsY);
    }
    void QRNotification(TObject* sender, TQRNotifyOperation operation) override
    {
        if (operation == qrMasterDataAdvance)
            log_->push_back("advance " + Name().toStdString());
        TQRPrintable::QRNotification(sender, operation);
    }

private:
    std::vector<std::string>* log_;
};

// A report on a form with bands made in millimetres, run on stored pages.
struct BandRun : ReportOnForm<> {
    // Makes a control 1 mm down and 5 mm high, small enough for the 10 mm bands used here, and
    // joins it to the report's log.
    Stubborn* control(TQRCustomBand* band, const char* name)
    {
        auto* c = new Stubborn(&form, &report->log);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(band);
        c->Size()->SetValue(TQRSizeValue::Top, 1);
        c->Size()->SetValue(TQRSizeValue::Height, 5);
        return c;
    }
};

} // namespace

// The handler clears print, so neither the title's control nor its 20 mm show up and AfterPrint is
// told false. The child band still prints in its own right and moves the position by its 10 mm,
// 100 units.
TEST(BandPrint, ABandItsEventsRefuseDoesNotAdvanceButItsChildrenAfterStillPrint)
{
    BandRun r;
    TQRBand* title = r.addBand(rbTitle, "Title", 20);
    title->SetHasChild(true);
    TQRChildBand* child = title->ChildBand();
    child->SetName(QStringLiteral("After"));
    child->Size()->SetValue(TQRBandValue::Length, 10);
    std::vector<std::string> events;
    title->BeforePrint = [&](TQRCustomBand*, bool& print) {
        events.push_back("before");
        print = false;
    };
    title->AfterPrint = [&](TQRCustomBand*, bool printed) { events.push_back(printed ? "after true" : "after false"); };
    r.control(title, "InTitle");
    r.report->BeginRun();
    r.report->OpenFirstPage();
    // Opening the page writes lines of its own; dropping them leaves only what PrintBand logs.
    r.report->log.clear();
    const int y = r.report->CurrentY();
    r.report->PrintBand(title);
    EXPECT_EQ(events, (std::vector<std::string>{"before", "after false"}));
    EXPECT_EQ(r.report->log, (std::vector<std::string>{"band Title", "band After"}));
    EXPECT_EQ(r.report->CurrentY(), y + 100) << "only the child advanced the position";
    r.report->EndRun();
}

// The parent's line comes first in each case because it is logged before any child is printed.
// With cboBeforeAndAfter the same child prints twice, but only the first print pushes C down: 100
// + 50 = 150.
TEST(BandPrint, ChildBandsPrintBeforeAndAfterTheirParent)
{
    const struct {
        TCBPrintOrder order;
        std::vector<std::string> log;
    } cases[] = {
        // A child printed first moves its parent down by its 5 mm.
        {cboBeforeParent, {"band Parent", "band Child", "print C at 150"}},
        {cboAfterParent, {"band Parent", "print C at 100", "band Child"}},
        {cboBeforeAndAfter, {"band Parent", "band Child", "print C at 150", "band Child"}},
    };
    for (const auto& c : cases) {
        // A fresh report for each case starts again at 100 with no child left over from the case
        // before.
        BandRun r;
        TQRBand* parent = r.addBand(rbDetail, "Parent", 10);
        r.control(parent, "C");
        parent->SetHasChild(true);
        TQRChildBand* child = parent->ChildBand();
        child->SetName(QStringLiteral("Child"));
        child->Size()->SetValue(TQRBandValue::Length, 5);
        child->SetPrintOrder(c.order);
        r.report->BeginRun();
        r.report->OpenFirstPage();
        r.report->log.clear();
        r.report->PrintBand(parent);
        EXPECT_EQ(r.report->log, c.log) << c.order;
        r.report->EndRun();
    }
}

// A page forced on an open page logs only its headers, while a forced column with no further
// column to go to logs column and page, the same pair that the space check gives. The summary's
// ForceNewPage has no effect here, because no second record has been read.
TEST(BandPrint, ForcedBreaksAsTheBandTypeAndTheRunSay)
{
    const struct {
        const char* name;
        TQRBandType type;
        bool forcePage, forceColumn;
        bool openPage;
        std::vector<std::string> log;
    } cases[] = {
        // A detail band forces no page while the report has none: the space check opens it.
        {"detail before any page", rbDetail, true, false, false, {"band B", "column", "page", "print C at 100"}},
        {"detail on a page", rbDetail, true, false, true, {"band B", "page headers", "print C at 100"}},
        {"detail column break", rbDetail, false, true, true, {"band B", "column", "page", "print C at 100"}},
        // Other kinds break only after the second record; before it the space check runs.
        {"summary first record", rbSummary, true, false, true, {"band B", "print C at 100"}},
    };
    for (const auto& c : cases) {
        BandRun r;
        TQRBand* band = r.addBand(c.type, "B", 10);
        band->SetForceNewPage(c.forcePage);
        band->SetForceNewColumn(c.forceColumn);
        r.control(band, "C");
        r.report->BeginRun();
        // Left closed in the first case, so that PrintBand has to open the page itself.
        if (c.openPage)
            r.report->OpenFirstPage();
        r.report->log.clear();
        r.report->PrintBand(band);
        EXPECT_EQ(r.report->log, c.log) << c.name;
        r.report->EndRun();
    }
}

// A 10 mm band needs 100 units, so 100 left is enough and 99 is not. The last two cases have less
// room than the band needs and still stay where they are.
TEST(BandPrint, SpaceChecks)
{
    const struct {
        const char* name;
        Extended heightMM;
        int space;
        bool continuous;
        std::vector<std::string> log;
    } cases[] = {
        {"fits", 10, 100, false, {"band B", "print C at 100"}},
        {"does not fit", 10, 99, false, {"band B", "column", "page", "print C at 100"}},
        // A band taller than a whole page never breaks for room it cannot have.
        {"taller than the page", 290, 50, false, {"band B", "print C at 100"}},
        {"continuous paper", 10, 50, true, {"band B", "print C at 100"}},
    };
    for (const auto& c : cases) {
        BandRun r;
        TQRBand* band = r.addBand(rbDetail, "B", c.heightMM);
        r.control(band, "C");
        r.report->Page()->Continuous = c.continuous;
        r.report->BeginRun();
        r.report->OpenFirstPage();
        r.report->log.clear();
        // Sets the room the report says is left, which reaches the exact limit without printing a
        // page full first.
        r.report->space = c.space;
        r.report->PrintBand(band);
        EXPECT_EQ(r.report->log, c.log) << c.name;
        r.report->EndRun();
    }
}

// Two starts with 2 passes, so it prints in columns 1, 2 and 3, each time at the top margin, while
// Done prints in the first column only. The second half prints the same band again with a control
// that makes no progress.
TEST(BandPrint, ControlsThatNeedMoreColumnsAndOneThatNeverFinishes)
{
    BandRun r;
    r.report->Page()->SetColumns(3);
    TQRBand* band = r.addBand(rbDetail, "B", 10);
    Stubborn* twoMore = r.control(band, "Two");
    Stubborn* done = r.control(band, "Done");
    twoMore->passes = 2;
    twoMore->grow = 0;
    r.report->BeginRun();
    r.report->OpenFirstPage();
    r.report->log.clear();
    // The memo-like control prints at the top of two more columns; the finished one does not.
    twoMore->grow = 5;  // prints something each time, so each pass makes progress
    r.report->PrintBand(band);
    EXPECT_EQ(r.report->log, (std::vector<std::string>{"band B", "print Two at 100", "print Done at 100", "column",
                                                       "print Two at 100", "column", "print Two at 100"}));
    EXPECT_EQ(r.report->CurrentColumn(), 3);
    EXPECT_TRUE(done->PrintFinished());

    // One that never finishes and prints nothing is given up after a fresh column.
    Stubborn* forever = r.control(band, "Forever");
    // Two's passes have fallen to -1, so it now finishes at once and Forever alone holds the band
    // up. This print starts at 205: the top margin, the 100 unit band and the 5 it grew in column
    // 3. Growth in the earlier columns does not add up.
    forever->passes = 1000000;
    r.report->log.clear();
    // Ample room keeps the space check quiet, so the column and page in the log are due to
    // Forever. The band was in the last of three columns, hence the new page.
    r.report->space = 100000;
    r.report->PrintBand(band);
    EXPECT_EQ(r.report->log, (std::vector<std::string>{"band B", "print Two at 205", "print Done at 205",
                                                       "print Forever at 205", "column", "page",
                                                       "print Forever at 100"}));
    // Forever set its own flag to false in its last print, so a true here shows that the band gave
    // up on it.
    EXPECT_TRUE(forever->PrintFinished());
    r.report->EndRun();
}

TEST(BandPrint, KeepOnOnePageAndSummaryInColumns)
{
    {
        BandRun r;
        TQRBand* band = r.addBand(rbDetail, "B", 10);
        band->SetKeepOnOnePage(true);
        r.control(band, "C");
        r.report->BeginRun();
        r.report->OpenFirstPage();
        r.report->log.clear();
        r.report->space = 100;  // exactly the band: it stays
        r.report->PrintBand(band);
        EXPECT_EQ(r.report->log, (std::vector<std::string>{"band B", "print C at 100"}));
        r.report->EndRun();
    }
    BandRun r;
    r.report->Page()->SetColumns(3);
    r.report->Page()->SetValue(TQRPageValue::ColumnSpace, 15);  // 15 mm between columns
    TQRBand* summary = r.addBand(rbSummary, "S", 10);
    r.report->BeginRun();
    r.report->OpenFirstPage();
    r.report->NewColumn();  // the second column
    r.report->PrintBand(summary);
    // One column is (2100 - 200 - 2 x 150) / 3 = 533.33 wide; the second starts at
    // 100 + 533.33 + 150 = 783.33.
    EXPECT_NEAR(double(summary->Size()->Width()), 533.333, 0.001);
    // CurrentX gives whole units, so 783.33 reads as 783.
    EXPECT_EQ(r.report->CurrentX(), 783);
    r.report->EndRun();
}

// Client is both a control on the band and a client of the controller the band notifies, so one
// log shows both effects: no print line, as the band is disabled, but still one advance line. The
// position stays where it was.
TEST(BandPrint, ADisabledBandStillAdvancesItsControllersClients)
{
    BandRun r;
    TQRBand* band = r.addBand(rbDetail, "B", 10);
    Stubborn* client = r.control(band, "Client");
    band->SetNotifyController(r.report->Controller());
    r.report->Controller()->AddNotifyClient(client);
    band->SetEnabled(false);
    r.report->BeginRun();
    r.report->OpenFirstPage();
    r.report->log.clear();
    const int y = r.report->CurrentY();
    r.report->PrintBand(band);
    EXPECT_EQ(r.report->log, (std::vector<std::string>{"band B", "advance Client"}));
    EXPECT_EQ(r.report->CurrentY(), y);
    r.report->EndRun();
}

// Runs the same band on a stored page and on a fake 600 dpi printer. The expected rectangle goes
// through the device's own XPos and YPos, so one set of checks serves both resolutions.
TEST(BandPrint, ABandOnAStoredPageAndOnA600DpiPrinter)
{
    for (bool printer : {false, true}) {
        ScopedFakePrinters printers({OfficePrinter(600)});
        TForm form(nullptr);
        auto* report = new TestReport(&form);
        report->SetParent(&form);
        report->SetUnits(TQRUnit::MM);
        TQRBand* band = report->CreateBand(rbTitle);
        band->SetName(QStringLiteral("B"));
        band->Size()->SetValue(TQRBandValue::Length, 20);
        // TColor keeps blue in its high byte, so 0x00C0C0 is blue 0, green C0 and red C0, as the
        // pixel check below expects.
        band->SetColor(TColor(0x00C0C0));  // olive-yellow background
        band->Frame()->SetDrawBottom(true);
        band->Frame()->SetWidth(2);
        auto* grow = new Stubborn(&form, &report->log);
        grow->SetParent(band);
        grow->grow = 100;  // the control makes the band 10 mm taller
        auto* rule = new TQRShape(&form);
        rule->SetParent(band);
        rule->SetShape(qrsVertLine);
        rule->SetTag(1000);
        rule->Size()->SetValue(TQRSizeValue::Left, 50);
        rule->Size()->SetValue(TQRSizeValue::Width, 2);
        rule->Pen()->SetWidth(3);
        auto device = std::make_unique<TQRPrinter>(report);
        if (printer)
            device->SetDestination(qrdPrinter);
        // The move leaves the local pointer empty, so the device is reached through the report
        // from here on. P is still used after EndRun, which relies on the report keeping the
        // device that long.
        report->BeginRun(std::move(device));
        report->OpenFirstPage();
        TQRPrinter* P = report->QRPrinter();
        report->PrintBand(band);
        // The band is 20 mm plus the 10 mm it grew, from the top margin: the position advances 30 mm.
        EXPECT_EQ(report->CurrentY(), 100 + 300);
        // The width is 210 mm less two 10 mm margins, 1900 units. The bottom lies one unit beyond
        // the 300 the band takes up.
        const TRect expected = Rect(P->XPos(100), P->YPos(100), P->XPos(100 + 1900), P->YPos(100 + 300 + 1));
        EXPECT_EQ(band->BandFrameRect, expected) << printer;
        report->EndRun();
        QImage page;
        int scale = 1;
        if (printer) {
            const auto& jobs = ScopedFakePrinters::Of(P->aPrinter)->Jobs();
            ASSERT_EQ(jobs.size(), 1u);
            page = RenderPage(*jobs[0].pictures[0], 4800, 1200);
            scale = 1;
        } else {
            page = PlayPage(*P->GetPage(1));
        }
        (void)scale;
        // Background inside the band, white above it; the bottom side 2 points thick at the
        // band's grown bottom; the full-height rule at the middle of the shape (51 mm from the
        // band's left, on a 10 mm margin).
        const int inside = (expected.Top + expected.Bottom) / 2;
        // Sampled halfway down and 5 pixels in, clear of the bottom side and of the rule.
        EXPECT_EQ(page.pixel(expected.Left + 5, inside), qRgb(0xC0, 0xC0, 0x00)) << printer;
        EXPECT_EQ(page.pixel(expected.Left + 5, expected.Top - 2), qRgb(255, 255, 255)) << printer;
        EXPECT_TRUE(IsDark(page, expected.Left + 5, expected.Bottom - 2)) << printer;
        // Scales the middle of the shape from the band's own width to the device's. 51 mm of 190
        // mm on the stored page is about 193 of 718 pixels, which with the left edge at 38 gives a
        // column near 231.
        const int ruleX = QRRound(Extended(expected.Width()) * (rule->Left() + rule->Width() / 2) / band->Width()) +
                          expected.Left;
        EXPECT_TRUE(IsDark(page, ruleX, expected.Top + 2)) << printer;
        // Dark this close to the grown bottom means that the rule followed the band's extra 10 mm
        // and did not stop at the designed height.
        EXPECT_TRUE(IsDark(page, ruleX, expected.Bottom - 10)) << printer;
    }
}

TEST(BandPrint, AnExportGetsTheBandsBackgroundAndFrame)
{
    BandRun r;
    TQRBand* band = r.addBand(rbTitle, "B", 10);
    band->SetColor(TColor(0x00FF00));
    band->Frame()->SetDrawTop(true);
    band->Frame()->SetDrawBottom(true);
    band->Frame()->SetDrawLeft(true);
    band->Frame()->SetDrawRight(true);
    r.report->BeginRun();
    r.report->OpenFirstPage();
    RecordingFilter filter;
    r.report->ExportTo(&filter);
    r.report->PrintBand(band);
    // The filter is a local that goes before the report does, so it is detached as soon as the
    // band is printed.
    r.report->ExportTo(nullptr);
    r.report->EndRun();
    // At 96 pixels per inch: the band from (38, 38) to (756, 76), 190 x 10 mm.
    const QStringList expected{
        "graphic 38,38 rect 38,38,718,38 penclear 000000 brushsolid #00ff00",
        "graphic 38,38 rect 38,38,718,38 pen1 000000 brushclear #ffffff",
    };
    EXPECT_EQ(filter.log, expected);
}
