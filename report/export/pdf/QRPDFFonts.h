// The fonts of the engine's PDF writer: font keys, the standard-family substitution, and the
// font objects of a document (Type 1 standard fonts; TrueType fonts described by their own
// metrics, widths and encoding, embedded or not; and, for Japanese and Chinese texts that a
// one-byte encoding cannot hold, Type 0 fonts over CID-keyed fonts).
#pragma once

#include "platform/graphics/FontData.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"

#include <QByteArray>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class TQRPDFDocumentFilter;
class TFontData;
class TPdfBuffer;

// The key of a font: face, "B"/"I" style, character set and PDF font name, joined by TABs.
UnicodeString QRPDFFontKey(const UnicodeString& Face, bool Bold, bool Italic, int Charset);
// The standard Type 1 font standing for a face: the first substitution entry starting with the
// face (case ignored) names the family, which must be one of the five standard families; else
// Courier. Style "B"/"I"/"BI" adds -Bold, -Oblique or -Italic, -BoldOblique or -BoldItalic.
UnicodeString ResolveBaseFontName(const TStringList& Substitutions, const UnicodeString& Face,
                                  const UnicodeString& Style);
// The code page of a font's character set where this program converts it, else 1252 (255 the
// OEM code page).
UINT CharsetCodePage(int Charset);
// Whether a face, or one the desktop falls back to for it, draws the character.
std::function<bool(char32_t)> PDFCharacterDrawable(const UnicodeString& Face);
// True when every character of the text is one byte of the code page that stands for it alone,
// so a font of that code page can draw it through its one-byte encoding.
bool PDFTextHoldsInSingleBytes(const UnicodeString& text, UINT codePage);

// Writes the font objects of one document.
class TPDFFontWriter {
public:
    explicit TPDFFontWriter(TQRPDFDocumentFilter& Filter);
    ~TPDFFontWriter();
    TPDFFontWriter(const TPDFFontWriter&) = delete;
    TPDFFontWriter& operator=(const TPDFFontWriter&) = delete;

    // Chooses each font's kind and numbers its objects from FirstObject on. Reads each TrueType
    // face once; raises EQRError for a face that cannot be read or widths that cannot be had.
    void Plan(int FirstObject);
    // The first object of font n, and the first object number after all fonts.
    int FirstObject(int n) const;
    int NextObject() const { return next_; }
    // Appends the string operand drawing the text in font n (its bytes in the font's encoding,
    // escaped) at `Size` points; the text is `Length` UTF-16 units in host order at any address. In a Type 0 font, a run of characters its face lacks
    // goes to the face the desktop falls back to: the operand then ends the run before it, shows
    // the run in that face's font and comes back to font n for the rest.
    void AppendString(TPdfBuffer& Out, int n, int Size, const char* Text, qsizetype Length);
    // The fonts of the faces fallen back to: their count, resource names and first objects
    // (numbered after every ToUnicode stream).
    int FallbackCount() const { return int(fallbacks_.size()); }
    static QByteArray FallbackName(int k);
    int FallbackObject(int k) const { return fallbacks_[size_t(k)].firstObject; }

    using ObjectFn = std::function<void(int)>;
    using LineFn = std::function<void(const QByteArray&)>;
    // Writes every font's objects.
    void WriteFonts(const ObjectFn& object, const LineFn& line, const LineFn& raw);
    // Writes the ToUnicode streams of the CID fonts with their glyph maps or amended CMaps.
    void WriteToUnicode(int FirstObject, const ObjectFn& object, const LineFn& line, const LineFn& raw);
    // Writes the fonts of the faces fallen back to: each a Type 0 font over the face's outlines
    // for the characters it draws, embedded, with its ToUnicode stream.
    void WriteFallbacks(const ObjectFn& object, const LineFn& line, const LineFn& raw);

private:
    enum Kind { Type1, TrueType, CIDCodePage, CIDIdentity };
    struct Font {
        QStringList fields;
        bool bold = false;
        bool italic = false;
        int charset = 0;
        UINT codePage = 1252;
        Kind kind = Type1;
        bool embed = false;
        std::shared_ptr<const TFontData> data;
        std::vector<int> widths;                 // codes 0-255, thousandths of an em
        std::map<char32_t, unsigned> cidOf;      // characters drawn (Identity), each with a CID of its own
        std::vector<std::uint16_t> cidOfBmp;     // the same for the 16-bit characters, by character (0: none yet)
        std::vector<unsigned> glyphOfCid;        // the face's glyph of each CID (0: the face has none)
        std::vector<std::uint64_t> codesDrawn;   // codes drawn (Unicode CMap), a bit each
        std::map<char16_t, char32_t> codeStandsFor;  // of those, the codes standing for another character
        std::set<char32_t> usedCodes;            // characters of the texts (Unicode CMap)
        std::map<char32_t, char16_t> spareCodes; // characters beyond 16 bits, on private-use codes
        std::map<char32_t, int> fallbackOf;      // characters drawn by a face fallen back to, with that face
        std::array<bool, 128> asciiAsItself{};   // one-byte fonts: the ASCII characters the code page keeps as their byte
        int firstObject = 0;
        int toUnicodeObject = 0;                 // then, for Identity, the CIDToGIDMap
    };
    // The two-byte code of a character in a Type 0 font.
    std::uint16_t codeOf(Font& font, char32_t c);
    void appendSingleBytes(TPdfBuffer& out, const Font& font, const char* text, qsizetype length);
    QByteArray toUnicodeCMap(const Font& font) const;
    void writeType1(int n, Font& font, const ObjectFn& object, const LineFn& line);
    void writeTrueType(int n, Font& font, const ObjectFn& object, const LineFn& line, const LineFn& raw);
    void writeCID(int n, Font& font, const ObjectFn& object, const LineFn& line, const LineFn& raw);
    void writeDescriptor(int n, Font& font, const QByteArray& fontName, const ObjectFn& object, const LineFn& line);
    void writeFontFile(Font& font, const ObjectFn& object, const LineFn& line, const LineFn& raw);
    QByteArray encodingText(const Font& font) const;
    int flags(const Font& font) const;

    // A face fallen back to: the characters it draws (glyph i + 1 draws character i), the
    // TrueType font of their outlines and their advances.
    struct Fallback {
        TFontFileRef file;
        std::vector<char32_t> characters;
        std::map<char32_t, unsigned> glyphOf;
        QByteArray bytes;
        std::vector<int> widths;
        int firstObject = 0;
    };
    // Whether a reader draws the character of a font described through its collection at the
    // width the face gives it.
    bool describedWidth(const Font& font, char32_t c) const;
    // Plans the faces fallen back to for the characters of the Type 0 fonts whose faces lack them,
    // of the standard fonts whose encoding lacks them, and for the described fonts' Western
    // characters whose widths the collection's description cannot carry.
    void planFallbacks(const std::vector<std::set<char32_t>>& characters);

    TQRPDFDocumentFilter& filter_;
    std::vector<Font> fonts_;
    std::vector<Fallback> fallbacks_;
    int next_ = 0;
};
