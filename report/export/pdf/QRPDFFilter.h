// The engine's own PDF writer: a report run becomes a PDF 1.3 document without a PDF library.
// Texts go out in the standard fonts or the machine's TrueType faces (embedded or not; Japanese
// through CID-keyed fonts), shapes as path operators and pictures as inline images. The page
// side is in QRPDFPage.cpp, the fonts in QRPDFFonts.cpp; at Finish the document is written beside
// the target page by page, then renamed over it.
#pragma once

#include "report/export/ExportTextEncoding.h"
#include "report/export/pdf/PdfConst.h"

#include "report/controls/QRLabel.h"
#include "report/core/QRExportServices.h"

#include "platform/gui/Component.h"

#include <functional>
#include <set>
#include <vector>

class TCustomRororAvu;
class TBitmap;
class TPDFFontWriter;

// The settings every PDF filter and the component share.
namespace QRPDFFilt {
// A code page number in decimal ("932" at start), used only by WriteToStream. It has no effect
// on the documents written: their texts are encoded by their fonts (the standard families in
// their own one-byte encoding, TrueType faces in the code page of their character set or by
// glyph), which is what a reader decodes them by.
extern UnicodeString Codepage;
// Kept and returned; the writer does not use it.
extern TExportTextEncoding TextEncoding;
// Leaves the creation date out of the document information.
extern bool SuppressDateTime;
// Extra document information entries, one "key,value" per line.
TStringList& MetaData();
} // namespace QRPDFFilt

// How texts' fonts go into the document: standard Type 1 families, TrueType embedded, or
// TrueType described only.
enum TFontHandling { fhSubstitute, fhAutoEmbed, fhNoEmbedding };

// Base of the page-description filters: a stream for writing without a file.
class TQRPAbstractExportFilter : public TQRExportFilter {
public:
    explicit TQRPAbstractExportFilter(const UnicodeString& FileName);
    UnicodeString GetFilterName() override;
    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    // Makes the output stream (nothing here).
    virtual void CreateStream(const UnicodeString& FileName);
    virtual void CloseStream();
    // Marks the page processed and stores it.
    virtual void ProcessPage();
    virtual void StorePage();
    // Writes the text to the stream in the document's code page (with CR LF for WriteLnToStream).
    void WriteToStream(const UnicodeString& S);
    void WriteLnToStream(const UnicodeString& S);
    // The unit-wide settings.
    UnicodeString Codepage() const { return QRPDFFilt::Codepage; }
    void SetCodepage(const UnicodeString& Value) { QRPDFFilt::Codepage = Value; }
    TExportTextEncoding TextEncoding() const { return QRPDFFilt::TextEncoding; }
    void SetTextEncoding(TExportTextEncoding Value) { QRPDFFilt::TextEncoding = Value; }
    bool SuppressDatetime() const { return QRPDFFilt::SuppressDateTime; }
    void SetSuppressDatetime(bool Value) { QRPDFFilt::SuppressDateTime = Value; }

    TStream* FStream = nullptr;  // where the document goes without a file name (the caller's)
    bool FPageProcessed = false;
    Extended BGHFactor = 1.0;    // width factor of shape items
};

// One page's content: its text operators written as they come, and graphics lines. A string's
// bytes depend on what its font becomes, which only the whole document decides: until the
// document is written the text holds each string as a marked span the writer fills in.
struct TPDFPage {
    Extended PageWidth = 0;  // points
    Extended PageHeight = 0;
    QByteArray Text;                  // text operator lines joined by CR LF, ending with "ET" once the page is closed
    std::vector<QByteArray> Graphics; // path and image operators
};

// The PDF document filter.
class TQRPDFDocumentFilter : public TQRPAbstractExportFilter, public IQRPDFDocumentFilter {
public:
    // A filter for the file (an empty name writes to a memory stream the caller frees): images
    // packed, fonts described and not embedded, all pages.
    explicit TQRPDFDocumentFilter(const UnicodeString& FileName);
    ~TQRPDFDocumentFilter() override;

    UnicodeString GetFilterName() override;
    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    bool GetStreaming() override;
    // Takes the paper size (0.1 mm) and, when the owner is a report, its page range and device.
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // Writes the document, unless concatenating or the run was cancelled; an error leaves no file
    // (an earlier one intact).
    void Finish() override;
    void EndPage() override;
    void NewPage() override;
    void StorePage() override;
    void CreateStream(const UnicodeString& FileName) override;
    void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
                 const UnicodeString& Text) override;
    void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* Control) override;
    // Ends concatenation and writes the document of every run.
    void EndConcat();

    void SetMargins(int TopMarg, int Leftmarg);
    void SetDocumentInfo(const UnicodeString& Creator, const UnicodeString& Author, const UnicodeString& Title,
                         const UnicodeString& Subject);
    // "Face:Family" for the standard fonts; an equal entry is replaced, else it is appended.
    void AddFontMap(const UnicodeString& ssmap);
    // Embeds the font with this PDF font name.
    void AddTTFont(const UnicodeString& FontName);
    // 256 widths (thousandths of an em, separated by spaces) or /Differences text for a PDF font name.
    void AddCustomWidths(const UnicodeString& FontName, const UnicodeString& widthstr);
    void AddCustomEncoding(const UnicodeString& FontName, const UnicodeString& encodingstr);
    // Offsets in points added to every item of the current page, and the page size.
    void SetPageParams(Extended LeftAdjust, Extended TopAdjust, Extended TopMargin, Extended Height, Extended Width);
    // Takes the report and its page range.
    void setParentReport(TCustomRororAvu* Report);

    bool TextOnTop() const { return !FTextFirst; }
    void SetTextOnTop(bool Value) { FTextFirst = !Value; }
    TStream* Stream() const { return FStream; }
    bool FreeStream() const { return FFreeStream; }
    TStringList& MetaData() { return QRPDFFilt::MetaData(); }

    bool Concatenating = false;  // later runs add their pages; EndConcat writes the document
    bool CompressionOn = true;   // LZW for pictures
    TFontHandling FontHandling = fhNoEmbedding;
    TBiDiMode BiDiMode = bdLeftToRight;  // bdRightToLeft reverses every text
    int PageLength = 2500;       // kept, not used
    int TopMargin = 0;           // kept by SetMargins, not used in the output
    int LeftMargin = 0;
    TCustomRororAvu* FParentReport = nullptr;  // the report exported, or none
    int FPDFFirstPage = 0;       // page range of the report run (0 and 0: all pages)
    int FPDFLastPage = 0;

    // The font keys in order of first use; a key's position is the font's number.
    TStringList FReportFonts;
    TStringList FEmbedFonts;         // PDF font names whose files are embedded
    TStringList FSubstitutedFonts;   // "Face:Family" entries for the standard fonts
    TDictionary FCustomWidths;       // per PDF font name: 256 widths
    TDictionary FCustomEncodings;    // per PDF font name: /Differences text

    // The pages written so far (for tests and the document writer).
    const std::vector<TPDFPage>& Pages() const { return pages_; }
    // Adds an item to the current page (offsets applied, text reversed right to left).
    void AddPDFItem(TPDFItemRec& Item);
    void AddImageItem(TPDFItemRec& Item);
    // Writes an item's operators to the current page.
    void ProcessItem(TPDFItemRec& Item);
    // The picture of a bitmap as the image item's data: RGB bytes, LZW when packing, ASCII85.
    void EncodeImageStream(const TBitmap& Bitmap, TPDFItemRec& Item);
    // True while the current page may take items (page range).
    bool pageInRange() const;
    // True when every text drawn in font n so far fits the one-byte encoding of its character set.
    bool TextsFitSingleBytes(int n) const;
    // Every character of the texts drawn so far in each font n that `Wanted` marks (the others'
    // sets left empty), gathered in one pass over the pages.
    std::vector<std::set<char32_t>> CharactersOfFonts(const std::vector<bool>& Wanted) const;

private:
    void StartPage();
    void FinishPage();
    void ensurePage();
    void setFactors();
    int fontNumber(const TPDFItemRec& Item);
    int lookUpFont(const TPDFItemRec& Item);
    void writeShapeItem(const TPDFItemRec& Item);
    void writeImageItem(const TPDFItemRec& Item);
    void addPictureItem(Extended Xoff, Extended Yoff, TControl* Control, Extended s);
    void saveDocument();
    // Writes the document through `write`, in order, with the fonts planned.
    void writeDocument(TPDFFontWriter& fonts, const std::function<void(const char*, qsizetype)>& write);
    void addTextLine(const QByteArray& line);
    // Adds a text to the current page: its colour and font lines, its position and its marked string.
    void addText(int font, const TPDFItemRec& Item);

    bool FFreeStream = true;
    bool FFirstPage = true;
    bool FMadeFirstPageFiles = false;
    bool FTextFirst = false;
    bool FReportFinished = false;
    int FPageNumber = 0;
    Extended FPageWidth = 595;
    Extended FPageHeight = 840;
    Extended FAdjustTM = 0;
    Extended FAdjustLM = 0;
    int FPaperWidth = 0;   // from Start, 0.1 mm
    int FPaperHeight = 0;
    Extended kx_ = 0;      // points per device unit
    Extended ky_ = 0;
    Extended xFactor_ = 0; // device units per 0.1 mm
    UnicodeString FDocSubject;
    UnicodeString FDocCreator;
    UnicodeString FDocTitle;
    UnicodeString FDocAuthor;
    std::vector<TPDFPage> pages_;
    TPDFPage* current_ = nullptr;
    qsizetype lastPageTextBytes_ = 0;  // the text of the page ended last, to size the next one's
    // Per font number: whether its texts so far fit one byte a character.
    std::vector<bool> textsFitSingleBytes_;
    // The font of the last text and its number: a report draws run after run in one font.
    struct LastFont {
        UnicodeString name;
        bool bold = false;
        bool italic = false;
        int charset = 0;
        int number = -1;
        int fontsKnown = 0;  // FReportFonts' count when the number was found
    } lastFont_;
    // The colour and font operators of the last text, made again only when they change.
    TRGBColor lastTextColour_;
    QByteArray lastTextColourLine_;
    int lastTextFont_ = -1;
    int lastTextFontSize_ = 0;
    QByteArray lastTextFontLine_;
};

// The component that offers the PDF filter to the preview's save dialog while it exists.
class TQRPDFFilter : public TComponent {
public:
    explicit TQRPDFFilter(TComponent* AOwner);
    ~TQRPDFFilter() override;
    // The unit-wide settings.
    TExportTextEncoding TextEncoding() const { return QRPDFFilt::TextEncoding; }
    void SetTextEncoding(TExportTextEncoding Value) { QRPDFFilt::TextEncoding = Value; }
    UnicodeString Codepage() const { return QRPDFFilt::Codepage; }
    void SetCodepage(const UnicodeString& Value) { QRPDFFilt::Codepage = Value; }
    bool SuppressDateTime() const { return QRPDFFilt::SuppressDateTime; }
    void SetSuppressDateTime(bool Value) { QRPDFFilt::SuppressDateTime = Value; }
    TStringList& MetaData() { return QRPDFFilt::MetaData(); }
    // Kept in the component; the filters the engine makes do not see them.
    bool CompressionOn = true;
    bool Fonthandling = false;
};

// The PDF filter's class reference, as the engine and the registry take it.
TQRExportFilterClass QRPDFDocumentFilterClass();
// Lends the engine the PDF filter class (for stored-page export); called by the program's
// start and the test mains. Other registered classes are kept.
void QRPDFFilterStart();
