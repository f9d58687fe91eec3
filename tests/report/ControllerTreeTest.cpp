/*
 * Checks the tree that controllers form through their masters, and the band list the report
 * derives from it. A controller finds the groups and controllers under it and sorts them into its
 * group, before and after lists; walking these lists, with the report's own bands around them,
 * gives the printing order. The tests make bands in a mixed order, change masters or switches and
 * read the lists back. The last one frees masters, headers and footers and expects no list or link
 * to keep them.
 */
#include "ReportOnForm.h"

#include "platform/gui/Forms.h"
#include "report/core/QRControllerBands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The report on its form, with a group maker.
struct FormReport : ReportOnForm<> {
    // A group with its footer band.
    TQRGroup* group(const char* name, const char* footer)
    {
        auto* g = make<TQRGroup>(name);
        // Tying the footer to its group is what lets the list mirror the groups: the footer of the
        // inner group comes before that of the outer one.
        g->SetFooterBand(addBand(rbGroupFooter, footer));
        return g;
    }
};

using Controllers = std::vector<TQRCustomController*>;

} // namespace

TEST(ControllerTree, ListsTheControllersBandsBetweenTheReportsOwn)
{
    FormReport r;
    // Made in an order unlike the printed one.
    r.addBand(rbOverlay, "Overlay");
    r.addBand(rbSummary, "Summary");
    r.addBand(rbPageFooter, "PageFooter");
    r.addBand(rbDetail, "Detail");
    r.make<TQRStringsBand>("Lines");
    auto* sub = r.make<TQRSubDetail>("Sub");
    sub->SetHeaderBand(r.addBand(rbDetail, "SubHeader"));
    sub->SetFooterBand(r.addBand(rbDetail, "SubFooter"));
    // Groups nest in the order they are made, so this one encloses Inner.
    r.group("Outer", "OuterFooter");
    r.group("Inner", "InnerFooter");
    auto* loop = r.make<TQRLoopBand>("Loop");
    loop->SetPrintBefore(true);
    r.addBand(rbColumnHeader, "ColumnHeader");
    r.addBand(rbTitle, "Title");
    r.addBand(rbPageHeader, "PageHeader");

    // Both were made as rbDetail; handing them to the sub-detail changed their type, so neither
    // competes with the report's real detail band.
    EXPECT_EQ(sub->HeaderBand()->BandType(), rbGroupHeader);
    EXPECT_EQ(sub->FooterBand()->BandType(), rbGroupFooter);
    const std::vector<std::string> printOrder = {
        "PageHeader", "Title", "ColumnHeader",
        // The report's controller: title (listed already), groups, the controllers before the
        // detail, the detail, the controllers after it (a sub-detail with its header and
        // footer), group footers from the innermost, summary.
        "Outer", "Inner", "Loop", "Detail", "Lines", "SubHeader", "Sub", "SubFooter", "InnerFooter", "OuterFooter",
        "Summary", "PageFooter", "Overlay"};
    EXPECT_EQ(BandNames(r.report), printOrder);

    // Printing after the detail moves the loop band behind it, after the bands made before it.
    loop->SetPrintBefore(false);
    EXPECT_EQ(BandNames(r.report), (std::vector<std::string>{"PageHeader", "Title", "ColumnHeader", "Outer", "Inner",
                                                            "Detail", "Lines", "SubHeader", "Sub", "SubFooter",
                                                            "Loop", "InnerFooter", "OuterFooter", "Summary",
                                                            "PageFooter", "Overlay"}));
    loop->SetPrintBefore(true);
    // The first two names, PageHeader and Title, move to the end and the list starts with
    // ColumnHeader. The expected list below is cut and joined the same way.
    r.report->SetRotateBands(2);
    std::vector<std::string> rotated(printOrder.begin() + 2, printOrder.end());
    rotated.insert(rotated.end(), printOrder.begin(), printOrder.begin() + 2);
    EXPECT_EQ(BandNames(r.report), rotated);
}

TEST(ControllerTree, FindsSubControllersAndGroupsByTheirMaster)
{
    FormReport r;
    TQRGroup* reportGroup = r.group("ReportGroup", "ReportGroupFooter");
    auto* sub = r.make<TQRSubDetail>("Sub");
    // Owned by the sub-detail band or by the form, under the sub-detail band.
    auto* subGroup = r.make<TQRGroup>("SubGroup", sub);
    // The second argument of make() sets only the owner. The master is a separate link, and it
    // alone decides whose controller lists the group.
    subGroup->SetMaster(sub);
    auto* before = r.make<TQRLoopBand>("Before");
    // A new band on the report has the report as master. This takes it out of the report's lists,
    // which is why only Sub remains in them below.
    before->SetMaster(sub);
    before->SetPrintBefore(true);
    auto* after = r.make<TQRStringsBand>("After", sub);
    after->SetMaster(sub);
    auto* secondGroup = r.make<TQRGroup>("SecondSubGroup");
    secondGroup->SetMaster(sub);
    // Not under anything: listed with the rest, controlled by nobody.
    auto* loose = r.make<TQRLoopBand>("Loose");
    loose->SetMaster(nullptr);

    TQRCustomController* top = r.report->Controller();
    EXPECT_EQ(top->GroupList, std::vector<TQRGroup*>{reportGroup});
    EXPECT_TRUE(top->PrintBeforeList.empty());
    EXPECT_EQ(top->PrintAfterList, Controllers{sub->Controller()});
    TQRCustomController* subController = sub->Controller();
    EXPECT_EQ(subController->GroupList, (std::vector<TQRGroup*>{secondGroup, subGroup}))
        << "the form's components are searched before the band's own";
    // The index follows the place in GroupList, not the order of making: SecondSubGroup was made
    // later and still gets 0.
    EXPECT_EQ(secondGroup->GroupIndex(), 0);
    EXPECT_EQ(subGroup->GroupIndex(), 1);
    EXPECT_EQ(subController->PrintBeforeList, Controllers{before->Controller()});
    EXPECT_EQ(subController->PrintAfterList, Controllers{after->Controller()});
    for (TQRCustomController* c : {subController, before->Controller(), after->Controller()})
        EXPECT_EQ(c->ParentReport(), r.report);
    // Both calls lead from the controller back to the band it belongs to.
    EXPECT_EQ(subController->SelfCheck(), sub);
    EXPECT_EQ(subController->OrgOwner(), sub);
    // The walk goes through ReportGroup, then all that hangs under Sub in the order groups,
    // before, Sub itself, after, and then the report group's footer. The groups under Sub have no
    // footers. Loose comes last, since no controller reaches it but it still lies on the report.
    EXPECT_EQ(BandNames(r.report),
              (std::vector<std::string>{"ReportGroup", "SecondSubGroup", "SubGroup", "Before", "Sub", "After",
                                        "ReportGroupFooter", "Loose"}));
}

TEST(ControllerTree, RefusesMasterChainsThatCloseOnThemselves)
{
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> links;  // band, master
        int band, master;
    } cases[] = {
        {"the band itself", {}, 0, 0},
        {"a band under it", {{1, 0}}, 0, 1},
        {"a chain of two under it", {{1, 0}, {2, 1}}, 0, 2},
    };
    for (const auto& c : cases) {
        FormReport r;
        TQRLoopBand* bands[] = {r.make<TQRLoopBand>("A"), r.make<TQRLoopBand>("B"), r.make<TQRLoopBand>("C")};
        for (const auto& [band, master] : c.links) {
            // The links of the row are valid ones and have to take effect, otherwise the refusal
            // checked below would prove nothing.
            bands[band]->SetMaster(bands[master]);
            ASSERT_EQ(bands[band]->Master(), bands[master]) << c.what;
        }
        // This link would close the circle. In the last row B is under A and C under B, so putting
        // A under C would send a walk along the masters round without end.
        bands[c.band]->SetMaster(bands[c.master]);
        // A refused master leaves the previous one in place, on the band and on its controller
        // alike.
        EXPECT_EQ(bands[c.band]->Master(), r.report) << c.what;
        EXPECT_EQ(bands[c.band]->Controller()->Master(), r.report) << c.what;
    }

    FormReport r;
    auto* loop = r.make<TQRLoopBand>("Loop");
    // Nothing a controller could not follow: a plain band, or the band's own controller.
    loop->SetMaster(r.addBand(rbDetail, "Detail"));
    loop->SetMaster(loop->Controller());
    EXPECT_EQ(loop->Master(), r.report);
    EXPECT_EQ(loop->Controller()->Master(), r.report);
    // Null is accepted, unlike the two masters above: it takes the band out of the tree, and the
    // report's after list becomes empty.
    loop->SetMaster(nullptr);
    EXPECT_EQ(loop->Controller()->Master(), nullptr);
    EXPECT_TRUE(r.report->Controller()->PrintAfterList.empty());
}

TEST(ControllerTree, ForgetsFreedMastersHeadersAndFooters)
{
    FormReport r;
    r.addBand(rbDetail, "Detail");
    auto* sub = r.make<TQRSubDetail>("Sub");
    sub->Bands()->SetHasHeader(true);
    sub->Bands()->SetHasFooter(true);
    auto* loop = r.make<TQRLoopBand>("Loop");
    loop->SetMaster(sub);
    TQRGroup* group = r.group("Group", "GroupFooter");
    auto* controller = dynamic_cast<TQRController*>(sub->Controller());
    ASSERT_TRUE(controller);

    // Kept so that the address can still be looked up after the delete; from then on it must not
    // be dereferenced.
    TQRCustomBand* header = sub->HeaderBand();
    delete header;
    EXPECT_EQ(sub->HeaderBand(), nullptr);
    EXPECT_EQ(controller->Header(), nullptr);
    EXPECT_FALSE(ListsBand(r.report, header)) << "the report keeps no freed band";
    // The bands are deleted directly, not through the switches, so the sub-detail and the group
    // have to notice the loss themselves.
    delete sub->FooterBand();
    EXPECT_FALSE(sub->Bands()->HasFooter());
    delete group->FooterBand();
    EXPECT_EQ(group->FooterBand(), nullptr);
    EXPECT_EQ(BandNames(r.report), (std::vector<std::string>{"Group", "Detail", "Sub", "Loop"}));

    delete sub;
    // The loop does not fall back to the report when its master goes. It has no master now, yet it
    // stays in the band list because it lies on the report.
    EXPECT_EQ(loop->Master(), nullptr);
    EXPECT_EQ(loop->Controller()->Master(), nullptr);
    EXPECT_TRUE(r.report->Controller()->PrintAfterList.empty());
    EXPECT_EQ(BandNames(r.report), (std::vector<std::string>{"Group", "Detail", "Loop"}));

    // A band under the report that lies elsewhere leaves the report's tree and list when freed.
    auto* away = new TQRStringsBand(&r.form);
    away->SetName(QStringLiteral("Away"));
    // The band has no parent, so its master is the only thing that ties it to the report.
    away->SetMaster(r.report);
    r.report->RebuildBandList();
    ASSERT_TRUE(ListsBand(r.report, away));
    ASSERT_EQ(r.report->Controller()->PrintAfterList, Controllers{away->Controller()});
    // No rebuild follows before the next two checks: deleting the band must by itself clear it
    // from the band list and from the controller's after list.
    delete away;
    EXPECT_FALSE(ListsBand(r.report, away));
    EXPECT_TRUE(r.report->Controller()->PrintAfterList.empty());
    r.report->RebuildBandList();
    // Rebuilding the list and setting the band values go over the bands once more, where a
    // leftover pointer to the freed band would be used.
    r.report->SetBandValues();
    EXPECT_EQ(BandNames(r.report), (std::vector<std::string>{"Group", "Detail", "Loop"}));
}
