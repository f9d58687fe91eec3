// A PDF document over libharu: pages of a standard or custom paper, lines, rectangles, text in
// rectangles and JPEG pictures, all given in a source space (the report's pixels, y downward)
// that is mapped onto each page in points (origin at the bottom left, y upward). Text is set in
// the installed Mincho and Gothic faces, each embedded as a subset of the characters it shows;
// a face that is not installed falls back to libharu's Japanese fonts, which are not embedded.
#pragma once

#include "PdfEmbeddedFace.h"
#include "PdfShortfall.h"

#include "platform/graphics/FontData.h"
#include "platform/graphics/Graphic.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Types.h"

#include <hpdf.h>

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class TBitmap;

// How a line is stroked: the pen's style (TPenStyle: solid, dash, dot, dash-dot, dash-dot-dot,
// clear), its width in source units and its colour (0x00BBGGRR).
struct PdfPen {
    std::int32_t style = 0;
    double width = 1;
    std::uint32_t color = 0;
};

class PdfWriter {
public:
    PdfWriter();
    // Frees the document when the owner has not.
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Creates the document with the Japanese fonts and encodings, in place of any document made
    // before; false when libharu cannot, or cannot be loaded (see LastError).
    bool Create();
    // Releases the document (also done by the destructor).
    void Free();
    // The page sizes AddPage takes as its code (a plain number in the interface: the collector
    // and older callers pass it so). The standard sizes are libharu's own values of them.
    static constexpr std::uint32_t CodeA3 = 2, CodeA4 = 3, CodeA5 = 4, CodeB4 = 5, CodeB5 = 6;
    // A page of the millimetres given.
    static constexpr std::uint32_t CodeCustom = 11;
    // The alignments DrawText takes (a byte in the interface): the values of the controls'
    // TAlignment, taLeftJustify, taRightJustify and taCenter.
    static constexpr std::uint8_t AlignLeft = 0, AlignRight = 1, AlignCentre = 2;

    // Adds a page and makes it current: the code's size (a custom one of the millimetres given),
    // anything else A4; landscape when non-zero. False when the size was refused: the page then
    // keeps the A4 size it got first and is mapped at that size.
    bool AddPage(std::uint32_t code, std::int32_t landscape, double widthMM, double heightMM);
    // The size of the source space that every page is mapped from.
    bool SetSourceSize(double width, double height);
    // Strokes a line from (Left, Top) to (Right, Bottom) with the pen: its width mapped as the
    // source is, at least 0.5 points; dashes and dots in the runs a pen of one pixel draws on
    // the canvas, each run a source unit long; nothing for a clear pen.
    bool DrawLine(const TRect& r, const PdfPen& pen = {});
    // Strokes the rectangle's outline with the pen, as DrawLine does.
    bool DrawRect(const TRect& r, const PdfPen& pen = {});
    // Announces text that will be drawn in the font, so that each face is embedded once with
    // every character the document shows (text drawn without notice still comes out whole).
    void NoteText(const UnicodeString& fontName, const UnicodeString& text);
    // Sets the text in the rectangle with the font ("MS-PGothic", "MS-Mincyo" ..., with an
    // optional ",Bold", ",Italic" or ",BoldItalic", set by slanting and outlining the face where
    // it has no such style; any other name is set in MS-PGothic) at fontSize source units:
    // alignment AlignRight or AlignCentre, anything else left; with centreVertically a rectangle taller than the font gets a band one font high
    // in its middle. Lines break at CR LF, at blanks and, in runs without blanks, between
    // characters; lines below the band are left out, the first one always drawn. The margin (in
    // points) goes inside both sides when the text is narrower than the rectangle less both.
    bool DrawText(const TRect& r, const UnicodeString& fontName, double fontSize, std::uint8_t alignment,
                  bool centreVertically, const UnicodeString& text, double margin);
    // Draws a bitmap file at `percentage` of its pixel size (in source units), centred on the
    // rectangle, not shrunk but clipped to it; false (see LastError) when the file is missing,
    // empty or not a bitmap.
    bool DrawImage(const TRect& r, const UnicodeString& bitmapFile, unsigned percentage);
    // The same for a picture of any kind (transparent pixels over white); false when it is empty
    // or cannot be encoded.
    bool DrawPicture(const TRect& r, const TGraphic* picture, unsigned percentage);
    // A bitmap file as a JPEG image of the document, or nullptr (see LastError).
    HPDF_Image LoadImageAsJpeg(const UnicodeString& bitmapFile);
    // Writes the document to the file through a file beside it that is renamed over it, so a
    // failed save leaves nothing under the name and an existing file as it was; false on failure.
    bool SaveToFile(const UnicodeString& fileName);
    // Why the last document, image or save failed, in Japanese words that the PDF command's
    // message holds in parentheses: the system's reason for a failed write ("許可がありません").
    UnicodeString LastError() const { return lastError_; }
    // What the texts drawn so far lack in the PDF, by reason and face, in the order of PdfLack.
    std::vector<PdfShortfall> Shortfalls() const;

    // libharu's error callback: errors are read from the document's state instead.
    static void PdfErrorHandler(HPDF_STATUS errorNo, HPDF_STATUS detailNo, void* userData);

    // The page's size in points as libharu reports it.
    float PageWidth() const { return pageWidth_; }
    float PageHeight() const { return pageHeight_; }

private:
    float mapX(double x) const;
    float mapY(double y) const;
    // Strokes the path that `path` makes, in page points times the factor it is given, with the
    // pen.
    void stroke(const PdfPen& pen, const std::function<void(float)>& path);
    // Clears an error whose call the writer goes on from, so it cannot fail the save.
    void forgetError();
    // Drops what points into the document: its pages and fonts.
    void forgetDocument();
    // The non-embedded font of the name, translating older spellings and falling back to
    // MS-PGothic; proportional faces read their half-width letters proportionally.
    HPDF_Font fontNamed(const UnicodeString& name);
    // The face (a family, a face it falls back to, or its missing glyph, as faceFor names them)
    // embedded with every character of the text; null when the face is not installed or cannot
    // be embedded (the reason in unembeddable_).
    const PdfEmbeddedFace* embeddedFont(const UnicodeString& face, const std::vector<char32_t>& characters);
    // The face that draws the character for the family: the family itself, or the key of the
    // installed face it falls back to (noted in fallbackFiles_); the key of the family's missing
    // glyph, with the character noted in noFace_, when no installed outline face has it.
    UnicodeString faceFor(const UnicodeString& family, char32_t c);
    // The face as the desktop names it: a family as it is, a face fallen back to by its family,
    // the family's missing glyph by the family.
    UnicodeString faceName(const UnicodeString& face) const;
    // Drops the subsets the document handle keeps once their document is gone.
    void dropSubsets();
    // Width of one Shift-JIS character in thousandths of the font size (cached per font).
    int charWidth(HPDF_Font font, const char* bytes, int length);
    bool drawJpeg(const TRect& r, const QByteArray& jpeg, unsigned percentage);
    // Reads a bitmap file that holds a picture; false with LastError set.
    bool loadBitmap(TBitmap& bitmap, const UnicodeString& bitmapFile);

    // The steps of DrawText, over the text being set (PdfWriter.cpp).
    struct TextSetting;
    // The band the text is set in and its font size, in points; false for a text without a size.
    bool placeText(TextSetting& t, const TRect& r, double fontSize, bool centreVertically) const;
    // The characters drawn, the face that draws each and the subset of each face; false when
    // there are only line breaks.
    bool chooseFaces(TextSetting& t, const UnicodeString& fontName, const UnicodeString& text);
    // The glyphs, their bytes and widths, and the font of the text; false when no font serves.
    bool measureText(TextSetting& t, const UnicodeString& fontName, const UnicodeString& text);
    // Notes what the text lacks in the PDF (see PdfLack).
    void noteShortfalls(const TextSetting& t);
    // Shows the lines that fit the band, aligned, bold and italic drawn where the face has none.
    void showLines(const TextSetting& t, std::uint8_t alignment);
    // Shows the glyphs [from, to) of one font at the point, setting the font when it is not
    // `shownFont` already.
    void showRun(const TextSetting& t, int from, int to, HPDF_Font& shownFont, float x, float baseline, bool slanted);

    HPDF_Doc document_ = nullptr;
    HPDF_Page page_ = nullptr;
    HPDF_Font font_ = nullptr;
    float pageHeight_ = 0;
    float pageWidth_ = 0;
    double sourceWidth_ = 0;
    double sourceHeight_ = 0;
    float lineWidth_ = 0.5f;
    int pages_ = 0;
    UnicodeString lastError_;
    std::map<QByteArray, HPDF_Font> fonts_;
    std::unordered_map<HPDF_Font, std::unordered_map<std::uint16_t, int>> widths_;
    // libharu's Japanese fonts and encodings are set up on the handle (only when a face is missing).
    bool japaneseFonts_ = false;
    // Characters announced or drawn per face; the faces embedded with them, the last one widest.
    std::map<UnicodeString, std::set<char32_t>> characters_;
    std::map<UnicodeString, std::vector<std::unique_ptr<PdfEmbeddedFace>>> subsets_;
    // Faces that could not be embedded in this document, and why (see PdfShortfall::Reason).
    std::map<UnicodeString, UnicodeString> unembeddable_;
    // The face of each character met, per family; the files of the faces fallen back to; the
    // characters no installed outline face has, each with the face of pictures that has it (or
    // none); the characters each face's font left blank.
    std::map<UnicodeString, std::map<char32_t, UnicodeString>> faceOf_;
    std::map<UnicodeString, TFontFileRef> fallbackFiles_;
    std::map<char32_t, UnicodeString> noFace_;
    std::map<UnicodeString, std::set<char32_t>> leftOut_;
    // What the texts drawn lack, by reason and face.
    std::map<std::pair<PdfLack, UnicodeString>, PdfShortfall> shortfalls_;
    // Font definitions of subsets on the handle, dropped when the next document starts.
    std::vector<HPDF_FontDef> subsetDefinitions_;
    // The subsets made in this document and on the handle, which name their encoders and fonts.
    PdfSubsetNumbers subsetNumbers_;
};

// Text as libharu reads it: code page 932 ("?" for a character the code page lacks).
QByteArray ToAnsi(const UnicodeString& text);
