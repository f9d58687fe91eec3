/*
 * Connects an expression control with its settings dialog: ShowEditor loads the control's values
 * into the form, runs it modally and writes them back only after OK, while the dialog's builder
 * button edits the expression text in between.
 */
#include "report/tools/QRExprEditor.h"

#include "report/controls/QRDataText.h"
#include "report/tools/QRExpBld.h"

#include "platform/gui/Application.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/ListControls.h"
#include "platform/gui/StdCtrls.h"

#include <memory>

TQRExprEditorForm::TQRExprEditorForm(TComponent* owner) : TQRLabelEditorForm(owner, nullptr)
{
    RegisterHandler("ShowExprBuilderClick", &TQRExprEditorForm::ShowExprBuilderClick);
    RegisterField("Label4", Label4);
    RegisterField("Mask", Mask);
    RegisterField("ShowExprBuilder", ShowExprBuilder);
    LoadDescription("QRExprEditorForm");
}

void TQRExprEditorForm::ShowExprBuilderClick(TObject*)
{
    UnicodeString expression = Value->Text();
    // A cancelled builder empties the local copy, so the edit field is written only on success.
    if (GetExpression(UnicodeString(), expression, DSForm, nullptr, nullptr))
        Value->SetText(expression);
}

UnicodeString TQRExprEditor::GetValue()
{
    const auto* expr = dynamic_cast<TQRExpr*>(FControl);
    return expr ? expr->Expression() : UnicodeString();
}

void TQRExprEditor::SetValue(const UnicodeString& Value)
{
    if (auto* expr = dynamic_cast<TQRExpr*>(FControl))
        expr->SetExpression(Value);
}

bool TQRExprEditor::ShowEditor()
{
    auto* expr = dynamic_cast<TQRExpr*>(FControl);
    if (!expr)
        return false;
    const std::unique_ptr<TQRExprEditorForm> form(new TQRExprEditorForm(Application));
    ReadSettings(form.get());
    form->Mask->SetText(expr->Mask());
    // Climbs the parents and stops at the nearest form; if there is none, DSForm stays null.
    for (TWinControl* p = expr->Parent(); p && !form->DSForm; p = p->Parent())
        form->DSForm = dynamic_cast<TForm*>(p);
    // Any other way of closing leaves the control as it was.
    if (form->ShowModal() != mrOk)
        return false;
    return ApplySettings(form.get(), [&] { expr->SetMask(form->Mask->Text()); });
}
