#include "CodePageConvert.h"

#include <iconv.h>

#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

UINT effective(UINT codePage)
{
    return codePage == CP_OEMCP ? 932 : codePage;
}

// iconv's name of a code page, or nullptr.
const char* iconvName(UINT codePage)
{
    switch (effective(codePage)) {
    case 874: return "CP874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return nullptr;
    }
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One code page's converters and what they have answered so far. Characters are converted one
// at a time, so that a character without a mapping becomes "?" instead of ending the text.
class CodePageTable {
public:
    explicit CodePageTable(const char* name)
        : encoder_(iconv_open(name, "UTF-32LE")), decoder_(iconv_open("UTF-16LE", name))
    {
    }
    ~CodePageTable()
    {
        if (encoder_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(encoder_);
        if (decoder_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(decoder_);
    }
    CodePageTable(const CodePageTable&) = delete;
    CodePageTable& operator=(const CodePageTable&) = delete;

    // The bytes of one character; empty when the code page lacks it.
    QByteArray encode(char32_t c)
    {
        const auto found = encoded_.find(c);
        if (found != encoded_.end())
            return found->second;
        char in[4] = {char(c & 0xFF), char((c >> 8) & 0xFF), char((c >> 16) & 0xFF), char(c >> 24)};
        char out[8];
        const int n = run(encoder_, in, 4, out, sizeof out);
        QByteArray bytes = n > 0 ? QByteArray(out, n) : QByteArray();
        encoded_.emplace(c, bytes);
        return bytes;
    }

    // The character of one byte alone, or 0.
    char16_t decode(unsigned char byte)
    {
        if (!decodedReady_) {
            for (int b = 0; b < 256; ++b) {
                char in[1] = {char(b)};
                char out[8];
                const int n = run(decoder_, in, 1, out, sizeof out);
                decoded_[b] = n == 2 ? char16_t(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8))
                                     : char16_t(0);
            }
            decodedReady_ = true;
        }
        return decoded_[byte];
    }

private:
    static int run(iconv_t cd, char* in, size_t inLen, char* out, size_t outCap)
    {
        if (cd == reinterpret_cast<iconv_t>(-1))
            return -1;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = in;
        char* outPtr = out;
        size_t inLeft = inLen;
        size_t outLeft = outCap;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
            return -1;
        // Code pages 1255 and 1258 hold a letter back for a combining mark that may follow.
        if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
            return -1;
        return static_cast<int>(outCap - outLeft);
    }

    iconv_t encoder_;
    iconv_t decoder_;
    std::unordered_map<char32_t, QByteArray> encoded_;
    char16_t decoded_[256] = {};
    bool decodedReady_ = false;
};

std::mutex& tablesMutex()
{
    static std::mutex m;
    return m;
}

// The table of a known code page (1252 for any other); call with the mutex held.
CodePageTable& tableOf(UINT codePage)
{
    static std::map<UINT, std::unique_ptr<CodePageTable>> tables;
    const char* name = iconvName(codePage);
    if (!name) {
        name = "CP1252";
        codePage = 1252;
    }
    std::unique_ptr<CodePageTable>& table = tables[effective(codePage)];
    if (!table)
        table = std::make_unique<CodePageTable>(name);
    return *table;
}

// Calls `each` with every character of the text (a surrogate pair as one; a lone surrogate as
// a character no code page has).
template <class Each>
void forEachChar(const UnicodeString& text, Each each)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (isHighSurrogate(p[i]) && i + 1 < n && isLowSurrogate(p[i + 1])) {
            c = 0x10000 + ((char32_t(p[i]) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
            ++i;
        } else if (isHighSurrogate(p[i]) || isLowSurrogate(p[i])) {
            c = 0xFFFFFFFF;
        }
        each(c);
    }
}

} // namespace

UINT CharsetToCodePage(int charset)
{
    switch (charset) {
    case 0: return 1252;     // ANSI
    case 2: return CP_SYMBOL;
    case 77: return 10000;   // Macintosh
    case 128: return 932;    // Shift JIS
    case 129: return 949;    // Hangul
    case 130: return 1361;   // Johab
    case 134: return 936;    // GB2312
    case 136: return 950;    // Big5
    case 161: return 1253;   // Greek
    case 162: return 1254;   // Turkish
    case 163: return 1258;   // Vietnamese
    case 177: return 1255;   // Hebrew
    case 178: return 1256;   // Arabic
    case 186: return 1257;   // Baltic
    case 204: return 1251;   // Russian
    case 222: return 874;    // Thai
    case 238: return 1250;   // East European
    case 255: return CP_OEMCP;
    default: return 0;
    }
}

bool CodePageKnown(UINT codePage)
{
    return iconvName(codePage) != nullptr;
}

bool IsDoubleByteCodePage(UINT codePage)
{
    const UINT cp = effective(codePage);
    return cp == 932 || cp == 936 || cp == 950;
}

char16_t CodePageByteToUnicode(UINT codePage, unsigned char byte)
{
    if (!CodePageKnown(codePage))
        return 0;
    std::lock_guard<std::mutex> lock(tablesMutex());
    return tableOf(codePage).decode(byte);
}

QByteArray UnicodeToCodePage(const UnicodeString& text, UINT codePage)
{
    QByteArray out;
    out.reserve(text.size());
    std::lock_guard<std::mutex> lock(tablesMutex());
    CodePageTable& table = tableOf(codePage);
    forEachChar(text, [&](char32_t c) {
        if (c < 0x80) {
            out.append(char(c));
            return;
        }
        const QByteArray bytes = c == 0xFFFFFFFF ? QByteArray() : table.encode(c);
        out.append(bytes.isEmpty() ? QByteArray("?") : bytes);
    });
    return out;
}

bool FitsSingleBytes(const UnicodeString& text, UINT codePage)
{
    bool fits = true;
    std::lock_guard<std::mutex> lock(tablesMutex());
    CodePageTable& table = tableOf(codePage);
    forEachChar(text, [&](char32_t c) {
        if (fits && c >= 0x80)
            fits = c != 0xFFFFFFFF && table.encode(c).size() == 1;
    });
    return fits;
}
