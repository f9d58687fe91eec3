// The editing dialog of a text control: its text, size and options.
#pragma once

#include "report/core/QRPrintable.h"

#include "platform/gui/Forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TFontDialog;
class TGroupBox;
class TLabel;
class TMaskEdit;

// The dialog "Text Settings" (form description QRLabelEditorForm).
class TQRLabelEditorForm : public TForm {
public:
    // Reads the dialog from its form description.
    explicit TQRLabelEditorForm(TComponent* owner);

    TGroupBox* GroupBox1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    // The text, or in the expression dialog the expression.
    TEdit* Value = nullptr;
    TCheckBox* AutoSize = nullptr;
    TCheckBox* Stretch = nullptr;
    TCheckBox* Transparent = nullptr;
    // The size in the report's units: digits and one decimal point.
    TMaskEdit* Width = nullptr;
    TMaskEdit* Height = nullptr;
    TButton* OKBtn = nullptr;
    TButton* Button4 = nullptr;
    // Kept with the description; nothing opens it.
    TFontDialog* FontDialog1 = nullptr;

    // Handler of the size fields: lets through digits, one decimal point and editing keys.
    void SizeKeyPress(TObject* Sender, char16_t& Key);

protected:
    // Registers the fields and handlers shared with the expression dialog; the most derived
    // constructor reads the description.
    TQRLabelEditorForm(TComponent* owner, std::nullptr_t);
};

// Edits a label through TQRLabelEditorForm.
class TQRLabelEditor : public TQRPrintableEditor {
public:
    using TQRPrintableEditor::TQRPrintableEditor;
    TColor GetColor() override;
    TFont* GetFont() override;
    UnicodeString GetPrintableClass() override { return QStringLiteral("TQRLabel"); }
    UnicodeString GetValue() override;
    UnicodeString GetGlyphResName() override { return QStringLiteral("QRLABEL"); }
    UnicodeString GetControlName() override { return QStringLiteral("Text Control"); }
    TAlignment GetAlignment() override;
    void SetAlignment(TAlignment Value) override;
    void SetColor(TColor Value) override;
    void SetFont(TFont* Value) override;
    void SetValue(const UnicodeString& Value) override;
    // Shows the dialog; on OK both sizes are read before anything changes: a size that is not a
    // number shows the conversion message, changes nothing and answers false.
    bool ShowEditor() override;

protected:
    // Fills the dialog's shared fields from the control.
    void ReadSettings(TQRLabelEditorForm* form);
    // Applies the dialog's shared fields, or shows the conversion message and changes nothing.
    bool ApplySettings(TQRLabelEditorForm* form, const std::function<void()>& more);
};
