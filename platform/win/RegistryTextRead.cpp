// Reading the registry's text form into a tree, line by line as its bytes come.
#include "RegistryFormat.h"

#include "RegistryKeyLimits.h"
#include "RegistryTextLines.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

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
        // A text of another format as a whole is none of the kind; a line that breaks it, damage.
        failure.Refusal = {damagedLine > 0 ? TFileFault::Damaged : TFileFault::NotOfKind};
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
        TRegistryTextLines lines(read, [this](const QString& what) { failWhole(1, what); });
        // The first non-blank line must be the header: a text that begins otherwise is refused
        // from its first characters, unread beyond them.
        const QLatin1String header(RegistryTextHeader);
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
                if (const std::optional<TRegistryKeyLeftOut> passed = RegistryKeyPastLimits(names, path); passed) {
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

} // namespace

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
