/*
 * Turns one XML item's text and attributes into values: text without its framing line breaks, a
 * layer number, a colour or picture bytes. The functions keep no state between calls. Picture data
 * passes from hex text to packed bytes and then, depending on the named compression, through an
 * RLE or LZW decoder.
 */
#include "report/export/xdoc/QRXDocumentConvert.h"

#include "report/export/pdf/Lzw.h"
#include "report/export/xdoc/QRXDocument.h"

namespace {

// A picture may unpack to no more than this.
constexpr std::int64_t kUnpackLimit = 256LL * 1024 * 1024;

QByteArray streamBytes(TMemoryStream& stream)
{
    return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

} // namespace

namespace QRXConvert {

UnicodeString ItemText(TXMLNode item)
{
    UnicodeString text = item.Text();
    if (text.startsWith(QStringLiteral("\r\n")))
        text.remove(0, 2);
    else if (text.startsWith(u'\n'))
        text.remove(0, 1);
    // The pair is tested before the single line feed, because "\r\n" also ends with '\n' and would
    // otherwise leave its '\r' behind. Only one break goes, so blank lines inside the text
    // survive.
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

int ItemLayer(TXMLNode item)
{
    UnicodeString text;
    if (!item.GetAttribute(QStringLiteral("LY"), &text))
        return 0;
    bool ok = false;
    const int layer = Trim(text).toInt(&ok);
    return ok ? layer : -1;
}

bool ItemColour(TXMLNode item, const char* name, TColor* color)
{
    UnicodeString hex;
    if (!item.GetAttribute(QString::fromLatin1(name), &hex))
        return true;
    hex = Trim(hex);
    if (hex.startsWith(u'#'))
        hex = hex.mid(1);
    bool ok = false;
    // Exactly six digits are needed, so "#FFF" is refused. TColor holds red in its low byte, hence
    // the swap below: "#FF8000" becomes 0x0080FF.
    const unsigned rgb = hex.size() == 6 ? hex.toUInt(&ok, 16) : 0;
    if (!ok)
        return false;
    *color = TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    return true;
}

QByteArray ItemPictureBytes(TXMLNode item)
{
    UnicodeString cmp;
    if (!item.GetAttribute(QStringLiteral("Cmp"), &cmp))
        cmp = QStringLiteral("None");  // the format's default
    if (SameText(cmp, QStringLiteral("none")))
        return DecodeHexText(item.Text());
    const bool rle = SameText(cmp, QStringLiteral("rle"));
    if (!rle && !SameText(cmp, QStringLiteral("lzw")))
        return {};
    const QByteArray packed = DecodeHexText(item.Text());
    TMemoryStream source, picture;
    source.WriteBuffer(packed.constData(), int(packed.size()));
    if (rle) {
        TQRXDocument::UnRLE(&source, &picture);
    } else {
        try {
            LZWDecode(&source, &picture, kUnpackLimit);
        } catch (const ELZWError&) {
            // What was decoded before the damage is tried as it stands.
        }
    }
    return streamBytes(picture);
}

} // namespace QRXConvert
