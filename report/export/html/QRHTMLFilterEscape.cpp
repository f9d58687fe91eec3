/*
 * Turns report text, colours and addresses into strings that markup, CSS and script can hold, and
 * finished page lines into the bytes of a chosen encoding. Escaping comes in two stages. The small
 * writers first escape each piece for the place it goes to, without regard to the encoding.
 * EncodeHtmlLines then runs over the complete lines and replaces what the encoding cannot hold,
 * knowing only whether a line is markup or script. No state outlives a call, but the first stage
 * must run once per text: a second HtmlEscape would turn "&amp;" into "&amp;amp;".
 */
#include "report/export/html/QRHTMLFilterEscape.h"

#include "platform/graphics/GraphicsObjects.h"

namespace {

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Four is a minimum width filled with zeros, so "<" (0x3C) gives "003C". The callers pass single
// UTF-16 units, which never need more than four digits.
QString hex4(unsigned value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

// True for the first line of an inline script element; an element with src holds no script text.
bool opensScript(const UnicodeString& line)
{
    // Indentation is ignored. A script that opens and closes on one line must not count, because
    // EncodeHtmlLines would then wait for a closing line that does not come.
    const QString t = line.trimmed();
    return t.startsWith(QStringLiteral("<script"), Qt::CaseInsensitive) &&
           !t.contains(QStringLiteral("</script>"), Qt::CaseInsensitive);
}

} // namespace

UnicodeString Qrwebscript::ColTrans(TColor Color)
{
    // Red sits in the lowest byte and blue in the third, the reverse of the written order:
    // 0x336699 comes out as "#996633".
    const unsigned rgb = static_cast<unsigned>(ColorToRGB(Color));
    return QStringLiteral("#%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

UnicodeString Qrwebfilt::basename(const UnicodeString& FileName)
{
    // Only the last part of the path is cut: a dot in a folder name never shortens the name.
    const qsizetype slash = FileName.lastIndexOf(QLatin1Char('/'));
    // Without a slash the last index is -1, so the search starts at 0 and covers the whole name.
    const qsizetype dot = FileName.indexOf(QLatin1Char('.'), slash + 1);
    return dot < 0 ? FileName : FileName.left(dot);
}

UnicodeString HtmlEscape(const UnicodeString& Text)
{
    UnicodeString out;
    out.reserve(Text.size() + 16);
    // One pass over the source, never over the output, so the "&" of an entity just written is not
    // escaped again.
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'\'': out += QStringLiteral("&apos;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case 0x00A3: out += QStringLiteral("&pound;"); break;
        default: out += c;
        }
    }
    return out;
}

UnicodeString HtmlTextEscape(const UnicodeString& Text)
{
    UnicodeString out;
    out.reserve(Text.size() + 16);
    for (const QChar c : Text) {
        switch (c.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case 0x00A3: out += QStringLiteral("&pound;"); break;
        case u' ': out += QStringLiteral("&nbsp;"); break;
        default: out += c;
        }
    }
    return out;
}

UnicodeString HtmlFontStyle(const TFont* Font)
{
    UnicodeString out;
    if (Font->Style().Contains(fsItalic))
        out += QStringLiteral("font-style:italic;");
    if (Font->Style().Contains(fsBold))
        out += QStringLiteral("font-weight:bold;");
    return out + QStringLiteral("color:") + Qrwebscript::ColTrans(Font->Color()) + QLatin1Char(';');
}

UnicodeString JsString(const UnicodeString& Text)
{
    UnicodeString out;
    out.reserve(Text.size() + 2);
    out += QLatin1Char('"');
    // Works on UTF-16 units: both halves of a surrogate pair go through unchanged, and
    // ReplaceUnencodable can still escape them later for the page's encoding.
    for (const QChar c : Text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QStringLiteral("\\\""); break;
        case u'\\': out += QStringLiteral("\\\\"); break;
        case u'\n': out += QStringLiteral("\\n"); break;
        case u'\r': out += QStringLiteral("\\r"); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        default:
            // "<" and ">" keep "</script" and "<!--" out of the block; "&" and "'" keep the
            // literal whole inside an attribute value as well.
            if (u < 0x20 || u == u'<' || u == u'>' || u == u'&' || u == u'\'' || u == 0x2028 || u == 0x2029 ||
                u == 0x7F)
                out += QStringLiteral("\\u") + hex4(u);
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

namespace {

UnicodeString percentEncode(const UnicodeString& Address, bool fileName)
{
    UnicodeString out;
    out.reserve(Address.size());
    for (const QChar c : Address) {
        const char16_t u = c.unicode();
        // Quotes, brackets, backslashes and blanks go, so the address also stands unquoted in CSS
        // url(); a file name also loses the characters that would start a query or a fragment.
        const bool cssUnsafe = u < 0x20 || u == 0x7F || u == u' ' || u == u'"' || u == u'\'' || u == u'(' ||
                               u == u')' || u == u'\\';
        const bool urlUnsafe = fileName && (u == u'%' || u == u'#' || u == u'?');
        // In "%%1" the first percent sign stays and "%1" takes the number, so a blank becomes
        // "%20". Two digits are enough because each character encoded here lies below 0x80.
        if (cssUnsafe || urlUnsafe)
            out += QStringLiteral("%%1").arg(unsigned(u), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    // Percent-encoding leaves "&" alone, so an address with several query parts still needs this
    // step before it stands in an attribute.
    return HtmlEscape(out);
}

} // namespace

UnicodeString HtmlUrl(const UnicodeString& Address)
{
    return percentEncode(Address, false);
}

UnicodeString HtmlFileUrl(const UnicodeString& Path)
{
    return percentEncode(Path, true);
}

UnicodeString ReplaceUnencodable(const UnicodeString& Line, TByteEncoding Encoding, TUnencodableStyle Style)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(Line.utf16());
    const qsizetype n = Line.size();
    // Most lines need nothing: copy only from the first character that needs a replacement.
    UnicodeString out;
    bool changed = false;
    for (qsizetype i = 0; i < n; ++i) {
        char32_t code = p[i];
        qsizetype units = 1;
        // A pair is read as one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
        // bound on i + 1 leaves a high half at the end of the line as a lone one.
        if (isHigh(p[i]) && i + 1 < n && isLow(p[i + 1])) {
            code = 0x10000 + ((char32_t(p[i]) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
            units = 2;
        }
        const bool lone = units == 1 && (isHigh(p[i]) || isLow(p[i]));
        // A lone half is replaced whatever the encoding. Characters below 0x80 skip the lookup and
        // are kept in each encoding.
        if (!lone && (code < 0x80 || EncodingHoldsCharacter(code, Encoding))) {
            if (changed)
                out.append(QStringView(p + i, units));
            i += units - 1;
            continue;
        }
        if (!changed) {
            out = Line.left(i);
            changed = true;
        }
        if (Style == TUnencodableStyle::ScriptEscape) {
            for (qsizetype k = 0; k < units; ++k)
                out += QStringLiteral("\\u") + hex4(p[i + k]);
        } else {
            // A lone surrogate is no character at all: the replacement character stands for it.
            out += QStringLiteral("&#%1;").arg(lone ? 0xFFFDu : unsigned(code));
        }
        i += units - 1;
    }
    return changed ? out : Line;
}

QByteArray EncodeHtmlLines(const TStrings& Lines, TByteEncoding Encoding)
{
    UnicodeString text;
    // Carries the style from line to line. Character references are not decoded inside a script,
    // and script escapes mean nothing in markup. The closing tag has to stand alone on its line,
    // or the lines after it are still written as script.
    bool inScript = false;
    for (int i = 0; i < Lines.Count(); ++i) {
        const UnicodeString& line = Lines.Get(i);
        if (!inScript && opensScript(line)) {
            text += ReplaceUnencodable(line, Encoding, TUnencodableStyle::CharacterReference);
            inScript = true;
        } else if (inScript && line.trimmed().compare(QStringLiteral("</script>"), Qt::CaseInsensitive) == 0) {
            text += line;
            inScript = false;
        } else {
            text += ReplaceUnencodable(line, Encoding,
                                       inScript ? TUnencodableStyle::ScriptEscape : TUnencodableStyle::CharacterReference);
        }
        text += QStringLiteral("\r\n");
    }
    return ByteOrderMark(Encoding) + EncodeText(text, Encoding);
}

UnicodeString HtmlCharsetName(TByteEncoding Encoding)
{
    switch (Encoding) {
    case TByteEncoding::CodePage1252: return QStringLiteral("windows-1252");
    case TByteEncoding::Ascii: return QStringLiteral("us-ascii");
    case TByteEncoding::Utf16BE:
    case TByteEncoding::Utf16LE: return QStringLiteral("utf-16");
    case TByteEncoding::Utf7: return QStringLiteral("utf-7");
    case TByteEncoding::Utf8: return QStringLiteral("utf-8");
    case TByteEncoding::CodePage932: return QStringLiteral("Shift_JIS");
    }
    // Reached only by a value outside the cases above.
    return QStringLiteral("utf-8");
}
