// The preview control: a scrolling area that shows one stored page of a device at a zoom, follows
// the device's page and progress messages, and can fit the page into its area.
#pragma once

#include "report/device/QRPrinter.h"
#include "report/preview/QRPreviewImage.h"

#include "platform/gui/ScrollBox.h"

class TTreeView;

// A device has this many pages ready (Sender: the preview control).
using TQRPageAvailableEvent = std::function<void(TObject* Sender, int PageNum)>;
// A run has come this far, in percent (Sender: the preview control).
using TQRProgressUpdateEvent = std::function<void(TObject* Sender, int Progress)>;

// Shows a device's stored pages one at a time. Bound to a device it is the device's client: the
// device's posted messages reach it and the device counts as showing a preview.
class TQRPreview : public TScrollBox, public IQRPreviewControl {
public:
    explicit TQRPreview(TComponent* owner);
    ~TQRPreview() override;

    // The device whose pages are shown (not owned), or nullptr.
    TQRPrinter* QRPrinter() const { return FQRPrinter; }
    // Leaves the device shown before (it stops showing a preview), becomes the new one's client,
    // shows its page 1 and hands the control's mouse handlers to the page image.
    void SetQRPrinter(TQRPrinter* Value) override;
    // The device shown is being freed: the control lets it go, then tells OnQRPrinterFreed.
    void QRPrinterFreed() override;
    // The page shown.
    int PageNumber() const { return FPageNumber; }
    // Shows page n of the device, scrolled to its top-left; ignored for pages the device has
    // not begun, for n <= 0 and without a device.
    void SetPageNumber(int n);
    // Zoom in percent.
    int Zoom() const { return FZoom; }
    // Takes a zoom of 2..2000 (others are ignored) as a fixed zoom.
    void SetZoom(int z);
    // How the zoom was chosen: fitted zooms follow the control's size.
    TQRZoomState ZoomState() const { return FZoomState; }
    // Fits the whole page into the control (scroll bars included).
    void ZoomToFit();
    // Fits the page's width into the control.
    void ZoomToWidth();
    // Sizes the page image for the zoom, centred where it is smaller than the control, and
    // scrolls to the top-left.
    void UpdateZoom();
    // Loads the page shown once the device has it (it may have been asked for too early).
    void UpdateImage();
    // Fits the zoom again after a resize or on entering, when it was fitted.
    void Fixvalues(TObject* Sender);
    // The page image (owned by the control).
    TQRPreviewImage* PreviewImage() const { return FPreviewImage; }
    // The link event, kept by the page image.
    TQRPreviewHyperlinkEvent GetOnHyperlink() const { return FPreviewImage->OnHyperlink; }
    void SetOnHyperlink(const TQRPreviewHyperlinkEvent& value) { FPreviewImage->OnHyperlink = value; }
    // An outline tree of the pages: kept for form descriptions, never used.
    TTreeView* Outline() const { return FOutlineControl; }
    void SetOutline(TTreeView*) {}

    // Handles the device's CM_QRPAGEAVAILABLE and CM_QRPROGRESSUPDATE.
    void WndProc(TMessage& Message) override;

    TQRPageAvailableEvent OnPageAvailable;
    TQRProgressUpdateEvent OnProgressUpdate;
    // The device shown was freed (Sender: the control), so that its window forgets it too.
    TNotifyEvent OnQRPrinterFreed;

protected:
    void CMPageAvailable(TMessage& Message);
    void CMProgressUpdate(TMessage& Message);
    void Resize() override;
    void DoEnter() override;

private:
    void leaveDevice();
    void scrollToTopLeft();

    TQRPreviewImage* FPreviewImage = nullptr;
    int FPageNumber = 1;
    TQRPrinter* FQRPrinter = nullptr;
    int FZoom = 100;
    TQRZoomState FZoomState = qrZoomOther;
    TTreeView* FOutlineControl = nullptr;
};
