// Writing a tree in the registry's text form.
#include "RegistryFormat.h"

namespace {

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

QByteArray FormatRegistryText(const TRegistryTree& tree)
{
    QByteArray out = QByteArray(RegistryTextHeader) + "\n\n";
    for (const TRegKeyNode& root : tree.Top().SubKeys())
        writeTree(out, root);
    return out;
}
