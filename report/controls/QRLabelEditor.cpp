/*
 * Edits a text control through a modal dialog, copying values from the control to the form and
 * back. ShowEditor creates the form, ReadSettings fills it, and after OK ApplySettings parses the
 * sizes and writes everything to FControl. Text, auto size and stretch exist only on a
 * TQRCustomLabel, so they go through labelOf, while size and transparency are set on any control.
 */
#include "report/controls/QRLabelEditor.h"

#include "report/controls/QRLabel.h"

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/CheckControls.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/MaskEdit.h"
#include "platform/gui/StdCtrls.h"

#include <memory>

TQRLabelEditorForm::TQRLabelEditorForm(TComponent* owner) : TQRLabelEditorForm(owner, nullptr)
{
    // Runs after the delegated constructor, because the description's names can only be tied to
    // fields and handlers already registered.
    LoadDescription("QRLabelEditorForm");
}

// The nullptr_t parameter only selects this overload, which leaves the description unread so that
// a derived form can register more fields first.
TQRLabelEditorForm::TQRLabelEditorForm(TComponent* owner, std::nullptr_t) : TForm(owner)
{
    RegisterHandler("SizeKeyPress", &TQRLabelEditorForm::SizeKeyPress);
    RegisterField("GroupBox1", GroupBox1);
    RegisterField("Label1", Label1);
    RegisterField("Label2", Label2);
    RegisterField("Label3", Label3);
    RegisterField("Value", Value);
    RegisterField("AutoSize", AutoSize);
    RegisterField("Stretch", Stretch);
    RegisterField("Transparent", Transparent);
    RegisterField("Width", Width);
    RegisterField("Height", Height);
    RegisterField("OKBtn", OKBtn);
    RegisterField("Button4", Button4);
    RegisterField("FontDialog1", FontDialog1);
}

void TQRLabelEditorForm::SizeKeyPress(TObject* Sender, char16_t& Key)
{
    auto* edit = dynamic_cast<TMaskEdit*>(Sender);
    // Codes below the space are control keys such as Backspace and must pass for editing to work.
    if (!edit || Key < u' ' || (Key >= u'0' && Key <= u'9'))
        return;
    // A size like 25.4 needs its point, once; typing over a selection that holds it is fine.
    const char16_t point = FormatSettings().DecimalSeparator;
    if (Key == point) {
        // What remains once the selection is replaced: with "25.4" and ".4" selected, "25" is left
        // and the point passes; with nothing selected the old point remains and the new one is
        // dropped.
        const UnicodeString kept = edit->Text().remove(edit->SelStart(), edit->SelLength());
        if (!kept.contains(QChar(point)))
            return;
    }
    // A zero key cancels the keystroke; letters, signs and a second point end here.
    Key = 0;
}

namespace {

TQRCustomLabel* labelOf(TQRPrintable* control)
{
    // Gives null both for no control and for a control that is not a text control, so callers need
    // one test.
    return dynamic_cast<TQRCustomLabel*>(control);
}

} // namespace

TColor TQRLabelEditor::GetColor()
{
    return FControl ? FControl->Color() : clBlack;
}

TFont* TQRLabelEditor::GetFont()
{
    return FControl ? FControl->Font() : nullptr;
}

UnicodeString TQRLabelEditor::GetValue()
{
    const TQRCustomLabel* label = labelOf(FControl);
    return label ? label->GetCaption() : UnicodeString();
}

TAlignment TQRLabelEditor::GetAlignment()
{
    return FControl ? FControl->Alignment() : taLeftJustify;
}

void TQRLabelEditor::SetAlignment(TAlignment Value)
{
    if (FControl)
        FControl->SetAlignment(Value);
}

void TQRLabelEditor::SetColor(TColor Value)
{
    if (FControl)
        FControl->SetColor(Value);
}

void TQRLabelEditor::SetFont(TFont* Value)
{
    // Assign copies the settings into the control's own font, so the caller keeps its object.
    if (FControl && Value)
        FControl->Font()->Assign(Value);
}

void TQRLabelEditor::SetValue(const UnicodeString& Value)
{
    if (TQRCustomLabel* label = labelOf(FControl))
        label->SetCaption(Value);
}

void TQRLabelEditor::ReadSettings(TQRLabelEditorForm* form)
{
    // FControl is used unchecked below; ShowEditor has already ruled out null.
    TQRCustomLabel* label = labelOf(FControl);
    form->Value->SetText(GetValue());
    form->Width->SetText(FloatToStr(FControl->Size()->Width()));
    form->Height->SetText(FloatToStr(FControl->Size()->Height()));
    form->AutoSize->SetChecked(label && label->AutoSize());
    form->Stretch->SetChecked(label && label->AutoStretch());
    form->Transparent->SetChecked(FControl->Transparent());
}

bool TQRLabelEditor::ApplySettings(TQRLabelEditorForm* form, const std::function<void()>& more)
{
    Extended width = 0, height = 0;
    try {
        // Both numbers first, so that a mistyped size leaves the control as it was.
        width = StrToFloat(form->Width->Text());
        height = StrToFloat(form->Height->Text());
    } catch (const EConvertError& e) {
        // Without an application object the message is shown directly.
        if (Application)
            Application->ShowException(e);
        else
            ShowExceptionMessage(e.Message);
        return false;
    }
    SetValue(form->Value->Text());
    FControl->Size()->SetValue(TQRSizeValue::Width, width);
    FControl->Size()->SetValue(TQRSizeValue::Height, height);
    if (TQRCustomLabel* label = labelOf(FControl)) {
        label->SetAutoSize(form->AutoSize->Checked());
        label->SetAutoStretch(form->Stretch->Checked());
    }
    FControl->SetTransparent(form->Transparent->Checked());
    // Runs last, after the shared fields are set, and not at all when a size failed to parse.
    if (more)
        more();
    return true;
}

bool TQRLabelEditor::ShowEditor()
{
    if (!FControl)
        return false;
    // The unique_ptr frees the form on every return, although Application is its owner.
    const std::unique_ptr<TQRLabelEditorForm> form(new TQRLabelEditorForm(Application));
    ReadSettings(form.get());
    if (form->ShowModal() != mrOk)
        return false;
    return ApplySettings(form.get(), nullptr);
}
