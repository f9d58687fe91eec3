// The welcome message shown after the first starts, until the user asks not to see it again.
#pragma once

#include "platform/gui/Forms.h"

class TButton;
class TCheckBox;
class TLabel;

// The welcome dialog; its result is not used.
class TFirstMesForm : public TForm {
public:
    // Builds the form from its description; becomes FirstMesForm when there is none yet.
    explicit TFirstMesForm(TComponent* AOwner);
    // Clears FirstMesForm when it names this form.
    ~TFirstMesForm() override;

    // -- Handlers of the form description -------------------------------------------------
    // However the dialog closes, stores whether it is to come at the next start (not when
    // the box is ticked). The flag in memory is read only at start and stays.
    void FormClose(TObject* Sender, TCloseAction& Action);

    // -- Components of the form description ----------------------------------------------
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TCheckBox* NextCheckBox = nullptr;
    TButton* CloseBtn = nullptr;
};

// The program's welcome dialog, made at start and living until exit (nullptr before).
extern TFirstMesForm* FirstMesForm;
