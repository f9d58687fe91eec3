// The environment editor driven with the mouse and keys: entries added on the new-entry page,
// renamed and re-expressed in the grid, edited through the embedded builder and deleted.
#include "DialogScript.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Grids.h"
#include "report/expr/QREnvironment.h"
#include "report/tools/QREnvEd.h"
#include "report/tools/QRExpBld.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Set by editorShown() in a script's first step and used by the later steps, whose conditions read
// it without a null check. It is valid only while the editor of the current test is open.
TQREnvironmentEditor* editor = nullptr;

bool editorShown()
{
    // Assigns and tests in one go: the script polls this until the form is visible, and the step
    // that follows can use the pointer at once.
    return (editor = VisibleForm<TQREnvironmentEditor>()) != nullptr;
}

void clickCell(TStringGrid* grid, int col, int row)
{
    // The mouse event needs a point in the grid widget's own coordinates, so the middle of the
    // cell is taken: edges at 64 and 128 give 96.
    const TRect cell = grid->CellRect(col, row);
    QTest::mouseClick(grid->Widget(), Qt::LeftButton, {}, QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
}

// Clicks a cell of the grid, types a text over it and leaves it for the cell beside it, which
// ends the edit.
void typeIntoCell(TStringGrid* grid, int col, int row, const char* text)
{
    clickCell(grid, col, row);
    QTest::keyClick(grid->Widget(), Qt::Key_F2);
    // Asked for only after F2, because that key opens the cell's in-place editor, which then has
    // the focus and receives the typing.
    QWidget* editorWidget = QApplication::focusWidget();
    QTest::keySequence(editorWidget, QKeySequence::SelectAll);
    QTest::keyClicks(editorWidget, text);
    // 1 - col names the other of the two columns: 0 gives 1 and 1 gives 0. The helper therefore
    // fits only a grid with two columns.
    clickCell(grid, 1 - col, row);
}

QStringList column(TStringGrid* grid, int col)
{
    QStringList cells;
    // Starts at 1 because row 0 holds the headings Name and Expression.
    for (int row = 1; row < grid->RowCount(); ++row)
        cells << grid->Cells(col, row);
    return cells;
}

} // namespace

TEST(EnvironmentEditor, WithoutAnEnvironmentOnlyTheGlobalFunctionsShow)
{
    QStringList names;
    bool localEnabled = true;
    bool globalChecked = false;
    DialogScript script;
    script
        .When(editorShown,
              [&] {
                  names = column(editor->UDFGrid, 0);
                  localEnabled = editor->LocalCB->Enabled();
                  globalChecked = editor->GlobalCB->Checked();
                  EXPECT_EQ(editor->Caption(), "User Defined Functions Edtor");
                  EXPECT_EQ(editor->UDFGrid->Cells(0, 0), "Name");
                  EXPECT_EQ(editor->UDFGrid->Cells(1, 0), "Expression");
                  // Closes the editor. Without this click EditEnvironment() would not return and
                  // the checks after it would not be reached.
                  ClickControl(editor->VariableOKBtn);
              })
        .Start();
    // Blocks until the editor closes, so the script has to be started before it. The values
    // gathered by the step are compared afterwards.
    EditEnvironment(nullptr, true, nullptr);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(localEnabled);
    EXPECT_TRUE(globalChecked);
    QStringList global;
    for (int i = 0; i < QRGlobalEnvironment()->Count(); ++i)
        global << QRGlobalEnvironment()->Get(i);
    EXPECT_EQ(names, global);
    EXPECT_TRUE(names.contains("APPNAME"));
}

TEST(EnvironmentEditor, AddRenameReexpressEditAndDelete)
{
    TQREvEnvironment local;
    local.AddFunction("FIRST", "1");
    // Starts as the opposite of the expected value, so the check at the end fails if the first
    // step never ran.
    bool globalEnabled = true;
    QStringList namesAfterAdd, namesAfterRename;
    DialogScript script;
    script
        .When(editorShown,
              [&] {
                  globalEnabled = editor->GlobalCB->Enabled();
                  ClickControl(editor->AddBtn);
              })
        .When([] { return !editor->AddBtn->Visible(); },
              [] {
                  editor->Name->SetFocus();
                  QTest::keyClicks(editor->Name->Widget(), "Second");
                  editor->Expression->SetFocus();
                  QTest::keyClicks(editor->Expression->Widget(), "2*3");
                  ClickControl(editor->NewOKBtn);
              })
        .When([] { return editor->AddBtn->Visible() && editor->UDFGrid->RowCount() == 3; },
              [&] {
                  // Three rows are the heading, FIRST and the new entry. Its name was typed as
                  // Second and is expected as SECOND, since names are kept in capitals.
                  namesAfterAdd = column(editor->UDFGrid, 0);
                  typeIntoCell(editor->UDFGrid, 0, 2, "third");
                  // Read from the environment and not from the grid, which shows that leaving the
                  // cell writes the new name through at once.
                  namesAfterRename = {local.Get(0), local.Get(1)};
                  typeIntoCell(editor->UDFGrid, 1, 1, "7");  // FIRST := 7
                  local.Prepare();
                  typeIntoCell(editor->UDFGrid, 1, 2, "99");  // no effect while prepared
                  ClickControl(editor->DeleteBtn);  // nor does Delete
                  local.Unprepare();
                  editor->UDFGrid->SetRow(1);
                  // The last act of its step: the builder it opens is handled by the next step,
                  // from a later poll.
                  ClickControl(editor->EditBtn);
              })
        .When([] { return VisibleForm<TQRExpressionBuilder>() != nullptr; },
              [] {
                  TQRExpressionBuilder* builder = VisibleForm<TQRExpressionBuilder>();
                  EXPECT_EQ(builder->Heading->Caption(), "FIRST");
                  EXPECT_EQ(builder->Expr->Text(), "7");
                  EXPECT_EQ(builder->Parent(), editor) << "the builder shows inside the editor";
                  EXPECT_EQ(builder->Left(), 0);
                  EXPECT_EQ(builder->Top(), 0);
                  // The resulting expression is not checked, as FIRST is deleted in the next step;
                  // the typing only gives OK a change to take over.
                  QTest::keyClicks(builder->Expr->Widget(), "8");
                  ClickControl(builder->OK);
              })
        .When([] { return VisibleForm<TQRExpressionBuilder>() == nullptr; },
              [] {
                  EXPECT_TRUE(editor->Visible()) << "the builder's OK does not close the editor";
                  // Selects FIRST again, so that Delete removes this entry and leaves THIRD as the
                  // only one.
                  editor->UDFGrid->SetRow(1);
                  ClickControl(editor->DeleteBtn);
                  ClickControl(editor->VariableOKBtn);
              })
        .Start();
    EditEnvironment(&local, false, nullptr);
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(globalEnabled);
    EXPECT_EQ(namesAfterAdd, (QStringList{"FIRST", "SECOND"}));
    EXPECT_EQ(namesAfterRename, (QStringList{"FIRST", "THIRD"}));
    ASSERT_EQ(local.Count(), 1) << "FIRST was deleted";
    EXPECT_EQ(local.Get(0), "THIRD");
    EXPECT_EQ(local.Entry("THIRD")->Expression(), "2*3") << "the edit made while prepared changed nothing";
    local.Prepare();
    // The entry was renamed but kept its expression 2*3, hence 6; the refused 99 would show up
    // here as well.
    EXPECT_EQ(local.Value("THIRD").intResult, 6);
    local.Unprepare();
}
