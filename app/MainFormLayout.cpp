// Format editing: switching format-edit mode, aligning and sizing the selected objects,
// stacking, and copying positions to the other document kinds.
#include "MainForm.h"

#include "controls/PaintPanel.h"
#include "controls/ResizeCtrl.h"
#include "controls/XnsGrid.h"

#include "model/CatalogueLookup.h"
#include "model/Globals.h"

#include "platform/gui/Buttons.h"
#include "platform/gui/Menus.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/ToolBar.h"

#include <algorithm>
#include <climits>

namespace {

// The grid's column sizing on or off, set in its options without a repaint of its own.
void setColumnSizing(XnsGrid* grid, bool on)
{
    // The current options are read, changed in one flag and written back, so the grid's other
    // options stay as they are.
    TGridOptions options = grid->Options();
    if (on)
        options << goColSizing;
    else
        options >> goColSizing;
    grid->SetOptions(options);
}

} // namespace

void TMainForm::ResizeEnableBtnClick(TObject*)
{
    // The click is taken to have flipped the button already, so its state is the mode wanted; the
    // menu handler below negates the current mode instead. It is read once, before the steps that
    // follow, and then drives the tool bar, the column sizing and the button alike, so the three
    // agree.
    const bool entering = ResizeEnableBtn->Down();
    // Order numbers and screen contents go into the records while the selection still stands;
    // clearing it comes after.
    RenumberObjectOrder();
    StoreScreenToDocument();
    DeselectAll(true);
    EditToolBar->SetVisible(entering);
    setColumnSizing(Grid, entering);
    ResizeEnableBtn->SetDown(entering);
    UpdateEditToolbar();
    if (ScrollBox->CanFocus())
        ScrollBox->SetFocus();
}

void TMainForm::ResizeModeMenuClick(TObject*)
{
    // The menu item does what the button does: order numbers and typed texts are kept before
    // the selection is cleared and the page refilled.
    RenumberObjectOrder();
    StoreScreenToDocument();
    DeselectAll(true);
    // A menu click carries no wanted state, so the new mode is the opposite of the present one.
    const bool entering = !FormatEditMode();
    EditToolBar->SetVisible(entering);
    setColumnSizing(Grid, entering);
    ResizeEnableBtn->SetDown(entering);
    UpdateEditToolbar();
}

void TMainForm::EditMenuClick(TObject*)
{
    // The check mark is worked out each time the menu is clicked, so the button, the menu item and
    // LeaveFormatEditMode can all change the mode without updating it.
    ResizeModeMenu->SetChecked(FormatEditMode());
}

namespace {

// The first four move a control and keep its size; the last four resize it and keep its top left
// corner. Min and Max take the smallest or largest size in the selection.
enum class Edge { Right, Left, Top, Bottom, MinWidth, MaxWidth, MinHeight, MaxHeight };

// One edge or size of every selected control made the same; the frames are fitted again.
void alignSelection(typPtrList<nsResizeCtrl>& frames, Edge edge)
{
    if (frames.GetCount() == 0)
        return;
    // The first pass finds the extremes before anything moves, so the result does not depend on
    // the order of selection. If no frame has a control, these start values stay, but the second
    // pass then skips every frame too and they are never used.
    int low = INT_MAX, high = INT_MIN;
    for (nsResizeCtrl* frame : frames) {
        const TControl* c = frame->Control();
        if (!c)
            continue;
        int v = 0;
        switch (edge) {
        case Edge::Right:
            // The edge is the last pixel inside the control, hence the 1 taken off here and added
            // back when placing. With one control at left 10, width 50, and another at left 30,
            // width 20, the edges are 59 and 49; high is 59, so the second moves to 59 - 20 + 1 =
            // 40 and also ends at 59.
            v = c->Left() + c->Width() - 1;
            break;
        case Edge::Left:
            v = c->Left();
            break;
        case Edge::Top:
            v = c->Top();
            break;
        case Edge::Bottom:
            v = c->Top() + c->Height() - 1;
            break;
        case Edge::MinWidth:
        case Edge::MaxWidth:
            v = c->Width();
            break;
        case Edge::MinHeight:
        case Edge::MaxHeight:
            v = c->Height();
            break;
        }
        low = std::min(low, v);
        high = std::max(high, v);
    }
    for (nsResizeCtrl* frame : frames) {
        TControl* c = frame->Control();
        if (!c)
            continue;
        int left = c->Left(), top = c->Top(), width = c->Width(), height = c->Height();
        switch (edge) {
        case Edge::Right:
            left = high - width + 1;
            break;
        case Edge::Left:
            left = low;
            break;
        case Edge::Top:
            top = low;
            break;
        case Edge::Bottom:
            top = high - height + 1;
            break;
        case Edge::MinWidth:
            width = low;
            break;
        case Edge::MaxWidth:
            width = high;
            break;
        case Edge::MinHeight:
            height = low;
            break;
        case Edge::MaxHeight:
            height = high;
            break;
        }
        // Whatever the selection gives, no control becomes narrower or lower than one pixel.
        c->SetBounds(left, top, std::max(width, 1), std::max(height, 1));
        frame->SetControl(c);
    }
}

} // namespace

void TMainForm::AliginRightMenuClick(TObject*)
{
    alignSelection(SelectedFrames, Edge::Right);
}

void TMainForm::AliginLeftMenuClick(TObject*)
{
    alignSelection(SelectedFrames, Edge::Left);
}

void TMainForm::AliginTopMenuClick(TObject*)
{
    alignSelection(SelectedFrames, Edge::Top);
}

void TMainForm::AliginBottomMenuClick(TObject*)
{
    alignSelection(SelectedFrames, Edge::Bottom);
}

void TMainForm::MinWidthMenuClick(TObject*)
{
    alignSelection(SelectedFrames, Edge::MinWidth);
}

void TMainForm::MaxWidthMenuClick(TObject*)
{
    alignSelection(SelectedFrames, Edge::MaxWidth);
}

void TMainForm::MinHeightMenuClick(TObject*)
{
    alignSelection(SelectedFrames, Edge::MinHeight);
}

void TMainForm::MaxHeightMenuClick(TObject*)
{
    alignSelection(SelectedFrames, Edge::MaxHeight);
}

void TMainForm::BringToFrontMenuClick(TObject*)
{
    // Only the first selected object is restacked. The count is tested first, as the list has no
    // element 0 when empty.
    if (SelectedFrames.GetCount() == 0 || !SelectedFrames[0]->Control())
        return;
    SelectedFrames[0]->Control()->BringToFront();
    // The new stacking is kept only through the records' ZOrder: RestoreZOrder replays those
    // numbers at the next rebuild, so without this step the object would return to its old place.
    RenumberObjectOrder();
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::SendToBackMenuClick(TObject*)
{
    if (SelectedFrames.GetCount() == 0 || !SelectedFrames[0]->Control())
        return;
    SelectedFrames[0]->Control()->SendToBack();
    RenumberObjectOrder();
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::LabelAnotherSamePositionMenuClick(TObject*)
{
    // The copy reads the records: the selection's geometry goes into them first, so the position
    // copied is the one on the screen. The frames stay, fitted to their objects again.
    for (nsResizeCtrl* frame : SelectedFrames) {
        if (TControl* control = frame->Control()) {
            StoreControlToCompo(control);
            frame->SetControl(control);
        }
    }
    // A menu opened on a selection frame acts on the whole selection; opened on a page control, it
    // acts on that control alone.
    TComponent* target = ModifyLabelPopupMenu->PopupComponent();
    if (dynamic_cast<nsResizeCtrl*>(target)) {
        for (nsResizeCtrl* selected : SelectedFrames)
            if (selected->Control())
                CopyPositionToOtherKinds(selected->Control()->Name());
    } else if (auto* control = dynamic_cast<TControl*>(target)) {
        CopyPositionToOtherKinds(control->Name());
    }
    Document.Modified = true;
    UpdateCaption();
}

void TMainForm::CopyPositionToOtherKinds(const UnicodeString& name)
{
    // The source record supplies both the paper and the kind to leave out: only records of the
    // same paper and a different kind are written.
    const typDocCompo* source = FindCompo(name);
    if (!source)
        return;
    const bool grid = name == QStringLiteral("Grid");
    for (typDocCompo* r : Document.Compos) {
        if (!r || r->PaperIndex != source->PaperIndex || r->KindIndex == source->KindIndex)
            continue;
        const typDocCompo* from = nullptr;
        if (r->Name == name)
            from = source;
        else if (grid && r->Name.startsWith(QStringLiteral("D_")))
            from = FindCompo(r->Name);
        if (!from)
            continue;
        // Records hold page measures, not pixels, so the values are copied without regard to zoom.
        // Font, caption, border and visibility stay each kind's own.
        r->Left = from->Left;
        r->Top = from->Top;
        r->Width = from->Width;
        r->Height = from->Height;
    }
}
