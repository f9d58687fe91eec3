// The page is built from the document's records and, where they are missing, from the A4 templates.
#include "MainWindowSupport.h"
#include "PrintTestSupport.h"

#include "app/PaperTemplates.h"
#include "controls/BorderEdit.h"
#include "tests/controls/PageControlTestSupport.h"
#include "controls/ImageControl.h"
#include "controls/PaintPanel.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "controls/XnsGrid.h"
#include "model/Catalogue.h"
#include "platform/print/FakePrinterBackend.h"
#include "platform/print/Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

using namespace apptest;

// Starts on paper 2 (A4), zoom step 1 and kind 0 with no records, so RebuildPage has to make both
// the records and the controls. The page size follows from the paper at 96 dots per inch: 210 mm
// gives 793.7, rounded to 794 pixels, and 297 mm gives 1122.5, rounded to 1123.
TEST(PageBuildTest, ANewDocumentGetsTheFortyEightDefaultObjectsOnA4)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    EXPECT_EQ(page.form->PageWidth, 794);
    EXPECT_EQ(page.form->PageHeight, 1123);
    EXPECT_EQ(page.form->PaperWidth, 210.0L);
    EXPECT_EQ(page.form->MainPanel->Width(), 794);
    for (const typCompoDef& def : CompoDefs) {
        // The call needs its namespace: the local variable of the same name is already in scope
        // inside its own initializer and would hide the function.
        const typDocCompo* record = apptest::record(def.Name.toUtf8().constData());
        ASSERT_NE(record, nullptr) << def.Name.toStdString();
        EXPECT_EQ(record->ObjectType, def.ObjectType) << def.Name.toStdString();
        EXPECT_EQ(record->Visible, def.Shown) << def.Name.toStdString();
        // The record and the control are checked separately, since hiding an object takes both:
        // the record says so and the control has to follow it.
        TControl* control = page.form->FindPageControl(def.Name);
        ASSERT_NE(control, nullptr) << def.Name.toStdString();
        EXPECT_EQ(control->Visible(), def.Shown) << def.Name.toStdString();
    }
    // Template 25, 66, 197 x 14 at 100 % with the divisor 60.
    auto* name = page.control<TBorderEdit>("NameEdit");
    // 25 * 100 / 60 is 41.67, and integer division cuts it to 41.
    EXPECT_EQ(name->Left(), 41);
    EXPECT_EQ(name->Top(), 110);
    // The last pixel is scaled, not the width, so the right edge lands where the template puts it:
    // 221 * 100 / 60 = 368, then 368 + 1 - 41 = 328.
    EXPECT_EQ(name->Width(), (25 + 197 - 1) * 100 / 60 + 1 - 41);
    // Here the two ways differ: 79 * 100 / 60 = 131, and 131 + 1 - 110 = 22, while scaling the
    // height of 14 alone would give 23.
    EXPECT_EQ(name->Height(), (66 + 14 - 1) * 100 / 60 + 1 - 110);
    // 11 pt in the template becomes 18 at this scale, stored as the size at 100 %.
    EXPECT_EQ(apptest::record("NameEdit")->Font.Size, 18);
    EXPECT_EQ(name->Font()->Size(), 18);
    // Pictures are made as picture boxes although the template holds plain images.
    EXPECT_NE(page.control<TImageControl>("LogoImage"), nullptr);
    // Money fields start with seven digit boxes; the customer fields are hidden.
    EXPECT_EQ(apptest::record("MoneyEdit")->Figures, 7);
    EXPECT_FALSE(page.control<TBorderEdit>("CustomerFAXEdit")->Visible());
    // The grid and its six column records.
    EXPECT_EQ(page.form->Grid->Left(), 24 * 100 / 60);
    EXPECT_EQ(page.form->Grid->RowCount(), 15);
    for (int c = 0; c < 6; ++c) {
        // The number is padded to two digits, so the names run from D_00_00 to D_00_05.
        const typDocCompo* column = apptest::record(QStringLiteral("D_00_%1").arg(c, 2, 10, QChar('0')).toUtf8().constData());
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(page.form->Grid->GetCellText(c, 0), GridColDefs[c].Header);
    }
}

// The divisor brings the A4 template to the size of the paper and the zoom is applied on top. For
// NameEdit at 25 on A3, 25 * 100 / 43 = 58; on A4 at 50 %, 25 * 50 / 60 = 20. The multiplication
// has to come first, because 50 / 60 alone is 0 in integers.
TEST(PageBuildTest, TemplateBoxesScaleByPaperAndZoom)
{
    struct Case {
        int paper, zoomIndex, zoom, divisor;
        const char* templ;
    };
    const Case cases[] = {
        {0, 1, 100, 43, "A4P_Form"},   // A3 portrait
        {2, 6, 50, 60, "A4P_Form"},    // A4 at 50 %
        {3, 0, 200, 60, "A4L_Form"},   // A4 landscape at 200 %
        {4, 1, 100, 85, "A4P_Form"},   // A5 portrait
        {5, 1, 100, 90, "A4L_Form"},   // A5 landscape
        {10, 3, 80, 69, "A4P_Form"},   // B5 portrait at 80 %
    };
    for (const Case& c : cases) {
        // A new window for each case empties the document, so no record of an earlier case can
        // stand in for the template.
        MainWindow page(Unshown{c.paper, c.zoomIndex});
        page.form->RebuildPage();
        const TPaperTemplate paperTemplate(QString::fromLatin1(c.templ));
        for (const char* name : {"NameEdit", "BillLabel", "SubtotalEdit", "Grid"}) {
            const TTemplateObject* templ = paperTemplate.Find(QString::fromUtf8(name));
            ASSERT_NE(templ, nullptr) << name;
            TControl* control = page.form->FindPageControl(QString::fromUtf8(name));
            ASSERT_NE(control, nullptr) << name;
            const int left = templ->Left * c.zoom / c.divisor;
            const int top = templ->Top * c.zoom / c.divisor;
            EXPECT_EQ(control->Left(), left) << c.paper << " " << name;
            EXPECT_EQ(control->Top(), top) << c.paper << " " << name;
            // Same rule as for a single field: scale the last pixel, add one, take off the scaled
            // left edge. NameEdit on A3 gives 221 * 100 / 43 = 513, and 513 + 1 - 58 = 456.
            EXPECT_EQ(control->Width(), (templ->Left + templ->Width - 1) * c.zoom / c.divisor + 1 - left) << c.paper << " " << name;
        }
    }
}

TEST(PageBuildTest, TextsAtTheSmallestZoomStayTiny)
{
    // 9 points at 10 % would be 0 points, which a font takes as its default size.
    MainWindow page(Unshown{2, 10});
    // These two get records before the build, so their font size comes from a record; SubtotalEdit
    // and Grid have none and take theirs from the template. Both ways must stay at 1 point or
    // above.
    for (const auto& [name, type] : {std::pair{"BillLabel", otLabel}, std::pair{"NameEdit", otEdit}})
        apptest::addRecord(name, type, 10, 10, 40, 8)->Font.Size = 9;
    page.form->RebuildPage();
    for (const char* name : {"BillLabel", "NameEdit", "SubtotalEdit", "Grid"}) {
        TControl* control = page.form->FindPageControl(QString::fromUtf8(name));
        ASSERT_NE(control, nullptr) << name;
        auto* label = dynamic_cast<TWinLabel*>(control);
        const TFont* font = label ? label->Font() : control->Font();
        EXPECT_GE(font->Size(), 1) << name;
        EXPECT_LE(font->Size(), 3) << name;
    }
}

// Records belong to a kind, controls to the window. Hiding the label in kind 2 must therefore
// change the one shared control while that kind is open, and going back to kind 0 must bring back
// the visible state of that kind's own record.
TEST(PageBuildTest, SwitchingTheKindReusesControlsAndAppliesItsRecords)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    TControl* before = page.form->FindPageControl("NoteLabel");
    Document.KindIndex = 2;
    // This first build under kind 2 creates the records of that kind; the lookup on the next line
    // needs one to change.
    page.form->RebuildPage();
    apptest::record("NoteLabel")->Visible = false;
    page.form->RebuildPage();
    // Comparing pointers shows that the control itself survived the rebuilds, not just that one of
    // the same name exists.
    EXPECT_EQ(page.form->FindPageControl("NoteLabel"), before);
    EXPECT_FALSE(before->Visible());
    Document.KindIndex = 0;
    page.form->RebuildPage();
    EXPECT_TRUE(before->Visible());
}

// The build settles the type and writes it back into the record. Sizes are in millimetres: 30 mm
// is 113.4, so 113 pixels, and 10 mm is 37.8, so 38. The flat line is 1 pixel high although 1 mm
// would be about 4, so its thickness does not come from the height of its box.
TEST(PageBuildTest, UntypedLinesTakeTheDirectionOfTheirBox)
{
    struct Case {
        double width, height;
        int type, pxWidth, pxHeight;
    };
    const Case cases[] = {
        {0.5, 30, otVLine, 2, 113},  // tall and thin
        {30, 1, otCLine, 113, 1},    // long and flat
        {30, 10, otUnknown, 113, 38},  // a box stays a box
    };
    for (const Case& c : cases) {
        MainWindow page{Unshown{}};
        apptest::addRecord("NoteShape", otUnknown, 10, 10, c.width, c.height);
        page.form->RebuildPage();
        auto* shape = page.control<TWinShape>("NoteShape");
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(apptest::record("NoteShape")->ObjectType, c.type) << c.width;
        EXPECT_EQ(shape->Width(), c.pxWidth) << c.width;
        EXPECT_EQ(shape->Height(), c.pxHeight) << c.width;
    }
}

// ApplyCompoToControl is called directly on single records here, after one build has made the
// controls. Its result tells whether the record found or got a control.
TEST(PageBuildTest, ControlsAreKeptWhenTheirClassFitsAndReplacedOtherwise)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    TControl* year = page.form->FindPageControl("YearEdit");
    // An entry-field record keeps the field made for money.
    ASSERT_TRUE(page.form->ApplyCompoToControl(apptest::record("YearEdit")));
    EXPECT_EQ(page.form->FindPageControl("YearEdit"), year);
    // A record of type UNKNOWN takes its control's kind.
    apptest::record("BillLabel")->ObjectType = otUnknown;
    TControl* bill = page.form->FindPageControl("BillLabel");
    ASSERT_TRUE(page.form->ApplyCompoToControl(apptest::record("BillLabel")));
    EXPECT_EQ(apptest::record("BillLabel")->ObjectType, otLabel);
    EXPECT_EQ(page.form->FindPageControl("BillLabel"), bill);
    // A record outside the catalogue without a control of its type is skipped.
    typDocCompo* stranger = apptest::addRecord("Stranger", otUnknown, 1, 1, 5, 5);
    // With neither a catalogue entry nor an existing control there is nothing to tell the type
    // from, so the call answers false and must leave no control behind.
    EXPECT_FALSE(page.form->ApplyCompoToControl(stranger));
    EXPECT_EQ(page.form->FindPageControl("Stranger"), nullptr);
    // The control lookup is exact.
    EXPECT_EQ(page.form->FindPageControl("billlabel"), nullptr);
}

// The order numbers are given against the order of the assignments, and RestoreZOrder alone
// applies them without another build. A lower number means a lower index among the panel's
// children: 10 before 20 before 30.
TEST(PageBuildTest, StackingFollowsTheOrderNumbers)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    apptest::record("NameEdit")->ZOrder = 30;
    apptest::record("BillLabel")->ZOrder = 20;
    apptest::record("LogoImage")->ZOrder = 10;
    page.form->RestoreZOrder();
    TPaintPanel* panel = page.form->MainPanel;
    auto indexOf = [panel](const char* name) {
        for (int i = 0; i < panel->ControlCount(); ++i)
            if (panel->Controls(i)->Name() == QString::fromUtf8(name))
                return i;
        return -1;
    };
    EXPECT_LT(indexOf("LogoImage"), indexOf("BillLabel"));
    EXPECT_LT(indexOf("BillLabel"), indexOf("NameEdit"));
}

TEST(PageBuildTest, TabOrderRunsTopToBottomThenLeftToRight)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    // The first tab stop is the uppermost field; the year comes before the month on its line.
    auto* year = page.control<TBorderEdit>("YearEdit");
    auto* month = page.control<TBorderEdit>("MonthEdit");
    auto* name = page.control<TBorderEdit>("NameEdit");
    // These comparisons come before the explicit call below, so they test the order that
    // RebuildPage itself left.
    EXPECT_LT(year->TabOrder(), month->TabOrder());
    EXPECT_LT(month->TabOrder(), name->TabOrder());
    // The function also returns the first tab stop, which is the year field.
    EXPECT_EQ(SetTabOrderByPosition(page.form->MainPanel), year);
}

// Feeds the build numbers no sensible document holds: zero, negative and huge counts, NaN,
// infinity and 1e30 as positions or sizes. Converting a NaN or an out-of-range floating value to
// int is undefined in C++, so such values have to be caught before they become pixels.
TEST(PageBuildTest, RecordsFromAFileAreLaidOutWithinBounds)
{
    const Extended inf = std::numeric_limits<Extended>::infinity();
    struct Case {
        int rows, cols;
        Extended left, width;
        bool columns;
    };
    const Case cases[] = {
        {0, 0, 10, 100, false},
        {10'000'000, 3'000'000, 10, 100, false},
        {15, 6, std::nanl(""), inf, false},
        {15, 6, 1e30L, -50, true},
        {-5, -5, -20, 0, true},
    };
    for (const Case& c : cases) {
        MainWindow page{Unshown{}};
        // The records are added before the build, because the template fills in only for those
        // that are missing.
        typDocCompo* grid = apptest::addRecord("Grid", otGrid, double(c.left), 20, double(c.width), 80);
        grid->RowNum = c.rows;
        grid->ColNum = c.cols;
        // Close to the largest 32-bit int, 2,147,483,647: multiplied by a zoom of 100 it would
        // overflow.
        grid->Font.Size = 2'000'000'000;
        if (c.columns)
            for (int col = 0; col < 6; ++col)
                apptest::addRecord(QStringLiteral("D_00_%1").arg(col, 2, 10, QChar('0')).toUtf8().constData(), otCell, double(c.left) + col * 10, 20,
                          -3, std::nan(""));
        apptest::addRecord("NameEdit", otEdit, std::nan(""), 1e300, -40, 0);
        apptest::addRecord("NoteShape", otCLine, 10, 10, double(inf), 0);
        page.form->RebuildPage();
        XnsGrid* g = page.form->Grid;
        // Counts are forced into range rather than refused: 0 and -5 rows must give at least 2,
        // and ten million at most 1000.
        EXPECT_GE(g->RowCount(), 2);
        EXPECT_LE(g->RowCount(), 1000);
        EXPECT_GE(g->ColCount(), 1);
        EXPECT_LE(g->ColCount(), 100);
        EXPECT_LE(g->Width(), 32767);
        for (const char* name : {"NameEdit", "NoteShape"}) {
            TControl* control = page.form->FindPageControl(QString::fromUtf8(name));
            ASSERT_NE(control, nullptr) << name;
            EXPECT_GE(control->Width(), 1);
            EXPECT_GE(control->Height(), 1);
            // 32767 is the largest signed 16-bit number; the absolute value holds the far left
            // side to the same limit.
            EXPECT_LE(std::abs(control->Left()), 32767);
        }
        // The other objects still show.
        EXPECT_NE(page.form->FindPageControl("BillLabel"), nullptr);
    }
}

// Each row gets height / rows pixels, and the remainder is handed out one pixel at a time from the
// top: 307 over 15 rows is 20 each with 7 left, so rows 0 to 6 get 21. When the division gives 0,
// as for 397 over 1000, each row gets 1 pixel and the rows together are taller than the grid.
TEST(PageBuildTest, TheGridsHeightIsSpreadOverItsRows)
{
    struct Case {
        int rows, height;
        int each;    // the default row height
        int taller;  // rows from the first that get one pixel more
    };
    const Case cases[] = {
        {15, 300, 20, 0},      // the template's grid: an even spread
        {15, 307, 20, 7},      // the remainder goes to the first rows
        {12, 216, 18, 0},
        {1000, 2500, 2, 500},
        {1000, 397, 1, 0},     // fewer pixels than rows: every row keeps one
        {2, 1, 1, 0},
        {10000, 0, 1, 0},
    };
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    XnsGrid* grid = page.form->Grid;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " rows in " << c.height << " pixels");
        // One window serves the whole table, since each case sets both the row count and the
        // height before fitting.
        grid->SetRowCount(c.rows);
        grid->SetBounds(grid->Left(), grid->Top(), grid->Width(), c.height);
        EXPECT_TRUE(page.form->FitGridRowHeights());
        EXPECT_EQ(grid->DefaultRowHeight(), c.each);
        // Mismatches are counted and checked once, so a wrong spread over 10000 rows gives one
        // failure instead of thousands.
        int wrong = 0;
        for (int r = 0; r < c.rows; ++r)
            wrong += grid->RowHeights(r) != (r < c.taller ? c.each + 1 : c.each);
        EXPECT_EQ(wrong, 0);
    }
}

TEST(PageBuildTest, TheBuiltPageShowsItsLinesAndTexts)
{
    MainWindow page{Unshown{}};
    page.form->RebuildPage();
    page.form->Show();
    const QImage image = pagetest::grab(page.form->MainPanel);
    auto dark = [](QColor c) { return c.lightness() < 100; };
    TControl* note = page.form->FindPageControl("NoteShape");
    // The strip searched reaches from 2 pixels above the shape's top to 2 below. A line drawn too
    // thick or a pixel off its place stays inside it and shows in the measured bounds.
    const QRect line = pagetest::boundsOf(image, dark, QRect(note->Left(), note->Top() - 2, note->Width(), 5));
    EXPECT_EQ(line.width(), note->Width());
    EXPECT_EQ(line.height(), 1);
    // The invoice's title stands in the title label.
    TControl* bill = page.form->FindPageControl("BillLabel");
    // The bounds are null when no dark pixel was found, that is, when no text was drawn.
    EXPECT_FALSE(pagetest::boundsOf(image, dark, QRect(bill->Left(), bill->Top(), bill->Width(), bill->Height())).isNull());
}

TEST(PageBuildTest, BuildingPagesOfEveryPaperAsksThePrintSystemNothing)
{
    // A fresh shared printer would be made through this factory: the count tells whether any
    // page build reached the print system (with printers installed or not, start-up waits on it).
    int printSystemsMade = 0;
    // The factory is in place before the window is made, so start-up is counted as well as the
    // page builds.
    const apptest::ScopedPrinters printers([&printSystemsMade] {
        ++printSystemsMade;
        return std::make_unique<TFakePrinterBackend>();
    });
    {
        // The inner block destroys the window before the count is read, which brings its closing
        // into the check too.
        MainWindow page(Unshown{2, 1});
        page.form->RebuildPage();
        for (int paper = 0; paper < PaperDefCount; ++paper) {
            Document.PaperIndex = paper;
            // The remainder keeps the zoom step within the table while varying it from paper to
            // paper.
            Document.ZoomIndex = paper % ZoomDefCount;
            page.form->RebuildPage();
        }
        // Makes sure pages were really built; otherwise a count of zero would prove nothing.
        EXPECT_NE(page.form->FindPageControl(QStringLiteral("NameEdit")), nullptr);
    }
    EXPECT_EQ(printSystemsMade, 0);
}
