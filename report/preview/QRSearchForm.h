// The search form both preview windows ask with: a text, whether its case counts, and a Search
// and a Cancel button. Each window's dialog reads its own form description and texts.
#pragma once

#include "platform/gui/Forms.h"

class TCheckBox;
class TEdit;
class TLabel;
class TSpeedButton;

// Asks for a text to search the pages for.
class TQRSearchForm : public TForm {
public:
    // Registers the form's controls and buttons; the dialog loads its description after this.
    explicit TQRSearchForm(TComponent* owner);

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
    // Shows the form modally; false when it was cancelled, else the text and the case choice.
    bool Ask(bool& matchCase, UnicodeString& text);

    // Handlers of the form description.
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
};
