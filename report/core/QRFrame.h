// The frame of a report panel or control: which sides are drawn, their width in points, colour
// and style, and the routine that draws them on the design surface or the output device and
// hands them to an export filter.
#pragma once

#include "platform/graphics/Canvas.h"
#include "platform/gui/Control.h"

class TQRFrame : public TObject {
public:
    TQRFrame() = default;
    // Copies sides, width, colour and style (not the parent).
    void Assign(const TQRFrame* source);

    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TPenStyle Style() const { return FPenStyle; }
    void SetStyle(TPenStyle value);
    // Width in points (1/72 inch); -1 is one device pixel at every scale.
    int Width() const { return FWidth; }
    void SetWidth(int value);
    bool DrawTop() const { return FTop; }
    bool DrawBottom() const { return FBottom; }
    bool DrawLeft() const { return FLeft; }
    bool DrawRight() const { return FRight; }
    void SetDrawTop(bool value) { SetValue(0, value); }
    void SetDrawBottom(bool value) { SetValue(1, value); }
    void SetDrawLeft(bool value) { SetValue(2, value); }
    void SetDrawRight(bool value) { SetValue(3, value); }
    // Sets a side by index: 0 top, 1 bottom, 2 left, 3 right (others set nothing).
    void SetValue(int index, bool value);
    // The control the frame belongs to.
    TControl* Parent() const { return FParent; }
    void SetParent(TControl* value) { FParent = value; }
    // True when at least one side is drawn.
    bool AnyFrame() const { return FTop || FBottom || FLeft || FRight; }
    // Sets a pen to width 1 in the frame's style and colour.
    void SetPen(TPen* pen) const;
    // Draws the frame around the rectangle; the factors are device units per 0.1 mm. When the
    // report exports, the sides (and the background of an opaque control) also go to the filter.
    void PaintIt(TCanvas* canvas, const TRect& rect, Extended XFactor, Extended YFactor);

private:
    void changed();

    TColor FColor = clBlack;
    bool FBottom = false;
    bool FLeft = false;
    TControl* FParent = nullptr;
    TPenStyle FPenStyle = psSolid;
    bool FRight = false;
    bool FTop = false;
    int FWidth = 1;
};
