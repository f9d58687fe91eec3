// The page side of the PDF document filter: what the report hands it becomes page items, and
// each item becomes content operators of the current page.
#include "report/export/pdf/QRPDFFilter.h"

#include "report/export/pdf/Lzw.h"
#include "report/export/pdf/QRPDFFonts.h"

#include "report/controls/QRGrImgCtrl.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRShape.h"
#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QRDataSet.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/print/Printers.h"

#include <cmath>

namespace {

constexpr Extended kScreenFactor = ScreenPixelsPerInch / 254.0;  // screen pixels per 0.1 mm

// Resolves system colours first, then splits the value with red in the low byte: 0xFF8000 gives
// red 0, green 128, blue 255.
TRGBColor rgbOf(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return {static_cast<unsigned char>(rgb & 0xFF), static_cast<unsigned char>((rgb >> 8) & 0xFF),
            static_cast<unsigned char>((rgb >> 16) & 0xFF)};
}

// "r g b" of a colour, each byte over 255 with two decimals.
QByteArray colourLine(const TRGBColor& c, const char* op)
{
    // The operator comes with its own leading space. Red 0, green 128, blue 255 with " rg" gives
    // "0.00 0.50 1.00 rg".
    return PdfFormat("%4.2f %4.2f %4.2f", c.Red / 255.0, c.Green / 255.0, c.Blue / 255.0).trimmed() + op;
}

// A rounded rectangle becomes a plain box. A type without a case here ends as S_OBLIQUE, for which
// writeShapeItem draws nothing.
TPDFShapeType shapeOf(TQRShapeType type)
{
    switch (type) {
    case qrsRectangle:
    case qrsRoundRect: return S_BOX;
    case qrsCircle: return S_CIRCLE;
    case qrsVertLine: return S_VLINE;
    case qrsHorLine: return S_HLINE;
    case qrsTopAndBottom: return S_TOPBOTTOM;
    case qrsRightAndLeft: return S_LEFTRIGHT;
    case qrsLeftDiagonal: return S_LEFTDIAG;
    case qrsRightDiagonal: return S_RIGHTDIAG;
    }
    return S_OBLIQUE;
}

// A screen canvas measuring texts at 96 pixels per inch.
TCanvas* measureCanvas()
{
    // One bitmap serves every call and keeps its canvas state between them, so a caller must set
    // the font before it measures.
    static TBitmap bitmap;
    if (bitmap.Empty())
        bitmap.SetSize(1, 1);
    return bitmap.Canvas();
}

// One Bézier quarter of the ellipse with radii rx, ry from (x0, y0) to (x3, y3).
QByteArray bezier(Extended x0, Extended y0, Extended x3, Extended y3, Extended rx, Extended ry)
{
    // The share of the radius by which each control point stands off its end point, along the
    // tangent there; at this value the cubic curve nearly matches a true quarter ellipse.
    constexpr Extended k = 0.55229;
    Extended x1, y1, x2, y2;
    // The direction of travel alone tells which quarter is meant, and this holds only for a
    // clockwise walk. Right and up is the left point to the top, right and down the top to the
    // right point, left and down the right point to the bottom, left and up the bottom to the left
    // point. Walked the other way, the curve would bulge inwards.
    const bool right = x3 > x0;
    const bool up = y3 > y0;
    if (right && up) {
        x1 = x0; y1 = y0 + k * ry; x2 = x3 - k * rx; y2 = y3;
    } else if (right) {
        x1 = x0 + k * rx; y1 = y0; x2 = x3; y2 = y3 + k * ry;
    } else if (up) {
        x1 = x0 - k * rx; y1 = y0; x2 = x3; y2 = y3 - k * ry;
    } else {
        x1 = x0; y1 = y0 - k * ry; x2 = x3 + k * rx; y2 = y3;
    }
    QByteArray out;
    for (const Extended v : {x1, y1, x2, y2, x3, y3})
        out += PdfFormat(" %6.1f", double(v)) + " ";
    return out.trimmed() + " c";
}

} // namespace

// Finds the points per device pixel for both axes. With the screen factor at 96 pixels per inch, a
// millimetre is 3.78 pixels and 2.83 points, so kx_ is 0.75 and 96 pixels make 72 points. A
// printer with a positive factor replaces the screen values.
void TQRPDFDocumentFilter::setFactors()
{
    xFactor_ = kScreenFactor;
    Extended yFactor = kScreenFactor;
    if (FParentReport && FParentReport->QRPrinter() && FParentReport->QRPrinter()->XFactor() > 0) {
        xFactor_ = FParentReport->QRPrinter()->XFactor();
        yFactor = FParentReport->QRPrinter()->YFactor();
    }
    kx_ = 72 / 25.4 / (10 * xFactor_);
    ky_ = 72 / 25.4 / (10 * yFactor);
}

// Both bounds are inclusive, and a zero in either one lifts the limit: 2 and 4 let pages 2, 3 and
// 4 through, while 2 and 0 let every page through. Without a parent report, or once the report has
// finished, nothing is held back.
bool TQRPDFDocumentFilter::pageInRange() const
{
    if (FPDFFirstPage == 0 || FPDFLastPage == 0 || FReportFinished || !FParentReport)
        return true;
    const int page = FParentReport->PageCount();
    return page >= FPDFFirstPage && page <= FPDFLastPage;
}

// Opens a new current page and clears the adjustments of the one before, so SetPageParams has to
// be called after this for its offsets to count.
void TQRPDFDocumentFilter::StartPage()
{
    setFactors();
    FAdjustTM = 0;
    FAdjustLM = 0;
    ++FPageNumber;
    // The paper size is in tenths of a millimetre: 2100 gives 210 mm, or 595.28 points. Unless
    // both sides are set, the page keeps the size already in FPageWidth and FPageHeight.
    if (FPaperWidth > 0 && FPaperHeight > 0) {
        FPageWidth = std::round(Extended(FPaperWidth)) * 0.1 * 72 / 25.4;
        FPageHeight = std::round(Extended(FPaperHeight)) * 0.1 * 72 / 25.4;
    }
    TPDFPage page;
    page.PageWidth = FPageWidth;
    page.PageHeight = FPageHeight;
    // Pages of a report are much alike: the text sized as the last page's, grown only past it.
    page.Text.reserve(lastPageTextBytes_ + lastPageTextBytes_ / 8);
    pages_.push_back(std::move(page));
    // The pointer is taken from the stored page, because the local one has just been moved from.
    current_ = &pages_.back();
    FMadeFirstPageFiles = true;
}

// Closes the page's text object and drops the current page, so a second call in a row does
// nothing. No item may be processed after it until StartPage has run, since the writers use
// current_ unchecked.
void TQRPDFDocumentFilter::FinishPage()
{
    if (current_) {
        addTextLine("ET");
        QByteArray& text = current_->Text;
        lastPageTextBytes_ = text.size();
        // Kept as it is unless growing left much of it unused.
        if (text.capacity() > text.size() + text.size() / 4)
            text.squeeze();
        current_ = nullptr;
    }
}

// Opens the first page on demand. The flag stays set after FinishPage, so this does not open later
// pages; those come from IT_NEWPAGE items.
void TQRPDFDocumentFilter::ensurePage()
{
    if (!FMadeFirstPageFiles)
        StartPage();
}

void TQRPDFDocumentFilter::NewPage()
{
    if (!pageInRange())
        return;
    // The first call within the range only clears the flag, because the first item opens that page
    // through ensurePage; starting one here as well would leave a blank page in front. Calls
    // outside the range return earlier and leave the flag for the first page that is exported.
    if (FFirstPage) {
        FFirstPage = false;
        return;
    }
    TPDFItemRec item;
    item.ItemType = IT_NEWPAGE;
    AddPDFItem(item);
}

// The new height takes effect at once, as ProcessItem measures positions from it. The size stored
// in the current page was copied by StartPage and does not change; a later page takes the new size
// if no paper size is set.
void TQRPDFDocumentFilter::SetPageParams(Extended LeftAdjust, Extended TopAdjust, Extended TopMarginValue,
                                         Extended Height, Extended Width)
{
    FAdjustLM = LeftAdjust;
    FAdjustTM = TopAdjust;
    TopMargin = int(std::round(TopMarginValue));
    FPageHeight = Height;
    FPageWidth = Width;
}

// Changes the caller's item in place: the adjustments are added here and ProcessItem turns YPos
// over. An item must therefore be handed in once, and a second drawing needs a fresh copy.
void TQRPDFDocumentFilter::AddPDFItem(TPDFItemRec& Item)
{
    ensurePage();
    // YPos still counts down from the top of the page here, so a positive adjustment moves the
    // item down.
    Item.YPos += FAdjustTM;
    Item.XPos += FAdjustLM;
    if (BiDiMode == bdRightToLeft)
        std::reverse(Item.FText.begin(), Item.FText.end());
    ProcessItem(Item);
}

// Takes the same path as AddPDFItem but leaves out the right-to-left step, which concerns text
// alone.
void TQRPDFDocumentFilter::AddImageItem(TPDFItemRec& Item)
{
    ensurePage();
    Item.YPos += FAdjustTM;
    Item.XPos += FAdjustLM;
    ProcessItem(Item);
}

int TQRPDFDocumentFilter::fontNumber(const TPDFItemRec& Item)
{
    LastFont& last = lastFont_;
    // Successive texts mostly share a font, so the last answer is tried before a key is built. The
    // font count is compared too, so that a list which has grown or been emptied since then forces
    // a new search.
    if (last.number >= 0 && last.fontsKnown == FReportFonts.Count() && last.bold == Item.fbold &&
        last.italic == Item.fItalic && last.charset == Item.FontCharset && last.name == Item.FontName)
        return last.number;
    last = {Item.FontName, Item.fbold, Item.fItalic, Item.FontCharset, lookUpFont(Item), 0};
    // Read after the lookup, which may have added a font. The count from before would make the
    // next call miss for no reason.
    last.fontsKnown = FReportFonts.Count();
    return last.number;
}

// The index in FReportFonts is the font's number, used in its /F name, so entries must keep their
// places once given out. Case is ignored: "Arial" and "ARIAL" share one number.
int TQRPDFDocumentFilter::lookUpFont(const TPDFItemRec& Item)
{
    const UnicodeString key = QRPDFFontKey(Item.FontName, Item.fbold, Item.fItalic, Item.FontCharset);
    for (int i = 0; i < FReportFonts.Count(); ++i) {
        if (FReportFonts[i].compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    FReportFonts.Add(key);
    return FReportFonts.Count() - 1;
}

void TQRPDFDocumentFilter::ProcessItem(TPDFItemRec& Item)
{
    if (Item.ItemType == IT_INVALID)
        throw EQRError(QStringLiteral("Internal error: IT_INVALID"));
    // Items count down from the top, PDF counts up from the bottom: on a page 842 points high, 100
    // becomes 742.
    Item.YPos = FPageHeight - Item.YPos;
    switch (Item.ItemType) {
    case IT_NEWPAGE:
        // The old page has to be closed first, because StartPage replaces current_.
        FinishPage();
        StartPage();
        break;
    case IT_TEXT: {
        const int n = fontNumber(Item);
        const TRGBColor& c = Item.RGBFColor;
        // The colour and font lines are kept as finished strings and rebuilt when their values
        // change; an empty string means none has been built yet.
        if (lastTextColourLine_.isEmpty() || c.Red != lastTextColour_.Red || c.Green != lastTextColour_.Green ||
            c.Blue != lastTextColour_.Blue) {
            lastTextColour_ = c;
            lastTextColourLine_ = colourLine(c, " rg");
        }
        if (lastTextFontLine_.isEmpty() || n != lastTextFont_ || Item.FontSize != lastTextFontSize_) {
            lastTextFont_ = n;
            lastTextFontSize_ = Item.FontSize;
            // The number is padded to two digits: font 3 at 12 points gives "/F03 12 Tf", font 12
            // gives "/F12".
            lastTextFontLine_ = PdfFormat("/F%-2.2d %d Tf", n, Item.FontSize);
        }
        addText(n, Item);
        break;
    }
    case IT_GRAPHIC: writeShapeItem(Item); break;
    case IT_IMAGE: writeImageItem(Item); break;
    default: break;
    }
}

// After the flip in ProcessItem, y is the top edge of the shape and y - h the bottom one.
// Positions and sizes are cut to whole points.
void TQRPDFDocumentFilter::writeShapeItem(const TPDFItemRec& Item)
{
    const int x = int(Item.XPos), y = int(Item.YPos), w = int(Item.Width), h = int(Item.Height);
    std::vector<QByteArray>& g = current_->Graphics;
    // Rounded to whole points, so 0.75 becomes 1 and 0.3 becomes 0, which PDF draws as the
    // thinnest line the device can make. The box below writes its width with fractions instead.
    const QByteArray lineWidth = PdfFormat("%2.0f w", double(Item.thickness));
    const auto segment = [&g](int x0, int y0, int x1, int y1) { g.push_back(PdfFormat("%d %d m %d %d l s", x0, y0, x1, y1)); };
    switch (Item.Shape) {
    case S_BOX:
        g.push_back(PdfFormat("%f w", double(Item.thickness)));
        g.push_back(Item.Filled ? colourLine(Item.RGBFColor, " rg") : colourLine(Item.RGBStrokeColor, " RG"));
        // The re operator wants the lower left corner, hence y - h. The path is either filled or
        // stroked, so a box with both comes as two items.
        g.push_back(PdfFormat("%d %d %d %d re ", x, y - h, w, h) + (Item.Filled ? "f" : "s"));
        return;
    case S_CIRCLE: {
        g.push_back(lineWidth);
        g.push_back(Item.Filled ? colourLine(Item.RGBFColor, " rg") : colourLine(Item.RGBStrokeColor, " RG"));
        const Extended rx = w / 2.0, ry = h / 2.0;
        const Extended cx = x + rx, cy = y - ry;
        // Starts at the top centre and goes clockwise through right, bottom and left. Each curve
        // begins where the one before ended, so the four must stay in this order.
        g.push_back(PdfFormat("%6.1f ", double(cx)) + PdfFormat("%6.1f", double(y)) + " m");
        g.push_back(bezier(cx, y, x + w, cy, rx, ry));
        g.push_back(bezier(x + w, cy, cx, y - h, rx, ry));
        g.push_back(bezier(cx, y - h, x, cy, rx, ry));
        g.push_back(bezier(x, cy, cx, y, rx, ry) + (Item.Filled ? " f" : " s"));
        return;
    }
    case S_OBLIQUE: return;
    default: break;
    }
    // The remaining shapes are lines: they are stroked in the stroke colour and Filled has no
    // effect on them.
    g.push_back(lineWidth);
    g.push_back(colourLine(Item.RGBStrokeColor, " RG"));
    switch (Item.Shape) {
    // The line runs through the middle of the control's height: y 700 and h 10 put it at 695.
    case S_HLINE: segment(x, y - h / 2, x + w, y - h / 2); break;
    case S_VLINE: segment(x + w / 2, y - h, x + w / 2, y); break;
    case S_TOPBOTTOM:
        segment(x, y, x + w, y);
        segment(x, y - h, x + w, y - h);
        break;
    case S_LEFTRIGHT:
        segment(x, y - h, x, y);
        segment(x + w, y - h, x + w, y);
        break;
    case S_RIGHTDIAG: segment(x, y, x + w, y - h); break;
    case S_LEFTDIAG: segment(x, y - h, x + w, y); break;
    default: break;
    }
}

void TQRPDFDocumentFilter::writeImageItem(const TPDFItemRec& Item)
{
    std::vector<QByteArray>& g = current_->Graphics;
    // PDF draws an image into a unit square, which this matrix stretches to the wanted size with
    // its lower left corner at XPos, YPos. The q here and the Q at the end keep the matrix from
    // reaching later operators.
    g.push_back(PdfFormat("q %d 0 0 %d %d %d cm", int(Item.Width * Item.xscale), int(Item.Height * Item.yscale),
                          int(Item.XPos), int(Item.YPos)));
    g.push_back("BI");
    g.push_back(PdfFormat("/Width %d", Item.pixelWidth));
    g.push_back(PdfFormat("/Height %d", Item.pixelHeight));
    g.push_back("/BitsPerComponent 8");
    g.push_back("/ColorSpace /DeviceRGB");
    g.push_back("/Filter [" + Item.ImageFilter.toLatin1() + "]");
    g.push_back("ID");
    // Without data, the bare ASCII85 end mark still gives the filter a proper end.
    g.push_back(Item.imgstr ? Item.imgstr->Bytes() : QByteArray("~>"));
    g.push_back("EI");
    g.push_back("Q");
}

// X and Y are in tenths of a millimetre and become device pixels, then points. The colour argument
// is ignored; the font's own colour is used.
void TQRPDFDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor, TAlignment Alignment,
                                   const UnicodeString& Text)
{
    if (!pageInRange() || !Font)
        return;
    ensurePage();
    TQRPrinter* device = FParentReport ? FParentReport->QRPrinter() : nullptr;
    int x = device ? device->XPos(X) : int(std::round(X * xFactor_));
    // Without a printer, setFactors gives both axes the screen factor, so xFactor_ serves for Y
    // too.
    const int y = device ? device->YPos(Y) : int(std::round(Y * xFactor_));
    const TFontStyles style = Font->Style();
    const bool underline = style.Contains(fsUnderline);
    const bool lined = underline || style.Contains(fsStrikeOut);
    // The text is measured only when its width moves it or sizes a line through it.
    TCanvas* canvas = nullptr;
    // Turns screen pixels into device pixels: 1 on the screen factor, 3.125 for a printer of 300
    // pixels per inch.
    const Extended s = xFactor_ / kScreenFactor;
    int w = 0;
    if (Alignment == taRightJustify || Alignment == taCenter || lined) {
        canvas = measureCanvas();
        canvas->SetFont(Font);
        // Set after the font, so that the width comes out in screen pixels, which s then scales.
        canvas->Font()->SetPixelsPerInch(ScreenPixelsPerInch);
        w = int(s * canvas->TextWidth(Text));
    }
    // X is the right edge of right-justified text and the middle of centred text: at x 500 and
    // width 120 the text starts at 380 or 440.
    if (Alignment == taRightJustify)
        x -= w;
    else if (Alignment == taCenter)
        x -= w / 2;

    if (lined) {
        // The line goes through AcceptGraphic like any shape, and is freed once handed over.
        const std::unique_ptr<TQRShape> line = std::make_unique<TQRShape>(nullptr);
        line->SetShape(qrsHorLine);
        line->SetBounds(x, y, int(w * 1.05), 2);
        // One pixel for fonts below 24 points, two from 24 on; the minimum keeps the division from
        // giving small fonts a zero width.
        line->Pen()->SetWidth(std::max(1, Font->Size() / 12));
        line->Pen()->SetColor(Font->Color());
        const int textHeight = int(s * canvas->TextHeight(Text));
        AcceptGraphic(x, underline ? y + textHeight : y + textHeight / 2, line.get());
    }

    TPDFItemRec item;
    item.ItemType = IT_TEXT;
    item.XPos = x * kx_;
    // PDF places text by its baseline, so the font size is added to the top edge: pixel 100 at
    // 0.75 with a 12 point font gives 87.
    item.YPos = Font->Size() + y * ky_;
    item.FText = Text;
    item.FontName = Font->Name();
    item.FontCharset = Font->Charset();
    item.FontSize = Font->Size();
    item.RGBFColor = rgbOf(Font->Color());
    item.fbold = style.Contains(fsBold);
    item.fItalic = style.Contains(fsItalic);
    AddPDFItem(item);
}

// The offsets are device pixels. Rules and shapes become graphic items here; a control that gives
// no pen and brush is passed on to addPictureItem.
void TQRPDFDocumentFilter::AcceptGraphic(Extended Xoff, Extended Yoff, TControl* Control)
{
    if (!pageInRange() || !Control)
        return;
    ensurePage();
    const Extended s = xFactor_ / kScreenFactor;
    TPDFItemRec item;
    item.XPos = Xoff * kx_;
    item.YPos = Yoff * ky_;
    if (auto* rule = dynamic_cast<TQRHRule*>(Control)) {
        item.ItemType = IT_GRAPHIC;
        item.Shape = S_HLINE;
        item.Width = Control->Width() * kx_;
        item.Height = Control->Height() * kx_;
        item.RGBStrokeColor = rgbOf(rule->Pen()->Color());
        item.RGBFColor = rgbOf(rule->Brush()->Color());
        item.thickness = rule->Pen()->Width() * kx_;
        AddPDFItem(item);
        return;
    }
    TPen* pen = nullptr;
    TBrush* brush = nullptr;
    if (auto* shape = dynamic_cast<TQRPDFShape*>(Control)) {
        item.Shape = shapeOf(shape->ShapeType());
        pen = shape->Pen();
        brush = shape->Brush();
    } else if (auto* reportShape = dynamic_cast<TQRShape*>(Control)) {
        item.Shape = shapeOf(reportShape->Shape());
        pen = reportShape->Pen();
        brush = reportShape->Brush();
    }
    if (pen && brush) {
        item.ItemType = IT_GRAPHIC;
        item.Width = Control->Width() * kx_ * s * BGHFactor;
        item.Height = Control->Height() * kx_ * s;
        item.RGBStrokeColor = rgbOf(pen->Color());
        item.RGBFColor = rgbOf(brush->Color());
        item.thickness = pen->Width() * kx_;
        item.Filled = brush->Style() != bsClear;
        // A filled shape with a visible pen goes in twice, the filling first and the outline over
        // it. Each call gets its own copy, since AddPDFItem shifts and flips the position it is
        // given.
        TPDFItemRec first = item;
        AddPDFItem(first);
        if (pen->Style() != psClear) {
            TPDFItemRec outline = item;
            outline.Filled = false;
            AddPDFItem(outline);
        }
        return;
    }
    addPictureItem(Xoff, Yoff, Control, s);
}

namespace {

// The default printer's pixels per inch, 0 when no printer is installed.
int printerPixelsPerInch()
{
    TPrinter* printer = Printer();
    if (!printer || !printer->HasPrinters())
        return 0;
    return printer->LogPixelsX();
}

// Fits a picture into w x h by its aspect ratio, centred: the new size and the offset of its top left.
void fitCentred(int pictureWidth, int pictureHeight, int& w, int& h, int& left, int& top)
{
    // Leaves everything as it was for an empty picture or box, which also keeps zero out of the
    // divisions.
    if (pictureWidth <= 0 || pictureHeight <= 0 || w <= 0 || h <= 0)
        return;
    // The side that limits the picture keeps its length. A picture of 400 x 200 in a box of 100 x
    // 100 compares 4 with 2, keeps the width, gets height 50 and moves down by 25.
    if (Extended(pictureWidth) / w >= Extended(pictureHeight) / h) {
        const int fitted = int(std::round(Extended(pictureHeight) * w / pictureWidth));
        top += (h - fitted) / 2;
        h = fitted;
    } else {
        const int fitted = int(std::round(Extended(pictureWidth) * h / pictureHeight));
        left += (w - fitted) / 2;
        w = fitted;
    }
}

// The picture of the current record's blob field (none when it holds no readable picture): the
// data-aware images keep no picture of their own, they read the field at every print.
void loadFieldPicture(TField* field, TPicture& picture)
{
    if (!field || !field->IsBlob())
        return;
    try {
        picture.LoadFromBytes(field->AsBytes());
    } catch (const std::exception&) {
        // A picture that fails to load is emptied and the error goes no further, so one bad record
        // does not end the export. The cast picks the overload for graphics.
        picture.Assign(static_cast<const TGraphic*>(nullptr));
    }
}

} // namespace

// Draws the control's picture into a bitmap and places that on the page. The branches below settle
// the bitmap, the size w x h and the offset left, top within the control, in screen pixels; two of
// them also set their own scales.
void TQRPDFDocumentFilter::addPictureItem(Extended Xoff, Extended Yoff, TControl* Control, Extended s)
{
    int w = Control->Width();
    int h = Control->Height();
    int left = 0;
    int top = 0;
    bool scalesSet = false;
    Extended xscale = 1, yscale = 1;
    TBitmap bitmap;
    // The ground is white because the image stream has no transparency. Negative sizes count as
    // zero.
    const auto blank = [&bitmap](int bw, int bh) {
        bitmap.SetSize(std::max(bw, 0), std::max(bh, 0));
        if (bw > 0 && bh > 0) {
            bitmap.Canvas()->Brush()->SetColor(clWhite);
            bitmap.Canvas()->Brush()->SetStyle(bsSolid);
            bitmap.Canvas()->FillRect(TRect{0, 0, bw, bh});
        }
    };
    // Reads w and h by reference, so a branch must fit them before calling it. With clip the
    // picture keeps its own size and the bitmap's edge cuts it; without, it is stretched. With no
    // graphic the area stays white.
    const auto drawFitted = [&](TPicture* picture, bool clip) {
        blank(w, h);
        if (!picture->Graphic())
            return;
        if (clip)
            bitmap.Canvas()->Draw(0, 0, picture->Graphic());
        else
            bitmap.Canvas()->StretchDraw(TRect{0, 0, w, h}, picture->Graphic());
    };
    // Keeps the picture's own pixels and leaves the resizing to the scales in the page's matrix,
    // so no detail is lost.
    const auto naturalSize = [&](TPicture* picture) {
        blank(picture->Width(), picture->Height());
        if (picture->Graphic())
            bitmap.Canvas()->Draw(0, 0, picture->Graphic());
    };

    if (auto* grImage = dynamic_cast<TQRGrImage*>(Control)) {
        drawFitted(grImage->Picture(), grImage->ClipImage());
    } else if (auto* image = dynamic_cast<TQRImage*>(Control)) {
        TPicture* picture = image->Picture();
        // The Tag selects special handling. 12345 on an unstretched image asks for the printer's
        // resolution; with no printer this is 0 and the image is simply clipped.
        const int ppi = image->Tag() == 12345 && !image->Stretch() ? printerPixelsPerInch() : 0;
        if (image->Tag() == 999 && picture->Width() > 0 && picture->Height() > 0) {
            naturalSize(picture);
            // A picture 600 pixels wide in a control of 200 gets the scale 1/3 and still carries
            // all 600 pixels.
            xscale = Extended(w) / picture->Width();
            yscale = Extended(h) / picture->Height();
            scalesSet = true;
        } else if (image->Stretch()) {
            drawFitted(picture, false);
        } else if (ppi > 0) {
            xscale = yscale = Extended(ScreenPixelsPerInch) / ppi;
            h = int(std::round(h * xscale));
            scalesSet = true;
            drawFitted(picture, true);
        } else {
            drawFitted(picture, true);
        }
    } else if (auto* dbImage = dynamic_cast<TQRDBImage*>(Control)) {
        if (!dbImage->Field())
            return;
        TPicture fieldPicture;
        loadFieldPicture(dbImage->Field(), fieldPicture);
        TPicture* picture = &fieldPicture;
        if (dbImage->Stretch()) {
            naturalSize(picture);
        } else {
            fitCentred(picture->Width(), picture->Height(), w, h, left, top);
            drawFitted(picture, false);
        }
    } else if (auto* grDbImage = dynamic_cast<TQRGrDBImage*>(Control)) {
        if (!grDbImage->Field())
            return;
        TPicture fieldPicture;
        loadFieldPicture(grDbImage->Field(), fieldPicture);
        TPicture* picture = &fieldPicture;
        const int pw = picture->Width(), ph = picture->Height();
        if (!grDbImage->Stretch() && pw > 0 && ph > 0) {
            const Extended aspect = Extended(pw) / ph;
            // With a 400 x 200 picture in a 100 x 100 control, fmInsideProp and fmKeepWidth give
            // 100 x 50, the first centred; fmKeepHeight and fmProportional give 200 x 100.
            switch (grDbImage->FitMode()) {
            case fmInsideProp: fitCentred(pw, ph, w, h, left, top); break;
            case fmKeepWidth: h = int(w / aspect); break;
            case fmKeepHeight: w = int(h * aspect); break;
            case fmProportional:
                if (Extended(pw) / std::max(w, 1) >= Extended(ph) / std::max(h, 1))
                    w = int(h * aspect);
                else
                    h = int(w / aspect);
                break;
            }
        }
        drawFitted(picture, grDbImage->ClipImage());
    } else {
        return;
    }
    // An empty bitmap has nothing to show and would bring a zero into the divisions below.
    if (bitmap.Width() < 1 || bitmap.Height() < 1)
        return;
    TPDFItemRec item;
    item.ItemType = IT_IMAGE;
    item.XPos = (Xoff + left * s) * kx_;
    // An image is placed by its lower edge, so the height is added before ProcessItem flips the
    // position.
    item.YPos = (Yoff + (top + h) * s) * ky_;
    item.Width = bitmap.Width() * kx_;
    item.Height = bitmap.Height() * kx_;
    if (scalesSet) {
        item.xscale = xscale;
        item.yscale = yscale;
    } else {
        // Cancels the bitmap's own size, so the result is w by h whatever the pixel count: 400
        // pixels in a width of 100 at 0.75 points give 300 points times 0.25, or 75.
        item.xscale = Extended(w) / bitmap.Width() * s;
        item.yscale = Extended(h) / bitmap.Height() * s;
    }
    item.pixelWidth = bitmap.Width();
    item.pixelHeight = bitmap.Height();
    // The data must be there before the item is added, because writeImageItem puts it into the
    // page at once.
    EncodeImageStream(bitmap, item);
    AddImageItem(item);
}

void TQRPDFDocumentFilter::EncodeImageStream(const TBitmap& Bitmap, TPDFItemRec& Item)
{
    // Three bytes per pixel without alpha, as the 8-bit DeviceRGB image in writeImageItem
    // declares.
    const QImage rgb = Bitmap.Image().convertToFormat(QImage::Format_RGB888);
    TMemoryStream pixels;
    // Copied row by row because QImage pads its lines to four bytes: a row of 5 pixels has 15
    // bytes of data in a line of 16.
    for (int row = 0; row < rgb.height(); ++row)
        pixels.Write(rgb.constScanLine(row), rgb.width() * 3);
    auto encoded = std::make_shared<TMemoryStream>();
    if (CompressionOn) {
        TMemoryStream packed;
        LZWEncode(&pixels, &packed);
        ASCII85Encode(&packed, encoded.get());
        // The filters are named in the order of decoding, the reverse of the encoding above.
        // Changing one side without the other makes the image unreadable.
        Item.ImageFilter = QStringLiteral("/ASCII85Decode /LZWDecode");
    } else {
        ASCII85Encode(&pixels, encoded.get());
        Item.ImageFilter = QStringLiteral("/ASCII85Decode");
    }
    Item.imgstr = encoded;
}
