#include "report/controls/QRWebFrames.h"

#include "platform/graphics/Canvas.h"

namespace {

// The pen width the design surface draws a web border with.
int borderPen(const TQRWebBorder& b)
{
    // Zero or a negative width falls through to the named width: 0 with b_medium picks index 1
    // below, a pen of 3.
    if (b.BorderPixelWidth >= 1)
        return b.BorderPixelWidth;
    // Indexed by TQRWebBorderWidths, so the order must stay thin, medium, thick.
    const int widths[] = {1, 3, 5};
    return widths[b.BorderWidth];
}

} // namespace

// -- TQRReportFrame ----------------------------------------------------------------------------

TQRReportFrame::TQRReportFrame(TComponent* owner) : TQRPrintable(owner) {}

void TQRReportFrame::Print(int OfsX, int OfsY)
{
    ExportWebControl(this, OfsX, OfsY);
}

void TQRReportFrame::Paint()
{
    // Outside the designer the frame leaves its canvas untouched.
    if (!Designing())
        return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(Border.BorderColor);
    canvas->Pen()->SetWidth(borderPen(Border));
    if (RoundedCorners) {
        // The fraction is cut off: a CornerRadius of 10 gives 18, and 3 gives 5 (from 5.4).
        const int r = static_cast<int>(CornerRadius * 1.8);
        canvas->RoundRect(0, 0, Width(), Height(), r, r);
    } else {
        canvas->Rectangle(0, 0, Width(), Height());
    }
    canvas->TextOut(10, 10, Name());
}

// -- TQRWebInput -------------------------------------------------------------------------------

TQRWebInput::TQRWebInput(TComponent* owner) : TQRPrintable(owner)
{
    Frame()->SetDrawTop(true);
    Frame()->SetDrawBottom(true);
    Frame()->SetDrawLeft(true);
    Frame()->SetDrawRight(true);
}

void TQRWebInput::Print(int OfsX, int OfsY)
{
    ExportWebControl(this, OfsX, OfsY);
}

void TQRWebInput::Paint()
{
    if (!Designing())
        return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsClear);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(Border.BorderColor);
    canvas->Pen()->SetWidth(borderPen(Border));
    canvas->Rectangle(0, 0, Width(), Height());
    canvas->TextOut(5, 5, Name());
}

// -- TQRWebCheckBox ----------------------------------------------------------------------------

void TQRWebCheckBox::Print(int OfsX, int OfsY)
{
    ExportWebControl(this, OfsX, OfsY);
}

void TQRWebCheckBox::Paint()
{
    // There is no Designing() test here, unlike in the frame and the input, so the face is drawn
    // whenever Paint runs.
    TCanvas* canvas = Canvas();
    const int H = Height();
    canvas->Font()->Assign(Font());
    if (CheckBoxStyle == cbImage) {
        TPicture picture;
        try {
            // The file is read again on each paint. A failed load is swallowed so that painting
            // goes on, and the test below then decides between picture and "Not found" text.
            picture.LoadFromFile(DesignBMPFile);
        } catch (const std::exception&) {
        }
        if (picture.Graphic() && !picture.Graphic()->Empty())
            canvas->StretchDraw(Rect(0, 0, Width(), H), picture.Graphic());
        else
            canvas->TextOut(0, 0, QStringLiteral("Not found ") + DesignBMPFile);
        return;
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Brush()->Color());
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(Border.BorderColor);
    canvas->Pen()->SetWidth(1);
    // The box is a square as high as the control, at its right edge: with width 100 and height 20
    // it spans x from 80 to 100.
    canvas->Rectangle(Width() - H, 0, Width(), H);
    // The text style gets the box but no tick, even when checked. For 100 by 20 the tick runs from
    // (83, 10) down to (90, 17) and up to (97, 3).
    if (CheckBoxStyle == cbHtml && Checked()) {
        canvas->MoveTo(Width() - H + 3, H / 2);
        canvas->LineTo(Width() - H / 2, H - 3);
        canvas->LineTo(Width() - 3, 3);
    }
    // The brush is still solid from the box, so it is cleared to keep the caption from painting a
    // background.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(0, 0, Text);
}

// -- TQRWebCanvas ------------------------------------------------------------------------------

TQRWebCanvas::TQRWebCanvas(TComponent* owner) : TQRPrintable(owner), FRenderCode(std::make_unique<TStringList>()) {}

TQRWebCanvas::~TQRWebCanvas() = default;

void TQRWebCanvas::SetRenderCode(const TStrings* Value)
{
    // Copies the lines, so the caller keeps its own list; Value is dereferenced and must not be
    // null.
    FRenderCode->Assign(*Value);
}

void TQRWebCanvas::Print(int OfsX, int OfsY)
{
    ExportWebControl(this, OfsX, OfsY);
}

void TQRWebCanvas::Paint()
{
    PaintWebPlaceholder(this);
}

// -- TQRWebSplitter ----------------------------------------------------------------------------

TQRWebSplitter::TQRWebSplitter(TComponent* owner) : TQRShape(owner)
{
    SetShape(qrsRectangle);
    Pen()->SetStyle(psSolid);
    Brush()->SetStyle(bsSolid);
}

void TQRWebSplitter::Print(int OfsX, int OfsY)
{
    ExportWebControl(this, OfsX, OfsY);
}

void TQRWebSplitter::SetQRWebColor(const UnicodeString& Value)
{
    if (!IsWebColor(Value))
        return;
    FQRWebColor = Value;
    // Brush and pen get the same colour, so the bar shows no separate outline.
    Brush()->SetColor(WebColorToColor(Value));
    Pen()->SetColor(WebColorToColor(Value));
}

void TQRWebSplitter::SetTopSplitterName(const UnicodeString& Value)
{
    // While loading, the named control may not exist yet, so the name is taken unchecked. Later an
    // unknown name is dropped silently. Value is stored as given, untrimmed.
    if (Loading() || Value.trimmed().isEmpty() || FindReportControlByName(WebFirstBand(this), Value))
        FTopSplitterName = Value;
}

void TQRWebSplitter::SetWebStatusLabel(const UnicodeString& Value)
{
    // The class name has to match exactly, so a control derived from TQRWebLabel, such as a web
    // button, is refused.
    if (Loading() || Value.trimmed().isEmpty() ||
        FindReportControlByName(WebFirstBand(this), Value, QStringLiteral("TQRWebLabel")))
        FWebStatusLabel = Value;
}

void TQRWebSplitter::Paint()
{
    // Set again before the inherited drawing, so a shape or style changed since construction has
    // no effect on the face.
    SetShape(qrsRectangle);
    Brush()->SetStyle(bsSolid);
    Pen()->SetStyle(psSolid);
    TQRShape::Paint();
}
