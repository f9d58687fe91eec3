/*
 * Chooses how each font of a report is represented in a PDF, encodes texts to match and writes the
 * font objects. Plan comes first: it splits the font keys made by QRPDFFontKey, picks a kind for
 * each font, loads widths and fixes every object number. StringOf then encodes the page texts and,
 * for glyph-coded fonts, notes the glyphs used. WriteFonts and WriteToUnicode must follow once all
 * texts are encoded, because they write widths and character mappings for just those noted glyphs.
 */
#include "QRPDFFonts.h"

#include "PdfConst.h"
#include "QRPDFFilter.h"

#include "report/QRPrinter.h"

#include "platform/graphics/FontData.h"
#include "platform/rtl/CodePageConvert.h"

namespace {

// The families of the PDF standard fonts, in the spelling that is written to the file.
const char* const kBaseFamilies[] = {"Courier", "Helvetica", "Times", "Symbol", "ZapfDingbats"};

// Where the one-byte codes of a double-byte code page's standard CMap lie among its CIDs.
struct CidRange {
    int first;
    int last;
    // The CID of `first`; the codes after it take the CIDs after it. In code page 932 the letter A
    // (0x41) is 1 + 0x41 - 0x20 = 34.
    int cid;
};

// Ties a code page to the predefined CMap that reads its bytes and to the character collection
// (ordering and supplement) the CIDs belong to. The parts of one entry belong together, since the
// CID numbers hold only for that collection.
struct CidCollection {
    UINT codePage;
    const char* cmap;
    const char* ordering;
    int supplement;
    std::vector<CidRange> oneByteCodes;
};

const CidCollection& collectionOf(UINT codePage)
{
    static const CidCollection collections[] = {
        {932, "90msp-RKSJ-H", "Japan1", 2, {{0x20, 0x7E, 1}, {0xA0, 0xDF, 326}}},
        {936, "GBK-EUC-H", "GB1", 2, {{0x20, 0x20, 7716}, {0x21, 0x7E, 814}}},
        {950, "ETen-B5-H", "CNS1", 0, {{0x20, 0x7E, 13648}}},
    };
    for (const CidCollection& c : collections) {
        if (c.codePage == codePage)
            return c;
    }
    // A code page without an entry is treated as Japanese.
    return collections[0];
}

// Each code point of a text (surrogate pairs joined).
std::vector<char32_t> codePoints(const UnicodeString& text)
{
    std::vector<char32_t> out;
    for (const uint c : text.toUcs4())
        out.push_back(char32_t(c));
    return out;
}

// The character as UTF-16BE hex digits, the form a ToUnicode map expects. Above U+FFFF it becomes
// a surrogate pair: for U+1F600, `v` is 0xF600, its upper bits give D83D and its lower ten bits
// DE00, so the result is D83DDE00.
QByteArray utf16Hex(char32_t c)
{
    if (c < 0x10000)
        return PdfFormat("%04X", unsigned(c));
    const char32_t v = c - 0x10000;
    return PdfFormat("%04X%04X", unsigned(0xD800 + (v >> 10)), unsigned(0xDC00 + (v & 0x3FF)));
}

} // namespace

// Joins face, style letters, charset and PDF name with tabs; Plan splits the key again and relies
// on this order. 'MS Gothic' in bold with charset 128 has the fields 'MS Gothic', 'B', '128' and
// 'MSGothic,Bold'.
UnicodeString QRPDFFontKey(const UnicodeString& Face, bool Bold, bool Italic, int Charset)
{
    const UnicodeString face = Face.trimmed();
    UnicodeString style;
    if (Bold)
        style += QLatin1Char('B');
    if (Italic)
        style += QLatin1Char('I');
    UnicodeString pdfName = face;
    // Removes just the ordinary space; a full-width space in a Japanese face name stays.
    pdfName.remove(QLatin1Char(' '));
    if (Bold || Italic)
        pdfName += QLatin1Char(',') + UnicodeString(Bold ? "Bold" : "") + UnicodeString(Italic ? "Italic" : "");
    return face + QLatin1Char('\t') + style + QLatin1Char('\t') + QString::number(Charset) + QLatin1Char('\t') + pdfName;
}

// Finds the standard font that stands in for a face. Entries have the form 'face:font'. With
// 'Arial:Helvetica-Bold' and style 'I', the mapped name is cut at its dash to 'Helvetica' and the
// result is 'Helvetica-Oblique': the style comes from the report's font, not from the entry.
UnicodeString ResolveBaseFontName(const TStringList& Substitutions, const UnicodeString& Face, const UnicodeString& Style)
{
    UnicodeString family = QStringLiteral("Courier");
    for (int i = 0; i < Substitutions.Count(); ++i) {
        const UnicodeString entry = Substitutions[i];
        // An entry matches when it begins with the face, ignoring case, and the first match ends
        // the search, so the order of the list matters.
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
    // Only a known family is accepted, and in its listed spelling; anything else leaves Courier.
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
        // The standard Helvetica and Courier fonts call their slanted style Oblique, Times calls
        // it Italic.
        if (italic)
            base += (base.startsWith(QLatin1String("Helvetica")) || base.startsWith(QLatin1String("Courier")))
                        ? QStringLiteral("Oblique")
                        : QStringLiteral("Italic");
    }
    return base;
}

// The Windows charset number decides the code page in which a font's text is encoded. Charsets not
// listed, ANSI (0) among them, use 1252.
UINT CharsetCodePage(int Charset)
{
    switch (Charset) {
    case 128: return 932;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return CP_OEMCP;
    default: return 1252;
    }
}

TPDFFontWriter::TPDFFontWriter(TQRPDFDocumentFilter& Filter) : filter_(Filter) {}

TPDFFontWriter::~TPDFFontWriter() = default;

// Must run before the other methods, which read the fonts it prepares. Object numbers are given
// out here, ahead of any writing, so that references can be written before the objects they point
// to. A second call starts afresh and forgets the glyphs noted so far.
void TPDFFontWriter::Plan(int FirstObject)
{
    next_ = FirstObject;
    const int count = filter_.FReportFonts.Count();
    fonts_.clear();
    fonts_.resize(size_t(count));
    for (int n = 0; n < count; ++n) {
        Font& font = fonts_[size_t(n)];
        font.fields = filter_.FReportFonts[n].split(QLatin1Char('\t'));
        // A key with fewer fields is padded so that the indexes below stay valid; an empty charset
        // then reads as 0.
        while (font.fields.size() < 4)
            font.fields.append(UnicodeString());
        font.bold = font.fields[1].contains(QLatin1Char('B'));
        font.italic = font.fields[1].contains(QLatin1Char('I'));
        font.charset = font.fields[2].toInt();
        font.codePage = CharsetCodePage(font.charset);
        font.firstObject = next_;
        // A substituted font needs no font file: no face is loaded and it takes a single object.
        // Its code page is forced to 1252 to agree with the WinAnsiEncoding that writeType1
        // declares.
        if (filter_.FontHandling == fhSubstitute) {
            font.kind = Type1;
            font.codePage = 1252;
            next_ += 1;
            continue;
        }
        try {
            font.data = TFontData::Load(font.fields[0], font.bold, font.italic, font.charset);
        } catch (const EFontDataError& e) {
            // Passed on as the report engine's own error type.
            throw EQRError(e.Message);
        }
        bool listed = false;
        for (int i = 0; i < filter_.FEmbedFonts.Count(); ++i)
            listed = listed || filter_.FEmbedFonts[i].compare(font.fields[3], Qt::CaseInsensitive) == 0;
        // Being listed or auto-embedded is not enough; the font itself must also permit embedding.
        // The list is compared with the PDF name, such as 'MSGothic,Bold', not with the face.
        font.embed = (listed || filter_.FontHandling == fhAutoEmbed) && font.data->Embeddable();
        // A double-byte font whose texts its one-byte encoding cannot hold is drawn by character.
        bool oneByte = true;
        // A font with a custom encoding is left out of this test and so stays a one-byte font.
        if (IsDoubleByteCodePage(font.codePage) && !filter_.FCustomEncodings.KeyExists(font.fields[3]))
            oneByte = filter_.TextsFitSingleBytes(n);
        // Glyph numbers mean something only together with the font file, so they are used when it
        // is embedded; otherwise the text stays in its code page and the viewer's CMap reads it.
        font.kind = oneByte ? TrueType : (font.embed ? CIDIdentity : CIDCodePage);

        // Custom widths replace measured ones for one-byte fonts alone. Doubled spaces are
        // skipped, values past the 256th are ignored and a part that is not a number counts as 0.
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
                // A byte without a character gets the width of glyph 0, the missing-glyph shape,
                // so the table has an entry for every byte.
                font.widths.push_back(ch ? font.data->CharWidth(ch) : font.data->GlyphWidth(0));
            }
        }
        // An embedded font takes four objects (font, descriptor, font file, file length), any
        // other the first two. An embedded font starting at 10 uses 10 to 13, and the next one
        // starts at 14.
        next_ += font.embed ? 4 : 2;
    }
    // ToUnicode streams follow the information and procedure set objects.
    int toUnicode = next_ + 2;
    // If the fonts end with `next_` at 14, then 14 and 15 are left free and the first ToUnicode
    // stream is 16.
    for (Font& font : fonts_) {
        if (font.kind == CIDIdentity)
            font.toUnicodeObject = toUnicode++;
    }
}

int TPDFFontWriter::FirstObject(int n) const
{
    return fonts_[size_t(n)].firstObject;
}

// Counts whole font files, as writeFontFile writes them uncompressed and complete.
qsizetype TPDFFontWriter::EmbeddedBytes() const
{
    qsizetype total = 0;
    for (const Font& font : fonts_) {
        if (font.embed)
            total += font.data->FaceBytes().size();
    }
    return total;
}

// `n` is the font's position in the report's font list. Code-page fonts get the text in their code
// page, glyph-coded ones two bytes per glyph, high byte first, as Identity-H reads them: glyph
// 0x1234 becomes 0x12 0x34.
QByteArray TPDFFontWriter::StringOf(int n, const UnicodeString& Text)
{
    Font& font = fonts_[size_t(n)];
    if (font.kind != CIDIdentity)
        return PdfLiteralString(UnicodeToCodePage(Text, font.codePage));
    QByteArray glyphs;
    for (const char32_t c : codePoints(Text)) {
        const unsigned g = font.data->GlyphIndex(c);
        // When two characters share a glyph the first one seen is kept, and that is what copying
        // or searching the PDF text will yield for it.
        font.glyphs.emplace(g, c);
        glyphs.append(char((g >> 8) & 0xFF));
        glyphs.append(char(g & 0xFF));
    }
    return PdfLiteralString(glyphs);
}

// Writes the objects in the order Plan numbered them. Glyph-coded fonts list the widths of the
// glyphs noted by StringOf, so all page texts must be encoded before this call.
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
    // The name is the index with at least two digits: font 3 is F03.
    line(PdfFormat("/Name /F%-2.2d", n));
    line("/BaseFont " + PdfName(ResolveBaseFontName(filter_.FSubstitutedFonts, font.fields[0], font.fields[1])));
    line("/Encoding /WinAnsiEncoding");
    line(">>");
    line("endobj");
}

// The descriptor's flag bits: 4 marks a symbolic font and 32 a nonsymbolic one, and a font carries
// one of the two. 40 is 32 plus 8 for script, 34 is 32 plus 2 for serif. Fonts written by
// character count as symbolic.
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
    // A custom encoding goes before anything derived from the code page and is inserted as it
    // stands.
    const UnicodeString custom = filter_.FCustomEncodings.Value(font.fields[3]);
    if (!custom.isEmpty())
        return " <</Type/Encoding /Differences [ " + custom.toLatin1() + " ]>>";
    if (!CodePageKnown(font.codePage))
        return "<</BaseEncoding /WinAnsiEncoding>>";
    // The 2 is the code of the first name, and each later name takes the next code. A byte without
    // a character must therefore still be given /.notdef, or every name after it would slip down
    // by one.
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
    // FirstChar 0 and LastChar 255 promise 256 widths, the number Plan provides.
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

// Writes a composite font whose descendant is placed inline in the font object. For a code-page
// font the CMap turns bytes into CIDs; for an identity font code, CID and glyph number are the
// same.
void TPDFFontWriter::writeCID(int n, Font& font, const ObjectFn& object, const LineFn& line, const LineFn& raw)
{
    const QByteArray baseFont = PdfName(font.fields[3]);
    // CP_OEMCP is a placeholder and not a real code page number, so it is replaced before the
    // lookup.
    const CidCollection& collection = collectionOf(font.codePage == CP_OEMCP ? 932 : font.codePage);
    QByteArray w = "/W [ ";
    QByteArray descendant = "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + baseFont;
    if (font.kind == CIDCodePage) {
        descendant += PdfFormat(" /CIDSystemInfo << /Registry (Adobe) /Ordering (%s) /Supplement %d >>",
                                collection.ordering, collection.supplement);
        // Each range becomes its first CID followed by a list of widths for consecutive CIDs.
        // Plan's widths are indexed by byte, hence the loop over codes. Characters outside these
        // ranges, the double-byte ones included, take the default width of 1000 set by /DW.
        for (const CidRange& range : collection.oneByteCodes) {
            w += PdfFormat("%d [ ", range.cid);
            for (int c = range.first; c <= range.last; ++c)
                w += PdfFormat("%d ", font.widths[size_t(c)]);
            w += "] ";
        }
    } else {
        descendant += " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /CIDToGIDMap /Identity";
        // Each glyph used gets its own entry, since glyph numbers need not be consecutive.
        for (const auto& [glyph, ch] : font.glyphs)
            w += PdfFormat("%u [ %d ] ", glyph, font.data->GlyphWidth(glyph));
    }
    w += "]";
    descendant += PdfFormat(" /FontDescriptor %d 0 R /DW 1000 ", font.firstObject + 1) + w + " >>";

    object(font.firstObject);
    line("<<");
    line("/Type /Font");
    line("/Subtype /Type0");
    line(PdfFormat("/Name /F%-2.2d", n));
    line("/BaseFont " + baseFont);
    line(font.kind == CIDCodePage ? QByteArray("/Encoding /") + collection.cmap : QByteArray("/Encoding /Identity-H"));
    line("/DescendantFonts [ " + descendant + " ]");
    if (font.kind == CIDIdentity)
        line(PdfFormat("/ToUnicode %d 0 R", font.toUnicodeObject));
    line(">>");
    line("endobj");
    writeDescriptor(n, font, baseFont, object, line);
    // Among the fonts written here this holds for identity fonts alone, as Plan chooses the
    // code-page kind when nothing is embedded.
    if (font.embed)
        writeFontFile(font, object, line, raw);
}

void TPDFFontWriter::writeDescriptor(int, Font& font, const QByteArray& fontName, const ObjectFn& object, const LineFn& line)
{
    const std::array<int, 4> box = font.data->BBox();
    // The descriptor is the object right after its font, where the font's own reference points.
    // `fontName` is the font's /BaseFont, so both objects carry the same name.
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
    // Both lengths point to the same object because the data is not compressed: the stored and the
    // decoded size are equal.
    line(PdfFormat("/Length %d 0 R /Length1 %d 0 R ", N + 3, N + 3));
    line(">>");
    line("stream");
    raw(bytes);
    // The line break before the keyword separates it from the font data and is not part of the
    // counted length.
    line("\r\nendstream");
    line("endobj");
    object(N + 3);
    line(PdfFormat("   %lld", static_cast<long long>(bytes.size())));
    line("endobj");
}

void TPDFFontWriter::WriteToUnicode(int FirstObject, const ObjectFn& object, const LineFn& line, const LineFn& raw)
{
    // The glyphs are known once the pages' strings are made, so these streams come last.
    (void)FirstObject;
    for (Font& font : fonts_) {
        if (font.kind != CIDIdentity)
            continue;
        // The code space spans all two-byte codes, matching what StringOf writes.
        QByteArray cmap = "/CIDInit /ProcSet findresource begin\r\n12 dict begin\r\nbegincmap\r\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\r\n"
                          "/CMapName /Adobe-Identity-UCS def\r\n/CMapType 2 def\r\n"
                          "1 begincodespacerange\r\n<0000> <FFFF>\r\nendcodespacerange\r\n";
        // Copied into a vector so that the pairs can be cut into blocks by index.
        std::vector<std::pair<unsigned, char32_t>> pairs(font.glyphs.begin(), font.glyphs.end());
        // A CMap allows at most 100 entries in one block, so 250 glyphs are written as blocks of
        // 100, 100 and 50. Without glyphs there is no block, but the stream is still written
        // because the font object refers to it.
        for (size_t at = 0; at < pairs.size(); at += 100) {
            const size_t end = std::min(pairs.size(), at + 100);
            cmap += PdfFormat("%d beginbfchar\r\n", int(end - at));
            for (size_t k = at; k < end; ++k)
                cmap += PdfFormat("<%04X> <", pairs[k].first) + utf16Hex(pairs[k].second) + ">\r\n";
            cmap += "endbfchar\r\n";
        }
        cmap += "endcmap\r\nCMapName currentdict /CMap defineresource pop\r\nend\r\nend\r\n";
        object(font.toUnicodeObject);
        line(PdfFormat("<< /Length %lld >>", static_cast<long long>(cmap.size())));
        line("stream");
        raw(cmap);
        line("endstream");
        line("endobj");
    }
}
