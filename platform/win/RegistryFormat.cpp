#include "RegistryFormat.h"

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>

namespace {

const char Header[] = "Windows Registry Editor Version 5.00";

bool sameName(const UnicodeString& a, const UnicodeString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Entries past which a key keeps an index of its subkeys' or values' names.
constexpr size_t IndexFrom = 8;

UnicodeString folded(const UnicodeString& name)
{
    return name.toCaseFolded();
}

// The position of the entry named `name` in `items`, through the index when there is one.
template <typename Item>
qsizetype findIn(const std::vector<Item>& items, const QHash<UnicodeString, qsizetype>& index, const UnicodeString& name)
{
    if (items.size() > IndexFrom)
        return index.value(folded(name), -1);
    for (size_t i = 0; i < items.size(); ++i)
        if (sameName(items[i].Name, name))
            return qsizetype(i);
    return -1;
}

// Brings the index up to date after the last entry was appended.
template <typename Item>
void indexAppended(const std::vector<Item>& items, QHash<UnicodeString, qsizetype>& index)
{
    if (items.size() <= IndexFrom)
        return;
    if (index.isEmpty()) {
        index.reserve(qsizetype(items.size()) * 2);
        for (size_t i = 0; i < items.size(); ++i)
            index.insert(folded(items[i].Name), qsizetype(i));
        return;
    }
    index.insert(folded(items.back().Name), qsizetype(items.size() - 1));
}

// Removes entry `at` and builds the index again: the positions after it moved.
template <typename Item>
void eraseAt(std::vector<Item>& items, QHash<UnicodeString, qsizetype>& index, qsizetype at)
{
    items.erase(items.begin() + at);
    index.clear();
    if (items.size() > IndexFrom) {
        index.reserve(qsizetype(items.size()) * 2);
        for (size_t i = 0; i < items.size(); ++i)
            index.insert(folded(items[i].Name), qsizetype(i));
    }
}

// A key's path as a message names it: long ones cut short.
QString shownPath(const QString& path)
{
    return path.size() <= 120 ? path : path.left(60) + QStringLiteral("…") + path.right(40);
}

// The key at `path` (split into `names`) as left out of a file read, when it passes a limit.
std::optional<TRegistryKeyLeftOut> keyLeftOut(const QStringList& names, const QString& path)
{
    TRegistryKeyLeftOut key;
    if (names.size() > MaxRegistryKeyDepth) {
        key.Limit = TRegistryKeyLeftOut::TLimit::Depth;
        key.Measure = int(names.size());
    } else {
        const auto tooLong = std::find_if(names.begin() + std::min<qsizetype>(1, names.size()), names.end(),
                                          [](const QString& name) { return name.size() > MaxRegistryKeyNameLength; });
        if (tooLong == names.end())
            return std::nullopt;
        key.Limit = TRegistryKeyLeftOut::TLimit::NameLength;
        key.Measure = int(tooLong->size());
    }
    key.Key = shownPath(path);
    return key;
}

// Which limit a key passes, and by how much, in the store's English words.
QString limitWords(const TRegistryKeyLeftOut& key)
{
    if (key.Limit == TRegistryKeyLeftOut::TLimit::Depth)
        return QStringLiteral("lies %1 levels deep, more than the %2 a key may").arg(key.Measure).arg(MaxRegistryKeyDepth);
    return QStringLiteral("has a name of %1 characters, more than the %2 a key's name may")
        .arg(key.Measure)
        .arg(MaxRegistryKeyNameLength);
}

// -- reading ---------------------------------------------------------------------------------

// Bytes handed to the decoder at a time.
constexpr qsizetype ChunkBytes = 64 * 1024;

// The lines of a text whose bytes come chunk by chunk, decoded as they come: UTF-16LE after its
// byte order mark, else UTF-8 (after its mark, if any). Only the line being read and the chunk
// after it are held, so a file costs memory in proportion to its longest line, never a copy of it
// whole; a text ending in "\n" has an empty last line. A line is a view that stays good until
// the next one is asked for.
class TextLines {
public:
    // `wrongBytes` is told why bytes cannot be text (it throws).
    TextLines(const TRegistryByteSource& read, std::function<void(const QString&)> wrongBytes)
        : read_(read), wrongBytes_(std::move(wrongBytes))
    {
    }

    // False after the last line.
    bool next(QStringView* line)
    {
        if (ended_)
            return false;
        qsizetype searchFrom = pos_;
        for (;;) {
            const qsizetype end = text_.indexOf(u'\n', searchFrom);
            if (end >= 0) {
                *line = QStringView(text_).sliced(pos_, end - pos_);
                pos_ = end + 1;
                ++number_;
                return true;
            }
            searchFrom = text_.size();
            const qsizetype before = pos_;
            if (!more()) {
                *line = QStringView(text_).sliced(pos_);
                pos_ = text_.size();
                ended_ = true;
                ++number_;
                return true;
            }
            searchFrom -= before - pos_;
        }
    }
    // The number (from 1) of the line `next` gave last.
    int number() const { return static_cast<int>(number_); }
    // True when no line follows the one given last.
    bool atEnd() const { return ended_; }

    // The line, from 1, where the text's first character that is no blank stands, and the text
    // from there on, at least `count` units of it when the text holds them; an empty view when
    // the text is blank. Reads no further than that: a text that begins otherwise than it must
    // is known before the end of its first line, however far away that lies.
    std::pair<int, QStringView> firstNonBlank(qsizetype count)
    {
        qsizetype at = pos_;
        int line = int(number_) + 1;
        for (;;) {
            while (at < text_.size() && text_[at].isSpace()) {
                if (text_[at] == u'\n')
                    ++line;
                ++at;
            }
            if (at < text_.size() && text_.size() - at >= count)
                return {line, QStringView(text_).sliced(at)};
            const qsizetype before = pos_;
            if (!more())
                return {line, QStringView(text_).sliced(at)};
            at -= before - pos_;
        }
    }

private:
    // Reads and decodes the next chunk onto the text, dropping what was read when it is most of
    // it (so that a long line is not copied again at every chunk); false once the bytes ended.
    bool more()
    {
        if (done_)
            return false;
        if (pos_ > 0 && pos_ >= text_.size() / 2) {
            text_.remove(0, pos_);
            pos_ = 0;
        }
        // One buffer for every read: a source that hands out a few bytes at a time costs no
        // chunk's allocation for each.
        if (buffer_.size() != ChunkBytes)
            buffer_.resize(ChunkBytes);
        const qsizetype got = read_(buffer_.data(), ChunkBytes);
        done_ = got <= 0;
        QByteArray chunk = std::exchange(pending_, QByteArray());
        chunk.append(buffer_.constData(), std::max<qsizetype>(got, 0));
        decode(chunk, done_);
        return true;
    }

    // Decodes `bytes` onto the text; bytes of a character the chunk cuts short wait for the next.
    void decode(QByteArray bytes, bool last)
    {
        if (!started_) {
            if (bytes.size() < 3 && !last) {
                pending_ = bytes;  // too few to tell the encoding by
                return;
            }
            started_ = true;
            if (bytes.startsWith("\xFF\xFE")) {
                utf16_ = true;
                bytes.remove(0, 2);
            } else if (bytes.startsWith("\xEF\xBB\xBF")) {
                bytes.remove(0, 3);
            }
        }
        if (utf16_) {
            if (bytes.size() % 2 != 0) {
                if (last)
                    wrongBytes_(QStringLiteral("UTF-16 text with an odd number of bytes"));
                pending_ = bytes.right(1);
                bytes.chop(1);
            }
            const qsizetype from = text_.size();
            text_.resize(from + bytes.size() / 2);
            QChar* out = text_.data() + from;
            const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
            for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                *out++ = QChar(char16_t(in[i] | in[i + 1] << 8));
            return;
        }
        if (!last) {
            const qsizetype cut = completeUtf8(bytes);
            pending_ = bytes.sliced(cut);
            bytes.truncate(cut);
        }
        // The first chunk is decoded as a whole text is (a mark left after the one taken off goes
        // too); the later ones keep every character, a mark at their start included.
        QStringDecoder decoder(QStringDecoder::Utf8, decoded_ ? QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom
                                                              : QStringDecoder::Flag::Stateless);
        text_.append(decoder(bytes));
        decoded_ = true;
        if (decoder.hasError())
            wrongBytes_(QStringLiteral("the file is not UTF-8 text"));
    }

    // The length of `bytes` without a character cut short at its end.
    static qsizetype completeUtf8(const QByteArray& bytes)
    {
        for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
            const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
            if ((c & 0xC0) == 0x80)
                continue;  // a continuation byte: its lead is further back
            const qsizetype length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
            return length > back ? bytes.size() - back : bytes.size();
        }
        return bytes.size();  // no lead byte: the decoder names the fault
    }

    const TRegistryByteSource& read_;
    std::function<void(const QString&)> wrongBytes_;
    QByteArray buffer_;
    QString text_;
    qsizetype pos_ = 0;
    qsizetype number_ = 0;
    QByteArray pending_;
    bool started_ = false;
    bool utf16_ = false;
    bool decoded_ = false;
    bool done_ = false;
    bool ended_ = false;
};

// Collects UTF-16 code units as REG_SZ bytes (little-endian, NUL-terminated), in one buffer
// sized for the most the text can give.
class TextDataWriter {
public:
    explicit TextDataWriter(qsizetype maxUnits) : data_((maxUnits + 1) * 2, Qt::Uninitialized) {}

    void put(char16_t u)
    {
        data_[at_++] = static_cast<char>(u & 0xFF);
        data_[at_++] = static_cast<char>(u >> 8);
    }
    QByteArray finish()
    {
        put(u'\0');
        data_.truncate(at_);
        return std::move(data_);
    }

private:
    QByteArray data_;
    qsizetype at_ = 0;
};

class Parser {
public:
    Parser(const UnicodeString& source) : source_(source) {}

    // A line that breaks the syntax.
    [[noreturn]] void fail(int line, const QString& what) const { failAt(line, line, what); }
    // A file of another kind as a whole (another format, another encoding), found at `line`.
    [[noreturn]] void failWhole(int line, const QString& what) const { failAt(line, 0, what); }

    [[noreturn]] void failAt(int line, int damagedLine, const QString& what) const
    {
        TRegistryFailure failure;
        failure.Fault = TRegistryFault::Damaged;
        failure.Path = source_;
        failure.Line = damagedLine;
        throw ERegistryException(
            QStringLiteral("Registry file '%1' is damaged at line %2: %3").arg(source_).arg(line).arg(what), failure);
    }

    // Reads a quoted text starting at s[i] == '"' into `out` unit by unit; i ends after the
    // closing quote.
    template <typename Out>
    void quoted(QStringView s, qsizetype& i, int line, Out&& out) const
    {
        ++i;
        while (i < s.size()) {
            const char16_t c = s[i].unicode();
            if (c == u'"') {
                ++i;
                return;
            }
            if (c == u'\\') {
                if (i + 1 >= s.size())
                    break;
                const char16_t e = s[i + 1].unicode();
                if (e == u'n')
                    out(u'\n');
                else if (e == u'r')
                    out(u'\r');
                else
                    out(e);  // \\ and \" and any other escaped character stand for themselves
                i += 2;
                continue;
            }
            out(c);
            ++i;
        }
        fail(line, QStringLiteral("a quoted text has no closing quote"));
    }

    UnicodeString quotedText(QStringView s, qsizetype& i, int line) const
    {
        UnicodeString out;
        quoted(s, i, line, [&out](char16_t u) { out += QChar(u); });
        return out;
    }

    QByteArray quotedData(QStringView s, qsizetype& i, int line) const
    {
        TextDataWriter out(s.size() - i);
        quoted(s, i, line, [&out](char16_t u) { out.put(u); });
        return out.finish();
    }

    static bool hexDigit(QChar c, int* v)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            *v = u - u'0';
        else if (u >= u'a' && u <= u'f')
            *v = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            *v = u - u'A' + 10;
        else
            return false;
        return true;
    }

    // The bytes of a hex list given as the trimmed pieces of its lines, read as if they were
    // one text: comma-separated bytes of two hex digits each, blanks around them allowed.
    QByteArray hexList(const std::vector<QString>& pieces, int line) const
    {
        QByteArray out;
        bool blank = true;
        qsizetype length = 0;
        for (QStringView piece : pieces) {
            blank = blank && piece.trimmed().isEmpty();
            length += piece.size();
        }
        if (blank)
            return out;
        out.reserve(length / 3 + 1);
        QString item;  // the text of the byte being read, kept for the message
        auto endItem = [&] {
            const QStringView b = QStringView(item).trimmed();
            int hi = 0, lo = 0;
            if (b.size() != 2 || !hexDigit(b[0], &hi) || !hexDigit(b[1], &lo))
                fail(line, QStringLiteral("'%1' is not a hexadecimal byte").arg(b));
            out.append(static_cast<char>(hi * 16 + lo));
            item.resize(0);
        };
        for (QStringView piece : pieces) {
            for (QChar c : piece) {
                if (c == u',')
                    endItem();
                else
                    item += c;
            }
        }
        endItem();
        return out;
    }

    TRegistryTree parse(const TRegistryByteSource& read, QStringList* leftOut, std::vector<TRegistryKeyLeftOut>* keysLeftOut)
    {
        TRegistryTree tree;
        TextLines lines(read, [this](const QString& what) { failWhole(1, what); });
        // The first non-blank line must be the header: a text that begins otherwise is refused
        // from its first characters, unread beyond them.
        const QLatin1String header(Header);
        const auto notRegistry = [&](int line) {
            failWhole(line, QStringLiteral("not a registry file (the first line must be \"%1\")").arg(header));
        };
        const auto [headerLine, start] = lines.firstNonBlank(header.size());
        if (!start.isEmpty() && !start.startsWith(header))
            notRegistry(headerLine);
        QStringView first;
        bool found = false;
        while (lines.next(&first)) {
            if (!first.trimmed().isEmpty()) {
                found = true;
                break;
            }
        }
        if (!found)
            return tree;
        // The whole line: the header and nothing after it.
        if (first.trimmed() != header)
            notRegistry(lines.number());
        TRegKeyNode* current = nullptr;  // the key the values belong to; null before the first key
        bool deletedKey = false;  // values after a deleted or left-out key are passed over
        TRegKeyNode* lastParent = nullptr;  // the parent of the key made last by its whole path
        QString lastParentPath;  // that parent's path as written
        QStringView line;
        while (lines.next(&line)) {
            const int lineNo = lines.number();
            const QStringView t = line.trimmed();
            if (t.isEmpty() || t.startsWith(u';'))
                continue;
            if (t.startsWith(u'[')) {
                if (!t.endsWith(u']'))
                    fail(lineNo, QStringLiteral("a key line must end with ']'"));
                QString path = t.sliced(1, t.size() - 2).toString();
                const bool remove = path.startsWith(u'-');
                if (remove)
                    path.remove(0, 1);
                if (path.contains(QLatin1String("\\\\")) || path.endsWith(u'\\') || path.startsWith(u'\\'))
                    fail(lineNo, QStringLiteral("a key name is empty"));
                // An export lists the keys of one parent one after another: such a key is made
                // in the parent found for the key before it, without walking the path again.
                const qsizetype cut = path.lastIndexOf(u'\\');
                if (!remove && lastParent && cut > 0 && path.size() - cut - 1 <= MaxRegistryKeyNameLength &&
                    QStringView(path).first(cut).compare(lastParentPath, Qt::CaseInsensitive) == 0) {
                    current = &lastParent->AddSubKey(path.sliced(cut + 1));
                    deletedKey = false;
                    continue;
                }
                const QStringList names = SplitRegistryPath(path);
                if (names.isEmpty() || !IsRegistryRootName(names[0]))
                    fail(lineNo, QStringLiteral("'%1' does not start with a root key").arg(path));
                current = nullptr;
                deletedKey = true;
                // A key made by the whole path may move the keys beside its parent's ancestors.
                lastParent = nullptr;
                if (const std::optional<TRegistryKeyLeftOut> passed = keyLeftOut(names, path); passed) {
                    // The desktop registry could not hold it: left out, the rest read on.
                    if (!remove) {
                        TRegistryKeyLeftOut key = *passed;
                        key.Line = lineNo;
                        if (leftOut)
                            leftOut->append(key.Text());
                        if (keysLeftOut)
                            keysLeftOut->push_back(std::move(key));
                    }
                } else if (remove) {
                    tree.DeleteKey(names);
                } else {
                    current = &tree.CreateKey(names);
                    deletedKey = false;
                    if (names.size() >= 2) {
                        lastParent = tree.FindKey(names.mid(0, names.size() - 1));
                        lastParentPath = path.left(cut);
                    }
                }
                continue;
            }
            // A value line.
            if (!current) {
                if (deletedKey)
                    continue;
                fail(lineNo, QStringLiteral("a value comes before any key"));
            }
            qsizetype p = 0;
            UnicodeString name;
            if (t.startsWith(u'@')) {
                p = 1;
            } else if (t.startsWith(u'"')) {
                name = quotedText(t, p, lineNo);
            } else {
                fail(lineNo, QStringLiteral("a value line must start with '\"' or '@'"));
            }
            while (p < t.size() && t[p].isSpace())
                ++p;
            if (p >= t.size() || t[p] != u'=')
                fail(lineNo, QStringLiteral("'=' is missing after the value name"));
            ++p;
            while (p < t.size() && t[p].isSpace())
                ++p;
            const QStringView data = t.sliced(p);
            // No key is made before the next key line, so the pointer stays good.
            TRegKeyNode& key = *current;
            if (data == u"-") {
                key.RemoveValue(name);
            } else if (data.startsWith(u'"')) {
                qsizetype q = 0;
                QByteArray value = quotedData(data, q, lineNo);
                if (!data.sliced(q).trimmed().isEmpty())
                    fail(lineNo, QStringLiteral("text follows the closing quote"));
                key.SetValue(name, REG_SZ, value);
            } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
                const QStringView digits = data.sliced(6).trimmed();
                quint32 v = 0;
                int d = 0;
                if (digits.isEmpty() || digits.size() > 8)
                    fail(lineNo, QStringLiteral("a dword needs one to eight hexadecimal digits"));
                for (QChar c : digits) {
                    if (!hexDigit(c, &d))
                        fail(lineNo, QStringLiteral("'%1' is not a hexadecimal dword").arg(digits));
                    v = v * 16 + static_cast<quint32>(d);
                }
                QByteArray bytes(4, '\0');
                for (int b = 0; b < 4; ++b)
                    bytes[b] = static_cast<char>((v >> (8 * b)) & 0xFF);
                key.SetValue(name, REG_DWORD, bytes);
            } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
                DWORD type = REG_BINARY;
                qsizetype colon = data.indexOf(u':');
                if (colon < 0)
                    fail(lineNo, QStringLiteral("':' is missing after 'hex'"));
                const QStringView kind = data.first(colon).trimmed();
                if (kind.compare(QLatin1String("hex"), Qt::CaseInsensitive) != 0) {
                    bool ok = false;
                    if (kind.size() > 5 && kind[3] == u'(' && kind.endsWith(u')'))
                        type = kind.sliced(4, kind.size() - 5).toUInt(&ok, 16);
                    if (!ok)
                        fail(lineNo, QStringLiteral("'%1' is not a value type").arg(kind));
                }
                // A list goes on over the following lines while a line ends with "\".
                // The list's end is the end of its last piece that is not empty.
                // The pieces are kept as copies: each line read gives up the one before.
                std::vector<QString> pieces{data.sliced(colon + 1).trimmed().toString()};
                std::vector<size_t> filled;
                if (!pieces[0].isEmpty())
                    filled.push_back(0);
                while (!filled.empty() && pieces[filled.back()].endsWith(u'\\')) {
                    pieces[filled.back()].chop(1);
                    if (pieces[filled.back()].isEmpty())
                        filled.pop_back();
                    QStringView more;
                    if (!lines.next(&more) || (lines.atEnd() && more.trimmed().isEmpty()))
                        fail(lineNo, QStringLiteral("a hexadecimal list ends with '\\' at the end of the file"));
                    pieces.push_back(more.trimmed().toString());
                    if (!pieces.back().isEmpty())
                        filled.push_back(pieces.size() - 1);
                }
                key.SetValue(name, type, hexList(pieces, lineNo));
            } else {
                fail(lineNo, QStringLiteral("'%1' is not a value").arg(data.first(std::min<qsizetype>(40, data.size()))));
            }
        }
        return tree;
    }

private:
    UnicodeString source_;
};

// -- writing ---------------------------------------------------------------------------------

QString escaped(const UnicodeString& s)
{
    QString out;
    out.reserve(s.size() + 2);
    for (QChar c : s) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'"')
            out += QLatin1String("\\\"");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else
            out += c;
    }
    return out;
}

char16_t unitAt(const QByteArray& data, qsizetype i)
{
    return static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                 (static_cast<unsigned char>(data[2 * i + 1]) << 8));
}

// True when REG_SZ bytes can be written as a quoted text and read back to the same bytes.
bool writableAsText(const QByteArray& data)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    const qsizetype units = data.size() / 2;
    bool unusual = false;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unitAt(data, i);
        if (u == 0) {
            if (i != units - 1)
                return false;  // an embedded NUL would be lost
            break;
        }
        unusual = unusual || (u >= 0xD800 && u < 0xE000) || (u >= 0xFDD0 && u < 0xFDF0) || u >= 0xFFFE;
    }
    if (unitAt(data, units - 1) != 0)
        return false;
    if (!unusual)
        return true;
    // Surrogates and noncharacters take UTF-8's own verdict: lone surrogates do not survive.
    const UnicodeString text = RegistryDataText(data);
    return UnicodeString::fromUtf8(text.toUtf8()) == text;
}

// Appends REG_SZ bytes (known to be writable as text) as escaped UTF-8.
void appendEscapedText(QByteArray& out, const QByteArray& data)
{
    const qsizetype units = data.size() / 2 - 1;
    for (qsizetype i = 0; i < units; ++i) {
        char32_t c = unitAt(data, i);
        switch (c) {
        case u'\\':
            out.append("\\\\", 2);
            continue;
        case u'"':
            out.append("\\\"", 2);
            continue;
        case u'\n':
            out.append("\\n", 2);
            continue;
        case u'\r':
            out.append("\\r", 2);
            continue;
        default:
            break;
        }
        if (c < 0x80) {
            out.append(static_cast<char>(c));
        } else if (c < 0x800) {
            out.append(static_cast<char>(0xC0 | (c >> 6)));
            out.append(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            // writableAsText let only whole pairs through.
            const char32_t low = unitAt(data, ++i);
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            out.append(static_cast<char>(0xF0 | (c >> 18)));
            out.append(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.append(static_cast<char>(0xE0 | (c >> 12)));
            out.append(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.append(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

// Appends a hex list, wrapped with "\" once a line passes 76 characters.
void writeHex(QByteArray& out, const QString& prefix, const QByteArray& data)
{
    static const char digits[] = "0123456789abcdef";
    out.append(prefix.toUtf8());
    qsizetype lineLength = prefix.size();
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        out.append(digits[b >> 4]);
        out.append(digits[b & 0xF]);
        lineLength += 2;
        if (i + 1 < data.size()) {
            out.append(',');
            ++lineLength;
            if (lineLength > 76) {
                out.append("\\\n  ", 4);
                lineLength = 2;
            }
        }
    }
    out.append('\n');
}

// Appends one key's own lines: a key with values, or with nothing below it, needs a line of
// its own; the others are implied by the keys below them.
void writeOwnLines(QByteArray& out, const TRegKeyNode& key, const QString& path)
{
    if (key.Values().empty() && !key.SubKeys().empty())
        return;
    out.append((u'[' + path + QLatin1String("]\n")).toUtf8());
    for (const TRegValue& v : key.Values()) {
        const QString name = v.Name.isEmpty() ? QStringLiteral("@") : u'"' + escaped(v.Name) + u'"';
        if (v.Type == REG_SZ && writableAsText(v.Data)) {
            out.append(name.toUtf8());
            out.append("=\"", 2);
            appendEscapedText(out, v.Data);
            out.append("\"\n", 2);
        } else if (v.Type == REG_DWORD && v.Data.size() == 4) {
            quint32 d = 0;
            for (int b = 3; b >= 0; --b)
                d = (d << 8) | static_cast<unsigned char>(v.Data[b]);
            out.append((name + QString::asprintf("=dword:%08x\n", d)).toUtf8());
        } else if (v.Type == REG_BINARY)
            writeHex(out, name + QLatin1String("=hex:"), v.Data);
        else
            writeHex(out, name + QString::asprintf("=hex(%x):", v.Type), v.Data);
    }
    out.append('\n');
}

// Appends a root key and everything below it, parents before their subkeys, with one path
// that grows and shrinks as the walk goes down and up.
void writeTree(QByteArray& out, const TRegKeyNode& root)
{
    struct Frame {
        const TRegKeyNode* node;
        size_t next;
        qsizetype pathLength;
    };
    QString path = root.Name;
    writeOwnLines(out, root, path);
    std::vector<Frame> stack{{&root, 0, path.size()}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.node->SubKeys().size()) {
            stack.pop_back();
            continue;
        }
        const TRegKeyNode& sub = top.node->SubKeys()[top.next++];
        path.truncate(top.pathLength);
        path += u'\\';
        path += sub.Name;
        writeOwnLines(out, sub, path);
        stack.push_back({&sub, 0, path.size()});
    }
}

} // namespace

// -- tree ------------------------------------------------------------------------------------

TRegKeyNode* TRegKeyNode::FindSubKey(const UnicodeString& name)
{
    const qsizetype at = findIn(subKeys_, subIndex_, name);
    return at < 0 ? nullptr : &subKeys_[size_t(at)];
}

const TRegKeyNode* TRegKeyNode::FindSubKey(const UnicodeString& name) const
{
    return const_cast<TRegKeyNode*>(this)->FindSubKey(name);
}

TRegKeyNode& TRegKeyNode::AddSubKey(const UnicodeString& name)
{
    if (TRegKeyNode* existing = FindSubKey(name))
        return *existing;
    return AppendSubKey(TRegKeyNode(name));
}

TRegKeyNode& TRegKeyNode::AppendSubKey(TRegKeyNode key)
{
    subKeys_.push_back(std::move(key));
    indexAppended(subKeys_, subIndex_);
    return subKeys_.back();
}

bool TRegKeyNode::RemoveSubKey(const UnicodeString& name)
{
    const qsizetype at = findIn(subKeys_, subIndex_, name);
    if (at < 0)
        return false;
    eraseAt(subKeys_, subIndex_, at);
    return true;
}

TRegValue* TRegKeyNode::FindValue(const UnicodeString& name)
{
    const qsizetype at = findIn(values_, valueIndex_, name);
    return at < 0 ? nullptr : &values_[size_t(at)];
}

const TRegValue* TRegKeyNode::FindValue(const UnicodeString& name) const
{
    return const_cast<TRegKeyNode*>(this)->FindValue(name);
}

void TRegKeyNode::SetValue(const UnicodeString& name, DWORD type, const QByteArray& data)
{
    if (TRegValue* v = FindValue(name)) {
        v->Type = type;
        v->Data = data;
        return;
    }
    values_.push_back(TRegValue{name, type, data});
    indexAppended(values_, valueIndex_);
}

bool TRegKeyNode::RemoveValue(const UnicodeString& name)
{
    const qsizetype at = findIn(values_, valueIndex_, name);
    if (at < 0)
        return false;
    eraseAt(values_, valueIndex_, at);
    return true;
}

bool TRegKeyNode::operator==(const TRegKeyNode& other) const
{
    std::vector<std::pair<const TRegKeyNode*, const TRegKeyNode*>> work{{this, &other}};
    while (!work.empty()) {
        const auto [a, b] = work.back();
        work.pop_back();
        if (a == b)
            continue;
        if (a->Name != b->Name || a->values_ != b->values_ || a->subKeys_.size() != b->subKeys_.size())
            return false;
        for (size_t i = 0; i < a->subKeys_.size(); ++i)
            work.emplace_back(&a->subKeys_[i], &b->subKeys_[i]);
    }
    return true;
}

TRegKeyNode* TRegistryTree::FindKey(const QStringList& path)
{
    TRegKeyNode* node = &top_;
    for (const QString& name : path) {
        node = node->FindSubKey(name);
        if (!node)
            return nullptr;
    }
    return node;
}

const TRegKeyNode* TRegistryTree::FindKey(const QStringList& path) const
{
    return const_cast<TRegistryTree*>(this)->FindKey(path);
}

TRegKeyNode& TRegistryTree::CreateKey(const QStringList& path)
{
    if (const UnicodeString why = RegistryKeyBeyondLimits(path); !why.isEmpty())
        throw ERegistryException(QStringLiteral("Cannot create the key '%1': %2").arg(shownPath(path.join(u'\\')), why));
    TRegKeyNode* node = &top_;
    for (qsizetype i = 0; i < path.size(); ++i) {
        // Root keys are named as the system names them, whatever case the caller used.
        node = &node->AddSubKey(i == 0 ? path[i].toUpper() : path[i]);
    }
    return *node;
}

bool TRegistryTree::DeleteKey(const QStringList& path)
{
    if (path.size() < 2)
        return false;
    TRegKeyNode* parent = FindKey(path.mid(0, path.size() - 1));
    return parent && parent->RemoveSubKey(path.last());
}

UnicodeString TRegistryKeyLeftOut::Text() const
{
    return QStringLiteral("line %1: [%2] %3").arg(Line).arg(Key, limitWords(*this));
}

UnicodeString RegistryKeyBeyondLimits(const QStringList& path)
{
    const std::optional<TRegistryKeyLeftOut> passed = keyLeftOut(path, QString());
    return passed ? limitWords(*passed) : UnicodeString();
}

int MergeRegistryTree(TRegistryTree& into, const TRegistryTree& from)
{
    int values = 0;
    std::vector<std::pair<TRegKeyNode*, const TRegKeyNode*>> work;
    for (const TRegKeyNode& root : from.Top().SubKeys())
        work.emplace_back(&into.CreateKey({root.Name}), &root);
    while (!work.empty()) {
        auto [to, source] = work.back();
        work.pop_back();
        for (const TRegValue& value : source->Values()) {
            to->SetValue(value.Name, value.Type, value.Data);
            ++values;
        }
        // Every subkey is made before any is gone into: making one may move the others.
        for (const TRegKeyNode& sub : source->SubKeys())
            to->AddSubKey(sub.Name);
        for (const TRegKeyNode& sub : source->SubKeys())
            work.emplace_back(to->FindSubKey(sub.Name), &sub);
    }
    return values;
}

bool IsRegistryRootName(const UnicodeString& name)
{
    static const char* const roots[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                        "HKEY_USERS", "HKEY_CURRENT_CONFIG"};
    for (const char* r : roots)
        if (name.compare(QLatin1String(r), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList SplitRegistryPath(const UnicodeString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts);
}

// -- text form -------------------------------------------------------------------------------

TRegistryTree ParseRegistryText(const QByteArray& bytes, const UnicodeString& sourceName, QStringList* leftOut,
                                 std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    qsizetype at = 0;
    const TRegistryByteSource read = [&bytes, &at](char* into, qsizetype room) {
        const qsizetype n = std::min(room, bytes.size() - at);
        std::memcpy(into, bytes.constData() + at, size_t(n));
        at += n;
        return n;
    };
    return ParseRegistryText(read, sourceName, leftOut, keysLeftOut);
}

TRegistryTree ParseRegistryText(const TRegistryByteSource& read, const UnicodeString& sourceName, QStringList* leftOut,
                                 std::vector<TRegistryKeyLeftOut>* keysLeftOut)
{
    return Parser(sourceName).parse(read, leftOut, keysLeftOut);
}

QByteArray FormatRegistryText(const TRegistryTree& tree)
{
    QByteArray out = QByteArray(Header) + "\n\n";
    for (const TRegKeyNode& root : tree.Top().SubKeys())
        writeTree(out, root);
    return out;
}

QByteArray RegistryTextData(const UnicodeString& text)
{
    QByteArray data(static_cast<qsizetype>((text.size() + 1) * 2), '\0');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        data[2 * i] = static_cast<char>(u & 0xFF);
        data[2 * i + 1] = static_cast<char>(u >> 8);
    }
    return data;
}

UnicodeString RegistryDataText(const QByteArray& data)
{
    UnicodeString out;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
        const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                                 (static_cast<unsigned char>(data[i + 1]) << 8));
        if (u == 0)
            break;
        out += QChar(u);
    }
    return out;
}
