// The kind switch and the step that leaves format-edit mode, which most commands take first.
#include "MainForm.h"

#include "controls/PaintPanel.h"
#include "controls/XnsGrid.h"

#include "model/CatalogueLookup.h"
#include "model/Globals.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/ToolBar.h"

void TMainForm::BillBtnClick(TObject*)
{
    SwitchDocKind(0);
}

void TMainForm::DeliveredBtnClick(TObject*)
{
    SwitchDocKind(1);
}

void TMainForm::EstimateBtnClick(TObject*)
{
    SwitchDocKind(2);
}

void TMainForm::SwitchDocKind(int kind)
{
    if (kind < 0 || kind >= typDocument::KindCount)
        return;
    if (kind == Document.KindIndex) {
        // A click on the kind shown changes nothing, but the group must still show it.
        UpdateDocKindButtons();
        return;
    }
    AddNameSubjectHistory();
    RenumberObjectOrder();
    LeaveFormatEditMode();
    StoreScreenToDocument();
    // The switch is a view of the same document: whatever the rebuild's refill reports as an
    // edit is not one.
    const bool modified = Document.Modified;
    const UnicodeString taxRatio = Document.CurrentData().TaxRatio;
    Document.Data[static_cast<std::size_t>(kind)].CopyFrom(Document.CurrentData());
    Document.KindIndex = kind;
    RebuildPage();
    Document.Modified = modified;
    // The carried tax was the other kind's; this kind's ratio gives its own.
    FollowTaxRatio(taxRatio);
    UpdateCaption();
    UpdateDocKindButtons();
    if (ScrollBox->CanFocus())
        ScrollBox->SetFocus();
}

void TMainForm::LeaveFormatEditMode()
{
    // The frames store their geometry as they go.
    DeselectAll(true);
    EditToolBar->SetVisible(false);
    TGridOptions options = Grid->Options();
    options >> goColSizing;
    Grid->SetOptions(options);
    ResizeEnableBtn->SetDown(false);
    UpdateEditToolbar();
    // A cell being typed into counts as typed: ending the edit stores it and marks the document.
    Grid->EndEdit();
}

void TMainForm::RenumberObjectOrder()
{
    std::int32_t next = 0;
    for (int i = 0; i < MainPanel->ControlCount(); ++i) {
        TControl* control = MainPanel->Controls(i);
        if (control->Name().isEmpty())
            continue;
        if (typDocCompo* compo = FindCompo(control->Name()))
            compo->ZOrder = ++next;
    }
}
