// The item grid as a user types into it: figures normalised and shown by their option slots,
// the chain from a row's amount to the billed amount, the grid's keys, the digit boxes and
// column widths dragged by the user.
#include "MainWindowSupport.h"

#include "controls/ResizeCtrl.h"
#include "model/CatalogueLookup.h"

#include <QImage>
#include <gtest/gtest.h>

using apptest::MainWindow;

namespace {

// Column numbers in the grid. The argument order differs between calls: GetCellText, SetCellText
// and CellRect take the column first, while GetDispCellStr and typeCell take the row first.
// Swapped arguments still compile and address another cell.
constexpr int Qty = 2, Price = 4, Amount = 5;

} // namespace

// Checks both forms of a cell: the plain text kept by GetCellText, and the text GetDispCellStr
// makes from it with the slot's decimals and rounding.
TEST(ItemGridTest, TypedFiguresAreKeptPlainAndShownByTheirSlots)
{
    MainWindow w;
    XnsGrid* g = w.grid();
    // One row of typing and what must come of it; slot1Decimals applies to the quantity alone,
    // with mode 1, which cuts.
    struct Case {
        QString quantity, price;
        bool byInputMethod;
        int slot1Decimals;
        const char* quantityKept;
        const char* quantityShown;
        const char* priceShown;
        const char* amountKept;
    };
    // The amount is the product of the shown figures, not of the kept ones. A quantity of 1.239 is
    // kept as 1.23; with 0 decimals it shows as 1 and 1 x 100 gives 100, with 2 decimals it shows
    // as 1.23 and gives 123. Text that is no number counts as 0, -0.001 shows as 0 without a sign,
    // and a missing price leaves the amount empty instead of 0.
    const Case cases[] = {
        // The price shows, and counts, as 333.
        {QStringLiteral("3"), QStringLiteral("333.5"), false, 0, "3", "3", "333", "999"},
        {QStringLiteral("３"), QStringLiteral("１，２３４．５"), true, 0, "3", "3", "1,234", "3702"},
        {QStringLiteral("－２"), QStringLiteral("５０"), true, 0, "-2", "-2", "50", "-100"},
        {QStringLiteral("1.239"), QStringLiteral("100"), false, 0, "1.23", "1", "100", "100"},
        {QStringLiteral("1.239"), QStringLiteral("100"), false, 2, "1.23", "1.23", "100", "123"},
        {QStringLiteral("1.1"), QStringLiteral("3"), false, 1, "1.1", "1.1", "3", "3.3"},
        {QStringLiteral("1e3"), QStringLiteral("2,000"), false, 0, "1000", "1,000", "2,000", "2000000"},
        {QStringLiteral("+5"), QStringLiteral("-0.001"), false, 0, "5", "5", "0", "0"},
        {QStringLiteral("abc"), QStringLiteral("7"), false, 0, "0", "0", "7", "0"},
        {QStringLiteral("4"), QString(), false, 0, "4", "4", "", ""},
    };
    for (const Case& c : cases) {
        MainWindow::setSlot(QuantitySlot, c.slot1Decimals, 1);
        // The price of the case before must go first: the last case types none, and would
        // otherwise multiply its 4 by the 7 left in the cell.
        g->SetCellText(Price, 1, QString());
        w.typeCell(1, Qty, c.quantity, c.byInputMethod);
        if (!c.price.isEmpty())
            w.typeCell(1, Price, c.price, c.byInputMethod);
        const std::string at = c.quantity.toStdString() + " x " + c.price.toStdString();
        EXPECT_EQ(g->GetCellText(Qty, 1), QString::fromUtf8(c.quantityKept)) << at;
        EXPECT_EQ(g->GetDispCellStr(1, Qty), QString::fromUtf8(c.quantityShown)) << at;
        EXPECT_EQ(g->GetDispCellStr(1, Price), QString::fromUtf8(c.priceShown)) << at;
        EXPECT_EQ(g->GetCellText(Amount, 1), QString::fromUtf8(c.amountKept)) << at;
    }
    // Text columns keep what was typed.
    w.typeCell(1, 1, QStringLiteral("1e3"));
    EXPECT_EQ(g->GetCellText(1, 1), QStringLiteral("1e3"));
    EXPECT_EQ(g->GetDispCellStr(1, 1), QStringLiteral("1e3"));
}

// Runs every slot through the same table by way of a cell or field that shows it, so that a
// control reading another slot's settings fails.
TEST(ItemGridTest, EverySlotRoundsByItsOwnDecimalsAndMode)
{
    MainWindow w;
    // 2.345 and -2.345 at 0, 1 and 2 decimals, rounded up, cut and rounded half up.
    struct Expect {
        // Mode 0 rounds away from zero, 1 cuts towards zero, and 2 rounds halves away from zero.
        // The sign plays no part, so the negative column mirrors the positive one.
        int decimals, mode;
        const char* positive;
        const char* negative;
    };
    const Expect table[] = {
        {0, 0, "3", "-3"},       {0, 1, "2", "-2"},       {0, 2, "2", "-2"},
        {1, 0, "2.4", "-2.4"},   {1, 1, "2.3", "-2.3"},   {1, 2, "2.3", "-2.3"},
        {2, 0, "2.35", "-2.35"}, {2, 1, "2.34", "-2.34"}, {2, 2, "2.35", "-2.35"},
    };
    // Cells show slots 1 to 3, fields slots 3 to 5.
    auto shown = [&](int slot, const QString& text) {
        // The default branch serves the one slot not named here, AmountSlot, read through the
        // subtotal field; the amount cell, which shares that slot, is checked at the end of the
        // loop.
        switch (slot) {
        case QuantitySlot: w.grid()->SetCellText(Qty, 1, text); return w.grid()->GetDispCellStr(1, Qty);
        case UnitPriceSlot: w.grid()->SetCellText(Price, 1, text); return w.grid()->GetDispCellStr(1, Price);
        case TaxSlot: w.field("TaxEdit")->SetText(text); return w.field("TaxEdit")->GetDispStr();
        case TotalSlot: w.field("TotalEdit")->SetText(text); return w.field("TotalEdit")->GetDispStr();
        default: w.field("SubtotalEdit")->SetText(text); return w.field("SubtotalEdit")->GetDispStr();
        }
    };
    for (int slot = 1; slot <= 5; ++slot) {
        for (const Expect& e : table) {
            // The other slots cut at two decimals, so a wrong slot shows.
            for (int other = 1; other <= 5; ++other)
                MainWindow::setSlot(other, 2, 1);
            // This has to follow the loop above, which also overwrites the slot under test.
            MainWindow::setSlot(slot, e.decimals, e.mode);
            EXPECT_EQ(shown(slot, QStringLiteral("2.345")), QString::fromUtf8(e.positive)) << slot << " " << e.decimals << e.mode;
            EXPECT_EQ(shown(slot, QStringLiteral("-2.345")), QString::fromUtf8(e.negative)) << slot << " " << e.decimals << e.mode;
        }
        // Halves, and binary fractions whose representation error must not round them up.
        struct Value {
            const char* text;
            int decimals, mode;
            const char* shown;
        };
        // As a double, 1.1 lies slightly above its decimal value, yet rounding up at one decimal
        // must not give 1.2. 0.29 times 100 comes out just below 29, yet cutting must not give
        // 0.28. 1.005 is stored slightly below the half and must still become 1.01. Unused
        // decimals are not padded: 1.1 at two decimals stays 1.1.
        for (const Value& v : {Value{"2.5", 0, 0, "3"}, Value{"2.5", 0, 1, "2"}, Value{"2.5", 0, 2, "3"}, Value{"-2.5", 0, 0, "-3"},
                               Value{"-2.5", 0, 2, "-3"}, Value{"1.1", 1, 0, "1.1"}, Value{"-1.1", 1, 0, "-1.1"}, Value{"1.1", 2, 0, "1.1"},
                               Value{"0.29", 2, 1, "0.29"}, Value{"1.005", 2, 2, "1.01"}, Value{"1,234,567.891", 2, 1, "1,234,567.89"}}) {
            MainWindow::setSlot(slot, v.decimals, v.mode);
            EXPECT_EQ(shown(slot, QString::fromLatin1(v.text)), QString::fromLatin1(v.shown)) << slot << " " << v.text << " " << v.decimals << v.mode;
        }
        // The helper above reads this slot from the subtotal field, so the amount column needs its
        // own look.
        if (slot == AmountSlot) {
            MainWindow::setSlot(slot, 2, 2);
            w.grid()->SetCellText(Amount, 1, QStringLiteral("-2.345"));
            EXPECT_EQ(w.grid()->GetDispCellStr(1, Amount), QStringLiteral("-2.35"));
        }
    }
}

// Follows one chain of recalculation: quantity times price gives the amount, the amounts add up to
// the subtotal, the tax ratio gives the tax, and subtotal plus tax gives the total and the billed
// amount.
TEST(ItemGridTest, ARowsFiguresRunThroughSubtotalTaxTotalAndBilledAmount)
{
    // Document is global, so figures left in it would enter the sums below; it is reset before the
    // window is built.
    Document.ResetAllData();
    MainWindow w;
    XnsGrid* g = w.grid();
    w.typeCell(1, Qty, QStringLiteral("3"));
    w.typeCell(1, Price, QStringLiteral("333.5"));
    // 3 x 333 is 999; a tenth of that is 99.9, cut to 99, and 999 + 99 makes 1,098. Text() gives
    // the bare figure, and GetDispStr() adds the yen sign on the billed amount.
    EXPECT_EQ(w.field("SubtotalEdit")->Text(), QStringLiteral("999"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("99"));
    EXPECT_EQ(w.field("TotalEdit")->Text(), QStringLiteral("1,098"));
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QStringLiteral("1,098"));
    EXPECT_EQ(w.field("MoneyEdit")->GetDispStr(), QStringLiteral("¥1,098"));
    EXPECT_TRUE(Document.Modified);

    // An amount typed in a second row adds to the subtotal.
    w.typeCell(14, Amount, QStringLiteral("１，０００"), true);
    EXPECT_EQ(g->GetCellText(Amount, 14), QStringLiteral("1000"));
    EXPECT_EQ(w.field("SubtotalEdit")->Text(), QStringLiteral("1,999"));

    // Negative subtotals round their tax by magnitude.
    struct TaxCase {
        const char* amount;
        int mode;
        const char* tax;
    };
    // A tenth of -1005 is -100.5, which mode 2 takes to -101 and mode 1 to -100; -1004 gives
    // -100.4 and so -100.
    for (const TaxCase& c : {TaxCase{"-1005", 2, "-101"}, TaxCase{"-1004", 2, "-100"}, TaxCase{"-1005", 1, "-100"}}) {
        MainWindow::setSlot(TaxSlot, 0, c.mode);
        // Row 1 still holds 999 from above. Left there, it would make the first subtotal -6
        // instead of -1005.
        g->SetCellText(Amount, 1, QString());
        w.typeCell(14, Amount, QString::fromLatin1(c.amount));
        EXPECT_EQ(w.field("TaxEdit")->Text(), QString::fromLatin1(c.tax)) << c.amount << " mode " << c.mode;
    }

    // A tax ratio that is not a number counts as 0; an empty one leaves the tax alone.
    Document.CurrentData().TaxRatio = QStringLiteral("abc");
    w.typeCell(14, Amount, QStringLiteral("500"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("0"));
    EXPECT_EQ(w.field("TotalEdit")->Text(), QStringLiteral("500"));
    Document.CurrentData().TaxRatio.clear();
    // With no ratio the tax is a figure entered by hand: it survives the recalculation and still
    // counts, 600 + 40 = 640.
    w.field("TaxEdit")->SetText(QStringLiteral("40"));
    w.typeCell(14, Amount, QStringLiteral("600"));
    EXPECT_EQ(w.field("TaxEdit")->Text(), QStringLiteral("40"));
    EXPECT_EQ(w.field("TotalEdit")->Text(), QStringLiteral("640"));

    // Delete on the last amount empties all four fields.
    g->SetFocus();
    g->SetRow(14);
    g->SetCol(Amount);
    // Row 1 was emptied earlier, so no amount is left after this key. The fields then go empty
    // instead of showing 0, and that includes the tax of 40 which the empty ratio had preserved.
    MainWindow::key(Qt::Key_Delete);
    EXPECT_EQ(g->GetCellText(Amount, 14), QString());
    for (const char* name : {"SubtotalEdit", "TaxEdit", "TotalEdit", "MoneyEdit"})
        EXPECT_EQ(w.field(name)->Text(), QString()) << name;
    // Backspace on a quantity empties the row's amount as well.
    Document.CurrentData().TaxRatio = QStringLiteral("10");
    w.typeCell(2, Qty, QStringLiteral("2"));
    w.typeCell(2, Price, QStringLiteral("5"));
    // 2 x 5 is 10, and with the ratio back at 10 the tax is 1.
    EXPECT_EQ(w.field("TotalEdit")->Text(), QStringLiteral("11"));
    g->SetRow(2);
    g->SetCol(Qty);
    MainWindow::key(Qt::Key_Backspace);
    EXPECT_EQ(g->GetCellText(Amount, 2), QString());
    EXPECT_EQ(w.field("MoneyEdit")->Text(), QString());
}

// The subtotal has to come from the document's rows, 16 x 100, and not from what the grid has room
// to show.
TEST(ItemGridTest, RowsBeyondTheShownGridAreCounted)
{
    Document.ResetAllData();
    MainWindow w;
    for (int i = 0; i < 16; ++i) {
        auto* row = new typDocRow;
        row->Amount = 100;
        Document.CurrentData().Rows.Add(row);
    }
    // Rows added straight to the document bypass the typing that sets off a recalculation in the
    // other tests, so the display and the subtotal are brought up to date by hand.
    w.form->ShowDocumentOnScreen();
    w.form->RecalcSubtotal();
    EXPECT_EQ(w.field("SubtotalEdit")->Text(), QStringLiteral("1,600"));
}

TEST(ItemGridTest, KeysMoveBetweenCellsAndOutToTheTotalFields)
{
    MainWindow w;
    XnsGrid* g = w.grid();
    const int lastRow = g->RowCount() - 1;
    const int lastCol = g->ColCount() - 1;
    // The grid takes the focus again each time because the key helper names no target, and some of
    // the keys below move the focus out to a field.
    auto at = [&](int row, int col) {
        g->SetFocus();
        g->SetRow(row);
        g->SetCol(col);
    };
    struct Case {
        int row, col;
        Qt::Key key;
        int toRow, toCol;
    };
    // Return and Right step on and wrap to the first column of the next row; Left wraps back to
    // the last column of the row above. The two ends hold: the last cell keeps Return, and row 1
    // column 0 keeps Left, since row 0 is not entered.
    const Case moves[] = {
        {1, 0, Qt::Key_Return, 1, 1},        {1, 0, Qt::Key_Right, 1, 1},
        {1, lastCol, Qt::Key_Return, 2, 0},  {lastRow, lastCol, Qt::Key_Return, lastRow, lastCol},
        {2, 0, Qt::Key_Left, 1, lastCol},    {1, 0, Qt::Key_Left, 1, 0},
        {3, 2, Qt::Key_Up, 2, 2},            {3, 2, Qt::Key_Down, 4, 2},
    };
    for (const Case& c : moves) {
        at(c.row, c.col);
        MainWindow::key(c.key);
        EXPECT_EQ(g->Row(), c.toRow) << c.row << "," << c.col << " key " << c.key;
        EXPECT_EQ(g->Col(), c.toCol) << c.row << "," << c.col << " key " << c.key;
        EXPECT_FALSE(g->EditorMode());
    }
    at(1, 3);
    MainWindow::key(Qt::Key_Up);
    // The focus lands on a control inside the field, so it is the parent that is compared.
    EXPECT_EQ(w.form->ActiveControl()->Parent(), w.field("MoneyEdit"));
    at(lastRow, 3);
    MainWindow::key(Qt::Key_Down);
    EXPECT_EQ(w.form->ActiveControl()->Parent(), w.field("SubtotalEdit"));

    // Ctrl+Shift opens the editor on the cell's text; with the editor open Right moves the caret.
    g->SetCellText(1, 1, QStringLiteral("品名"));
    at(1, 1);
    MainWindow::key(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(g->EditorMode());
    EXPECT_EQ(g->InplaceEditor()->Text(), QStringLiteral("品名"));
    EXPECT_EQ(g->InplaceEditor()->Alignment(), taLeftJustify);
    // Starting from 0 leaves the caret room to move, so that Right proves it went to the editor
    // and not to the grid.
    g->InplaceEditor()->SetSelStart(0);
    MainWindow::key(Qt::Key_Right);
    EXPECT_EQ(g->Col(), 1);
    EXPECT_EQ(g->InplaceEditor()->SelStart(), 1);
    MainWindow::key(Qt::Key_Escape);
    // Figures and units are edited right-aligned.
    for (int col : {2, 3, 4}) {
        at(1, col);
        g->StartEdit(false);
        EXPECT_EQ(g->InplaceEditor()->Alignment(), taRightJustify) << col;
        g->EndEdit();
    }

    // While page objects are selected no key moves the grid or types into it.
    auto* frame = new nsResizeCtrl(w.form.get());
    w.form->SelectedFrames.Add(frame);
    at(2, 2);
    // The four moves do not cancel out: if they were let through, the cell would end at row 3,
    // column 3.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Right, Qt::Key_Left, Qt::Key_Down})
        MainWindow::key(key);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(w.form->ActiveControl(), g);
    w.form->SelectedFrames.Clear();
}

// The colour depends on the focus alone here; the current cell is not changed between the two
// checks.
TEST(ItemGridTest, TheCurrentCellIsYellowWhileTheGridHasTheFocus)
{
    MainWindow w;
    XnsGrid* g = w.grid();
    g->SetFocus();
    EXPECT_EQ(g->ActiveCellColor(), EditingColor);
    w.field("NameEdit")->SetFocus();
    EXPECT_EQ(g->ActiveCellColor(), clWhite);
}

TEST(ItemGridTest, DigitBoxesShowTheFigureAsPaperShowsItOneCharacterABoxFromTheRight)
{
    MainWindow w;
    XnsGrid* g = w.grid();
    typDocCompo* column = FindCompo(QStringLiteral("D_00_05"));
    ASSERT_NE(column, nullptr);
    g->SetCellText(Amount, 3, QStringLiteral("12345.6"));
    // Takes the focus off the grid, so that the highlight of the current cell plays no part in the
    // pictures compared.
    w.field("NameEdit")->SetFocus();
    const TRect cell = g->CellRect(Amount, 3);
    auto render = [&] {
        const QImage all = g->Widget()->grab().toImage();
        return all.copy(cell.Left, cell.Top, cell.Width(), cell.Height());
    };
    const QImage normal = render();
    column->FigureLine = true;
    // The switch alone must not alter the drawing; it needs a usable count as well.
    for (int count : {0, -3}) {
        column->Figures = count;
        EXPECT_EQ(render(), normal) << "a count below 1 draws the cell as any other, " << count;
    }
    column->Figures = 8;
    const QImage boxes = render();
    ASSERT_NE(boxes, normal);
    const int width = cell.Width();
    // Left edge of box i. The pixels that do not divide evenly go one each to the first boxes: a
    // cell 83 wide has three boxes of 11 and five of 10, with edges at 0, 11, 22, 33, 43 and so on
    // up to 83.
    auto boxLeft = [&](int i) {
        int x = 0;
        for (int k = 0; k < i; ++k)
            x += width / 8 + (k < width % 8 ? 1 : 0);
        return x;
    };
    // True if a dark pixel lies in the columns from `from` up to but not including `to`. Two pixel
    // rows at the top and bottom are left out, so lines along the cell's edge do not count as ink.
    auto inked = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 2; y < boxes.height() - 2; ++y)
                if (qGray(boxes.pixel(x, y)) < 160)
                    return true;
        return false;
    };
    // Dotted separators between the boxes.
    for (int i = 1; i < 8; ++i)
        EXPECT_TRUE(inked(boxLeft(i), boxLeft(i) + 1)) << "separator " << i;
    // The figure as shown and printed ("12,345", rounded by its slot, not the kept "12345.6")
    // fills the last six boxes; the first two stay empty.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(inked(boxLeft(i) + 1, boxLeft(i + 1) - 1)) << "box " << i;
    // The first pixel column of a box is its separator, so the ranges start beyond it; otherwise
    // the dots would pass for a character.
    for (int i = 2; i < 8; ++i)
        EXPECT_TRUE(inked(boxLeft(i) + 2, boxLeft(i + 1) - 2)) << "box " << i;
    // The record comes from a global lookup and not from the window, so the switch is put back for
    // whatever draws this column later.
    column->FigureLine = false;
}

TEST(ItemGridTest, ColumnWidthsDraggedWithSizingOnGoIntoTheRecords)
{
    MainWindow w;
    XnsGrid* g = w.grid();
    g->SetOptions(g->Options() << goColSizing);
    const int before0 = g->ColWidths(0);
    const int before1 = g->ColWidths(1);
    const Extended left1 = FindCompo(QStringLiteral("D_00_01"))->Left;
    // Cleared so that the flag checked at the end can be put down to the drag.
    Document.Modified = false;
    QWidget* widget = g->Widget();
    const int y = g->RowHeights(0) / 2;
    // The press falls on the border between columns 0 and 1, halfway down row 0, and the drag
    // carries it 20 pixels to the right.
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, QPoint(before0, y));
    QTest::mouseMove(widget, QPoint(before0 + 20, y));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(before0 + 20, y));
    EXPECT_NEAR(g->ColWidths(0), before0 + 20, 1);
    EXPECT_NEAR(g->ColWidths(1), before1, 1);
    int sum = 0;
    for (int c = 0; c < g->ColCount(); ++c)
        sum += g->ColWidths(c);
    // The neighbour keeps its width, so the whole grid grows with the dragged column instead of
    // sharing out a fixed width.
    EXPECT_EQ(g->Width(), sum);
    // Column 1 was not resized but pushed along, so its record must have a new left edge too.
    EXPECT_GT(FindCompo(QStringLiteral("D_00_01"))->Left, left1 + 4);
    EXPECT_TRUE(Document.Modified);
}
