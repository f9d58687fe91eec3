/*
 * Lets the user pick or delete one of the stored texts of an entry field. Showing the form refills
 * the list from InputHistory under FieldKey, so the caller sets that key first. OK and delete both
 * act on the selected row and do nothing without one; OK hands the row's text back through
 * ChosenText together with the modal result.
 */
#include "SubSelectForm.h"

#include "model/InputHistory.h"

#include "platform/gui/ExtCtrls.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

TSubSelectForm* SubSelectForm = nullptr;

TSubSelectForm::TSubSelectForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!SubSelectForm)
        SubSelectForm = this;
    RegisterHandler("FormShow", &TSubSelectForm::FormShow);
    RegisterHandler("OkBtnClick", &TSubSelectForm::OkBtnClick);
    RegisterHandler("CancelBtnClick", &TSubSelectForm::CancelBtnClick);
    RegisterHandler("DeleteMenuClick", &TSubSelectForm::DeleteMenuClick);
    RegisterField("TopPanel", TopPanel);
    RegisterField("ItemListBox", ItemListBox);
    RegisterField("ButtonPanel", ButtonPanel);
    RegisterField("OkBtn", OkBtn);
    RegisterField("CancelBtn", CancelBtn);
    RegisterField("PopupMenu", PopupMenu);
    RegisterField("DeleteMenu", DeleteMenu);
    // Comes after the registrations, since the description refers to handlers and components by
    // these names.
    LoadDescription(QStringLiteral("SubSelectForm"));
}

TSubSelectForm::~TSubSelectForm()
{
    if (SubSelectForm == this)
        SubSelectForm = nullptr;
}

void TSubSelectForm::FormShow(TObject*)
{
    // The same form serves one showing after another, so the previous rows are dropped first.
    ItemListBox->Clear();
    InputHistory.GetTexts(FieldKey, ItemListBox->Items());
}

void TSubSelectForm::OkBtnClick(TObject*)
{
    const int index = ItemListBox->ItemIndex();
    if (index < 0)
        return;
    ChosenText = ItemListBox->Items()->Get(index);
    SetModalResult(mrOk);
}

void TSubSelectForm::CancelBtnClick(TObject*)
{
    SetModalResult(mrCancel);
}

void TSubSelectForm::DeleteMenuClick(TObject*)
{
    const int index = ItemListBox->ItemIndex();
    if (index < 0)
        return;
    // The text stays in ChosenText as well; a caller reads it only after an OK, which sets it anew.
    ChosenText = ItemListBox->Items()->Get(index);
    // The history finds its entry by text, not by row number, so the text is read before the row
    // goes.
    InputHistory.DeleteEntry(FieldKey, ChosenText);
    ItemListBox->Items()->Delete(index);
}
