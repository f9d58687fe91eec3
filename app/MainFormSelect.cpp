// Format editing: the selection of page objects, their move-and-resize frames, the mouse on the
// page objects in both modes and the edit toolbar that follows the selection.
#include "MainForm.h"

#include "controls/BorderEdit.h"
#include "controls/ImageControl.h"
#include "controls/PaintPanel.h"
#include "controls/ResizeCtrl.h"
#include "controls/ResizeGrip.h"
#include "controls/WinLabel.h"
#include "controls/WinShape.h"
#include "controls/XnsGrid.h"

#include "model/Catalogue.h"
#include "model/CatalogueLookup.h"
#include "model/Globals.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/ToolBar.h"
#include "platform/gui/WindowUpdateLock.h"

namespace {

// Holds back the page's repaints for a scope when asked to; the outermost lock wins.
class PageUpdateLock {
public:
    // Asks for the lock only when told to, and remembers whether this object got it. A scope that
    // did not get it releases nothing, so it cannot end a lock that an outer scope still holds.
    PageUpdateLock(TWinControl* page, bool lock) : locked_(lock && LockWindowUpdate(page)) {}
    ~PageUpdateLock()
    {
        if (locked_)
            LockWindowUpdate(nullptr);
    }
    // A copy would carry the same flag and release the lock a second time, so copying is ruled
    // out.
    PageUpdateLock(const PageUpdateLock&) = delete;
    PageUpdateLock& operator=(const PageUpdateLock&) = delete;

private:
    bool locked_;
};

} // namespace

// The mode has no flag of its own: the pressed state of the button is the mode. While the button
// does not exist the answer is false.
bool TMainForm::FormatEditMode() const
{
    return ResizeEnableBtn && ResizeEnableBtn->Down();
}

// Finds the frame by a walk through the selection and gives null for an object that is not
// selected. A null control would match a frame whose control has been cleared, so DropFrameOf and
// SelectControl test for null before they ask.
nsResizeCtrl* TMainForm::FrameOf(TControl* control) const
{
    for (nsResizeCtrl* frame : SelectedFrames)
        if (frame && frame->Control() == control)
            return frame;
    return nullptr;
}

// Writes the selected objects back to their records one by one and leaves the selection as it is.
// Frames that hold no control are passed over.
void TMainForm::StoreSelectionToCompos()
{
    for (nsResizeCtrl* frame : SelectedFrames)
        if (frame && frame->Control())
            StoreControlToCompo(frame->Control());
}

// Hands each frame the control it already holds, so the set of selected objects stays the same.
// Frames without a control are skipped, as there is nothing to set again.
void TMainForm::RefitSelection()
{
    for (nsResizeCtrl* frame : SelectedFrames)
        if (frame && frame->Control())
            frame->SetControl(frame->Control());
}

// Takes one object out of the selection without the store and refill that DeselectAll does. Null,
// or an object that is not selected, changes nothing.
void TMainForm::DropFrameOf(TControl* control)
{
    nsResizeCtrl* frame = control ? FrameOf(control) : nullptr;
    if (!frame)
        return;
    // Cleared before the frame leaves the list: from here on FrameHide finds no control on this
    // frame and stores nothing for it.
    frame->SetControl(nullptr);
    DeselectControl(frame, false);
    UpdateEditToolbar();
}

// Puts a new frame on a direct child of the page and adds it to the selection, or returns null if
// the control may not have one. The toolbar is not refreshed here; the callers in this file do
// that once they have finished selecting.
nsResizeCtrl* TMainForm::SelectControl(TControl* control, bool lockUpdates)
{
    if (!control || control->Parent() != MainPanel)
        return nullptr;
    if (control == RubberBand1 || control == RubberBand2 || control == RubberBand3 || control == RubberBand4)
        return nullptr;
    // A band drawn with Shift held catches frames, grips and objects already selected: none of
    // them may get a frame of its own.
    if (dynamic_cast<nsResizeCtrl*>(control) || dynamic_cast<TResizeGrip*>(control) || FrameOf(control))
        return nullptr;
    PageUpdateLock lock(MainPanel, lockUpdates);
    auto* frame = new nsResizeCtrl(MainPanel);
    frame->SetParent(MainPanel);
    frame->SetControl(control);
    // The handlers are attached after SetControl, so nothing that call raises can reach FrameHide,
    // which would mark the document as modified merely because an object was selected.
    frame->OnHide = [this](TObject* s) { FrameHide(s); };
    frame->OnResizeCtrlMove = [this](TObject* s, bool& user, int dx, int dy, int dw, int dh, bool ctrlMove) {
        FrameResizeMove(s, user, dx, dy, dw, dh, ctrlMove);
    };
    frame->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FrameMouseDown(s, b, sh, x, y); };
    frame->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FrameMouseUp(s, b, sh, x, y); };
    SelectedFrames.Add(frame);
    return frame;
}

// Removes the frame from the list and does no more: nothing is stored, and refreshing the toolbar
// is left to the caller. The result is true even if the frame was not in the list.
bool TMainForm::DeselectControl(nsResizeCtrl* frame, bool lockUpdates)
{
    for (std::int32_t i = 0; i < SelectedFrames.GetCount(); ++i) {
        if (SelectedFrames[i] != frame)
            continue;
        PageUpdateLock lock(MainPanel, lockUpdates);
        SelectedFrames.Delete(i);
        // The deletion shifts the later entries down, so the loop must not go on with the old
        // index.
        break;
    }
    return true;
}

// Clears the whole selection, then stores the screen and refills it from the document. With
// nothing selected it returns at once, so a click outside format editing does not cost a refill.
bool TMainForm::DeselectAll(bool lockUpdates)
{
    if (SelectedFrames.GetCount() == 0)
        return true;
    PageUpdateLock lock(MainPanel, lockUpdates);
    for (nsResizeCtrl* frame : SelectedFrames) {
        // The frame is hidden while it still holds its control, because FrameHide needs that
        // control to store the object. Clearing the control first would leave it nothing to write.
        frame->HideFrame();
        frame->SetControl(nullptr);
    }
    SelectedFrames.Clear();
    // Texts typed while objects were selected go into the document before the refill from it.
    StoreScreenToDocument();
    ShowDocumentOnScreen();
    UpdateEditToolbar();
    return true;
}

// Writes the object under the frame to its record. The document counts as modified even when the
// frame holds no control by then.
void TMainForm::FrameHide(TObject* Sender)
{
    auto* frame = dynamic_cast<nsResizeCtrl*>(Sender);
    if (frame && frame->Control())
        StoreControlToCompo(frame->Control());
    Document.Modified = true;
    UpdateCaption();
}

// Passes one frame's movement on to the whole selection, so that the objects move and resize
// together: with three objects selected, a dx of 5 reaches all three frames as 5. The frame that
// raised the event gets its share in the same loop, being in the list itself.
void TMainForm::FrameResizeMove(TObject*, bool& IsUserMove, int dx, int dy, int dw, int dh, bool CtrlMove)
{
    IsUserMove = true;
    for (nsResizeCtrl* frame : SelectedFrames) {
        frame->MoveBy(dx, dy, dw, dh, CtrlMove);
        // The grid's rows are fitted again after its frame has moved, since the step may have
        // changed its height.
        if (frame->Control() == Grid)
            FitGridRowHeights();
    }
}

void TMainForm::FrameMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y)
{
    auto* frame = dynamic_cast<nsResizeCtrl*>(Sender);
    if (Button != mbRight || !frame)
        return;
    const TPoint screen = frame->ClientToScreen({X, Y});
    // The menu is given the frame, not the object under it, so a command that wants the object has
    // to go through the frame's Control().
    ModifyLabelPopupMenu->SetPopupComponent(frame);
    ModifyLabelPopupMenu->Popup(screen.X, screen.Y);
}

// A left click with Shift on a frame takes its object out of the selection, the counterpart of the
// Shift click in ObjectMouseDown that adds one. Without Shift the release changes nothing, so an
// ordinary drag keeps the selection.
void TMainForm::FrameMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int, int)
{
    if (Button != mbLeft || !Shift.Contains(ssShift))
        return;
    DeselectControl(dynamic_cast<nsResizeCtrl*>(Sender), true);
    UpdateEditToolbar();
}

void TMainForm::ObjectMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    auto* control = dynamic_cast<TControl*>(Sender);
    if (!control)
        return;
    if (Button == mbLeft) {
        // Outside format editing a left click only clears a selection that may be left over.
        if (!FormatEditMode()) {
            DeselectAll(true);
        } else if (Shift.Contains(ssShift)) {
            // Shift adds to the selection, so nothing is cleared first. For an object that already
            // has a frame SelectControl returns null and the selection stays as it was.
            giveKeysTo(control);
            SelectControl(control, true);
            UpdateEditToolbar();
        } else {
            // One lock spans both steps and the inner calls are told not to lock, so the page is
            // not repainted between the old selection going and the new one appearing.
            PageUpdateLock lock(MainPanel, true);
            DeselectAll(false);
            giveKeysTo(control);
            SelectControl(control, false);
            UpdateEditToolbar();
        }
        return;
    }
    if (Button != mbRight)
        return;
    // Only the grid has cells; for other objects column and row stay 0 and popupObjectMenu does
    // not use them.
    int col = 0, row = 0;
    if (control == Grid)
        Grid->MouseToCell(X, Y, col, row);
    popupObjectMenu(control, {X, Y}, col, row);
}

void TMainForm::ObjectContextPopup(TObject* Sender, TPoint MousePos, bool& Handled)
{
    // The right button opened the popup as it went down.
    auto* control = dynamic_cast<TControl*>(Sender);
    // Only a request from the keyboard goes on from here. For the mouse, Handled is left as it
    // came.
    if (!control || MousePos != KeyboardContextPopup)
        return;
    Handled = true;
    if (control == Grid) {
        // The keyboard gives no position, so the menu opens at the lower left corner of the
        // current cell, or of the object itself: a field 24 high gets the point (0, 24).
        const TRect cell = Grid->CellRect(Grid->Col(), Grid->Row());
        popupObjectMenu(control, {cell.Left, cell.Bottom}, Grid->Col(), Grid->Row());
    } else {
        popupObjectMenu(control, {0, control->Height()}, 0, 0);
    }
}

void TMainForm::giveKeysTo(TControl* control)
{
    // Taken before the frame disables the object, the keys come back to it when the selection
    // clears; left where they were, Esc would hand them to the object that had them before the
    // click, and the Menu key would open that object's popup.
    auto* windowed = dynamic_cast<TWinControl*>(control);
    // An object that cannot take the focus leaves it where it is.
    if (windowed && windowed->CanFocus())
        windowed->SetFocus();
}

// Opens the menu for the selection as a whole, at the lower left corner of the frame selected
// first. With nothing selected no menu appears.
void TMainForm::popupSelectionMenu()
{
    nsResizeCtrl* frame = SelectedFrames.GetCount() > 0 ? SelectedFrames.GetItem(0) : nullptr;
    if (!frame)
        return;
    const TPoint screen = frame->ClientToScreen(frame->ShownClientPoint({0, frame->Height()}));
    ModifyLabelPopupMenu->SetPopupComponent(frame);
    ModifyLabelPopupMenu->Popup(screen.X, screen.Y);
}

void TMainForm::popupObjectMenu(TControl* control, TPoint at, int col, int row)
{
    // Worked out before the branches below, which may move the focus, add a frame or change the
    // grid's current cell.
    const TPoint screen = control->ClientToScreen(control->ShownClientPoint(at));
    // With nothing selected yet, the object is selected first so that the menu has a frame to work
    // on. If SelectControl refuses the object, the menu falls back to the object itself.
    if (FormatEditMode() && SelectedFrames.GetCount() == 0) {
        giveKeysTo(control);
        nsResizeCtrl* frame = SelectControl(control, false);
        UpdateEditToolbar();
        ModifyLabelPopupMenu->SetPopupComponent(frame ? static_cast<TComponent*>(frame) : control);
        ModifyLabelPopupMenu->Popup(screen.X, screen.Y);
        return;
    }
    if (!FormatEditMode()) {
        if (auto* field = dynamic_cast<TBorderEdit*>(control)) {
            if (field->CanFocus())
                field->SetFocus();
            ModifyLabelPopupMenu->SetPopupComponent(field);
            ModifyLabelPopupMenu->Popup(screen.X, screen.Y);
            return;
        }
    }
    if (control == Grid) {
        // The cell is remembered for any row, but only rows below the headings become current:
        // with one fixed row, a click on row 0 is noted here and the grid's own cell stays where
        // it was.
        PopupCellCol = col;
        PopupCellRow = row;
        if (row >= Grid->FixedRows()) {
            Grid->SetRow(row);
            Grid->SetCol(col);
            Grid->Repaint();
        }
    }
    ModifyLabelPopupMenu->SetPopupComponent(control);
    ModifyLabelPopupMenu->Popup(screen.X, screen.Y);
}

void TMainForm::ObjectDblClick(TObject* Sender)
{
    auto* control = dynamic_cast<TControl*>(Sender);
    if (!control)
        return;
    // Labels are told by their class and need no record; the other objects are told by the type in
    // their record, and one without a record is ignored.
    if (auto* label = dynamic_cast<TWinLabel*>(control)) {
        EditLabelText(label);
        return;
    }
    const typDocCompo* compo = FindCompo(control->Name());
    if (!compo)
        return;
    if (compo->ObjectType == otImage)
        StampImageClick(control);
    else if (compo->ObjectType == otNumEdit)
        YearEditDblClick(control);  // it leaves format-edit mode first
}

// Switches everything off first, then enables what the selection allows, so each early return
// leaves the remaining buttons disabled.
void TMainForm::UpdateEditToolbar()
{
    TSpeedButton* const buttons[] = {LeftJustifyBtn, CenterBtn, RightJustifyBtn, BorderBtn, ColSeparateBtn, FontBtn};
    for (TSpeedButton* button : buttons)
        button->SetEnabled(false);
    if (SelectedFrames.GetCount() == 0)
        return;
    bool label = false, field = false, line = false, image = false, grid = false;
    for (nsResizeCtrl* frame : SelectedFrames) {
        TControl* control = frame->Control();
        label = label || dynamic_cast<TWinLabel*>(control);
        field = field || dynamic_cast<TBorderEdit*>(control);
        line = line || dynamic_cast<TWinShape*>(control);
        image = image || dynamic_cast<TImageControl*>(control);
        grid = grid || (control && control == Grid);
    }
    // The font is the one command here offered for several objects at once. A single shape or
    // picture among them turns it off: two labels enable it, two labels and a shape do not.
    FontBtn->SetEnabled(!line && !image && (label || field || grid));
    if (SelectedFrames.GetCount() != 1)
        return;
    // From here exactly one object is selected, so its record alone decides which buttons are
    // shown pressed.
    const typDocCompo* compo = FindCompo(SelectedFrames[0]->Control() ? SelectedFrames[0]->Control()->Name() : UnicodeString());
    if (!compo)
        return;
    if (label || field) {
        for (TSpeedButton* button : {LeftJustifyBtn, CenterBtn, RightJustifyBtn})
            button->SetEnabled(true);
        // The stored values do not follow the order of the buttons: 0 is left, 1 is right and 2 is
        // centre.
        LeftJustifyBtn->SetDown(compo->Alignment == 0);
        CenterBtn->SetDown(compo->Alignment == 2);
        RightJustifyBtn->SetDown(compo->Alignment == 1);
    }
    if (label || field || image) {
        BorderBtn->SetEnabled(true);
        BorderBtn->SetDown(compo->Border);
    }
    if (field && compo->ObjectType == otMoneyEdit) {
        ColSeparateBtn->SetEnabled(true);
        ColSeparateBtn->SetDown(compo->FigureLine);
    }
}

// Connects one page object to the shared mouse handlers. The lambdas hold the form's pointer, so
// the object must not raise these events after the form is gone.
void TMainForm::bindPageObject(TControl* control, int objectType)
{
    control->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { ObjectMouseDown(s, b, sh, x, y); };
    control->OnContextPopup = [this](TObject* s, TPoint at, bool& handled) { ObjectContextPopup(s, at, handled); };
    // Just the types ObjectDblClick has an action for; on other types the double click handler is
    // left untouched.
    if (objectType == otLabel || objectType == otImage || objectType == otNumEdit)
        control->OnDblClick = [this](TObject* s) { ObjectDblClick(s); };
}

// Ties each handler's name, as text, to its method. The compiler checks the method but not the
// text, so renaming a method does not carry the string along.
void TMainForm::registerFormatEditing()
{
    RegisterHandler("ObjectMouseDown", &TMainForm::ObjectMouseDown);
    RegisterHandler("ObjectContextPopup", &TMainForm::ObjectContextPopup);
    RegisterHandler("ObjectDblClick", &TMainForm::ObjectDblClick);
    RegisterHandler("MainPanelMouseDown", &TMainForm::MainPanelMouseDown);
    RegisterHandler("MainPanelDragOver", &TMainForm::MainPanelDragOver);
    RegisterHandler("MainPanelEndDrag", &TMainForm::MainPanelEndDrag);
    RegisterHandler("RubberBandPaint", &TMainForm::RubberBandPaint);
    RegisterHandler("ApplicationEventsMessage", &TMainForm::ApplicationEventsMessage);
    RegisterHandler("ResizeEnableBtnClick", &TMainForm::ResizeEnableBtnClick);
    RegisterHandler("ResizeModeMenuClick", &TMainForm::ResizeModeMenuClick);
    RegisterHandler("EditMenuClick", &TMainForm::EditMenuClick);
    RegisterHandler("AliginRightMenuClick", &TMainForm::AliginRightMenuClick);
    RegisterHandler("AliginLeftMenuClick", &TMainForm::AliginLeftMenuClick);
    RegisterHandler("AliginTopMenuClick", &TMainForm::AliginTopMenuClick);
    RegisterHandler("AliginBottomMenuClick", &TMainForm::AliginBottomMenuClick);
    RegisterHandler("MinWidthMenuClick", &TMainForm::MinWidthMenuClick);
    RegisterHandler("MaxWidthMenuClick", &TMainForm::MaxWidthMenuClick);
    RegisterHandler("MinHeightMenuClick", &TMainForm::MinHeightMenuClick);
    RegisterHandler("MaxHeightMenuClick", &TMainForm::MaxHeightMenuClick);
    RegisterHandler("BringToFrontMenuClick", &TMainForm::BringToFrontMenuClick);
    RegisterHandler("SendToBackMenuClick", &TMainForm::SendToBackMenuClick);
    RegisterHandler("LabelAnotherSamePositionMenuClick", &TMainForm::LabelAnotherSamePositionMenuClick);
    registerAttributeCommands();
}
