/*
 * Runs a modal search prompt: each button handler records in cancel whether the user gave up and
 * closes the form, and Ask reads that flag once ShowModal has returned.
 */
#include "report/preview/QRSearchForm.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/StdCtrls.h"

TQRSearchForm::TQRSearchForm(TComponent* owner) : TForm(owner)
{
    RegisterHandler("SpeedButton1Click", &TQRSearchForm::SpeedButton1Click);
    RegisterHandler("SpeedButton2Click", &TQRSearchForm::SpeedButton2Click);
    RegisterField("Label1", Label1);
    RegisterField("Edit1", Edit1);
    RegisterField("CheckBox1", CheckBox1);
    RegisterField("SpeedButton1", SpeedButton1);
    RegisterField("SpeedButton2", SpeedButton2);
}

UnicodeString TQRSearchForm::GetText() const
{
    return Edit1->Text();
}

bool TQRSearchForm::GetCase() const
{
    return CheckBox1->Checked();
}

bool TQRSearchForm::Ask(bool& matchCase, UnicodeString& text)
{
    ShowModal();
    if (cancel)
        return false;
    // Both arguments are written only here, so after a cancel they keep the caller's values.
    text = GetText();
    matchCase = GetCase();
    return true;
}

void TQRSearchForm::SpeedButton1Click(TObject*)
{
    cancel = true;
    Close();
}

void TQRSearchForm::SpeedButton2Click(TObject*)
{
    cancel = false;
    Close();
}
