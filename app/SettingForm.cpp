#include "SettingForm.h"

#include "MainForm.h"

#include "model/Globals.h"
#include "model/MessageBoxes.h"
#include "model/ProgramSettings.h"
#include "model/SettingsFailure.h"

#include "platform/gui/CheckControls.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/StdCtrls.h"
#include "platform/win/RegistryFormat.h"

#include <algorithm>

TSettingForm* SettingForm = nullptr;

namespace {

// The rounding mode each button stands for, in screen order: the order is not the values'.
constexpr int ModeOfButton[3] = {1, 0, 2};

// The characters a decimals edit takes, however they arrive.
const UnicodeString DecimalDigits = QStringLiteral("012");

// The most characters the user types into the template edit.
constexpr int TemplatePathLimit = 255;

// Shows a path in the template edit whole: the limit holds for typing, and a longer path
// stored or picked must not be cut and then saved cut.
void showPath(TEdit* edit, const UnicodeString& path)
{
    edit->SetMaxLength(std::max(TemplatePathLimit, int(path.size())));
    edit->SetText(path);
}

} // namespace

TSettingForm::TSettingForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!SettingForm)
        SettingForm = this;
    RegisterHandler("FormShow", &TSettingForm::FormShow);
    RegisterHandler("UseTemplateCBoxClick", &TSettingForm::UseTemplateCBoxClick);
    RegisterHandler("FIB_01Click", &TSettingForm::FIB_01Click);
    RegisterHandler("RatioCNumEditKeyPress", &TSettingForm::RatioCNumEditKeyPress);
    RegisterHandler("OkBtnClick", &TSettingForm::OkBtnClick);
    RegisterHandler("CancelBtnClick", &TSettingForm::CancelBtnClick);
    RegisterField("PageControl", PageControl);
    RegisterField("GeneralTabSheet", GeneralTabSheet);
    RegisterField("TabSheet2", TabSheet2);
    RegisterField("RemainCBox", RemainCBox);
    RegisterField("BackupFileCBox", BackupFileCBox);
    RegisterField("UseTemplateCBox", UseTemplateCBox);
    RegisterField("TemplateFileEdit", TemplateFileEdit);
    RegisterField("FIB_01", FIB_01);
    RegisterField("TodayCBox", TodayCBox);
    for (int slot = 0; slot < RoundingSlotCount; ++slot) {
        RegisterField(QStringLiteral("Ratio0%1Edit").arg(slot), RatioEdits[slot]);
        for (int button = 0; button < 3; ++button)
            RegisterField(QStringLiteral("RB%1%2").arg(slot).arg(button), RoundingButtons[slot][button]);
    }
    RegisterField("OkBtn", OkBtn);
    RegisterField("CancelBtn", CancelBtn);
    RegisterField("OpenDialog", OpenDialog);
    LoadDescription(QStringLiteral("SettingForm"));
    // The key filter sees typing and input methods; pasted or dropped text is held to the
    // same digits here.
    for (TEdit* edit : RatioEdits)
        edit->SetAcceptedChars(DecimalDigits);
}

TSettingForm::~TSettingForm()
{
    if (SettingForm == this)
        SettingForm = nullptr;
}

int TSettingForm::HeldDecimals(int decimals)
{
    return decimals < 0 ? 0 : decimals > 2 ? 2 : decimals;
}

void TSettingForm::FormShow(TObject*)
{
    PageControl->SetActivePage(GeneralTabSheet);
    RemainCBox->SetFocus();
    const typOptionSettings& o = OptionSettings;
    RemainCBox->SetChecked(o.IsRemain);
    BackupFileCBox->SetChecked(o.BackupFile);
    UseTemplateCBox->SetChecked(o.UseTemplate);
    showPath(TemplateFileEdit, o.TemplateFile);
    TodayCBox->SetChecked(o.SetToday);
    for (int slot = 0; slot < RoundingSlotCount; ++slot) {
        // A hand-edited setting shows as the figures use it.
        RatioEdits[slot]->SetText(IntToStr(HeldDecimals(o.RateAccuracy[slot])));
        // A mode no button stands for ticks none, so that OK keeps it; a choice cancelled at
        // an earlier showing does not come back.
        bool ticked = false;
        for (int button = 0; button < 3; ++button) {
            if (ModeOfButton[button] == o.RateType[slot]) {
                RoundingButtons[slot][button]->SetChecked(true);
                ticked = true;
            }
        }
        if (!ticked) {
            for (TRadioButton* button : RoundingButtons[slot])
                button->SetChecked(false);
        }
    }
    UseTemplateCBoxClick(UseTemplateCBox);
}

void TSettingForm::UseTemplateCBoxClick(TObject*)
{
    const bool use = UseTemplateCBox->Checked();
    TemplateFileEdit->SetReadOnly(!use);
    TemplateFileEdit->SetColor(use ? clWindow : clSilver);
    FIB_01->SetEnabled(use);
}

void TSettingForm::FIB_01Click(TObject*)
{
    if (OpenDialog->Execute())
        showPath(TemplateFileEdit, OpenDialog->FileName());
}

void TSettingForm::RatioCNumEditKeyPress(TObject*, char16_t& Key)
{
    if (Key == 13)
        Key = 0;
    else if (Key < 32)
        return;
    else if (!DecimalDigits.contains(QChar(Key)))
        Key = 0;
}

void TSettingForm::OkBtnClick(TObject*)
{
    typOptionSettings wanted = OptionSettings;
    wanted.IsRemain = RemainCBox->Checked();
    wanted.BackupFile = BackupFileCBox->Checked();
    wanted.UseTemplate = UseTemplateCBox->Checked();
    // The path is kept while the box is unticked, ready for the next time it is ticked.
    wanted.TemplateFile = TemplateFileEdit->Text();
    wanted.SetToday = TodayCBox->Checked();
    for (int slot = 0; slot < RoundingSlotCount; ++slot) {
        wanted.RateAccuracy[slot] = HeldDecimals(StrToIntDef(RatioEdits[slot]->Text().trimmed(), 0));
        for (int button = 0; button < 3; ++button) {
            if (RoundingButtons[slot][button]->Checked())
                wanted.RateType[slot] = ModeOfButton[button];
        }
    }
    // The options and the store change together: what cannot be stored changes nothing, and the
    // dialog stays open with what was chosen.
    try {
        SaveOptionSettings(wanted);
    } catch (const ERegistryException& e) {
        SetModalResult(mrNone);
        ShowErrorMessageW(Widget(), QStringLiteral("%s"),
                          {SettingsNotStoredText(e, QStringLiteral("オプションは変更されていません（選んだ内容はこの画面に残っています）"))});
        return;
    }
    const auto take = [&wanted] { OptionSettings = wanted; };
    // The page's figures follow the new rounding at once, not at the next edit.
    if (TMainForm* main = OwningMainForm(this))
        main->ChangeFigureRules(take);
    else
        take();
    // The button's result closes the dialog.
}

void TSettingForm::CancelBtnClick(TObject*)
{
    SetModalResult(mrCancel);
}
