/*
 * Turns UTF-16 text into the bytes of a chosen encoding, and answers whether a character fits,
 * which byte order mark applies and how long the bytes would be. EncodeText picks the encoder; the
 * two single-byte encodings share one loop and differ only in the mapping passed to it. Code page
 * 1252 lookups go through a process-wide cache that fills as characters are met, and
 * EncodingHoldsCharacter uses the same lookup, so its answers agree with what the encoder writes.
 */
#include "TextEncoders.h"

#include <array>
#include <atomic>
#include <iconv.h>
#include <mutex>

namespace {

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Code page 1252 through glibc's table, one character at a time, cached per character:
// 0 not asked yet, 0x100 | byte for a mapping, 0x200 for none.
constexpr std::uint16_t kMapped = 0x100;
// Both marks lie above the byte range, so a stored result is never 0 and cannot be taken for a
// slot not asked yet.
constexpr std::uint16_t kNoMapping = 0x200;

std::array<std::atomic<std::uint16_t>, 0x10000>& cp1252Cache()
{
    // Static storage starts at zero, the "not asked yet" state, and there is a slot for every
    // char16_t value, so indexing needs no range check.
    static std::array<std::atomic<std::uint16_t>, 0x10000> cache{};
    return cache;
}

std::uint16_t lookUp1252(char16_t c)
{
    static std::mutex mutex;
    // One conversion descriptor serves all threads and iconv keeps state in it, so calls must not
    // overlap.
    std::lock_guard<std::mutex> lock(mutex);
    // Opened once and kept for the life of the process. A failed open is kept too: every character
    // looked up here then counts as having no mapping.
    static const iconv_t cd = iconv_open("CP1252", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return kNoMapping;
    // Puts the descriptor back in its initial state, so that an earlier failed conversion cannot
    // affect this one.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Low byte first, to match the UTF-16LE named when the descriptor was opened, whatever the
    // machine's byte order.
    char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    char out[4];
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 2;
    size_t outLeft = sizeof out;
    const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // A mapping counts only when the whole unit was consumed and exactly one byte came out.
    if (r == static_cast<size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 1)
        return kNoMapping;
    return static_cast<std::uint16_t>(kMapped | static_cast<unsigned char>(out[0]));
}

// A single-byte encoding: `map` gives the byte of a BMP character, or -1.
template <class Map>
QByteArray encodeSingleByte(const UnicodeString& text, Map map)
{
    QByteArray out;
    out.reserve(text.size());
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (isHighSurrogate(c) || isLowSurrogate(c)) {
            // A valid pair is one character and gives one "?", so its second half is skipped; a
            // lone surrogate also gives one "?".
            if (isHighSurrogate(c) && i + 1 < n && isLowSurrogate(p[i + 1]))
                ++i;
            out.append('?');
            continue;
        }
        const int b = map(c);
        out.append(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

int byteOf1252(char16_t c)
{
    // These ranges have the same value in code page 1252 and need no table. Others do: U+20AC is
    // looked up, cached as 0x180 and returned as 0x80.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    auto& slot = cp1252Cache()[c];
    std::uint16_t v = slot.load(std::memory_order_relaxed);
    // Two threads may both find 0 and look the character up twice. They store the same value and
    // no other data depends on the slot, so relaxed ordering is enough.
    if (v == 0) {
        v = lookUp1252(c);
        slot.store(v, std::memory_order_relaxed);
    }
    return (v & kMapped) ? (v & 0xFF) : -1;
}

QByteArray encodeUtf16(const UnicodeString& text, bool bigEndian)
{
    // Left unfilled because the loop writes both bytes of every unit. Surrogates pass through unit
    // by unit, unchecked.
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char hi = static_cast<char>(p[i] >> 8);
        const char lo = static_cast<char>(p[i] & 0xFF);
        out[2 * i] = bigEndian ? hi : lo;
        out[2 * i + 1] = bigEndian ? lo : hi;
    }
    return out;
}

// RFC 2152: letters, digits, the characters '(),-./:? and the optional direct characters
// !"#$%&*;<=>@[]^_`{|} stand for themselves, as do space, tab, CR and LF. Everything else,
// and "+" itself, goes in a base64 run.
bool isDirectUtf7(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    switch (c) {
    case u'\'': case u'(': case u')': case u',': case u'-': case u'.': case u'/': case u':': case u'?':
    case u'!': case u'"': case u'#': case u'$': case u'%': case u'&': case u'*': case u';': case u'<':
    case u'=': case u'>': case u'@': case u'[': case u']': case u'^': case u'_': case u'`': case u'{':
    case u'|': case u'}': case u' ': case u'\t': case u'\r': case u'\n':
        return true;
    default:
        return false;
    }
}

// Alternates between direct characters, the escape "+-" for a plus sign, and base64 runs. U+3042
// shows a run: its 16 bits give 12 "M" and 4 "E", the last 4 bits are padded to 8 "I", and the
// result is "+MEI-".
QByteArray encodeUtf7(const UnicodeString& text)
{
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    out.reserve(text.size());
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = p[i];
        if (isDirectUtf7(c)) {
            out.append(static_cast<char>(c));
            ++i;
            continue;
        }
        if (c == u'+') {
            out.append("+-");
            ++i;
            continue;
        }
        // A run of characters in modified base64 of their UTF-16 units, closed by "-" so that
        // a following letter or digit cannot be read as part of it.
        out.append('+');
        std::uint32_t bits = 0;
        int count = 0;
        // A plus sign also ends the run, so U+3042 followed by "+" becomes "+MEI-+-". Surrogates
        // are not direct characters, so both halves of a pair stay in the same run.
        while (i < n && !isDirectUtf7(p[i]) && p[i] != u'+') {
            bits = (bits << 16) | p[i];
            count += 16;
            while (count >= 6) {
                count -= 6;
                out.append(kBase64[(bits >> count) & 0x3F]);
            }
            // Keeps only the bits not yet written. At most 4 remain, so adding the next 16 never
            // overflows the 32-bit buffer.
            bits &= (1u << count) - 1;
            ++i;
        }
        // Pads the last partial group with zero bits on the right; after three units, 48 bits,
        // nothing is left over.
        if (count > 0)
            out.append(kBase64[(bits << (6 - count)) & 0x3F]);
        out.append('-');
    }
    return out;
}

} // namespace

QByteArray EncodeText(const UnicodeString& text, TByteEncoding encoding)
{
    switch (encoding) {
    case TByteEncoding::CodePage1252:
        return encodeSingleByte(text, byteOf1252);
    case TByteEncoding::Ascii:
        return encodeSingleByte(text, [](char16_t c) { return c < 0x80 ? int(c) : -1; });
    case TByteEncoding::Utf16BE:
        return encodeUtf16(text, true);
    case TByteEncoding::Utf16LE:
        return encodeUtf16(text, false);
    case TByteEncoding::Utf7:
        return encodeUtf7(text);
    case TByteEncoding::Utf8:
        return text.toUtf8();
    case TByteEncoding::CodePage932:
        return UnicodeToAnsi(text);
    }
    // Reached only for a value that matches none of the cases.
    return QByteArray();
}

bool EncodingHoldsCharacter(char32_t character, TByteEncoding encoding)
{
    // Surrogate code points are not characters by themselves, so even the UTF-16 forms refuse
    // them.
    if (character >= 0xD800 && character <= 0xDFFF)
        return false;
    if (character > 0x10FFFF)
        return false;
    switch (encoding) {
    case TByteEncoding::CodePage1252:
        // The range test must come before the cast, which drops the upper bits: U+10041 would
        // otherwise be judged as "A".
        return character < 0x10000 && byteOf1252(static_cast<char16_t>(character)) >= 0;
    case TByteEncoding::Ascii:
        return character < 0x80;
    case TByteEncoding::Utf16BE:
    case TByteEncoding::Utf16LE:
    case TByteEncoding::Utf7:
    case TByteEncoding::Utf8:
        return true;
    case TByteEncoding::CodePage932:
        return character < 0x10000 && IsAnsiRepresentable(UnicodeString(QChar(static_cast<char16_t>(character))));
    }
    return false;
}

QByteArray ByteOrderMark(TByteEncoding encoding)
{
    switch (encoding) {
    case TByteEncoding::Utf16BE:
        return QByteArray("\xFE\xFF", 2);
    case TByteEncoding::Utf16LE:
        return QByteArray("\xFF\xFE", 2);
    case TByteEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF", 3);
    // The other encodings have no mark here, so callers can prepend the result without a test.
    default:
        return QByteArray();
    }
}

// Measures by really encoding, so replaced characters count as written: U+1F600 is 1 byte in code
// page 1252, as "?", and 4 in UTF-8. An unsupported code page gives -1, which callers must tell
// apart from a length.
int CodePageByteLength(const UnicodeString& text, UINT codePage)
{
    switch (codePage) {
    case CP_ACP:
    case CP_SHIFT_JIS:
        return static_cast<int>(UnicodeToAnsi(text).size());
    case CP_WINDOWS_1252:
        return static_cast<int>(EncodeText(text, TByteEncoding::CodePage1252).size());
    case CP_UTF8:
        return static_cast<int>(text.toUtf8().size());
    default:
        return -1;
    }
}
