// The item grid driven as a user drives it: typing, keys, wheel, clipboard, mouse.
#include "XnsGridTestSupport.h"

#include "platform/gui/Clipboard.h"
#include "platform/gui/VirtualKeys.h"

#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A wheel notch over a widget, delivered to the innermost window under the point as a user's is.
void wheel(QWidget* w, int notches)
{
    QPointF pos(5, 5);
    // sendEvent delivers to exactly the widget it is given and does no hit testing, so the child
    // under the point is looked up here and the position is mapped into its coordinates.
    if (QWidget* inner = w->childAt(pos.toPoint())) {
        pos = inner->mapFrom(w, pos);
        w = inner;
    }
    // An angle delta of 120 is one notch. A positive count turns the wheel up, towards lower rows,
    // and a negative one turns it down.
    QWheelEvent e(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

} // namespace

// The first typed character opens the editor and replaces "abc", and the next one is appended.
// Enter then passes "Ab" to OnAfterEdit by reference, so the handler's "!" ends up in the stored
// text.
TEST(XnsGridEdit, TypingOverACellReplacesItAndEnterStoresThroughAfterEdit)
{
    GridForm f;
    f.grid->SetCellText(1, 1, "abc");
    f.grid->SetCol(1);
    int afterEdits = 0;
    // This event passes the row before the column, while SetCellText and GetCellText take the
    // column first.
    f.grid->OnAfterEdit = [&](TObject*, int row, int col, UnicodeString& text) {
        ++afterEdits;
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 1);
        text += "!";
    };
    GridForm::type("A");
    ASSERT_TRUE(f.editorShown());
    EXPECT_EQ(f.grid->InplaceEditor()->Text(), u"A");
    GridForm::type("b");
    GridForm::key(Qt::Key_Return);
    EXPECT_FALSE(f.editorShown());
    EXPECT_EQ(afterEdits, 1);
    EXPECT_EQ(f.grid->GetCellText(1, 1), u"Ab!");
    EXPECT_FALSE(f.grid->Options().Contains(goEditing));
}

TEST(XnsGridEdit, CtrlEnterKeepsEditingAndTheCellHoldsCrLf)
{
    GridForm f;
    std::vector<UnicodeString> notified;
    // Collects the stored texts. Ctrl+Enter only breaks the line, so the whole edit must give a
    // single notice, sent when plain Enter closes it.
    f.grid->OnSetEditText = [&](TObject*, int, int, const UnicodeString& v) { notified.push_back(v); };
    GridForm::type("ab");
    GridForm::key(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(f.editorShown());
    GridForm::type("cd");
    EXPECT_EQ(f.grid->InplaceEditor()->Text(), u"ab\r\ncd");
    // Two characters, two for CR LF and two more put the caret at 6.
    EXPECT_EQ(f.grid->InplaceEditor()->SelStart(), 6);  // a line break counts two
    GridForm::key(Qt::Key_Return);
    EXPECT_EQ(f.grid->GetCellText(0, 1), u"ab\r\ncd");
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_EQ(notified[0], u"ab\r\ncd");
}

TEST(XnsGridEdit, UpAndDownMoveLineWiseInsideTheCellAndLeaveAtTheEnds)
{
    GridForm f;
    f.grid->SetCellText(0, 2, "ab\r\ncdef\r\ngh");
    f.grid->SetRow(2);
    f.grid->StartEdit(false);
    TInplaceEdit* ed = f.grid->InplaceEditor();
    ASSERT_TRUE(f.editorShown());
    struct Case { int from; Qt::Key key; int to; };
    // Offsets: "ab" starts at 0, "cdef" at 4, "gh" at 10, and the text ends at 12. The caret keeps
    // its column where the target line is long enough: 6 is column 2 of the middle line, so Down
    // gives 10 + 2 = 12. From 7, column 3, Up is cut to the end of "ab" at 2. On the first line Up
    // goes to 0, and on the last line Down goes to 12, without leaving the cell.
    for (const Case& c : {Case{6, Qt::Key_Down, 12}, Case{6, Qt::Key_Up, 2}, Case{1, Qt::Key_Up, 0}, Case{0, Qt::Key_Down, 4},
                          Case{7, Qt::Key_Up, 2}, Case{11, Qt::Key_Down, 12}, Case{10, Qt::Key_Up, 4}}) {
        ed->SetSelStart(c.from);
        GridForm::key(c.key);
        EXPECT_EQ(ed->SelStart(), c.to) << c.from << (c.key == Qt::Key_Up ? " up" : " down");
        EXPECT_EQ(f.grid->Row(), 2);
    }
    ed->SetSelStart(0);
    GridForm::key(Qt::Key_Up);  // at the very start the key leaves the cell
    EXPECT_EQ(f.grid->Row(), 1);
    EXPECT_FALSE(f.editorShown());
    // Leaving by key must keep the line breaks of the text as they were.
    EXPECT_EQ(f.grid->GetCellText(0, 2), u"ab\r\ncdef\r\ngh");
}

TEST(XnsGridEdit, CanEditFalseNeverOpensTheEditorButCopyStillWorks)
{
    GridForm f;
    f.grid->CanEdit = false;
    f.grid->SetCellText(0, 1, "abc");
    // Typing, Backspace, a double click and a direct StartEdit call are tried in turn; none may
    // open the editor or change the text.
    GridForm::type("x");
    GridForm::key(Qt::Key_Backspace);
    f.doubleClick(0, 1);
    f.grid->StartEdit(false);
    EXPECT_FALSE(f.editorShown());
    EXPECT_EQ(f.grid->GetCellText(0, 1), u"abc");
    GridForm::key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), u"abc");
    // The clipboard already holds "abc", the same text as the cell, so a cut could not be noticed
    // without putting something else there first.
    Clipboard()->SetAsText("keep");
    GridForm::key(Qt::Key_X, Qt::ControlModifier);  // no cut without CanEdit
    EXPECT_EQ(Clipboard()->AsText(), u"keep");
    EXPECT_EQ(f.grid->GetCellText(0, 1), u"abc");
}

TEST(XnsGridEdit, DoubleClickOpensTheEditorWithTheTextAndBackspaceClears)
{
    GridForm f;
    f.grid->SetCellText(2, 3, "abc");
    f.doubleClick(2, 3);
    ASSERT_TRUE(f.editorShown());
    EXPECT_EQ(f.grid->InplaceEditor()->Text(), u"abc");
    // Enter closes the editor, so the Backspace below goes to the grid and clears the whole cell
    // instead of deleting one character in the editor.
    GridForm::key(Qt::Key_Return);
    std::vector<int> notifiedRows;
    // Attached only after Enter, so that the notice list holds nothing but the clearing. Here the
    // column comes before the row, unlike in OnAfterEdit.
    f.grid->OnSetEditText = [&](TObject*, int, int row, const UnicodeString&) { notifiedRows.push_back(row); };
    GridForm::key(Qt::Key_Backspace);
    EXPECT_EQ(f.grid->GetCellText(2, 3), u"");
    EXPECT_EQ(notifiedRows, std::vector<int>{3});
    EXPECT_FALSE(f.editorShown());
}

TEST(XnsGridEdit, NumericColumnsDropOtherCharacters)
{
    GridForm f;
    // Input kind 2 lets digits, the minus sign and the point through: "12a-3.4" loses only its
    // "a".
    f.grid->FindColumnAttr(2, true)->InputKind = 2;
    f.grid->SetCol(2);
    GridForm::type("12a-3.4");
    GridForm::type(QStringLiteral("５"));  // a full-width digit is dropped too
    EXPECT_EQ(f.grid->InplaceEditor()->Text(), u"12-3.4");
    GridForm::key(Qt::Key_Return);
    // A column can refuse editing by itself, even though CanEdit is true for the grid.
    f.grid->FindColumnAttr(3, true)->Editable = false;
    f.grid->SetCol(3);
    GridForm::type("z");
    EXPECT_FALSE(f.editorShown());
}

TEST(XnsGridEdit, KeysAndWheelMoveTheCurrentCellAndEndTheEdit)
{
    GridForm f;
    // The current cell starts at column 0, row 1, the first row below the header, so one Down and
    // one Right lead to row 2, column 1.
    GridForm::key(Qt::Key_Down);
    GridForm::key(Qt::Key_Right);
    EXPECT_EQ(f.grid->Row(), 2);
    EXPECT_EQ(f.grid->Col(), 1);
    GridForm::type("q");
    ASSERT_TRUE(f.editorShown());
    wheel(f.grid->InplaceEditor()->Widget(), -1);  // the notch reaches the grid through the editor's parent
    EXPECT_EQ(f.grid->Row(), 3);
    EXPECT_FALSE(f.editorShown());
    // The wheel ends the edit by storing it: "q" lands in row 2, where it was typed, not in row 3,
    // where the wheel moved to.
    EXPECT_EQ(f.grid->GetCellText(1, 2), u"q");
    // Three notches up from row 3 pass rows 2 and 1; the third has nowhere to go.
    wheel(f.grid->Widget(), 1);
    wheel(f.grid->Widget(), 1);
    wheel(f.grid->Widget(), 1);
    EXPECT_EQ(f.grid->Row(), 1);  // never into the header row
    // Row 14 is the last of 15, so a notch down must leave it current. The grid is only five rows
    // high, so showing this row needs scrolling.
    f.grid->SetRow(14);
    wheel(f.grid->Widget(), -1);
    EXPECT_EQ(f.grid->Row(), 14);
    EXPECT_GT(f.grid->TopRow(), 1);  // scrolled so that the last row shows
    const TRect r = f.grid->CellRect(0, 14);
    EXPECT_LE(r.Bottom, f.grid->ClientHeight());
}

TEST(XnsGridEdit, CopyAndPasteRangesAsTabAndLineText)
{
    GridForm f;
    f.grid->SetCellText(0, 1, "a");
    f.grid->SetCellText(1, 1, "b");
    f.grid->SetCellText(0, 2, "c");
    f.grid->SetCellText(1, 2, "d");
    // Changes only the displayed text of column 1. The copy below carries the angle brackets,
    // which shows that it takes display texts and not the stored ones.
    f.grid->OnDispCellStr = [](TObject*, int, int col, UnicodeString& s) {
        if (col == 1)
            s = "<" + s + ">";
    };
    f.click(0, 1);
    f.click(1, 2, Qt::ShiftModifier);
    EXPECT_EQ(f.grid->Selection(), (TGridRect{0, 1, 1, 2}));
    GridForm::key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard()->AsText(), u"a\t<b>\nc\t<d>");

    // Mixes CR LF with LF and ends in a line break. Pasted at column 2, row 1, the lines fall on
    // rows 1, 2 and 3, and the empty one leaves row 2 alone.
    Clipboard()->SetAsText("1\t2\r\n\r\n3\n");
    f.grid->SetCellText(2, 2, "keep");
    f.click(2, 1);
    GridForm::key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(f.grid->GetCellText(2, 1), u"1");
    EXPECT_EQ(f.grid->GetCellText(3, 1), u"2");
    EXPECT_EQ(f.grid->GetCellText(2, 2), u"keep");  // the empty line is skipped but counted
    EXPECT_EQ(f.grid->GetCellText(2, 3), u"3");

    // Lines beyond the last row wait in the store until the grid grows.
    Clipboard()->SetAsText("x\ny\nz");
    // The arguments are row, then column. The three lines go to rows 14, 15 and 16, while the grid
    // shows rows only up to 14.
    f.grid->PasteFromClipboard(14, 0);
    EXPECT_EQ(f.grid->GetCellText(0, 16), u"z");
    f.grid->SetRowCount(17);
    EXPECT_EQ(f.grid->GetDispCellStr(16, 0), u"z");
}

TEST(XnsGridEdit, CutCopiesThenEmptiesTheSelectionWithNotices)
{
    GridForm f;
    f.grid->SetCellText(0, 1, "a");
    f.grid->SetCellText(1, 1, "b");
    int notices = 0;
    // Each emptied cell raises its own notice with an empty text, so two selected cells give two.
    f.grid->OnSetEditText = [&](TObject*, int, int, const UnicodeString& v) {
        EXPECT_EQ(v, u"");
        ++notices;
    };
    f.click(0, 1);
    f.click(1, 1, Qt::ShiftModifier);
    GridForm::key(Qt::Key_X, Qt::ControlModifier);
    // The clipboard holds the texts from before the cells were emptied.
    EXPECT_EQ(Clipboard()->AsText(), u"a\tb");
    EXPECT_EQ(f.grid->GetCellText(0, 1), u"");
    EXPECT_EQ(f.grid->GetCellText(1, 1), u"");
    EXPECT_EQ(notices, 2);
}

TEST(XnsGridEdit, CtrlClickPicksRowsAndAPlainClickDropsThem)
{
    GridForm f;
    f.grid->MultiSelect = true;
    int mouseDowns = 0;
    f.grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++mouseDowns; };
    f.click(0, 1);
    f.click(2, 3, Qt::ControlModifier);
    f.click(2, 4, Qt::ControlModifier);
    EXPECT_EQ(f.grid->Row(), 4);
    std::set<int> rows;
    f.grid->GetSelectedRows(rows);
    // Row 1 was never Ctrl+clicked: the first Ctrl+click takes the row that was current into the
    // picks along with its own.
    EXPECT_EQ(rows, (std::set<int>{1, 3, 4}));
    EXPECT_EQ(mouseDowns, 1);  // Ctrl+clicks raise no OnMouseDown
    // A second Ctrl+click on a picked row takes it out again.
    f.click(1, 3, Qt::ControlModifier);
    // The set still holds 1, 3 and 4 from the earlier call, so the expected result also requires
    // GetSelectedRows to drop old entries.
    f.grid->GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::set<int>{1, 4}));
    f.click(1, 1, Qt::NoModifier, Qt::RightButton);  // a right click on a picked row keeps the picks
    EXPECT_TRUE(f.grid->HasMultiSelection());
    EXPECT_EQ(f.grid->Row(), 1);
    f.click(0, 2);
    EXPECT_FALSE(f.grid->HasMultiSelection());
    f.click(0, 0, Qt::ControlModifier);  // header row: nothing
    EXPECT_EQ(f.grid->Row(), 2);
}

TEST(XnsGridEdit, LongPressIsReportedOnlyBeyondTheThreshold)
{
    GridForm f;
    // The start lies 4096 ticks before the wrap. The first hold uses 2500 of them, so the second,
    // of 2000, runs across zero and must still measure as 2000.
    std::uint32_t now = 0xFFFFF000u;  // the tick count wraps during the test
    const auto saved = XnsGrid::TickCount;
    // The tick source is static and shared by all grids, and this lambda refers to a local
    // variable, so the saved source has to be put back before the test ends.
    XnsGrid::TickCount = [&] { return now; };
    int longUps = 0;
    f.grid->OnLongMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++longUps; };
    for (std::uint32_t held : {2500u, 2000u, 100u}) {
        QTest::mousePress(f.grid->Widget(), Qt::LeftButton, {}, f.cellCentre(1, 1));
        now += held;
        QTest::mouseRelease(f.grid->Widget(), Qt::LeftButton, {}, f.cellCentre(1, 1));
    }
    XnsGrid::TickCount = saved;
    // Only 2500 counts. A hold of exactly 2000 equals the default LongMouseUpTime and is not
    // beyond it.
    EXPECT_EQ(longUps, 1);
}

TEST(XnsGridEdit, RowTextsFillTheFirstCellsOfTheirRowAndNothingElse)
{
    GridForm f;
    f.grid->SetCellText(5, 2, QStringLiteral("kept"));
    f.grid->SetCellText(0, 3, QStringLiteral("other row"));
    // The position in the list is the column. Three entries write columns 0 to 2, and column 5 of
    // the same row keeps its text.
    f.grid->SetRowTexts(2, {QStringLiteral("a"), QString(), QStringLiteral("c")});
    EXPECT_EQ(f.grid->GetCellText(0, 2), QStringLiteral("a"));
    EXPECT_EQ(f.grid->GetCellText(1, 2), QString());
    EXPECT_EQ(f.grid->GetCellText(2, 2), QStringLiteral("c"));
    EXPECT_EQ(f.grid->GetCellText(5, 2), QStringLiteral("kept"));
    EXPECT_EQ(f.grid->GetCellText(0, 3), QStringLiteral("other row"));
    // A row past every row stored so far grows the store, as a single cell does.
    f.grid->SetRowTexts(40, {QStringLiteral("far")});
    EXPECT_EQ(f.grid->GetCellText(0, 40), QStringLiteral("far"));
    // A negative row is ignored and not moved to row 0, which the next check reads.
    f.grid->SetRowTexts(-1, {QStringLiteral("none")});
    EXPECT_EQ(f.grid->GetCellText(0, 0), QString());
}
