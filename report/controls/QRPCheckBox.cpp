/*
 * Draws a framed check box in two ways: in report units scaled to the printer for a page, and in
 * pixels for the form. Both drawings go in the same order, fill, sunken edge, mark, frame, so a
 * change to one usually belongs in the other. The expression helper here also decides for bands
 * whether they print, and the expression check box uses it to set its state for the length of one
 * print.
 */
#include "report/controls/QRPCheckBox.h"

#include "report/core/QRRunCleanup.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include <memory>

// Compiles and evaluates the expression anew on each call. A result that is not Boolean, an error
// included, counts as true, so such an expression leaves a band or mark visible instead of hiding
// it.
bool QRExpressionHolds(const UnicodeString& Expression, TCustomRororAvu* Report)
{
    if (Expression.isEmpty())
        return true;
    TQREvaluator evaluator;
    if (Report)
        evaluator.SetDataSets(Report->AllDataSets());
    evaluator.Prepare(Expression);
    const TQREvResult result = evaluator.Value();
    evaluator.UnPrepare();
    return result.Kind == resBool ? result.booResult : true;
}

TQRPCheckBox::TQRPCheckBox(TComponent* owner) : TQRPrintable(owner), FBrush(new TBrush), FPen(new TPen)
{
    SetBounds(Left(), Top(), 17, 17);
    FBrush->SetColor(TColor(0xFFFFFF));
    // Brush, pen and glyphs can be changed directly through their accessors, so the repaint hangs
    // on their own change events.
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FGlyphChecked.OnChange = [this](TObject*) { Invalidate(); };
    FGlyphUnchecked.OnChange = [this](TObject*) { Invalidate(); };
    for (int side = 0; side < 4; ++side)
        FFrame->SetValue(side, true);
    SetTransparent(false);
}

TQRPCheckBox::~TQRPCheckBox()
{
    delete FBrush;
    delete FPen;
}

void TQRPCheckBox::SetCheckmarkType(TQRPCheckmarkType Value)
{
    FCheckmarkType = Value;
    Invalidate();
}

void TQRPCheckBox::SetCheckmarkDistance(int Value)
{
    FCheckmarkDistance = std::clamp(Value, 0, 0xFFFF);
    Invalidate();
}

void TQRPCheckBox::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    Invalidate();
}

void TQRPCheckBox::SetCtl3D(bool Value)
{
    FCtl3D = Value;
    Invalidate();
}

void TQRPCheckBox::Print(int OfsX, int OfsY)
{
    // Must come before the sizes are read: it may shift OfsY and enlarge the control, and it
    // undoes the growth when Print returns.
    const TQRBandFollower follow(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = FQRPrinter ? FQRPrinter : report ? report->QRPrinter() : nullptr;
    TCanvas* canvas = device ? device->GetCanvas() : nullptr;
    if (!canvas || !(report->FinalPass() || report->Exporting()) || !Enabled())
        return;
    const Extended L = FSize->Left() + OfsX, T = FSize->Top() + OfsY;
    const Extended W = FSize->Width(), H = FSize->Height();
    // Report units per screen pixel, with 254 units to the inch: at 96 pixels per inch that is
    // about 2.65, so a distance of 3 insets the mark by about 7.9 units.
    const Extended perPixel = Extended(254) / QRScreenPixelsPerInch;
    const Extended d = FCheckmarkDistance * perPixel, f = FFrame->Width() * perPixel, g = (FFrame->Width() + 1) * perPixel;
    const auto X = [device](Extended v) { return device->XPos(v); };
    const auto Y = [device](Extended v) { return device->YPos(v); };
    const auto line = [canvas](int x0, int y0, int x1, int y1) {
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
    };
    canvas->SetBrush(FBrush);
    canvas->SetPen(FPen);
    if (!Transparent())
        canvas->FillRect(Rect(X(L), Y(T), X(L + W), Y(T + H)));
    if (FCtl3D) {
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetColor(TColor(0x808080));
        line(X(L + f), Y(T + f), X(L + W - f), Y(T + f));
        line(X(L + f), Y(T + f), X(L + f), Y(T + H - f));
        canvas->Pen()->SetColor(TColor(0xC0C0C0));
        line(X(L + g), Y(T + g), X(L + W - f), Y(T + g));
        line(X(L + g), Y(T + g), X(L + g), Y(T + H - f));
        // The edge changed the canvas pen, so the box's own pen is set again before the mark is
        // drawn.
        canvas->SetPen(FPen);
    }
    const TPicture* glyph = FChecked ? &FGlyphChecked : &FGlyphUnchecked;
    // A glyph is drawn in both states; cross and hook appear only when checked.
    if (FCheckmarkType == cmGlyph) {
        const TGraphic* graphic = glyph->Graphic();
        if (graphic && !graphic->Empty()) {
            try {
                canvas->StretchDraw(Rect(X(L + d), Y(T + d), X(L + W - d), Y(T + H - d)), graphic);
            } catch (const std::exception&) {
                // A glyph that cannot be drawn leaves the box empty.
            }
            if (report->Exporting() && report->ExportFilter()) {
                // The image lives only until the end of this block, so the filter has to finish
                // with it inside AcceptGraphic.
                const auto image = std::make_unique<TQRImage>(this);
                image->SetBounds(0, 0, Width(), Height());
                image->Picture()->Assign(glyph);
                report->ExportFilter()->AcceptGraphic(X(L), Y(T), image.get());
            }
        }
    } else if (FChecked && FCheckmarkType == cmCross) {
        line(X(L + d), Y(T + d), X(L + W - d), Y(T + H - d));
        line(X(L + d), Y(T + H - d), X(L + W - d), Y(T + d));
    } else if (FChecked && FCheckmarkType == cmHook) {
        // With W and H of 100 and d of 10 the hook runs from (10, 50) down to about (37, 90) and
        // up to (90, 10), relative to the box.
        canvas->Polyline({{X(L + d), Y(T + d + (H - 2 * d) / 2)}, {X(L + d + (W - 2 * d) / 3), Y(T + H - d)},
                          {X(L + W - d), Y(T + d)}});
    }
    if (report->FinalPass() && FFrame->AnyFrame())
        FFrame->PaintIt(canvas, Rect(X(L), Y(T), X(L + W), Y(T + H)), device->XFactor(), device->YFactor());
}

void TQRPCheckBox::Paint()
{
    TCanvas* canvas = Canvas();
    const int W = Width(), H = Height(), d = FCheckmarkDistance, f = FFrame->Width();
    canvas->SetBrush(FBrush);
    canvas->SetPen(FPen);
    if (!Transparent())
        canvas->FillRect(ClientRect());
    const auto line = [canvas](int x0, int y0, int x1, int y1) {
        canvas->MoveTo(x0, y0);
        canvas->LineTo(x1, y1);
    };
    if (FCtl3D) {
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(1);
        canvas->Pen()->SetColor(TColor(0x808080));
        line(f, f, W - f, f);
        line(f, f, f, H - f);
        canvas->Pen()->SetColor(TColor(0xC0C0C0));
        line(f + 1, f + 1, W - f, f + 1);
        line(f + 1, f + 1, f + 1, H - f);
        canvas->SetPen(FPen);
    }
    const TPicture* glyph = FChecked ? &FGlyphChecked : &FGlyphUnchecked;
    if (FCheckmarkType == cmGlyph) {
        const TGraphic* graphic = glyph->Graphic();
        if (graphic && !graphic->Empty()) {
            TRect r = Rect(d, d, W - d, H - d);
            if (Zoom() != 100) {
                r.Right = r.Left + r.Width() * Zoom() / 100;
                r.Bottom = r.Top + r.Height() * Zoom() / 100;
            }
            canvas->StretchDraw(r, graphic);
        }
    } else if (FChecked && FCheckmarkType == cmCross) {
        line(d, d, W - d, H - d);
        // In a 17-pixel box with distance 3 the thin rising stroke runs from (3, 13) to (14, 2);
        // with LineTo leaving out its end point, it covers columns and rows 3 to 13 like the
        // falling one.
        if (FPen->Width() == 1)
            line(d, H - d - 1, W - d, d - 1);
        else
            line(d, H - d, W - d, d);
    } else if (FChecked && FCheckmarkType == cmHook) {
        canvas->Polyline({{d, d + (H - 2 * d) / 2}, {d + (W - 2 * d) / 3, H - d}, {W - d, d}});
    }
    PaintCorners();
    const Extended factor = Extended(Zoom()) / 100 * QRScreenPixelsPerInch / 254;
    FFrame->PaintIt(canvas, Rect(0, 0, W - 1, H - 1), factor, factor);
}

void TQRPExprCheckbox::Print(int OfsX, int OfsY)
{
    SetChecked(QRExpressionHolds(FExpression, FParentReport));
    // Runs on every way out, so an exception while printing does not leave the box unchecked.
    const RunCleanup checkedAgain([this] { SetChecked(true); });
    TQRPCheckBox::Print(OfsX, OfsY);
}
