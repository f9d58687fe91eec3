#include "report/preview/QRPreview.h"

#include "report/core/QRUnits.h"
#include "report/core/RororAvu.h"

#include <algorithm>

namespace {

// The Letter sheet in millimetres, taken as pixels when no device gives a paper.
constexpr Extended LetterWidth = 215.9L;
constexpr Extended LetterLength = 279.4L;

// The zoom that makes `pixels` of paper fill `room` pixels at `percent`; 0 (refused by SetZoom)
// for a paper without size.
int fittingZoom(int room, Extended pixels, int percent)
{
    if (pixels <= 0)
        return 0;
    return QRRound(room / pixels * percent);
}

} // namespace

TQRPreview::TQRPreview(TComponent* owner) : TScrollBox(owner)
{
    FPreviewImage = new TQRPreviewImage(this);
    FPreviewImage->SetParent(this);
    HorzScrollBar()->SetTracking(true);
    VertScrollBar()->SetTracking(true);
    SetBounds(Left(), Top(), 250, 250);
}

TQRPreview::~TQRPreview()
{
    leaveDevice();
}

void TQRPreview::leaveDevice()
{
    if (FQRPrinter && FQRPrinter->Client() == this) {
        FQRPrinter->SetShowingPreview(false);
        FQRPrinter->SetClient(nullptr);
    }
}

void TQRPreview::SetQRPrinter(TQRPrinter* Value)
{
    leaveDevice();
    FQRPrinter = Value;
    FPreviewImage->SetQRPrinter(Value);
    if (Value) {
        Value->SetClient(this);
        Value->SetShowingPreview(true);
    }
    SetPageNumber(1);
    // Without a first page to show the image still starts at page 1, so that the page message
    // for it loads it; one page shown is decoded once.
    if (!FPreviewImage->ImageOK())
        FPreviewImage->SetPageNumber(1);
    Invalidate();
    // The page image covers the control, so the control's mouse events come from the image,
    // in page-image coordinates.
    FPreviewImage->OnClick = OnClick;
    FPreviewImage->OnDblClick = OnDblClick;
    FPreviewImage->OnMouseDown = OnMouseDown;
    FPreviewImage->OnMouseMove = OnMouseMove;
    FPreviewImage->OnMouseUp = OnMouseUp;
}

void TQRPreview::QRPrinterFreed()
{
    SetQRPrinter(nullptr);
    if (OnQRPrinterFreed)
        OnQRPrinterFreed(this);
}

void TQRPreview::SetPageNumber(int n)
{
    if ((n == FPageNumber && FPreviewImage->ImageOK()) || n <= 0 || !FQRPrinter || n > FQRPrinter->PageCount())
        return;
    FPreviewImage->SetPageNumber(n);
    FPageNumber = n;
    scrollToTopLeft();
}

void TQRPreview::SetZoom(int z)
{
    if (z < 2 || z > 2000)
        return;
    FZoomState = qrZoomOther;
    FZoom = z;
    UpdateZoom();
}

void TQRPreview::scrollToTopLeft()
{
    HorzScrollBar()->SetPosition(0);
    VertScrollBar()->SetPosition(0);
}

void TQRPreview::UpdateZoom()
{
    int width = 0;
    int height = 0;
    if (FQRPrinter) {
        // The four extra pixels leave room for the sheet's border and shadow.
        width = FQRPrinter->XSize(Extended(FQRPrinter->PaperWidthValue()) * FZoom / 100) + 4;
        height = FQRPrinter->YSize(Extended(FQRPrinter->PaperLengthValue()) * FZoom / 100) + 4;
    } else {
        width = QRRound(LetterWidth / 100 * FZoom) + 4;
        height = QRRound(LetterLength / 100 * FZoom) + 4;
    }
    // Scrolled back first, so that the image's place counts from the area's origin.
    scrollToTopLeft();
    const int left = width < Width() ? (Width() - width) / 2 : 0;
    const int top = height < Height() ? (Height() - height) / 2 : 0;
    FPreviewImage->SetBounds(left, top, width, height);
    scrollToTopLeft();
    FPreviewImage->SetZoom(FZoom);
}

void TQRPreview::ZoomToFit()
{
    int a = 0;
    int b = 0;
    if (FQRPrinter) {
        a = fittingZoom(Width(), FQRPrinter->XSize(FQRPrinter->PaperWidthValue()), 95);
        b = fittingZoom(Height(), FQRPrinter->YSize(FQRPrinter->PaperLengthValue()), 95);
    } else {
        a = fittingZoom(Width(), LetterWidth, 95);
        b = fittingZoom(Height(), LetterLength, 95);
    }
    SetZoom(std::min(a, b));
    UpdateZoom();
    FZoomState = qrZoomToFit;
}

void TQRPreview::ZoomToWidth()
{
    const int z = FQRPrinter ? fittingZoom(Width(), FQRPrinter->XSize(FQRPrinter->PaperWidthValue()), 90)
                             : fittingZoom(Width(), LetterWidth, 95);
    SetZoom(z);
    UpdateZoom();
    FZoomState = qrZoomToWidth;
}

void TQRPreview::Fixvalues(TObject*)
{
    if (FZoomState == qrZoomToFit)
        ZoomToFit();
    else if (FZoomState == qrZoomToWidth)
        ZoomToWidth();
    UpdateZoom();
}

void TQRPreview::Resize()
{
    Fixvalues(this);
    TScrollBox::Resize();
}

void TQRPreview::DoEnter()
{
    Fixvalues(this);
    TScrollBox::DoEnter();
}

void TQRPreview::UpdateImage()
{
    if (!FPreviewImage || FPreviewImage->ImageOK() || !FQRPrinter ||
        FQRPrinter->AvailablePages() < FPreviewImage->PageNumber())
        return;
    if (auto* report = dynamic_cast<TCustomRororAvu*>(FQRPrinter->ParentReport());
        report && report->PrevInitialZoom == qrZoomToWidth)
        ZoomToWidth();
    FPreviewImage->SetPageNumber(FPreviewImage->PageNumber());
}

void TQRPreview::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_QRPAGEAVAILABLE)
        CMPageAvailable(Message);
    else if (Message.Msg == CM_QRPROGRESSUPDATE)
        CMProgressUpdate(Message);
    else
        TScrollBox::WndProc(Message);
}

void TQRPreview::CMPageAvailable(TMessage& Message)
{
    const TCM_QRPageAvailable available(Message);
    if (available.PageCount == FPageNumber)
        UpdateImage();
    if (OnPageAvailable)
        OnPageAvailable(this, available.PageCount);
}

void TQRPreview::CMProgressUpdate(TMessage& Message)
{
    const TCM_VORRogressUpdate progress(Message);
    if (OnProgressUpdate)
        OnProgressUpdate(this, progress.Position);
}
