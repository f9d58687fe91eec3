/*
 * Draws captions turned counterclockwise by an angle in tenths of a degree, for a label and for an
 * expression. At angle 0 both hand over to their base classes; otherwise Paint goes through
 * paintRotated and Print through printRotated. Those two share PlaceRotatedText, which moves the
 * top-left corner of a rectangle to the point where the turned text must start. They therefore
 * keep an unmoved copy of the rectangle for clipping, and set the canvas font's orientation back
 * to 0 after drawing so that it does not carry over to later text.
 */
#include "report/controls/QRPRotated.h"

#include "report/core/QRBands.h"
#include "report/core/QRRunCleanup.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <cmath>
#include <numbers>

namespace {

// Keeps an angle at most a full turn, as the setters store it.
std::uint16_t storedDegree(int value)
{
    // Negative angles become 0 and larger ones lose full turns, so 4500 is stored as 900. 3600
    // itself stays as it is.
    value = std::max(0, value);
    while (value > 3600)
        value -= 3600;
    return std::uint16_t(value);
}

int truncated(double v)
{
    return int(std::trunc(v));
}

// The design face of turned text: fill, corner marks, the text, the frame.
void paintRotated(TQRCustomLabel* control, TCanvas* canvas, int degree, const UnicodeString& text,
                  const std::function<void()>& corners)
{
    if (!control->Transparent()) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(control->Color());
        canvas->FillRect(control->ClientRect());
    }
    // The corner marks come after the fill, which would cover them.
    corners();
    canvas->Brush()->SetStyle(bsClear);
    canvas->SetFont(control->Font());
    // A font of size 10 is drawn at 15 when the zoom is 150. PlaceRotatedText is given the
    // control's font instead and scales its result by the zoom itself.
    canvas->Font()->SetSize(QRRound(Extended(control->Font()->Size()) * control->Zoom() / 100));
    canvas->Font()->SetColor(control->Font()->Color());
    TRect r = control->ClientRect();
    // r is about to become the text's origin, so the clip keeps the full face.
    const TRect clip = r;
    PlaceRotatedText(control, control->Font(), degree, control->Alignment(), r, control->Zoom(), false, 0, 0, text);
    canvas->Font()->SetOrientation(degree);
    canvas->SetTextAlign(TA_LEFT | TA_TOP);
    canvas->TextRect(clip, r.Left, r.Top, text);
    canvas->Font()->SetOrientation(0);
}

// Prints turned text on the run's device: fill, text, frame on the final pass. An expression
// clears the brush after its fill and keeps it clear.
void printRotated(TQRCustomLabel* control, int degree, const UnicodeString& text, int OfsX, int OfsY, bool keepClear)
{
    TCustomRororAvu* report = control->ParentReport();
    TQRPrinter* device = control->QRPrinter() ? control->QRPrinter() : report ? report->QRPrinter() : nullptr;
    TCanvas* canvas = device ? device->GetCanvas() : nullptr;
    if (!canvas)
        return;
    const TQRPrintableSize* size = control->Size();
    const Extended L = size->Left() + OfsX, T = size->Top() + OfsY;
    const Extended W = size->Width(), H = size->Height();
    // box stays untouched for the frame, because r is replaced or moved below.
    const TRect box = Rect(device->XPos(L), device->YPos(T), device->XPos(L + W), device->YPos(T + H));
    TRect r = box;
    const TBrushStyle savedStyle = canvas->Brush()->Style();
    if (!control->Transparent()) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(control->Color());
        canvas->FillRect(r);
        if (keepClear)
            canvas->Brush()->SetStyle(bsClear);
    } else {
        canvas->Brush()->SetStyle(bsClear);
    }
    canvas->SetFont(control->Font());
    canvas->Font()->SetColor(control->Font()->Color());
    const TRect clip = r;
    // For a printer, r goes in as the client area at zoom 100, because PlaceRotatedText works out
    // the text's share of that area and maps it to dots. For other destinations r stays in device
    // pixels. The minimum of 1 keeps the division defined at zoom 0.
    if (device->Destination() == qrdPrinter) {
        const int zoom = std::max(1, control->Zoom());
        const TRect client = control->ClientRect();
        r = Rect(QRRound(Extended(client.Left) * 100 / zoom), QRRound(Extended(client.Top) * 100 / zoom),
                 QRRound(Extended(client.Right) * 100 / zoom), QRRound(Extended(client.Bottom) * 100 / zoom));
    }
    canvas->SetTextAlign(TA_LEFT | TA_TOP);
    PlaceRotatedText(control, control->Font(), degree, control->Alignment(), r, control->Zoom(), true, OfsX, OfsY, text);
    canvas->Font()->SetOrientation(degree);
    canvas->TextRect(clip, r.Left, r.Top, text);
    canvas->Font()->SetOrientation(0);
    if (report && report->FinalPass() && control->Frame()->AnyFrame())
        control->Frame()->PaintIt(canvas, box, device->XFactor(), device->YFactor());
    // A label puts back the style it found, while an expression leaves the brush clear for what is
    // drawn next.
    if (!keepClear)
        canvas->Brush()->SetStyle(savedStyle);
}

} // namespace

void PlaceRotatedText(TQRCustomLabel* Control, const TFont* Font, int Degree, TAlignment Alignment, TRect& R,
                      int Zoom, bool Printing, int OfsX, int OfsY, const UnicodeString& Text)
{
    // The extent at the screen's 96 pixels per inch, unturned.
    TCanvas screen;
    screen.SetFont(Font);
    screen.Font()->SetOrientation(0);
    const double Wt = screen.TextWidth(Text);
    const double Ht = screen.TextHeight(Text);
    const int D = Degree;
    const double pi = std::numbers::pi;
    const double theta = D * pi / 1800;
    // dx and dy shift the start so that the turned text's bounding box begins at the rectangle's
    // top-left corner. Text turns around its own top-left corner, so in each quarter other parts
    // stick out to the left or above. A text 100 wide and 20 high gives dx 0 and dy 100 at 900,
    // where it runs upward, and dx 100 and dy 20 at 1800.
    int dx = 0, dy = 0;
    if (D <= 900) {
        dy = truncated(Wt * std::sin(theta));
    } else if (D <= 1800) {
        dx = truncated(-Wt * std::cos(theta));
        dy = truncated(Wt * std::sin(theta) + Ht * std::cos((1800 - D) * pi / 1800));
    } else if (D <= 2700) {
        dx = truncated(-Wt * std::cos(theta) + Ht * std::sin((D - 1800) * pi / 1800));
        dy = truncated(Ht * std::sin((2700 - D) * pi / 1800));
    } else {
        dx = truncated(Ht * std::sin((3600 - D) * pi / 1800));
    }
    // The bounding box of the turned text: 100 by 20 becomes 20 by 100 at 900.
    const int BW = std::abs(truncated(Wt * std::cos(theta))) + std::abs(truncated(Ht * std::sin(theta)));
    const int BH = std::abs(truncated(Wt * std::sin(theta))) + std::abs(truncated(Ht * std::cos(theta)));
    int boxW, boxH, CW, CH;
    const int zoom = std::max(1, Zoom);
    // Printing places the text at zoom 100, so the control's size is scaled back: 150 pixels at
    // zoom 150 count as 100. The design face scales the shift and the box by the zoom instead.
    if (Printing) {
        R.Left += dx;
        R.Top += dy;
        boxW = BW;
        boxH = BH;
        CW = QRRound(Extended(Control->Width()) * 100 / zoom);
        CH = QRRound(Extended(Control->Height()) * 100 / zoom);
    } else {
        R.Left += QRRound(Extended(dx) * zoom / 100);
        R.Top += QRRound(Extended(dy) * zoom / 100);
        boxW = QRRound(Extended(BW) * zoom / 100);
        boxH = QRRound(Extended(BH) * zoom / 100);
        CW = Control->Width();
        CH = Control->Height();
    }
    // An auto-sized control takes the size of the box, which leaves no spare room to align in.
    if (Control->AutoSize()) {
        Control->SetBounds(Control->Left(), Control->Top(), boxW, boxH);
    } else {
        // Alignment follows the reading direction, not the page. Left puts the box where the text
        // begins: at 900, a box of 20 by 100 in a control of 200 by 150 has dH 50 and moves down
        // to the bottom edge. Right puts it where the text ends, at the top in this case.
        const int dW = CW - boxW, dH = CH - boxH;
        switch (Alignment) {
        case taLeftJustify:
            if (D > 900 && D <= 2700)
                R.Left += dW;
            if (D <= 1800)
                R.Top += dH;
            break;
        case taRightJustify:
            if (D < 900 || D >= 2700)
                R.Left += dW;
            if (D >= 1800)
                R.Top += dH;
            break;
        case taCenter:
            // Both spare distances are halved except at three exact angles: 900 stays at the left
            // edge, 2700 goes to the right and 1800 to the bottom, so there the text is centred
            // along its own direction only.
            if (D == 2700)
                R.Left += dW;
            else if (D != 900)
                R.Left += dW / 2;
            R.Top += D == 1800 ? dH : dH / 2;
            break;
        }
    }
    if (!Printing)
        return;
    TCustomRororAvu* report = Control->ParentReport();
    TQRPrinter* device = Control->QRPrinter() ? Control->QRPrinter() : report ? report->QRPrinter() : nullptr;
    if (!device || device->Destination() != qrdPrinter)
        return;
    // From zoom-100 screen pixels in the control to the printer's dots, by the share of the
    // control's width and height; a control without width or height counts 0.
    const TQRPrintableSize* size = Control->Size();
    // The shares are taken before R is overwritten. With R.Left 50 and R.Right 200 the share is
    // 0.25, and a control spanning dots 400 to 1200 then starts its text at 400 + 800 * 0.25 =
    // 600.
    const float xRatio = R.Right != 0 ? float(R.Left) / float(R.Right) : 0.0f;
    const float yRatio = R.Bottom != 0 ? float(R.Top) / float(R.Bottom) : 0.0f;
    const Extended left = size->Left() + OfsX, top = size->Top() + OfsY;
    R.Left = device->XPos(left);
    R.Right = device->XPos(left + size->Width());
    R.Left += QRRound(Extended(R.Right - R.Left) * xRatio);
    R.Top = device->YPos(top);
    R.Bottom = device->YPos(top + size->Height());
    R.Top += QRRound(Extended(R.Bottom - R.Top) * yRatio);
}

// -- TQRPLabel -----------------------------------------------------------------------------------

void TQRPLabel::SetDegree(int Value)
{
    if (Value == FDegree)
        return;
    // With auto size on, PlaceRotatedText would resize the control to the turned text. Going back
    // to 0 does not switch auto size on again.
    if (Value != 0)
        FAutoSize = false;
    FDegree = storedDegree(Value);
    Invalidate();
}

void TQRPLabel::FormatLines()
{
    // Turned text is drawn from the caption in a single call, so the base class's lines matter at
    // angle 0 only.
    if (FDegree == 0)
        TQRLabel::FormatLines();
}

void TQRPLabel::Print(int OfsX, int OfsY)
{
    // A blank caption prints nothing at all, neither fill nor frame.
    if (Trim(GetCaption()).isEmpty())
        return;
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    if (FDegree == 0) {
        TQRLabel::Print(OfsX, OfsY);
        return;
    }
    printRotated(this, FDegree, GetCaption(), OfsX, OfsY, false);
}

void TQRPLabel::Paint()
{
    if (Trim(GetCaption()).isEmpty())
        return;
    if (FDegree == 0) {
        TQRLabel::Paint();
    } else {
        paintRotated(this, Canvas(), FDegree, GetCaption(), [this] { PaintCorners(); });
    }
    const Extended factor = Extended(Zoom()) / 100 * QRScreenPixelsPerInch / 254;
    FFrame->PaintIt(Canvas(), Rect(0, 0, Width() - 1, Height() - 1), factor, factor);
}

// -- TQRPExpr ------------------------------------------------------------------------------------

void TQRPExpr::SetDegree(int Value)
{
    if (Value == FDegree)
        return;
    if (Value != 0)
        FAutoSize = false;
    FDegree = storedDegree(Value);
    Invalidate();
}

void TQRPExpr::Print(int OfsX, int OfsY)
{
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    if (FDegree == 0) {
        TQRExpr::Print(OfsX, OfsY);
        return;
    }
    // The value is read once and written to the caption, from which the text below is taken.
    // Numbers pass through the mask, and a failed evaluation shows the expression itself.
    const TQREvResult value = GetValue();
    switch (value.Kind) {
    case resInt: SetCaption(FormatFloat(Mask(), value.intResult)); break;
    case resDouble: SetCaption(FormatFloat(Mask(), value.dblResult)); break;
    case resString: SetCaption(value.StringVal); break;
    case resBool: SetCaption(value.booResult ? QStringLiteral("True") : QStringLiteral("False")); break;
    case resError: SetCaption(Expression()); break;
    }
    printRotated(this, FDegree, GetCaption(), OfsX, OfsY, true);
    // Resetting comes last, so the printed text is the value from before the reset.
    if (ResetAfterPrint())
        Reset();
}

void TQRPExpr::Paint()
{
    if (FDegree == 0) {
        TQRExpr::Paint();
    } else {
        paintRotated(this, Canvas(), FDegree, GetCaption(), [this] { PaintCorners(); });
    }
    // The frame goes on last, over fill and text, at angle 0 as well as for turned text.
    const Extended factor = Extended(Zoom()) / 100 * QRScreenPixelsPerInch / 254;
    FFrame->PaintIt(Canvas(), Rect(0, 0, Width() - 1, Height() - 1), factor, factor);
}
