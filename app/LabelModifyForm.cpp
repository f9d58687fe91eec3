/*
 * A dialog around one edit field, shared through Instance, which makes it on first use. Its
 * buttons only set the modal result and change no label themselves.
 */
#include "FormatDialogs.h"

#include "platform/gui/StdCtrls.h"

namespace {
TLabelModifyForm* labelModifyForm = nullptr;
}

TLabelModifyForm::TLabelModifyForm(TComponent* AOwner) : TKeyHookFreeForm(AOwner)
{
    if (!labelModifyForm)
        labelModifyForm = this;
    // Names are registered before LoadDescription so that it can bind them. "FormShow" leads to
    // LabelFormShow, which has to call the base FormShow itself.
    RegisterHandler("FormShow", &TLabelModifyForm::LabelFormShow);
    RegisterHandler("FormClose", &TLabelModifyForm::FormClose);
    RegisterHandler("ModifyBtnClick", &TLabelModifyForm::ModifyBtnClick);
    RegisterHandler("CancelBtnClick", &TLabelModifyForm::CancelBtnClick);
    RegisterField("LabelValEdit", LabelValEdit);
    RegisterField("ModifyBtn", ModifyBtn);
    RegisterField("CancelBtn", CancelBtn);
    LoadDescription(QStringLiteral("LabelModifyForm"));
}

TLabelModifyForm::~TLabelModifyForm()
{
    if (labelModifyForm == this)
        labelModifyForm = nullptr;
}

TLabelModifyForm* TLabelModifyForm::Instance(TComponent* owner)
{
    // The owner counts only when a form is made here; the constructor then sets the pointer for
    // later calls.
    return labelModifyForm ? labelModifyForm : new TLabelModifyForm(owner);
}

void TLabelModifyForm::LabelFormShow(TObject* Sender)
{
    FormShow(Sender);
    if (LabelValEdit->CanFocus())
        LabelValEdit->SetFocus();
}

void TLabelModifyForm::ModifyBtnClick(TObject*)
{
    SetModalResult(mrOk);
}

void TLabelModifyForm::CancelBtnClick(TObject*)
{
    SetModalResult(mrCancel);
}
