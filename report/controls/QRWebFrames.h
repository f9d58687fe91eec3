// Web-only controls with an element of their own besides labels: content frames, inputs, check
// boxes, script canvases, splitters and web pictures.
#pragma once

#include "report/controls/QRImage.h"
#include "report/controls/QRPCheckBox.h"
#include "report/controls/QRShape.h"
#include "report/controls/QRWebControls.h"

// A container for fetched content: a DIV, or an IFRAME for a sub-form.
class TQRReportFrame : public TQRPrintable {
public:
    explicit TQRReportFrame(TComponent* owner);
    // Prints nothing; an HTML export gets the control.
    void Print(int OfsX, int OfsY) override;
    bool RoundedCorners = false;
    bool UseShadow = false;
    int CornerRadius = 0;
    int MinimumWidth = 0;   // limits of drag splitters beside the frame
    int MinimumHeight = 0;
    UnicodeString RequestURL;
    UnicodeString IndexKeyname;  // kept; not read
    UnicodeString ContentFrame;  // kept; not read
    bool AutoLoad = false;
    TStringList WebStyle;  // kept; not read
    TQRWebBorder Border;
    TQRFrameMode FrameMode = asNormal;

protected:
    // The design face: border in the frame's pen, rounded when asked, and the name.
    void Paint() override;
};

// A text input.
class TQRWebInput : public TQRPrintable {
public:
    explicit TQRWebInput(TComponent* owner);
    void Print(int OfsX, int OfsY) override;
    TQRWebBorder Border;  // kept; not read
    UnicodeString InitialValue;

protected:
    void Paint() override;
};

// A check box as a browser box with a caption, a clickable text or a clickable picture.
class TQRWebCheckBox : public TQRPCheckBox {
public:
    explicit TQRWebCheckBox(TComponent* owner) : TQRPCheckBox(owner) {}
    void Print(int OfsX, int OfsY) override;
    TQRCheckBoxStyle CheckBoxStyle = cbHtml;
    int LeftMargin = 0;
    int TopMargin = 0;
    UnicodeString Text;
    UnicodeString CheckedText;
    UnicodeString URLCheckedImage;
    UnicodeString URLUnCheckedImage;
    UnicodeString DesignBMPFile;  // picture the design surface shows for cbImage
    TQRWebBorder Border;

protected:
    void Paint() override;
};

// A drawing surface whose script the report supplies.
class TQRWebCanvas : public TQRPrintable {
public:
    explicit TQRWebCanvas(TComponent* owner);
    ~TQRWebCanvas() override;
    void Print(int OfsX, int OfsY) override;
    // The canvas's script lines (owned); the setter copies them.
    TStrings* RenderCode() const { return FRenderCode.get(); }
    void SetRenderCode(const TStrings* Value);
    TQRWebBorder Border;

protected:
    void Paint() override;

private:
    std::unique_ptr<TStringList> FRenderCode;
};

// A bar that marks, collapses towards another splitter, or is dragged to resize the frames
// beside it.
class TQRWebSplitter : public TQRShape {
public:
    explicit TQRWebSplitter(TComponent* owner);
    void Print(int OfsX, int OfsY) override;
    UnicodeString QRWebColor() const { return FQRWebColor; }
    // A web colour text; also sets the brush and pen colour.
    void SetQRWebColor(const UnicodeString& Value);
    // Any control of the band.
    UnicodeString TopSplitterName() const { return FTopSplitterName; }
    void SetTopSplitterName(const UnicodeString& Value);
    UnicodeString WebStatusLabel() const { return FWebStatusLabel; }
    void SetWebStatusLabel(const UnicodeString& Value);

    int PositionMax = 0;
    int PositionMin = 0;
    TQRWebBorder Border;
    TQRWebSplitterAction ActionMode = marker;
    UnicodeString LeftFrame;   // kept; not read
    UnicodeString RightFrame;  // kept; not read
    UnicodeString Text;
    UnicodeString TextClosed;
    TColor FlashColor = clSilver;
    UnicodeString WebStatusMessage;
    TQRWebSplitterInitState InitialState = isOpen;
    TSplitterDirection Direction = UpDown;
    TAlignment TextAlignment = taLeftJustify;

protected:
    // Always a solid rectangle, drawn as a shape.
    void Paint() override;

private:
    UnicodeString FQRWebColor = QStringLiteral("#FFFFFF");
    UnicodeString FTopSplitterName;
    UnicodeString FWebStatusLabel;
};

// A picture that prints as an ordinary one; its page element takes the web controls' class.
class TQRWebImage : public TQRImage {
public:
    explicit TQRWebImage(TComponent* owner) : TQRImage(owner) {}
};
