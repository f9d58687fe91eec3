// The page's entry fields: the colour of the field being edited, Return and Up through the tab
// order, the money fields' key filter and display text, and what a typed change starts.
#include "MainForm.h"

#include "FieldFit.h"
#include "FigureRules.h"
#include "SubSelectForm.h"

#include "controls/BorderEdit.h"
#include "controls/PaintPanel.h"
#include "controls/XnsGrid.h"
#include "model/Catalogue.h"
#include "model/CatalogueLookup.h"
#include "model/Globals.h"
#include "platform/gui/VirtualKeys.h"

namespace {

// The field an event of a field or of its inner edit belongs to.
TBorderEdit* fieldOf(TObject* sender)
{
    if (auto* field = dynamic_cast<TBorderEdit*>(sender))
        return field;
    if (auto* control = dynamic_cast<TControl*>(sender))
        return dynamic_cast<TBorderEdit*>(control->Parent());
    return nullptr;
}

// The option slot of a money field's figure by the field's name.
int moneySlot(const UnicodeString& name)
{
    if (name == u"SubtotalEdit")
        return AmountSlot;
    if (name == u"TaxEdit")
        return TaxSlot;
    return TotalSlot;
}

} // namespace

void TMainForm::CommitEditInProgress()
{
    // A cell still being edited holds the text the user sees: store it in the grid first.
    if (Grid->EditorMode())
        Grid->EndEdit();
    // The print builds the page from what the fields show, and a field shows the typed text
    // only once the user leaves it; the focus may not leave it for a toolbar button or a key.
    for (int i = 0; i < MainPanel->ControlCount(); ++i)
        if (auto* field = dynamic_cast<TBorderEdit*>(MainPanel->Controls(i)); field && field->Editing())
            field->CommitText();
}

void TMainForm::EditEnter(TObject* Sender)
{
    TBorderEdit* field = fieldOf(Sender);
    if (!field)
        return;
    field->SetColor(EditingColor);
    if (field->Name() == u"MoneyEdit") {
        // The shown amount becomes a plain number; a text already plain is left alone.
        const UnicodeString before = field->Text();
        const UnicodeString plain = BilledAmountEditText(before);
        if (plain != before) {
            field->SetText(plain);
            const typNullAmount was = ReadFigure(before);
            const typNullAmount now = ReadFigure(plain);
            // Only a change of the amount itself is a change of the document.
            if (was != now && !(IsNullAmount(was) && IsNullAmount(now))) {
                Document.Modified = true;
                UpdateCaption();
            }
        }
    }
    field->SelectAll();
}

void TMainForm::EditExit(TObject* Sender)
{
    TBorderEdit* field = fieldOf(Sender);
    // Focus that goes to the page itself keeps the field marked as the one being edited.
    if (field && ActiveControl() != MainPanel)
        field->SetColor(clWindow);
}

void TMainForm::MoneyEditExit(TObject* Sender)
{
    EditExit(Sender);
}

void TMainForm::EditKeyDown(TObject*, WORD& Key, TShiftState)
{
    if (Key == VK_UP) {
        SelectNext(ActiveControl(), false, true);

        Key = 0;
    } else if (Key == VK_RETURN) {
        SelectNext(ActiveControl(), true, true);
        Key = 0;
    }
}

void TMainForm::EditKeyPress(TObject*, char16_t& Key)
{
    if (Key == u'\r')
        Key = 0;
}

void TMainForm::MoneyFieldKeyPress(TObject*, char16_t& Key)
{
    if (!MoneyFieldAccepts(Key))
        Key = 0;
}

void TMainForm::EditChange(TObject* Sender)
{
    // Neither a mark nor totals worked out again: the opened file's figures stand as they are.
    if (showingOpenedDocument_)
        return;
    Document.Modified = true;
    UpdateCaption();
    auto* control = dynamic_cast<TControl*>(Sender);
    TBorderEdit* field = control ? dynamic_cast<TBorderEdit*>(control->Parent()) : nullptr;
    if (!field)
        return;
    const typDocCompo* record = FindCompo(field->Name());
    if (!record)
        return;
    if (record->Name == u"SubtotalEdit")
        RecalcTax();
    else if (record->Name == u"TaxEdit")
        RecalcTotal();
    else if (record->Name == u"TotalEdit")
        CopyTotalToBilled();
}

void TMainForm::EditDblClick(TObject* Sender)
{
    TBorderEdit* field = fieldOf(Sender);
    const typCompoDef* def = field ? FindCompoDef(field->Name()) : nullptr;
    if (!def)
        return;
    UnicodeString caption;
    if (def->Name == u"NameEdit")
        caption = QStringLiteral("名前入力");
    else if (def->Name == u"ItemEdit")
        caption = QStringLiteral("件名入力");
    else
        return;
    if (!SubSelectForm)
        new TSubSelectForm(this);  // made when first needed, the window's own
    SubSelectForm->FieldKey = def->Name;
    SubSelectForm->SetCaption(caption);
    if (SubSelectForm->ShowModal() != mrOk)
        return;
    const UnicodeString before = field->Text();
    field->SetText(SubSelectForm->ChosenText);
    // A field being edited reports the change itself; one that is not is marked here.
    if (!field->Editing() && field->Text() != before) {
        Document.Modified = true;
        UpdateCaption();
    }
}

void TMainForm::MoneyFieldDisplayText(TObject* Sender, UnicodeString& DispStr)
{
    TBorderEdit* field = fieldOf(Sender);
    if (!field)
        return;
    const bool billed = field->Name() == u"MoneyEdit";
    DispStr = MoneyDisplayText(DispStr, billed ? TotalSlot : moneySlot(field->Name()), billed);
}

void TMainForm::DateFieldDisplayText(TObject*, UnicodeString& DispStr)
{
    // The page and paper show what a save keeps: a text that reads as no number shows nothing.
    DispStr = DateFieldText(ReadDateField(DispStr));
}

void TMainForm::FieldDisplayFit(TObject* Sender, TTextFit& Fit)
{
    TBorderEdit* field = fieldOf(Sender);
    const typDocCompo* record = field ? FindCompo(field->Name()) : nullptr;
    if (!record)
        return;
    const TFieldFit fit = FitField(*record, Fit.Text, field->ColSeparateDraw());
    Fit.Text = fit.Text;
    Fit.Scale = fit.Scale();
    Fit.Fitted = true;
}
