// An XML report document held in memory: loaded from a file, stream or text, or built page by
// page while a report runs. It draws its pages (QRXDocumentRender.cpp), keeps the rectangles of
// the controls and bands last drawn so that points can be turned into control names, indexes
// and searches its texts, prints, saves, and opens the viewer through the preview interface.
#pragma once

#include "platform/xml/XmlDom.h"

#include "report/core/QRExportServices.h"

#include "platform/graphics/Colors.h"
#include "platform/gui/Component.h"
#include "platform/print/Printers.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

#include <memory>
#include <vector>

class TBitmap;
class TCanvas;
class TCustomRororAvu;
class TImage;
class TQRXMLPreviewInterface;

// A control, band or text found on a page, in pixels of the surface drawn on.
class TPageItem : public TObject {
public:
    int xpos = 0;
    int ypos = 0;
    int width = 0;
    int height = 0;
    int DBRecord = 0;     // detail record; the page number in the text index
    UnicodeString controlID;
    UnicodeString cText;
};

// A hint kept for a control name.
class THintItem : public TObject {
public:
    UnicodeString controlID;
    UnicodeString hint;
};

class TQRXDocument : public TComponent, public IQRXDocument {
public:
    explicit TQRXDocument(TComponent* AOwner);
    ~TQRXDocument() override;

    // -- lists -------------------------------------------------------------------------------
    // Empties the hit-test lists and the text index.
    void ClearLists();
    void ClearTextIndex();
    // The report the document belongs to; nullptr raises EQRError.
    TCustomRororAvu* Rororavu() const { return FCurrentQR; }
    void SetRororavu(TCustomRororAvu* report);
    // The image control the screen page goes to (not owned).
    TImage* ImageControl() const { return FImageControl; }
    void SetImageControl(TImage* iCont) { FImageControl = iCont; }
    // Texts containing it (case ignored) are framed in red when drawn.
    void SetSearchText(const UnicodeString& value) { FSearchText = value; }
    UnicodeString SearchText() const { return FSearchText; }
    void SetFPOrientation(TPrinterOrientation value);
    Extended GetZoom() const { return FZoomfactor; }
    void AddHint(const UnicodeString& controlName, const UnicodeString& hintText);
    UnicodeString GetHint(const UnicodeString& cName) const;

    // -- loading: a load that fails leaves the document as it was and returns false ---------
    bool LoadFromFile(const UnicodeString& filename);
    // Reads the stream from its start (a byte-order mark or the declaration names the encoding).
    bool LoadFromStream(TStream* instream);
    bool LoadQXDString(const UnicodeString& text);
    bool LoadQXDFile(const UnicodeString& filename);
    // Loads and gives the document an empty report of its own.
    bool ExternalLoadFromFile(const UnicodeString& filename);
    // Loads the file and draws the current page.
    void SetDocumentFile(const UnicodeString& filename);
    UnicodeString DocumentFile() const { return FDocumentFile; }

    // -- building ----------------------------------------------------------------------------
    // Makes a document without pages (width and height in millimetres).
    void InitialiseDoc(const UnicodeString& title, Extended pagewidth, Extended pageheight,
                       const UnicodeString& papername, const UnicodeString& orient,
                       const UnicodeString& stylesheetURI);
    // Takes one finished page from a writer in single-page mode; a page that does not parse is dropped.
    void acceptPage(const TStrings& plist);
    // Appends a deep copy of a Page element.
    void AddPage(TXMLNode pagenode);
    // The running report delivered its last page.
    void FinishReport();

    // -- viewing -----------------------------------------------------------------------------
    void ViewReport(TComponent* QReport) override;
    void ViewReportModal(TComponent* QReport) override;
    void ViewCompositeReport(TComponent* CReport) override;
    void ViewDocument(bool modal);
    void LoadAndViewXML(const UnicodeString& filename, TStream* inStream, bool modal);
    // Runs the report into a document and saves it; false when nothing could be saved.
    bool SaveReportAsXML(TComponent* QReport, const UnicodeString& fileName);
    void ShowConnectionDlg() {}

    // -- pages and zoom ----------------------------------------------------------------------
    int GetPageCount();
    // The Page element of that zero-based number, or an unassigned node.
    TXMLNode GetPage(int Pagenum);
    int CurrentPage() const { return FCurrentPage; }
    void SetCurrentPage(int pagenum);
    Extended ZoomFactor() const { return FZoomfactor; }
    void SetZoomFactor(Extended value);
    void ZoomToWidth(int reqWidth);
    void ZoomToHeight(int reqHeight);

    // -- drawing (QRXDocumentRender.cpp) -----------------------------------------------------
    // Draws a zero-based page into the image control at the current zoom.
    void RenderPage(int pagenum);
    // Draws onto a new bitmap shown in the image control, or onto the printer when `printer`
    // is given. pw, ph: the page in pixels at zoom 100.
    void RenderOnePage(int pagenum, int pw, int ph, TPrinter* printer);
    // The page drawn small into a new bitmap (owned by the caller), or nullptr.
    TBitmap* RenderThumbnail(int pagenum, const TRect& thumbRect);
    TBitmap* RenderOneThumb(int pagenum, int fpagewidth, int fpageheight, const TRect& thRect);
    // Draws a page at zoom 100 onto a metafile canvas (its reference resolution) or a bitmap
    // (resized to the page at its resolution).
    void RenderPageToMetafile(TCanvas* metacanvas, int pagenum);
    void RenderPageToBM(TBitmap* pagemap, int pagenum);
    // The common attributes of an item; reading stops at the first bad value.
    void GetAttributes(TXMLNode item, Extended& X, Extended& Y, Extended& W, Extended& H, int& LY, TColor& Color);
    void RenderText(TXMLNode item, TCanvas* canvas);
    void RenderGraphic(TXMLNode item, TCanvas* canvas);
    void RenderImage(TXMLNode item, TCanvas* canvas);
    void DummyImage(TXMLNode item, TCanvas* canvas);
    void RenderVector(TXMLNode item, TCanvas* canvas);
    void RegisterBand(TXMLNode item, TCanvas* canvas);

    // -- search and hit testing --------------------------------------------------------------
    void MakeTextIndex();
    void IndexOnePage(int pn);
    // Adds every indexed text containing cText, once each, to resList with its index entry
    // (page in DBRecord, position) as the object (valid until the index changes).
    void FindText(const UnicodeString& cText, bool matchCase, TStrings* resList);
    // The control strictly containing the point (pixels of the page drawn); false when none.
    bool GetControlFromPosition(int x, int y, UnicodeString& cName, int& DBRecordNum, UnicodeString& cText);
    bool GetBandFromPosition(int x, int y, UnicodeString& cName, int& DBRecordNum, UnicodeString& cText);
    // Passes a viewer event to the report's OnPrevXEvent.
    void FireEvent(int eventNum, const UnicodeString& cName, const UnicodeString& CText, int rec);

    // -- output ------------------------------------------------------------------------------
    // Prints the pages of the report's page range (0/0 all, clamped). Raises EPrinter, saying
    // so, when no printer is installed.
    void Print(TPrinter* aprinter);
    bool SaveToFile(const UnicodeString& filename);
    // Writes the document element as text in code page 932, characters it lacks as references.
    void SaveToStream(TStream* outstr);

    // -- conversions (QRXDocumentHTML.cpp, QRXDocumentPDF.cpp, QRXDocumentTokens.cpp) ------
    // Writes the pages as one HTML page, pictures as JPEG files beside it; the file is written
    // beside its name and renamed. Raises EFCreateError or EWriteError when it cannot be written.
    void SaveAsHTMLFile(const UnicodeString& htmfile);
    // Writes the HTML page (UTF-8) to the stream, pictures as "ImageN.jpg" into imagefolder.
    void SaveAsHTMLStream(TStream* htmstream, const UnicodeString& imagefolder = QStringLiteral("."));
    // The items of one page (zero-based), layer 3 first; an item without a layer is on layer 0.
    void HTMLOnePage(int pagenum);
    void HTMLText(TXMLNode dnode, int pagenum);
    void HTMLGraphic(TXMLNode dnode, int pagenum);
    // A picture item becomes a JPEG file and an image block; a damaged or oversized one nothing.
    void HTMLImage(TXMLNode dnode, int pagenum);
    // Appends the text to the conversion's output stream as UTF-8.
    void WriteToStream(const UnicodeString& text);
    // Decodes run-length code from the source's start to its end, appending to dest; a run cut
    // short by the end of the source ends with what was decoded.
    static void UnRLE(TStream* source, TStream* dest);
    // Writes the pages as a PDF document through the engine's PDF filter, one PDF page per
    // document page; written beside the name and renamed, raising EFCreateError when it cannot be.
    void SaveAsPDFFile(const UnicodeString& pdffile);
    void SaveAsPDFStream(TStream* pdfstream);
    // Replaces every occurrence of the token by the replacement (as XML text). The new document
    // is taken only when it reads; false leaves the document as it was.
    bool ReplaceToken(const UnicodeString& token, const UnicodeString& replacement);
    // In every page: the page token becomes the page's number, the count token the page count.
    // False (the document unchanged) when the result does not read.
    bool ReNumberpages(const UnicodeString& pagetoken, const UnicodeString& counttoken);
    TStream* FStream = nullptr;  // output of the conversion running (not owned)
    int FNextImage = 0;          // number of the next picture file
    UnicodeString FImagepath;    // folder of the picture files

    // -- state -------------------------------------------------------------------------------
    TXMLDocument FDomDocument;
    Extended FPagewidth = 0;   // millimetres
    Extended FPageheight = 0;
    int FPagecount = 0;
    bool PageHasChanged = false;
    bool FShowImagesInThumbs = true;
    std::vector<std::unique_ptr<TPageItem>> FPageItems;  // controls of the page last drawn
    std::vector<std::unique_ptr<TPageItem>> FPageBands;  // bands of the page last drawn
    Extended FPrintZoom = 100;
    bool FDocumentLoaded = false;
    UnicodeString FTitle;
    UnicodeString FPapername;
    bool FShowprogress = true;
    std::vector<std::unique_ptr<THintItem>> FHintlist;
    std::vector<std::unique_ptr<TPageItem>> FTextindex;
    TPrinterOrientation FOrientation = poPortrait;
    TPrinterOrientation FPOrientation = poPortrait;
    Extended FPrinterOffsetX = 0;  // millimetres, while printing
    Extended FPrinterOffsetY = 0;
    Extended FPixelsPerX = 0;
    Extended FPixelsPerY = 0;
    bool FDisplayFinished = false;
    bool FLoadedFromFile = false;
    int FirstPage = 0;
    int LastPage = 0;
    UnicodeString CurrentFile;
    // Why the last load failed (empty after a load that succeeded).
    UnicodeString LoadError;

protected:
    // Forgets a report that is freed before the document.
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The place of an item as GetAttributes gives it; false (the rest 0) at the first bad value.
    bool readPosition(TXMLNode item, Extended& X, Extended& Y);
    bool readQXDDocument(TXMLDocument& candidate);
    bool adopt(TXMLDocument& candidate);
    bool loaded(TXMLDocument& candidate, bool parsed);
    // The Page elements in document order, found once after each change of the document.
    const std::vector<TXMLNode>& pages();
    TQRXMLPreviewInterface* makePreviewInterface();
    // Runs the report into the viewer: shown while the pages come, or modally once they are all there.
    void viewReport(TComponent* QReport, bool modal);
    // Tells the viewer that the whole document is there.
    void announceComplete(TQRXMLPreviewInterface* view);
    void freePreviewInterface();
    Extended zoomNow() const { return printing_ ? FPrintZoom : FZoomfactor; }
    void drawItems(TXMLNode page, TCanvas* canvas, bool vectors, bool bands, bool images, bool dummies);

    TCustomRororAvu* FCurrentQR = nullptr;
    TCustomRororAvu* FOwnReport = nullptr;  // made by ExternalLoadFromFile (a component of this)
    UnicodeString FDocumentFile;
    int FCurrentPage = 0;
    TImage* FImageControl = nullptr;
    Extended FZoomfactor = 100;
    UnicodeString FSearchText;
    bool printing_ = false;
    std::vector<TXMLNode> pages_;
    bool pagesKnown_ = false;
};

// The current preview interface of the unit (the one the viewing operations made), or nullptr.
TQRXMLPreviewInterface* CurrentXMLPreviewInterface();

namespace QRXDocumentUnit {
// Pixels per millimetre of the surface being drawn on.
extern double mmToPix;
} // namespace QRXDocumentUnit

// Decodes hexadecimal text: pairs of "0"-"9"/"A"-"F" digits, every other character skipped; an
// odd last digit is dropped.
QByteArray DecodeHexText(const UnicodeString& text);
// Reads a number written with "." or "," as its decimal separator; false when it is none.
bool ReadDocumentNumber(const UnicodeString& text, Extended* value);
// Makes the XML report documents known to the engine: the document and its preview interface.
void StartXMLReportDocuments();
