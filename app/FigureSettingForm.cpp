/*
 * Asks for a digit count and closes with mrOk only when the edit holds a whole number from 4 to
 * 12. Instance hands out the form figureSettingForm names, or makes one whose constructor enters
 * itself there; the destructor clears the entry, so a later call makes a new form.
 */
#include "FormatDialogs.h"

#include "model/MessageBoxes.h"

#include "platform/gui/StdCtrls.h"

namespace {
TFigureSettingForm* figureSettingForm = nullptr;
}

TFigureSettingForm::TFigureSettingForm(TComponent* AOwner) : TKeyHookFreeForm(AOwner)
{
    if (!figureSettingForm)
        figureSettingForm = this;
    RegisterHandler("FormShow", &TFigureSettingForm::FigureFormShow);
    RegisterHandler("FormClose", &TFigureSettingForm::FormClose);
    RegisterHandler("OkBtnClick", &TFigureSettingForm::OkBtnClick);
    RegisterHandler("CancelBtnClick", &TFigureSettingForm::CancelBtnClick);
    RegisterField("FigureEdit", FigureEdit);
    RegisterField("OkBtn", OkBtn);
    RegisterField("CancelBtn", CancelBtn);
    LoadDescription(QStringLiteral("FigureSettingForm"));
}

TFigureSettingForm::~TFigureSettingForm()
{
    if (figureSettingForm == this)
        figureSettingForm = nullptr;
}

TFigureSettingForm* TFigureSettingForm::Instance(TComponent* owner)
{
    return figureSettingForm ? figureSettingForm : new TFigureSettingForm(owner);
}

void TFigureSettingForm::FigureFormShow(TObject* Sender)
{
    // Registered in place of the base handler, so it must call that one itself to take the key
    // hook off.
    FormShow(Sender);
    if (FigureEdit->CanFocus())
        FigureEdit->SetFocus();
}

void TFigureSettingForm::OkBtnClick(TObject*)
{
    bool ok = false;
    // Blanks around the number are allowed; "7a" or an empty edit leaves ok false.
    const int n = FigureEdit->Text().trimmed().toInt(&ok);
    if (ok && n >= 4 && n <= 12) {
        SetModalResult(mrOk);
        return;
    }
    ShowErrorMessage(Widget(), "桁数は4～12の間で設定してください。");
}

void TFigureSettingForm::CancelBtnClick(TObject*)
{
    SetModalResult(mrCancel);
}
