// The grid base: layout and hit testing, key navigation, and the in-place editor's CR LF text.
#include "GuiTestSupport.h"

#include "platform/gui/Grids.h"
#include "platform/gui/InplaceEdit.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

struct StringGridForm : ShownForm {
    TStringGrid* grid;
    StringGridForm() : ShownForm(400, 300), grid(new TStringGrid(&form))
    {
        grid->SetParent(&form);
        grid->SetBounds(0, 0, 200, 100);  // 64 + 1 per column, 24 + 1 per row with lines on
        grid->SetOptions(grid->Options() << goEditing);
        grid->SetFocus();
    }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(QApplication::focusWidget(), k, m); }
};

} // namespace

TEST(Grid, CellRectsHitTestingAndScrolling)
{
    StringGridForm f;
    EXPECT_EQ(f.grid->CellRect(1, 1), Rect(65, 25, 129, 49));
    int col = 0, row = 0;
    f.grid->MouseToCell(130, 50, col, row);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 2);
    f.grid->MouseToCell(399, 10, col, row);
    EXPECT_EQ(col, -1);
    EXPECT_EQ(f.grid->BoxRect(2, 2, 1, 1), Rect(65, 25, 194, 74));  // given backwards
    f.grid->SetRow(4);  // out of view below: the grid scrolls
    EXPECT_EQ(f.grid->TopRow(), 2);
    EXPECT_EQ(f.grid->CellRect(1, 1), TRect{});
    EXPECT_THROW(f.grid->SetRow(5), EInvalidOperation);
}

TEST(Grid, KeysMoveAndExtendTheSelection)
{
    StringGridForm f;
    StringGridForm::key(Qt::Key_Right);
    StringGridForm::key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.grid->Selection(), (TGridRect{2, 1, 2, 2}));
    StringGridForm::key(Qt::Key_Home);
    EXPECT_EQ(f.grid->Col(), 1);
    StringGridForm::key(Qt::Key_Up);
    StringGridForm::key(Qt::Key_Up);
    EXPECT_EQ(f.grid->Row(), 1);  // never into the fixed row
    bool refuse = true;
    f.grid->OnSelectCell = [&](TObject*, int, int, bool& can) { can = !refuse; };
    StringGridForm::key(Qt::Key_Down);
    EXPECT_EQ(f.grid->Row(), 1);
}

TEST(Grid, InplaceEditorKeepsLineBreaksAsCrLfAndEscapeRestores)
{
    StringGridForm f;
    f.grid->SetCells(1, 1, "one\ntwo");  // a lone line feed comes back as CR LF
    StringGridForm::key(Qt::Key_F2);
    TInplaceEdit* ed = f.grid->InplaceEditor();
    ASSERT_TRUE(ed && ed->Visible());
    EXPECT_EQ(ed->Text(), u"one\r\ntwo");
    EXPECT_EQ(ed->SelStart(), 8);
    ed->SetSelStart(4);  // inside a CR LF pair counts as before it
    EXPECT_EQ(ed->SelStart(), 3);
    ed->SetSelStart(8);
    StringGridForm::key(Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "3");
    EXPECT_EQ(ed->Text(), u"one\r\ntwo\r\n3");
    StringGridForm::key(Qt::Key_Escape);
    EXPECT_EQ(ed->Text(), u"one\r\ntwo");
    StringGridForm::key(Qt::Key_End, Qt::ControlModifier);  // the restored text is selected
    QTest::keyClicks(QApplication::focusWidget(), "!");
    StringGridForm::key(Qt::Key_Return);
    EXPECT_FALSE(ed->Visible());
    EXPECT_EQ(f.grid->Cells(1, 1), u"one\r\ntwo!");
    QTest::keyClicks(QApplication::focusWidget(), "x");  // typing opens the editor over the text
    EXPECT_EQ(f.grid->InplaceEditor()->Text(), u"x");
}
