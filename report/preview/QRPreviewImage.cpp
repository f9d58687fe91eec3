#include "report/preview/QRPreviewImage.h"

#include "report/device/QRPageList.h"
#include "report/device/QRPrinter.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"

void PaintPageToCanvas(const TMetafile* page, TCanvas* canvas, const TRect& R, bool frame)
{
    if (!page && !frame)
        return;
    const int W = R.Right - R.Left;
    const int H = R.Bottom - R.Top;
    const TRect sheet = Rect(R.Left + 1, R.Top + 1, R.Left + W - 3, R.Top + H - 3);
    canvas->Brush()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Pen()->SetColor(clWhite);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    canvas->Rectangle(sheet);
    if (page) {
        // Saved and restored rather than dropped: a clip the caller set (a grid cell) stays.
        canvas->SaveState();
        if (ThumbDrawing)
            canvas->IntersectClipRect(sheet);
        // The page goes onto the sheet, which is the page's own size at the zoom: stretched over
        // the border and shadow too it would come out larger than the paper and moved towards
        // the bottom right, and its pictures and texts would not lie where they print.
        canvas->StretchDraw(sheet, page);
        canvas->RestoreState();
    }
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetWidth(1);
    canvas->MoveTo(R.Left, R.Top);
    canvas->LineTo(R.Left, R.Top + H - 3);
    canvas->LineTo(R.Left + W - 3, R.Top + H - 3);
    canvas->LineTo(R.Left + W - 3, R.Top);
    canvas->LineTo(R.Left, R.Top);
    canvas->Brush()->SetColor(clBlack);
    canvas->Rectangle(R.Left + W - 2, R.Top + 2, R.Right, R.Bottom);
    canvas->Rectangle(R.Left + 2, R.Top + H - 2, R.Right, R.Bottom);
}

TQRPreviewImage::TQRPreviewImage(TComponent* owner) : TGraphicControl(owner)
{
    SetBounds(0, 0, 100, 50);
}

TQRPreviewImage::~TQRPreviewImage() = default;

void TQRPreviewImage::SetQRPrinter(TQRPrinter* value)
{
    if (value != FQRPrinter)
        FMetafile.reset();
    FQRPrinter = value;
}

void TQRPreviewImage::SetPageNumber(int n)
{
    FPageNumber = n;
    FMetafile.reset();
    if (FQRPrinter)
        FMetafile = FQRPrinter->GetPage(n);
    PaintPage();
}

void TQRPreviewImage::FreeHyperlinks()
{
    FHyperlinks.reset();
}

void TQRPreviewImage::PaintPage()
{
    // Painting happens in the window's paint cycle, where the canvas is bound; outside it the
    // image only asks for one.
    if (!Canvas()->HandleAllocated()) {
        Invalidate();
        return;
    }
    // The empty sheet shows only to a form designer, which this program has not.
    PaintPageToCanvas(FMetafile.get(), Canvas(), Rect(0, 0, Width(), Height()), false);
}

void TQRPreviewImage::SetIsLink(bool value)
{
    if (value == FIsLink)
        return;
    FIsLink = value;
    if (!OnHyperlink)
        return;
    bool handled = false;
    if (value)
        OnHyperlink(FQRPrinter, heCursorMoveOver, FLastLink, handled);
    else
        OnHyperlink(FQRPrinter, heCursorMoveAway, UnicodeString(), handled);
}
