// Writes a report run as an XML report document: a prologue with the format's declarations, a
// header with the paper size, then one Page element per page holding the page's texts, shapes,
// pictures, bands and vector drawings with their positions in millimetres. The whole document
// is written at the end of the run, or, in single-page mode, each page is handed to a document
// that shows it while the report still runs.
#pragma once

#include "report/export/ExportTextEncoding.h"

#include "report/core/QRExportServices.h"
#include "report/device/QRExportFilter.h"

#include "platform/rtl/Streams.h"

#include <functional>
#include <memory>

class TQRXDocument;

// Base of the XML document filter: page bookkeeping and the list of lines the document collects in.
class TQRXAbstractExportFilter : public TQRExportFilter {
public:
    explicit TQRXAbstractExportFilter(const UnicodeString& FileName);
    ~TQRXAbstractExportFilter() override;

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    // Opens the stream, copies the font and sizes a character cell; a font of 0 points or less
    // counts as 10 points.
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    void NewPage() override;
    void EndPage() override;
    void Finish() override;

    // Opens the output stream.
    virtual void CreateStream(const UnicodeString& FileName);
    // Frees the output stream.
    virtual void CloseStream();
    // Marks the page done and stores it.
    virtual void ProcessPage();
    // Stores a finished page (nothing here).
    virtual void StorePage();

    // Adds the text as one line of the document; an empty text adds nothing.
    void WriteToStream(const UnicodeString& Text);
    // The same with CR LF after the text.
    void WriteLnToStream(const UnicodeString& Text);
    // The unit-wide text encoding.
    TExportTextEncoding GetEncoding() const;
    void SetEncoding(TExportTextEncoding Value);

    std::unique_ptr<TMemoryStream> FStream;  // the in-memory document once finished
    Extended FCharWidth = 0;                 // the base font's size, 0.1 mm
    Extended FCharHeight = 0;
    Extended FPaperWidth = 0;                // as Start received it, 0.1 mm
    Extended FPaperHeight = 0;
    int FLineCount = 0;
    int FColCount = 0;
    bool FPageProcessed = false;
    std::unique_ptr<TFont> FFont;            // copy of the report's font
    std::unique_ptr<TFont> FActiveFont;      // made anew at every page
    bool FSinglePageMode = false;            // hand each page to FQRXDocument
    TQRXDocument* FQRXDocument = nullptr;    // receives pages in single-page mode (not owned)
};

// Called for each picture before it is written: setting IncludeByRef writes ImageURL in place
// of the picture's bytes.
using TQRXImageURLNeeded =
    std::function<void(TObject* Sender, TControl* ImageCtrl, UnicodeString& ImageURL, bool& IncludeByRef)>;

class TQRXDocumentFilter : public TQRXAbstractExportFilter, public IQRXDocumentFilter {
public:
    // A filter for the file (empty: the document stays in Stream for a reader to take).
    explicit TQRXDocumentFilter(const UnicodeString& FileName);

    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    UnicodeString GetFilterName() override;
    bool GetStreaming() override;
    // Writes the prologue and header (document mode).
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // Opens the next Page element.
    void NewPage() override;
    // Single-page mode: closes the page and hands it to the document.
    void EndPage() override;
    // Closes the document and writes it in the unit's encoding; single-page mode only tells the
    // document the report is complete. Raises EFCreateError when the file cannot be written.
    void Finish() override;
    // Ends a run of concatenated reports.
    void EndConcat();
    // Keeps the control's place for the texts that follow, then writes the line.
    void TextOutRec(const TExportInfoRec& ExportInfo) override;
    // Writes one text item.
    void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
                 const UnicodeString& Text) override;
    // Writes a shape as a graphic item, any other control as a picture item.
    void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) override;
    // Writes a band item (offsets as given, sizes in pixels).
    void AcceptBand(TControl* aBand, Extended Xoff, Extended Yoff, Extended Expanded) override;
    // Writes a vector item from drawing commands (fields joined by "?").
    void AcceptVector(const TStrings& comms);
    void CreateStream(const UnicodeString& FileName) override;
    void CloseStream() override;
    void ProcessPage() override;

    // Appends the prologue lines (declaration, stylesheet, declarations) to the list.
    void LoadDTD(TStrings& dlist);
    // Appends a document without pages; width and height in millimetres.
    void NewDocument(TStrings& doclist, Extended PaperWidth, Extended PaperHeight,
                     const UnicodeString& Papername, const UnicodeString& orient);
    void SetDocumentProperties(const UnicodeString& author, const UnicodeString& title,
                               const UnicodeString& copyright);
    // Adds every line of the list.
    void AddToStream(const TStrings& xmlInlist);
    // The document written to memory (after Finish, without a file name).
    TMemoryStream* Stream() const { return FStream.get(); }

    bool FreeStream = false;
    UnicodeString DocType;
    UnicodeString Creator = QStringLiteral("QRXDocumentFilter");
    UnicodeString Title;
    UnicodeString Author;
    UnicodeString DocDate;  // "yyyy/MM/dd" of the day the filter was made
    UnicodeString Copyright;
    UnicodeString Orientation = QStringLiteral("Portrait");
    UnicodeString XLStyleURL;
    bool Concatenating = false;
    bool CompressImages = true;   // picture bytes LZW-coded
    bool DoImages = true;         // false: picture items carry no bytes
    TQRXImageURLNeeded OnImageURLNeeded;
    Extended VertLineAdjust = 0;  // millimetres added to positions
    Extended HorizLineAdjust = 0;
    Extended LeftMarginAdjust = 0;

private:
    void writeHeaderLines(Extended widthMm, Extended heightMm);
    void writeImage(Extended Xmm, Extended Ymm, TControl* GControl);
    bool pageOpen_ = false;
    int FPagenumber = 1;
};

// The text with & < > ' " replaced by entities and characters XML cannot hold dropped.
UnicodeString XMLEscape(const UnicodeString& text);
// A colour as "#RRGGBB" (system colours resolved).
UnicodeString XMLColorText(TColor color);
// Bytes as upper-case hexadecimal lines of 2,048 bytes each.
void AppendHexLines(const QByteArray& bytes, TStrings& lines);
// The document's lines in the encoding: its byte-order mark, an encoding declaration where
// needed, characters the encoding lacks as character references, CR LF after each line.
QByteArray EncodeXMLDocument(const TStrings& lines, TExportTextEncoding encoding);

namespace QRXMLUnit {
// The text encoding of XML documents written; UTF-8 at start.
extern TExportTextEncoding TextEncoding;
} // namespace QRXMLUnit
