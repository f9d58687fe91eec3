// Format editing: the object popup and the commands that change one page object's record or
// those of the selected ones: label text, print and shown flags, alignment, border, digit
// boxes, digit count, font, the grid's settings and text editing.
#include "MainForm.h"
#include "FormatDialogs.h"
#include "MainFormIcons.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/ResizeCtrl.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "controls/XnsGrid.h"

#include "model/Catalogue.h"
#include "model/CatalogueLookup.h"
#include "model/Globals.h"

#include "platform/gui/FontDialog.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

namespace {

// What the selected objects are.
struct SelectionKinds {
    // The flags are independent: a mixed selection sets several at once, and an empty one leaves
    // all of them false.
    bool label = false, field = false, line = false, image = false, grid = false;
};

// Folds the whole selection into one set of flags. Each flag is or-ed with its previous value, so
// one matching object is enough to set it and later objects cannot clear it. A label and a line
// selected together give label and line both true.
SelectionKinds kindsOf(const typPtrList<nsResizeCtrl>& frames, const XnsGrid* gridControl)
{
    SelectionKinds k;
    for (nsResizeCtrl* frame : frames) {
        TControl* c = frame->Control();
        k.label = k.label || dynamic_cast<TWinLabel*>(c);
        k.field = k.field || dynamic_cast<TBorderEdit*>(c);
        k.line = k.line || dynamic_cast<TWinShape*>(c);
        k.image = k.image || dynamic_cast<TImageControl*>(c);
        // The grid is recognised by identity, not by class. The null test keeps a frame without a
        // control from counting as the grid when gridControl is null too.
        k.grid = k.grid || (c && c == gridControl);
    }
    return k;
}

// A whole decimal number, or `otherwise` (the runtime's C-locale reading, whatever the user's).
int integerOr(const UnicodeString& text, int otherwise)
{
    // Surrounding blanks are dropped first, so " 12 " gives 12. Empty text, "1.5", "abc" and a
    // number too large for int all leave ok false and yield the fallback.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : otherwise;
}

} // namespace

// Ties each handler name to its method. The name is a plain string which the compiler does not
// check against the method, so renaming one leaves the other as it was. Some items the popup
// shows, such as SetStampImage and ZipToAddressMenu, have no command in this list.
void TMainForm::registerAttributeCommands()
{
    RegisterHandler("ModifyLabelPopupMenuPopup", &TMainForm::ModifyLabelPopupMenuPopup);
    RegisterHandler("ModifyLabelClick", &TMainForm::ModifyLabelClick);
    RegisterHandler("PrintObjectMenuClick", &TMainForm::PrintObjectMenuClick);
    RegisterHandler("NonDispObjectMenuClick", &TMainForm::NonDispObjectMenuClick);
    RegisterHandler("LeftJustifyMenuClick", &TMainForm::LeftJustifyMenuClick);
    RegisterHandler("CenterMenuClick", &TMainForm::CenterMenuClick);
    RegisterHandler("RightJustifyMenuClick", &TMainForm::RightJustifyMenuClick);
    RegisterHandler("BorderMenuClick", &TMainForm::BorderMenuClick);
    RegisterHandler("ColSeparateLineMenuClick", &TMainForm::ColSeparateLineMenuClick);
    RegisterHandler("FigureMenuClick", &TMainForm::FigureMenuClick);
    RegisterHandler("ModifyFontMenuClick", &TMainForm::ModifyFontMenuClick);
    RegisterHandler("GridSettingMenuClick", &TMainForm::GridSettingMenuClick);
    RegisterHandler("EditUndoMenuClick", &TMainForm::EditUndoMenuClick);
    RegisterHandler("EditCutMenuClick", &TMainForm::EditCutMenuClick);
    RegisterHandler("EditCopyMenuClick", &TMainForm::EditCopyMenuClick);
    RegisterHandler("EditPasteMenuClick", &TMainForm::EditPasteMenuClick);
    RegisterHandler("EditDeleteMenuClick", &TMainForm::EditDeleteMenuClick);
    RegisterHandler("EditSelectAllMenuClick", &TMainForm::EditSelectAllMenuClick);
    RegisterHandler("DispComponentsMenuClick", &TMainForm::DispComponentsMenuClick);
}

// Rebuilds the popup each time it opens: every top-level item is hidden, then those that fit the
// clicked object and the selection are shown again. A new item therefore stays invisible until a
// branch here shows it. The first half deals with a click on a selection frame, the second with a
// click on a control itself.
void TMainForm::ModifyLabelPopupMenuPopup(TObject*)
{
    FillMainFormPopupPictures(this);
    TMenuItem* items = ModifyLabelPopupMenu->Items();
    for (int i = 0; i < items->Count(); ++i)
        items->Items(i)->SetVisible(false);
    // Shows an item found by its component name and sets its tick in the same step; leaving out
    // the second argument clears a tick left from an earlier opening. A name that finds no menu
    // item is passed over silently.
    auto show = [this](const char* name, bool ticked = false) {
        if (auto* item = dynamic_cast<TMenuItem*>(FindComponent(QString::fromLatin1(name)))) {
            item->SetVisible(true);
            item->SetChecked(ticked);
        }
    };
    // Alignment codes are 0 left, 1 right, 2 centre, so they do not follow the order of the items.
    // Without a record the three items appear with none ticked.
    auto alignmentItems = [&show](const typDocCompo* rec) {
        show("LeftJustifyMenu", rec && rec->Alignment == 0);
        show("CenterMenu", rec && rec->Alignment == 2);
        show("RightJustifyMenu", rec && rec->Alignment == 1);
    };
    TComponent* component = ModifyLabelPopupMenu->PopupComponent();
    if (dynamic_cast<nsResizeCtrl*>(component)) {
        // With several objects selected, `only` and `rec` stay null, which by itself rules out the
        // items that depend on one record. What can remain then is LabelAnotherSamePositionMenu
        // and, if the kinds allow it, the font.
        const SelectionKinds k = kindsOf(SelectedFrames, Grid);
        const bool one = SelectedFrames.GetCount() == 1;
        TControl* only = one ? SelectedFrames[0]->Control() : nullptr;
        const typDocCompo* rec = only ? FindCompo(only->Name()) : nullptr;
        if (one && k.label)
            show("ModifyValueMenu");
        show("LabelAnotherSamePositionMenu");
        // One line or image in the selection withdraws the font item for all of it: two labels
        // offer it, two labels and a line do not.
        if (!k.line && !k.image && (k.label || k.field || k.grid))
            show("ModifyFontMenu");
        if (one && k.grid)
            show("GridSettingMenu");
        if (only && (only->Name() == QStringLiteral("StampImage1") || only->Name() == QStringLiteral("StampImage2") ||
                     only->Name() == QStringLiteral("LogoImage"))) {
            show("SetStampImage");
            show("CancelStampImage");
        }
        if (one) {
            show("BringToFrontMenu");
            show("SendToBackMenu");
        }
        if (one && (k.label || k.field))
            alignmentItems(rec);
        if (one && (k.label || k.field || k.image))
            show("BorderMenu", rec && rec->Border);
        // The digit count is offered only while the digit boxes are switched on, and both items
        // only for a money field.
        if (one && k.field && rec && rec->ObjectType == otMoneyEdit) {
            show("ColSeparateLineMenu", rec->FigureLine);
            if (rec->FigureLine)
                show("FigureMenu");
        }
        // A record exists here only for a single selected object, so the print and hide items
        // never appear for a group. The grid can be kept from printing but gets no hide item.
        if (rec) {
            show("PrintObjectMenu", rec->Print);
            if (!k.grid)
                show("NonDispObjectMenu");
        }
        // With one object the commands act on the object itself.
        if (SelectedFrames.GetCount() <= 1)
            ModifyLabelPopupMenu->SetPopupComponent(only);
        return;
    }
    // From here on the popup was opened on a control and not on a frame.
    auto* control = dynamic_cast<TControl*>(component);
    if (!control)
        return;
    // While anything is selected, the clicked control keeps just the items that do not ask for n
    // == 0: print, hide and, for an image, the two stamp items.
    const int n = SelectedFrames.GetCount();
    const typDocCompo* rec = FindCompo(control->Name());
    if (rec) {
        show("PrintObjectMenu", rec->Print);
        if (control != Grid)
            show("NonDispObjectMenu");
    }
    if (dynamic_cast<TWinLabel*>(control)) {
        if (n == 0) {
            show("ModifyValueMenu");
            alignmentItems(rec);
            show("BorderMenu", rec && rec->Border);
            show("ModifyFontMenu");
        }
    } else if (dynamic_cast<TImageControl*>(control)) {
        show("SetStampImage");
        show("CancelStampImage");
        if (n == 0)
            show("BorderMenu", rec && rec->Border);
    } else if (dynamic_cast<TBorderEdit*>(control)) {
        if (n == 0) {
            alignmentItems(rec);
            for (const char* name : {"EditUndoMenu", "EditCutMenu", "EditCopyMenu", "EditPasteMenu", "EditDeleteMenu", "EditSelectAllMenu"})
                show(name);
            show("BorderMenu", rec && rec->Border);
            show("ModifyFontMenu");
            if (control->Name() == QStringLiteral("CustomerZipCodeEdit"))
                show("ZipToAddressMenu");
            if (rec && rec->ObjectType == otMoneyEdit) {
                show("ColSeparateLineMenu", rec->FigureLine);
                if (rec->FigureLine)
                    show("FigureMenu");
            }
        }
    } else if (control == Grid) {
        if (n == 0) {
            show("GridSettingMenu");
            show("ModifyFontMenu");
            // Copy and paste are offered only if the popup's row lies below the fixed rows: with
            // one fixed row, row 0 shows neither and row 1 shows both.
            if (PopupCellRow >= Grid->FixedRows()) {
                show("EditCopyMenu");
                show("EditPasteMenu");
            }
        }
    }
}

// Finds the object for the alignment, border, digit box and digit count commands. The first
// selected object comes before whatever the popup was opened on, so these commands have a target
// without a popup as long as something is selected. May return null, which callers must test.
TControl* TMainForm::attributeTarget() const
{
    if (SelectedFrames.GetCount() > 0)
        return SelectedFrames[0]->Control();
    TComponent* component = ModifyLabelPopupMenu->PopupComponent();
    if (auto* frame = dynamic_cast<nsResizeCtrl*>(component))
        return frame->Control();
    return dynamic_cast<TControl*>(component);
}

namespace {

// The popup's object; for a frame the first selected object.
TControl* popupTarget(TPopupMenu* menu, const typPtrList<nsResizeCtrl>& frames)
{
    // Unlike attributeTarget, a control the popup was opened on directly wins here over the
    // selection; the selection counts only if the popup component is a frame.
    TComponent* component = menu->PopupComponent();
    if (dynamic_cast<nsResizeCtrl*>(component))
        return frames.GetCount() > 0 ? frames[0]->Control() : nullptr;
    return dynamic_cast<TControl*>(component);
}

} // namespace

// Last step of a command that has altered a record: carries the record to the screen, fits the
// selection frames to the result and marks the document modified. Because the record overwrites
// the control, callers run StoreSelectionToCompos before changing it; otherwise a move of the
// selection not yet stored would be lost.
void TMainForm::recordChanged(typDocCompo* compo)
{
    if (!compo)
        return;
    // The grid is laid out as a whole; any other object takes its values from its own record.
    if (compo->Name == QStringLiteral("Grid"))
        LayoutGrid();
    else
        ApplyCompoToControl(compo);
    RefitSelection();
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::EditLabelText(TWinLabel* label)
{
    if (!label)
        return;
    TLabelModifyForm* dialog = TLabelModifyForm::Instance(this);
    dialog->LabelValEdit->SetText(label->Caption());
    // What the one-line edit shows of the caption: confirmed unchanged, the caption stays as it
    // was (line breaks and characters the edit cannot hold included).
    const UnicodeString shown = dialog->LabelValEdit->Text();
    if (dialog->ShowModal() != mrOk)
        return;
    if (dialog->LabelValEdit->Text() == shown)
        return;
    // The label is changed first and the record then copies the caption back from it, so both hold
    // the same text before the screen is stored.
    label->SetCaption(dialog->LabelValEdit->Text());
    if (typDocCompo* rec = FindCompo(label->Name()))
        rec->Caption = label->Caption();
    StoreScreenToDocument();
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::ModifyLabelClick(TObject*)
{
    EditLabelText(dynamic_cast<TWinLabel*>(popupTarget(ModifyLabelPopupMenu, SelectedFrames)));
}

// Toggles the print flag in the record alone. Neither the control nor the selection frames are
// touched, so recordChanged is not needed, only the modified mark and the caption.
void TMainForm::PrintObjectMenuClick(TObject*)
{
    TControl* target = popupTarget(ModifyLabelPopupMenu, SelectedFrames);
    typDocCompo* rec = target ? FindCompo(target->Name()) : nullptr;
    if (!rec)
        return;
    rec->Print = !rec->Print;
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::NonDispObjectMenuClick(TObject*)
{
    TControl* target = popupTarget(ModifyLabelPopupMenu, SelectedFrames);
    typDocCompo* rec = target ? FindCompo(target->Name()) : nullptr;
    if (!rec)
        return;
    // Positions go into the records first, since recordChanged writes the record back over the
    // control.
    StoreSelectionToCompos();
    // Sets the flag to false and does not toggle it: choosing the command again does not bring the
    // object back.
    rec->Visible = false;
    recordChanged(rec);
    // A hidden object cannot be seen to be selected: its frame and grips go with it.
    if (nsResizeCtrl* frame = FrameOf(target)) {
        DeselectControl(frame, true);
        UpdateEditToolbar();
    }
}

namespace {

// Shared by the three alignment commands, with the popup's codes: 0 left, 1 right, 2 centre. It
// changes one object, the one attributeTarget gives, even if more are selected. The toolbar is
// updated last, when record and control already agree.
void setAlignment(TMainForm* form, std::uint8_t alignment)
{
    TControl* target = form->attributeTarget();
    typDocCompo* rec = target ? FindCompo(target->Name()) : nullptr;
    if (!rec)
        return;
    form->StoreSelectionToCompos();
    rec->Alignment = alignment;
    form->recordChanged(rec);
    form->UpdateEditToolbar();
}

} // namespace

void TMainForm::LeftJustifyMenuClick(TObject*)
{
    setAlignment(this, 0);
}

void TMainForm::CenterMenuClick(TObject*)
{
    setAlignment(this, 2);
}

void TMainForm::RightJustifyMenuClick(TObject*)
{
    setAlignment(this, 1);
}

void TMainForm::BorderMenuClick(TObject*)
{
    TControl* target = attributeTarget();
    typDocCompo* rec = target ? FindCompo(target->Name()) : nullptr;
    if (!rec)
        return;
    StoreSelectionToCompos();
    // Digit boxes need a border, so removing a money field's border removes them too. With both
    // on, the first click turns both off; a second click brings back the border alone, and the
    // boxes stay off.
    if (rec->ObjectType == otMoneyEdit && rec->Border) {
        rec->Border = false;
        rec->FigureLine = false;
    } else {
        rec->Border = !rec->Border;
    }
    recordChanged(rec);
    UpdateEditToolbar();
}

void TMainForm::ColSeparateLineMenuClick(TObject*)
{
    TControl* target = attributeTarget();
    typDocCompo* rec = target ? FindCompo(target->Name()) : nullptr;
    if (!rec)
        return;
    StoreSelectionToCompos();
    rec->FigureLine = !rec->FigureLine;
    // The other half of the rule in BorderMenuClick: switching the boxes on forces the border on.
    // Switching them off leaves the border as it is.
    if (rec->FigureLine)
        rec->Border = true;
    recordChanged(rec);
    UpdateEditToolbar();
}

void TMainForm::FigureMenuClick(TObject*)
{
    TControl* target = attributeTarget();
    typDocCompo* rec = target ? FindCompo(target->Name()) : nullptr;
    if (!rec)
        return;
    // The dialog starts from the stored count. Nothing is stored or changed until it is confirmed,
    // so cancelling leaves record and screen alone.
    TFigureSettingForm* dialog = TFigureSettingForm::Instance(this);
    dialog->FigureEdit->SetText(QString::number(rec->Figures));
    if (dialog->ShowModal() != mrOk)
        return;
    StoreSelectionToCompos();
    // Text that is not a whole number falls back to 7: "10" gives 10, while an empty field or
    // "abc" gives 7.
    rec->Figures = integerOr(dialog->FigureEdit->Text(), 7);
    recordChanged(rec);
}

// Applies one chosen font to every selected object that has a record or, with nothing selected, to
// the popup's object. The targets are collected before the dialog opens, and the records are
// written only after it is confirmed.
void TMainForm::ModifyFontMenuClick(TObject*)
{
    // The dialog is looked up by name among the form's components and created only if absent.
    // Setting the name is what lets the next call find and reuse it.
    auto* dialog = dynamic_cast<TFontDialog*>(FindComponent(QStringLiteral("FontDialog")));
    if (!dialog)
        dialog = new TFontDialog(this);
    dialog->SetName(QStringLiteral("FontDialog"));
    // A new font record is the default: "ＭＳ Ｐゴシック" 9, black, plain.
    typFontInfo start;
    std::vector<typDocCompo*> targets;
    if (SelectedFrames.GetCount() == 0) {
        TControl* target = popupTarget(ModifyLabelPopupMenu, SelectedFrames);
        typDocCompo* rec = target ? FindCompo(target->Name()) : nullptr;
        if (!rec)
            return;
        start = rec->Font;
        targets.push_back(rec);
    } else {
        // Frames without a control, or whose control has no record, are left out, so targets can
        // be shorter than the selection, even empty.
        for (nsResizeCtrl* frame : SelectedFrames)
            if (typDocCompo* rec = frame->Control() ? FindCompo(frame->Control()->Name()) : nullptr)
                targets.push_back(rec);
        // The dialog opens with the object's own font only for a single target; a group starts
        // from the default, as its fonts may differ. The size test also keeps front() off an empty
        // vector.
        if (SelectedFrames.GetCount() == 1 && targets.size() == 1)
            start = targets.front()->Font;
    }
    ApplyFontInfo(start, dialog->Font(), false);
    if (!dialog->Execute())
        return;
    // Stored before the new font: storing the grid afterwards would put its old font back.
    StoreSelectionToCompos();
    // Each record receives the complete font from the dialog, so differences within the group are
    // gone afterwards. recordChanged runs per record, which lays out the grid when it is among
    // them.
    for (typDocCompo* rec : targets) {
        StoreFontInfo(rec->Font, dialog->Font(), false);
        recordChanged(rec);
    }
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::GridSettingMenuClick(TObject*)
{
    // The dialog writes the grid's records, which are then laid out: a move of the selection
    // goes into them first.
    StoreSelectionToCompos();
    if (TGridPropertyForm::Instance(this)->ShowModal() != mrOk)
        return;
    // The records are already written when the dialog returns OK. Layout comes before refitting
    // because the frames follow the grid's new bounds.
    LayoutGrid();
    RefitSelection();
    Document.Modified = true;
    UpdateCaption();
}

namespace {

// The entry field the popup was opened on, or nullptr.
TBorderEdit* popupField(TPopupMenu* menu)
{
    return dynamic_cast<TBorderEdit*>(menu->PopupComponent());
}

} // namespace

void TMainForm::EditUndoMenuClick(TObject*)
{
    if (TBorderEdit* field = popupField(ModifyLabelPopupMenu))
        field->Undo();
}

void TMainForm::EditCutMenuClick(TObject*)
{
    if (TBorderEdit* field = popupField(ModifyLabelPopupMenu))
        field->CutToClipboard();
}

// Copies from an entry field or from the grid. For the grid the range starts and ends at the
// current column and row, so exactly one cell is copied.
void TMainForm::EditCopyMenuClick(TObject*)
{
    TComponent* component = ModifyLabelPopupMenu->PopupComponent();
    if (auto* field = dynamic_cast<TBorderEdit*>(component))
        field->CopyToClipboard();
    else if (component && component == Grid)
        Grid->CopyToClipboard(Grid->Col(), Grid->Col(), Grid->Row(), Grid->Row());
}

// Pasting into the grid starts at its current cell. Mind the argument order: row before column
// here, whereas the copy call takes both columns before both rows.
void TMainForm::EditPasteMenuClick(TObject*)
{
    TComponent* component = ModifyLabelPopupMenu->PopupComponent();
    if (auto* field = dynamic_cast<TBorderEdit*>(component))
        field->PasteFromClipboard();
    else if (component && component == Grid)
        Grid->PasteFromClipboard(Grid->Row(), Grid->Col());
}

void TMainForm::EditDeleteMenuClick(TObject*)
{
    if (TBorderEdit* field = popupField(ModifyLabelPopupMenu))
        field->ClearSelection();
}

void TMainForm::EditSelectAllMenuClick(TObject*)
{
    if (TBorderEdit* field = popupField(ModifyLabelPopupMenu))
        field->SelectAll();
}

// The selection is dropped before the modal dialog opens. Its result is not used, so confirming
// and cancelling end alike in this handler.
void TMainForm::DispComponentsMenuClick(TObject*)
{
    DeselectAll(true);
    TComponentsForm::Instance(this)->ShowModal();
}
