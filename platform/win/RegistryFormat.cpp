#include "RegistryFormat.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

const char Header[] = "Windows Registry Editor Version 5.00";

bool sameName(const UnicodeString& a, const UnicodeString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

template <typename Node>
auto findSub(Node& node, const UnicodeString& name) -> decltype(&node.SubKeys[0])
{
    for (auto& k : node.SubKeys)
        if (sameName(k.Name, name))
            return &k;
    return nullptr;
}

template <typename Node>
auto findVal(Node& node, const UnicodeString& name) -> decltype(&node.Values[0])
{
    for (auto& v : node.Values)
        if (sameName(v.Name, name))
            return &v;
    return nullptr;
}

// -- reading ---------------------------------------------------------------------------------

class Parser {
public:
    Parser(const UnicodeString& source) : source_(source) {}

    [[noreturn]] void fail(int line, const QString& what) const
    {
        throw ERegistryException(
            QStringLiteral("Registry file '%1' is damaged at line %2: %3").arg(source_).arg(line).arg(what));
    }

    // Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
    UnicodeString quoted(const QString& s, qsizetype& i, int line) const
    {
        UnicodeString out;
        ++i;
        while (i < s.size()) {
            const QChar c = s[i];
            if (c == u'"') {
                ++i;
                return out;
            }
            if (c == u'\\') {
                if (i + 1 >= s.size())
                    break;
                const QChar e = s[i + 1];
                if (e == u'n')
                    out += u'\n';
                else if (e == u'r')
                    out += u'\r';
                else
                    out += e;  // \\ and \" and any other escaped character stand for themselves
                i += 2;
                continue;
            }
            out += c;
            ++i;
        }
        fail(line, QStringLiteral("a quoted text has no closing quote"));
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

    QByteArray hexList(const QString& text, int line) const
    {
        QByteArray out;
        const QString t = text.trimmed();
        if (t.isEmpty())
            return out;
        for (const QString& part : t.split(u',')) {
            const QString b = part.trimmed();
            int hi = 0, lo = 0;
            if (b.size() != 2 || !hexDigit(b[0], &hi) || !hexDigit(b[1], &lo))
                fail(line, QStringLiteral("'%1' is not a hexadecimal byte").arg(b));
            out.append(static_cast<char>(hi * 16 + lo));
        }
        return out;
    }

    TRegistryTree parse(const QString& text)
    {
        TRegistryTree tree;
        const QStringList lines = text.split(u'\n');
        qsizetype n = 0;
        // The first non-blank line must be the header.
        while (n < lines.size() && lines[n].trimmed().isEmpty())
            ++n;
        if (n >= lines.size())
            return tree;
        if (lines[n].trimmed() != QLatin1String(Header))
            fail(static_cast<int>(n + 1), QStringLiteral("not a registry file (the first line must be \"%1\")")
                                              .arg(QLatin1String(Header)));
        QStringList current;  // path of the key the values belong to; empty before the first key
        bool deletedKey = false;
        for (qsizetype i = n + 1; i < lines.size(); ++i) {
            const int lineNo = static_cast<int>(i + 1);
            QString line = lines[i];
            if (line.endsWith(u'\r'))
                line.chop(1);
            const QString t = line.trimmed();
            if (t.isEmpty() || t.startsWith(u';'))
                continue;
            if (t.startsWith(u'[')) {
                if (!t.endsWith(u']'))
                    fail(lineNo, QStringLiteral("a key line must end with ']'"));
                QString path = t.mid(1, t.size() - 2);
                const bool remove = path.startsWith(u'-');
                if (remove)
                    path.remove(0, 1);
                if (path.contains(QLatin1String("\\\\")) || path.endsWith(u'\\') || path.startsWith(u'\\'))
                    fail(lineNo, QStringLiteral("a key name is empty"));
                const QStringList names = SplitRegistryPath(path);
                if (names.isEmpty() || !IsRegistryRootName(names[0]))
                    fail(lineNo, QStringLiteral("'%1' does not start with a root key").arg(path));
                if (remove) {
                    tree.DeleteKey(names);
                    current.clear();
                    deletedKey = true;
                } else {
                    tree.CreateKey(names);
                    current = names;
                    deletedKey = false;
                }
                continue;
            }
            // A value line.
            if (current.isEmpty()) {
                if (deletedKey)
                    continue;
                fail(lineNo, QStringLiteral("a value comes before any key"));
            }
            qsizetype p = 0;
            UnicodeString name;
            if (t.startsWith(u'@')) {
                p = 1;
            } else if (t.startsWith(u'"')) {
                name = quoted(t, p, lineNo);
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
            const QString data = t.mid(p);
            TRegKeyNode& key = tree.CreateKey(current);
            if (data == u"-") {
                key.RemoveValue(name);
            } else if (data.startsWith(u'"')) {
                qsizetype q = 0;
                const UnicodeString value = quoted(data, q, lineNo);
                if (!data.mid(q).trimmed().isEmpty())
                    fail(lineNo, QStringLiteral("text follows the closing quote"));
                key.SetValue(name, REG_SZ, RegistryTextData(value));
            } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
                const QString digits = data.mid(6).trimmed();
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
                const QString kind = data.left(colon).trimmed();
                if (kind.compare(QLatin1String("hex"), Qt::CaseInsensitive) != 0) {
                    bool ok = false;
                    if (kind.size() > 5 && kind[3] == u'(' && kind.endsWith(u')'))
                        type = kind.mid(4, kind.size() - 5).toUInt(&ok, 16);
                    if (!ok)
                        fail(lineNo, QStringLiteral("'%1' is not a value type").arg(kind));
                }
                QString list = data.mid(colon + 1).trimmed();
                while (list.endsWith(u'\\')) {
                    list.chop(1);
                    ++i;
                    if (i >= lines.size() || (i + 1 == lines.size() && lines[i].trimmed().isEmpty()))
                        fail(lineNo, QStringLiteral("a hexadecimal list ends with '\\' at the end of the file"));
                    list += lines[i].trimmed();
                }
                key.SetValue(name, type, hexList(list, lineNo));
            } else {
                fail(lineNo, QStringLiteral("'%1' is not a value").arg(data.left(40)));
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

// True when REG_SZ bytes can be written as a quoted text and read back to the same bytes.
bool writableAsText(const QByteArray& data)
{
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    if (data[data.size() - 1] != '\0' || data[data.size() - 2] != '\0')
        return false;
    const UnicodeString text = RegistryDataText(data);
    if (RegistryTextData(text) != data)
        return false;  // an embedded NUL
    return UnicodeString::fromUtf8(text.toUtf8()) == text;  // lone surrogates do not survive UTF-8
}

void writeHex(QString& out, const QString& prefix, const QByteArray& data)
{
    QString line = prefix;
    for (qsizetype i = 0; i < data.size(); ++i) {
        line += QString::asprintf("%02x", static_cast<unsigned char>(data[i]));
        if (i + 1 < data.size()) {
            line += u',';
            if (line.size() > 76) {
                out += line + QLatin1String("\\\n");
                line = QStringLiteral("  ");
            }
        }
    }
    out += line + u'\n';
}

void writeKey(QString& out, const TRegKeyNode& key, const QString& path)
{
    // A key with values, or with nothing below it, needs its own line; the others are implied.
    if (!key.Values.empty() || key.SubKeys.empty()) {
        out += u'[' + path + QLatin1String("]\n");
        for (const TRegValue& v : key.Values) {
            const QString name = v.Name.isEmpty() ? QStringLiteral("@") : u'"' + escaped(v.Name) + u'"';
            if (v.Type == REG_SZ && writableAsText(v.Data))
                out += name + QLatin1String("=\"") + escaped(RegistryDataText(v.Data)) + QLatin1String("\"\n");
            else if (v.Type == REG_DWORD && v.Data.size() == 4) {
                quint32 d = 0;
                for (int b = 3; b >= 0; --b)
                    d = (d << 8) | static_cast<unsigned char>(v.Data[b]);
                out += name + QString::asprintf("=dword:%08x\n", d);
            } else if (v.Type == REG_BINARY)
                writeHex(out, name + QLatin1String("=hex:"), v.Data);
            else
                writeHex(out, name + QString::asprintf("=hex(%x):", v.Type), v.Data);
        }
        out += u'\n';
    }
    for (const TRegKeyNode& sub : key.SubKeys)
        writeKey(out, sub, path + u'\\' + sub.Name);
}

} // namespace

// -- tree ------------------------------------------------------------------------------------

TRegKeyNode* TRegKeyNode::FindSubKey(const UnicodeString& name)
{
    return findSub(*this, name);
}

const TRegKeyNode* TRegKeyNode::FindSubKey(const UnicodeString& name) const
{
    return findSub(*this, name);
}

TRegValue* TRegKeyNode::FindValue(const UnicodeString& name)
{
    return findVal(*this, name);
}

const TRegValue* TRegKeyNode::FindValue(const UnicodeString& name) const
{
    return findVal(*this, name);
}

void TRegKeyNode::SetValue(const UnicodeString& name, DWORD type, const QByteArray& data)
{
    if (TRegValue* v = FindValue(name)) {
        v->Type = type;
        v->Data = data;
        return;
    }
    Values.push_back(TRegValue{name, type, data});
}

bool TRegKeyNode::RemoveValue(const UnicodeString& name)
{
    auto it = std::find_if(Values.begin(), Values.end(), [&](const TRegValue& v) { return sameName(v.Name, name); });
    if (it == Values.end())
        return false;
    Values.erase(it);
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
    TRegKeyNode* node = &top_;
    for (qsizetype i = 0; i < path.size(); ++i) {
        TRegKeyNode* sub = node->FindSubKey(path[i]);
        if (!sub) {
            // Root keys are named as the system names them, whatever case the caller used.
            node->SubKeys.push_back(TRegKeyNode{i == 0 ? path[i].toUpper() : path[i], {}, {}});
            sub = &node->SubKeys.back();
        }
        node = sub;
    }
    return *node;
}

bool TRegistryTree::DeleteKey(const QStringList& path)
{
    if (path.size() < 2)
        return false;
    TRegKeyNode* parent = FindKey(path.mid(0, path.size() - 1));
    if (!parent)
        return false;
    auto& subs = parent->SubKeys;
    auto it = std::find_if(subs.begin(), subs.end(), [&](const TRegKeyNode& k) { return sameName(k.Name, path.last()); });
    if (it == subs.end())
        return false;
    subs.erase(it);
    return true;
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

TRegistryTree ParseRegistryText(const QByteArray& bytes, const UnicodeString& sourceName)
{
    Parser parser(sourceName);
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        // The system's own export is UTF-16LE.
        if (bytes.size() % 2 != 0)
            parser.fail(1, QStringLiteral("UTF-16 text with an odd number of bytes"));
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
        if (decoder.hasError())
            parser.fail(1, QStringLiteral("the file is not UTF-8 text"));
    }
    return parser.parse(text);
}

QByteArray FormatRegistryText(const TRegistryTree& tree)
{
    QString out = QLatin1String(Header) + QLatin1String("\n\n");
    for (const TRegKeyNode& root : tree.Top().SubKeys)
        writeKey(out, root, root.Name);
    return out.toUtf8();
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
