#include "PdfEmbeddedFont.h"
#include "PdfLibrary.h"

#include <hpdf_doc.h>
#include <hpdf_encoder.h>
#include <hpdf_font.h>
#include <hpdf_fontdef.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>

#include <cstring>
#include <unordered_set>

namespace {

HPDF_BOOL everyByte(HPDF_Encoder, HPDF_BYTE)
{
    return HPDF_TRUE;
}

// The encoder of a subset: every code is two bytes and is its own CID ("Identity-H"); the
// characters are filled in by the font that uses it.
HPDF_STATUS initSubsetEncoder(HPDF_Encoder encoder)
{
    const HPDF_STATUS status = Hpdf().HPDF_CMapEncoder_InitAttr(encoder);
    if (status != HPDF_OK)
        return status;
    auto* attr = static_cast<HPDF_CMapEncoderAttr>(encoder->attr);
    std::strcpy(attr->registry, "Adobe");
    std::strcpy(attr->ordering, "Identity-H");
    attr->suppliment = 0;
    attr->writing_mode = HPDF_WMODE_HORIZONTAL;
    attr->is_lead_byte_fn = everyByte;
    attr->is_trial_byte_fn = everyByte;
    encoder->type = HPDF_ENCODER_TYPE_DOUBLE_BYTE;
    return HPDF_OK;
}

QByteArray hex4(unsigned value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

// A character in UTF-16 as a CMap writes it: four hexadecimal digits, eight for a surrogate pair.
QByteArray utf16Hex(char32_t c)
{
    if (c < 0x10000)
        return hex4(unsigned(c));
    const char32_t v = c - 0x10000;
    return hex4(0xD800 + (v >> 10)) + hex4(0xDC00 + (v & 0x3FF));
}

// The ToUnicode map of the codes: libharu writes a "cidrange" there, which belongs to encoding
// maps only and which readers reject.
QByteArray toUnicodeMap(const std::vector<std::pair<std::uint16_t, char32_t>>& codes)
{
    QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // A map block holds at most 100 entries.
    for (std::size_t from = 0; from < codes.size(); from += 100) {
        const std::size_t to = std::min(codes.size(), from + 100);
        map += QByteArray::number(qulonglong(to - from)) + " beginbfchar\n";
        for (std::size_t i = from; i < to; ++i)
            map += '<' + hex4(codes[i].first) + "> <" + utf16Hex(codes[i].second) + ">\n";
        map += "endbfchar\n";
    }
    map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return map;
}

} // namespace

std::uint16_t PdfSubsetCode(std::size_t n)
{
    return std::uint16_t(((1 + n / 255) << 8) | (1 + n % 255));
}

std::vector<char16_t> PdfLookupCodes(const std::vector<char32_t>& characters)
{
    std::unordered_set<char32_t> taken(characters.begin(), characters.end());
    std::vector<char16_t> lookups;
    lookups.reserve(characters.size());
    char32_t spare = 0xF8FF;
    for (const char32_t c : characters) {
        if (c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF)) {
            lookups.push_back(char16_t(c));
            continue;
        }
        while (spare > 0xE000 && taken.count(spare))
            --spare;
        taken.insert(spare);
        lookups.push_back(char16_t(spare));
    }
    return lookups;
}

std::vector<char16_t> PdfOutlineLookupCodes(const std::vector<char32_t>& characters)
{
    // libharu reads the 16-bit map only, whose length a map of one range a code passes beyond
    // 8,188 codes; the private-use codes run from U+E000 to U+F8FF.
    constexpr std::size_t MapHolds = 8188;
    std::size_t privateUse = 0;
    for (const char32_t c : characters)
        privateUse += c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF) || (c > 0xE000 && c <= 0xF8FF);
    if (characters.size() <= MapHolds && privateUse < 0xF8FF - 0xE000)
        return PdfLookupCodes(characters);
    std::vector<char16_t> numbers(characters.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = char16_t(i + 1);
    return numbers;
}

bool PdfEmbeddedFont::SavesWhole(HPDF_Doc document, const QByteArray& subset, const std::vector<char16_t>& lookups)
{
    if (!document || subset.isEmpty())
        return false;
    HPDF_Stream stream = Hpdf().HPDF_MemStream_New(document->mmgr, HPDF_UINT(std::max<qsizetype>(subset.size(), 4096)));
    if (!stream)
        return false;
    if (Hpdf().HPDF_Stream_Write(stream, reinterpret_cast<const HPDF_BYTE*>(subset.constData()), HPDF_UINT(subset.size())) !=
        HPDF_OK) {
        Hpdf().HPDF_Stream_Free(stream);
        Hpdf().HPDF_ResetError(document);
        return false;
    }
    HPDF_FontDef definition = Hpdf().HPDF_TTFontDef_Load(document->mmgr, stream, HPDF_TRUE);
    if (!definition) {
        Hpdf().HPDF_ResetError(document);
        return false;
    }
    // The same tag length and the same glyphs marked as Load gives: the rebuilt size is the same.
    char tagName[HPDF_TTF_FONT_TAG_LEN + 1] = "AAAAAA";
    Hpdf().HPDF_TTFontDef_SetTagName(definition, tagName);
    for (const char16_t c : lookups)
        Hpdf().HPDF_TTFontDef_GetCharWidth(definition, HPDF_UNICODE(c));
    HPDF_Stream rebuilt = Hpdf().HPDF_MemStream_New(document->mmgr, 1 << 16);
    const bool whole = rebuilt && Hpdf().HPDF_TTFontDef_SaveFontData(definition, rebuilt) == HPDF_OK;
    if (rebuilt)
        Hpdf().HPDF_Stream_Free(rebuilt);
    Hpdf().HPDF_FontDef_Free(definition);
    Hpdf().HPDF_ResetError(document);
    return whole;
}

std::unique_ptr<PdfEmbeddedFont> PdfEmbeddedFont::Load(HPDF_Doc document, const QByteArray& subset,
                                                       const std::vector<char32_t>& characters,
                                                       const QByteArray& key, const QByteArray& encoderName,
                                                       const QByteArray& tag, const std::vector<char16_t>& lookups)
{
    if (!document || subset.isEmpty() || characters.empty() || characters.size() > MostCharacters ||
        (!lookups.empty() && lookups.size() != characters.size()))
        return nullptr;
    HPDF_Stream stream = Hpdf().HPDF_MemStream_New(document->mmgr, HPDF_UINT(std::max<qsizetype>(subset.size(), 4096)));
    if (!stream)
        return nullptr;
    if (Hpdf().HPDF_Stream_Write(stream, reinterpret_cast<const HPDF_BYTE*>(subset.constData()), HPDF_UINT(subset.size())) !=
        HPDF_OK) {
        Hpdf().HPDF_Stream_Free(stream);
        return nullptr;
    }
    // The definition owns the stream from here on, also when loading fails.
    HPDF_FontDef definition = Hpdf().HPDF_TTFontDef_Load(document->mmgr, stream, HPDF_TRUE);
    if (!definition)
        return nullptr;
    // The PDF name is the face's own behind the subset tag; libharu finds the font by the key.
    char tagName[HPDF_TTF_FONT_TAG_LEN + 1] = {};
    std::memcpy(tagName, tag.constData(), std::min<qsizetype>(tag.size(), HPDF_TTF_FONT_TAG_LEN));
    Hpdf().HPDF_TTFontDef_SetTagName(definition, tagName);
    std::memset(definition->base_font, 0, sizeof definition->base_font);
    std::memcpy(definition->base_font, key.constData(), std::min<qsizetype>(key.size(), HPDF_LIMIT_MAX_NAME_LEN));
    if (Hpdf().HPDF_Doc_RegisterFontDef(document, definition) != HPDF_OK)
        return nullptr;  // libharu has freed it

    auto font = std::unique_ptr<PdfEmbeddedFont>(new PdfEmbeddedFont);
    font->definition_ = definition;
    font->missingWidth_ = definition->missing_width;

    HPDF_Encoder encoder = Hpdf().HPDF_Doc_FindEncoder(document, encoderName.constData());
    if (!encoder) {
        QByteArray name = encoderName;
        encoder = Hpdf().HPDF_CMapEncoder_New(document->mmgr, name.data(), initSubsetEncoder);
        if (!encoder || Hpdf().HPDF_Doc_RegisterEncoder(document, encoder) != HPDF_OK)
            return font;  // no font: the definition stays the document's, to be dropped with it
        encoder = Hpdf().HPDF_Doc_FindEncoder(document, encoderName.constData());
        if (!encoder)
            return font;
    }
    auto* codes = static_cast<HPDF_CMapEncoderAttr>(encoder->attr);
    std::memset(codes->cid_map, 0, sizeof codes->cid_map);
    std::vector<std::pair<std::uint16_t, char32_t>> map;
    map.reserve(characters.size());
    for (std::size_t n = 0; n < characters.size(); ++n) {
        const char32_t c = characters[n];
        const HPDF_UNICODE lookup = lookups.empty() ? HPDF_UNICODE(c) : HPDF_UNICODE(lookups[n]);
        const std::uint16_t code = PdfSubsetCode(n);
        codes->cid_map[code >> 8][code & 0xFF] = code;
        codes->unicode_map[code >> 8][code & 0xFF] = lookup;
        // Measuring also marks the glyph as one the file carries.
        const int width = Hpdf().HPDF_TTFontDef_GetCharWidth(definition, lookup);
        font->glyphs_[c] = {code, width};
        map.emplace_back(code, c);
    }
    // libharu maps CIDs below the highest one only: one more code past the last keeps the last
    // character's glyph in the map.
    const std::uint16_t past = PdfSubsetCode(characters.size());
    codes->cid_map[past >> 8][past & 0xFF] = past;
    codes->unicode_map[past >> 8][past & 0xFF] = 0x20;

    font->font_ = Hpdf().HPDF_GetFont(document, definition->base_font, encoderName.constData());
    if (!font->font_)
        return font;
    auto* attr = static_cast<HPDF_FontAttr>(font->font_->attr);
    if (attr->cmap_stream && attr->cmap_stream->stream) {
        Hpdf().HPDF_MemStream_FreeData(attr->cmap_stream->stream);
        const QByteArray unicodes = toUnicodeMap(map);
        Hpdf().HPDF_Stream_Write(attr->cmap_stream->stream, reinterpret_cast<const HPDF_BYTE*>(unicodes.constData()),
                          HPDF_UINT(unicodes.size()));
    }
    // The character collection of an Identity-H font is "Identity", not the encoding's name.
    if (attr->descendant_font) {
        auto* info = static_cast<HPDF_Dict>(Hpdf().HPDF_Dict_GetItem(attr->descendant_font, "CIDSystemInfo", HPDF_OCLASS_DICT));
        if (info)
            Hpdf().HPDF_Dict_Add(info, "Ordering", Hpdf().HPDF_String_New(document->mmgr, "Identity", nullptr));
    }
    return font;
}

void PdfEmbeddedFont::AppendCode(char32_t c, QByteArray& text) const
{
    const auto found = glyphs_.find(c);
    const std::uint16_t code = found != glyphs_.end() ? found->second.code : PdfSubsetCode(0);
    text += char(code >> 8);
    text += char(code & 0xFF);
}

int PdfEmbeddedFont::Width(char32_t c) const
{
    const auto found = glyphs_.find(c);
    return found != glyphs_.end() ? found->second.width : missingWidth_;
}

int PdfEmbeddedFont::Ascent() const
{
    return definition_->ascent;
}

int PdfEmbeddedFont::Descent() const
{
    return definition_->descent;
}
