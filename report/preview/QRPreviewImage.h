// The page image of a preview: one stored page of a device, decoded and painted as a sheet with
// its border and shadow; the same painting draws the preview window's thumbnails.
#pragma once

#include "platform/gui/WinControl.h"

#include <functional>
#include <memory>
#include <vector>

class THyperlink;
class TMetafile;
class TQRPrinter;
class TTreeNodes;

// What happened to a link of the page shown.
enum TQRHyperlinkEventType { heCursorMoveOver, heCursorMoveAway, heGoto, heGotoNewWindow };

// Told about a link of the page shown; setting Handled keeps the default action from running.
using TQRPreviewHyperlinkEvent =
    std::function<void(TObject* Sender, TQRHyperlinkEventType EventType, const UnicodeString& Link, bool& Handled)>;

// Paints a stored page (nullptr: none) on a white sheet within R, with a black border and a
// two-pixel shadow on the right and at the bottom; the page is stretched onto the sheet, R less
// one pixel on the left and top and three on the right and at the bottom. With neither a page
// nor `frame` nothing is drawn. While ThumbDrawing is set the page is also clipped to the sheet.
void PaintPageToCanvas(const TMetafile* page, TCanvas* canvas, const TRect& R, bool frame);

// Shows one stored page of a device; it owns the decoded page and frees it when another is shown.
class TQRPreviewImage : public TGraphicControl {
public:
    explicit TQRPreviewImage(TComponent* owner);
    ~TQRPreviewImage() override;

    // The device pages come from (not owned); set by the preview that holds the image.
    TQRPrinter* QRPrinter() const { return FQRPrinter; }
    // Sets the device; a page held from another device is dropped.
    void SetQRPrinter(TQRPrinter* value);
    // The page number asked for; the page itself may not be available yet.
    int PageNumber() const { return FPageNumber; }
    // Drops the page shown and decodes page n from the device, then repaints.
    void SetPageNumber(int n);
    // The preview's zoom in percent, kept for turning image points into page points.
    int Zoom() const { return FZoom; }
    void SetZoom(int value) { FZoom = value; }
    // The decoded page shown, or nullptr.
    const TMetafile* Metafile() const { return FMetafile.get(); }
    // True when a page is decoded.
    bool ImageOK() const { return FMetafile != nullptr; }
    // True when the page shown came with a list of links.
    bool HyperlinksOK() const { return FHyperlinks != nullptr; }
    // Drops the links of the page shown.
    void FreeHyperlinks();
    // The outline of the pages; kept for form descriptions, never filled.
    TTreeNodes* Outline() const { return FOutline; }
    // Whether the mouse is over a link; a change tells OnHyperlink (Sender: the device).
    bool IsLink() const { return FIsLink; }
    void SetIsLink(bool value);
    // The link text OnHyperlink gets when the mouse comes over a link.
    UnicodeString LastLink() const { return FLastLink; }
    void SetLastLink(const UnicodeString& value) { FLastLink = value; }
    // Paints the page shown onto the image's canvas.
    void PaintPage();

    TQRPreviewHyperlinkEvent OnHyperlink;

protected:
    void Paint() override { PaintPage(); }

private:
    std::unique_ptr<std::vector<THyperlink>> FHyperlinks;
    TQRPrinter* FQRPrinter = nullptr;
    int FPageNumber = 1;
    std::unique_ptr<TMetafile> FMetafile;
    TTreeNodes* FOutline = nullptr;
    int FZoom = 100;
    bool FIsLink = false;
    UnicodeString FLastLink;
};
