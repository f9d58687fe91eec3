/*
 * Trims, folds, compares, converts and formats text, and takes file paths apart. Case folding
 * touches ASCII letters only, and the string-to-float parsers and printf-style output run under
 * one shared C locale, so their decimal point is "." whatever the user has set. The Try parsers do
 * the work and report failure by returning false; the StrTo functions wrap them and raise
 * EConvertError or fall back to a default. CFormat and SPrintf both go through CFormatV, while
 * Format interprets its own placeholders over typed arguments and leaves floating-point layout to
 * FloatToStrF.
 */
#include "SysUtils.h"

#include "BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <vector>

namespace {

// The C locale, created once: formatting and parsing run under it whatever the user's locale.
locale_t cLocale()
{
    // A function-level static is initialized once even when several threads arrive together. The
    // handle is kept for the life of the process, since guards and parsers on any thread may be
    // using it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches the calling thread to the C locale for the lifetime of the guard.
class CLocaleScope {
public:
    // uselocale affects the calling thread only and returns the locale it replaces, which the
    // destructor puts back. Setting the process-wide locale instead would disturb other threads.
    CLocaleScope() : previous_(uselocale(cLocale())) {}
    ~CLocaleScope() { uselocale(previous_); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t previous_;
};

// Control characters, including NUL, count as blank along with the space; a no-break space
// (U+00A0) does not.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// The two cases of an ASCII letter lie 32 apart. Everything else, accented letters included,
// passes through unchanged, so folding never alters the length of a string.
QChar asciiUpper(QChar c)
{
    return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c;
}

QChar asciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

} // namespace

// -- text ------------------------------------------------------------------------------------

UnicodeString Trim(const UnicodeString& s)
{
    return TrimRight(TrimLeft(s));
}

UnicodeString TrimLeft(const UnicodeString& s)
{
    qsizetype i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.mid(i);
}

UnicodeString TrimRight(const UnicodeString& s)
{
    qsizetype n = s.size();
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return s.left(n);
}

// Works on bytes. The cast to unsigned matters where char is signed: bytes from 0x80 up, as in
// UTF-8 text, would otherwise be negative and be trimmed as blanks.
AnsiString Trim(const AnsiString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return s.mid(b, e - b);
}

UnicodeString UpperCase(const UnicodeString& s)
{
    UnicodeString r = s;
    for (auto& c : r)
        c = asciiUpper(c);
    return r;
}

UnicodeString LowerCase(const UnicodeString& s)
{
    UnicodeString r = s;
    for (auto& c : r)
        c = asciiLower(c);
    return r;
}

int CompareStr(const UnicodeString& a, const UnicodeString& b)
{
    // Ordinal: by unsigned UTF-16 code unit, the order every key of the program uses.
    const char16_t* p = reinterpret_cast<const char16_t*>(a.utf16());
    const char16_t* q = reinterpret_cast<const char16_t*>(b.utf16());
    const qsizetype n = std::min(a.size(), b.size());
    // The first differing unit decides; if there is none, the shorter string comes first, so "ab"
    // sorts before "abc".
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] != q[i])
            return p[i] < q[i] ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Folding to upper case, not lower, fixes where the characters between "Z" and "a" fall: "_"
// (0x5F) sorts after every ASCII letter here, but would sort before them if the letters were
// lowered.
int CompareText(const UnicodeString& a, const UnicodeString& b)
{
    return CompareStr(UpperCase(a), UpperCase(b));
}

bool SameText(const UnicodeString& a, const UnicodeString& b)
{
    // ASCII folding keeps lengths, so unequal sizes settle the answer before CompareText makes its
    // two folded copies.
    return a.size() == b.size() && CompareText(a, b) == 0;
}

UnicodeString StringReplaceAll(const UnicodeString& s, const UnicodeString& from, const UnicodeString& to)
{
    // An empty search text would be found at every position without moving pos forward, and the
    // loop would not end.
    if (from.isEmpty())
        return s;
    UnicodeString r;
    qsizetype pos = 0;
    for (;;) {
        qsizetype hit = s.indexOf(from, pos);
        if (hit < 0)
            break;
        r += s.mid(pos, hit - pos);
        r += to;
        // The search resumes after the match in the source, so inserted text is not searched again
        // and matches do not overlap: replacing "aa" by "a" in "aaa" gives "aa".
        pos = hit + from.size();
    }
    r += s.mid(pos);
    return r;
}

std::u16string ToU16(const UnicodeString& s)
{
    // The explicit length carries embedded NULs across; FromU16 does the same in the other
    // direction.
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

UnicodeString FromU16(const std::u16string& s)
{
    return UnicodeString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

// -- numbers ---------------------------------------------------------------------------------

UnicodeString IntToStr(long long value)
{
    return UnicodeString::number(value);
}

// `digits` is a minimum: 255 with 4 digits gives "00FF", while a longer number is kept whole.
UnicodeString IntToHex(unsigned long long value, int digits)
{
    UnicodeString r = UnicodeString::number(value, 16).toUpper();
    if (r.size() < digits)
        r = UnicodeString(digits - r.size(), u'0') + r;
    return r;
}

// Accepts a sign, then decimal digits or hexadecimal after "$" or "0x", with blanks allowed only
// around the whole. `*value` is written only on success, so a caller's preset survives a failure.
bool TryStrToInt(const UnicodeString& s, int* value)
{
    const UnicodeString t = Trim(s);
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (t[0] == u'-' || t[0] == u'+') {
        negative = t[0] == u'-';
        ++i;
    }
    int base = 10;
    if (i < t.size() && t[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // A sign or a prefix with no digits after it, such as "-" or "0x", is not a number.
    if (i >= t.size())
        return false;
    unsigned long long acc = 0;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        int d;
        if (c >= u'0' && c <= u'9')
            d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            d = c - u'A' + 10;
        else
            return false;
        acc = acc * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Checking after each digit keeps acc within 32 bits before the next multiplication, so
        // the 64-bit accumulator cannot overflow however long the text is.
        if (acc > 0xFFFFFFFFull)
            return false;
    }
    long long v = negative ? -static_cast<long long>(acc) : static_cast<long long>(acc);
    // Decimal input must fit a signed 32-bit int. Hexadecimal may use all 32 bits and is taken as
    // a bit pattern: "$FFFFFFFF" passes the check above as 4294967295 and is stored as -1.
    if (base == 10 && (v > INT32_MAX || v < INT32_MIN))
        return false;
    *value = static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
    return true;
}

int StrToInt(const UnicodeString& s)
{
    int v = 0;
    if (!TryStrToInt(s, &v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int StrToIntDef(const UnicodeString& s, int def)
{
    int v = def;
    return TryStrToInt(s, &v) ? v : def;
}

bool TryStrToFloat(const UnicodeString& s, long double* value)
{
    const QByteArray t = Trim(s).toUtf8();
    if (t.isEmpty())
        return false;
    // Only sign, digits, one "." and an exponent: no "inf", "nan" or hexadecimal.
    for (char c : t) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    // The filter above still lets through text such as "1e" or "1-2"; the parser stops early
    // there, so end falls short of the end of the text. A value too large for the type comes back
    // infinite and is refused as well.
    const char* end = nullptr;
    long double v = CStrToLongDouble(t.constData(), &end);
    if (end != t.constData() + t.size() || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

long double StrToFloat(const UnicodeString& s)
{
    long double v = 0;
    if (!TryStrToFloat(s, &v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
    return v;
}

// Formats into a stack buffer first and allocates only when the result needs 256 bytes or more.
// Returns an empty string if vsnprintf reports an error.
std::string CFormatV(const char* format, va_list args)
{
    CLocaleScope scope;
    va_list copy;
    // A va_list can be walked only once, so the first attempt uses a copy and leaves args for the
    // second.
    va_copy(copy, args);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0)
        return std::string();
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    // vsnprintf returns the length without the terminating NUL; one more byte makes room for it
    // and the resize below drops it again.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, args);
    big.resize(static_cast<size_t>(n));
    return big;
}

std::string CFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string r = CFormatV(format, args);
    va_end(args);
    return r;
}

// The formatted bytes are read as UTF-8, so text passed for "%s" has to be UTF-8.
UnicodeString SPrintf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string r = CFormatV(format, args);
    va_end(args);
    return UnicodeString::fromUtf8(r.data(), static_cast<qsizetype>(r.size()));
}

// Parses the longest number at the start of the text. `end`, which may be null, receives the place
// where parsing stopped, equal to `text` when no number was found.
double CStrToDouble(const char* text, const char** end)
{
    char* e = nullptr;
    const double v = strtod_l(text, &e, cLocale());
    if (end)
        *end = e;
    return v;
}

long double CStrToLongDouble(const char* text, const char** end)
{
    char* e = nullptr;
    long double v = strtold_l(text, &e, cLocale());
    if (end)
        *end = e;
    return v;
}

// -- Format ----------------------------------------------------------------------------------

namespace {

[[noreturn]] void formatError(const UnicodeString& format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

} // namespace

// Walks the template once, with `next` naming the argument to use. An explicit index moves `next`,
// and later placeholders continue from there: "%1:s %0:s" with "a" and "b" gives "b a". A missing
// argument or one of the wrong type raises EConvertError; surplus arguments are ignored.
UnicodeString Format(const UnicodeString& format, std::initializer_list<TVarRec> args)
{
    const std::vector<TVarRec> list(args);
    UnicodeString out;
    size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        QChar c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (++i >= format.size())
            formatError(format);
        if (format[i] == u'%') {
            out += u'%';
            continue;
        }
        // [index ":"] ["-"] [width] ["." precision] type
        auto readNumber = [&](int* value) {
            // "*" takes the number from the argument list and uses that argument up; it must be an
            // integer.
            if (i < format.size() && format[i] == u'*') {
                if (next >= list.size() || !std::holds_alternative<long long>(list[next].value))
                    formatError(format);
                *value = static_cast<int>(std::get<long long>(list[next++].value));
                ++i;
                return true;
            }
            bool any = false;
            int v = 0;
            while (i < format.size() && format[i].isDigit()) {
                v = v * 10 + (format[i].unicode() - u'0');
                any = true;
                ++i;
            }
            if (any)
                *value = v;
            return any;
        };
        // A leading number is an index only if ":" follows. Otherwise both the position and the
        // argument counter go back and it is read again as the width. For "%*d" with 5 and 42, the
        // 5 is taken, given back, then taken as width, leaving 42 to print as "   42".
        int number = -1;
        qsizetype mark = i;
        const size_t markNext = next;  // a "*" read here was a width, not an index
        if (readNumber(&number) && i < format.size() && format[i] == u':') {
            next = static_cast<size_t>(number);
            ++i;
        } else {
            i = mark;
            next = markNext;
        }
        bool left = false;
        if (i < format.size() && format[i] == u'-') {
            left = true;
            ++i;
        }
        int width = 0;
        readNumber(&width);
        int precision = -1;
        if (i < format.size() && format[i] == u'.') {
            ++i;
            // A "." with no number after it means precision 0, which differs from -1, where each
            // type applies its own default.
            precision = 0;
            readNumber(&precision);
        }
        if (i >= format.size() || next >= list.size())
            formatError(format);
        // Type letters work in either case, so "%D" equals "%d"; hexadecimal digits come out in
        // upper case both ways.
        const char16_t type = asciiLower(format[i]).unicode();
        const TVarRec& arg = list[next++];
        UnicodeString piece;
        switch (type) {
        case u'd':
        case u'u':
        case u'x': {
            if (!std::holds_alternative<long long>(arg.value))
                formatError(format);
            long long v = std::get<long long>(arg.value);
            if (type == u'x')
                piece = IntToHex(static_cast<unsigned long long>(v), precision < 0 ? 0 : precision);
            else {
                // "u" keeps only the low 32 bits, so -1 prints as 4294967295. "x" above uses all
                // 64 bits.
                if (type == u'u')
                    v = static_cast<long long>(static_cast<std::uint32_t>(v));
                // Negating as unsigned is defined even for the smallest long long, whose magnitude
                // does not fit the signed type. The sign is added after zero padding, so -5 with
                // precision 3 gives "-005".
                const unsigned long long magnitude =
                    v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
                UnicodeString digits = UnicodeString::number(magnitude);
                if (precision > digits.size())
                    digits = UnicodeString(precision - digits.size(), u'0') + digits;
                piece = (v < 0 ? QStringLiteral("-") : QString()) + digits;
            }
            break;
        }
        case u'e':
        case u'f':
        case u'g':
        case u'n':
        case u'm': {
            // Integers are accepted for the floating-point types and widened. For "e" and "g" the
            // precision goes in FloatToStrF's third argument, 15 by default; for the others it
            // goes in the fourth, with 18 fixed in the third.
            long double v;
            if (std::holds_alternative<long double>(arg.value))
                v = std::get<long double>(arg.value);
            else if (std::holds_alternative<long long>(arg.value))
                v = static_cast<long double>(std::get<long long>(arg.value));
            else
                formatError(format);
            if (type == u'e')
                piece = FloatToStrF(v, ffExponent, precision < 0 ? 15 : precision, 3);
            else if (type == u'g')
                piece = FloatToStrF(v, ffGeneral, precision < 0 ? 15 : precision, 3);
            else if (type == u'm')
                piece = FloatToStrF(v, ffCurrency, 18, precision < 0 ? FormatSettings().CurrencyDecimals : precision);
            else
                piece = FloatToStrF(v, type == u'n' ? ffNumber : ffFixed, 18, precision < 0 ? 2 : precision);
            break;
        }
        case u's':
            if (!std::holds_alternative<UnicodeString>(arg.value))
                formatError(format);
            piece = std::get<UnicodeString>(arg.value);
            // For text the precision is a maximum length: "%.3s" with "abcdef" gives "abc".
            if (precision >= 0)
                piece = piece.left(precision);
            break;
        case u'p':
            if (!std::holds_alternative<const void*>(arg.value))
                formatError(format);
            piece = IntToHex(reinterpret_cast<std::uintptr_t>(std::get<const void*>(arg.value)), 16);
            break;
        default:
            formatError(format);
        }
        // The width only pads and never cuts. "%-8.3d" with 42 first becomes "042", then gains
        // five spaces on the right.
        if (piece.size() < width) {
            const UnicodeString pad(width - piece.size(), u' ');
            piece = left ? piece + pad : pad + piece;
        }
        out += piece;
    }
    return out;
}

// -- files and paths -------------------------------------------------------------------------

UnicodeString ExtractFilePath(const UnicodeString& path)
{
    // The slash stays with the path, so this result followed by ExtractFileName gives back the
    // original. A bare name yields an empty path.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? UnicodeString() : path.left(slash + 1);
}

UnicodeString ExtractFileName(const UnicodeString& path)
{
    // Without a slash lastIndexOf gives -1, and mid(0) returns the whole text; a path ending in a
    // slash gives an empty name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

UnicodeString ExtractFileExt(const UnicodeString& path)
{
    // Looking only in the name keeps a dot in a directory from counting: "a.b/c" has no extension.
    // The result includes the dot, and only the last one counts, so "x.tar.gz" gives ".gz".
    const UnicodeString name = ExtractFileName(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? UnicodeString() : name.mid(dot);
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& path)
{
    // An empty path becomes "/", the root, not the current directory.
    return path.endsWith(u'/') ? path : path + u'/';
}

bool FileExists(const UnicodeString& path)
{
    const QFileInfo info(path);
    // Anything that exists and is not a directory counts, devices and pipes included. Links are
    // followed, so a link to a missing target does not exist here.
    return !path.isEmpty() && info.exists() && !info.isDir();
}

bool DirectoryExists(const UnicodeString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QByteArray ReadFileBytes(const UnicodeString& path, qint64 maxBytes)
{
    return TBoundedFile(NativePath(path), maxBytes).Whole<QByteArray>();
}

std::string NativePath(const UnicodeString& path)
{
    // Gives the name in the bytes that system calls expect, as Qt encodes file names.
    return QFile::encodeName(path).toStdString();
}

UnicodeString ExpandFileName(const UnicodeString& path)
{
    // Relative paths are resolved against the current directory. cleanPath then works on the text
    // alone, turning "/a/b/../c" into "/a/c" without resolving symbolic links, and the file need
    // not exist.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
