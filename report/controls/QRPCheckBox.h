// Check boxes a report prints: a framed box with a cross, a hook or a picture, checked or not,
// and one whose state comes from a Boolean expression at every print.
#pragma once

#include "report/controls/QRPCtrls.h"

#include "platform/graphics/Picture.h"

// The kind of mark.
enum TQRPCheckmarkType { cmCross, cmHook, cmGlyph };

// True for an empty expression, the value of a Boolean result, and true for any other result.
bool QRExpressionHolds(const UnicodeString& Expression, TCustomRororAvu* Report);

class TQRPCheckBox : public TQRPrintable, public TQRBandFollowing {
public:
    // A checked 17 x 17 cross box on a white brush, framed on every side.
    explicit TQRPCheckBox(TComponent* owner);
    ~TQRPCheckBox() override;

    // Pictures of the two states for cmGlyph (owned).
    TPicture* GlyphChecked() { return &FGlyphChecked; }
    TPicture* GlyphUnchecked() { return &FGlyphUnchecked; }
    TQRPCheckmarkType CheckmarkType() const { return FCheckmarkType; }
    void SetCheckmarkType(TQRPCheckmarkType Value);
    // Inset of the mark from every edge, in screen pixels.
    int CheckmarkDistance() const { return FCheckmarkDistance; }
    void SetCheckmarkDistance(int Value);
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    // The box's fill and the mark's pen (owned).
    TBrush* Brush() const { return FBrush; }
    TPen* Pen() const { return FPen; }
    // A sunken inner edge.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);

    // Fill, edge and mark on the page; only a glyph goes to an export filter.
    void Print(int OfsX, int OfsY) override;

protected:
    void Paint() override;

private:
    TPicture FGlyphChecked, FGlyphUnchecked;
    TQRPCheckmarkType FCheckmarkType = cmCross;
    int FCheckmarkDistance = 3;
    bool FChecked = true;
    TBrush* FBrush;
    TPen* FPen;
    bool FCtl3D = false;
};

// A check box checked while its Boolean expression holds.
class TQRPExprCheckbox : public TQRPCheckBox {
public:
    explicit TQRPExprCheckbox(TComponent* owner) : TQRPCheckBox(owner) {}
    UnicodeString Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& Value) { FExpression = Value; }
    // Prints with the expression's state, then shows checked again.
    void Print(int OfsX, int OfsY) override;

private:
    UnicodeString FExpression;
};
