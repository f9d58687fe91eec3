/*
 * Draws a rectangle, ellipse, rounded rectangle or lines in two settings: Paint works in control
 * pixels on the design face, while Print maps the report's 0.1 mm box to device pixels and passes
 * it to drawOn. Both switch on the same shape kind and use the same pen and brush, so a new kind
 * needs a case in each switch. A change of shape, round factor, pen or brush ends in Invalidate.
 */
#include "report/controls/QRShape.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <cmath>

TQRShape::TQRShape(TComponent* owner) : TQRPrintable(owner), FBrush(new TBrush), FPen(new TPen)
{
    SetBounds(Left(), Top(), 65, 65);
    // Callers can edit the pen and brush directly through Pen() and Brush(), so the repaint hangs
    // on their change events and not on a setter.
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

int TQRShape::CornerSize() const
{
    // Truncated towards zero: width 65 with factor 0.25 gives 16.25 and so 16. The default factor
    // 0 gives a corner size of 0.
    return static_cast<int>(std::trunc(double(Width()) * double(FRoundFactor)));
}

void TQRShape::Print(int OfsX, int OfsY)
{
    TCustomRororAvu* report = FParentReport;
    if (!report)
        return;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report->QRPrinter();
    if (!device)
        return;
    const Extended L = FSize->Left() + OfsX;
    const Extended T = FSize->Top() + OfsY;
    const Extended W = FSize->Width();
    const Extended H = FSize->Height();
    // The hand-over to the filter does not depend on FinalPass, while drawing on the canvas below
    // does. A disabled shape gets neither.
    if (report->Exporting() && report->ExportFilter() && Enabled())
        report->ExportFilter()->AcceptGraphic(device->XPos(L), device->YPos(T), this);
    TCanvas* canvas = device->GetCanvas();
    if (report->FinalPass() && Enabled() && canvas)
        drawOn(canvas, device, L, T, W, H);
    // The frame over the shape, as every printable draws its own.
    TQRPrintable::Print(OfsX, OfsY);
}

void TQRShape::drawOn(TCanvas* canvas, const TQRPrinter* device, Extended L, Extended T, Extended W, Extended H)
{
    canvas->SetBrush(FBrush);
    canvas->SetPen(FPen);
    // The far edges are mapped from L + W and T + H, not from a mapped width, so shapes that touch
    // in report units land on the same pixel.
    const int X0 = device->XPos(L), X1 = device->XPos(L + W);
    const int Y0 = device->YPos(T), Y1 = device->YPos(T + H);
    const int XM = device->XPos(L + W / 2), YM = device->YPos(T + H / 2);
    const auto line = [canvas](int x0, int y0, int x1, int y1) {
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
    };
    switch (FShape) {
    case qrsRectangle: canvas->Rectangle(X0, Y0, X1, Y1); break;
    case qrsCircle: canvas->Ellipse(X0, Y0, X1, Y1); break;
    case qrsVertLine: line(XM, Y0, XM, Y1); break;
    case qrsHorLine: line(X0, YM, X1, YM); break;
    case qrsTopAndBottom:
        line(X0, Y0, X1, Y0);
        line(X0, Y1, X1, Y1);
        break;
    case qrsRightAndLeft:
        line(X0, Y0, X0, Y1);
        line(X1, Y0, X1, Y1);
        break;
    case qrsRoundRect:
        // The corners are screen pixels of the design taken as device pixels, as reports have
        // always printed them.
        canvas->RoundRect(X0, Y0, X1, Y1, CornerSize(), CornerSize());
        break;
    case qrsLeftDiagonal: line(X1, Y0, X0, Y1); break;
    case qrsRightDiagonal: line(X0, Y0, X1, Y1); break;
    }
}

void TQRShape::Paint()
{
    TQRPrintable::Paint();
    TCanvas* canvas = Canvas();
    canvas->SetPen(FPen);
    canvas->SetBrush(FBrush);
    const int W = Width(), H = Height();
    const auto line = [canvas](int x0, int y0, int x1, int y1) {
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
    };
    switch (FShape) {
    case qrsRectangle: canvas->Rectangle(0, 0, W, H); break;
    case qrsCircle: canvas->Ellipse(0, 0, W, H); break;
    case qrsVertLine: line(W / 2, 0, W / 2, H); break;
    case qrsHorLine: line(0, H / 2, W, H / 2); break;
    case qrsTopAndBottom:
        line(0, 0, W, 0);
        // The last row inside the control is H - 1: at height 65 the rows run from 0 to 64.
        line(0, H - 1, W, H - 1);
        break;
    case qrsRightAndLeft:
        line(0, 0, 0, H);
        line(W - 1, 0, W - 1, H);
        break;
    case qrsRoundRect: canvas->RoundRect(0, 0, W, H, CornerSize(), CornerSize()); break;
    case qrsLeftDiagonal: line(W, 0, 0, H); break;
    case qrsRightDiagonal: line(0, 0, W, H); break;
    }
}
