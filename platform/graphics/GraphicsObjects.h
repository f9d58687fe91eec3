// Pens, brushes and fonts: the drawing attributes that canvases and controls copy and watch.
#pragma once

#include "Colors.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"

#include <QFont>

#include <memory>

class TFontMeasure;

// Base of pens, brushes and fonts: reports every change of an attribute.
class TGraphicsObject : public TObject {
public:
    // Raised after any attribute was set, also to its current value.
    TNotifyEvent OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange(this);
    }
};

// Line styles; dotted and dashed styles follow the class library's one-pixel patterns.
enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
// How a pen combines with what is already drawn.
enum TPenMode { pmCopy, pmNot, pmXor, pmNotXor };

// The pen of lines and outlines.
class TPen : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    // Width in pixels (at least 1 when drawn).
    int Width() const { return width_; }
    void SetWidth(int width);
    TPenStyle Style() const { return style_; }
    void SetStyle(TPenStyle style);
    TPenMode Mode() const { return mode_; }
    void SetMode(TPenMode mode);
    // Copies every attribute of another pen and reports one change.
    void Assign(const TPen* source);

private:
    TColor color_ = clBlack;
    int width_ = 1;
    TPenStyle style_ = psSolid;
    TPenMode mode_ = pmCopy;
};

// Fill styles used by the program.
enum TBrushStyle { bsSolid, bsClear };

// The brush of fills and of opaque text backgrounds.
class TBrush : public TGraphicsObject {
public:
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TBrushStyle Style() const { return style_; }
    void SetStyle(TBrushStyle style);
    // Copies every attribute of another brush and reports one change.
    void Assign(const TBrush* source);

private:
    TColor color_ = clWhite;
    TBrushStyle style_ = bsSolid;
};

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = SmallSet<TFontStyle>;
// Character sets a font asks for.
using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
enum TFontPitch { fpDefault, fpVariable, fpFixed };

// The page's fixed resolution: sizes in points become pixels at 96 per inch on every screen.
constexpr int ScreenPixelsPerInch = 96;
// The resolution from which a device counts as paper (printers start at 150 dpi).
constexpr int PaperPixelsPerInch = 150;

// number * numerator / denominator in 64 bits, rounded half away from zero; -1 for a denominator
// of 0, as the system call answers.
int MulDiv(int number, int numerator, int denominator);

// A font: face name, size (points) or height (pixels of its device), colour and style.
class TFont : public TGraphicsObject {
public:
    TFont();
    // Face name as documents store it ("ＭＳ Ｐゴシック"); mapped to an installed face for drawing.
    UnicodeString Name() const { return name_; }
    void SetName(const UnicodeString& name);
    // Size in points (rounded), derived from the height at the font's pixels per inch.
    int Size() const;
    void SetSize(int points);
    // Height in pixels of the font's device: negative is the character height, positive the
    // cell height.
    int Height() const { return height_; }
    void SetHeight(int height);
    // The height before it was rounded to whole pixels: the point size the font was given (or
    // carried from a font of another device) at the font's pixels per inch, else the height.
    double ExactHeight() const;
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles style);
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset charset);
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch pitch);
    // The angle text is turned by, in tenths of a degree counter-clockwise (escapement and
    // orientation alike); text turns about its reference corner. Extents stay unturned.
    int Orientation() const { return orientation_; }
    void SetOrientation(int tenths);
    // The resolution of the device the height counts pixels of: 96 (the screen) unless the font
    // belongs to the canvas of another device, such as a printer page. Setting it keeps the height.
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int value);
    // True for a font of a device as fine as a printer's, whose text is laid out unhinted.
    bool ForPaper() const { return pixelsPerInch_ >= PaperPixelsPerInch; }
    // Copies every attribute of another font and reports one change; between fonts of different
    // pixels per inch the point size is kept and the height follows.
    void Assign(const TFont* source);
    // The Qt font that draws this font: its height as a pixel size, so it draws in the pixels of
    // the font's device.
    QFont ToQFont() const;
    // What a paper font's text is scaled by as it is drawn and measured: its exact height over
    // the whole pixels of the Qt font (Qt sizes fonts in whole pixels only); 1 on the screen.
    double DrawScale() const;
    // Measures text in the font as it is now (rebuilt after a change of face, size or style).
    TFontMeasure& Measure() const;

private:
    // Holds the measure of one font object: a copied font starts without one and finds the
    // thread's measure of the same shape again.
    struct MeasureSlot {
        MeasureSlot();
        MeasureSlot(const MeasureSlot&);
        MeasureSlot& operator=(const MeasureSlot&);
        ~MeasureSlot();
        std::shared_ptr<TFontMeasure> measure;
    };
    void shapeChanged();
    mutable MeasureSlot slot_;
    UnicodeString name_;
    int height_;
    // The points last given by size, 0 once a height was given: printers draw a text at its
    // exact size, as a PDF sets it, not one grown to whole pixels.
    double points_ = 0;
    TColor color_ = clWindowText;
    TFontStyles style_;
    TFontCharset charset_ = SHIFTJIS_CHARSET;
    int orientation_ = 0;
    TFontPitch pitch_ = fpDefault;
    int pixelsPerInch_ = ScreenPixelsPerInch;
};
