// The two A4 templates hold every catalogue object; the paper decides template and divisor.
#include "app/PaperTemplates.h"

#include "model/Catalogue.h"

#include <gtest/gtest.h>

// Templates are told apart by address, so the lookup must return a reference to the same object on
// every call for a paper.
TEST(PaperTemplatesTest, ChoosesTheTemplateAndDivisorByPaper)
{
    struct Case {
        int paper;
        bool landscape;
        int divisor;
    };
    const Case cases[] = {{0, false, 43}, {1, true, 43},  {2, false, 60}, {3, true, 60},   {4, false, 85},  {5, true, 90},
                          {6, false, 120}, {7, true, 120}, {8, false, 50}, {9, true, 50},  {10, false, 69}, {11, true, 69},
                          {12, false, 60}, {-1, false, 60}, {99, false, 60}};
    // Papers 2 and 3 stand as the reference for each orientation; the other rows must give one of
    // these two objects.
    const TPaperTemplate& portrait = PaperTemplateForPaper(2);
    const TPaperTemplate& landscape = PaperTemplateForPaper(3);
    // Were both the same object, the address comparison in the loop could not tell portrait from
    // landscape.
    ASSERT_NE(&portrait, &landscape);
    for (const Case& c : cases) {
        EXPECT_EQ(&PaperTemplateForPaper(c.paper), c.landscape ? &landscape : &portrait) << c.paper;
        // The divisor is asked for by paper index and not read from the template, because papers
        // with different divisors share one: 0 and 2 both give the portrait object, yet expect 43
        // and 60.
        EXPECT_EQ(PaperScaleDivisor(c.paper), c.divisor) << c.paper;
    }
}

TEST(PaperTemplatesTest, EachTemplateHoldsTheWholeCatalogue)
{
    for (const TPaperTemplate* paperTemplate : {&PaperTemplateForPaper(2), &PaperTemplateForPaper(3)}) {
        // The lookups below would not notice a surplus object; the count does.
        EXPECT_EQ(paperTemplate->Objects().size(), 48u);
        for (const typCompoDef& def : CompoDefs)
            EXPECT_NE(paperTemplate->Find(def.Name), nullptr) << def.Name.toStdString();
    }
}

TEST(PaperTemplatesTest, ReadsTheValuesPageBuildingUses)
{
    const TPaperTemplate& portrait = PaperTemplateForPaper(2);
    const TPaperTemplate& landscape = PaperTemplateForPaper(3);
    const TTemplateObject* subtotal = portrait.Find(QStringLiteral("SubtotalEdit"));
    // Ends the test here when the name is not found, before the pointer is read.
    ASSERT_NE(subtotal, nullptr);
    // The class is kept as text in the template, so it is compared as a string and no control has
    // to be created.
    EXPECT_EQ(subtotal->ClassName, QStringLiteral("TBorderEdit"));
    EXPECT_EQ(subtotal->FontSize, 9);
    EXPECT_EQ(subtotal->Left, 382);
    EXPECT_EQ(subtotal->Height, 20);
    const TTemplateObject* bill = landscape.Find(QStringLiteral("BillLabel"));
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->FontSize, 22);
    // The total captions are entry fields in portrait and labels in landscape.
    EXPECT_EQ(portrait.Find(QStringLiteral("TaxLabel"))->ClassName, QStringLiteral("TBorderEdit"));
    EXPECT_EQ(landscape.Find(QStringLiteral("TaxLabel"))->ClassName, QStringLiteral("TWinLabel"));
    EXPECT_EQ(portrait.Find(QStringLiteral("NumberShape"))->Height, 4);
    EXPECT_EQ(landscape.Find(QStringLiteral("NumberShape"))->Height, 2);
    // Names are matched exactly.
    EXPECT_EQ(portrait.Find(QStringLiteral("subtotaledit")), nullptr);

    struct GridCase {
        const TPaperTemplate* paperTemplate;
        int rows;
        std::vector<int> widths;
    };
    for (const GridCase& c : {GridCase{&portrait, 15, {34, 192, 40, 32, 60, 73}}, GridCase{&landscape, 12, {40, 352, 40, 43, 65, 68}}}) {
        const TTemplateObject* grid = c.paperTemplate->Find(QStringLiteral("Grid"));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->ClassName, QStringLiteral("XnsGrid"));
        EXPECT_EQ(grid->RowCount, c.rows);
        // ColCount is a field apart from the list of widths, so it is checked on its own.
        ASSERT_EQ(grid->ColCount, 6);
        // Comparing the vectors covers their length and order as well as each width, so a missing
        // or additional column fails too.
        EXPECT_EQ(grid->ColWidths, c.widths);
        int sum = 0;
        for (int width : grid->ColWidths)
            sum += width;
        // The stored Width has to be changed together with the column widths: 34 + 192 + 40 + 32 +
        // 60 + 73 is 431 in portrait, and the landscape columns come to 608.
        EXPECT_EQ(sum, grid->Width);
        EXPECT_EQ(grid->FontSize, 9);
    }
}
