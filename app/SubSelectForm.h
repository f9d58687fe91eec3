// The pick list of the texts the input history holds for one entry field: the user takes one
// into the field or deletes stored texts.
#pragma once

#include "platform/gui/Forms.h"

class TButton;
class TListBox;
class TMenuItem;
class TPanel;
class TPopupMenu;

// The input pick list. The caller sets FieldKey and the caption, shows the form modally and,
// when ShowModal answers mrOk, takes ChosenText.
class TSubSelectForm : public TForm {
public:
    // Builds the form from its description; becomes SubSelectForm when there is none yet.
    explicit TSubSelectForm(TComponent* AOwner);
    // Clears SubSelectForm when it names this form.
    ~TSubSelectForm() override;

    // -- Handlers of the form description -------------------------------------------------
    // Refills the list from the history of FieldKey, newest first.
    void FormShow(TObject* Sender);
    // Takes the selected line as ChosenText and closes with mrOk; without a selection the form
    // stays open. The list's double click comes here too.
    void OkBtnClick(TObject* Sender);
    // Closes with mrCancel, leaving ChosenText as it was.
    void CancelBtnClick(TObject* Sender);
    // Removes the selected text from the history and from the list.
    void DeleteMenuClick(TObject* Sender);

    // -- Components of the form description ----------------------------------------------
    TPanel* TopPanel = nullptr;
    TListBox* ItemListBox = nullptr;
    TPanel* ButtonPanel = nullptr;
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* DeleteMenu = nullptr;

    // -- Set by the caller and read back ---------------------------------------------------
    // Name of the entry field whose history is listed ("NameEdit", "ItemEdit").
    UnicodeString FieldKey;
    // The text the user chose; meaningful only after ShowModal answered mrOk.
    UnicodeString ChosenText;
};

// The program's pick list, made at start and living until exit (nullptr before).
extern TSubSelectForm* SubSelectForm;
