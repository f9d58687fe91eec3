/*
 * Passes zoom changes and the prepare and unprepare calls of a run down the tree of child
 * controls, and owns the frame. The walks share one pattern: a printable child takes the call
 * itself, a nested panel repeats the walk over its own children, and other controls are skipped.
 */
#include "report/core/QRBasePanel.h"

#include "report/core/QRPrintable.h"

TQRBasePanel::TQRBasePanel(TComponent* owner) : TCustomControl(owner, TWindowOnDemand{}), FFrame(new TQRFrame)
{
    FFrame->SetParent(this);
}

TQRBasePanel::~TQRBasePanel()
{
    delete FFrame;
}

void TQRBasePanel::SetFrame(const TQRFrame* value)
{
    FFrame->Assign(value);
    Invalidate();
}

void TQRBasePanel::SetZoom(int Value)
{
    if (Value == 0)
        return;
    FZoom = Value;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (auto* printable = dynamic_cast<TQRPrintable*>(child))
            printable->SetZoom(Value);
        else if (auto* panel = dynamic_cast<TQRBasePanel*>(child))
            panel->SetZoom(Value);
    }
}

void TQRBasePanel::PrepareComponents()
{
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (auto* printable = dynamic_cast<TQRPrintable*>(child))
            printable->Prepare();
        else if (auto* panel = dynamic_cast<TQRBasePanel*>(child))
            panel->PrepareComponents();
    }
}

void TQRBasePanel::UnprepareComponents()
{
    // Visits the children present now, so one added or removed since PrepareComponents gets only
    // one of the two calls.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (auto* printable = dynamic_cast<TQRPrintable*>(child))
            printable->UnPrepare();
        else if (auto* panel = dynamic_cast<TQRBasePanel*>(child))
            panel->UnprepareComponents();
    }
}
