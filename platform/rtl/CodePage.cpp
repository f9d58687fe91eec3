#include "CodePage.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <vector>

// Code page 932 is converted through glibc's "CP932" tables, one character at a time so that a
// character without a mapping can be replaced instead of ending the conversion. Results are
// cached per character in lock-free tables, filled on first use.
namespace {

constexpr char16_t kWideDefault = 0x30FB;  // KATAKANA MIDDLE DOT, the wide default of CP932
constexpr std::uint32_t kUnknown = 0;       // cache slot not filled yet
constexpr std::uint32_t kFilled = 0x80000000u;
constexpr std::uint32_t kNoMapping = 0x40000000u;

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~IconvHandle()
    {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;

    // Converts one unit of input; returns the output length or -1 when it has no mapping.
    int convert(const char* in, size_t inLen, char* out, size_t outCap)
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return -1;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* inPtr = const_cast<char*>(in);
        char* outPtr = out;
        size_t inLeft = inLen;
        size_t outLeft = outCap;
        size_t r = iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft);
        if (r == static_cast<size_t>(-1) || inLeft != 0)
            return -1;
        // Flush any shift state (CP932 has none, but be exact).
        iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);
        return static_cast<int>(outCap - outLeft);
    }

private:
    iconv_t cd_;
};

std::mutex& iconvMutex()
{
    static std::mutex m;
    return m;
}

// UTF-16 code unit (BMP, not a surrogate) -> CP932 bytes packed as (len << 16) | code.
std::array<std::atomic<std::uint32_t>, 0x10000>& encodeCache()
{
    static std::array<std::atomic<std::uint32_t>, 0x10000> cache{};
    return cache;
}

// Double-byte CP932 code -> UTF-16 code unit.
std::array<std::atomic<std::uint32_t>, 0x10000>& decodeCache()
{
    static std::array<std::atomic<std::uint32_t>, 0x10000> cache{};
    return cache;
}

// Windows' own table adds these single bytes, which glibc rejects.
bool windowsExtraDecode(unsigned char b, char16_t* out)
{
    if (b == 0x80) { *out = 0x0080; return true; }
    if (b == 0xA0) { *out = 0xF8F0; return true; }
    if (b >= 0xFD) { *out = static_cast<char16_t>(0xF8F1 + (b - 0xFD)); return true; }
    return false;
}

bool windowsExtraEncode(char16_t c, unsigned char* out)
{
    if (c == 0x0080) { *out = 0x80; return true; }
    if (c == 0xF8F0) { *out = 0xA0; return true; }
    if (c >= 0xF8F1 && c <= 0xF8F3) { *out = static_cast<unsigned char>(0xFD + (c - 0xF8F1)); return true; }
    return false;
}

// Encodes one BMP character; returns the byte count (1 or 2) or 0 when it has no mapping.
int encodeChar(char16_t c, unsigned char out[2])
{
    if (c < 0x80) {
        out[0] = static_cast<unsigned char>(c);
        return 1;
    }
    auto& slot = encodeCache()[c];
    std::uint32_t v = slot.load(std::memory_order_relaxed);
    if (v == kUnknown) {
        unsigned char extra;
        if (windowsExtraEncode(c, &extra)) {
            v = kFilled | (1u << 16) | extra;
        } else {
            char in[2] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
            char buf[8];
            int n;
            {
                std::lock_guard<std::mutex> lock(iconvMutex());
                static IconvHandle enc("CP932", "UTF-16LE");
                n = enc.convert(in, 2, buf, sizeof buf);
            }
            if (n == 1)
                v = kFilled | (1u << 16) | static_cast<unsigned char>(buf[0]);
            else if (n == 2)
                v = kFilled | (2u << 16) | (static_cast<unsigned char>(buf[0]) << 8) | static_cast<unsigned char>(buf[1]);
            else
                v = kFilled | kNoMapping;
        }
        slot.store(v, std::memory_order_relaxed);
    }
    if (v & kNoMapping)
        return 0;
    int len = static_cast<int>((v >> 16) & 0x3);
    if (len == 1) {
        out[0] = static_cast<unsigned char>(v & 0xFF);
    } else {
        out[0] = static_cast<unsigned char>((v >> 8) & 0xFF);
        out[1] = static_cast<unsigned char>(v & 0xFF);
    }
    return len;
}

bool isLeadByte(unsigned char b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool isTrailByte(unsigned char b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Decodes a single byte that is not a lead byte.
char16_t decodeSingle(unsigned char b)
{
    if (b < 0x80)
        return b;
    if (b >= 0xA1 && b <= 0xDF)
        return static_cast<char16_t>(0xFF61 + (b - 0xA1));  // half-width katakana
    char16_t extra;
    if (windowsExtraDecode(b, &extra))
        return extra;
    return kWideDefault;
}

char16_t decodeDouble(unsigned char lead, unsigned char trail)
{
    const std::uint32_t code = (static_cast<std::uint32_t>(lead) << 8) | trail;
    auto& slot = decodeCache()[code];
    std::uint32_t v = slot.load(std::memory_order_relaxed);
    if (v == kUnknown) {
        char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
        char buf[8];
        int n;
        {
            std::lock_guard<std::mutex> lock(iconvMutex());
            static IconvHandle dec("UTF-16LE", "CP932");
            n = dec.convert(in, 2, buf, sizeof buf);
        }
        char16_t c = kWideDefault;
        if (n == 2)
            c = static_cast<char16_t>(static_cast<unsigned char>(buf[0]) | (static_cast<unsigned char>(buf[1]) << 8));
        v = kFilled | c;
        slot.store(v, std::memory_order_relaxed);
    }
    return static_cast<char16_t>(v & 0xFFFF);
}

bool isSupported(UINT codePage)
{
    return codePage == CP_ACP || codePage == CP_SHIFT_JIS || codePage == CP_UTF8;
}

// Appends the conversion of src to out (as the Windows function would produce it).
void encodeTo(const char16_t* src, int srcLen, const char* defaultChar, std::vector<char>& out, bool* usedDefault)
{
    const char def = (defaultChar && *defaultChar) ? *defaultChar : '?';
    for (int i = 0; i < srcLen; ++i) {
        char16_t c = src[i];
        if (c >= 0xD800 && c <= 0xDFFF) {
            // A surrogate pair (or a lone surrogate) is one character the code page lacks.
            if (c <= 0xDBFF && i + 1 < srcLen && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF)
                ++i;
            out.push_back(def);
            *usedDefault = true;
            continue;
        }
        unsigned char bytes[2];
        int n = encodeChar(c, bytes);
        if (n == 0) {
            out.push_back(def);
            *usedDefault = true;
        } else {
            out.push_back(static_cast<char>(bytes[0]));
            if (n == 2)
                out.push_back(static_cast<char>(bytes[1]));
        }
    }
}

void encodeUtf8To(const char16_t* src, int srcLen, std::vector<char>& out)
{
    QByteArray utf8 = QString(reinterpret_cast<const QChar*>(src), srcLen).toUtf8();
    out.insert(out.end(), utf8.constData(), utf8.constData() + utf8.size());
}

// Decodes into `out`, which has room for srcLen units (a byte never yields more than one
// unit); returns the number of units written.
int decodeInto(const char* src, int srcLen, char16_t* out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(src);
    char16_t* o = out;
    for (int i = 0; i < srcLen; ++i) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = b;
        } else if (isLeadByte(b)) {
            if (i + 1 < srcLen && isTrailByte(p[i + 1])) {
                *o++ = decodeDouble(b, p[i + 1]);
                ++i;
            } else {
                // A lead byte without a valid trail: the next byte is read on its own, so a
                // delimiter after a broken character is never swallowed.
                *o++ = kWideDefault;
            }
        } else {
            *o++ = decodeSingle(b);
        }
    }
    return static_cast<int>(o - out);
}

void decodeTo(const char* src, int srcLen, std::vector<char16_t>& out)
{
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(srcLen));
    const int n = decodeInto(src, srcLen, out.data() + start);
    out.resize(start + static_cast<size_t>(n));
}

void decodeUtf8To(const char* src, int srcLen, std::vector<char16_t>& out)
{
    QString s = QString::fromUtf8(src, srcLen);
    out.insert(out.end(), reinterpret_cast<const char16_t*>(s.utf16()),
               reinterpret_cast<const char16_t*>(s.utf16()) + s.size());
}

} // namespace

int WideCharToMultiByte(UINT codePage, DWORD, const char16_t* src, int srcLen, char* dst, int dstLen,
                        const char* defaultChar, BOOL* usedDefault)
{
    if (!isSupported(codePage) || !src || srcLen < -1 || dstLen < 0)
        return 0;
    if (srcLen == -1)
        srcLen = static_cast<int>(std::char_traits<char16_t>::length(src)) + 1;
    std::vector<char> out;
    out.reserve(static_cast<size_t>(srcLen) * 2);
    bool used = false;
    if (codePage == CP_UTF8)
        encodeUtf8To(src, srcLen, out);
    else
        encodeTo(src, srcLen, defaultChar, out, &used);
    if (usedDefault)
        *usedDefault = used ? TRUE : FALSE;
    if (dstLen == 0)
        return static_cast<int>(out.size());
    if (!dst || out.size() > static_cast<size_t>(dstLen))
        return 0;
    if (!out.empty())
        std::memcpy(dst, out.data(), out.size());
    return static_cast<int>(out.size());
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcLen, char16_t* dst, int dstLen)
{
    if (!isSupported(codePage) || !src || srcLen < -1 || dstLen < 0)
        return 0;
    if (srcLen == -1)
        srcLen = static_cast<int>(std::strlen(src)) + 1;
    if (codePage != CP_UTF8 && dst && dstLen >= srcLen)
        return decodeInto(src, srcLen, dst);  // the output never outgrows the input
    std::vector<char16_t> out;
    out.reserve(static_cast<size_t>(srcLen));
    if (codePage == CP_UTF8)
        decodeUtf8To(src, srcLen, out);
    else
        decodeTo(src, srcLen, out);
    if (dstLen == 0)
        return static_cast<int>(out.size());
    if (!dst || out.size() > static_cast<size_t>(dstLen))
        return 0;
    if (!out.empty())
        std::memcpy(dst, out.data(), out.size() * sizeof(char16_t));
    return static_cast<int>(out.size());
}

AnsiString UnicodeToAnsi(const UnicodeString& text)
{
    std::vector<char> out;
    out.reserve(static_cast<size_t>(text.size()) * 2);
    bool used = false;
    encodeTo(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<int>(text.size()), nullptr, out, &used);
    return AnsiString(out.data(), static_cast<qsizetype>(out.size()));
}

UnicodeString AnsiToUnicode(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return UnicodeString();
    // Sized exactly first, so that no text carries unused room.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    int units = 0;
    for (int i = 0; i < length; ++i, ++units) {
        if (isLeadByte(p[i]) && i + 1 < length && isTrailByte(p[i + 1]))
            ++i;
    }
    UnicodeString text(units, Qt::Uninitialized);
    decodeInto(bytes, length, reinterpret_cast<char16_t*>(text.data()));
    return text;
}


UnicodeString AnsiToUnicode(const AnsiString& text)
{
    return AnsiToUnicode(text.constData(), static_cast<int>(text.size()));
}

bool IsAnsiRepresentable(const UnicodeString& text)
{
    // Decided character by character, without building the encoded text.
    const auto* src = reinterpret_cast<const char16_t*>(text.utf16());
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char bytes[2];
        if ((src[i] >= 0xD800 && src[i] <= 0xDFFF) || encodeChar(src[i], bytes) == 0)
            return false;
    }
    return true;
}
