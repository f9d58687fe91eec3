// Base of the report's panels (the report and its bands): a control that is never shown, with
// its zoom.
#pragma once

#include "platform/gui/Control.h"

class TQRBasePanel : public TControl {
public:
    explicit TQRBasePanel(TComponent* owner = nullptr) : TControl(owner) {}
    // Zoom in percent.
    int Zoom() const { return FZoom; }
    // Sets the zoom; 0 and below are ignored.
    virtual void SetZoom(int value)
    {
        if (value > 0)
            FZoom = value;
    }
    // Repaints the panel (nothing to paint while it is not shown).
    void Invalidate() override {}

protected:
    int FZoom = 100;
};
