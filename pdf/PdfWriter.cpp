#include "PdfWriter.h"

#include "PdfEmbeddedFace.h"
#include "PdfFaceFiles.h"
#include "PdfLibrary.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/DrawnCharacters.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/OutlineFont.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileReplacement.h"
#include "report/device/QRPrinterSettings.h"

#include <hpdf_doc.h>
#include <hpdf_fontdef.h>
#include <hpdf_pages.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include <sys/stat.h>

namespace {

// Encodings of the non-embedded fonts: half-width letters at fixed or proportional widths.
constexpr const char* FixedEncoding = "90ms-RKSJ-H";
constexpr const char* ProportionalEncoding = "90msp-RKSJ-H";
// Outline width of synthesised bold and slant of synthesised italic, per point of font size. The
// screen and the printer thicken a bold outline by a 24th of the em, and so does the stroke.
constexpr float BoldStroke = 1.0f / 24;
constexpr float ItalicSlant = 0.2f;
// libharu refuses font sizes above this.
constexpr float LargestFontSize = 600;

// True for a Shift-JIS lead byte (the first of a two-byte character).
bool leadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// One character of converted text: where its bytes are, its width and the subset that draws it
// (none for libharu's own fonts).
struct Glyph {
    int start;
    int length;
    int width;  // thousandths of the font size
    bool blank;
    const PdfEmbeddedFont* font;
};

// A line of a text: the range of its glyphs, blanks at its end left out, and their width.
struct TextLine {
    int from, to;
    long long width;
};

// The lines of the glyphs (whose bytes are `bytes`) within `room` thousandths of the font size:
// a new one at CR LF (or a lone CR or LF), at a blank, or between two characters of a run without
// blanks; each line holds at least one character.
std::vector<TextLine> breakLines(const std::vector<Glyph>& glyphs, const QByteArray& bytes, double room)
{
    std::vector<TextLine> lines;
    const auto byteAt = [&](int g) { return glyphs[size_t(g)].length == 1 ? bytes[glyphs[size_t(g)].start] : '\0'; };
    const auto lineBreak = [&](int g) { return byteAt(g) == '\r' || byteAt(g) == '\n'; };
    const auto trimmed = [&](int from, int to) {
        TextLine line{from, to, 0};
        while (line.to > line.from && glyphs[size_t(line.to - 1)].blank)
            --line.to;
        for (int g = line.from; g < line.to; ++g)
            line.width += glyphs[size_t(g)].width;
        return line;
    };
    const int count = int(glyphs.size());
    for (int g = 0; g <= count;) {
        // One paragraph, up to the next line break.
        int end = g;
        while (end < count && !lineBreak(end))
            ++end;
        int at = g;
        bool first = true;
        while (first || at < end) {
            first = false;
            long long width = 0;
            int lastBlank = -1;
            int i = at;
            while (i < end) {
                const Glyph& glyph = glyphs[size_t(i)];
                if (width + glyph.width > room && i > at)
                    break;
                width += glyph.width;
                if (glyph.blank)
                    lastBlank = i;
                ++i;
            }
            int next = i;
            if (i < end && lastBlank >= at && !glyphs[size_t(i)].blank)
                next = lastBlank + 1;
            lines.push_back(trimmed(at, next));
            at = next;
            while (at < end && glyphs[size_t(at)].blank)
                ++at;
        }
        g = end;
        if (g < count) {
            // CR LF is one break.
            if (byteAt(g) == '\r' && g + 1 < count && byteAt(g + 1) == '\n')
                ++g;
            ++g;
            if (g == count) {
                lines.push_back({g, g, 0});
                break;
            }
        } else {
            break;
        }
    }
    return lines;
}

// The text a run of glyphs copies out as, when one of them stands for other text than the
// character it draws (a composed character, a joiner drawn as nothing); empty when none does.
UnicodeString actualText(const std::vector<char32_t>& shown, const std::vector<UnicodeString>& standsFor, int from, int to)
{
    if (standsFor.empty())
        return UnicodeString();
    const auto begin = standsFor.begin() + from, end = standsFor.begin() + to;
    if (std::all_of(begin, end, [](const UnicodeString& s) { return s.isEmpty(); }))
        return UnicodeString();
    UnicodeString actual;
    for (int g = from; g < to; ++g)
        actual += standsFor[size_t(g)].isEmpty() ? QString::fromUcs4(&shown[size_t(g)], 1) : standsFor[size_t(g)];
    return actual;
}

// The characters of a text as the embedded fonts show them: control characters as blanks.
char32_t shownCharacter(char32_t c)
{
    return c < 0x20 ? U' ' : c;
}

std::vector<char32_t> codePoints(const UnicodeString& text)
{
    std::vector<char32_t> points;
    points.reserve(size_t(text.size()));
    for (const char32_t c : text.toUcs4())
        points.push_back(c);
    return points;
}

// The characters a text draws in a family, as the screen shapes them (a decomposed が composed
// where a face has it, joiners and variation selectors drawn as nothing), with the text each
// stands for where that is not the character itself; `standsFor` stays empty when no character
// differs.
void drawnText(const UnicodeString& family, const UnicodeString& text, std::vector<char32_t>& shown,
               std::vector<UnicodeString>& standsFor)
{
    standsFor.clear();
    if (!NeedsDrawnCharacters(text)) {
        shown = codePoints(text);
        return;
    }
    shown.clear();
    const auto drawable = [&](char32_t c) { return !FontFileForCharacter(family, c).FileName.isEmpty(); };
    for (const TDrawnCharacter& d : DrawnCharacters(text, drawable)) {
        if (!d.Drawn)
            continue;
        const UnicodeString part = text.mid(d.From, d.Length);
        shown.push_back(d.Drawn);
        standsFor.push_back(part == QString::fromUcs4(&d.Drawn, 1) ? UnicodeString() : part);
    }
}

// Hexadecimal UTF-16 with its byte-order mark, as a PDF text string.
QByteArray pdfTextHex(const UnicodeString& text)
{
    QByteArray hex = "<FEFF";
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode() + 0x10000, 16).mid(1).toUpper();
    return hex + '>';
}

// Writes operators libharu has no call for into the page's content.
void writeContent(HPDF_Page page, const QByteArray& operators)
{
    Hpdf().HPDF_Stream_WriteStr(static_cast<HPDF_PageAttr>(page->attr)->stream, operators.constData());
}

// Why a document or a picture did not come out, as the PDF command's message says it.
const QString DocumentNotMade = QStringLiteral("PDF作成ライブラリが文書を作れません");
const QString NotJpeg = QStringLiteral("画像をJPEGに変換できません");

// What ends the key of a family's missing glyph, which draws the characters no installed face has.
const QString MissingGlyphKey = QStringLiteral("#missing glyph");

bool isMissingGlyphFace(const UnicodeString& face)
{
    return face.endsWith(MissingGlyphKey);
}

// The font name libharu knows: the older "Mincyo" spelling is "Mincho" there.
QByteArray libharuFontName(QByteArray name)
{
    if (name.startsWith("MS-Mincyo"))
        name.replace(0, 9, "MS-Mincho");
    else if (name.startsWith("MS-PMincyo"))
        name.replace(0, 10, "MS-PMincho");
    return name;
}

} // namespace

QByteArray ToAnsi(const UnicodeString& text)
{
    return text.isEmpty() ? QByteArray() : UnicodeToAnsi(text);
}

PdfWriter::PdfWriter() = default;

PdfWriter::~PdfWriter()
{
    Free();
}

void PdfWriter::PdfErrorHandler(HPDF_STATUS, HPDF_STATUS, void*) {}

void PdfWriter::forgetError()
{
    if (document_)
        Hpdf().HPDF_ResetError(document_);
}

bool PdfWriter::Create()
{
    if (document_) {
        // A writer used again starts its next document on the same handle: libharu keeps the
        // Japanese encodings and font definitions it has built (large tables, made once), while
        // the pages, fonts and objects of the document before are all freed.
        forgetDocument();
        if (Hpdf().HPDF_NewDoc(document_) != HPDF_OK)
            Free();
        else
            dropSubsets();
    }
    if (!document_) {
        if (!LoadPdfLibrary(nullptr)) {
            lastError_ = QStringLiteral("PDF作成ライブラリ「%1」を読み込めません").arg(QString::fromLatin1(LEDGRIN_PDF_LIBRARY_FILE));
            return false;
        }
        document_ = Hpdf().HPDF_New(&PdfWriter::PdfErrorHandler, nullptr);
        if (!document_) {
            lastError_ = DocumentNotMade;
            return false;
        }
        japaneseFonts_ = false;
        subsetNumbers_.onHandle = 0;
    }
    // Fonts and their maps are compressed; page content stays plain text.
    Hpdf().HPDF_SetCompressionMode(document_, HPDF_COMP_METADATA);
    Hpdf().HPDF_SetInfoAttr(document_, HPDF_INFO_PRODUCER, "Ledgrin");
    Hpdf().HPDF_SetInfoAttr(document_, HPDF_INFO_CREATOR, "Ledgrin");
    forgetError();
    return true;
}

void PdfWriter::Free()
{
    if (document_)
        Hpdf().HPDF_Free(document_);
    document_ = nullptr;
    subsetDefinitions_.clear();
    forgetDocument();
}

void PdfWriter::forgetDocument()
{
    page_ = nullptr;
    font_ = nullptr;
    pages_ = 0;
    fonts_.clear();
    widths_.clear();
    characters_.clear();
    subsets_.clear();
    unembeddable_.clear();
    faceOf_.clear();
    fallbackFiles_.clear();
    noFace_.clear();
    leftOut_.clear();
    shortfalls_.clear();
    subsetNumbers_.inDocument = 0;
}

void PdfWriter::dropSubsets()
{
    // libharu keeps font definitions for the life of the handle; a subset serves one document.
    for (HPDF_FontDef definition : subsetDefinitions_) {
        if (Hpdf().HPDF_List_Remove(document_->fontdef_list, definition) == HPDF_OK)
            Hpdf().HPDF_FontDef_Free(definition);
    }
    subsetDefinitions_.clear();
    forgetError();
}

bool PdfWriter::AddPage(std::uint32_t code, std::int32_t landscape, double widthMM, double heightMM)
{
    if (!document_)
        return false;
    page_ = Hpdf().HPDF_AddPage(document_);
    if (!page_) {
        forgetError();
        return false;
    }
    ++pages_;
    const HPDF_PageDirection direction = landscape ? HPDF_PAGE_LANDSCAPE : HPDF_PAGE_PORTRAIT;
    // B4 and B5 are the JIS sizes the printer and the preview use, not libharu's ISO ones.
    if (code == CodeB4 || code == CodeB5) {
        cQRPaperSizeMetrics(code == CodeB4 ? TQRPaperSize::B4 : TQRPaperSize::B5, &widthMM, &heightMM);
        if (landscape)
            std::swap(widthMM, heightMM);
        code = CodeCustom;
    }
    HPDF_STATUS status = HPDF_OK;
    switch (code) {
    case CodeA3:
        status = Hpdf().HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A3, direction);
        break;
    case CodeA5:
        status = Hpdf().HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A5, direction);
        break;
    case CodeCustom: {
        Hpdf().HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, direction);
        const float w = float(float(widthMM) * 72 / 25.4);
        const float h = float(float(heightMM) * 72 / 25.4);
        status = Hpdf().HPDF_Page_SetWidth(page_, w);
        if (status == HPDF_OK)
            status = Hpdf().HPDF_Page_SetHeight(page_, h);
        break;
    }
    default:
        status = Hpdf().HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, direction);
        break;
    }
    if (status != HPDF_OK) {
        // A refused size leaves the A4 page; drawing is mapped onto what the page really is,
        // not onto the previous page's size (nothing on a first page).
        forgetError();
        Hpdf().HPDF_Page_SetSize(page_, HPDF_PAGE_SIZE_A4, direction);
        forgetError();
    }
    pageHeight_ = Hpdf().HPDF_Page_GetHeight(page_);
    pageWidth_ = Hpdf().HPDF_Page_GetWidth(page_);
    return status == HPDF_OK;
}

bool PdfWriter::SetSourceSize(double width, double height)
{
    sourceWidth_ = width;
    sourceHeight_ = height;
    return true;
}

float PdfWriter::mapX(double x) const
{
    return sourceWidth_ > 0 ? float(pageWidth_ * x / sourceWidth_) : 0.0f;
}

float PdfWriter::mapY(double y) const
{
    return sourceHeight_ > 0 ? float(pageHeight_ - pageHeight_ * y / sourceHeight_) : pageHeight_;
}

void PdfWriter::stroke(const PdfPen& pen, const std::function<void(float)>& path)
{
    if (!page_ || pen.style == psClear)
        return;
    const std::span<const int> runs = PenDashRuns(TPenStyle(pen.style));
    // libharu takes a dash pattern in whole units of the user space, and no coordinate beyond
    // 32767: a dashed path is drawn in twentieths of a point (an A3 page stays within the limit),
    // so that a dot of three report pixels keeps its length to a twentieth of a point.
    const float fine = runs.empty() ? 1.0f : 20.0f;
    // Source units in points; without a source a unit is a point.
    const float scale = sourceWidth_ > 0 ? float(pageWidth_ / sourceWidth_) : 1.0f;
    const float width = pen.width > 1 ? std::max(lineWidth_, float(pen.width) * scale) : lineWidth_;
    const bool plain = runs.empty() && pen.color == 0;
    if (!plain) {
        Hpdf().HPDF_Page_GSave(page_);
        if (fine != 1)
            Hpdf().HPDF_Page_Concat(page_, 1 / fine, 0, 0, 1 / fine, 0, 0);
        Hpdf().HPDF_Page_SetRGBStroke(page_, float(pen.color & 0xFF) / 255, float((pen.color >> 8) & 0xFF) / 255,
                               float((pen.color >> 16) & 0xFF) / 255);
    }
    if (!runs.empty()) {
        std::vector<HPDF_UINT16> pattern;
        for (const int run : runs)
            pattern.push_back(HPDF_UINT16(std::clamp(std::lround(run * scale * fine), 1L, 65535L)));
        Hpdf().HPDF_Page_SetDash(page_, pattern.data(), HPDF_UINT(pattern.size()), 0);
    }
    Hpdf().HPDF_Page_SetLineWidth(page_, width * fine);
    path(fine);
    Hpdf().HPDF_Page_Stroke(page_);
    if (!plain)
        Hpdf().HPDF_Page_GRestore(page_);
    forgetError();
}

bool PdfWriter::DrawLine(const TRect& r, const PdfPen& pen)
{
    const float x0 = mapX(r.Left), y0 = mapY(r.Top), x1 = mapX(r.Right), y1 = mapY(r.Bottom);
    stroke(pen, [&](float fine) {
        Hpdf().HPDF_Page_MoveTo(page_, x0 * fine, y0 * fine);
        Hpdf().HPDF_Page_LineTo(page_, x1 * fine, y1 * fine);
    });
    return true;
}

bool PdfWriter::DrawRect(const TRect& r, const PdfPen& pen)
{
    const float left = mapX(r.Left), right = mapX(r.Right), top = mapY(r.Top), bottom = mapY(r.Bottom);
    stroke(pen, [&](float fine) {
        Hpdf().HPDF_Page_Rectangle(page_, left * fine, bottom * fine, (right - left) * fine, (top - bottom) * fine);
    });
    return true;
}

HPDF_Font PdfWriter::fontNamed(const UnicodeString& name)
{
    const QByteArray asked = ToAnsi(name);
    const auto known = fonts_.find(asked);
    if (known != fonts_.end())
        return known->second;
    if (!japaneseFonts_) {
        Hpdf().HPDF_UseJPFonts(document_);
        Hpdf().HPDF_UseJPEncodings(document_);
        forgetError();
        japaneseFonts_ = true;
    }
    const QByteArray libharuName = libharuFontName(asked);
    const char* encoding = PdfFontIsProportional(name) ? ProportionalEncoding : FixedEncoding;
    HPDF_Font font = Hpdf().HPDF_GetFont(document_, libharuName.constData(), encoding);
    if (!font) {
        // A name libharu does not know is set in MS-PGothic of the same style.
        forgetError();
        const qsizetype comma = libharuName.indexOf(',');
        const QByteArray fallback = "MS-PGothic" + (comma >= 0 ? libharuName.mid(comma) : QByteArray());
        font = Hpdf().HPDF_GetFont(document_, fallback.constData(), ProportionalEncoding);
        if (!font) {
            forgetError();
            font = Hpdf().HPDF_GetFont(document_, "MS-PGothic", ProportionalEncoding);
        }
    }
    forgetError();
    fonts_[asked] = font;
    return font;
}

UnicodeString PdfWriter::faceFor(const UnicodeString& family, char32_t c)
{
    std::map<char32_t, UnicodeString>& known = faceOf_[family];
    const auto found = known.find(c);
    if (found != known.end())
        return found->second;
    UnicodeString key = family;
    const PdfFaceFile own = FindPdfFaceFile(family);
    // Without the family's face the text goes to libharu's own fonts, one font for all of it.
    if (own.Found() && c != U' ') {
        const TFontFileRef file = FontFileForCharacter(family, c);
        if (file.FileName.isEmpty()) {
            noFace_[c] = PictureFaceForCharacter(family, c);
            key = family + MissingGlyphKey;
        } else if (file.FileName != own.path || file.FaceIndex != own.index) {
            key = QStringLiteral("%1#%2").arg(file.FileName).arg(file.FaceIndex);
            fallbackFiles_[key] = file;
        }
    }
    known[c] = key;
    return key;
}

void PdfWriter::NoteText(const UnicodeString& fontName, const UnicodeString& text)
{
    UnicodeString family = PdfFamilyOfFont(fontName);
    if (family.isEmpty())
        family = PdfFamilyOfFont(QStringLiteral("MS-PGothic"));
    std::vector<char32_t> drawn;
    std::vector<UnicodeString> standsFor;
    drawnText(family, text, drawn, standsFor);
    for (const char32_t c : drawn) {
        const char32_t shown = shownCharacter(c);
        characters_[faceFor(family, shown)].insert(shown);
    }
}

std::vector<PdfShortfall> PdfWriter::Shortfalls() const
{
    std::vector<PdfShortfall> all;
    for (const auto& [key, shortfall] : shortfalls_)
        all.push_back(shortfall);
    return all;
}

UnicodeString PdfWriter::faceName(const UnicodeString& face) const
{
    if (isMissingGlyphFace(face))
        return face.chopped(MissingGlyphKey.size());
    const auto fallback = fallbackFiles_.find(face);
    return fallback == fallbackFiles_.end() ? face : FontFileFamily(fallback->second);
}

const PdfEmbeddedFace* PdfWriter::embeddedFont(const UnicodeString& face, const std::vector<char32_t>& characters)
{
    if (unembeddable_.count(face))
        return nullptr;
    std::vector<std::unique_ptr<PdfEmbeddedFace>>& made = subsets_[face];
    for (auto s = made.rbegin(); s != made.rend(); ++s) {
        if (std::all_of(characters.begin(), characters.end(), [&](char32_t c) { return (*s)->Holds(c); }))
            return s->get();
    }
    // A face the family falls back to is drawn from its outlines; the family's own face, and its
    // missing glyph, which draws the characters no installed face has, are cut from its file.
    PdfFaceSource source;
    if (const auto fallback = fallbackFiles_.find(face); fallback != fallbackFiles_.end()) {
        source.fallback = fallback->second;
    } else {
        source.file = FindPdfFaceFile(faceName(face));
        source.missingGlyphs = isMissingGlyphFace(face);
        if (!source.file.Found()) {
            unembeddable_[face] = QStringLiteral("インストールされていない");
            return nullptr;
        }
    }
    // The new subsets hold what earlier ones held, what was announced and this text, with the
    // blank that most later texts need.
    std::set<char32_t>& wanted = characters_[face];
    wanted.insert(characters.begin(), characters.end());
    wanted.insert(U' ');
    PdfFaceEmbedding embedding = PdfEmbeddedFace::Embed(document_, face, source, {wanted.begin(), wanted.end()},
                                                        subsetNumbers_);
    subsetDefinitions_.insert(subsetDefinitions_.end(), embedding.definitions.begin(), embedding.definitions.end());
    if (!embedding.face) {
        unembeddable_[face] = embedding.refusal;
        return nullptr;
    }
    leftOut_[face].insert(embedding.leftOut.begin(), embedding.leftOut.end());
    made.push_back(std::move(embedding.face));
    return made.back().get();
}

int PdfWriter::charWidth(HPDF_Font font, const char* bytes, int length)
{
    const auto code =
        std::uint16_t(length == 2 ? (std::uint8_t(bytes[0]) << 8) | std::uint8_t(bytes[1]) : std::uint8_t(bytes[0]));
    std::unordered_map<std::uint16_t, int>& widths = widths_[font];
    const auto known = widths.find(code);
    if (known != widths.end())
        return known->second;
    const HPDF_TextWidth w = Hpdf().HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(bytes), HPDF_UINT(length));
    forgetError();
    widths[code] = int(w.width);
    return int(w.width);
}

// A text on its way to the page: the band it is set in, in points; its characters, each in the
// face that draws it; the glyphs and bytes that show them, and the font they are set in.
struct PdfWriter::TextSetting {
    float left = 0, right = 0, top = 0, bottom = 0;
    float fontPts = 0;
    bool bold = false, italic = false;
    UnicodeString family;
    // The characters drawn (control characters as blanks, line breaks kept), with the text each
    // stands for where that is not the character itself (empty when no character differs), and
    // the face that draws each.
    std::vector<char32_t> shown;
    std::vector<UnicodeString> standsFor;
    std::vector<UnicodeString> faceOfGlyph;
    // The characters of each face, and the subsets that show them; the family's own, or null
    // when the text goes to libharu's own fonts.
    std::map<UnicodeString, std::vector<char32_t>> byFace;
    std::map<UnicodeString, const PdfEmbeddedFace*> fontOfFace;
    const PdfEmbeddedFace* embedded = nullptr;
    HPDF_Font font = nullptr;
    QByteArray bytes;
    std::vector<Glyph> glyphs;
    long long width = 0;  // thousandths of the font size
    std::vector<TextLine> lines;

    double toPoints() const { return fontPts / 1000.0; }
};

bool PdfWriter::DrawText(const TRect& r, const UnicodeString& fontName, double fontSize, std::uint8_t alignment,
                         bool centreVertically, const UnicodeString& text, double margin)
{
    if (!page_)
        return true;
    TextSetting t;
    // A text without a size, or of line breaks only, has nothing to show.
    if (!placeText(t, r, fontSize, centreVertically) || !chooseFaces(t, fontName, text) || !measureText(t, fontName, text))
        return true;
    noteShortfalls(t);
    font_ = t.font;
    // The margin goes inside both sides when the text is narrower than the band less both.
    if (t.right - t.left > float(t.width * t.toPoints() + 2 * margin)) {
        t.left = float(t.left + margin);
        t.right = float(t.right - margin);
    }
    t.lines = breakLines(t.glyphs, t.bytes, (t.right - t.left) / t.toPoints());
    showLines(t, alignment);
    return true;
}

void PdfWriter::noteShortfalls(const TextSetting& t)
{
    // Each shortfall under its reason and the key of its face (the name of a face of pictures).
    const auto note = [&](PdfLack lack, const UnicodeString& key, char32_t c) {
        const auto [entry, added] = shortfalls_.try_emplace({lack, key});
        PdfShortfall& s = entry->second;
        if (added) {
            s.Lack = lack;
            s.Face = lack == PdfLack::NoFace || lack == PdfLack::PictureFace ? key : faceName(key);
            if (const auto why = unembeddable_.find(key); why != unembeddable_.end())
                s.Reason = why->second;
        }
        const auto at = std::lower_bound(s.Characters.begin(), s.Characters.end(), c);
        if (c && (at == s.Characters.end() || *at != c))
            s.Characters.insert(at, c);
    };
    const auto lineBreak = [](char32_t c) { return c == U'\r' || c == U'\n'; };
    if (!t.embedded) {
        // Set in libharu's own fonts through code page 932, which writes what it lacks as "?".
        note(PdfLack::FontNotEmbedded, t.family, 0);
        for (const char32_t c : t.shown)
            if (!lineBreak(c) && c != U'?' && ToAnsi(QString::fromUcs4(&c, 1)) == "?")
                note(PdfLack::FontNotEmbedded, t.family, c);
        return;
    }
    for (size_t i = 0; i < t.shown.size(); ++i) {
        const char32_t c = t.shown[i];
        if (lineBreak(c))
            continue;
        const UnicodeString& face = t.faceOfGlyph[i];
        if (face != t.family && t.fontOfFace.at(face) == t.embedded) {
            note(PdfLack::FaceNotEmbedded, face, c);
            continue;
        }
        if (isMissingGlyphFace(face)) {
            const UnicodeString& pictures = noFace_.at(c);
            note(pictures.isEmpty() ? PdfLack::NoFace : PdfLack::PictureFace, pictures, c);
            continue;
        }
        if (const auto left = leftOut_.find(face); left != leftOut_.end() && left->second.count(c))
            note(PdfLack::GlyphNotHeld, face, c);
    }
}

bool PdfWriter::placeText(TextSetting& t, const TRect& r, double fontSize, bool centreVertically) const
{
    t.left = mapX(r.Left);
    t.right = mapX(r.Right);
    const float rectTop = mapY(r.Top), rectBottom = mapY(r.Bottom);
    const float size = float(std::fabs(fontSize));
    t.fontPts = float(mapY(0) - mapY(size));
    if (!(t.fontPts > 0))
        return false;
    t.fontPts = std::min(t.fontPts, LargestFontSize);
    t.top = rectTop;
    t.bottom = rectBottom;
    if (centreVertically && rectTop - rectBottom > t.fontPts) {
        const float d = float(((rectTop - rectBottom) - t.fontPts) * 0.5);
        t.top = float(rectTop - d);
        t.bottom = float(rectBottom + d);
    }
    return true;
}

bool PdfWriter::chooseFaces(TextSetting& t, const UnicodeString& fontName, const UnicodeString& text)
{
    const QString style = fontName.section(QLatin1Char(','), 1);
    t.bold = style.contains(QLatin1String("Bold"));
    t.italic = style.contains(QLatin1String("Italic"));
    t.family = PdfFamilyOfFont(fontName);
    if (t.family.isEmpty())
        t.family = PdfFamilyOfFont(QStringLiteral("MS-PGothic"));
    drawnText(t.family, text, t.shown, t.standsFor);
    // Each character in the face that draws it: the family's own, or the face the family falls
    // back to for it (the family's when no installed face has it: its missing glyph, read back
    // as the character).
    t.faceOfGlyph.resize(t.shown.size());
    for (size_t i = 0; i < t.shown.size(); ++i) {
        char32_t& c = t.shown[i];
        if (c != U'\r' && c != U'\n') {
            c = shownCharacter(c);
            t.faceOfGlyph[i] = faceFor(t.family, c);
            t.byFace[t.faceOfGlyph[i]].push_back(c);
        }
    }
    if (t.byFace.empty())
        return false;
    t.embedded = embeddedFont(t.family, t.byFace[t.family]);
    for (const auto& [face, characters] : t.byFace) {
        const PdfEmbeddedFace* f = face == t.family ? t.embedded : embeddedFont(face, characters);
        // A face that cannot be embedded leaves its characters blank in the family's subset.
        t.fontOfFace[face] = f ? f : t.embedded;
    }
    return true;
}

bool PdfWriter::measureText(TextSetting& t, const UnicodeString& fontName, const UnicodeString& text)
{
    t.glyphs.reserve(t.shown.size());
    if (t.embedded) {
        // Two-byte codes of the embedded subsets; a line break as its own byte.
        t.font = t.embedded->First()->Font();
        t.bytes.reserve(qsizetype(2 * t.shown.size()));
        for (size_t i = 0; i < t.shown.size(); ++i) {
            const char32_t c = t.shown[i];
            const int start = int(t.bytes.size());
            if (c == U'\r' || c == U'\n') {
                t.bytes += char(c);
                t.glyphs.push_back({start, 1, 0, false, t.embedded->First()});
                continue;
            }
            const PdfEmbeddedFont* in = t.fontOfFace[t.faceOfGlyph[i]]->FontFor(c);
            in->AppendCode(c, t.bytes);
            const int w = in->Width(c);
            t.glyphs.push_back({start, 2, w, c == U' ', in});
            t.width += w;
        }
        return true;
    }
    // Shift-JIS for libharu's own fonts, each character measured once per font.
    t.font = fontNamed(fontName);
    if (!t.font)
        return false;
    t.bytes = ToAnsi(text);
    t.glyphs.reserve(size_t(t.bytes.size()));
    for (int i = 0; i < t.bytes.size();) {
        const int length = leadByte(std::uint8_t(t.bytes[i])) && i + 1 < t.bytes.size() ? 2 : 1;
        const int w = charWidth(t.font, t.bytes.constData() + i, length);
        t.glyphs.push_back({i, length, w, length == 1 && t.bytes[i] == ' ', nullptr});
        t.width += w;
        i += length;
    }
    return true;
}

void PdfWriter::showLines(const TextSetting& t, std::uint8_t alignment)
{
    // Lines sit as libharu's text rectangle puts them: the first glyph top at the band's top,
    // one font height apart, and only lines whose descent stays above the band's bottom (the
    // first one always).
    // An embedded face is spaced by its ascent and descent, as the screen and the printer space
    // it; libharu's own fonts by their bounding box.
    HPDF_Box box = Hpdf().HPDF_Font_GetBBox(t.font);
    if (t.embedded) {
        box.top = float(t.embedded->First()->Ascent());
        box.bottom = float(t.embedded->First()->Descent());
    }
    forgetError();
    const float leading = float((box.top - box.bottom) / 1000 * t.fontPts);
    const float firstBaseline = float(t.top - box.top / 1000 * t.fontPts);
    const float lowest = float(t.bottom - box.bottom / 1000 * t.fontPts);
    // A face without bold or italic of its own gets them drawn: the outline stroked as well as
    // filled, and the glyphs slanted; the state goes back when the text ends.
    const bool outlined = t.embedded && t.bold;
    const bool slanted = t.embedded && t.italic;
    if (outlined || slanted)
        Hpdf().HPDF_Page_GSave(page_);
    Hpdf().HPDF_Page_BeginText(page_);
    // The screen and paper thicken a bold outline to the right and upwards, its left and bottom
    // edges staying where the regular glyph has them; the stroke thickens every side by half its
    // width, so the text moves by as much to keep those edges where paper has them.
    float boldShift = 0;
    if (outlined) {
        Hpdf().HPDF_Page_SetTextRenderingMode(page_, HPDF_FILL_THEN_STROKE);
        Hpdf().HPDF_Page_SetLineWidth(page_, t.fontPts * BoldStroke);
        boldShift = t.fontPts * BoldStroke / 2;
    }
    forgetError();
    HPDF_Font shownFont = nullptr;
    for (size_t n = 0; n < t.lines.size(); ++n) {
        const float baseline = float(firstBaseline - float(n) * leading);
        if (n > 0 && baseline < lowest)
            break;
        const TextLine& line = t.lines[n];
        if (line.to <= line.from)
            continue;
        const float width = float(line.width * t.toPoints());
        float x = t.left;
        if (alignment == AlignRight)
            x = float(t.right - width);
        else if (alignment == AlignCentre)
            x = float(t.left + (t.right - t.left - width) / 2);
        // Runs of one font each, one after the other along the line.
        for (int from = line.from; from < line.to;) {
            int to = from + 1;
            long long runWidth = t.glyphs[size_t(from)].width;
            while (to < line.to && t.glyphs[size_t(to)].font == t.glyphs[size_t(from)].font)
                runWidth += t.glyphs[size_t(to++)].width;
            showRun(t, from, to, shownFont, x + boldShift, baseline + boldShift, slanted);
            x = float(x + runWidth * t.toPoints());
            from = to;
        }
    }
    Hpdf().HPDF_Page_EndText(page_);
    if (outlined || slanted)
        Hpdf().HPDF_Page_GRestore(page_);
    forgetError();
}

void PdfWriter::showRun(const TextSetting& t, int from, int to, HPDF_Font& shownFont, float x, float baseline, bool slanted)
{
    const Glyph& first = t.glyphs[size_t(from)];
    const Glyph& last = t.glyphs[size_t(to - 1)];
    const QByteArray piece = t.bytes.mid(first.start, last.start + last.length - first.start);
    // The font is set once for each change of font within the text.
    HPDF_Font runFont = first.font ? first.font->Font() : t.font;
    if (runFont != shownFont) {
        Hpdf().HPDF_Page_SetFontAndSize(page_, runFont, t.fontPts);
        shownFont = runFont;
    }
    Hpdf().HPDF_Page_SetTextMatrix(page_, 1, 0, slanted ? ItalicSlant : 0, 1, x, baseline);
    // A run whose glyphs stand for other text (a composed character, a joiner drawn as nothing)
    // copies out as that text.
    const UnicodeString actual = t.embedded ? actualText(t.shown, t.standsFor, from, to) : UnicodeString();
    if (!actual.isEmpty())
        writeContent(page_, "/Span << /ActualText " + pdfTextHex(actual) + " >> BDC\n");
    Hpdf().HPDF_Page_ShowText(page_, piece.constData());
    if (!actual.isEmpty())
        writeContent(page_, "EMC\n");
    forgetError();
}

bool PdfWriter::loadBitmap(TBitmap& bitmap, const UnicodeString& bitmapFile)
{
    try {
        bitmap.LoadFromFile(bitmapFile);
    } catch (const Exception&) {
        lastError_ = QStringLiteral("画像ファイル[%1]を読み込めません").arg(bitmapFile);
        return false;
    }
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        lastError_ = QStringLiteral("画像ファイル[%1]は空です").arg(bitmapFile);
        return false;
    }
    return true;
}

HPDF_Image PdfWriter::LoadImageAsJpeg(const UnicodeString& bitmapFile)
{
    if (!document_)
        return nullptr;
    TBitmap bitmap;
    if (!loadBitmap(bitmap, bitmapFile))
        return nullptr;
    QByteArray jpeg;
    try {
        TJPEGImage image;
        image.Assign(&bitmap);
        jpeg = image.SaveToBytes();
    } catch (const Exception&) {
        lastError_ = NotJpeg;
        return nullptr;
    }
    HPDF_Image image = Hpdf().HPDF_LoadJpegImageFromMem(document_, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
                                                 HPDF_UINT(jpeg.size()));
    if (!image) {
        forgetError();
        lastError_ = QStringLiteral("画像ファイル[%1]をPDFに入れられません").arg(bitmapFile);
    }
    return image;
}

bool PdfWriter::drawJpeg(const TRect& r, const QByteArray& jpeg, unsigned percentage)
{
    HPDF_Image image = Hpdf().HPDF_LoadJpegImageFromMem(document_, reinterpret_cast<const HPDF_BYTE*>(jpeg.constData()),
                                                 HPDF_UINT(jpeg.size()));
    if (!image) {
        forgetError();
        lastError_ = QStringLiteral("画像をPDFに入れられません");
        return false;
    }
    const unsigned iw = Hpdf().HPDF_Image_GetWidth(image);
    const unsigned ih = Hpdf().HPDF_Image_GetHeight(image);
    const unsigned dw = iw * percentage / 100;
    const unsigned dh = ih * percentage / 100;
    // Sizes and offsets are kept to the fraction of a point, as paper keeps them to the printer's
    // pixel: whole points would move a logo by up to a point and a half from where paper puts it.
    const double w = pageWidth_ * double(dw) / sourceWidth_;
    const double h = double(mapY(0)) - double(mapY(dh));
    const double rw = double(mapX(r.Right)) - double(mapX(r.Left));
    const double rh = double(mapY(r.Top)) - double(mapY(r.Bottom));
    const float px = float(double(mapX(r.Left)) + (rw - w) / 2);
    const float py = float(double(mapY(r.Bottom)) + (rh - h) / 2);
    // Nothing of the picture is drawn outside its box: a stamp larger than its box would cover
    // the texts around it.
    const float boxLeft = mapX(r.Left), boxBottom = mapY(r.Bottom);
    Hpdf().HPDF_Page_GSave(page_);
    Hpdf().HPDF_Page_Rectangle(page_, boxLeft, boxBottom, float(mapX(r.Right) - boxLeft), float(mapY(r.Top) - boxBottom));
    Hpdf().HPDF_Page_Clip(page_);
    Hpdf().HPDF_Page_EndPath(page_);
    Hpdf().HPDF_Page_DrawImage(page_, image, px, py, float(w), float(h));
    Hpdf().HPDF_Page_GRestore(page_);
    forgetError();
    return true;
}

bool PdfWriter::DrawImage(const TRect& r, const UnicodeString& bitmapFile, unsigned percentage)
{
    if (!page_ || !(sourceWidth_ > 0))
        return false;
    TBitmap bitmap;
    if (!loadBitmap(bitmap, bitmapFile))
        return false;
    return DrawPicture(r, &bitmap, percentage);
}

bool PdfWriter::DrawPicture(const TRect& r, const TGraphic* picture, unsigned percentage)
{
    if (!page_ || !(sourceWidth_ > 0) || !picture || picture->Empty()) {
        lastError_ = QStringLiteral("描く画像がありません");
        return false;
    }
    QByteArray jpeg;
    try {
        TJPEGImage image;
        if (dynamic_cast<const TJPEGImage*>(picture) || dynamic_cast<const TBitmap*>(picture)) {
            image.Assign(picture);
        } else {
            // Metafiles and other kinds are drawn into a bitmap first.
            TBitmap raster;
            raster.SetImage(picture->ImageForDrawing());
            image.Assign(&raster);
        }
        jpeg = image.SaveToBytes();
    } catch (const Exception&) {
        lastError_ = NotJpeg;
        return false;
    }
    return drawJpeg(r, jpeg, percentage);
}

bool PdfWriter::SaveToFile(const UnicodeString& fileName)
{
    if (!document_)
        return false;
    if (pages_ == 0) {
        lastError_ = QStringLiteral("ページがありません");
        return false;
    }
    forgetError();
    if (Hpdf().HPDF_SaveToStream(document_) != HPDF_OK) {
        forgetError();
        lastError_ = DocumentNotMade;
        return false;
    }
    QByteArray bytes(qsizetype(Hpdf().HPDF_GetStreamSize(document_)), Qt::Uninitialized);
    HPDF_UINT32 read = HPDF_UINT32(bytes.size());
    Hpdf().HPDF_ResetStream(document_);
    const HPDF_STATUS status = Hpdf().HPDF_ReadFromStream(document_, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &read);
    forgetError();
    if ((status != HPDF_OK && status != HPDF_STREAM_EOF) || read != HPDF_UINT32(bytes.size())) {
        lastError_ = DocumentNotMade;
        return false;
    }
    const QByteArray path = QFile::encodeName(fileName);
    // The replacement refuses a pipe or a device in the file's place, in words of its own.
    struct stat there {};
    if (::stat(path.constData(), &there) == 0 && !S_ISREG(there.st_mode) && !S_ISDIR(there.st_mode)) {
        lastError_ = QStringLiteral("名前付きパイプやデバイスなど、通常のファイルでないものがあります");
        return false;
    }
    std::string reason;
    if (!ReplaceFileContents(path.toStdString(), bytes.constData(), size_t(bytes.size()), &reason)) {
        lastError_ = QString::fromLocal8Bit(reason);
        return false;
    }
    return true;
}
