// Feeds any text through the HTML export's escapers and checks that none lets the text leave its
// context: no raw "<" or ">" in page text, no quote or angle bracket in an attribute value or an
// address, and a script string that is one literal (no raw quote, line break or "<", so no
// "</script") whatever it holds; characters an encoding lacks are replaced, never lost to "?".
//
// Input: byte 0 picks the encoding for the replacement check; then the text as UTF-16LE.
#include "report/export/html/QRHTMLFilterEscape.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool hasAny(const UnicodeString& s, const char16_t* chars)
{
    for (const char16_t* c = chars; *c; ++c)
        if (s.contains(QChar(*c)))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto encoding = static_cast<TByteEncoding>(data[0] % 7);
    UnicodeString text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text += QChar(char16_t(data[i] | (data[i + 1] << 8)));

    check(!hasAny(HtmlTextEscape(text), u"<> "));
    check(!hasAny(HtmlEscape(text), u"<>\"'"));
    check(!hasAny(HtmlUrl(text), u"<>\"' ()\\\r\n"));
    check(!hasAny(HtmlFileUrl(text), u"<>\"' ()#?\\\r\n"));

    const UnicodeString lit = JsString(text);
    check(lit.size() >= 2 && lit.front() == u'"' && lit.back() == u'"');
    for (qsizetype i = 1; i + 1 < lit.size(); ++i) {
        const char16_t c = lit[i].unicode();
        check(c != u'"' && c != u'<' && c != u'\n' && c != u'\r' && c != 0x2028 && c != 0x2029);
        if (c == u'\\') {
            ++i;
            check(i + 1 < lit.size());  // an escape never swallows the closing quote
        }
    }

    // Every replacement is plain ASCII the encoding writes as it is. (UTF-16 and UTF-7 hold every
    // character, and their bytes may well include the byte of "?".)
    if (encoding == TByteEncoding::Utf16BE || encoding == TByteEncoding::Utf16LE || encoding == TByteEncoding::Utf7)
        return 0;
    for (TUnencodableStyle style : {TUnencodableStyle::CharacterReference, TUnencodableStyle::ScriptEscape}) {
        const UnicodeString replaced = ReplaceUnencodable(text, encoding, style);
        check(EncodeText(replaced, encoding).count('?') == replaced.count(QLatin1Char('?')));
    }
    return 0;
}
