// Format editing: the rubber band that selects the objects it catches, and the key hook that
// nudges the selection by a pixel per key and takes every other key while objects are selected.
#include "MainForm.h"

#include "controls/PaintPanel.h"
#include "controls/ResizeCtrl.h"
#include "controls/ResizeGrip.h"
#include "controls/XnsGrid.h"

#include "platform/gui/KeyState.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/VirtualKeys.h"
#include "platform/gui/WindowUpdateLock.h"

#include <algorithm>
#include <vector>

namespace {

// True when v lies in [low, high].
bool within(int v, int low, int high)
{
    return v >= low && v <= high;
}

// Enables or disables every child of the page (objects, frames, grips and strips).
void enableChildren(TWinControl* page, bool enabled)
{
    for (int i = 0; i < page->ControlCount(); ++i)
        page->Controls(i)->SetEnabled(enabled);
}

} // namespace

void TMainForm::MainPanelMouseDown(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft)
        return;
    if (!FormatEditMode()) {
        if (SelectedFrames.GetCount() > 0) {
            if (ScrollBox->CanFocus())
                ScrollBox->SetFocus();
            DeselectAll(true);
        }
        return;
    }
    if (!Shift.Contains(ssShift) && SelectedFrames.GetCount() > 0)
        DeselectAll(true);
    BandStartX = X;
    BandStartY = Y;
    for (TPaintPanel* strip : {RubberBand1, RubberBand2, RubberBand3, RubberBand4}) {
        strip->SetBounds(X, Y, 1, 1);
        strip->SetVisible(true);
        strip->BringToFront();
    }
    BandDragging = false;
    MainPanel->BeginDrag(false);
}

void TMainForm::MainPanelDragOver(TObject*, TObject*, int X, int Y, TDragState, bool&)
{
    if (!BandDragging) {
        const bool locked = LockWindowUpdate(MainPanel);
        // Every child lets the drag through to the page, so the whole surface reports it.
        enableChildren(MainPanel, false);
        BandDragging = true;
        if (locked)
            LockWindowUpdate(nullptr);
    }
    const int minX = std::min(BandStartX, X), maxX = std::max(BandStartX, X);
    const int minY = std::min(BandStartY, Y), maxY = std::max(BandStartY, Y);
    RubberBand1->SetBounds(minX, minY, maxX - minX, 1);
    RubberBand3->SetBounds(minX, maxY, maxX - minX, 1);
    RubberBand4->SetBounds(minX, minY, 1, maxY - minY);
    RubberBand2->SetBounds(maxX, minY, 1, maxY - minY);
    for (TPaintPanel* strip : {RubberBand1, RubberBand2, RubberBand3, RubberBand4})
        strip->Repaint();
}

void TMainForm::RubberBandPaint(TObject* Sender)
{
    auto* strip = dynamic_cast<TPaintPanel*>(Sender);
    if (!strip)
        return;
    TCanvas* canvas = strip->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(clWhite);
    canvas->FillRect(Rect(0, 0, strip->Width(), strip->Height()));
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(psDot);
    if (strip->Width() > 1 && strip->Height() == 1) {
        canvas->MoveTo(0, 0);
        canvas->LineTo(strip->Width(), 0);
    } else if (strip->Width() == 1 && strip->Height() >= 2) {
        canvas->MoveTo(0, 0);
        canvas->LineTo(0, strip->Height());
    }
}

void TMainForm::MainPanelEndDrag(TObject*, TObject* Target, int X, int Y)
{
    TPaintPanel* const strips[] = {RubberBand1, RubberBand2, RubberBand3, RubberBand4};
    if (!Target) {
        for (TPaintPanel* strip : strips)
            strip->SetVisible(false);
        enableChildren(MainPanel, true);
        // Objects still selected stay disabled, so presses over them keep reaching their frames.
        for (nsResizeCtrl* frame : SelectedFrames)
            if (frame->Control())
                frame->Control()->SetEnabled(false);
        BandDragging = false;
        return;
    }
    BandDragging = false;
    const int minX = std::min(BandStartX, X), maxX = std::max(BandStartX, X);
    const int minY = std::min(BandStartY, Y), maxY = std::max(BandStartY, Y);
    // Frames and grips never join the pick set: clearing the selection below frees them.
    std::vector<TControl*> picked;
    for (int i = 0; i < MainPanel->ControlCount(); ++i) {
        TControl* c = MainPanel->Controls(i);
        if (dynamic_cast<nsResizeCtrl*>(c) || dynamic_cast<TResizeGrip*>(c))
            continue;
        const int right = c->Left() + c->Width() - 1;
        const int bottom = c->Top() + c->Height() - 1;
        if ((within(c->Left(), minX, maxX) || within(right, minX, maxX)) && (within(c->Top(), minY, maxY) || within(bottom, minY, maxY)))
            picked.push_back(c);
    }
    const bool locked = LockWindowUpdate(MainPanel);
    for (TPaintPanel* strip : strips)
        strip->SetVisible(false);
    enableChildren(MainPanel, true);
    if (GetKeyState(VK_SHIFT) >= 0)
        DeselectAll(false);
    for (nsResizeCtrl* frame : SelectedFrames)
        if (frame->Control())
            frame->Control()->SetEnabled(false);
    for (TControl* control : picked)
        SelectControl(control, false);
    UpdateEditToolbar();
    if (locked)
        LockWindowUpdate(nullptr);
}

void TMainForm::ApplicationEventsMessage(TMsg& Msg, bool& Handled)
{
    // The hook sees the keys of every window; those of a dialog or a message box are theirs.
    if (Msg.message != WM_KEYDOWN || SelectedFrames.GetCount() == 0 || !Active())
        return;
    Handled = true;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    switch (Msg.wParam) {
    case VK_LEFT:
        (shift ? dw : dx) = -1;
        break;
    case VK_RIGHT:
        (shift ? dw : dx) = 1;
        break;
    case VK_UP:
        (shift ? dh : dy) = -1;
        break;
    case VK_DOWN:
        (shift ? dh : dy) = 1;
        break;
    case VK_ESCAPE:
        if (!shift)
            DeselectAll(true);
        return;
    // The keys that ask for the context menu open the selection's popup.
    case VK_APPS:
        if (!shift)
            popupSelectionMenu();
        return;
    case VK_F10:
        if (shift)
            popupSelectionMenu();
        return;
    default:
        return;
    }
    // One step of a large selection moves many windows: the page repaints once afterwards.
    const bool locked = LockWindowUpdate(MainPanel);
    for (nsResizeCtrl* frame : SelectedFrames) {
        frame->MoveBy(dx, dy, dw, dh, true);
        if (frame->Control() == Grid)
            FitGridRowHeights();
    }
    if (locked)
        LockWindowUpdate(nullptr);
}
