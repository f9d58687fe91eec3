/*
 * Prints and paints a rule, a shape and two picture controls. Print adds the band's offset to the
 * control's box in report units, converts the result to device pixels, and both draws on the
 * printer's canvas and offers the control to the export filter. Pictures first pass through
 * FitPictureRect and placePicture, which decide the rectangle they are drawn in. Paint serves the
 * design surface and works in the control's own pixels, from 0, 0.
 */
#include "report/controls/QRGrImgCtrl.h"

#include "report/core/QRBands.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRRunCleanup.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QRDataSet.h"

#include <exception>

namespace {

// The device a control prints on, or nullptr outside a run.
TQRPrinter* deviceOf(TQRPrintable* control, TQRPrinter* own)
{
    // The control's own device wins over the report's. The result can be null even with a report
    // present, so callers test it before use.
    TCustomRororAvu* report = control->ParentReport();
    if (own)
        return own;
    return report ? report->QRPrinter() : nullptr;
}

// The control's box in device pixels at the band's offset.
TRect deviceBox(const TQRPrinter* device, const TQRPrintableSize* size, int OfsX, int OfsY)
{
    const Extended L = size->Left() + OfsX, T = size->Top() + OfsY;
    // The far edges are converted as positions, not as a width added to the near edge, so controls
    // that meet in report units also meet in pixels. With Left 10, OfsX 5 and Width 20 the edges
    // are XPos(15) and XPos(35).
    return Rect(device->XPos(L), device->YPos(T), device->XPos(L + size->Width()), device->YPos(T + size->Height()));
}

void line(TCanvas* canvas, int x0, int y0, int x1, int y1)
{
    canvas->MoveTo(x0, y0);
    canvas->LineTo(x1, y1);
}

// Draws a shape kind into the corners x0, y0, x1, y1 (the rounded and diagonal kinds draw nothing).
void drawShape(TCanvas* canvas, TQRShapeType kind, int x0, int y0, int x1, int y1, int xm, int ym)
{
    // The middle xm, ym comes from the caller because Print converts it from report units while
    // Paint halves pixels.
    switch (kind) {
    case qrsRectangle: canvas->Rectangle(x0, y0, x1, y1); break;
    case qrsCircle: canvas->Ellipse(x0, y0, x1, y1); break;
    case qrsVertLine: line(canvas, xm, y0, xm, y1); break;
    case qrsHorLine: line(canvas, x0, ym, x1, ym); break;
    case qrsTopAndBottom:
        line(canvas, x0, y0, x1, y0);
        line(canvas, x0, y1, x1, y1);
        break;
    case qrsRightAndLeft:
        line(canvas, x0, y0, x0, y1);
        line(canvas, x1, y0, x1, y1);
        break;
    default: break;
    }
}

// Where an unstretched picture goes: fitted, or at its natural size (screen pixels) with ClipImage.
TRect placePicture(const TQRPrinter* device, const TRect& box, const TPicture& picture, int controlWidth,
                   int controlHeight, TFitMode mode, bool center, bool clip, bool fit)
{
    TRect r = fit ? FitPictureRect(box, picture.Width(), picture.Height(), controlWidth, controlHeight, mode, center) : box;
    if (!clip)
        return r;
    const TSize natural = NaturalPictureSize(device, picture);
    const int width = natural.cx, height = natural.cy;
    // From the fitted rectangle just the top left corner survives; its size gives way to the
    // natural one.
    r = Bounds(r.Left, r.Top, width, height);
    if (center)
        r = Bounds(r.Left + (box.Width() - width) / 2, r.Top + (box.Height() - height) / 2, width, height);
    return r;
}

// Hands a graphic control to the filter when the report exports.
void exportGraphic(TQRPrintable* control, const TRect& box)
{
    TCustomRororAvu* report = control->ParentReport();
    if (report && report->Exporting() && report->ExportFilter())
        report->ExportFilter()->AcceptGraphic(box.Left, box.Top, control);
}

} // namespace

// Picture and control proportions are compared by cross-multiplying in Extended, which avoids
// dividing by a zero height and overflowing an int. For a 400 x 100 picture in a 200 x 100
// control, 40000 >= 20000 makes it the wider one.
TRect FitPictureRect(const TRect& Box, int PictureWidth, int PictureHeight, int ControlWidth, int ControlHeight,
                     TFitMode FitMode, bool Center)
{
    // Both picture sides are divisors further down, so a zero must leave here.
    if (PictureWidth <= 0 || PictureHeight <= 0)
        return Rect(Box.Left, Box.Top, Box.Left, Box.Top);
    const int bw = Box.Width(), bh = Box.Height();
    // A control without area compares as a picture that is wider than high.
    const bool wider = ControlWidth <= 0 || ControlHeight <= 0
                           ? true
                           : Extended(PictureWidth) * ControlHeight >= Extended(PictureHeight) * ControlWidth;
    // Height the picture gets when it fills the box's width: in a 200 x 100 box, a 400 x 100
    // picture gets 200 * 100 / 400 = 50.
    const int scaledHeight = QRRound(Extended(bw) * PictureHeight / PictureWidth);
    // Width it gets when it fills the box's height: 100 * 400 / 100 = 400 for the same picture.
    const int scaledWidth = QRRound(Extended(bh) * PictureWidth / PictureHeight);
    TRect r = Box;
    // Centring moves the top by half the difference, up when the picture is higher than the box
    // and down when it is lower.
    const auto keepWidth = [&] {
        r.Bottom = r.Top + scaledHeight;
        if (Center)
            r = Bounds(r.Left, Box.Top - (scaledHeight - bh) / 2, bw, scaledHeight);
    };
    const auto keepHeight = [&] {
        r.Right = r.Left + scaledWidth;
        if (Center)
            r = Bounds(Box.Left - (scaledWidth - bw) / 2, r.Top, scaledWidth, bh);
    };
    switch (FitMode) {
    case fmKeepWidth: keepWidth(); break;
    case fmKeepHeight: keepHeight(); break;
    // The picture covers the box and may reach beyond it: the 400 x 100 example becomes 400 x 100
    // in a 200 x 100 box, starting 100 pixels left of it when centred.
    case fmProportional:
        if (wider)
            keepHeight();
        else
            keepWidth();
        break;
    // The opposite choice to fmProportional keeps the picture within the box, centred whatever
    // Center says: the same example becomes 200 x 50, placed 25 pixels down.
    case fmInsideProp:
        if (wider)
            r = Bounds(Box.Left, Box.Top + (bh - scaledHeight) / 2, bw, scaledHeight);
        else
            r = Bounds(Box.Left + (bw - scaledWidth) / 2, Box.Top, scaledWidth, bh);
        break;
    }
    return r;
}

// -- TQRPenBrushControl --------------------------------------------------------------------------

TQRPenBrushControl::TQRPenBrushControl(TComponent* owner) : TQRPrintable(owner), FPen(new TPen), FBrush(new TBrush)
{
    // Changing a pen or brush property repaints the control without a setter here. The handlers
    // capture this, which holds because the control owns both objects.
    FPen->OnChange = [this](TObject*) { Invalidate(); };
    FBrush->OnChange = [this](TObject*) { Invalidate(); };
    SetBounds(Left(), Top(), 100, 10);
}

// Pointers obtained from Pen() or Brush() end with the control.
TQRPenBrushControl::~TQRPenBrushControl()
{
    delete FPen;
    delete FBrush;
}

// -- TQRHRule ------------------------------------------------------------------------------------


void TQRHRule::Print(int OfsX, int OfsY)
{
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = deviceOf(this, FQRPrinter);
    if (!report || !device)
        return;
    const Extended L = FSize->Left() + OfsX, T = FSize->Top() + OfsY;
    const Extended W = FSize->Width(), H = FSize->Height();
    if (report->Exporting()) {
        TQRExportFilter* filter = report->ExportFilter();
        if (AsHTMLDocumentFilter(filter) || AsPDFDocumentFilter(filter))
            filter->AcceptGraphic(device->XPos(L), device->YPos(T), this);
    }
    TCanvas* canvas = device->GetCanvas();
    // The canvas is tested after the export step, so a filter can receive the rule even where
    // there is nothing to draw on.
    if (!report->FinalPass() || !Enabled() || !canvas)
        return;
    canvas->SetBrush(FBrush);
    canvas->SetPen(FPen);
    // The middle is halved in report units before conversion, so no fraction is lost: T 10 and H 5
    // give YPos(12.5).
    line(canvas, device->XPos(L), device->YPos(T + H / 2), device->XPos(L + W), device->YPos(T + H / 2));
}

void TQRHRule::Paint()
{
    TQRPrintable::Paint();
    TCanvas* canvas = Canvas();
    canvas->SetBrush(FBrush);
    canvas->SetPen(FPen);
    line(canvas, 0, Height() / 2, Width(), Height() / 2);
}

// -- TQRPDFShape ---------------------------------------------------------------------------------


void TQRPDFShape::SetShapeType(TQRShapeType Value)
{
    // Setting the same kind again causes no repaint.
    if (Value == FShapeType)
        return;
    FShapeType = Value;
    Invalidate();
}

void TQRPDFShape::Print(int OfsX, int OfsY)
{
    TCustomRororAvu* report = FParentReport;
    TQRPrinter* device = deviceOf(this, FQRPrinter);
    if (!report || !device)
        return;
    const Extended L = FSize->Left() + OfsX, T = FSize->Top() + OfsY;
    const Extended W = FSize->Width(), H = FSize->Height();
    // The filter gets the top left corner in device pixels along with the control, from which it
    // can read kind and size.
    if (report->Exporting() && Enabled() && AsPDFDocumentFilter(report->ExportFilter()))
        report->ExportFilter()->AcceptGraphic(device->XPos(L), device->YPos(T), this);
    TCanvas* canvas = device->GetCanvas();
    if (!report->FinalPass() || !Enabled() || !canvas)
        return;
    canvas->SetBrush(FBrush);
    canvas->SetPen(FPen);
    drawShape(canvas, FShapeType, device->XPos(L), device->YPos(T), device->XPos(L + W), device->YPos(T + H),
              device->XPos(L + W / 2), device->YPos(T + H / 2));
}

void TQRPDFShape::Paint()
{
    TQRPrintable::Paint();
    TCanvas* canvas = Canvas();
    canvas->SetBrush(FBrush);
    canvas->SetPen(FPen);
    const int w = Width(), h = Height();
    switch (FShapeType) {
    case qrsRectangle: canvas->Rectangle(FPen->Width(), FPen->Width(), w, h); break;
    case qrsCircle: canvas->Ellipse(0, 0, w, h); break;
    case qrsVertLine: line(canvas, w / 2, 0, w / 2, h); break;
    case qrsHorLine: line(canvas, 0, h / 2, w, h / 2); break;
    // Top-and-bottom and right-and-left shapes end up here. Their far lines must lie inside the
    // control, hence the minus one: in a control 10 pixels high the lower line is at 9, as 10
    // would be outside.
    default: drawShape(canvas, FShapeType, 0, 0, w - 1, h - 1, w / 2, h / 2); break;
    }
}

// -- TQRGrImage ----------------------------------------------------------------------------------

void TQRGrImage::Print(int OfsX, int OfsY)
{
    TQRPrinter* device = deviceOf(this, FQRPrinter);
    if (!FParentReport || !device)
        return;
    const TRect box = deviceBox(device, FSize, OfsX, OfsY);
    const TGraphic* graphic = FPicture.Graphic();
    // Stretching passes the box as the target too, so fit mode, centring and clipping play no
    // part.
    if (FStretch) {
        DrawPicture(device->GetCanvas(), box, box, graphic, true);
    } else {
        // Only a bitmap is fitted; other graphics fill the box.
        const bool fit = dynamic_cast<const TBitmap*>(graphic) != nullptr;
        const TRect r = placePicture(device, box, FPicture, Width(), Height(), FFitMode, FCenter, FClipImage, fit);
        DrawPicture(device->GetCanvas(), box, r, graphic, false);
    }
    // The inherited Print follows the picture so that the frame is not painted over.
    TQRPrintable::Print(OfsX, OfsY);
    exportGraphic(this, box);
}

// -- TQRGrDBImage --------------------------------------------------------------------------------

void TQRGrDBImage::LoadPicture()
{
    if (FPictureLoaded || !FField || !FField->IsBlob())
        return;
    // An exception from a picture that cannot be read leaves this method, whereas Print catches
    // it.
    FPicture.LoadFromBytes(FField->AsBytes());
}

void TQRGrDBImage::Print(int OfsX, int OfsY)
{
    TQRPrinter* device = deviceOf(this, FQRPrinter);
    if (!FParentReport || !device)
        return;
    const TRect box = deviceBox(device, FSize, OfsX, OfsY);
    TCanvas* canvas = device->GetCanvas();
    if (canvas) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Color());
    }
    if (FField && FField->IsBlob()) {
        // A local picture is filled at each print, so the current record decides what appears and
        // the copy made by LoadPicture stays untouched.
        TPicture picture;
        try {
            picture.LoadFromBytes(FField->AsBytes());
        } catch (const std::exception&) {
            // A record whose picture does not load prints as one without a picture.
        }
        const TGraphic* graphic = picture.Graphic();
        if (FStretch) {
            // With no graphic to cover it, the box is filled with the control's colour set on the
            // brush above.
            if ((!graphic || graphic->Empty()) && canvas)
                canvas->FillRect(box);
            DrawPicture(canvas, box, box, graphic, true);
        } else {
            // Fitting applies to whatever graphic the blob holds, not just to bitmaps as in
            // TQRGrImage.
            const TRect r = placePicture(device, box, picture, Width(), Height(), FFitMode, FCenter, FClipImage, true);
            DrawPicture(canvas, box, r, graphic, false);
        }
    }
    TQRPrintable::Print(OfsX, OfsY);
    exportGraphic(this, box);
}

void TQRGrDBImage::Paint()
{
    TQRPrintable::Paint();
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    canvas->SetFont(Font());
    // A bound field comes first, then a lookup by name in the data set; if neither gives one, the
    // caption falls back to the control's name.
    TField* field = FField ? FField : FDataSet ? FDataSet->FindField(FDataField) : nullptr;
    const UnicodeString text = QStringLiteral("(") + (field ? field->DisplayLabel() : Name()) + QStringLiteral(")");
    const TRect client = ClientRect();
    // A text 45 pixels wide in a 105 pixel control starts at 30; one wider than the control starts
    // at a negative position and loses both ends.
    canvas->TextOut((client.Width() - canvas->TextWidth(text)) / 2, (client.Height() - canvas->TextHeight(text)) / 2, text);
}
