/*
 * Implements a shape control that asks for a repaint whenever its shape, corner factor, pen or
 * brush changes.
 */
#include "QRShape.h"

TQRShape::TQRShape(TComponent* owner) : TQRPrintable(owner), FBrush(new TBrush), FPen(new TPen)
{
    SetBounds(Left(), Top(), 65, 65);
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
}

TQRShape::~TQRShape()
{
    delete FPen;
    delete FBrush;
}

void TQRShape::SetShape(TQRShapeType Value)
{
    // An unchanged value returns early and costs no repaint.
    if (Value == FShape)
        return;
    FShape = Value;
    Invalidate();
}

void TQRShape::SetRoundFactor(float Value)
{
    if (Value == FRoundFactor)
        return;
    FRoundFactor = Value;
    Invalidate();
}
