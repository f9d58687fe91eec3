// The shape control: rectangles, ellipses and lines drawn with its own pen and brush. Frames
// and bands also make temporary shapes to hand lines and fills to an export filter.
#pragma once

#include "report/core/QRPrintable.h"
#include "report/core/QRShapeControl.h"

class TQRShape : public TQRPrintable, public IQRShapeControl {
public:
    // A 65 x 65 pixel rectangle with a black one-pixel pen and a white solid brush.
    explicit TQRShape(TComponent* owner);
    ~TQRShape() override;
    // The kind of shape; a change repaints.
    TQRShapeType Shape() const override { return FShape; }
    void SetShape(TQRShapeType Value) override;
    // The pen and brush (owned); their changes repaint the control.
    TPen* Pen() const override { return FPen; }
    TBrush* Brush() const override { return FBrush; }
    // Copies a pen or brush into the control's own.
    void SetPen(const TPen* Value) { FPen->Assign(Value); }
    void SetBrush(const TBrush* Value) { FBrush->Assign(Value); }
    // Corner size of a rounded rectangle as a fraction of the width.
    float RoundFactor() const { return FRoundFactor; }
    void SetRoundFactor(float Value);
    // Kept for the export filters that read it; the shape itself does not use it.
    int VertAdjust = 0;

    // Hands the shape to an exporting filter, and on the final pass draws it on the device with
    // its pen as it is (a pen's width is device pixels); then the frame.
    void Print(int OfsX, int OfsY) override;

protected:
    // The design face at the control's zoom: the printable's face, then the shape.
    void Paint() override;

private:
    // Corner size of a rounded rectangle: the pixel width times the factor, truncated.
    int CornerSize() const;
    // Draws the shape in the box L, T, W, H (0.1 mm) on the device's canvas.
    void drawOn(TCanvas* canvas, const TQRPrinter* device, Extended L, Extended T, Extended W, Extended H);

    TQRShapeType FShape = qrsRectangle;
    TBrush* FBrush;
    TPen* FPen;
    float FRoundFactor = 0;
};
