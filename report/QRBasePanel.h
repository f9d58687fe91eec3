// Base of the report's panels (the report and its bands): pixel bounds and zoom.
#pragma once

#include "platform/rtl/System.h"

class TQRBasePanel : public TObject {
public:
    // Zoom in percent.
    int Zoom() const { return FZoom; }
    // Sets the zoom; 0 and below are ignored.
    virtual void SetZoom(int value)
    {
        if (value > 0)
            FZoom = value;
    }
    // Pixel bounds.
    virtual void SetBounds(int left, int top, int width, int height)
    {
        FLeft = left;
        FTop = top;
        FWidth = width;
        FHeight = height;
    }
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Repaints the panel (nothing to paint while it is not shown).
    virtual void Invalidate() {}

protected:
    int FZoom = 100;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
};
