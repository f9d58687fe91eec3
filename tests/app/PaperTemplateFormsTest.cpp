// The two A4 templates hold every catalogue object; the paper decides template and divisor.
#include "app/PaperTemplateForms.h"

#include "controls/BorderEdit.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "controls/XnsGrid.h"
#include "model/Catalogue.h"

#include <gtest/gtest.h>

namespace {

// The templates live for one test: nothing in the test program owns them.
class PaperTemplateFormsTest : public ::testing::Test {
protected:
    // GoogleTest runs this after each test, also when a failed ASSERT has left the test body
    // early, so the next test starts without the templates of the last.
    void TearDown() override { FreePaperTemplateForms(); }
};

} // namespace

// CreatePaperTemplateForms is not called here, so the lookup itself has to come up with the
// templates.
TEST_F(PaperTemplateFormsTest, ChoosesTheTemplateAndDivisorByPaper)
{
    struct Case {
        int paper;
        bool landscape;
        int divisor;
    };
    // Within 0 to 11 the odd indexes are landscape. The two orientations of a size share a divisor
    // except at 4 and 5, which take 85 and 90. An index outside that range, such as -1, 12 or 99,
    // gets what paper 2 gets: portrait and 60.
    const Case cases[] = {{0, false, 43}, {1, true, 43},  {2, false, 60}, {3, true, 60},   {4, false, 85},  {5, true, 90},
                          {6, false, 120}, {7, true, 120}, {8, false, 50}, {9, true, 50},  {10, false, 69}, {11, true, 69},
                          {12, false, 60}, {-1, false, 60}, {99, false, 60}};
    for (const Case& c : cases) {
        TPaperTemplateForm* form = PaperTemplateForPaper(c.paper);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form == A4L_Form, c.landscape) << c.paper;
        // The divisor travels in the Tag of a form that several papers share: papers 1 and 3 both
        // give A4L_Form, with 43 and then 60. The Tag therefore has to be read before the next
        // lookup sets it again.
        EXPECT_EQ(form->Tag(), c.divisor) << c.paper;
    }
}

TEST_F(PaperTemplateFormsTest, EachTemplateHoldsTheWholeCatalogue)
{
    // The loop reads the A4P_Form and A4L_Form globals directly, so both forms must exist first.
    CreatePaperTemplateForms(nullptr);
    for (TPaperTemplateForm* form : {static_cast<TPaperTemplateForm*>(A4P_Form), static_cast<TPaperTemplateForm*>(A4L_Form)})
        for (const typCompoDef& def : CompoDefs)
            EXPECT_NE(form->FindComponent(def.Name), nullptr) << def.Name.toStdString();
}

TEST_F(PaperTemplateFormsTest, ReadsTheValuesPageBuildingUses)
{
    CreatePaperTemplateForms(nullptr);
    // The cast gives null for a missing component and for one of another class, so the check below
    // covers both.
    auto* subtotal = dynamic_cast<TBorderEdit*>(A4P_Form->FindComponent("SubtotalEdit"));
    ASSERT_NE(subtotal, nullptr);
    EXPECT_EQ(subtotal->Font()->Size(), 9);
    EXPECT_EQ(subtotal->Left(), 382);
    EXPECT_EQ(subtotal->Height(), 20);
    auto* bill = dynamic_cast<TWinLabel*>(A4L_Form->FindComponent("BillLabel"));
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->Font()->Size(), 22);
    // The total captions are entry fields in portrait and labels in landscape.
    EXPECT_NE(dynamic_cast<TBorderEdit*>(A4P_Form->FindComponent("TaxLabel")), nullptr);
    EXPECT_NE(dynamic_cast<TWinLabel*>(A4L_Form->FindComponent("TaxLabel")), nullptr);
    EXPECT_EQ(dynamic_cast<TWinShape*>(A4P_Form->FindComponent("NumberShape"))->Height(), 4);
    EXPECT_EQ(dynamic_cast<TWinShape*>(A4L_Form->FindComponent("NumberShape"))->Height(), 2);

    struct GridCase {
        TPaperTemplateForm* form;
        int rows;
        std::vector<int> widths;
    };
    for (const GridCase& c : {GridCase{A4P_Form, 15, {34, 192, 40, 32, 60, 73}}, GridCase{A4L_Form, 12, {40, 352, 40, 43, 65, 68}}}) {
        auto* grid = dynamic_cast<XnsGrid*>(c.form->FindComponent("Grid"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->RowCount(), c.rows);
        // Stops the test before the loop indexes the six expected widths with a wrong column
        // count.
        ASSERT_EQ(grid->ColCount(), 6);
        int sum = 0;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(grid->ColWidths(i), c.widths[size_t(i)]);
            sum += grid->ColWidths(i);
        }
        // The columns fill the grid exactly, with nothing left for borders or lines: 431 in
        // portrait, 608 in landscape.
        EXPECT_EQ(sum, grid->Width());
        EXPECT_EQ(grid->Font()->Size(), 9);
    }
}
