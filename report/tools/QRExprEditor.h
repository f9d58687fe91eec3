// The editing dialog of an expression control: its expression, format mask, size and options,
// with "..." opening the expression builder.
#pragma once

#include "report/controls/QRLabelEditor.h"

class TComboBox;
class TSpeedButton;

// The dialog "Expression settings" (form description QRExprEditorForm).
class TQRExprEditorForm : public TQRLabelEditorForm {
public:
    // Reads the dialog from its form description.
    explicit TQRExprEditorForm(TComponent* owner);

    TLabel* Label4 = nullptr;
    // The format mask of the value.
    TComboBox* Mask = nullptr;
    // "...": edits the expression in the expression builder.
    TSpeedButton* ShowExprBuilder = nullptr;
    // The form whose data sets the builder offers (nullptr: none).
    TForm* DSForm = nullptr;

    void ShowExprBuilderClick(TObject* Sender);
};

// Edits an expression control through TQRExprEditorForm.
class TQRExprEditor : public TQRLabelEditor {
public:
    using TQRLabelEditor::TQRLabelEditor;
    UnicodeString GetPrintableClass() override { return QStringLiteral("TQRExpr"); }
    UnicodeString GetValue() override;
    UnicodeString GetGlyphResName() override { return QStringLiteral("QREXPR"); }
    UnicodeString GetControlName() override { return QStringLiteral("Expression Control"); }
    void SetValue(const UnicodeString& Value) override;
    // As the text dialog, with the format mask applied last.
    bool ShowEditor() override;
};
