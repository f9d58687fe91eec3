// Graphic controls that export filters can take as they are (a horizontal rule, a shape the PDF
// document takes whole, pictures with fit modes) and a label that an HTML document export
// replaces by a link or an anchor.
#pragma once

#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/QRFrame.h"

#include "platform/graphics/Picture.h"

#include <functional>

class TDataSet;
class TField;

// How an unstretched picture is fitted to its box.
enum TFitMode { fmProportional, fmKeepWidth, fmKeepHeight, fmInsideProp };
// What an HTML document export makes of an HTML label: a link, a link within the page, an anchor.
enum TLinkDef { ldHTTPJump, ldNameJump, ldNameLabel };

// A 100 x 10 pixel control drawn with a pen and brush of its own, which repaint it when they change.
class TQRPenBrushControl : public TQRPrintable {
public:
    explicit TQRPenBrushControl(TComponent* owner);
    ~TQRPenBrushControl() override;
    TPen* Pen() const { return FPen; }
    TBrush* Brush() const { return FBrush; }
    // Kept with the form; the control does not use it.
    int VertAdjust = 0;

protected:
    TPen* FPen;
    TBrush* FBrush;
};

// A horizontal line through the middle of its box; HTML and PDF documents take it whole.
class TQRHRule : public TQRPenBrushControl {
public:
    // A 100 x 10 pixel rule with a default pen and brush.
    explicit TQRHRule(TComponent* owner) : TQRPenBrushControl(owner) {}
    // Hands itself to an HTML or PDF document filter, and draws the line on the final pass.
    void Print(int OfsX, int OfsY) override;

protected:
    void Paint() override;
};

// A shape drawn on the page and handed whole to a PDF document filter.
class TQRPDFShape : public TQRPenBrushControl {
public:
    // A 100 x 10 pixel rectangle with a default pen and brush.
    explicit TQRPDFShape(TComponent* owner) : TQRPenBrushControl(owner) {}
    // The kind of shape; rounded rectangles and diagonals are left to the PDF filter and not drawn.
    TQRShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TQRShapeType Value);
    // Hands itself to a PDF document filter when enabled, and draws on the final pass.
    void Print(int OfsX, int OfsY) override;

protected:
    void Paint() override;

private:
    TQRShapeType FShapeType = qrsRectangle;
};

// Where a picture of PictureWidth x PictureHeight pixels is drawn in the device box Box of a
// control of ControlWidth x ControlHeight pixels. Fitted lengths are measured in device pixels of
// the box, and a picture without area fits nothing (an empty rectangle).
TRect FitPictureRect(const TRect& Box, int PictureWidth, int PictureHeight, int ControlWidth, int ControlHeight,
                     TFitMode FitMode, bool Center);

// A picture fitted, centred or clipped to its box.
class TQRGrImage : public TQRPictureControl {
public:
    // An empty 105 x 105 pixel picture fitted proportionally.
    explicit TQRGrImage(TComponent* owner) : TQRPictureControl(owner) {}
    // The picture keeps its natural size and is cut at the box.
    bool ClipImage() const { return FClipImage; }
    void SetClipImage(bool Value) { FClipImage = Value; }
    TFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TFitMode Value) { FFitMode = Value; }
    // Draws the fitted picture, the frame, then hands itself to an exporting filter.
    void Print(int OfsX, int OfsY) override;

private:
    bool FClipImage = false;
    TFitMode FFitMode = fmProportional;
};

// A fitted picture read from a data set's blob field at each print.
class TQRGrDBImage : public TQRDBPictureControl {
public:
    // An opaque 105 x 105 pixel control that centres its picture.
    explicit TQRGrDBImage(TComponent* owner) : TQRDBPictureControl(owner) {}
    bool ClipImage() const { return FClipImage; }
    void SetClipImage(bool Value) { FClipImage = Value; }
    TFitMode FitMode() const { return FFitMode; }
    void SetFitMode(TFitMode Value) { FFitMode = Value; }
    // Copies the blob field into Picture, unless a picture was loaded already.
    void LoadPicture();
    // Draws the current record's picture fitted to the box (a field that is no blob: the frame
    // only), the frame, then hands itself to an exporting filter.
    void Print(int OfsX, int OfsY) override;

protected:
    void Paint() override;

private:
    bool FClipImage = false;
    TFitMode FFitMode = fmProportional;
};

// Breaks an HTML label's text into lines no wider than Width as Measure measures them: line
// feeds dropped, carriage returns ending paragraphs, words ending after a space or hyphen. A word
// wider than Width alone is cut to a line of its own and its rest dropped (no empty line is left
// behind it); without WordWrap the overflowing word and the paragraph's last line are dropped;
// with AutoSize each paragraph is one line.
QStringList WrapHTMLLabelText(const UnicodeString& Text, int Width, bool WordWrap, bool AutoSize,
                              const std::function<int(const UnicodeString&)>& Measure);

// A label printed as one run of its caption; an HTML document export gets the marker
// "%!Name!%" in its place, which the filter replaces by the caption as a link or an anchor.
class TQRCustomHTMLLabel : public TQRPrintable {
public:
    // An empty, word-wrapped, auto-sized label shown on paper.
    explicit TQRCustomHTMLLabel(TComponent* owner);
    ~TQRCustomHTMLLabel() override;
    // True: the caption, not Lines, is what is wrapped.
    virtual bool GetCaptionBased() const { return FCaptionBased; }
    bool CaptionBased() const { return GetCaptionBased(); }
    UnicodeString Caption() const { return FCaption; }
    void SetCaption(const UnicodeString& Value);
    TStrings* Lines() const { return FLines; }
    void SetLines(const TStrings* Value);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    bool AutoStretch() const { return FAutoStretch; }
    void SetAutoStretch(bool Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // Print the caption on paper (an HTML export gets the marker either way).
    bool ShowOnDocs() const { return FShowOnDocs; }
    void SetShowOnDocs(bool Value) { FShowOnDocs = Value; }
    // The lines the design surface shows.
    const QStringList& FormattedLines() const { return FFormattedLines; }
    bool DoneFormat() const { return FDoneFormat; }
    virtual TAlignment GetControlsAlignment() const { return Alignment(); }
    // Prints the label in report units; here nothing, the published label prints.
    virtual void PrintToCanvas(TCanvas* ACanvas, Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight,
                               Extended ALineHeight, bool CanExpand);
    // Wraps the caption for the design surface and sizes an AutoSize label.
    virtual void FormatLines();
    // The streamed "FontSize"; Loaded takes it when above 0.
    virtual void ReadFontSize(int Value) { FFontSize = Value; }
    virtual int WriteFontSize() const { return Font()->Size(); }
    void Print(int OfsX, int OfsY) override;
    void Prepare() override;
    void SetName(const UnicodeString& NewName) override;
    void SetParent(TWinControl* Value) override;
    void FontChanged() override;

protected:
    void Paint() override;
    void Loaded() override;
    // Writes the formatted lines into ARect of the design surface.
    void PaintToCanvas(TCanvas* ACanvas, const TRect& ARect, int LineHeight);

    UnicodeString FCaption;
    UnicodeString FPrintCaption;
    TStrings* FLines;
    QStringList FFormattedLines;
    int FFontSize = 0;
    bool FDoneFormat = false;
    bool FUpdatingBounds = false;
    bool FCaptionBased = true;
    bool FAutoSize = true;
    bool FAutoStretch = false;
    bool FWordWrap = true;
    bool FShowOnDocs = true;
};

// The HTML label as forms store it.
class TQRHTMLLabel : public TQRCustomHTMLLabel {
public:
    explicit TQRHTMLLabel(TComponent* owner) : TQRCustomHTMLLabel(owner) {}
    // Link target, or anchor name, for the HTML export.
    UnicodeString LinkText;
    TLinkDef LinkType = ldHTTPJump;
    // Kept with the form; no print reads them.
    TColor Flashcolor = 0;
    TQRLabelOnPrintEvent OnPrint;
    // Fills the box, writes the whole caption as one run at the left, hands the marker to an HTML
    // document filter, grows the band by a line when the line does not fit and it may, and frames.
    void PrintToCanvas(TCanvas* ACanvas, Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight,
                       Extended ALineHeight, bool CanExpand) override;
    UnicodeString GetEditorClass() const override { return QStringLiteral("TQRLabelEditor"); }
};

// A frame class of its own, adding nothing.
class TQRFixFrame : public TQRFrame {
public:
    using TQRFrame::TQRFrame;
};
