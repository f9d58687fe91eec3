// Turns a report run into a PDF file without the report's stored pages: the report's owner hands
// over the paper, the report's size and zoom and, page by page, the controls of the band being
// printed; labels, memos, shapes and images are kept as items in the report's pixel space and
// drawn through a PdfWriter when the run has ended.
#pragma once

#include "PdfShortfall.h"

#include "platform/graphics/Picture.h"
#include "platform/rtl/System.h"

#include <cstdint>
#include <map>
#include <vector>

class PdfWriter;
class TQRCustomBand;
class TQRPrintable;

// What an item draws.
enum PdfItemKind : std::int32_t {
    pdfLabel = 1,           // text centred on its font height
    pdfMemo = 2,            // text from the top of its rectangle
    pdfHorizontalLine = 3,  // along the control's top edge
    pdfVerticalLine = 4,    // along the control's left edge
    pdfRectangle = 5,
    pdfImage = 6,
};

// One recorded report control: values only, no reference to the control.
struct PdfItem {
    PdfItem();
    PdfItem(const PdfItem& other);
    PdfItem& operator=(const PdfItem& other);
    ~PdfItem();

    std::int32_t kind = 0;
    // The control's rectangle in report pixels, right and bottom exclusive.
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    // TAlignment of the text.
    std::uint8_t alignment = 0;
    // PDF font name, with a style suffix.
    UnicodeString fontName = QStringLiteral("MS-PGothic");
    // Zoom x Font.Height / 100, in report pixels (its sign kept).
    double fontSize = 0;
    UnicodeString text;
    // The pen of a line or rectangle: TPenStyle, width in device pixels, colour (0x00BBGGRR).
    std::int32_t penStyle = 0;
    std::int32_t penWidth = 1;
    std::uint32_t penColor = 0;
    // The picture of an image item (owned).
    TPicture* picture;
};

class ReportPdfCollector {
public:
    ReportPdfCollector();

    // The paper of the PDF pages: a TQRPaperSize value, landscape when orientation is 1, and the
    // millimetres of a custom paper.
    bool SetPaper(std::uint8_t paperSize, std::uint8_t orientation, double widthMM, double heightMM);
    // The report's size in its own pixels, which every item is relative to.
    bool SetSourceSize(double width, double height);
    // The report's zoom (percent), which scales font sizes and pictures.
    bool SetZoom(double zoom);
    // Records a label, memo, shape or image of the band for page `page` (0-based); false for any
    // other control. Pages up to `page` are made as needed.
    bool AddPrintable(int page, TQRPrintable* printable, TQRCustomBand* band, int detailIndex, int columnGap,
                      int column);
    // The PDF font for a face name ("ＭＳ 明朝" gives "MS-Mincyo"); "MS-PGothic" for any other.
    UnicodeString MapFontName(const UnicodeString& face) const;
    // Writes every recorded page (one blank page when none was recorded); false, with nothing
    // under the name and an existing file kept, when the file could not be written.
    bool ExportToPdf(const UnicodeString& fileName);
    // Hands an image item's picture to the writer; false when it is empty or cannot be encoded.
    bool DrawImageItem(PdfWriter& writer, const PdfItem& item);
    // Why the last export failed, in Japanese words for the PDF command's message (PdfWriter's
    // LastError).
    UnicodeString LastError() const { return lastError_; }
    // What the last export's file lacks of its texts as the screen shows them (PdfWriter's
    // Shortfalls).
    const std::vector<PdfShortfall>& Shortfalls() const { return shortfalls_; }

    // The recorded pages.
    const std::vector<std::vector<PdfItem>>& Pages() const { return pages_; }
    // The paper as last set: code, orientation (1 landscape) and the millimetres given.
    std::uint8_t PaperSize() const { return paperSize_; }
    std::uint8_t Orientation() const { return orientation_; }
    double PaperWidthMM() const { return paperWidth_; }
    double PaperHeightMM() const { return paperHeight_; }
    // The source size and zoom as last set.
    double SourceWidth() const { return sourceWidth_; }
    double SourceHeight() const { return sourceHeight_; }
    double Zoom() const { return zoom_; }

private:
    std::map<UnicodeString, UnicodeString> faces_;
    std::vector<std::vector<PdfItem>> pages_;
    double paperWidth_ = 0, paperHeight_ = 0;
    double sourceWidth_ = 0, sourceHeight_ = 0;
    double zoom_ = 100;
    std::uint8_t paperSize_ = 9;
    std::uint8_t orientation_ = 0;
    UnicodeString lastError_;
    std::vector<PdfShortfall> shortfalls_;
};
