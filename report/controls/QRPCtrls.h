// Extended report controls a designer places instead of the standard ones: each keeps its base
// and adds print-time features. All of them can follow a band that stretched for the current
// print, keeping their distance from its bottom or growing with it.
#pragma once

#include "report/controls/QRDataText.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRRichText.h"
#include "report/controls/QRShape.h"
#include "report/core/QRFrame.h"

class TCustomRororAvu;
class TForm;

// Follows the band a control prints on for the duration of one print: with FixBottom the
// offset moves down by the band's stretch, with StretchHeight the control's height grows by it.
// The height, and the exact size value behind it, come back when the follower goes.
class TQRBandFollower {
public:
    TQRBandFollower(TQRPrintable* Control, bool FixBottom, bool StretchHeight, int& OfsY);
    ~TQRBandFollower();
    TQRBandFollower(const TQRBandFollower&) = delete;
    TQRBandFollower& operator=(const TQRBandFollower&) = delete;

private:
    TQRPrintable* control_;
    int savedHeight_;
    Extended savedSize_;
    bool grown_ = false;
};

// The two band-following switches every extended control publishes.
class TQRBandFollowing {
public:
    // Keeps the control at the same distance from the band's bottom.
    bool FixBottomPosition() const { return FFixBottomPosition; }
    void SetFixBottomPosition(bool Value) { FFixBottomPosition = Value; }
    // Lets the control grow by the band's stretch.
    bool StretchHeightWithBand() const { return FStretchHeightWithBand; }
    void SetStretchHeightWithBand(bool Value) { FStretchHeightWithBand = Value; }

protected:
    bool FFixBottomPosition = false;
    bool FStretchHeightWithBand = false;
};

// Data text that can hide a value repeating the one printed before it and print zeros blank.
class TQRPDBText : public TQRDBText, public TQRBandFollowing {
public:
    explicit TQRPDBText(TComponent* owner) : TQRDBText(owner) {}

    // A value equal to the last printed one prints blank.
    bool SuppressRepeatedValues() const { return FSuppressRepeatedValues; }
    void SetSuppressRepeatedValues(bool Value) { FSuppressRepeatedValues = Value; }
    // A repeat prints again as the first of a new page.
    bool ReprintOnNewPage() const { return FReprintOnNewPage; }
    void SetReprintOnNewPage(bool Value) { FReprintOnNewPage = Value; }
    // Stored with the form; no print reads it.
    bool ReprintOnNewGroup() const { return FReprintOnNewGroup; }
    void SetReprintOnNewGroup(bool Value) { FReprintOnNewGroup = Value; }
    // A field whose number value is exactly 0 prints blank.
    bool BlankIfZero() const { return FBlankIfZero; }
    void SetBlankIfZero(bool Value) { FBlankIfZero = Value; }
    // The last value seen and the page it was seen on; they carry over from run to run.
    UnicodeString LastValue() const { return FLastValue; }
    int LastPage() const { return FLastPage; }

    // Prints the field through DBTextOnPrint, then the user's own print handler.
    void Print(int OfsX, int OfsY) override;
    // Applies suppression and blank zeros to the text about to print, then the user's handler.
    void DBTextOnPrint(TObject* Sender, UnicodeString& Value);

private:
    bool FSuppressRepeatedValues = false;
    bool FReprintOnNewPage = false;
    bool FReprintOnNewGroup = false;
    bool FBlankIfZero = false;
    UnicodeString FLastValue;
    int FLastPage = 0;
    TQRLabelOnPrintEvent FOldOnPrint;
};

// A data picture from a blob field, or from the picture file whose name a text field holds.
class TQRPDBImage : public TQRDBImage, public TQRBandFollowing {
public:
    explicit TQRPDBImage(TComponent* owner) : TQRDBImage(owner) {}

    // Loads Picture from the current record: the blob, or the file the field names; failures
    // leave the picture as it was.
    void LoadPicture();
    // A blob prints as the base prints it; a named file is drawn on the page only.
    void Print(int OfsX, int OfsY) override;

    // The file a field's text names: a full path against the current folder, ".BMP" put on a
    // name without extension, a name differing only in letter case taken when it is the only
    // one; an empty text when no such file exists.
    static UnicodeString PictureFileName(const UnicodeString& FieldText);

private:
    // The field as a blob field, or nullptr.
    TField* blobField() const;
    // Loads the picture a text field names; a file that does not load leaves it empty.
    void loadFromNamedFile(TPicture& Picture) const;
};

// A memo whose lines expand "%%expression%%" macros and drop lines or text marked "%DEL".
class TQRPMemo : public TQRMemo, public TQRBandFollowing {
public:
    explicit TQRPMemo(TComponent* owner) : TQRMemo(owner) {}
    // Prints the expanded lines; Lines come back afterwards, also when a macro throws.
    void Print(int OfsX, int OfsY) override;
};

// Rich text whose "%%expression%%" macros and "%DEL" marks are worked out for each print.
class TQRPRichtext : public TQRRichText, public TQRBandFollowing {
public:
    explicit TQRPRichtext(TComponent* owner) : TQRRichText(owner) {}
    // Expands the macros in the printing rich edit, prints, and gives the edit its document
    // back with every format.
    void Print(int OfsX, int OfsY) override;
};

// Kinds of TQRPShape: the base's six, two diagonals and four right triangles.
enum TQRPShapeType {
    qrpsRectangle, qrpsCircle, qrpsVertLine, qrpsHorLine, qrpsTopAndBottom, qrpsRightAndLeft,
    qrpsDownLine, qrpsUpLine, qrpsTriangle1, qrpsTriangle2, qrpsTriangle3, qrpsTriangle4
};

// A shape that adds diagonals and right triangles; the new kinds are drawn on the page only.
class TQRPShape : public TQRShape, public TQRBandFollowing {
public:
    explicit TQRPShape(TComponent* owner) : TQRShape(owner) {}
    // The kind of shape; a change repaints.
    TQRPShapeType VORShape() const { return FVORShape; }
    void SetVORShape(TQRPShapeType Value);
    // A disabled shape prints nothing.
    void Print(int OfsX, int OfsY) override;

protected:
    void Paint() override;

private:
    // Draws a new kind through the corners x0, y0, x1, y1 with the pen and brush as they are.
    void drawFigure(TCanvas* canvas, int x0, int y0, int x1, int y1) const;

    TQRPShapeType FVORShape = qrpsRectangle;
};

// A frame class of its own, adding nothing.
class TQRPFrame : public TQRFrame {
public:
    using TQRFrame::TQRFrame;
};

// BaseName itself (with TryPlain) when Form holds no component of that name, else BaseName
// followed by the smallest number from 1 that no component of Form has.
UnicodeString FindUniqueComponentName(TComponent* Form, const UnicodeString& BaseName, bool TryPlain);

// The value of a memo or rich-text macro: a string result's text, anything else empty.
UnicodeString EvalMacroText(const UnicodeString& Expression, TCustomRororAvu* Report);

// The macro pass of a memo over Lines: each "%%expression%%" (or "%%" to the end of the line)
// replaced by Evaluate's value, lines that are "%DEL" alone dropped, "%DEL" removed elsewhere.
// A value is not searched for macros again, so data cannot inject expressions.
void ExpandMemoMacros(TStrings* Lines, const std::function<UnicodeString(const UnicodeString&)>& Evaluate);
