// The options dialog: what the program keeps between runs, and the decimals and rounding of the
// five kinds of figures. It shows OptionSettings and, on OK, saves it to the registry.
#pragma once

#include "model/Options.h"

#include "platform/gui/Forms.h"

#include <array>

class TButton;
class TCheckBox;
class TEdit;
class TOpenDialog;
class TPageControl;
class TRadioButton;
class TTabSheet;

// The options dialog; it applies its result itself, so callers need not read ShowModal's answer.
class TSettingForm : public TForm {
public:
    // Builds the form from its description; becomes SettingForm when there is none yet.
    explicit TSettingForm(TComponent* AOwner);
    // Clears SettingForm when it names this form.
    ~TSettingForm() override;

    // -- Handlers of the form description -------------------------------------------------
    // Fills the dialog from OptionSettings, on the general page with the focus on RemainCBox.
    void FormShow(TObject* Sender);
    // The template edit and its browse button are usable only while the box is ticked.
    void UseTemplateCBoxClick(TObject* Sender);
    // Lets the user pick the template file; cancelling changes nothing.
    void FIB_01Click(TObject* Sender);
    // Key filter of the decimals edits: only 0, 1 and 2 and control characters pass, Return
    // does not.
    void RatioCNumEditKeyPress(TObject* Sender, char16_t& Key);
    // Saves the dialog's options and makes them OptionSettings; a store that cannot be written
    // is reported, changes nothing, and the dialog stays open with what was chosen.
    void OkBtnClick(TObject* Sender);
    // Closes without copying or saving.
    void CancelBtnClick(TObject* Sender);

    // The decimals a figure may have: values outside 0 to 2 are held to the nearer end.
    static int HeldDecimals(int decimals);

    // -- Components of the form description ----------------------------------------------
    TPageControl* PageControl = nullptr;
    TTabSheet* GeneralTabSheet = nullptr;
    TTabSheet* TabSheet2 = nullptr;
    TCheckBox* RemainCBox = nullptr;
    TCheckBox* BackupFileCBox = nullptr;
    TCheckBox* UseTemplateCBox = nullptr;
    TEdit* TemplateFileEdit = nullptr;
    TButton* FIB_01 = nullptr;
    TCheckBox* TodayCBox = nullptr;
    // The decimals edits of the five rounding slots (Ratio00Edit ... Ratio04Edit).
    std::array<TEdit*, RoundingSlotCount> RatioEdits{};
    // The rounding buttons of each slot, left to right: 切捨て, 切り上げ, 四捨五入
    // (RB00 ... RB42: slot, then button).
    std::array<std::array<TRadioButton*, 3>, RoundingSlotCount> RoundingButtons{};
    TButton* OkBtn = nullptr;
    TButton* CancelBtn = nullptr;
    TOpenDialog* OpenDialog = nullptr;
};

// The program's options dialog, made at start and living until exit (nullptr before).
extern TSettingForm* SettingForm;
