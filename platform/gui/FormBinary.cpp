/*
 * Reads a binary component stream into a FormObject tree and decides whether given data goes to
 * this reader or to the text parser. ParseFormBinary first settles a byte range: the whole input
 * when it opens with the signature, otherwise the entry that find32 or find16 locates in a
 * resource file. Reader then walks that range with a single position, pos_, which its methods
 * advance as they consume bytes, while parseObject and parseValue call each other for nested
 * content. Faults leave as EFormError exceptions, so a caller gets a complete tree or none.
 */
#include "FormBinary.h"

#include "platform/rtl/CodePage.h"

#include <QStringDecoder>

#include <cstdint>
#include <cstring>

namespace {

// The value tags of the component stream.
enum ValueType : std::uint8_t {
    // These numbers are the tag bytes in the stream, counted from 0, so the order is part of the
    // format: vaString is 6 and vaDouble is 21. vaNull doubles as the end mark of lists.
    vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary, vaSet,
    vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String, vaDouble
};

// Flags in the high nibble of a byte before an object's class name.
constexpr std::uint8_t ffChildPos = 0x02;

constexpr char Signature[4] = {'T', 'P', 'F', '0'};
constexpr std::uint16_t RT_RCDATA = 10;

// Keeps a bare pointer into the caller's bytes, so those must outlive the reader. Positions count
// from the start of the whole input, not of the range, so offsets in messages fit the file even
// when the stream lies inside a resource.
class Reader {
public:
    Reader(const QByteArray& bytes, qsizetype start, qsizetype end, const QString& file)
        : p_(bytes.constData()), pos_(start), end_(end), file_(file)
    {
    }

    // Leaves bytes after the root object unread and does not report them, unlike the text parser.
    FormObject parseRoot()
    {
        need(4);
        if (std::memcmp(p_ + pos_, Signature, 4) != 0)
            fail(QStringLiteral("the component stream has no signature"));
        pos_ += 4;
        return parseObject(0);
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw EFormError(QStringLiteral("%1:%2: %3").arg(file_).arg(pos_).arg(what));
    }
    // The bounds check the reading methods rely on. It compares with the bytes left rather than
    // adding count to pos_, so a huge count cannot overflow the sum.
    void need(qsizetype count) const
    {
        if (count < 0 || end_ - pos_ < count)
            fail(QStringLiteral("the component stream ends too early"));
    }
    std::uint8_t byte()
    {
        need(1);
        return static_cast<std::uint8_t>(p_[pos_++]);
    }
    std::uint8_t peekByte() const
    {
        need(1);
        return static_cast<std::uint8_t>(p_[pos_]);
    }
    template <class T>
    T fixed()
    {
        need(sizeof(T));
        T v;
        // Copied rather than read through a cast pointer, because values in the stream have no
        // alignment.
        std::memcpy(&v, p_ + pos_, sizeof(T));  // the stream is little-endian, as this machine
        pos_ += sizeof(T);
        return v;
    }
    // Reads a 32-bit count and checks it against the remaining data before anyone allocates for
    // it.
    qsizetype length()
    {
        const std::int32_t n = fixed<std::int32_t>();
        if (n < 0)
            fail(QStringLiteral("a negative length"));
        need(n);
        return n;
    }
    QByteArray bytes(qsizetype n)
    {
        need(n);
        QByteArray b(p_ + pos_, n);
        pos_ += n;
        return b;
    }
    // A name: a length byte and that many characters (code page 932 for what is not ASCII).
    QString shortString() { return AnsiToUnicode(bytes(byte())); }

    // Layout: optional prefix byte, class name, object name, properties up to a zero byte,
    // children up to a zero byte. For example 06 "TForm1" 05 "Form1" 07 "Caption" 06 02 "Hi" 00 00
    // gives Form1 of class TForm1 with Caption "Hi" (the second 06 is the vaString tag) and no
    // children. The root has depth 0, so depth 63 is the last one accepted.
    FormObject parseObject(int depth)
    {
        if (depth >= MaxFormNesting)
            fail(QStringLiteral("objects are nested too deeply"));
        FormObject obj;
        // The line fields of a tree read from binary hold byte offsets.
        obj.line = int(pos_);
        // A byte of 0xF0 or more is a prefix, not the length of the class name, and its low four
        // bits are the flags. After 0xF2 one extra value follows, which must be consumed to reach
        // the class name; after 0xF1 the class name comes at once.
        if ((peekByte() & 0xF0) == 0xF0) {
            const std::uint8_t flags = byte() & 0x0F;
            if (flags & ffChildPos)
                parseValue(depth + 1);  // the position among inherited children: not needed
        }
        obj.className = shortString();
        obj.name = shortString();
        if (obj.className.isEmpty())
            fail(QStringLiteral("an object without a class name"));
        // The end mark is the same byte as the length of an empty name, so a property without a
        // name cannot occur. Peeking has already checked the bounds, which is why the mark can be
        // stepped over with a plain increment.
        while (peekByte() != vaNull) {
            FormProperty property;
            property.line = int(pos_);
            property.name = shortString();
            property.value = parseValue(depth + 1);
            obj.properties.push_back(std::move(property));
        }
        ++pos_;
        while (peekByte() != vaNull)
            obj.children.push_back(parseObject(depth + 1));
        ++pos_;
        return obj;
    }

    // Reads one tag byte and the payload that the tag calls for. The tag's offset is kept so that
    // an unknown tag can be reported where it stands.
    FormValue parseValue(int depth)
    {
        if (depth >= MaxFormNesting)
            fail(QStringLiteral("values are nested too deeply"));
        FormValue v;
        const qsizetype at = pos_;
        switch (byte()) {
        case vaList:
            v.kind = FormValue::List;
            while (peekByte() != vaNull)
                v.list.push_back(parseValue(depth + 1));
            ++pos_;
            break;
        // The integer cases set only the number and leave v.kind as a new FormValue has it.
        case vaInt8: v.integer = fixed<std::int8_t>(); break;
        case vaInt16: v.integer = fixed<std::int16_t>(); break;
        case vaInt32: v.integer = fixed<std::int32_t>(); break;
        case vaInt64: v.integer = fixed<std::int64_t>(); break;
        // The ten bytes are copied as they stand, which relies on long double having the x87
        // 80-bit layout.
        case vaExtended: {
            need(10);
            long double real = 0;
            static_assert(sizeof(long double) >= 10);
            std::memcpy(&real, p_ + pos_, 10);
            pos_ += 10;
            v.kind = FormValue::Float;
            v.real = real;
            break;
        }
        case vaSingle:
            v.kind = FormValue::Float;
            v.real = fixed<float>();
            break;
        case vaDouble:
        case vaDate:
            v.kind = FormValue::Float;
            v.real = fixed<double>();
            break;
        // A currency value is a 64-bit integer counting ten-thousandths: 12500 stands for 1.25.
        case vaCurrency:
            v.kind = FormValue::Float;
            v.real = static_cast<long double>(fixed<std::int64_t>()) / 10000;
            break;
        case vaString:
            v.kind = FormValue::String;
            v.text = shortString();
            break;
        case vaLString:
            v.kind = FormValue::String;
            v.text = AnsiToUnicode(bytes(length()));
            break;
        case vaUTF8String:
            v.kind = FormValue::String;
            v.text = QString::fromUtf8(bytes(length()));
            break;
        case vaWString: {
            // The count is in UTF-16 units, not bytes. Dividing the remaining bytes by two avoids
            // overflow, and testing before the resize keeps a bad count from causing a large
            // allocation.
            const std::int32_t chars = fixed<std::int32_t>();
            if (chars < 0 || chars > (end_ - pos_) / 2)
                fail(QStringLiteral("a wide string runs past the data"));
            v.kind = FormValue::String;
            v.text.resize(chars);
            for (std::int32_t i = 0; i < chars; ++i)
                v.text[i] = QChar(fixed<std::uint16_t>());
            break;
        }
        case vaIdent:
            v.kind = FormValue::Ident;
            v.text = shortString();
            break;
        case vaFalse:
            v.kind = FormValue::Ident;
            v.text = QStringLiteral("False");
            break;
        case vaTrue:
            v.kind = FormValue::Ident;
            v.text = QStringLiteral("True");
            break;
        case vaNil:
            v.kind = FormValue::Ident;
            v.text = QStringLiteral("nil");
            break;
        case vaBinary:
            v.kind = FormValue::Binary;
            v.binary = bytes(length());
            break;
        // Members are short strings, and an empty one, a single zero byte, ends the set.
        case vaSet:
            v.kind = FormValue::Set;
            for (;;) {
                const QString member = shortString();
                if (member.isEmpty())
                    break;
                v.set << member;
            }
            break;
        case vaCollection:
            v.kind = FormValue::Collection;
            while (peekByte() != vaNull) {
                const std::uint8_t tag = peekByte();
                if (tag == vaInt8 || tag == vaInt16 || tag == vaInt32)
                    parseValue(depth + 1);  // the item's index: items come in order anyway
                std::vector<FormProperty> item;
                while (peekByte() != vaNull) {
                    FormProperty property;
                    property.line = int(pos_);
                    property.name = shortString();
                    property.value = parseValue(depth + 1);
                    item.push_back(std::move(property));
                }
                ++pos_;
                v.items.push_back(std::move(item));
            }
            ++pos_;
            break;
        default:
            // Steps back to the tag so that the message gives its offset. A vaNull where a value
            // is due ends up here too.
            pos_ = at;
            fail(QStringLiteral("an unknown value type %1").arg(static_cast<std::uint8_t>(p_[at])));
        }
        return v;
    }

    const char* p_;
    qsizetype pos_;
    qsizetype end_;
    QString file_;
};

std::uint16_t u16(const char* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

std::uint32_t u32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool startsWithSignature(const QByteArray& bytes, qsizetype at)
{
    // The size test comes before the comparison, so an offset near or past the end gives false
    // instead of reading outside the data.
    return at >= 0 && bytes.size() - at >= 4 && std::memcmp(bytes.constData() + at, Signature, 4) == 0;
}

bool is32BitResourceFile(const QByteArray& b)
{
    // The empty entry every 32-bit resource file starts with.
    return b.size() >= 32 && u32(b.constData()) == 0 && u32(b.constData() + 4) == 32 &&
           u16(b.constData() + 8) == 0xFFFF && u16(b.constData() + 12) == 0xFFFF;
}

// Skips a resource type or name of a 32-bit entry (a number after 0xFFFF, or UTF-16 up to a 0);
// false when it runs past `end`. Sets `id` to the number, or -1 for a name.
bool skipResourceId32(const char* p, qsizetype& pos, qsizetype end, int& id)
{
    // The limit is the end of the entry's header, so a name lacking its final 0 cannot run on into
    // the data.
    if (end - pos < 2)
        return false;
    if (u16(p + pos) == 0xFFFF) {
        if (end - pos < 4)
            return false;
        id = u16(p + pos + 2);
        pos += 4;
        return true;
    }
    id = -1;
    while (end - pos >= 2) {
        const std::uint16_t c = u16(p + pos);
        pos += 2;
        if (c == 0)
            return true;
    }
    return false;
}

// The range of the first RCDATA entry holding a component stream in a 32-bit resource file.
bool find32(const QByteArray& b, qsizetype& start, qsizetype& end)
{
    const char* p = b.constData();
    const qsizetype n = b.size();
    qsizetype pos = 0;
    // Each round handles one entry: data size, header size, type, name, the rest of the header,
    // then the data. The header size includes the two size fields, hence the minimum of 8 below.
    // The empty first entry (data 0, header 32) moves pos to 32.
    while (n - pos >= 8) {
        const std::uint32_t dataSize = u32(p + pos), headerSize = u32(p + pos + 4);
        if (headerSize < 8 || headerSize > static_cast<std::uint64_t>(n - pos) ||
            dataSize > static_cast<std::uint64_t>(n - pos - qsizetype(headerSize)))
            return false;
        qsizetype field = pos + 8;
        int type = -1, name = -1;
        if (!skipResourceId32(p, field, pos + headerSize, type) || !skipResourceId32(p, field, pos + headerSize, name))
            return false;
        const qsizetype data = pos + headerSize;
        // The signature test looks only at the whole file's size, so the entry's own size must
        // also be at least 4.
        if (type == RT_RCDATA && startsWithSignature(b, data) && dataSize >= 4) {
            start = data;
            end = data + dataSize;
            return true;
        }
        // Data is padded to a multiple of four: 5 bytes occupy (5 + 3) & ~3 = 8. The padding may
        // carry pos past the end, which the signed loop condition handles.
        pos = data + ((qsizetype(dataSize) + 3) & ~qsizetype(3));
    }
    return false;
}

// The same for a 16-bit resource file: type and name (0xFF and a number, or text up to a 0), a
// 16-bit flags word, a 32-bit size, then the data.
bool find16(const QByteArray& b, qsizetype& start, qsizetype& end)
{
    const char* p = b.constData();
    const qsizetype n = b.size();
    qsizetype pos = 0;
    // Moves the shared pos past one type or name. The bytes FF 0A 00 give id 10, while text gives
    // -1 and so never matches RT_RCDATA.
    auto skipId = [&](int& id) {
        if (pos >= n)
            return false;
        if (static_cast<std::uint8_t>(p[pos]) == 0xFF) {
            if (n - pos < 3)
                return false;
            id = u16(p + pos + 1);
            pos += 3;
            return true;
        }
        id = -1;
        while (pos < n)
            if (p[pos++] == 0)
                return true;
        return false;
    };
    while (pos < n) {
        int type = -1, name = -1;
        if (!skipId(type) || !skipId(name) || n - pos < 6)
            return false;
        // The first two bytes are the flags word, so the size starts at offset 2. Entries follow
        // each other without padding here.
        const std::uint32_t size = u32(p + pos + 2);
        pos += 6;
        if (size > static_cast<std::uint64_t>(n - pos))
            return false;
        if (type == RT_RCDATA && startsWithSignature(b, pos) && size >= 4) {
            start = pos;
            end = pos + size;
            return true;
        }
        pos += size;
    }
    return false;
}

} // namespace

// A 16-bit resource file is recognised only by a first entry whose type is a number.
bool LooksLikeBinaryForm(const QByteArray& bytes)
{
    return startsWithSignature(bytes, 0) || is32BitResourceFile(bytes) ||
           (!bytes.isEmpty() && static_cast<std::uint8_t>(bytes[0]) == 0xFF);
}

FormObject ParseFormBinary(const QByteArray& bytes, const QString& fileName)
{
    qsizetype start = 0, end = bytes.size();
    if (!startsWithSignature(bytes, 0)) {
        const bool found = is32BitResourceFile(bytes) ? find32(bytes, start, end) : find16(bytes, start, end);
        if (!found)
            throw EFormError(QStringLiteral("%1: the resource file holds no component stream").arg(fileName));
    }
    return Reader(bytes, start, end, fileName).parseRoot();
}

bool LooksLikeFormData(const QByteArray& head)
{
    if (LooksLikeBinaryForm(head))
        return true;
    // The mark has to go before trimming, since it would otherwise hide the blanks and the keyword
    // behind it.
    const QByteArray text = (head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head).trimmed().toLower();
    // The blank after the keyword keeps "objective" from passing as "object". The head must
    // therefore reach beyond the keyword and the blank, as trimming removes a blank that comes
    // last.
    const auto starts = [&](const QByteArray& keyword) {
        return text.startsWith(keyword) && text.size() > keyword.size() &&
               (text[keyword.size()] == ' ' || text[keyword.size()] == '\t');
    };
    return starts("object") || starts("inherited") || starts("inline");
}

FormObject ParseFormData(const QByteArray& bytes, const QString& fileName)
{
    if (LooksLikeBinaryForm(bytes))
        return ParseFormBinary(bytes, fileName);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() does its work only when its result is turned into a QString, so the type must be
    // spelled out here and hasError() asked afterwards.
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = AnsiToUnicode(bytes);
    return ParseFormText(text, fileName);
}
