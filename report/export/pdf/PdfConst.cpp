/*
 * Holds a small ordered dictionary and the encoders that turn text and bytes into PDF syntax.
 * Dictionary lookups go through find, which returns an index valid in both parallel lists. Text
 * strings end in PdfLiteralString, which escapes byte by byte, while PdfFormat supplies the hex
 * escapes of names and the fallback glyph names. The two stream filters clear Dest before writing
 * and add their own end marker.
 */
#include "report/export/pdf/PdfConst.h"

#include "report/export/pdf/PdfBuffer.h"

#include "platform/rtl/SysUtils.h"

#include <cstdarg>
#include <unordered_map>

void TDictionary::Add(const UnicodeString& Key, const UnicodeString& Value)
{
    // A key added twice is stored twice; find then returns the earlier entry.
    Keys.append(Key);
    Values.append(Value);
}

int TDictionary::find(const UnicodeString& Key) const
{
    for (int i = 0; i < Keys.size(); ++i) {
        if (Keys[i].compare(Key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

UnicodeString TDictionary::Value(const UnicodeString& Key) const
{
    const int i = find(Key);
    return i < 0 ? UnicodeString() : Values[i];
}

bool TDictionary::KeyExists(const UnicodeString& Key) const
{
    return find(Key) >= 0;
}

void TDictionary::RemoveKey(const UnicodeString& Key)
{
    const int i = find(Key);
    if (i >= 0) {
        // Both lists must lose the same index, or later values would move to other keys. A
        // duplicate added later then becomes the one found.
        Keys.removeAt(i);
        Values.removeAt(i);
    }
}

void TDictionary::Clear()
{
    Keys.clear();
    Values.clear();
}

QByteArray GlyphNameOf(char16_t Char)
{
    static const std::unordered_map<char16_t, const char*> first = [] {
        std::unordered_map<char16_t, const char*> map;
        for (int i = 0; i < UniGlyphCount; ++i)
            map.emplace(UniGlyphs[i].ID, UniGlyphs[i].Name);  // keeps the first by name
        return map;
    }();
    const auto found = first.find(Char);
    if (found != first.end())
        return QByteArray(found->second);
    return PdfFormat("uni%04X", unsigned(Char));
}

void ASCII85Encode(TMemoryStream* Source, TMemoryStream* Dest)
{
    Dest->Clear();
    const QByteArray in = Source->Bytes();
    QByteArray out;
    out.reserve(in.size() * 5 / 4 + in.size() / 100 + 8);
    int count = 0;
    for (qsizetype at = 0; at < in.size(); at += 4) {
        const int n = int(std::min<qsizetype>(4, in.size() - at));
        std::uint32_t value = 0;
        // A short last group is padded with zero bytes and keeps n + 1 digits: the single byte
        // 0x41 gives the value 0x41000000 and the digits "5l".
        for (int k = 0; k < 4; ++k)
            value = (value << 8) | (k < n ? std::uint8_t(in[at + k]) : 0u);
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = char(value % 85 + 33);
            value /= 85;
        }
        // Only a full group of zeros shortens to z; a short one keeps its digits, whose number
        // tells its length.
        if (n == 4 && QByteArray::fromRawData(digits, 5) == "!!!!!")
            out.append('z');
        else
            out.append(digits, n + 1);
        count += n + 1;
        // With full groups the break comes after 41 of them, as 205 is the first total above 200;
        // a z counts as five too.
        if (count > 200) {
            out.append("\r\n");
            count = 0;
        }
    }
    out.append("~>");
    Dest->Write(out.constData(), int(out.size()));
}

void AsciiHexEncodeFilter(TMemoryStream* Source, TMemoryStream* Dest)
{
    Dest->Clear();
    QByteArray out = Source->Bytes().toHex().toUpper();
    out.append('>');
    Dest->Write(out.constData(), int(out.size()));
}

QByteArray PdfLiteralString(const QByteArray& Bytes)
{
    QByteArray out(4 * Bytes.size() + 2, Qt::Uninitialized);
    char* p = out.data();
    *p++ = '(';
    for (const char c : Bytes)
        p = PdfEscapedByte(p, static_cast<unsigned char>(c));
    *p++ = ')';
    out.truncate(p - out.constData());
    return out;
}

QByteArray PdfTextString(const UnicodeString& Text)
{
    bool ascii = true;
    for (const QChar c : Text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7F;
    if (ascii)
        return PdfLiteralString(Text.toLatin1());
    // The byte order mark FE FF announces big-endian UTF-16, so each unit goes high byte first.
    QByteArray utf16("\xFE\xFF", 2);
    for (const QChar c : Text) {
        utf16.append(char(c.unicode() >> 8));
        utf16.append(char(c.unicode() & 0xFF));
    }
    return PdfLiteralString(utf16);
}

QByteArray PdfName(const UnicodeString& Text)
{
    static const QByteArray delimiters("()<>[]{}/%#");
    QByteArray out("/");
    for (const char c : Text.toUtf8()) {
        const auto b = std::uint8_t(c);
        // The # is escaped as well because it starts an escape; a space becomes #20.
        if (b < 0x21 || b > 0x7E || delimiters.contains(c))
            out.append(PdfFormat("#%02X", unsigned(b)));
        else
            out.append(c);
    }
    return out;
}

QByteArray PdfFormat(const char* Format, ...)
{
    va_list args;
    va_start(args, Format);
    const std::string text = CFormatV(Format, args);
    va_end(args);
    return QByteArray(text.data(), qsizetype(text.size()));
}
