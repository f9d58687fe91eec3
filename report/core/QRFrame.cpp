/*
 * Draws a frame in two stages: first as filled strips just inside the edges of a rectangle on the
 * canvas, then, while the report exports, as shapes handed to its export filter. Each setter
 * stores its value and asks the parent control to repaint, so a change shows on the design
 * surface. PaintIt finds out what it frames from the parent's type: a printable can add its
 * background, a band its frame lines, a report just the sides. The parent must therefore be set
 * before anything beyond the plain sides can be drawn or exported.
 */
#include "report/core/QRFrame.h"

#include "report/core/QRBands.h"
#include "report/core/QRFrameline.h"
#include "report/core/QRShapeControl.h"
#include "report/core/RororAvu.h"

#include <memory>

void TQRFrame::Assign(const TQRFrame* source)
{
    // A null source or the frame itself changes nothing and causes no repaint. FParent is left
    // alone, so changed() below repaints the control that owns this frame and not the source's.
    if (!source || source == this)
        return;
    FColor = source->FColor;
    FBottom = source->FBottom;
    FLeft = source->FLeft;
    FPenStyle = source->FPenStyle;
    FRight = source->FRight;
    FTop = source->FTop;
    FWidth = source->FWidth;
    changed();
}

void TQRFrame::changed()
{
    // A frame has no parent until its owner calls SetParent; until then values are just stored.
    if (FParent)
        FParent->Invalidate();
}

void TQRFrame::SetColor(TColor value)
{
    FColor = value;
    changed();
}

void TQRFrame::SetStyle(TPenStyle value)
{
    FPenStyle = value;
    changed();
}

void TQRFrame::SetWidth(int value)
{
    FWidth = value;
    changed();
}

void TQRFrame::SetValue(int index, bool value)
{
    switch (index) {
    case 0: FTop = value; break;
    case 1: FBottom = value; break;
    case 2: FLeft = value; break;
    case 3: FRight = value; break;
    // An unknown index returns before changed(), so it causes no repaint.
    default: return;
    }
    changed();
}

void TQRFrame::SetPen(TPen* pen) const
{
    pen->SetWidth(1);
    pen->SetStyle(FPenStyle);
    pen->SetColor(FColor);
}

namespace {

// Device units per screen pixel of the report's device (1 without one).
Extended deviceScale(const TCustomRororAvu* report)
{
    if (!report || !report->QRPrinter())
        return 1;
    // XFactor is in device units per 0.1 mm and the divisor is the screen's pixels per 0.1 mm.
    // With a 300 dpi device and 96 screen pixels per inch this gives 300 / 96 = 3.125.
    return report->QRPrinter()->XFactor() / (Extended(QRScreenPixelsPerInch) / 254);
}

// Where a frame line of a band lies on a rectangle of the band's width.
int framelineX(const TRect& rect, const TQRFrameline* line, const TQRCustomBand* band)
{
    // Guards the division below; a band without width puts its lines at the left edge.
    if (band->Width() == 0)
        return rect.Left;
    // Scales the line's centre from band pixels to the rectangle. A line at 40 with width 10 has
    // its centre at 45; on a band 200 wide and a rectangle from 100 to 1100 it lands at 1000 * 45
    // / 200 + 100 = 325.
    return QRRound(Extended(rect.Right - rect.Left) * (line->Left() + line->Width() / 2) / band->Width()) + rect.Left;
}

} // namespace

void TQRFrame::PaintIt(TCanvas* canvas, const TRect& rect, Extended XFactor, Extended YFactor)
{
    const int L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    // A width below -1 has no sensible thickness: nothing is drawn.
    if (FWidth < -1)
        return;
    // Points become tenths of a millimetre (254 / 72 per point) and then device units. At 300 dpi
    // a width of 1 gives 300 / 72 = 4.17, so 4 units. The two directions are computed apart
    // because a device may differ in horizontal and vertical resolution.
    int VW = QRRound(XFactor / 72 * 254 * FWidth);
    int HW = QRRound(YFactor / 72 * 254 * FWidth);
    // For -1 the products above are negative and are replaced by one device unit.
    if (FWidth == -1) {
        VW = 1;
        HW = 1;
    } else if (FWidth >= 1) {
        // At a small zoom a thin frame can round to 0 and vanish, so a positive width keeps at
        // least one unit. A width of 0 stays 0 and gives empty strips.
        VW = std::max(VW, 1);
        HW = std::max(HW, 1);
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FColor);
    SetPen(canvas->Pen());
    // The strips grow inwards from the edges, so the frame stays within the rectangle. They
    // overlap at the corners, which does not show because they share one colour.
    if (FTop)
        canvas->FillRect(Rect(L, T, R, T + HW));
    if (FBottom)
        canvas->FillRect(Rect(L, B - HW, R, B));
    if (FLeft)
        canvas->FillRect(Rect(L, T, L + VW, B));
    if (FRight)
        canvas->FillRect(Rect(R - VW, T, R, B));
    if (!FParent)
        return;

    try {
        TCustomRororAvu* report = nullptr;
        bool exportsBackground = false;
        TColor background = clWhite;
        auto* band = dynamic_cast<TQRCustomBand*>(FParent);
        // Collected while drawing, so that the export below sends the same enabled lines without
        // searching the band again.
        std::vector<TQRFrameline*> framelines;
        if (auto* printable = dynamic_cast<TQRPrintable*>(FParent)) {
            report = printable->ParentReport();
            background = printable->Color();
            exportsBackground = !printable->Transparent() && printable->FrameExportsBackground();
        } else if (band) {
            report = band->ParentReport();
            for (int i = 0; i < band->ControlCount(); ++i) {
                auto* line = dynamic_cast<TQRFrameline*>(band->Controls(i));
                if (!line || !line->Enabled())
                    continue;
                framelines.push_back(line);
                canvas->Pen()->SetStyle(psSolid);
                canvas->Pen()->SetWidth(line->Frame()->Width());
                canvas->Pen()->SetColor(line->Frame()->Color());
                const int x = framelineX(rect, line, band);
                canvas->MoveTo(x, T);
                canvas->LineTo(x, B);
            }
        } else if (auto* asReport = dynamic_cast<TCustomRororAvu*>(FParent)) {
            report = asReport;
        } else {
            return;
        }
        const Extended s = deviceScale(report);
        // The brush still has the solid frame colour of the strips; clearing it keeps that fill
        // out of later drawing with this brush.
        canvas->Brush()->SetStyle(bsClear);
        if (!report || !report->Exporting() || !report->ExportFilter())
            return;
        // A frame with no side, background or frame line exports nothing: no shape is made for it.
        if (!exportsBackground && !AnyFrame() && framelines.empty())
            return;
        TQRExportFilter* filter = report->ExportFilter();
        // One shape serves for each graphic below and is changed between calls, so a filter has to
        // take what it needs from it during AcceptGraphic.
        const TQRTemporaryShape shape(nullptr);
        shape->SetShape(qrsRectangle);
        // The background goes to the filter first, so that the sides and frame lines follow it.
        if (exportsBackground) {
            shape->Brush()->SetStyle(bsSolid);
            shape->Brush()->SetColor(background);
            shape->Pen()->SetStyle(psClear);
            shape.Control()->SetBounds(L, T, R - L, B - T);
            filter->AcceptGraphic(L, T, shape.Control());
        }
        // Turns a side's length from device units into screen pixels, cutting off fractions: with
        // a scale of 3.125, 1000 units become 320. The positions of the sides stay in device
        // units.
        const auto scaled = [s](int v) { return static_cast<int>(std::trunc(v / s)); };
        // A full frame goes out as one unfilled rectangle; with fewer sides each one is sent as a
        // line of its own.
        if (FTop && FBottom && FLeft && FRight) {
            shape->Brush()->SetStyle(bsClear);
            shape->Pen()->SetStyle(psSolid);
            shape->Pen()->SetWidth(VW);
            shape->Pen()->SetColor(FColor);
            shape.Control()->SetBounds(L, T, scaled(R - L), scaled(B - T));
            filter->AcceptGraphic(L, T, shape.Control());
        } else {
            shape->Pen()->SetColor(FColor);
            shape->Pen()->SetStyle(psSolid);
            shape->Brush()->SetStyle(bsClear);
            shape->Pen()->SetWidth(VW);
            if (FTop) {
                shape->SetShape(qrsHorLine);
                shape.Control()->SetBounds(L, T, scaled(R - L), HW);
                filter->AcceptGraphic(L, T, shape.Control());
            }
            if (FBottom) {
                shape->SetShape(qrsHorLine);
                shape.Control()->SetBounds(L, B, scaled(R - L), HW);
                filter->AcceptGraphic(L, B - HW, shape.Control());
            }
            if (FLeft) {
                shape->SetShape(qrsVertLine);
                shape.Control()->SetBounds(L, T, VW, scaled(B - T));
                filter->AcceptGraphic(L, T, shape.Control());
            }
            if (FRight) {
                shape->SetShape(qrsVertLine);
                shape.Control()->SetBounds(R - VW, T, VW, scaled(B - T));
                filter->AcceptGraphic(R - VW, T, shape.Control());
            }
        }
        for (TQRFrameline* line : framelines) {
            // The list is filled just in the band branch above, so band is not null here. The same
            // calculation as for the canvas puts the exported line where the drawn one lies.
            const int x = framelineX(rect, line, band);
            shape->SetShape(qrsVertLine);
            shape.Control()->SetBounds(x, T, VW, B - T);
            filter->AcceptGraphic(x, T, shape.Control());
        }
    } catch (...) {
        // The frame drawn above stays; what the report, the frame lines or the filter make of
        // the rest is not worth failing the page for.
    }
}
