// A subset of an installed face inside one libharu document, loaded through libharu's TrueType
// loader and embedded whole: a Type 0 font whose codes are two bytes, neither of them zero
// (libharu takes text as C strings), one code for each character of the subset, and whose
// ToUnicode map gives every code back as its character, so text copies out of the PDF as it was.
#pragma once

#include <hpdf.h>

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class PdfEmbeddedFont {
public:
    // The most characters one subset holds: its codes are two bytes of 1 to 254 in the first,
    // and one code past the last stays in libharu's map.
    static constexpr std::size_t MostCharacters = 254 * 255 - 1;

    // Loads the TrueType subset, which holds the glyphs of `characters`, under the name `key`
    // (unique in the document's handle) with the six capital letters of `tag` before its PDF
    // name; its codes are kept in the encoder named `encoderName`, made on first use and used
    // again by later documents on the same handle. The subset's character map reaches character
    // i through lookups[i] (libharu reads the Basic Multilingual Plane only), or through the
    // character itself when `lookups` is empty; the text copies out as the characters. Null when
    // libharu refuses the font, or for more than MostCharacters.
    static std::unique_ptr<PdfEmbeddedFont> Load(HPDF_Doc document, const QByteArray& subset,
                                                 const std::vector<char32_t>& characters, const QByteArray& key,
                                                 const QByteArray& encoderName, const QByteArray& tag,
                                                 const std::vector<char16_t>& lookups = {});

    // True when libharu can write the subset into a document. It rebuilds an embedded face in a
    // memory stream of 4096-byte blocks and seeks to the end of it, which fails when the rebuilt
    // face ends exactly on a block's end; tried on a copy the document never holds.
    static bool SavesWhole(HPDF_Doc document, const QByteArray& subset, const std::vector<char16_t>& lookups);

    // The font to set text in.
    HPDF_Font Font() const { return font_; }
    // The font definition the document keeps (to be dropped with the document).
    HPDF_FontDef Definition() const { return definition_; }
    // True when the subset holds the character.
    bool Holds(char32_t c) const { return glyphs_.count(c) != 0; }
    // Appends the two bytes of a character the subset holds.
    void AppendCode(char32_t c, QByteArray& text) const;
    // The character's advance in thousandths of the font size.
    int Width(char32_t c) const;
    // The face's ascent above and descent below the baseline (negative), in thousandths of the
    // font size.
    int Ascent() const;
    int Descent() const;

private:
    struct Glyph {
        std::uint16_t code;
        int width;
    };
    HPDF_Font font_ = nullptr;
    HPDF_FontDef definition_ = nullptr;
    int missingWidth_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
};

// The code of the n-th character of a subset: two bytes from 1 to 255 each.
std::uint16_t PdfSubsetCode(std::size_t n);
// The codes a subset's character map reaches the characters by: each character of the Basic
// Multilingual Plane itself, one past it (or a lone surrogate) a private-use code none of the
// others is, taken from U+F8FF down.
std::vector<char16_t> PdfLookupCodes(const std::vector<char32_t>& characters);
// The codes for a subset made of a face's outlines, whose character map the writer makes: those of
// PdfLookupCodes while a map that libharu reads is sure to hold them (8,188 codes at most) and the
// private-use codes go round; else the numbers from 1 on, which one range of the map holds.
std::vector<char16_t> PdfOutlineLookupCodes(const std::vector<char32_t>& characters);
