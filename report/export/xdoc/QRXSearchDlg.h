// The XML report viewer's search dialog: the text to find and whether its case counts.
#pragma once

#include "platform/gui/Forms.h"

class TCheckBox;
class TEdit;
class TLabel;
class TSpeedButton;

// Asks for a text to search the document's pages for.
class TQRXSearchDlg : public TForm {
public:
    // Reads the dialog from its form description, centred on its owner.
    explicit TQRXSearchDlg(TComponent* AOwner);

    TLabel* Label1 = nullptr;
    // The text searched for.
    TEdit* Edit1 = nullptr;
    // Match case.
    TCheckBox* CheckBox1 = nullptr;
    // Cancel.
    TSpeedButton* SpeedButton1 = nullptr;
    // Search.
    TSpeedButton* SpeedButton2 = nullptr;
    // Set only by Cancel: a dialog closed any other way counts as a search.
    bool cancel = false;

    // The text typed (the argument is kept for callers that pass the text they had).
    UnicodeString GetText(const UnicodeString& atext = UnicodeString()) const;
    // True when the case must match.
    bool GetCase() const;

    // Handlers of the form description.
    void SpeedButton1Click(TObject* Sender);
    void SpeedButton2Click(TObject* Sender);
};
