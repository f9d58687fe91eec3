// The design view of reports and bands: panel fills, rulers, margins, columns, band outlines.
#include "report/core/QRBands.h"
#include "report/core/QREngine.h"
#include "report/core/RororAvu.h"

#include "platform/graphics/Metafile.h"

#include <cstdlib>

namespace {

// Sets the canvas font to the ruler font of the paint set in use.
void useRulerFont(TCanvas* canvas)
{
    canvas->Font()->SetName(QRDesignPaint.RulerFontName);
    canvas->Font()->SetSize(QRDesignPaint.RulerFontSize);
    canvas->Font()->SetColor(QRDesignPaint.RulerFontColor);
}

// Sets the pen of a ruler line: minor lines and major lines have their own style and colour.
void useRulerPen(TCanvas* canvas, bool major)
{
    canvas->Pen()->SetStyle(major ? QRDesignPaint.RulerMajorStyle : QRDesignPaint.RulerMinorStyle);
    canvas->Pen()->SetColor(major ? QRDesignPaint.RulerMajorColor : QRDesignPaint.RulerMinorColor);
}

// A line across the panel from top to bottom at x, and one from left to right at y.
void verticalLine(TCanvas* canvas, int x, int height)
{
    canvas->MoveTo(x, 0);
    canvas->LineTo(x, height);
}

void horizontalLine(TCanvas* canvas, int y, int width)
{
    canvas->MoveTo(0, y);
    canvas->LineTo(width, y);
}

} // namespace

void TQRBasePanel::Paint()
{
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->Brush()->SetColor(Enabled() ? Color() : TColor(0xC0C0C0));
    Canvas()->FillRect(ClientRect());
    Canvas()->Brush()->SetStyle(bsClear);
}

void TQRBasePanel::PaintRuler(TQRUnit Units)
{
    TCanvas* canvas = Canvas();
    useRulerFont(canvas);
    canvas->Pen()->SetColor(TColor(0xC0C0C0));
    canvas->Pen()->SetWidth(1);
    // Labels lie over the lines, never on a cell of their own.
    canvas->Brush()->SetStyle(bsClear);
    const int W = Width();
    const int H = Height();
    const Extended p = QRScreenPixelsPerInch;
    const Extended z = FZoom;
    const bool labelled = dynamic_cast<TCustomRororAvu*>(this) != nullptr;

    switch (Units) {
    case TQRUnit::Inches: {
        // A line every quarter inch, a labelled major line every inch.
        const Extended q = p / 4 * z / 100;
        const int nx = QRRound(W / p / z * 400);
        for (int i = 1; i <= nx; ++i) {
            const bool major = i % 4 == 0;
            if (!major && z < 50)
                continue;
            const int x = QRRound(i * q);
            useRulerPen(canvas, major);
            verticalLine(canvas, x, H);
            if (major && labelled)
                canvas->TextOut(x + 2, 2, QString::number(i / 4));
        }
        const int ny = QRRound(H / p / z * 400);
        for (int j = 1; j <= ny; ++j) {
            const bool major = j % 4 == 0;
            if (!major && z < 50)
                continue;
            const int y = QRRound(j * q);
            useRulerPen(canvas, major);
            horizontalLine(canvas, y, W);
            if (major && labelled)
                canvas->TextOut(2, y + 2, QString::number(j / 4));
        }
        break;
    }
    case TQRUnit::MM: {
        // k is half-centimetres per pixel: a line every 5 mm, a labelled major line every centimetre.
        const Extended k = 1 / p * 5.08L / z * 100;
        const int nx = QRRound(W * k);
        for (int i = 1; i <= nx; ++i) {
            const bool major = i % 2 == 0;
            if (!major && z < 60)
                continue;
            const int x = QRRound(i / k);
            useRulerPen(canvas, major);
            verticalLine(canvas, x, H);
            if (major && labelled && z >= 60)
                canvas->TextOut(x + 2, 2, QString::number(i / 2));
        }
        const int ny = QRRound(H * k);
        for (int j = 1; j <= ny; ++j) {
            const bool major = j % 2 == 0;
            if (!major && z < 60)
                continue;
            const int y = QRRound(j / k);
            useRulerPen(canvas, major);
            horizontalLine(canvas, y, W);
            if (major && labelled && z >= 60)
                canvas->TextOut(2, y + 2, QString::number(j / 2));
        }
        break;
    }
    case TQRUnit::Characters: {
        // Character cells of the report font: a line every ten characters and one per text line.
        // The cells are scaled by the zoom like the other rulers, so that they stay over the text.
        if (FFontSize <= 0)
            break;
        canvas->Pen()->SetStyle(psDot);
        const Extended cw = 80 / (FFontSize * 2.54L);
        const Extended lh = 145.3L / (FFontSize * 2.54L);
        const Extended pz = p * z / 100;
        const int nx = QRRound(W / pz * 25.4L / cw / 10);
        for (int i = 1; i <= nx; ++i) {
            const int x = QRRound(cw * i * pz / 2.54L);
            verticalLine(canvas, x, H);
            if (labelled)
                canvas->TextOut(x + 2, 2, QString::number(i * 10));
        }
        const int ny = QRRound(H / pz * 25.4L / lh);
        for (int j = 1; j <= ny; ++j) {
            const int y = QRRound(lh * j * pz / 25.4L);
            horizontalLine(canvas, y, W);
            if (labelled)
                canvas->TextOut(2, y + 2, QString::number(j));
        }
        break;
    }
    default:
        break;
    }
    canvas->Pen()->SetStyle(psSolid);
}

void TQRCustomBand::Paint()
{
    TQRBasePanel::Paint();
    TCanvas* canvas = Canvas();
    if (FParentReport && FParentReport->Page() && FParentReport->Page()->GetRuler())
        PaintRuler(FParentReport->Units());
    const int W = Width();
    const int H = Height();
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(QRDesignPaint.BandOutlineStyle);
    canvas->Pen()->SetColor(QRDesignPaint.BandOutlineColor);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(0, 0, W, H);
    canvas->Pen()->SetStyle(psSolid);
    // The frame as it prints at 100 percent, whatever the zoom.
    const Extended screenFactor = Extended(QRScreenPixelsPerInch) / 254;
    FFrame->PaintIt(canvas, Rect(0, 0, W - 1, H - 1), screenFactor, screenFactor);
    useRulerFont(canvas);
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(2, H - canvas->TextHeight(QStringLiteral("W")) - 4, BandTypeName());
}

void TQRCustomBand::PaintRuler(TQRUnit Units)
{
    if (FParentReport)
        FFontSize = std::abs(FParentReport->Font()->Size());
    TQRBasePanel::PaintRuler(Units);
}

void TCustomRororAvu::Paint()
{
    TQRBasePanel::Paint();
    FModified = false;
    // A report being freed has given up its page already.
    if (!FPage)
        return;
    if (FPreviewPage)
        Canvas()->StretchDraw(ClientRect(), FPreviewPage.get());
    if (FPage->GetRuler())
        PaintRuler(Units());
    PaintMargins();
    PaintFrame();
    PaintColumns();
}

void TCustomRororAvu::PaintRuler(TQRUnit Units)
{
    FFontSize = std::abs(Font()->Size());
    TQRBasePanel::PaintRuler(Units);
}

void TCustomRororAvu::PaintColumns()
{
    const int columns = FPage->Columns();
    if (columns < 2)
        return;
    TCanvas* canvas = Canvas();
    FPage->SetPixels();
    const Extended left = FPage->LeftMargin();
    const Extended top = FPage->TopMargin();
    const Extended space = FPage->ColumnSpace();
    const int w = QRRound((FPage->Width() - left - FPage->RightMargin() - space * (columns - 1)) / columns);
    FPage->RestoreUnit();
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(QRDesignPaint.MarginStyle);
    canvas->Pen()->SetColor(QRDesignPaint.MarginColor);
    // Above the top margin: where each column ends and where the next begins.
    const int y = QRRound(top);
    for (int g = 1; g < columns; ++g) {
        verticalLine(canvas, QRRound(left + Extended(w) * g + space * (g - 1)), y);
        verticalLine(canvas, QRRound(left + (space + w) * g), y);
    }
    canvas->Pen()->SetStyle(psSolid);
}

void TCustomRororAvu::PaintMargins()
{
    TCanvas* canvas = Canvas();
    FPage->SetPixels();
    const TRect margins = Rect(QRRound(FPage->LeftMargin()), QRRound(FPage->TopMargin()),
                               QRRound(Width() - FPage->RightMargin()), QRRound(Height() - FPage->BottomMargin()));
    FPage->RestoreUnit();
    canvas->Pen()->SetWidth(1);
    canvas->Pen()->SetStyle(QRDesignPaint.MarginStyle);
    canvas->Pen()->SetColor(QRDesignPaint.MarginColor);
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(margins);
    canvas->Pen()->SetStyle(psSolid);
}

void TCustomRororAvu::PaintFrame()
{
    if (!FFrame->AnyFrame())
        return;
    TCanvas* canvas = Canvas();
    FPage->SetPixels();
    const int L = QRRound(FPage->LeftMargin());
    const int T = QRRound(FPage->TopMargin());
    // The right and bottom sides lie on the last column and row inside the margins.
    const int R = QRRound(FPage->Width() - FPage->RightMargin() - 1);
    const int B = QRRound(FPage->Length() - FPage->BottomMargin() - 1);
    FPage->RestoreUnit();
    FFrame->SetPen(canvas->Pen());
    if (FFrame->DrawTop()) {
        canvas->MoveTo(L, T);
        canvas->LineTo(R + 1, T);
    }
    if (FFrame->DrawBottom()) {
        canvas->MoveTo(L, B);
        canvas->LineTo(R + 1, B);
    }
    if (FFrame->DrawLeft()) {
        canvas->MoveTo(L, T);
        canvas->LineTo(L, B + 1);
    }
    if (FFrame->DrawRight()) {
        canvas->MoveTo(R, T);
        canvas->LineTo(R, B + 1);
    }
}
