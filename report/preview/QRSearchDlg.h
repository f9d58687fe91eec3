// The preview window's text search dialog: the text and whether its case counts.
#pragma once

#include "platform/gui/Forms.h"

class TCheckBox;
class TEdit;
class TLabel;
class TSpeedButton;

// Asks for a text to search the stored pages for.
class TSearchDlg : public TForm {
public:
    // Reads the dialog from its form description.
    explicit TSearchDlg(TComponent* owner);

    TLabel* Label1 = nullptr;
    // The text searched for.
    TEdit* Edit1 = nullptr;
    // Match case.
    TCheckBox* CheckBox1 = nullptr;
    // Cancel.
    TSpeedButton* SpeedButton1 = nullptr;
    // Search.
    TSpeedButton* SpeedButton2 = nullptr;
    // Set only by the Cancel button: a dialog closed any other way counts as a search.
    bool cancel = false;

    // The text typed.
    UnicodeString GetText() const;
    // True when the case must match.
    bool GetCase() const;

    // Handlers of the form description.
    void FormCreate(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
};
