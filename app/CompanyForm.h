// The company profiles dialog: three sheets of the issuer's details and tax ratio, read from
// the settings store at every showing and written back by "登録".
#pragma once

#include "model/CompanyInfo.h"

#include "platform/gui/Forms.h"

#include <array>

class TButton;
class TEdit;
class TPageControl;
class TTabSheet;

// The company profiles dialog; it applies its result itself.
class TCompanyInfoForm : public TForm {
public:
    // Number of edits on each sheet, in the order of a profile's fields.
    static constexpr int EditCount = 10;

    // Builds the form from its description; becomes CompanyInfoForm when there is none yet.
    explicit TCompanyInfoForm(TComponent* AOwner);
    // Clears CompanyInfoForm when it names this form.
    ~TCompanyInfoForm() override;

    // -- Handlers of the form description -------------------------------------------------
    // Rereads the profiles from the store into the sheets; sheet 1 active, focus on its name.
    void FormShow(TObject* Sender);
    // Copies the sheets into the profiles (tax ratios trimmed) and writes them; a store that
    // cannot be written is reported and the dialog stays open with what was typed.
    void ResistBtnClick(TObject* Sender);
    // Key filter of the tax edits: digits and control characters pass, Return does not.
    void TaxEdit_1KeyPress(TObject* Sender, char16_t& Key);
    // Address line 1 of the active sheet from its postal code.
    void ZipToAddressBtnClick(TObject* Sender);

    // The edits of sheet n (0 to 2) in profile order.
    const std::array<TEdit*, EditCount>& SheetEdits(int sheet) const { return edits_[size_t(sheet)]; }

    // -- Components of the form description ----------------------------------------------
    TPageControl* CPageCtrl = nullptr;
    std::array<TTabSheet*, CompanyInfoCount> Sheets{};
    std::array<TButton*, CompanyInfoCount> ZipButtons{};
    TButton* ResistBtn = nullptr;
    TButton* CancelBtn = nullptr;

private:
    std::array<std::array<TEdit*, EditCount>, CompanyInfoCount> edits_{};
};

// The program's company dialog, made at start and living until exit (nullptr before).
extern TCompanyInfoForm* CompanyInfoForm;
