/*
 * Keeps a printable's pixel bounds and its size holder, which works in report units, in step.
 * SetBounds is the junction: it sends new bounds to the holder, accepts those the holder pushes
 * back, or remembers them while loading until Loaded applies them. SetParent ties the control to
 * its report and takes over units and zoom. For a run, Prepare fetches the device, Print draws the
 * frame on it, and UnPrepare lets the design face be painted again.
 */
#include "report/core/QRPrintable.h"

#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

TQRPrintable::TQRPrintable(TComponent* owner)
    : TCustomControl(owner, TWindowOnDemand{}), FFrame(new TQRFrame), FSize(new TQRPrintableSize(this))
{
    FFrame->SetParent(this);
    SetColor(clWhite);
    SetBounds(Left(), Top(), 10, 10);
}

TQRPrintable::~TQRPrintable()
{
    delete FSize;
    // Cleared so that a SetBounds call reached after this point goes straight to the base and does
    // not use the deleted holder.
    FSize = nullptr;
    delete FFrame;
}

void TQRPrintable::SetFrame(const TQRFrame* value)
{
    FFrame->Assign(value);
    Invalidate();
}

int TQRPrintable::Zoom() const
{
    return FSize->Zoom();
}

void TQRPrintable::SetZoom(int value)
{
    FSize->SetZoom(value);
    FSize->FixZoom();
}

void TQRPrintable::SetAlignment(TAlignment Value)
{
    FAlignment = Value;
    if (FAlignToBand)
        AlignIt();
    Invalidate();
}

void TQRPrintable::SetAlignToBand(bool value)
{
    FAlignToBand = value;
    // Switching the option off moves nothing, since AlignIt then returns at once and the control
    // stays where it was last aligned.
    AlignIt();
}

void TQRPrintable::SetTransparent(bool value)
{
    if (value == Transparent())
        return;
    opaque_ = !value;
    Invalidate();
}

void TQRPrintable::AlignIt()
{
    if (!FAlignToBand)
        return;
    // Stops SetBounds from calling AlignIt again for the moves made here, which would otherwise
    // recurse.
    AlignUpdating = true;
    auto* band = dynamic_cast<TQRCustomBand*>(Parent());
    switch (FAlignment) {
    case taLeftJustify:
        SetLeft(0);
        break;
    case taRightJustify:
        if (band)
            SetLeft(band->Width() - Width());
        break;
    case taCenter:
        // Centres by pixel widths: a control 100 wide on a band of 500 goes to 200. Without a
        // band, right and centre alignment leave the position alone.
        if (band)
            SetLeft((band->Width() - Width()) / 2);
        break;
    }
    AlignUpdating = false;
}

void TQRPrintable::SetBounds(int left, int top, int width, int height)
{
    if (!FSize) {
        TCustomControl::SetBounds(left, top, width, height);
        return;
    }
    // The holder is pushing its own bounds back, so they go to the base; passing them to the
    // holder again would start the round anew.
    if (FSize->ParentUpdating()) {
        TCustomControl::SetBounds(left, top, width, height);
        if (FParentReport)
            FParentReport->Modify();
    } else if (Loading() || (FParentReport && FParentReport->PreparingDesignTime())) {
        // Bounds that arrive during loading are not applied, just remembered. A zero counts as not
        // given and never erases an earlier value: (20, 0, 0, 0) sets LoadedLeft alone.
        if (left != 0)
            LoadedLeft = left;
        if (top != 0)
            LoadedTop = top;
        if (width != 0)
            LoadedWidth = width;
        if (height != 0)
            LoadedHeight = height;
    } else {
        // Pixel bounds go into the holder, which pushes the bounds back.
        FSize->SetPixelBounds(left, top, width, height);
    }
    if (FAlignToBand && !AlignUpdating)
        AlignIt();
}

void TQRPrintable::Loaded()
{
    TCustomControl::Loaded();
    FSize->Loaded();
    int left = Left(), top = Top(), width = Width(), height = Height();
    // A remembered value is used just where the bound is still 0 after the holder has loaded, so a
    // position or size the holder supplied wins.
    if (left == 0 && LoadedLeft != 0)
        left = LoadedLeft;
    if (top == 0 && LoadedTop != 0)
        top = LoadedTop;
    if (width == 0 && LoadedWidth != 0)
        width = LoadedWidth;
    if (height == 0 && LoadedHeight != 0)
        height = LoadedHeight;
    if (left != Left() || top != Top() || width != Width() || height != Height())
        SetBounds(left, top, width, height);
}

void TQRPrintable::SetParent(TWinControl* Value)
{
    TCustomControl::SetParent(Value);
    // Setting the zoom recomputes the pixel bounds, so the position is read before it and written
    // back after it.
    const auto takeReport = [this](TCustomRororAvu* report) {
        FParentReport = report;
        FSize->SetParentReport(report);
        const int top = Top();
        const int left = Left();
        SetZoom(report->Zoom());
        SetTop(top);
        SetLeft(left);
    };
    // With a null parent, or one that is neither report nor band, FParentReport keeps its former
    // value.
    if (auto* report = dynamic_cast<TCustomRororAvu*>(Value)) {
        FSize->SetUnits(report->Units());
        takeReport(report);
    } else if (auto* band = dynamic_cast<TQRCustomBand*>(Value)) {
        FSize->SetUnits(band->GetUnits());
        if (band->ParentReport())
            takeReport(band->ParentReport());
        SetTop(Top());
        SetLeft(Left());
    }
}

void TQRPrintable::Prepare()
{
    FIsPrinting = true;
    FQRPrinter = FParentReport ? FParentReport->QRPrinter() : nullptr;
}

void TQRPrintable::UnPrepare()
{
    // FQRPrinter is not reset and keeps pointing to the last run's device until the next Prepare.
    FIsPrinting = false;
}

void TQRPrintable::Print(int OfsX, int OfsY)
{
    if (!FParentReport || !FParentReport->FinalPass() || !FFrame->AnyFrame())
        return;
    // Falls back to the report's device when Prepare has not set one.
    TQRPrinter* device = FQRPrinter ? FQRPrinter : FParentReport->QRPrinter();
    if (!device || !device->GetCanvas())
        return;
    const Extended left = OfsX + FSize->Left();
    const Extended top = OfsY + FSize->Top();
    // The far edges are converted as positions, not as a scaled width and height, so neighbouring
    // controls that share an edge in report units also share it on the device.
    const TRect r = Rect(device->XPos(left), device->YPos(top), device->XPos(left + FSize->Width()),
                         device->YPos(top + FSize->Height()));
    FFrame->PaintIt(device->GetCanvas(), r, device->XFactor(), device->YFactor());
}

void TQRPrintable::QRNotification(TObject*, TQRNotifyOperation Operation)
{
    // A new band width shifts the right and centre positions, so the control is aligned again.
    if (Operation == qrBandSizeChange)
        AlignIt();
}

void TQRPrintable::Paint()
{
    if (FIsPrinting)
        return;
    if (!Transparent()) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(clWhite);
        Canvas()->FillRect(ClientRect());
    }
    PaintCorners();
    // Screen pixels per 0.1 mm at the current zoom: with 96 pixels per inch, about 0.378 at 100
    // and 0.189 at 50.
    const Extended factor = Extended(Zoom()) * (Extended(QRScreenPixelsPerInch) / 254) / 100;
    FFrame->PaintIt(Canvas(), Rect(0, 0, Width() - 1, Height() - 1), factor, factor);
}

void TQRPrintable::PaintCorners()
{
    TCanvas* c = Canvas();
    c->Pen()->SetColor(clBlack);
    c->Pen()->SetWidth(1);
    c->Pen()->SetStyle(psSolid);
    const int W = Width(), H = Height();
    // Each mark reaches 3 pixels from its corner. At the initial width of 10 the upper marks cover
    // 0 to 3 and 6 to 9, leaving a gap between them.
    c->Polyline({{0, 3}, {0, 0}, {3, 0}});
    c->Polyline({{0, H - 4}, {0, H - 1}, {3, H - 1}});
    c->Polyline({{W - 4, 0}, {W - 1, 0}, {W - 1, 3}});
    c->Polyline({{W - 4, H - 1}, {W - 1, H - 1}, {W - 1, H - 4}});
}
