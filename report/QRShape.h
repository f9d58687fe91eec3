// The shape control: rectangles, ellipses and lines drawn with its own pen and brush. Frames
// and bands also make temporary shapes to hand lines and fills to an export filter.
#pragma once

#include "QRPrintable.h"

// Kinds of shape.
enum TQRShapeType {
    qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft, qrsRoundRect,
    qrsLeftDiagonal, qrsRightDiagonal
};

class TQRShape : public TQRPrintable {
public:
    explicit TQRShape(TComponent* owner);
    ~TQRShape() override;
    TQRShapeType Shape() const { return FShape; }
    void SetShape(TQRShapeType Value);
    // The pen and brush (owned); their changes repaint the control.
    TPen* Pen() const { return FPen; }
    TBrush* Brush() const { return FBrush; }
    // Copies a pen or brush into the control's own.
    void SetPen(const TPen* Value) { FPen->Assign(Value); }
    void SetBrush(const TBrush* Value) { FBrush->Assign(Value); }
    // Corner size of a rounded rectangle as a fraction of the width.
    float RoundFactor() const { return FRoundFactor; }
    void SetRoundFactor(float Value);
    int VertAdjust = 0;

private:
    TQRShapeType FShape = qrsRectangle;
    TBrush* FBrush;
    TPen* FPen;
    float FRoundFactor = 0;
};
