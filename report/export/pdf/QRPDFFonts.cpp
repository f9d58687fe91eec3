#include "report/export/pdf/QRPDFFonts.h"

#include "report/export/pdf/PdfBuffer.h"
#include "report/export/pdf/PdfConst.h"
#include "report/export/pdf/QRPDFFilter.h"

#include "report/device/QRPrinter.h"

#include "platform/graphics/DrawnCharacters.h"
#include "platform/graphics/FontData.h"
#include "platform/graphics/OutlineFont.h"
#include "platform/rtl/CodePageConvert.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

const char* const kBaseFamilies[] = {"Courier", "Helvetica", "Times", "Symbol", "ZapfDingbats"};

// The width of a CID the document gives no width of its own (/DW), in thousandths of an em.
constexpr int kDefaultCidWidth = 1000;

// Characters whose CIDs a collection's Unicode CMap gives in a run: the widths the font sends.
struct CidRange {
    int cid;
    char32_t first;
    int count;
};

// A double-byte code page's character collection, reached through its predefined Unicode CMap:
// the texts go as UTF-16, so every character keeps its identity (the code page's own CMaps put
// the yen sign on the backslash's byte) and characters the code page lacks still have a code.
struct CidCollection {
    UINT codePage;
    const char* cmap;
    const char* ordering;
    int supplement;
    std::vector<CidRange> widthRanges;
};

const CidCollection& collectionOf(UINT codePage)
{
    static const CidCollection collections[] = {
        {932, "UniJIS-UTF16-H", "Japan1", 6,
         {{1, 0x20, 60}, {61, 0xA5, 1}, {62, 0x5D, 31}, {94, 0x7D, 1}, {97, 0x5C, 1}, {99, 0x7C, 1}, {100, 0x7E, 1},
          {327, 0xFF61, 63}}},
        {936, "UniGB-UTF16-H", "GB1", 5, {{1, 0x20, 95}}},
        {950, "UniCNS-UTF16-H", "CNS1", 6, {{1, 0x20, 95}}},
    };
    for (const CidCollection& c : collections) {
        if (c.codePage == codePage || (codePage == CP_OEMCP && c.codePage == 932))
            return c;
    }
    return collections[0];
}

// The code page's byte for the character when it stands for it and it alone; else empty.
QByteArray exactSingleByte(char32_t c, UINT codePage)
{
    const QByteArray bytes = UnicodeToCodePage(QString::fromUcs4(&c, 1), codePage);
    if (c < 0x80 && !CodePageKnown(codePage))
        return bytes;
    if (bytes.size() != 1 || (bytes == "?" && c != u'?') || c > 0xFFFF)
        return {};
    return CodePageByteToUnicode(codePage, static_cast<unsigned char>(bytes[0])) == c ? bytes : QByteArray();
}

// The frame of a CMap stream around its mappings.
QByteArray cmapStream(const QByteArray& body)
{
    return "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\r\n"
           "/CMapName /Adobe-Identity-UCS def\r\n/CMapType 2 def\r\n" +
           body + "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
}

// Mapping lines in blocks of at most 100, as a CMap allows.
QByteArray blocks(const std::vector<QByteArray>& lines, const char* begin, const char* end)
{
    QByteArray out;
    for (size_t at = 0; at < lines.size(); at += 100) {
        const size_t stop = std::min(lines.size(), at + 100);
        out += PdfFormat("%d %s\r\n", int(stop - at), begin);
        for (size_t k = at; k < stop; ++k)
            out += lines[k] + "\r\n";
        out += QByteArray(end) + "\r\n";
    }
    return out;
}

// Whether each ASCII character is its own byte in the code page, once per code page.
const std::array<bool, 128>& asciiAsItself(UINT codePage)
{
    thread_local std::unordered_map<UINT, std::array<bool, 128>> known;
    auto found = known.find(codePage);
    if (found == known.end()) {
        std::array<bool, 128> same{};
        for (int c = 0; c < 128; ++c)
            same[size_t(c)] = UnicodeToCodePage(QString(QChar(char16_t(c))), codePage) == QByteArray(1, char(c));
        found = known.emplace(codePage, same).first;
    }
    return found->second;
}

// UTF-16 unit i of text held in host order at any address.
inline char16_t unitAt(const char* text, qsizetype i)
{
    char16_t u;
    std::memcpy(&u, text + 2 * i, sizeof u);
    return u;
}

// The code point at unit i (a surrogate pair joined, a lone surrogate as U+FFFD), moving i past it.
inline char32_t nextCodePoint(const char* text, qsizetype length, qsizetype& i)
{
    const char16_t u = unitAt(text, i++);
    if (u < 0xD800 || u > 0xDFFF)
        return u;
    if (u <= 0xDBFF && i < length) {
        const char16_t low = unitAt(text, i);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
        }
    }
    return 0xFFFD;
}

QByteArray utf16Hex(char32_t c)
{
    if (c < 0x10000)
        return PdfFormat("%04X", unsigned(c));
    const char32_t v = c - 0x10000;
    return PdfFormat("%04X%04X", unsigned(0xD800 + (v >> 10)), unsigned(0xDC00 + (v & 0x3FF)));
}

} // namespace

std::function<bool(char32_t)> PDFCharacterDrawable(const UnicodeString& Face)
{
    return [Face](char32_t c) { return !FontFileForCharacter(Face, c).FileName.isEmpty(); };
}

bool PDFTextHoldsInSingleBytes(const UnicodeString& text, UINT codePage)
{
    // Whether the printable ASCII characters stand for themselves, once per code page: most
    // texts are made of them, and the list road asks for every text.
    thread_local std::unordered_map<UINT, bool> asciiExact;
    auto known = asciiExact.find(codePage);
    if (known == asciiExact.end()) {
        bool exact = true;
        for (char32_t c = 0x20; c < 0x7F && exact; ++c)
            exact = !exactSingleByte(c, codePage).isEmpty();
        known = asciiExact.emplace(codePage, exact).first;
    }
    for (const uint c : text.toUcs4()) {
        if (known->second && c >= 0x20 && c < 0x7F)
            continue;
        // A character drawn as nothing (a soft hyphen) is not drawn through a byte.
        if (IsDefaultIgnorable(char32_t(c)) || exactSingleByte(char32_t(c), codePage).isEmpty())
            return false;
    }
    return true;
}

UnicodeString QRPDFFontKey(const UnicodeString& Face, bool Bold, bool Italic, int Charset)
{
    const UnicodeString face = Face.trimmed();
    UnicodeString style;
    if (Bold)
        style += QLatin1Char('B');
    if (Italic)
        style += QLatin1Char('I');
    UnicodeString pdfName = face;
    pdfName.remove(QLatin1Char(' '));
    if (Bold || Italic)
        pdfName += QLatin1Char(',') + UnicodeString(Bold ? "Bold" : "") + UnicodeString(Italic ? "Italic" : "");
    return face + QLatin1Char('\t') + style + QLatin1Char('\t') + QString::number(Charset) + QLatin1Char('\t') + pdfName;
}

UnicodeString ResolveBaseFontName(const TStringList& Substitutions, const UnicodeString& Face, const UnicodeString& Style)
{
    UnicodeString family = QStringLiteral("Courier");
    for (int i = 0; i < Substitutions.Count(); ++i) {
        const UnicodeString entry = Substitutions[i];
        if (!entry.startsWith(Face, Qt::CaseInsensitive))
            continue;
        const int colon = entry.indexOf(QLatin1Char(':'));
        UnicodeString mapped = colon < 0 ? UnicodeString() : entry.mid(colon + 1);
        const int dash = mapped.indexOf(QLatin1Char('-'));
        if (dash >= 0)
            mapped = mapped.left(dash);
        family = mapped.isEmpty() ? QStringLiteral("Courier") : mapped;
        break;
    }
    UnicodeString base = QStringLiteral("Courier");
    for (const char* known : kBaseFamilies) {
        if (family.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            base = QString::fromLatin1(known);
    }
    const bool bold = Style.contains(QLatin1Char('B'));
    const bool italic = Style.contains(QLatin1Char('I'));
    if (bold || italic) {
        base += QLatin1Char('-');
        if (bold)
            base += QStringLiteral("Bold");
        if (italic)
            base += (base.startsWith(QLatin1String("Helvetica")) || base.startsWith(QLatin1String("Courier")))
                        ? QStringLiteral("Oblique")
                        : QStringLiteral("Italic");
    }
    return base;
}

UINT CharsetCodePage(int Charset)
{
    // The texts are drawn through this program's own conversions: a page they lack is 1252.
    const UINT page = CharsetToCodePage(Charset);
    return CodePageKnown(page) ? page : 1252;
}

TPDFFontWriter::TPDFFontWriter(TQRPDFDocumentFilter& Filter) : filter_(Filter) {}

TPDFFontWriter::~TPDFFontWriter() = default;

void TPDFFontWriter::Plan(int FirstObject)
{
    next_ = FirstObject;
    const int count = filter_.FReportFonts.Count();
    fonts_.clear();
    fonts_.resize(size_t(count));
    for (int n = 0; n < count; ++n) {
        Font& font = fonts_[size_t(n)];
        font.fields = filter_.FReportFonts[n].split(QLatin1Char('\t'));
        while (font.fields.size() < 4)
            font.fields.append(UnicodeString());
        font.bold = font.fields[1].contains(QLatin1Char('B'));
        font.italic = font.fields[1].contains(QLatin1Char('I'));
        font.charset = font.fields[2].toInt();
        font.codePage = CharsetCodePage(font.charset);
        font.firstObject = next_;
        if (filter_.FontHandling == fhSubstitute) {
            font.kind = Type1;
            font.codePage = 1252;
            font.asciiAsItself = asciiAsItself(font.codePage);
            next_ += 1;
            continue;
        }
        try {
            font.data = TFontData::Load(font.fields[0], font.bold, font.italic, font.charset);
        } catch (const EFontDataError& e) {
            throw EQRError(e.Message);
        }
        bool listed = false;
        for (int i = 0; i < filter_.FEmbedFonts.Count(); ++i)
            listed = listed || filter_.FEmbedFonts[i].compare(font.fields[3], Qt::CaseInsensitive) == 0;
        font.embed = (listed || filter_.FontHandling == fhAutoEmbed) && font.data->Embeddable();
        // A font whose texts its one-byte encoding cannot hold, each character on a byte of its
        // own, is drawn by character: through its glyphs when embedded, else through the CIDs of
        // its code page's collection (the Japanese one for a code page without such a collection).
        bool oneByte = true;
        if (!filter_.FCustomEncodings.KeyExists(font.fields[3]))
            oneByte = filter_.TextsFitSingleBytes(n);
        font.kind = oneByte ? TrueType : (font.embed ? CIDIdentity : CIDCodePage);
        if (font.kind == CIDCodePage && !IsDoubleByteCodePage(font.codePage))
            font.codePage = 932;
        if (font.kind == TrueType)
            font.asciiAsItself = asciiAsItself(font.codePage);

        const UnicodeString custom = filter_.FCustomWidths.Value(font.fields[3]);
        if (!custom.isEmpty() && font.kind == TrueType) {
            QStringList parts;
            for (const QString& part : custom.split(QLatin1Char(' '))) {
                if (!part.trimmed().isEmpty())
                    parts.append(part.trimmed());
            }
            if (parts.size() < 256)
                throw EQRError(QStringLiteral("Not enough Custom widths (%1 < 256) for font \"%2\"  ")
                                   .arg(parts.size())
                                   .arg(filter_.FReportFonts[n]));
            for (int i = 0; i < 256; ++i)
                font.widths.push_back(parts[i].toInt());
        } else {
            for (int c = 0; c < 256; ++c) {
                const char16_t ch = CodePageByteToUnicode(font.codePage, static_cast<unsigned char>(c));
                font.widths.push_back(ch ? font.data->CharWidth(ch) : font.data->GlyphWidth(0));
            }
        }
        next_ += font.embed ? 4 : 2;
    }
    // The characters of the Type 0 fonts, and of the standard fonts whose texts may hold one
    // their encoding lacks, gathered in one pass over the pages.
    std::vector<bool> wanted(fonts_.size());
    for (size_t n = 0; n < fonts_.size(); ++n) {
        const Font& font = fonts_[n];
        wanted[n] = font.kind == CIDCodePage || font.kind == CIDIdentity ||
                    (font.kind == Type1 && (!filter_.TextsFitSingleBytes(int(n)) || CharsetCodePage(font.charset) != 1252));
    }
    const std::vector<std::set<char32_t>> characters = filter_.CharactersOfFonts(wanted);
    for (size_t n = 0; n < fonts_.size(); ++n) {
        if (fonts_[n].kind == CIDCodePage)
            fonts_[n].usedCodes = characters[n];
    }
    // The ToUnicode streams (and the glyph maps) follow the information and procedure set
    // objects: what they hold is known once the pages' strings are made.
    int toUnicode = next_ + 2;
    for (Font& font : fonts_) {
        if (font.kind == Type1 || font.kind == TrueType)
            continue;
        font.toUnicodeObject = toUnicode++;
        if (font.kind == CIDIdentity)
            ++toUnicode;
    }
    planFallbacks(characters);
    for (Fallback& fallback : fallbacks_) {
        fallback.firstObject = toUnicode;
        toUnicode += 4;
    }
}

bool TPDFFontWriter::describedWidth(const Font& font, char32_t c) const
{
    for (const CidRange& range : collectionOf(font.codePage).widthRanges) {
        if (c >= range.first && c < range.first + char32_t(range.count))
            return true;
    }
    // East Asian characters, from the CJK radicals on, are drawn at the full em by every reader's
    // substitute, as the collection describes them.
    return c >= 0x2E80 || font.data->CharWidth(c) == kDefaultCidWidth;
}

void TPDFFontWriter::planFallbacks(const std::vector<std::set<char32_t>>& characters)
{
    std::map<QString, size_t> byFile;
    for (int n = 0; n < int(fonts_.size()); ++n) {
        const Font& font = fonts_[size_t(n)];
        if (font.kind == TrueType)
            continue;
        for (const char32_t c : characters[size_t(n)]) {
            if (c < 0x20)
                continue;
            TFontFileRef file;
            if (font.kind == Type1) {
                // A standard font draws what its one-byte encoding holds.
                if (!exactSingleByte(c, font.codePage).isEmpty())
                    continue;
                file = FontFileForCharacter(font.fields[0], c);
            } else if (font.data->GlyphIndex(c) == 0) {
                file = FontFileForCharacter(font.fields[0], c);
            } else if (font.kind == CIDCodePage && !describedWidth(font, c)) {
                // A reader draws a described font's character at the width the document gives
                // its CID; outside the collection's table that is the full em, which would spread
                // a proportional Western letter: such characters come from the face's own outlines.
                file = font.data->File();
            } else {
                continue;
            }
            if (file.FileName.isEmpty())
                continue;
            const QString key = file.FileName + QLatin1Char('#') + QString::number(file.FaceIndex);
            auto found = byFile.find(key);
            if (found == byFile.end()) {
                found = byFile.emplace(key, fallbacks_.size()).first;
                fallbacks_.push_back({file, {}, {}, {}, {}, 0});
            }
            Fallback& fallback = fallbacks_[found->second];
            if (!fallback.glyphOf.count(c)) {
                fallback.characters.push_back(c);
                fallback.glyphOf[c] = unsigned(fallback.characters.size());
            }
            fonts_[size_t(n)].fallbackOf[c] = int(found->second);
        }
    }
    for (Fallback& fallback : fallbacks_) {
        // Each character reached in the font's map through itself, or past the plane through a
        // private-use code none of the others is.
        std::set<char32_t> taken(fallback.characters.begin(), fallback.characters.end());
        std::vector<char16_t> codes;
        char32_t spare = 0xF8FF;
        for (const char32_t c : fallback.characters) {
            if (c <= 0xFFFF && (c < 0xD800 || c > 0xDFFF)) {
                codes.push_back(char16_t(c));
                continue;
            }
            while (spare > 0xE000 && taken.count(spare))
                --spare;
            taken.insert(spare);
            codes.push_back(char16_t(spare));
        }
        fallback.bytes = BuildOutlineFont(fallback.file, fallback.characters, codes);
        std::shared_ptr<const TFontData> data;
        try {
            data = std::make_shared<const TFontData>(QStringLiteral("fallback"), fallback.file);
        } catch (const EFontDataError&) {
            fallback.bytes.clear();
        }
        for (const char32_t c : fallback.characters)
            fallback.widths.push_back(data ? data->CharWidth(c) : 1000);
    }
    // A face that could not be made draws nothing: its characters stay with their own fonts.
    for (Font& font : fonts_) {
        for (auto it = font.fallbackOf.begin(); it != font.fallbackOf.end();) {
            if (fallbacks_[size_t(it->second)].bytes.isEmpty())
                it = font.fallbackOf.erase(it);
            else
                ++it;
        }
    }
}

QByteArray TPDFFontWriter::FallbackName(int k)
{
    return PdfFormat("/FB%-2.2d", k);
}

void TPDFFontWriter::WriteFallbacks(const ObjectFn& object, const LineFn& line, const LineFn& raw)
{
    for (int k = 0; k < int(fallbacks_.size()); ++k) {
        const Fallback& f = fallbacks_[size_t(k)];
        const int N = f.firstObject;
        const QByteArray name = PdfName(QStringLiteral("Fallback%1").arg(k));
        QByteArray w = "/W [ ";
        for (size_t i = 0; i < f.characters.size(); ++i)
            w += PdfFormat("%d [ %d ] ", int(i + 1), f.widths[i]);
        w += "]";
        object(N);
        line("<<");
        line("/Type /Font");
        line("/Subtype /Type0");
        line("/BaseFont " + name);
        line("/Encoding /Identity-H");
        line("/DescendantFonts [ << /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
             " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity" +
             PdfFormat(" /FontDescriptor %d 0 R /DW 1000 ", N + 1) + w + " >> ]");
        line(PdfFormat("/ToUnicode %d 0 R", N + 3));
        line(">>");
        line("endobj");
        object(N + 1);
        line("<<");
        line("/Type /FontDescriptor");
        line("/Ascent 880");
        line("/Descent -120");
        line("/Flags 4");
        line("/FontBBox [ 0 -120 1000 880 ]");
        line("/FontName " + name);
        line("/ItalicAngle 0");
        line(PdfFormat("/FontFile2 %d 0 R", N + 2));
        line(">>");
        line("endobj");
        object(N + 2);
        line(PdfFormat("<< /Length %lld /Length1 %lld >>", static_cast<long long>(f.bytes.size()),
                       static_cast<long long>(f.bytes.size())));
        line("stream");
        raw(f.bytes);
        line("\r\nendstream");
        line("endobj");
        std::vector<QByteArray> lines;
        for (size_t i = 0; i < f.characters.size(); ++i)
            lines.push_back(PdfFormat("<%04X> <", unsigned(i + 1)) + utf16Hex(f.characters[i]) + ">");
        const QByteArray map =
            cmapStream("1 begincodespacerange\r\n<0000> <FFFF>\r\nendcodespacerange\r\n" +
                       blocks(lines, "beginbfchar", "endbfchar"));
        object(N + 3);
        line(PdfFormat("<< /Length %lld >>", static_cast<long long>(map.size())));
        line("stream");
        raw(map);
        raw("\r\n");
        line("endstream");
        line("endobj");
    }
}

int TPDFFontWriter::FirstObject(int n) const
{
    return fonts_[size_t(n)].firstObject;
}

void TPDFFontWriter::appendSingleBytes(TPdfBuffer& out, const Font& font, const char* text, qsizetype length)
{
    // Most texts are ASCII characters the code page keeps as their bytes: escaped as they come.
    bool asItself = true;
    for (qsizetype i = 0; i < length && asItself; ++i) {
        const char16_t u = unitAt(text, i);
        asItself = u < 0x80 && font.asciiAsItself[u];
    }
    if (!asItself) {
        UnicodeString string(length, Qt::Uninitialized);
        std::memcpy(string.data(), text, size_t(2 * length));
        const QByteArray bytes = UnicodeToCodePage(string, font.codePage);
        AppendPdfLiteral(out, bytes.constData(), bytes.size());
        return;
    }
    char* const start = out.Room(4 * length + 2);
    char* p = start;
    *p++ = '(';
    for (qsizetype i = 0; i < length; ++i)
        p = PdfEscapedByte(p, static_cast<unsigned char>(unitAt(text, i)));
    *p++ = ')';
    out.Advance(p - start);
}

void TPDFFontWriter::AppendString(TPdfBuffer& Out, int n, int Size, const char* Text, qsizetype Length)
{
    Font& font = fonts_[size_t(n)];
    const bool oneByte = font.kind == Type1 || font.kind == TrueType;
    if (oneByte && font.fallbackOf.empty() && !NeedsDrawnCharacters(Text, Length)) {
        appendSingleBytes(Out, font, Text, Length);
        return;
    }
    // Runs of the font's own characters and of those a face fallen back to draws (-1: the
    // font's own), shown one after the other: each string moves the text on by its advances.
    // The operand begins and ends in font n, as the operators around it expect.
    const auto switchTo = [&](int face) {
        Out.Append(") Tj ");
        Out.Append(face >= 0 ? FallbackName(face) : PdfFormat("/F%-2.2d", n));
        Out.Append(' ');
        Out.AppendNumber(Size);
        Out.Append(" Tf (");
    };
    // A text holding combining marks or characters drawn as nothing draws the characters the
    // screen shows (a composed が, no mark for a joiner) and copies out as it is held.
    std::vector<TDrawnCharacter> drawn;
    UnicodeString held;
    bool actual = false;
    if (NeedsDrawnCharacters(Text, Length)) {
        held = UnicodeString(Length, Qt::Uninitialized);
        std::memcpy(held.data(), Text, size_t(2 * Length));
        drawn = DrawnCharacters(held, PDFCharacterDrawable(font.fields[0]));
        for (const TDrawnCharacter& d : drawn)
            actual = actual || !d.Drawn || held.mid(d.From, d.Length) != QString::fromUcs4(&d.Drawn, 1);
    }
    // A one-byte font draws nothing for a character neither its encoding nor a face fallen back
    // to has (no "?" that the text does not hold); the text copies out as held all the same.
    const auto ownByte = [&font](char32_t c) -> int {
        if (c < 0x80 && font.asciiAsItself[c])
            return int(c);
        const QByteArray byte = exactSingleByte(c, font.codePage);
        return byte.isEmpty() ? -1 : static_cast<unsigned char>(byte[0]);
    };
    if (oneByte && !actual) {
        qsizetype i = 0;
        while (!actual && i < Length) {
            const char32_t c = nextCodePoint(Text, Length, i);
            actual = ownByte(c) < 0 && !font.fallbackOf.count(c);
        }
    }
    if (actual) {
        if (held.isEmpty()) {
            held = UnicodeString(Length, Qt::Uninitialized);
            std::memcpy(held.data(), Text, size_t(2 * Length));
        }
        Out.Append("() Tj /Span << /ActualText <FEFF");
        for (const QChar u : held)
            Out.Append(PdfFormat("%04X", unsigned(u.unicode())));
        Out.Append("> >> BDC ");
    }
    // Each UTF-16 unit becomes at most two bytes, each escaped in at most four.
    qsizetype i = 0;
    size_t next = 0;
    char* start = Out.Room(8 * Length + 1);
    char* p = start;
    *p++ = '(';
    int face = -1;
    while (drawn.empty() ? i < Length : next < drawn.size()) {
        char32_t c;
        if (drawn.empty()) {
            c = nextCodePoint(Text, Length, i);
        } else {
            const TDrawnCharacter& d = drawn[next++];
            i = d.From + d.Length;
            c = d.Drawn;
            if (!c)
                continue;
        }
        unsigned code;
        int cFace = -1;
        if (!font.fallbackOf.empty()) {
            const auto fallback = font.fallbackOf.find(c);
            if (fallback != font.fallbackOf.end())
                cFace = fallback->second;
        }
        if (cFace != face) {
            Out.Advance(p - start);
            switchTo(cFace);
            face = cFace;
            start = p = Out.Room(8 * (Length - i) + 24);
        }
        if (face >= 0) {
            code = fallbacks_[size_t(face)].glyphOf.at(c);
        } else if (oneByte) {
            const int byte = ownByte(c);
            if (byte >= 0)
                p = PdfEscapedByte(p, static_cast<unsigned char>(byte));
            continue;
        } else {
            code = codeOf(font, c);  // leaves the buffer alone: p stays where it points
        }
        p = PdfEscapedByte(p, static_cast<unsigned char>((code >> 8) & 0xFF));
        p = PdfEscapedByte(p, static_cast<unsigned char>(code & 0xFF));
    }
    Out.Advance(p - start);
    if (face >= 0)
        switchTo(-1);
    Out.Append(')');
    if (actual)
        Out.Append(" Tj EMC ()");
}

std::uint16_t TPDFFontWriter::codeOf(Font& font, char32_t c)
{
    if (font.kind == CIDIdentity) {
        // Every character a CID of its own, so that the text read back names each character,
        // also two that share a glyph or that the face lacks (drawn as its missing glyph).
        if (c <= 0xFFFF && !font.cidOfBmp.empty() && font.cidOfBmp[c])
            return font.cidOfBmp[c];
        auto found = font.cidOf.find(c);
        if (found == font.cidOf.end()) {
            if (font.glyphOfCid.empty())
                font.glyphOfCid.push_back(0);
            if (font.glyphOfCid.size() > 0xFFFF)
                return 0;  // drawn and read as nothing
            found = font.cidOf.emplace(c, unsigned(font.glyphOfCid.size())).first;
            font.glyphOfCid.push_back(font.data->GlyphIndex(c));
        }
        if (c <= 0xFFFF) {
            if (font.cidOfBmp.empty())
                font.cidOfBmp.assign(0x10000, 0);
            font.cidOfBmp[c] = std::uint16_t(found->second);
        }
        return std::uint16_t(found->second);
    }
    // The collection's Unicode CMap takes the text as UTF-16. A character beyond 16 bits goes
    // on a private-use code the texts leave free: drawn as the missing glyph, read back as itself.
    char16_t code;
    if (c <= 0xFFFF) {
        code = char16_t(c);
    } else if (const auto spare = font.spareCodes.find(c); spare != font.spareCodes.end()) {
        code = spare->second;
    } else {
        // Taken from the top down: poppler misreads the code at the area's lower edge.
        char32_t free = 0xF8FF - char32_t(font.spareCodes.size());
        while (free > 0xE000 && font.usedCodes.count(free))
            --free;
        if (free <= 0xE000)
            return 0xFFFD;  // with no code of its own, it reads back as whatever the code stands for
        code = char16_t(free);
        font.usedCodes.insert(free);
        font.spareCodes.emplace(c, code);
    }
    // The first character drawn on a code is the one it reads back as.
    if (font.codesDrawn.empty())
        font.codesDrawn.assign(0x10000 / 64, 0);
    std::uint64_t& word = font.codesDrawn[code / 64];
    const std::uint64_t bit = std::uint64_t(1) << (code % 64);
    if (!(word & bit)) {
        word |= bit;
        if (c != code)
            font.codeStandsFor.emplace(code, c);
    }
    return code;
}

QByteArray TPDFFontWriter::toUnicodeCMap(const Font& font) const
{
    std::vector<QByteArray> lines;
    QByteArray codespace;
    if (font.kind == CIDIdentity) {
        codespace = "1 begincodespacerange\r\n<0000> <FFFF>\r\nendcodespacerange\r\n";
        for (const auto& [c, cid] : font.cidOf)
            lines.push_back(PdfFormat("<%04X> <", cid) + utf16Hex(c) + ">");
        std::sort(lines.begin(), lines.end());
    } else {
        codespace = "3 begincodespacerange\r\n<0000> <D7FF>\r\n<D800DC00> <DBFFDFFF>\r\n<E000> <FFFF>\r\n"
                    "endcodespacerange\r\n";
        for (size_t w = 0; w < font.codesDrawn.size(); ++w) {
            for (std::uint64_t bits = font.codesDrawn[w]; bits; bits &= bits - 1) {
                const auto code = char16_t(w * 64 + size_t(__builtin_ctzll(bits)));
                const auto standsFor = font.codeStandsFor.find(code);
                const char32_t c = standsFor == font.codeStandsFor.end() ? code : standsFor->second;
                lines.push_back(PdfFormat("<%04X> <", unsigned(code)) + utf16Hex(c) + ">");
            }
        }
    }
    return cmapStream(codespace + blocks(lines, "beginbfchar", "endbfchar"));
}

void TPDFFontWriter::WriteFonts(const ObjectFn& object, const LineFn& line, const LineFn& raw)
{
    for (int n = 0; n < int(fonts_.size()); ++n) {
        Font& font = fonts_[size_t(n)];
        switch (font.kind) {
        case Type1: writeType1(n, font, object, line); break;
        case TrueType: writeTrueType(n, font, object, line, raw); break;
        case CIDCodePage:
        case CIDIdentity: writeCID(n, font, object, line, raw); break;
        }
    }
}

void TPDFFontWriter::writeType1(int n, Font& font, const ObjectFn& object, const LineFn& line)
{
    object(font.firstObject);
    line("<<");
    line("/Type /Font");
    line("/Subtype /Type1");
    line(PdfFormat("/Name /F%-2.2d", n));
    line("/BaseFont " + PdfName(ResolveBaseFontName(filter_.FSubstitutedFonts, font.fields[0], font.fields[1])));
    line("/Encoding /WinAnsiEncoding");
    line(">>");
    line("endobj");
}

int TPDFFontWriter::flags(const Font& font) const
{
    if (font.kind != TrueType)
        return 4;
    switch (font.data->FamilyClass()) {
    case 0: return 4;
    case 8: return 32;
    case 10: return 40;
    case 12: return 4;
    default: return 34;
    }
}

QByteArray TPDFFontWriter::encodingText(const Font& font) const
{
    const UnicodeString custom = filter_.FCustomEncodings.Value(font.fields[3]);
    if (!custom.isEmpty())
        return " <</Type/Encoding /Differences [ " + custom.toLatin1() + " ]>>";
    if (!CodePageKnown(font.codePage))
        return "<</BaseEncoding /WinAnsiEncoding>>";
    QByteArray text = " <</Type/Encoding /Differences [ 2 ";
    for (int c = 2; c < 256; ++c) {
        const char16_t ch = CodePageByteToUnicode(font.codePage, static_cast<unsigned char>(c));
        text += ch ? "/" + GlyphNameOf(ch) : QByteArray("/.notdef");
    }
    text += "]>>";
    return text;
}

void TPDFFontWriter::writeTrueType(int n, Font& font, const ObjectFn& object, const LineFn& line, const LineFn& raw)
{
    const QByteArray baseFont = PdfName(font.fields[3]);
    object(font.firstObject);
    line("<<");
    line("/Type /Font");
    line("/Subtype /TrueType");
    line(PdfFormat("/Name /F%-2.2d", n));
    line("/BaseFont " + baseFont);
    line("/FirstChar 0");
    line("/LastChar 255");
    line("/Widths [ ");
    QByteArray widths;
    for (const int w : font.widths)
        widths += PdfFormat("%-d ", w);
    line(widths + " ]");
    line("/Encoding " + encodingText(font));
    line(PdfFormat("/FontDescriptor %d 0 R", font.firstObject + 1));
    line(">>");
    line("endobj");
    writeDescriptor(n, font, baseFont, object, line);
    if (font.embed)
        writeFontFile(font, object, line, raw);
}

void TPDFFontWriter::writeCID(int n, Font& font, const ObjectFn& object, const LineFn& line, const LineFn& raw)
{
    const QByteArray baseFont = PdfName(font.fields[3]);
    const CidCollection& collection = collectionOf(font.codePage);
    QByteArray w = "/W [ ";
    QByteArray descendant = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + baseFont;
    if (font.kind == CIDCodePage) {
        descendant += PdfFormat(" /CIDSystemInfo << /Registry (Adobe) /Ordering (%s) /Supplement %d >>",
                                collection.ordering, collection.supplement);
        for (const CidRange& range : collection.widthRanges) {
            w += PdfFormat("%d [ ", range.cid);
            for (int k = 0; k < range.count; ++k)
                w += PdfFormat("%d ", font.data->CharWidth(range.first + char32_t(k)));
            w += "] ";
        }
    } else {
        descendant += PdfFormat(" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap %d 0 R",
                                font.toUnicodeObject + 1);
        for (unsigned cid = 1; cid < font.glyphOfCid.size(); ++cid)
            w += PdfFormat("%u [ %d ] ", cid, font.data->GlyphWidth(font.glyphOfCid[cid]));
    }
    w += "]";
    descendant += PdfFormat(" /FontDescriptor %d 0 R /DW %d ", font.firstObject + 1, kDefaultCidWidth) + w + " >>";

    object(font.firstObject);
    line("<<");
    line("/Type /Font");
    line("/Subtype /Type0");
    line(PdfFormat("/Name /F%-2.2d", n));
    line("/BaseFont " + baseFont);
    line(font.kind == CIDIdentity ? QByteArray("/Encoding /Identity-H") : QByteArray("/Encoding /") + collection.cmap);
    line("/DescendantFonts [ " + descendant + " ]");
    line(PdfFormat("/ToUnicode %d 0 R", font.toUnicodeObject));
    line(">>");
    line("endobj");
    writeDescriptor(n, font, baseFont, object, line);
    if (font.embed)
        writeFontFile(font, object, line, raw);
}

void TPDFFontWriter::writeDescriptor(int, Font& font, const QByteArray& fontName, const ObjectFn& object, const LineFn& line)
{
    const std::array<int, 4> box = font.data->BBox();
    object(font.firstObject + 1);
    line("<<");
    line("/Type /FontDescriptor");
    line(PdfFormat("/Ascent %d", font.data->Ascent()));
    line(PdfFormat("/Descent %d", font.data->Descent()));
    line(PdfFormat("/Flags %d", flags(font)));
    line(PdfFormat("/FontBBox [ %-d %-d %-d %-d ]", box[0], box[1], box[2], box[3]));
    line("/FontName " + fontName);
    line(PdfFormat("/ItalicAngle %g", font.data->ItalicAngle()));
    if (font.embed)
        line(PdfFormat("/FontFile2 %d 0 R", font.firstObject + 2));
    line(">>");
    line("endobj");
}

void TPDFFontWriter::writeFontFile(Font& font, const ObjectFn& object, const LineFn& line, const LineFn& raw)
{
    const int N = font.firstObject;
    const QByteArray& bytes = font.data->FaceBytes();
    object(N + 2);
    line("<<");
    line(PdfFormat("/Length %d 0 R /Length1 %d 0 R ", N + 3, N + 3));
    line(">>");
    line("stream");
    raw(bytes);
    line("\r\nendstream");
    line("endobj");
    object(N + 3);
    line(PdfFormat("   %lld", static_cast<long long>(bytes.size())));
    line("endobj");
}

void TPDFFontWriter::WriteToUnicode(int FirstObject, const ObjectFn& object, const LineFn& line, const LineFn& raw)
{
    (void)FirstObject;
    const auto stream = [&](int number, const QByteArray& data) {
        object(number);
        line(PdfFormat("<< /Length %lld >>", static_cast<long long>(data.size())));
        line("stream");
        raw(data);
        raw("\r\n");  // the end of line before endstream, outside /Length
        line("endstream");
        line("endobj");
    };
    for (Font& font : fonts_) {
        if (font.kind == Type1 || font.kind == TrueType)
            continue;
        stream(font.toUnicodeObject, toUnicodeCMap(font));
        if (font.kind == CIDIdentity) {
            // The glyph of each CID, two bytes each from CID 0.
            QByteArray map;
            for (const unsigned glyph : font.glyphOfCid)
                map += QByteArray(1, char((glyph >> 8) & 0xFF)) + char(glyph & 0xFF);
            if (map.isEmpty())
                map = QByteArray(2, '\0');
            stream(font.toUnicodeObject + 1, map);
        }
    }
}
