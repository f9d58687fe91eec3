// An XML report document as a PDF document, through the engine's PDF filter: one PDF page per
// document page at the header's size, texts at their places in their faces, and the shapes and
// pictures the filter has items for.
#include "report/export/xdoc/QRXDocument.h"

#include "report/export/pdf/QRPDFFilter.h"
#include "report/export/xdoc/QRXDocumentConvert.h"
#include "report/export/xdoc/QRXDrawingCodes.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/ReplacedFile.h"


#include <cmath>
#include <memory>

namespace {

constexpr Extended kPointsPerMm = 72 / 25.4L;
// A picture larger than this many pixels is not drawn.
constexpr Extended kMostPicturePixels = 50e6L;

TRGBColor rgbOf(TColor color)
{
    const unsigned c = unsigned(color);
    return {static_cast<unsigned char>(c & 0xFF), static_cast<unsigned char>((c >> 8) & 0xFF),
            static_cast<unsigned char>((c >> 16) & 0xFF)};
}

bool finite(std::initializer_list<Extended> values)
{
    for (const Extended v : values)
        if (!std::isfinite(double(v)) || std::fabs(double(v)) > 1e7)
            return false;
    return true;
}

// The steps of one conversion: the document's items handed to the filter page by page.
class PDFConversion {
public:
    PDFConversion(TQRXDocument& doc, TQRPDFDocumentFilter& filter) : doc_(doc), filter_(filter) {}

    void PDFOnePage(int pagenum)
    {
        // The filter starts its first page itself; every later one begins with a page call.
        filter_.NewPage();
        const std::vector<TXMLNode> items = doc_.GetPage(pagenum).ChildNodes();
        for (int layer = 3; layer >= 0; --layer) {
            for (const TXMLNode& item : items) {
                if (!item.IsElement() || QRXConvert::ItemLayer(item) != layer)
                    continue;
                const UnicodeString type = item.Attribute(QStringLiteral("Type"));
                if (SameText(type, QStringLiteral("text")))
                    PDFText(item);
                else if (SameText(type, QStringLiteral("graphic")))
                    PDFGraphic(item);
                else if (SameText(type, QStringLiteral("image")))
                    PDFImage(item);
            }
        }
        filter_.EndPage();
    }

    void PDFText(TXMLNode dnode)
    {
        Extended X, Y, W, H;
        int LY;
        TColor color;
        doc_.GetAttributes(dnode, X, Y, W, H, LY, color);
        if (!finite({X, Y}))
            return;
        TFontStyles style;
        if (dnode.Attribute(QStringLiteral("FW")).toLower() == u"bold")
            style << fsBold;
        // Italic as the page drawing reads it: the writer's "Italic none " is italic.
        if (dnode.Attribute(QStringLiteral("Dec")).toLower().contains(u"italic"))
            style << fsItalic;
        const int size = finite({H}) ? int(std::nearbyint(H)) : 0;
        TFont font;
        font.SetName(Trim(dnode.Attribute(QStringLiteral("Font"))));
        // A size of 0 or less would divide by zero in the filter's measuring: taken as 10 points.
        font.SetSize(size > 0 ? std::min(size, 2000) : 10);
        font.SetColor(color);
        font.SetStyle(style);
        // The filter takes places in tenths of a millimetre.
        filter_.TextOut(X * 10, Y * 10, &font, TColor(0), taLeftJustify, QRXConvert::ItemText(dnode));
    }

    void PDFGraphic(TXMLNode dnode)
    {
        Extended X, Y, W, H;
        int LY;
        TColor color;
        doc_.GetAttributes(dnode, X, Y, W, H, LY, color);
        Extended lineWidth = 0;
        UnicodeString text;
        if (dnode.GetAttribute(QStringLiteral("LW"), &text) && !ReadDocumentNumber(text, &lineWidth))
            return;
        bool ok = true;
        const int code = dnode.GetAttribute(QStringLiteral("SP"), &text) ? Trim(text).toInt(&ok) : 0;
        TColor brush = clWhite;
        if (!ok || !QRXConvert::ItemColour(dnode, "BC", &brush) || !finite({X, Y, W, H, lineWidth}))
            return;
        TPDFItemRec item;
        item.ItemType = IT_GRAPHIC;
        item.XPos = X * kPointsPerMm;
        item.YPos = Y * kPointsPerMm;
        item.Width = W * kPointsPerMm;
        item.Height = H * kPointsPerMm;
        // As on the screen: never thinner than one pixel.
        item.thickness = std::max<Extended>(lineWidth * kPointsPerMm, 0.75L);
        item.RGBStrokeColor = rgbOf(color);
        item.RGBFColor = rgbOf(brush);
        switch (code) {
        case xsRectangle:
        case xsCircle: {
            item.Shape = code == xsRectangle ? S_BOX : S_CIRCLE;
            const UnicodeString fill = dnode.Attribute(QStringLiteral("FT")).toLower();
            if (fill != u"out") {
                TPDFItemRec filled = item;
                filled.Filled = true;
                filter_.AddPDFItem(filled);
            }
            if (fill != u"fill")
                filter_.AddPDFItem(item);
            return;
        }
        // Lines lie along the top and left edges, as the page drawing puts them.
        case xsHorLine: item.Shape = S_HLINE; item.Height = 0; break;
        case xsVertLine: item.Shape = S_VLINE; item.Width = 0; break;
        case xsTopAndBottom: item.Shape = S_TOPBOTTOM; break;
        case xsRightAndLeft: item.Shape = S_LEFTRIGHT; break;
        case xsLeftDiagonal: item.Shape = S_LEFTDIAG; break;
        case xsRightDiagonal: item.Shape = S_RIGHTDIAG; break;
        default: return;  // a rounded rectangle has no item in the PDF writer
        }
        filter_.AddPDFItem(item);
    }

    void PDFImage(TXMLNode dnode)
    {
        Extended X, Y, W, H;
        int LY;
        TColor color;
        doc_.GetAttributes(dnode, X, Y, W, H, LY, color);
        for (const char* scale : {"XS", "YS"}) {
            Extended value = 1;
            UnicodeString text;
            if (dnode.GetAttribute(QString::fromLatin1(scale), &text) && (!ReadDocumentNumber(text, &value) || value <= 0))
                return;
        }
        if (!finite({X, Y, W, H}) || W <= 0 || H <= 0 || W * H > kMostPicturePixels)
            return;
        TBitmap bitmap;
        try {
            bitmap.LoadFromBytes(QRXConvert::ItemPictureBytes(dnode));
        } catch (const Exception&) {
            return;
        }
        if (bitmap.Empty())
            return;
        // The size the page drawing gives it on a 96-pixel-per-inch page: its own size when it
        // was made at that resolution, else the item's size at the picture's resolution.
        const int ppi = bitmap.PixelsPerInch() > 0 ? bitmap.PixelsPerInch() : 96;
        const Extended widthPx = ppi == 96 ? Extended(bitmap.Width()) : W * 96 / ppi;
        const Extended heightPx = ppi == 96 ? Extended(bitmap.Height()) : H * 96 / ppi;
        TPDFItemRec item;
        item.ItemType = IT_IMAGE;
        item.XPos = X * kPointsPerMm;
        item.YPos = Y * kPointsPerMm + heightPx * 72 / 96;
        item.Width = widthPx * 72 / 96;
        item.Height = heightPx * 72 / 96;
        item.pixelWidth = bitmap.Width();
        item.pixelHeight = bitmap.Height();
        filter_.EncodeImageStream(bitmap, item);
        filter_.AddImageItem(item);
    }

private:
    TQRXDocument& doc_;
    TQRPDFDocumentFilter& filter_;
};

} // namespace

void TQRXDocument::SaveAsPDFFile(const UnicodeString& pdffile)
{
    TReplacedFile file(pdffile);
    TMemoryStream document;
    SaveAsPDFStream(&document);
    file.Write(document.Bytes());
    file.Commit();
}

void TQRXDocument::SaveAsPDFStream(TStream* pdfstream)
{
    FStream = pdfstream;
    // Items are read at zoom 100; the zoom is put back without redrawing, as nothing changed.
    const Extended savedZoom = FZoomfactor;
    FZoomfactor = 100;
    TQRPDFDocumentFilter filter{UnicodeString{}};
    filter.FOwner = this;
    std::unique_ptr<TStream> output;
    try {
        const auto tenths = [](Extended mm) {
            return std::isfinite(double(mm)) ? int(std::nearbyint(std::clamp<Extended>(mm * 10, 1, 1e6L))) : 2100;
        };
        filter.Start(tenths(FPagewidth), tenths(FPageheight), nullptr);
        output.reset(filter.Stream());
        PDFConversion conversion(*this, filter);
        const int count = FDocumentLoaded ? GetPageCount() : 0;
        for (int n = 0; n < count; ++n)
            conversion.PDFOnePage(n);
        filter.Finish();
    } catch (...) {
        FZoomfactor = savedZoom;
        FStream = nullptr;
        throw;
    }
    FZoomfactor = savedZoom;
    if (auto* memory = dynamic_cast<TMemoryStream*>(output.get()); memory && FStream)
        memory->SaveToStream(FStream);
    FStream = nullptr;
}
