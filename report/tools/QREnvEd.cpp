/*
 * Edits the named expressions of an environment in a grid and writes each accepted change to the
 * environment at once, with no step that takes it back. WorkEnvironment chooses between the
 * report's environment and the global one each time a handler asks, and grid row n stands for
 * entry n - 1. A new entry is typed on a second page, where GetNew waits in a message loop until a
 * button handler or the closing of the form sets NewResult.
 */
#include "report/tools/QREnvEd.h"

#include "report/expr/QREnvironment.h"
#include "report/tools/QRExpBld.h"

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/Grids.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/StdCtrls.h"

#include <memory>

TQREnvironmentEditor::TQREnvironmentEditor(TComponent* owner) : TForm(owner)
{
    RegisterHandler("FormCreate", &TQREnvironmentEditor::FormCreate);
    RegisterHandler("LocalCBClick", &TQREnvironmentEditor::LocalCBClick);
    RegisterHandler("UDFGridSetEditText", &TQREnvironmentEditor::UDFGridSetEditText);
    RegisterHandler("EditBtnClick", &TQREnvironmentEditor::EditBtnClick);
    RegisterHandler("AddBtnClick", &TQREnvironmentEditor::AddBtnClick);
    RegisterHandler("DeleteBtnClick", &TQREnvironmentEditor::DeleteBtnClick);
    RegisterHandler("SpeedButton1Click", &TQREnvironmentEditor::SpeedButton1Click);
    RegisterHandler("NewOKBtnClick", &TQREnvironmentEditor::NewOKBtnClick);
    RegisterHandler("NewCancelBtnClick", &TQREnvironmentEditor::NewCancelBtnClick);
    RegisterHandler("VariableOKBtnClick", &TQREnvironmentEditor::VariableOKBtnClick);
    RegisterHandler("FormCloseQuery", &TQREnvironmentEditor::FormCloseQuery);
    RegisterField("AvailableGB", AvailableGB);
    RegisterField("UDFGrid", UDFGrid);
    RegisterField("LocalCB", LocalCB);
    RegisterField("GlobalCB", GlobalCB);
    RegisterField("NewEntryGB", NewEntryGB);
    RegisterField("Name", Name);
    RegisterField("Expression", Expression);
    RegisterField("SpeedButton1", SpeedButton1);
    RegisterField("NewOKBtn", NewOKBtn);
    RegisterField("NewCancelBtn", NewCancelBtn);
    RegisterField("AddBtn", AddBtn);
    RegisterField("EditBtn", EditBtn);
    RegisterField("DeleteBtn", DeleteBtn);
    RegisterField("VariableOKBtn", VariableOKBtn);
    LoadDescription("QREnvEd");
}

void TQREnvironmentEditor::FormCreate(TObject*)
{
    UDFGrid->SetCells(0, 0, QStringLiteral("Name"));
    UDFGrid->SetCells(1, 0, QStringLiteral("Expression"));
    AvailableGB->BringToFront();
}

TQREvEnvironment* TQREnvironmentEditor::WorkEnvironment() const
{
    // Gives nullptr when LocalCB is checked without a local environment, so callers test the
    // result.
    return LocalCB->Checked() ? FEnvironment : QRGlobalEnvironment();
}

void TQREnvironmentEditor::PopulateGrid()
{
    TQREvEnvironment* environment = WorkEnvironment();
    if (!environment)
        return;
    // One row for the headings and one for each entry, but no fewer than two: 3 entries give 4
    // rows and 0 entries give 2, whose second row is blanked below to clear text from an earlier
    // fill.
    UDFGrid->SetRowCount(std::max(2, environment->Count() + 1));
    if (environment->Count() == 0) {
        UDFGrid->SetCells(0, 1, UnicodeString());
        UDFGrid->SetCells(1, 1, UnicodeString());
    }
    for (int i = 0; i < environment->Count(); ++i) {
        const TQREvEmbeddedFunction* entry = environment->Entry(environment->Get(i));
        UDFGrid->SetCells(0, i + 1, environment->Get(i));
        UDFGrid->SetCells(1, i + 1, entry ? entry->Expression() : UnicodeString());
    }
}

void TQREnvironmentEditor::LocalCBClick(TObject*)
{
    PopulateGrid();
}

void TQREnvironmentEditor::setEntryExpression(int row, const UnicodeString& expression)
{
    TQREvEnvironment* environment = WorkEnvironment();
    // Turns away the heading row and the blank row of an empty grid, where row 1 is above the
    // count of 0.
    if (!environment || row < 1 || row > environment->Count())
        return;
    const UnicodeString name = environment->Get(row - 1);
    if (environment->Prepared()) {
        // A prepared environment is in use by a run: its entries stay as they are.
        const TQREvEmbeddedFunction* entry = environment->Entry(name);
        UDFGrid->SetCells(1, row, entry ? entry->Expression() : UnicodeString());
        return;
    }
    environment->PutObject(row - 1, new TQREvEmbeddedFunction(expression));  // the list frees the old one
}

void TQREnvironmentEditor::UDFGridSetEditText(TObject*, int ACol, int ARow, const UnicodeString& Value)
{
    TQREvEnvironment* environment = WorkEnvironment();
    if (!environment || ARow < 1 || ARow > environment->Count())
        return;
    // The name is stored in upper case, while the cell is not rewritten until the grid is next
    // filled.
    if (ACol == 0)
        environment->Put(ARow - 1, QRUpperCase(Value));
    else if (ACol == 1)
        setEntryExpression(ARow, Value);
}

void TQREnvironmentEditor::EditBtnClick(TObject*)
{
    TQREvEnvironment* environment = WorkEnvironment();
    const int row = UDFGrid->Row();
    if (!environment || row < 1 || row > environment->Count())
        return;
    // The builder works on this copy; unless it answers true, neither the grid nor the entry
    // changes.
    UnicodeString expression = UDFGrid->Cells(1, row);
    if (GetExpression(UDFGrid->Cells(0, row), expression, this, FEnvironment, this)) {
        // The cell is set first, because setEntryExpression puts the old expression back when the
        // environment is prepared; in the other order the refused text would stay on show.
        UDFGrid->SetCells(1, row, expression);
        setEntryExpression(row, expression);
    }
}

bool TQREnvironmentEditor::GetNew(UnicodeString& name, UnicodeString& expression)
{
    // With these buttons hidden, they cannot start a second entry, an edit or a deletion while
    // this one waits.
    for (TButton* button : {AddBtn, EditBtn, DeleteBtn, VariableOKBtn})
        button->SetVisible(false);
    NewEntryGB->BringToFront();
    NewResult = 0;
    // Messages are still handled during the wait, which lets the button handlers run. Hiding the
    // form or setting a modal result ends it too, and with NewResult still 0 the entry is dropped.
    WaitForMessagesWhile([this] { return NewResult == 0 && Visible() && ModalResult() == mrNone; });
    const bool ok = NewResult == 1;
    if (ok) {
        name = Name->Text();
        expression = Expression->Text();
    }
    for (TButton* button : {AddBtn, EditBtn, DeleteBtn, VariableOKBtn})
        button->SetVisible(true);
    AvailableGB->BringToFront();
    return ok;
}

void TQREnvironmentEditor::AddBtnClick(TObject*)
{
    UnicodeString name;
    UnicodeString expression;
    // Taken before the wait, so the entry goes to the environment chosen when the button was
    // clicked.
    TQREvEnvironment* environment = WorkEnvironment();
    if (!GetNew(name, expression) || !environment)
        return;
    environment->AddFunction(name, expression);
    PopulateGrid();
}

void TQREnvironmentEditor::DeleteBtnClick(TObject*)
{
    TQREvEnvironment* environment = WorkEnvironment();
    const int row = UDFGrid->Row();
    if (!environment || environment->Prepared() || row < 1 || row > environment->Count())
        return;
    environment->DeleteFunction(environment->Get(row - 1));
    PopulateGrid();
}

void TQREnvironmentEditor::SpeedButton1Click(TObject*)
{
    UnicodeString expression = Expression->Text();
    if (GetExpression(Name->Text(), expression, this, FEnvironment, this))
        Expression->SetText(expression);
}

void TQREnvironmentEditor::NewOKBtnClick(TObject*)
{
    NewResult = 1;
}

void TQREnvironmentEditor::NewCancelBtnClick(TObject*)
{
    NewResult = 2;
}

void TQREnvironmentEditor::VariableOKBtnClick(TObject*)
{
    CloseDialog = true;
}

void TQREnvironmentEditor::FormCloseQuery(TObject*, bool& CanClose)
{
    CloseDialog = true;
    // Ends a wait in GetNew as cancelled when the form is closed in the middle of it. Outside a
    // wait the 2 has no effect, as GetNew starts by setting 0.
    if (NewResult == 0)
        NewResult = 2;
    CanClose = true;
}

void EditEnvironment(TQREvEnvironment* environment, bool globalAllowed, TWinControl*)
{
    auto editor = std::make_unique<TQREnvironmentEditor>(Application);
    if (!globalAllowed)
        editor->GlobalCB->SetEnabled(false);
    if (environment) {
        editor->FEnvironment = environment;
    } else {
        editor->LocalCB->SetEnabled(false);
        editor->GlobalCB->SetChecked(true);
    }
    // Filled here because the environment to show is settled only after the form has been built.
    editor->PopulateGrid();
    editor->ShowModal();
}
