#include "ReportPdfCollector.h"

#include "PdfWriter.h"

#include "platform/graphics/Colors.h"
#include "report/controls/QRImage.h"
#include "report/controls/QRLabel.h"
#include "report/controls/QRShape.h"
#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"

#include <cmath>
#include <new>

namespace {

// Windows face names and the PDF fonts they are set in, then the installed Japanese families a
// user can pick in the font dialog (under their English and Japanese names), each with the face
// it stands for: the IPA faces are metric twins of the Windows ones, the IPAex faces set kana
// and Latin letters proportionally.
const struct {
    const char16_t* face;
    const char* pdf;
} FaceTable[] = {
    {u"ＭＳ 明朝", "MS-Mincyo"},
    {u"ＭＳ ゴシック", "MS-Gothic"},
    {u"ＭＳ Ｐ明朝", "MS-PMincyo"},
    {u"ＭＳ Ｐゴシック", "MS-PGothic"},
    {u"MS-Mincyo", "MS-Mincyo"},
    {u"MS-Gothic", "MS-Gothic"},
    {u"MS-PMincyo", "MS-PMincyo"},
    {u"MS-PGothic", "MS-PGothic"},
    {u"IPAMincho", "MS-Mincyo"},
    {u"IPA明朝", "MS-Mincyo"},
    {u"IPAGothic", "MS-Gothic"},
    {u"IPAゴシック", "MS-Gothic"},
    {u"IPAPMincho", "MS-PMincyo"},
    {u"IPA P明朝", "MS-PMincyo"},
    {u"IPAPGothic", "MS-PGothic"},
    {u"IPA Pゴシック", "MS-PGothic"},
    {u"IPAexMincho", "MS-PMincyo"},
    {u"IPAex明朝", "MS-PMincyo"},
    {u"IPAexGothic", "MS-PGothic"},
    {u"IPAexゴシック", "MS-PGothic"},
};

// Writer page-size codes of the papers that have their own.
std::uint32_t pageCode(std::uint8_t paperSize)
{
    switch (static_cast<TQRPaperSize>(paperSize)) {
    case TQRPaperSize::A3: return PdfWriter::CodeA3;
    case TQRPaperSize::A5: return PdfWriter::CodeA5;
    case TQRPaperSize::B4: return PdfWriter::CodeB4;
    case TQRPaperSize::B5: return PdfWriter::CodeB5;
    case TQRPaperSize::Custom: return PdfWriter::CodeCustom;
    default: return PdfWriter::CodeA4;
    }
}

// The text without its trailing blanks and line ends (characters up to U+0020).
UnicodeString trimmedRight(UnicodeString text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1].unicode() <= 0x20)
        --n;
    text.truncate(n);
    return text;
}

// Widens a text box by `growth` about its alignment's edge or middle: the lines the report broke
// the text into at its pixel size stay whole lines at the point size, as they do on paper.
void GrowForPointSize(PdfItem& item, double growth)
{
    const int width = item.right - item.left;
    const int extra = int(std::ceil(width * (growth - 1)));
    if (item.alignment == PdfWriter::AlignRight)
        item.left -= extra;
    else if (item.alignment == PdfWriter::AlignCentre)
        item.left -= extra / 2, item.right += extra - extra / 2;
    else
        item.right += extra;
}

} // namespace

PdfItem::PdfItem() : picture(new TPicture) {}

PdfItem::PdfItem(const PdfItem& other)
    : kind(other.kind), left(other.left), top(other.top), right(other.right), bottom(other.bottom),
      alignment(other.alignment), fontName(other.fontName), fontSize(other.fontSize), text(other.text),
      penStyle(other.penStyle), penWidth(other.penWidth), penColor(other.penColor), picture(new TPicture)
{
    picture->Assign(other.picture);
}

PdfItem& PdfItem::operator=(const PdfItem& other)
{
    if (this != &other) {
        kind = other.kind;
        left = other.left;
        top = other.top;
        right = other.right;
        bottom = other.bottom;
        alignment = other.alignment;
        fontName = other.fontName;
        fontSize = other.fontSize;
        text = other.text;
        penStyle = other.penStyle;
        penWidth = other.penWidth;
        penColor = other.penColor;
        picture->Assign(other.picture);
    }
    return *this;
}

PdfItem::~PdfItem()
{
    delete picture;
}

ReportPdfCollector::ReportPdfCollector()
{
    for (const auto& pair : FaceTable)
        faces_[QString::fromUtf16(pair.face)] = QString::fromLatin1(pair.pdf);
}

bool ReportPdfCollector::SetPaper(std::uint8_t paperSize, std::uint8_t orientation, double widthMM, double heightMM)
{
    paperSize_ = paperSize;
    orientation_ = orientation;
    paperWidth_ = widthMM;
    paperHeight_ = heightMM;
    return true;
}

bool ReportPdfCollector::SetSourceSize(double width, double height)
{
    sourceWidth_ = width;
    sourceHeight_ = height;
    return true;
}

bool ReportPdfCollector::SetZoom(double zoom)
{
    zoom_ = zoom;
    return true;
}

UnicodeString ReportPdfCollector::MapFontName(const UnicodeString& face) const
{
    const auto found = faces_.find(face);
    return found != faces_.end() ? found->second : QStringLiteral("MS-PGothic");
}

bool ReportPdfCollector::AddPrintable(int page, TQRPrintable* printable, TQRCustomBand* band, int detailIndex,
                                      int columnGap, int column)
{
    if (!printable || page < 0)
        return false;
    auto* memo = dynamic_cast<TQRMemo*>(printable);
    auto* label = dynamic_cast<TQRLabel*>(printable);
    auto* shape = dynamic_cast<TQRShape*>(printable);
    auto* image = dynamic_cast<TQRImage*>(printable);
    if (!memo && !label && !shape && !image)
        return false;

    PdfItem item;
    int y = 0, x = 0;
    if (band) {
        switch (band->BandType()) {
        case rbPageFooter: {
            TCustomRororAvu* report = printable->ParentReport();
            if (report && report->Page()->Length() != 0) {
                const double h = report->Height();
                y = int(std::trunc(h - double(report->Page()->BottomMargin()) * h / double(report->Page()->Length()) -
                                   band->Height()));
            }
            break;
        }
        case rbDetail:
            y = band->Top() + band->Height() * detailIndex;
            break;
        default:
            y = band->Top();
            break;
        }
        x = column > 0 ? band->Left() + column * (columnGap + band->Width()) : band->Left();
    }
    item.left = printable->Left() + x;
    item.top = printable->Top() + y;
    item.right = printable->Left() + printable->Width() + x;
    item.bottom = printable->Top() + printable->Height() + y;

    double textGrowth = 1;  // how much wider the text is at its point size than in the report
    const auto takeFont = [&](const TFont* font) {
        const TFontStyles style = font->Style();
        UnicodeString suffix;
        if (style.Contains(fsBold) && style.Contains(fsItalic))
            suffix = QStringLiteral(",BoldItalic");
        else if (style.Contains(fsBold))
            suffix = QStringLiteral(",Bold");
        else if (style.Contains(fsItalic))
            suffix = QStringLiteral(",Italic");
        item.fontName = MapFontName(font->Name()) + suffix;
        // The printer takes the font at its point size (a font handed to another device keeps
        // its points), and so does the PDF: the document's 13 points are 17 pixels in the
        // report, which would make 12.75.
        const double height = font->Height() < 0 ? -double(font->Size()) * font->PixelsPerInch() / 72 : font->Height();
        item.fontSize = zoom_ * height / 100;
        if (font->Height() < 0)
            textGrowth = height / font->Height();
    };
    if (memo) {
        item.kind = pdfMemo;
        item.alignment = std::uint8_t(memo->Alignment());
        takeFont(memo->Font());
        QStringList lines;
        for (int i = 0; i < memo->Lines()->Count(); ++i)
            lines << memo->Lines()->Get(i);
        item.text = trimmedRight(lines.join(QStringLiteral("\r\n")));
    } else if (label) {
        // A caption the label broke into lines is drawn from the top like a memo, so the lines
        // after the first are not lost in a band one font high.
        // Only a label with room for two lines of its font: a one-line box keeps its text on
        // one line, which the writer breaks and draws by its own measure.
        const TStrings* formatted = label->FormattedLines();
        const double fontPixels = std::fabs(double(label->Font()->Height())) * zoom_ / 100;
        const bool broken = formatted && formatted->Count() > 1 && label->Height() >= 2 * fontPixels;
        item.kind = broken ? pdfMemo : pdfLabel;
        item.alignment = std::uint8_t(label->Alignment());
        takeFont(label->Font());
        if (broken) {
            // The label's own breaks, so the lines are those its height was made for.
            QStringList lines;
            for (int i = 0; i < formatted->Count(); ++i)
                lines << formatted->Get(i);
            item.text = trimmedRight(lines.join(QStringLiteral("\r\n")));
        } else {
            item.text = trimmedRight(label->GetCaption());
        }
    } else if (shape) {
        item.kind = shape->Shape() == qrsHorLine    ? pdfHorizontalLine
                    : shape->Shape() == qrsVertLine ? pdfVerticalLine
                                                    : pdfRectangle;
        // The line as paper draws it: dotted, dashed or solid, its width and its colour.
        item.penStyle = shape->Pen()->Style();
        item.penWidth = shape->Pen()->Width();
        item.penColor = std::uint32_t(ColorToRGB(shape->Pen()->Color()));
    } else {
        item.kind = pdfImage;
        item.picture->Assign(image->Picture());
    }
    if (item.kind == pdfMemo && textGrowth > 1)
        GrowForPointSize(item, textGrowth);
    if (pages_.size() <= size_t(page))
        pages_.resize(size_t(page) + 1);
    pages_[size_t(page)].push_back(item);
    return true;
}

bool ReportPdfCollector::DrawImageItem(PdfWriter& writer, const PdfItem& item)
{
    const TGraphic* graphic = item.picture->Graphic();
    if (!graphic || graphic->Empty() || graphic->Width() < 1 || graphic->Height() < 1)
        return false;
    const bool drawn = writer.DrawPicture({item.left, item.top, item.right, item.bottom}, graphic,
                                          unsigned(std::max(0.0, std::trunc(zoom_))));
    if (!drawn)
        lastError_ = writer.LastError();
    return drawn;
}

bool ReportPdfCollector::ExportToPdf(const UnicodeString& fileName)
{
    lastError_.clear();
    shortfalls_.clear();
    PdfWriter writer;
    try {
        if (!writer.Create()) {
            lastError_ = writer.LastError();
            return false;
        }
        const std::uint32_t code = pageCode(paperSize_);
        const std::int32_t landscape = orientation_ == 1 ? 1 : 0;
        writer.SetSourceSize(sourceWidth_, sourceHeight_);
        // Every text first, so that each face is embedded once with all the characters it shows.
        for (const std::vector<PdfItem>& page : pages_) {
            for (const PdfItem& item : page) {
                if (item.kind == pdfLabel || item.kind == pdfMemo)
                    writer.NoteText(item.fontName, item.text);
            }
        }
        // A run that recorded nothing still gives a page of its paper: a file without pages is
        // one that readers refuse.
        const size_t pageCount = std::max<size_t>(pages_.size(), 1);
        for (size_t p = 0; p < pageCount; ++p) {
            writer.AddPage(code, landscape, paperWidth_, paperHeight_);
            if (p >= pages_.size())
                continue;
            for (PdfItem& item : pages_[p]) {
                const TRect r{item.left, item.top, item.right, item.bottom};
                const PdfPen pen{item.penStyle, double(item.penWidth), item.penColor};
                switch (item.kind) {
                case pdfLabel:
                case pdfMemo:
                    // From the top of the box, where paper prints a label's first line: centring
                    // on the font's height would set it lower by half the face's line gap.
                    writer.DrawText(r, item.fontName, item.fontSize, item.alignment, false, item.text, 0);
                    break;
                case pdfHorizontalLine:
                    item.bottom = item.top;
                    writer.DrawLine({item.left, item.top, item.right, item.bottom}, pen);
                    break;
                case pdfVerticalLine:
                    item.right = item.left;
                    writer.DrawLine({item.left, item.top, item.right, item.bottom}, pen);
                    break;
                case pdfRectangle:
                    writer.DrawRect(r, pen);
                    break;
                case pdfImage:
                    // A picture that cannot be handed over is left out; the rest of the page is
                    // drawn and the file is saved all the same.
                    DrawImageItem(writer, item);
                    break;
                default:
                    break;
                }
            }
        }
        const bool saved = writer.SaveToFile(fileName);
        lastError_ = saved ? UnicodeString() : writer.LastError();
        shortfalls_ = saved ? writer.Shortfalls() : std::vector<PdfShortfall>();
        writer.Free();
        return saved;
    } catch (const std::bad_alloc&) {
        lastError_ = QStringLiteral("メモリが足りません");
    } catch (...) {
        // An exception's own text is not the user's: it says what went wrong inside.
        lastError_ = QStringLiteral("PDFを作る途中で予期しないエラーが起きました");
    }
    writer.Free();
    return false;
}
