/*
 * Runs small reports to check the bands that repeat by themselves: loop, strings and sub-detail
 * bands. FormReport::run wraps Execute in preparing and unpreparing the expression environment and
 * the controllers, then picks the printed band names out of the report's log. Values that exist
 * only during a run are collected in BeforePrint handlers. Loop and strings bands publish their
 * current count or line in the report's environment under the band's own name, so many checks look
 * at that environment while bands are renamed, moved to another report or deleted.
 */
#include "ReportOnForm.h"

#include "platform/gui/Forms.h"
#include "report/core/QRControllerBands.h"
#include "report/expr/QREnvironment.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The report on its form, run as a run does around its controller.
struct FormReport : ReportOnForm<> {
    // Runs the report as a run does around the controller: environment and controllers
    // prepared, the bands printed on stored pages. Returns the bands printed.
    std::vector<std::string> run()
    {
        // Emptied first, so a second run on the same report returns only its own bands.
        report->log.clear();
        report->BeginRun();
        // The environment is prepared before the controllers and unprepared after them, so it is
        // ready for as long as the controllers are.
        report->Functions()->Prepare();
        report->Controller()->Prepare();
        report->Execute();
        report->Controller()->Unprepare();
        report->Functions()->Unprepare();
        report->EndRun();
        std::vector<std::string> printed;
        for (const std::string& entry : report->log) {
            // rfind from position 0 can match only at the start, which makes it a prefix test.
            // "band Loop" yields "Loop", as the prefix is five characters long; other log entries
            // are passed over.
            if (entry.rfind("band ", 0) == 0)
                printed.push_back(entry.substr(5));
        }
        return printed;
    }
    // The variable's value now, as an expression reads it.
    TQREvResult variable(const char* name) { return report->Functions()->Value(QString::fromLatin1(name)); }
};

// A printable that keeps what it is told.
class ListeningPrintable : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    std::vector<std::pair<TObject*, TQRNotifyOperation>> heard;
    void QRNotification(TObject* Sender, TQRNotifyOperation Operation) override
    {
        // Noted before the base class acts on it, so the list keeps the order of arrival and the
        // printable still behaves as usual.
        heard.emplace_back(Sender, Operation);
        TQRPrintable::QRNotification(Sender, Operation);
    }
};

} // namespace

TEST(ControllerBands, NamesTheirKinds)
{
    FormReport r;
    auto* loop = r.make<TQRLoopBand>("Loop");
    auto* strings = r.make<TQRStringsBand>("Lines");
    auto* sub = r.make<TQRSubDetail>("Sub");
    EXPECT_EQ(loop->BandTypeName(), QStringLiteral("LoopBand"));
    EXPECT_EQ(loop->BandComponentName(), QStringLiteral("Loop Band"));
    EXPECT_EQ(strings->BandTypeName(), QStringLiteral("StringsBand"));
    EXPECT_EQ(strings->BandComponentName(), QStringLiteral("Strings Band"));
    EXPECT_EQ(sub->BandTypeName(), QStringLiteral("Sub Detail"));
    for (TQRControllerBand* band : std::initializer_list<TQRControllerBand*>{loop, strings, sub}) {
        EXPECT_EQ(band->BandType(), rbSubDetail);
        EXPECT_EQ(band->Master(), r.report) << "a band placed on a report prints under it";
        EXPECT_FALSE(band->PrintBefore());
        EXPECT_TRUE(band->PrintIfEmpty());
    }
    EXPECT_TRUE(dynamic_cast<TQRLoopController*>(loop->Controller()));
    EXPECT_TRUE(dynamic_cast<TQRStringsController*>(strings->Controller()));
    auto* subController = dynamic_cast<TQRController*>(sub->Controller());
    // The cast result is dereferenced below, so the test has to stop here if the controller is of
    // another class.
    ASSERT_TRUE(subController);
    EXPECT_EQ(subController->Detail(), sub);
    EXPECT_EQ(subController->Header(), nullptr);
    // Set on the band and read back on its controller: the two must agree on whether an empty
    // detail prints.
    sub->SetPrintIfEmpty(false);
    EXPECT_FALSE(subController->PrintIfEmpty());
}

TEST(ControllerBands, KeepAVariableNamedAfterTheBand)
{
    const struct {
        const char* kind;
        std::function<TQRControllerBand*(FormReport&)> make;
        const char* expression;  // nullptr: no variable
    } cases[] = {
        {"loop", [](FormReport& r) { return r.make<TQRLoopBand>("Var"); }, "0"},
        {"strings", [](FormReport& r) { return r.make<TQRStringsBand>("Var"); }, "''"},
        {"sub-detail", [](FormReport& r) { return r.make<TQRSubDetail>("Var"); }, nullptr},
    };
    for (const auto& c : cases) {
        FormReport r;
        TQREvEnvironment* env = r.report->Functions();
        // The environment already holds the report's own entries, so the count to return to after
        // the band is deleted is this one, not zero.
        const int constants = env->Count();
        TQRControllerBand* band = c.make(r);
        // Both sides are reduced to "is there one", which lets the same line serve the sub-detail,
        // where no entry may appear. The assertion also guards the dereference below.
        ASSERT_EQ(env->Entry(QStringLiteral("Var")) != nullptr, c.expression != nullptr) << c.kind;
        EXPECT_EQ(band->HasLocalVar(), c.expression != nullptr) << c.kind;
        if (c.expression) {
            EXPECT_EQ(env->Entry(QStringLiteral("Var"))->Expression(), QString::fromLatin1(c.expression)) << c.kind;
        }
        // A rename has to move the entry: the old name must be gone, or expressions would go on
        // reading a variable that no band updates.
        band->SetName(QStringLiteral("Renamed"));
        EXPECT_FALSE(env->Entry(QStringLiteral("Var"))) << c.kind;
        EXPECT_EQ(env->Entry(QStringLiteral("Renamed")) != nullptr, c.expression != nullptr) << c.kind;
        // A name refused leaves the variable where it was.
        r.addBand(rbDetail, "Taken");
        // The detail band already has this name on the same form, so SetName throws. The entry
        // must then be neither moved to "Taken" nor lost.
        EXPECT_THROW(band->SetName(QStringLiteral("Taken")), EComponentError) << c.kind;
        EXPECT_EQ(env->Entry(QStringLiteral("Renamed")) != nullptr, c.expression != nullptr) << c.kind;
        EXPECT_FALSE(env->Entry(QStringLiteral("Taken"))) << c.kind;
        // The variable goes with the band.
        delete band;
        // Equal counts show that nothing stayed behind under any of the names tried.
        EXPECT_EQ(env->Count(), constants) << c.kind;
    }
}

TEST(ControllerBands, LeaveOtherEntriesOfTheirNameAlone)
{
    FormReport r;
    TQREvEnvironment* env = r.report->Functions();
    // An unnamed band has nothing to publish yet.
    auto* loop = new TQRLoopBand(&r.form);
    // Placed by hand, because make() would give the band a name at once.
    loop->SetParent(r.report);
    EXPECT_FALSE(loop->HasLocalVar());
    EXPECT_FALSE(env->Entry(QString()));
    // Named like a report constant, the band neither takes it over nor deletes it on a rename.
    loop->SetName(QStringLiteral("PageNumber"));
    // PageNumber and the report's PAGENUMBER count as the same name regardless of case, so the
    // band finds it in use and publishes nothing.
    EXPECT_FALSE(loop->HasLocalVar());
    loop->SetName(QStringLiteral("Counter"));
    // The rename to Counter removes only what the band published itself, so the constant is still
    // there with its expression.
    ASSERT_TRUE(env->Entry(QStringLiteral("PAGENUMBER")));
    EXPECT_EQ(env->Entry(QStringLiteral("PAGENUMBER"))->Expression(), QStringLiteral("0"));
    EXPECT_TRUE(loop->HasLocalVar());
    EXPECT_TRUE(env->Entry(QStringLiteral("Counter")));
    // RemoveLocalVar on a band without a variable deletes nothing.
    auto* other = r.make<TQRStringsBand>("ReportTitle");
    other->RemoveLocalVar();
    EXPECT_TRUE(env->Entry(QStringLiteral("REPORTTITLE")));
    // Nor does its run write its lines into the entry.
    other->Items()->Add(QStringLiteral("not a title"));
    std::vector<QString> seen;
    // Reads the entry while the line is being printed, the moment at which a strings band's own
    // variable would hold that line.
    other->BeforePrint = [&](TQRCustomBand*, bool&) { seen.push_back(r.variable("ReportTitle").StringVal); };
    EXPECT_EQ(r.run(), std::vector<std::string>{"ReportTitle"});
    // One line gives one reading. It would be "not a title" if the run had written into the
    // report's entry.
    EXPECT_EQ(seen, std::vector<QString>{QString()});
}

TEST(ControllerBands, TakeTheirVariableAlongToAnotherReport)
{
    FormReport r;
    auto* second = new TestReport(&r.form);
    second->SetParent(&r.form);
    auto* loop = r.make<TQRLoopBand>("Loop");
    loop->SetParent(second);
    // Both environments are checked, since adding the entry to the second report alone would leave
    // the first with a variable for a band it no longer holds.
    EXPECT_FALSE(r.report->Functions()->Entry(QStringLiteral("Loop")));
    EXPECT_TRUE(second->Functions()->Entry(QStringLiteral("Loop")));
    EXPECT_TRUE(loop->HasLocalVar());
}

TEST(ControllerBands, ALoopBandPrintsPrintCountTimesCountingFrom0)
{
    const struct {
        int printCount;
        int printed;
    } cases[] = {{3, 3}, {1, 1}, {0, 0}, {-2, 0}};
    for (const auto& c : cases) {
        FormReport r;
        auto* loop = r.make<TQRLoopBand>("Loop");
        loop->SetPrintCount(c.printCount);
        std::vector<int> counts, variables;
        loop->BeforePrint = [&](TQRCustomBand*, bool&) {
            // Taken while the band prints: a print count of 3 gives 0, 1, 2 both from Count() and
            // from the variable.
            counts.push_back(loop->Count());
            variables.push_back(r.variable("Loop").intResult);
        };
        // Expects `printed` copies of the name. The negative print count never reaches the cast,
        // because its row has 0 in the second column.
        EXPECT_EQ(r.run(), std::vector<std::string>(size_t(c.printed), "Loop")) << c.printCount;
        std::vector<int> expected;
        for (int i = 0; i < c.printed; ++i)
            expected.push_back(i);
        EXPECT_EQ(counts, expected) << c.printCount;
        EXPECT_EQ(variables, expected) << c.printCount;
        EXPECT_EQ(loop->Count(), 0) << c.printCount;
        // run() has unprepared the environment, so it is prepared again to read the variable as
        // the next run would find it. With three printings it had climbed to 2.
        r.report->Functions()->Prepare();
        EXPECT_EQ(r.variable("Loop").Kind, resInt);
        EXPECT_EQ(r.variable("Loop").intResult, 0) << "a new run starts from 0";
        r.report->Functions()->Unprepare();
    }
}

TEST(ControllerBands, AStringsBandPrintsEachLineWithProgress)
{
    FormReport r;
    auto* strings = r.make<TQRStringsBand>("Lines");
    TStringList source;
    for (const char* line : {"north", "south", "east", "west"})
        source.Add(QString::fromLatin1(line));
    strings->SetItems(&source);
    // Emptying the source list shows whether the band shares it or has its own lines.
    source.Clear();
    ASSERT_EQ(strings->Items()->Count(), 4) << "the band keeps a copy";
    // Outside a run no line is current, which Index shows as -1. The same is checked again after
    // the run.
    EXPECT_EQ(strings->Index(), -1);
    EXPECT_EQ(strings->Item(), QString());

    std::vector<QString> items, variables;
    std::vector<int> progress;
    strings->BeforePrint = [&](TQRCustomBand*, bool&) {
        items.push_back(strings->Item());
        variables.push_back(r.variable("Lines").StringVal);
        // Read before the line is printed, so each reading shows the progress left by the line
        // before it.
        progress.push_back(r.report->QRPrinter()->Progress());
    };
    EXPECT_EQ(r.run(), std::vector<std::string>(4, "Lines"));
    const std::vector<QString> lines = {QStringLiteral("north"), QStringLiteral("south"), QStringLiteral("east"),
                                        QStringLiteral("west")};
    EXPECT_EQ(items, lines);
    EXPECT_EQ(variables, lines);
    // The first reading precedes any finished line and is left out. The others are taken before
    // lines two to four: after the line at index i of 4 the progress is i * 100 / 4, giving 0, 25
    // and 50.
    EXPECT_EQ(std::vector<int>(progress.begin() + 1, progress.end()), (std::vector<int>{0, 25, 50}))
        << "set after each line";
    // The end of the run brings it to 100, although the reading before the last line was only 50.
    EXPECT_EQ(r.report->Device()->Progress(), 100);
    EXPECT_EQ(strings->Index(), -1);
    EXPECT_EQ(strings->Item(), QString());

    // No lines: nothing printed, and still all of it done.
    strings->SetItems(nullptr);
    EXPECT_TRUE(r.run().empty());
    EXPECT_EQ(r.report->Device()->Progress(), 100);
}

TEST(ControllerBands, NestedControllersPrintAroundTheirMastersBand)
{
    const struct {
        const char* what;
        std::function<void(FormReport&)> build;
        std::vector<std::string> printed;
    } cases[] = {
        {"a loop after the detail",
         [](FormReport& r) {
             r.addBand(rbDetail, "Detail");
             // PrintBefore is left off, so the loop follows the band of its master.
             r.make<TQRLoopBand>("Loop")->SetPrintCount(2);
         },
         {"Detail", "Loop", "Loop"}},
        {"a loop before the detail",
         [](FormReport& r) {
             r.addBand(rbDetail, "Detail");
             auto* loop = r.make<TQRLoopBand>("Loop");
             loop->SetPrintCount(2);
             loop->SetPrintBefore(true);
         },
         {"Loop", "Loop", "Detail"}},
        {"a loop under each line",
         [](FormReport& r) {
             auto* strings = r.make<TQRStringsBand>("Lines");
             strings->Items()->Add(QStringLiteral("a"));
             strings->Items()->Add(QStringLiteral("b"));
             auto* loop = r.make<TQRLoopBand>("Loop");
             loop->SetPrintCount(2);
             // Moves the loop from the report to the strings band, so it runs in full for each
             // line: two lines with one Lines and two Loop each make six names.
             loop->SetMaster(strings);
         },
         {"Lines", "Loop", "Loop", "Lines", "Loop", "Loop"}},
        {"a sub-detail with its header and footer",
         [](FormReport& r) {
             r.addBand(rbTitle, "Title");
             auto* sub = r.make<TQRSubDetail>("Sub");
             // Made as a detail band, but once handed to the sub-detail it prints as its header,
             // ahead of Sub, and not as the report's detail.
             sub->SetHeaderBand(r.addBand(rbDetail, "SubHeader"));
             sub->SetFooterBand(r.addBand(rbDetail, "SubFooter"));
         },
         {"Title", "SubHeader", "Sub", "SubFooter"}},
    };
    for (const auto& c : cases) {
        FormReport r;
        c.build(r);
        EXPECT_EQ(r.run(), c.printed) << c.what;
    }
}

TEST(ControllerBands, ASubDetailSwitchesItsHeaderAndFooter)
{
    FormReport r;
    r.addBand(rbDetail, "Detail");
    auto* sub = r.make<TQRSubDetail>("Sub");
    TQRSubDetailGroupBands* bands = sub->Bands();
    EXPECT_FALSE(bands->HasHeader());
    // Switching the header on makes the band itself: owned by the form, placed on the report and
    // listed just before the sub-detail.
    bands->SetHasHeader(true);
    bands->SetHasFooter(true);
    TQRCustomBand* header = sub->HeaderBand();
    ASSERT_TRUE(header);
    ASSERT_TRUE(sub->FooterBand());
    EXPECT_EQ(header->BandType(), rbGroupHeader);
    EXPECT_EQ(sub->FooterBand()->BandType(), rbGroupFooter);
    EXPECT_EQ(header->Owner(), &r.form);
    EXPECT_EQ(header->Parent(), r.report);
    EXPECT_EQ(r.report->BandList(), (std::vector<TQRCustomBand*>{r.report->Bands()->DetailBand(), header, sub,
                                                                 sub->FooterBand()}));
    // Repeating the switch must keep the same band; a new one would leave the first on the report
    // without a sub-detail.
    bands->SetHasHeader(true);
    EXPECT_EQ(sub->HeaderBand(), header) << "already there";

    // Counted while both bands exist, so freeing them must lower it by exactly two.
    const int components = r.form.ComponentCount();
    bands->SetHasHeader(false);
    bands->SetHasFooter(false);
    EXPECT_FALSE(bands->HasHeader());
    EXPECT_FALSE(bands->HasFooter());
    EXPECT_EQ(r.form.ComponentCount(), components - 2) << "both bands freed";
    // Detail and Sub are what remains.
    EXPECT_EQ(r.report->BandList().size(), 2u);

    // Off a report there is nowhere to make one.
    TQRSubDetail loose(&r.form);
    // The band lives on the stack and is declared after `r`, so it is destroyed before the form
    // that owns it.
    loose.Bands()->SetHasHeader(true);
    EXPECT_FALSE(loose.Bands()->HasHeader());
}

TEST(ControllerBands, ASubDetailsClientsHearItsRecordsAdvance)
{
    FormReport r;
    auto* sub = r.make<TQRSubDetail>("Sub");
    auto* client = new ListeningPrintable(&r.form);
    client->SetParent(r.addBand(rbSummary, "Summary"));
    sub->AddNotifyClient(client);
    // As the record loop does: the band tells its controller's clients when it prints a record.
    sub->SetNotifyController(sub->Controller());
    // No record loop runs in this test, so the state it would provide, the notify controller and
    // the detail number, is set by hand.
    static_cast<TQRController*>(r.report->Controller())->SetDetailNumber(1);
    r.report->BeginRun();
    // PrintBand is called directly, each call standing for one record of the loop.
    r.report->PrintBand(sub);
    sub->SetEnabled(false);
    r.report->PrintBand(sub);  // a disabled band's records advance too
    r.report->EndRun();
    // The sender is the band's controller, not the band.
    const std::pair<TObject*, TQRNotifyOperation> advance{sub->Controller(), qrMasterDataAdvance};
    // One notification from the enabled printing and one from the disabled one, with nothing else
    // in between.
    EXPECT_EQ(client->heard, (std::vector<std::pair<TObject*, TQRNotifyOperation>>{advance, advance}));
}
