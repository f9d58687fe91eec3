// An XML report document as one HTML page: every item an absolutely placed block, the pages
// stacked below each other, pictures saved as JPEG files beside the page; and the run-length
// decoder of pictures marked "rle".
#include "report/export/xdoc/QRXDocument.h"

#include "report/export/xdoc/QRXDocumentConvert.h"
#include "report/export/xdoc/QRXDrawingCodes.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/rtl/ReplacedFile.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <memory>

namespace {

// CSS pixels are 1/96 inch, so the page is laid out at 96 pixels per inch whatever surface
// was drawn on last.
constexpr Extended kPixelsPerMm = 96 / 25.4L;
// No picture file is made larger than this many pixels.
constexpr Extended kMostPicturePixels = 50e6L;
// Run-length code stops unpacking beyond this.
constexpr std::int64_t kRleOutputLimit = 256LL * 1024 * 1024;

int nearest(Extended v)
{
    if (!std::isfinite(double(v)))
        return 0;
    return int(std::nearbyint(std::clamp<Extended>(v, -1e9L, 1e9L)));
}

// "#RRGGBB" of a colour.
UnicodeString colourText(TColor color)
{
    const unsigned c = unsigned(color);
    return QString::fromStdString(CFormat("#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
}

UnicodeString htmlEscape(const UnicodeString& text)
{
    UnicodeString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&': out += QStringLiteral("&amp;"); break;
        case u'<': out += QStringLiteral("&lt;"); break;
        case u'>': out += QStringLiteral("&gt;"); break;
        case u'"': out += QStringLiteral("&quot;"); break;
        case u'\'': out += QStringLiteral("&#39;"); break;
        default: out += ch;
        }
    }
    return out;
}

// A face name as a CSS value inside a style attribute: characters that would end the value,
// the declaration or the attribute are dropped.
UnicodeString cssFaceName(const UnicodeString& face)
{
    UnicodeString out;
    for (const QChar ch : Trim(face))
        if (!QStringLiteral("\"'<>&;:{}\\!").contains(ch) && ch.unicode() >= 0x20)
            out += ch;
    return out;
}

// False when the attribute is no number; without it the value stays as given.
bool numberAttribute(TXMLNode item, const char* name, Extended* value)
{
    UnicodeString text;
    return !item.GetAttribute(QString::fromLatin1(name), &text) || ReadDocumentNumber(text, value);
}

// Writes bytes beside the file and renames them over it, so a failure leaves no half file.
bool writeWhole(const UnicodeString& path, const QByteArray& bytes)
{
    return ReplaceFileContents(QFile::encodeName(path).toStdString(), bytes.constData(),
                               static_cast<size_t>(bytes.size()), nullptr);
}

} // namespace

void TQRXDocument::WriteToStream(const UnicodeString& text)
{
    if (!FStream)
        return;
    const QByteArray bytes = text.toUtf8();
    FStream->WriteBuffer(bytes.constData(), int(bytes.size()));
}

void TQRXDocument::SaveAsHTMLFile(const UnicodeString& htmfile)
{
    // The page is opened first so that an unwritable place fails before any picture is written.
    TReplacedFile file(htmfile);
    TMemoryStream page;
    const UnicodeString folder = QFileInfo(htmfile).absolutePath();
    SaveAsHTMLStream(&page, folder);
    file.Write(page.Bytes());
    file.Commit();
}

void TQRXDocument::SaveAsHTMLStream(TStream* htmstream, const UnicodeString& imagefolder)
{
    FNextImage = 0;
    FImagepath = imagefolder;
    FStream = htmstream;
    // The stream is the caller's: it is not kept past this call, also when writing fails.
    const std::unique_ptr<TStream*, void (*)(TStream**)> release(&FStream, [](TStream** s) { *s = nullptr; });
    UnicodeString title = FTitle;
    if (title.isEmpty() && FDocumentLoaded) {
        const TXMLNode header = FDomDocument.DocumentElement().FirstElement(QStringLiteral("Header"));
        if (header.Assigned())
            title = Trim(header.FirstElement(QStringLiteral("Title")).Text());
    }
    WriteToStream(QStringLiteral("<html>\r\n"));
    WriteToStream(QStringLiteral("<head>\r\n"));
    WriteToStream(QStringLiteral(" <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"));
    WriteToStream(QStringLiteral(" <title>") + htmlEscape(title) + QStringLiteral("</title>\r\n"));
    WriteToStream(QStringLiteral("</head>\r\n"));
    WriteToStream(QStringLiteral("<body >\r\n"));
    const int count = GetPageCount();
    for (int n = 0; n < count; ++n)
        HTMLOnePage(n);
    WriteToStream(QStringLiteral("</body >\r\n"));
    WriteToStream(QStringLiteral("</html>\r\n"));
}

void TQRXDocument::HTMLOnePage(int pagenum)
{
    if (!FDocumentLoaded)
        return;
    const std::vector<TXMLNode> items = GetPage(pagenum).ChildNodes();
    for (int layer = 3; layer >= 0; --layer) {
        for (const TXMLNode& item : items) {
            if (!item.IsElement() || QRXConvert::ItemLayer(item) != layer)
                continue;
            const UnicodeString type = item.Attribute(QStringLiteral("Type"));
            if (SameText(type, QStringLiteral("text")))
                HTMLText(item, pagenum);
            else if (SameText(type, QStringLiteral("graphic")))
                HTMLGraphic(item, pagenum);
            else if (SameText(type, QStringLiteral("image")))
                HTMLImage(item, pagenum);
        }
    }
}

void TQRXDocument::HTMLText(TXMLNode dnode, int pagenum)
{
    Extended X, Y, W, H;
    int LY;
    TColor color;
    GetAttributes(dnode, X, Y, W, H, LY, color);
    const Extended m = kPixelsPerMm;
    const int left = nearest(m * X);
    const int top = nearest(m * Y) + nearest(pagenum * m * FPageheight);
    const bool bold = SameText(dnode.Attribute(QStringLiteral("FW")), QStringLiteral("bold"));
    const bool italic = dnode.Attribute(QStringLiteral("Dec")).toLower() == u"italic";
    const UnicodeString size = QString::fromStdString(CFormat("%-4.1f", double(H))).trimmed();
    WriteToStream(QStringLiteral("<div style=\"position:absolute;top:%1px;left:%2px;font-family:%3;font-size:%4pt;"
                                 "color:%5;text-decoration:none;text-align:left;background-color:transparent;"
                                 "font-style:%6;font-weight :%7;\">\r\n")
                      .arg(top)
                      .arg(left)
                      .arg(cssFaceName(dnode.Attribute(QStringLiteral("Font"))), size, colourText(color),
                           italic ? QStringLiteral("italic") : QStringLiteral("none"),
                           bold ? QStringLiteral("bold") : QStringLiteral("normal")));
    WriteToStream(htmlEscape(QRXConvert::ItemText(dnode)) + QStringLiteral("\r\n"));
    WriteToStream(QStringLiteral("</DIV>\r\n"));
}

void TQRXDocument::HTMLGraphic(TXMLNode dnode, int pagenum)
{
    Extended X, Y, W, H;
    int LY;
    TColor color;
    GetAttributes(dnode, X, Y, W, H, LY, color);
    const Extended m = kPixelsPerMm;
    const int L = nearest(m * X);
    const int T = nearest(m * Y) + nearest(pagenum * m * FPageheight) - 10;
    const int Wp = nearest(W * m);
    const int Hp = nearest(H * m);
    Extended lineWidth = 1;
    UnicodeString text;
    if (dnode.GetAttribute(QStringLiteral("LW"), &text) && !ReadDocumentNumber(text, &lineWidth))
        return;
    long long code = 0;
    bool ok = true;
    if (dnode.GetAttribute(QStringLiteral("SP"), &text))
        code = Trim(text).toLongLong(&ok);
    TColor brush = clWhite;
    if (!ok || !QRXConvert::ItemColour(dnode, "BC", &brush))
        return;
    const Extended thickness = lineWidth * (72 / 25.4L) * (72 / 25.4L);
    const int t = std::isfinite(double(thickness)) ? int(std::clamp<Extended>(thickness, -1e6L, 1e6L)) : 0;
    const bool filled = SameText(dnode.Attribute(QStringLiteral("FT")), QStringLiteral("fill"));
    const UnicodeString pen = colourText(color);
    const auto block = [this](int left, int top, int width, int height, const UnicodeString& background) {
        WriteToStream(QStringLiteral("<DIV style=\"position:absolute;left:%1px;top:%2px;width:%3px;height:%4px;"
                                     "background-color:%5;\"></DIV>\r\n")
                          .arg(left)
                          .arg(top)
                          .arg(width)
                          .arg(height)
                          .arg(background));
    };
    const auto rule = [this, Wp, t, &pen](int left, int top) {
        WriteToStream(QStringLiteral("<DIV style=\"position:absolute;left:%1px;top:%2px;height:%3px;\">"
                                     "<hr width=\"%4\" size=\"%5\" color=\"%6\"></div>\r\n")
                          .arg(left)
                          .arg(top)
                          .arg(t)
                          .arg(Wp)
                          .arg(t)
                          .arg(pen));
    };
    switch (code) {
    case xsRectangle:
        if (filled) {
            block(L, T, Wp, Hp, colourText(brush));
        } else {
            block(L, T + 10, t, Hp, pen);
            block(L + Wp - t, T + 10, t, Hp, pen);
            rule(L, T);
            rule(L, T + Hp);
        }
        break;
    case xsHorLine: rule(L, T); break;
    case xsVertLine: block(L, T + 10, t, Hp, pen); break;
    default: break;  // ellipses, diagonals, rounded and double lines have no block form
    }
}

void TQRXDocument::HTMLImage(TXMLNode dnode, int pagenum)
{
    Extended X, Y, W, H;
    int LY;
    TColor color;
    GetAttributes(dnode, X, Y, W, H, LY, color);
    Extended XS = 1, YS = 1;
    if (!numberAttribute(dnode, "XS", &XS) || !numberAttribute(dnode, "YS", &YS) || XS <= 0 || YS <= 0)
        return;
    // The picture takes the size it has on the page. The scales are millimetres per picture pixel,
    // so the page size divided by them is no size at all (a picture shown at its own size came
    // out nearly four times too large); a scale of 0 or below still marks a damaged item.
    const Extended targetWidth = std::nearbyint(W);
    const Extended targetHeight = std::nearbyint(H);
    // An empty target, or one no memory should be asked for, is a damaged item.
    if (!(targetWidth >= 1 && targetHeight >= 1 && targetWidth * targetHeight <= kMostPicturePixels))
        return;
    const Extended m = kPixelsPerMm;
    const int left = nearest(m * X);
    const int top = nearest(m * Y - 5 + nearest(pagenum * m * FPageheight));

    TBitmap bitmap;
    try {
        bitmap.LoadFromBytes(QRXConvert::ItemPictureBytes(dnode));
    } catch (const Exception&) {
        return;
    }
    if (bitmap.Empty())
        return;
    TBitmap target;
    target.SetSize(int(targetWidth), int(targetHeight));
    target.Canvas()->StretchDraw(TRect{0, 0, int(targetWidth), int(targetHeight)}, &bitmap);
    TJPEGImage jpeg;
    jpeg.Assign(&target);
    QByteArray bytes;
    try {
        bytes = jpeg.SaveToBytes();
    } catch (const Exception&) {
        return;
    }
    const UnicodeString name = QStringLiteral("Image%1.jpg").arg(FNextImage);
    ++FNextImage;
    if (bytes.isEmpty() || !writeWhole(IncludeTrailingPathDelimiter(FImagepath) + name, bytes))
        return;
    // The picture lies beside the page, so it is addressed relative to the page.
    WriteToStream(QStringLiteral("<DIV style=\"position:absolute;left:%1px;top:%2px;\"><img src=\"./%3\"></DIV>\r\n")
                      .arg(left)
                      .arg(top)
                      .arg(htmlEscape(name)));
}

void TQRXDocument::UnRLE(TStream* source, TStream* dest)
{
    if (!source || !dest)
        return;
    source->SetPosition(0);
    dest->SetPosition(0);
    QByteArray out;
    std::int64_t written = 0;
    unsigned char c = 0;
    while (source->Read(&c, 1) == 1) {
        if (c >= 128) {
            unsigned char b = 0;
            if (source->Read(&b, 1) != 1)
                break;
            out.append(qsizetype(257 - c), char(b));
        } else {
            const int count = c + 1;
            char run[128];
            const int got = source->Read(run, count);
            out.append(run, got);
            if (got < count)
                break;
        }
        if (out.size() >= 1 << 16) {
            dest->WriteBuffer(out.constData(), int(out.size()));
            written += out.size();
            out.clear();
            // No input is allowed to unpack without bound.
            if (written > kRleOutputLimit)
                return;
        }
    }
    dest->WriteBuffer(out.constData(), int(out.size()));
}
