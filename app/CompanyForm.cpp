/*
 * Edits the issuer's three profiles as a grid of texts. The edits are indexed by sheet and by a
 * position that EditNames and fieldsOf share, which lets loading and storing run as plain loops.
 * FormShow goes from the settings store to CompanyInfo and on to the edits; ResistBtnClick goes
 * the other way and puts CompanyInfo back when the store refuses. The postal code button changes
 * just one edit of the active sheet, which reaches the profile when the user registers.
 */
#include "CompanyForm.h"

#include "model/MessageBoxes.h"
#include "model/SettingsFailure.h"
#include "model/ZipTable.h"

#include "platform/gui/PageControl.h"
#include "platform/gui/StdCtrls.h"
#include "platform/win/RegistryFormat.h"

TCompanyInfoForm* CompanyInfoForm = nullptr;

namespace {

// The edits' names on sheet 1 without the "_1"; the other sheets end in "_2" and "_3".
const char* const EditNames[TCompanyInfoForm::EditCount] = {
    "CompanyNameEdit", "RepresentEdit", "ZipNumberEdit", "AddressEdit1", "AddressEdit2",
    "TELEdit",         "FAXEdit",       "TransferEdit1", "TransferEdit2", "TaxEdit"};
// These are positions in EditNames and fieldsOf; reordering either list means changing them too.
constexpr int ZipEdit = 2;
constexpr int Address1Edit = 3;
constexpr int TaxEdit = 9;

// The conversion buttons of the three sheets.
const char* const ZipButtonNames[CompanyInfoCount] = {"ZipToAddressBtn", "ZipBtn2", "ZipBtn3"};

// A profile's ten texts in edit order.
std::array<UnicodeString*, TCompanyInfoForm::EditCount> fieldsOf(typCompanyInfo& info)
{
    // The pointers lead into the caller's profile, so writing through them changes it directly.
    // The order has to follow EditNames: position 9 is TaxEdit there and TaxRatio here.
    return {&info.CompanyName, &info.Represent, &info.ZipNumber, &info.Address1,  &info.Address2,
            &info.Tel,         &info.Fax,       &info.Transfer1, &info.Transfer2, &info.TaxRatio};
}

} // namespace

TCompanyInfoForm::TCompanyInfoForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!CompanyInfoForm)
        CompanyInfoForm = this;
    RegisterHandler("FormShow", &TCompanyInfoForm::FormShow);
    RegisterHandler("ResistBtnClick", &TCompanyInfoForm::ResistBtnClick);
    RegisterHandler("TaxEdit_1KeyPress", &TCompanyInfoForm::TaxEdit_1KeyPress);
    RegisterHandler("ZipToAddressBtnClick", &TCompanyInfoForm::ZipToAddressBtnClick);
    RegisterField("CPageCtrl", CPageCtrl);
    for (int sheet = 0; sheet < CompanyInfoCount; ++sheet) {
        RegisterField(QStringLiteral("C%1").arg(sheet + 1), Sheets[size_t(sheet)]);
        RegisterField(QString::fromLatin1(ZipButtonNames[sheet]), ZipButtons[size_t(sheet)]);
        // Sheet index 1 with position 2 registers "ZipNumberEdit_2" for edits_[1][2]; the names
        // count sheets from 1, the arrays from 0.
        for (int e = 0; e < EditCount; ++e)
            RegisterField(QStringLiteral("%1_%2").arg(QString::fromLatin1(EditNames[e])).arg(sheet + 1),
                          edits_[size_t(sheet)][size_t(e)]);
    }
    RegisterField("ResistBtn", ResistBtn);
    RegisterField("CancelBtn", CancelBtn);
    LoadDescription(QStringLiteral("CompanyInfoForm"));
}

TCompanyInfoForm::~TCompanyInfoForm()
{
    if (CompanyInfoForm == this)
        CompanyInfoForm = nullptr;
}

void TCompanyInfoForm::FormShow(TObject*)
{
    try {
        LoadCompanyInfo();
    } catch (const ERegistryException& e) {
        // The profiles in memory stay; the user sees why the store's are not shown.
        ShowErrorMessageW(Widget(), QStringLiteral("%s"), {SettingsNotReadText(e, QStringLiteral("前に読み込んだ自社情報を表示します"))});
    }
    // Runs after a failed load as well, so the sheets then show what CompanyInfo still holds.
    for (int sheet = 0; sheet < CompanyInfoCount; ++sheet) {
        const auto fields = fieldsOf(CompanyInfo[sheet]);
        for (int e = 0; e < EditCount; ++e)
            edits_[size_t(sheet)][size_t(e)]->SetText(*fields[size_t(e)]);
    }
    CPageCtrl->SetActivePage(Sheets[0]);
    // The sheet is made active first, since an edit on a hidden sheet cannot take the focus.
    edits_[0][0]->SetFocus();
}

void TCompanyInfoForm::ResistBtnClick(TObject*)
{
    // SaveCompanyInfo takes no argument, so the profiles must be overwritten before it runs. This
    // full copy is what makes it possible to undo that.
    const auto before = std::to_array(CompanyInfo);
    for (int sheet = 0; sheet < CompanyInfoCount; ++sheet) {
        const auto fields = fieldsOf(CompanyInfo[sheet]);
        for (int e = 0; e < EditCount; ++e) {
            const UnicodeString text = edits_[size_t(sheet)][size_t(e)]->Text();
            *fields[size_t(e)] = e == TaxEdit ? text.trimmed() : text;
        }
    }
    try {
        SaveCompanyInfo();
    } catch (const ERegistryException& e) {
        // Memory keeps what the store holds; the typed texts stay in the dialog to try again.
        std::copy(before.begin(), before.end(), CompanyInfo);
        // The text goes in as an argument of "%s", so a percent sign in it is not read as a
        // format.
        ShowErrorMessageW(Widget(), QStringLiteral("%s"),
                          {SettingsNotStoredText(e, QStringLiteral("入力した自社情報は登録されていません（入力はこの画面に残っています）"))});
        // Leaves before the modal result is set, which keeps the dialog open.
        return;
    }
    SetModalResult(mrOk);
}

void TCompanyInfoForm::TaxEdit_1KeyPress(TObject*, char16_t& Key)
{
    // Return is tested first because 13 would otherwise pass as a control character. Setting Key
    // to 0 drops the keystroke: Backspace (8) passes, while a point or a full-width digit is
    // dropped.
    if (Key == 13)
        Key = 0;
    else if (Key < 32)
        return;
    else if (Key < u'0' || Key > u'9')
        Key = 0;
}

void TCompanyInfoForm::ZipToAddressBtnClick(TObject*)
{
    // Whatever is neither the first nor the second sheet counts as the third.
    const int active = CPageCtrl->ActivePage() == Sheets[0] ? 0 : CPageCtrl->ActivePage() == Sheets[1] ? 1 : 2;
    const auto& sheet = edits_[size_t(active)];
    const UnicodeString digits = ZipCodeDigits(sheet[ZipEdit]->Text());
    if (digits.size() != 7) {
        ShowErrorMessage(Widget(), "郵便番号の桁数が７桁ではありません。\n処理を中止します。");
        return;
    }
    UnicodeString prefecture, city, town;
    // A code the table lacks leaves the address as the user had it.
    if (LookupZipCode(digits, prefecture, city, town))
        sheet[Address1Edit]->SetText(prefecture + city + town);
}
