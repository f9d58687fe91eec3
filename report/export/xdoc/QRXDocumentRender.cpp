// Drawing the pages of an XML report document onto the screen's bitmap, the printer, a metafile
// canvas, a caller's bitmap and thumbnails, and filling the hit-test lists while doing so.
#include "report/export/xdoc/QRXDocument.h"
#include "report/export/xdoc/QRXDocumentConvert.h"
#include "report/export/xdoc/QRXDrawingCodes.h"

#include "report/export/pdf/Lzw.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/graphics/TextModes.h"
#include "platform/gui/ExtCtrls.h"

#include <cmath>

using QRXDocumentUnit::mmToPix;

namespace {

// Packed picture bytes may unpack to no more than this.
constexpr std::int64_t kLzwOutputLimit = 256LL * 1024 * 1024;
// A picture item larger than this many pixels either way is not drawn.
constexpr Extended kLargestSide = 30000;

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. An
// infinite or undefined value gives 0, and the clamp to a thousand million either way keeps the
// cast within the range of int.
int nearest(Extended v)
{
    if (!std::isfinite(double(v)))
        return 0;
    const Extended clamped = std::clamp<Extended>(v, -1e9L, 1e9L);
    return int(std::nearbyint(clamped));
}

// Cuts towards zero instead of rounding, so 2.9 gives 2 and -2.9 gives -2. RenderImage places and
// sizes its pictures with this one.
int truncated(Extended v)
{
    if (!std::isfinite(double(v)))
        return 0;
    return int(std::clamp<Extended>(v, -1e9L, 1e9L));
}

// The target is written even when the text does not read, so a caller must look at the result
// before it uses the value.
bool intText(const UnicodeString& text, long long* value)
{
    bool ok = false;
    *value = Trim(text).toLongLong(&ok);
    return ok;
}

// The hit-list entry of an item with a control ID: its box in pixels of the drawn page, its text,
// and the record number when the item carries one.
std::unique_ptr<TPageItem> hitEntry(const TXMLNode& item, const UnicodeString& cid, int x, int y, int width, int height,
                                    const UnicodeString& caption = UnicodeString())
{
    auto entry = std::make_unique<TPageItem>();
    entry->xpos = x;
    entry->ypos = y;
    entry->width = width;
    entry->height = height;
    entry->cText = caption;
    entry->controlID = cid;
    // Without a DBR attribute, or with one that is not a whole number, DBRecord keeps the value a
    // new TPageItem has.
    UnicodeString text;
    long long record = 0;
    if (item.GetAttribute(QStringLiteral("DBR"), &text) && intText(text, &record))
        entry->DBRecord = int(record);
    return entry;
}

// "#RRGGBB" or "RRGGBB" as a colour.
bool colorText(const UnicodeString& text, TColor* color)
{
    UnicodeString hex = Trim(text);
    if (hex.startsWith(u'#'))
        hex = hex.mid(1);
    // Exactly six digits are taken. On each failure the caller's colour is left alone, so the
    // default it set beforehand stays in force.
    if (hex.size() != 6)
        return false;
    // The text has red first, while a TColor has red in its lowest byte, so red and blue change
    // places: "#FF8000" reads as 0xFF8000 and becomes 0x0080FF.
    bool ok = false;
    const unsigned rgb = hex.toUInt(&ok, 16);
    if (!ok)
        return false;
    *color = TColor(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
    return true;
}

// An item without LY is on layer 0. Text that is not a number gives -1, which the loop in
// drawItems never reaches, so such an item is not drawn; the same holds for a layer above 2.
int itemLayer(TXMLNode item)
{
    long long layer = 0;
    UnicodeString text;
    if (item.GetAttribute(QStringLiteral("LY"), &text) && !intText(text, &layer))
        return -1;
    return int(std::clamp<long long>(layer, -1, 1000));
}

} // namespace

// Gives the position in zoomed millimetres, which callers still multiply by mmToPix. The printer
// offset is added before the zoom: X 10 with offset 2 at zoom 50 gives 6. A missing attribute
// counts as 0, and the first one that is not a number ends the reading with false.
bool TQRXDocument::readPosition(TXMLNode item, Extended& X, Extended& Y)
{
    X = Y = 0;
    const Extended zoom = zoomNow();
    UnicodeString text;
    if (item.GetAttribute(QStringLiteral("X"), &text) && !ReadDocumentNumber(text, &X))
        return false;
    X = (FPrinterOffsetX + X) * zoom / 100;
    if (item.GetAttribute(QStringLiteral("Y"), &text) && !ReadDocumentNumber(text, &Y))
        return false;
    Y = (FPrinterOffsetY + Y) * zoom / 100;
    return true;
}

// The attributes are read in a fixed order: position, width, height, layer, colour. The first
// number that does not read ends the work, and whatever comes after it keeps the default set at
// the top. A bad Height, for example, leaves layer 0 and white, while X, Y and Width are already
// zoomed.
void TQRXDocument::GetAttributes(TXMLNode item, Extended& X, Extended& Y, Extended& W, Extended& H, int& LY,
                                 TColor& Color)
{
    W = H = 0;
    LY = 0;
    Color = TColor(0xFFFFFF);
    if (!readPosition(item, X, Y))
        return;
    const Extended zoom = zoomNow();
    UnicodeString text;
    if (item.GetAttribute(QStringLiteral("Width"), &text)) {
        if (!ReadDocumentNumber(text, &W))
            return;
        W = W * zoom / 100;
    }
    if (item.GetAttribute(QStringLiteral("Height"), &text)) {
        if (!ReadDocumentNumber(text, &H))
            return;
        H = H * zoom / 100;
    }
    long long layer = 0;
    if (item.GetAttribute(QStringLiteral("LY"), &text)) {
        if (!intText(text, &layer))
            return;
        LY = int(std::clamp<long long>(layer, -1, 1000));
    }
    // The result can be ignored, because colorText leaves the white default in place when the text
    // is no colour.
    if (item.GetAttribute(QStringLiteral("Color"), &text))
        colorText(text, &Color);
}

// The flags choose which kinds of item a target gets; text and graphics are drawn on all of them.
// When both images and dummies are set, the real picture wins. An item of another type is passed
// over.
void TQRXDocument::drawItems(TXMLNode page, TCanvas* canvas, bool vectors, bool bands, bool images, bool dummies)
{
    const std::vector<TXMLNode> items = page.ChildNodes();
    // Higher layers lie underneath: layer 2 first, layer 0 last.
    for (int layer = 2; layer >= 0; --layer) {
        // Within one layer the items keep their document order, so a later item covers an earlier
        // one. Sorting or regrouping them would change what is seen.
        for (const TXMLNode& item : items) {
            if (!item.IsElement() || itemLayer(item) != layer)
                continue;
            const UnicodeString type = item.Attribute(QStringLiteral("Type")).toLower();
            if (type == u"text")
                RenderText(item, canvas);
            else if (type == u"graphic")
                RenderGraphic(item, canvas);
            else if (type == u"image" && images)
                RenderImage(item, canvas);
            else if (type == u"image" && dummies)
                DummyImage(item, canvas);
            else if (type == u"band" && bands)
                RegisterBand(item, canvas);
            else if (type == u"vector" && vectors)
                RenderVector(item, canvas);
        }
    }
}

// With a printer the page goes straight onto its canvas. Without one it is drawn into a bitmap,
// which is then handed to the image control. Here pw and ph are the page size in pixels at 100 %
// zoom and are used for the screen only.
void TQRXDocument::RenderOnePage(int pagenum, int pw, int ph, TPrinter* printer)
{
    if (FPrintZoom <= 0)
        FPrintZoom = 100;
    if (!FDocumentLoaded)
        return;
    const TXMLNode page = GetPage(pagenum);
    if (!page.Assigned())
        return;
    if (printer) {
        TCanvas* canvas = printer->Canvas();
        if (!canvas)
            return;
        // Millimetres become device pixels by the horizontal density, which serves for both axes:
        // at 600 pixels per inch one millimetre is about 23.6 pixels.
        mmToPix = printer->LogPixelsX() / 25.4;
        canvas->SetPixelsPerInch(printer->LogPixelsX());
        // The flag marks printing for the code that drawItems calls and must be down again before
        // the next screen drawing.
        printing_ = true;
        drawItems(page, canvas, true, true, true, false);
        printing_ = false;
        return;
    }
    // The item methods append to the hit-test lists, so the entries of the page shown before must
    // go first, or the mouse would find items that are no longer there.
    ClearLists();
    // The offsets belong to the printed sheet. The printer branch above leaves them as they are,
    // but on the screen they would shift the page.
    FPrinterOffsetX = FPrinterOffsetY = 0;
    TBitmap bitmap;
    // A page 794 pixels wide at 150 % zoom gives a bitmap of 1191. The lower bound of 1 keeps a
    // tiny zoom from asking for a bitmap without size.
    const int width = std::max(1, nearest(FZoomfactor / 100 * pw));
    const int height = std::max(1, nearest(FZoomfactor / 100 * ph));
    // The image control keeps its previous picture in this case, although the lists have already
    // been emptied.
    if (width > kLargestSide || height > kLargestSide)
        return;
    bitmap.SetSize(width, height);
    TCanvas* canvas = bitmap.Canvas();
    mmToPix = bitmap.PixelsPerInch() / 25.4;
    // Rectangle fills with the current brush, so the white has to be set before the sheet is
    // drawn.
    canvas->Brush()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Rectangle(0, 0, width, height);
    drawItems(page, canvas, true, true, true, false);
    // Without an image control the page has still been drawn, and so the hit-test lists are filled
    // all the same.
    if (FImageControl) {
        FImageControl->SetWidth(width);
        FImageControl->SetHeight(height);
        FImageControl->Picture()->Assign(&bitmap);
    }
}

// Pages count from 0 here. The size is passed on at 96 pixels per inch without zoom, which
// RenderOnePage applies itself: a sheet of 210 by 297 mm is passed as 794 by 1123.
void TQRXDocument::RenderPage(int pagenum)
{
    if (!FDocumentLoaded || pagenum < 0 || pagenum >= FPagecount)
        return;
    mmToPix = 96 / 25.4;
    RenderOnePage(pagenum, nearest(FPagewidth * 96 / 25.4L), nearest(FPageheight * 96 / 25.4L), nullptr);
}

// The caller owns the bitmap it gets. It must be ready for nullptr, which stands for a page that
// does not exist or may not be shown yet.
TBitmap* TQRXDocument::RenderThumbnail(int pagenum, const TRect& thumbRect)
{
    if (!FDocumentLoaded || pagenum < 0 || pagenum >= FPagecount)
        return nullptr;
    // A running report shows thumbnails of its first six pages only until it is complete.
    if (pagenum >= 6 && !FDisplayFinished)
        return nullptr;
    return RenderOneThumb(pagenum, nearest(FPagewidth * mmToPix), nearest(FPageheight * mmToPix), thumbRect);
}

TBitmap* TQRXDocument::RenderOneThumb(int pagenum, int fpagewidth, int fpageheight, const TRect& thRect)
{
    const TXMLNode page = GetPage(pagenum);
    if (!FDocumentLoaded || !page.Assigned() || fpagewidth <= 0 || fpageheight <= 0)
        return nullptr;
    // The item methods take their scale from the shared zoom factor, so it is borrowed for the
    // thumbnail. Each way out below has to put it back, or the main page would come out at
    // thumbnail size.
    const Extended saved = FZoomfactor;
    // The page takes 80 % of the rectangle's width, and its height follows from the page's
    // proportions. For a rectangle 100 wide and a page of 794 by 1123 the zoom is about 10.08, and
    // the bitmap measures 80 by 113. The rectangle's own height is not looked at.
    FZoomfactor = (thRect.Right - thRect.Left) * 80.0L / fpagewidth;
    const int width = std::max(1, nearest(fpagewidth * FZoomfactor / 100));
    const int height = std::max(1, nearest(fpageheight * FZoomfactor / 100));
    if (width > kLargestSide || height > kLargestSide) {
        FZoomfactor = saved;
        return nullptr;
    }
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    TCanvas* canvas = bitmap->Canvas();
    mmToPix = bitmap->PixelsPerInch() / 25.4;
    canvas->Brush()->SetColor(clWhite);
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Rectangle(0, 0, width - 1, height - 1);
    // Bands are left out. Pictures are either drawn in full or replaced by grey boxes, which
    // spares unpacking them for each thumbnail.
    drawItems(page, canvas, true, false, FShowImagesInThumbs, !FShowImagesInThumbs);
    FZoomfactor = saved;
    // Ownership passes to the caller here; up to this point the unique pointer frees the bitmap if
    // drawing throws.
    return bitmap.release();
}

void TQRXDocument::RenderPageToMetafile(TCanvas* metacanvas, int pagenum)
{
    if (!metacanvas || !FDocumentLoaded)
        return;
    const TXMLNode page = GetPage(pagenum);
    if (!page.Assigned())
        return;
    // The canvas gets the page at full size whatever zoom the viewer has. Only the zoom is put
    // back at the end; mmToPix and the zeroed offsets keep the values set here.
    const Extended saved = FZoomfactor;
    FZoomfactor = 100;
    FPrinterOffsetX = FPrinterOffsetY = 0;
    mmToPix = metacanvas->PixelsPerInch() / 25.4;
    metacanvas->Rectangle(0, 0, nearest(FPagewidth * mmToPix), nearest(FPageheight * mmToPix));
    metacanvas->Brush()->SetColor(clWhite);
    // Vector items are left out of a metafile, while bands and real pictures go in.
    drawItems(page, metacanvas, false, true, true, false);
    FZoomfactor = saved;
}

void TQRXDocument::RenderPageToBM(TBitmap* pagemap, int pagenum)
{
    if (!pagemap || !FDocumentLoaded)
        return;
    const TXMLNode page = GetPage(pagenum);
    if (!page.Assigned())
        return;
    const Extended saved = FZoomfactor;
    FZoomfactor = 100;
    FPrinterOffsetX = FPrinterOffsetY = 0;
    mmToPix = pagemap->PixelsPerInch() / 25.4;
    const int width = std::max(1, nearest(FPagewidth * mmToPix));
    const int height = std::max(1, nearest(FPageheight * mmToPix));
    // A page too large for a bitmap leaves the caller's bitmap untouched, but the zoom is restored
    // below in either case, so this test must not return early.
    if (width <= kLargestSide && height <= kLargestSide) {
        pagemap->SetSize(width, height);
        TCanvas* canvas = pagemap->Canvas();
        // RenderImage compares the canvas density with that of each picture to decide on
        // stretching, so the canvas has to carry the density of the bitmap it draws on.
        canvas->SetPixelsPerInch(pagemap->PixelsPerInch());
        canvas->Rectangle(0, 0, width, height);
        canvas->Brush()->SetColor(clWhite);
        drawItems(page, canvas, false, true, true, false);
    }
    FZoomfactor = saved;
}

void TQRXDocument::RenderText(TXMLNode item, TCanvas* canvas)
{
    Extended X, Y, W, H;
    int LY;
    TColor color;
    GetAttributes(item, X, Y, W, H, LY, color);
    const UnicodeString dec = item.Attribute(QStringLiteral("Dec")).toLower();
    long long rotation = 0;
    UnicodeString text;
    // A missing FR means no rotation, but one that is not a whole number drops the item
    // altogether, including its hit-test entry.
    if (item.GetAttribute(QStringLiteral("FR"), &text) && !intText(text, &rotation))
        return;
    TFontStyles style;
    if (SameText(item.Attribute(QStringLiteral("FW")), QStringLiteral("bold")))
        style << fsBold;
    if (dec.contains(u"italic"))
        style << fsItalic;
    if (dec.contains(u"underline"))
        style << fsUnderline;
    if (dec.contains(u"strike"))
        style << fsStrikeOut;
    const UnicodeString value = QRXConvert::ItemText(item);
    TFont* font = canvas->Font();
    font->SetName(item.Attribute(QStringLiteral("Font")));
    // For text, Height is the font size and is not multiplied by mmToPix. The zoom is already in
    // it, so Height 10 at 150 % gives size 15. A missing height ends up as size 1.
    font->SetSize(std::clamp(nearest(H), 1, 2000));
    font->SetColor(color);
    font->SetStyle(style);
    font->SetOrientation(int(std::clamp<long long>(rotation, -36000, 36000)));
    const int x = nearest(X * mmToPix);
    const int y = nearest(Y * mmToPix);
    // Measuring has to wait until the font is fully set, as both results depend on it. The height
    // is that of one line, and the box takes no account of a rotation.
    const int width = canvas->TextWidth(value);
    const int height = canvas->TextHeight(QStringLiteral("M"));
    // An empty search text is contained in every string, so without the first test each text on
    // the page would get a red box. Both sides are put in lower case, so the case typed does not
    // matter here.
    const UnicodeString search = FSearchText.toLower();
    if (!search.isEmpty() && value.toLower().contains(search)) {
        canvas->Pen()->SetColor(clRed);
        canvas->Pen()->SetStyle(psSolid);
        canvas->Pen()->SetWidth(1);
        // With a clear brush only the frame is drawn, and what lies beneath the text stays
        // visible.
        canvas->Brush()->SetStyle(bsClear);
        canvas->Rectangle(x, y, x + width, y + height);
    }
    canvas->SetBkMode(TRANSPARENT);
    canvas->TextOut(x, y, value);
    UnicodeString cid;
    // Only an item with a control ID can be found by the mouse; the others are drawn and leave no
    // entry.
    if (item.GetAttribute(QStringLiteral("CID"), &cid)) {
        FPageItems.push_back(hitEntry(item, cid, x, y, width, height, value));
    }
}

void TQRXDocument::RenderGraphic(TXMLNode item, TCanvas* canvas)
{
    Extended X, Y, W, H;
    int LY;
    TColor color;
    GetAttributes(item, X, Y, W, H, LY, color);
    const Extended zoom = zoomNow();
    TColor brushColor = clWhite;
    UnicodeString text;
    // A missing BC leaves the white brush, while one that is no colour drops the whole item. The
    // line width and the shape code below follow the same rule.
    if (item.GetAttribute(QStringLiteral("BC"), &text) && !colorText(text, &brushColor))
        return;
    Extended lineWidth = 0;
    if (item.GetAttribute(QStringLiteral("LW"), &text) && !ReadDocumentNumber(text, &lineWidth))
        return;
    long long code = 0;
    if (item.GetAttribute(QStringLiteral("SP"), &text) && !intText(text, &code))
        return;
    const Extended m = mmToPix;
    // The line width is in millimetres, and GetAttributes has not zoomed it, so both factors come
    // in here. At 96 pixels per inch and 100 %, 0.5 mm gives 2 pixels; 0.1 mm would give 0.38 and
    // is raised to 1, so that a thin line does not vanish.
    canvas->Pen()->SetWidth(std::clamp(nearest(std::max<Extended>(lineWidth * m * zoom / 100, 1)), 1, 1000));
    canvas->Pen()->SetColor(color);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Brush()->SetColor(brushColor);
    canvas->Brush()->SetStyle(bsSolid);
    const int left = nearest(X * m), top = nearest(Y * m);
    // The far edges are rounded from the sum, not from a rounded width, so that neighbouring boxes
    // meet. With a left edge at 10.4 and a width of 10.4 pixels the right edge is 21, where
    // separate rounding would give 20.
    const int right = nearest((X + W) * m), bottom = nearest((Y + H) * m);
    switch (code) {
    case xsRectangle:
    case xsCircle: {
        // With "fill" the shape has no outline and with "out" no inside. Any other value, or none,
        // keeps both.
        const UnicodeString fill = item.Attribute(QStringLiteral("FT")).toLower();
        if (fill == u"fill")
            canvas->Pen()->SetStyle(psClear);
        else if (fill == u"out")
            canvas->Brush()->SetStyle(bsClear);
        if (code == xsRectangle)
            canvas->Rectangle(left, top, right, bottom);
        else
            canvas->Ellipse(left, top, right, bottom);
        break;
    }
    case xsHorLine:
        canvas->MoveTo(left, top);
        canvas->LineTo(right, top);
        break;
    case xsVertLine:
        canvas->MoveTo(left, top);
        canvas->LineTo(left, bottom);
        break;
    // The left diagonal falls from the top right corner to the bottom left, and the right diagonal
    // the other way.
    case xsLeftDiagonal:
        canvas->MoveTo(right, top);
        canvas->LineTo(left, bottom);
        break;
    case xsRightDiagonal:
        canvas->MoveTo(left, top);
        canvas->LineTo(right, bottom);
        break;
    default:
        break;  // the other shapes are found by the mouse but not drawn
    }
    UnicodeString cid;
    if (item.GetAttribute(QStringLiteral("CID"), &cid)) {
        FPageItems.push_back(hitEntry(item, cid, left, top, right - left, bottom - top));
    }
}

// X and Y are millimetres as for other items, but Width and Height count pixels at the picture's
// own density. The picture is unpacked, loaded, and then drawn as it is or stretched. Each damaged
// stage ends the item quietly and leaves no hit-test entry.
void TQRXDocument::RenderImage(TXMLNode item, TCanvas* canvas)
{
    Extended X, Y, W, H;
    int LY;
    TColor color;
    GetAttributes(item, X, Y, W, H, LY, color);
    const Extended x = X * mmToPix, y = Y * mmToPix;
    const auto notAvailable = [&] {
        canvas->SetBkMode(TRANSPARENT);
        canvas->TextOut(truncated(x), truncated(y), QStringLiteral("Image not available"));
    };
    UnicodeString cmp;
    // Only an item that does not name its packing gets the notice in place of the picture.
    if (!item.GetAttribute(QStringLiteral("Cmp"), &cmp)) {
        notAvailable();
        return;
    }
    // A scale that is not above 0, or a size no memory holds, is a damaged item: skipped.
    for (const char* scale : {"XS", "YS"}) {
        // The two scales are read as a check only; the size drawn comes from Width and Height or
        // from the picture itself.
        Extended value = 1;
        UnicodeString text;
        if (item.GetAttribute(QString::fromLatin1(scale), &text) && (!ReadDocumentNumber(text, &value) || value <= 0))
            return;
    }
    if (W <= 0 || H <= 0 || W > kLargestSide || H > kLargestSide)
        return;
    QByteArray bytes;
    if (SameText(cmp, QStringLiteral("none"))) {
        bytes = DecodeHexText(item.Text());
    } else if (SameText(cmp, QStringLiteral("lzw"))) {
        const QByteArray packed = DecodeHexText(item.Text());
        TMemoryStream source, target;
        source.WriteBuffer(packed.constData(), int(packed.size()));
        try {
            LZWDecode(&source, &target, kLzwOutputLimit);
        } catch (const Exception&) {
            // What was decoded before the damage is tried as it stands.
        }
        // The bytes are copied out of the stream because target ends with this branch, while they
        // are needed below.
        bytes = QByteArray(static_cast<const char*>(target.Memory()), int(target.Size()));
    }
    TBitmap bitmap;
    try {
        bitmap.LoadFromBytes(bytes);
    } catch (const Exception&) {
        return;
    }
    if (bitmap.Empty())
        return;
    const int surfacePpi = canvas->PixelsPerInch();
    const int bitmapPpi = bitmap.PixelsPerInch();
    // At equal density and exactly 100 % the picture is drawn pixel for pixel at its own size, and
    // Width and Height play no part in the drawing. Every other case has to be stretched.
    if (surfacePpi == bitmapPpi && zoomNow() == 100) {
        canvas->Draw(truncated(x), truncated(y), &bitmap);
    } else {
        // The size is carried from the picture's density to that of the surface: a width of 100 at
        // 96 pixels per inch becomes 625 on a printer with 600. The zoom is already in W and H.
        const int w = truncated(Extended(surfacePpi) * W / bitmapPpi);
        const int h = truncated(Extended(surfacePpi) * H / bitmapPpi);
        if (w > kLargestSide || h > kLargestSide)
            return;
        canvas->StretchDraw(TRect{truncated(x), truncated(y), truncated(x) + w, truncated(y) + h}, &bitmap);
    }
    UnicodeString cid;
    if (item.GetAttribute(QStringLiteral("CID"), &cid)) {
        FPageItems.push_back(hitEntry(item, cid, nearest(x), nearest(y), nearest(W), nearest(H)));
    }
}

// Stands in for RenderImage without reading the picture data. As there, the position is in
// millimetres, while Width and Height are added as pixels. No hit-test entry is made.
void TQRXDocument::DummyImage(TXMLNode item, TCanvas* canvas)
{
    Extended X, Y, W, H;
    int LY;
    TColor color;
    GetAttributes(item, X, Y, W, H, LY, color);
    const TRect box{nearest(X * mmToPix), nearest(Y * mmToPix), nearest(X * mmToPix + W), nearest(Y * mmToPix + H)};
    canvas->Brush()->SetColor(TColor(0xC0C0C0));
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(box);
    canvas->Pen()->SetColor(clBlack);
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetWidth(1);
    // The brush is cleared so that the frame does not paint over the grey just filled in.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Rectangle(box);
}

// The item's text is a list of commands parted by "!", with fields parted by "?". For example,
// "1?10?20!2?30?20" moves to 10,20 and draws a line to 30,20; at zoom 50 these become 5,10 and
// 15,10. Coordinates are zoomed pixels of the whole canvas: neither the item's position nor
// mmToPix is applied.
void TQRXDocument::RenderVector(TXMLNode item, TCanvas* canvas)
{
    const Extended zoom = zoomNow();
    const auto s = [&](Extended v) { return nearest(v * zoom / 100); };
    for (const QString& rawCommand : item.Text().split(u'!')) {
        QStringList fields;
        for (const QString& piece : rawCommand.split(u'?')) {
            // Empty fields are dropped, so the fields after one move up by a place.
            const QString trimmed = piece.trimmed();
            if (!trimmed.isEmpty())
                fields << trimmed;
        }
        if (fields.isEmpty())
            continue;
        // A field that is not a number ends this drawing only.
        const auto number = [&](int index, Extended* value) {
            return index < fields.size() && ReadDocumentNumber(fields[index], value);
        };
        Extended codeValue = 0;
        // Commands before the bad one have already been drawn and stay on the canvas.
        if (!number(0, &codeValue))
            return;
        // The remainder brings the number into the range of int before the cast, and the mask
        // keeps its low seven bits, so 130 counts as 2, a line.
        const int code = int(std::fmod(std::fabs(double(codeValue)), 1e9)) & 0x7F;
        Extended a = 0, b = 0, c = 0, d = 0;
        switch (code) {
        case xvMoveTo:
        case xvLineTo:
            if (!number(1, &a) || !number(2, &b))
                return;
            if (code == xvMoveTo)
                canvas->MoveTo(s(a), s(b));
            else
                canvas->LineTo(s(a), s(b));
            break;
        case xvEllipse:
        case xvRectangle:
            if (!number(1, &a) || !number(2, &b) || !number(3, &c) || !number(4, &d))
                return;
            if (code == xvEllipse)
                canvas->Ellipse(s(a), s(b), s(c), s(d));
            else
                canvas->Rectangle(s(a), s(b), s(c), s(d));
            break;
        case xvPenColour:
        case xvBrushColour:
            if (!number(1, &a))
                return;
            // A colour outside the RGB range is ignored.
            if (a >= 0 && a <= 0xFFFFFF) {
                // The number is used as a TColor directly, without the exchange of red and blue
                // that colorText makes, so 255 is red.
                if (code == xvPenColour)
                    canvas->Pen()->SetColor(TColor(int(a)));
                else
                    canvas->Brush()->SetColor(TColor(int(a)));
            }
            break;
        case xvPenStyle:
            if (!number(1, &a))
                return;
            // The range is tested before the cast, so that no value outside the enumeration
            // reaches the pen. An unknown style is passed over and the drawing goes on.
            if (a >= int(psSolid) && a <= int(psInsideFrame))
                canvas->Pen()->SetStyle(TPenStyle(int(a)));
            break;
        case xvBrushStyle:
            if (!number(1, &a))
                return;
            if (a >= int(bsSolid) && a <= int(bsClear))
                canvas->Brush()->SetStyle(TBrushStyle(int(a)));
            break;
        case xvPenWidth:
            if (!number(1, &a))
                return;
            // The limits apply to the zoomed width: 4 at zoom 50 is set as 2. A value outside them
            // leaves the pen as it was.
            if (s(a) >= 0 && s(a) <= 1000)
                canvas->Pen()->SetWidth(s(a));
            break;
        case xvText:
            // The text is the fourth field and has been trimmed by the splitting above. It cannot
            // hold "!" or "?", since both part the list.
            if (!number(1, &a) || !number(2, &b) || fields.size() < 4)
                return;
            canvas->TextOut(s(a), s(b), fields[3]);
            break;
        case xvFontFace:
            if (fields.size() < 2)
                return;
            canvas->Font()->SetName(fields[1]);
            break;
        case xvFontSize:
            if (!number(1, &a))
                return;
            if (s(a) >= 1 && s(a) <= 2000)
                canvas->Font()->SetSize(s(a));
            break;
        // An unknown code skips its own command only, unlike a field that is not a number.
        default:
            break;
        }
    }
}

// Nothing is drawn; the band only goes on its own list, apart from the page items. X and Y are
// divided by ten, so they count tenths of a millimetre: X 254 at 96 pixels per inch and 100 %
// gives 96. Width and Height go in without mmToPix.
void TQRXDocument::RegisterBand(TXMLNode item, TCanvas*)
{
    Extended X, Y, W, H;
    int LY;
    TColor color;
    GetAttributes(item, X, Y, W, H, LY, color);
    UnicodeString cid;
    if (!item.GetAttribute(QStringLiteral("CID"), &cid))
        return;
    FPageBands.push_back(
        hitEntry(item, cid, nearest(mmToPix * X / 10), nearest(mmToPix * Y / 10), nearest(W), nearest(H), QStringLiteral("band")));
}

// Appends one entry for each text item of the page, whatever its layer and with or without a
// control ID. The places use the mmToPix and zoom in force at the time of the call.
void TQRXDocument::IndexOnePage(int pn)
{
    if (!FDocumentLoaded)
        return;
    const TXMLNode page = GetPage(pn);
    for (const TXMLNode& item : page.ChildNodes()) {
        if (!item.IsElement() || !SameText(item.Attribute(QStringLiteral("Type")), QStringLiteral("text")))
            continue;
        // Only the place is kept: the size, layer and colour are not read for the index.
        Extended X, Y;
        // The result is not looked at, so a text whose position does not read still gets an entry
        // and can be found.
        readPosition(item, X, Y);
        auto entry = std::make_unique<TPageItem>();
        entry->cText = QRXConvert::ItemText(item);
        // In the text index this field holds the page number passed in, not a database record.
        entry->DBRecord = pn;
        entry->xpos = nearest(mmToPix * X);
        entry->ypos = nearest(mmToPix * Y);
        FTextindex.push_back(std::move(entry));
    }
}
