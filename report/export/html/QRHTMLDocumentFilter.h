// The HTML export: every printed line, rule, shape and picture of a report as an absolutely
// placed element, in one document where the pages lie one below the other or in one file per
// page with links between them. A web-form export adds a script and a style block.
#pragma once

#include "report/export/ExportTextEncoding.h"
#include "report/export/html/QRHTMLFilterBase.h"

#include "report/core/QRExportServices.h"

#include "platform/rtl/FileBatch.h"

#include <memory>

class TCustomRororAvu;
class TQRCustomBand;
class TQRPrinter;

// The export options: one set for the whole program, shared by the filter component and every
// filter object. Creating a filter object resets all of them but TextEncoding.
namespace QRHTMLFilterUnit {
extern UnicodeString PictureDir;     // folder of the JPEG files; relative ones count from the page's folder
extern bool MultiPage;               // one file per page
extern bool PageLinks;               // page files: previous/next links under each page
extern bool FirstLastLinks;          // page files: first/last links as well
extern int FinalPage;                // the page the "Last page" link names
extern bool Concat;                  // Finish leaves the document open for the next report
extern int ConcatCount;              // reports in a concatenation
extern int LinkFontSize;             // points of the link line
extern UnicodeString LinkFontName;   // face of the link line
extern TExportTextEncoding TextEncoding;  // encoding of the saved files; AnsiEncoding at start
extern bool TransparentTextBG;       // kept; the output does not change with it
// Sets every option but TextEncoding to its value for a new export.
void ResetOptions();
// The bytes an option value stands for: DefaultEncoding writes ASCII.
TByteEncoding ByteEncoding(TExportTextEncoding Encoding);
} // namespace QRHTMLFilterUnit

// The link captions of page files.
namespace QRHTMLStrings {
extern const UnicodeString FirstPage;
extern const UnicodeString PreviousPage;
extern const UnicodeString NextPage;
extern const UnicodeString LastPage;
} // namespace QRHTMLStrings

class TQRGHTMLDocumentFilter : public TQRGAbstractExportFilter, public IQRHTMLDocumentFilter {
public:
    // A filter writing to FileName; an empty name keeps the document in MemoryStream().
    explicit TQRGHTMLDocumentFilter(const UnicodeString& FileName);
    ~TQRGHTMLDocumentFilter() override;

    UnicodeString GetFilterName() override;
    UnicodeString GetDescription() override;
    UnicodeString GetExtension() override;
    bool GetStreaming() override;

    // Colour, background picture and extra attributes of the BODY element.
    void SetHTMLBody(TColor BodyColor, const UnicodeString& BackgroundPic, const UnicodeString& ExtraBody);
    // One document: writes its head. Page files: nothing until the first page.
    void Start(int PaperWidth, int PaperHeight, TFont* Font) override;
    // The page's anchor in one document; a new page file otherwise.
    void NewPage() override;
    // Counts pages; a page file gets its links and end and is saved.
    void EndPage() override;
    // Ends and saves the single document (unless a concatenation keeps it open).
    void Finish() override;
    // Ends a concatenation: the document is closed and saved.
    void EndConcat();
    // A line with its control's name.
    void TextOutRec(const TExportInfoRec& ExportInfo) override;
    // One text block at the device position of X, Y (0.1 mm).
    void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
                 const UnicodeString& Text) override;
    // Rules, lines, rectangles and pictures at device position X, Y.
    void AcceptGraphic(Extended X, Extended Y, TControl* Control) override;
    void acceptHTMLTag(const UnicodeString& Text, int Y) override;
    void acceptImageURL(TControl* ImageControl, int x, int y) override;
    void EnableJavascript(TComponent* Report) override;
    // A web-only control's element, its load lines and scripts.
    void AcceptControl(int x, int y, TControl* Control) override;

    // An empty file name gives a memory stream; file names make none (pages are saved whole).
    void CreateStream(const UnicodeString& FileName) override;
    void CloseStream() override;
    // The document of a filter made without a file name (nullptr otherwise).
    TMemoryStream* MemoryStream() const;

    // How far a drag splitter may go (band pixels), and the frames before and after it.
    struct TDragLimits {
        int min = 0;
        int max = 0;
        QStringList before;  // upper or left frames
        QStringList after;   // lower or right frames
    };
    static TDragLimits DragLimits(const TControl* Splitter, const TQRCustomBand* Band);

    // Option accessors (the shared options).
    UnicodeString getPictureDir() const { return QRHTMLFilterUnit::PictureDir; }
    void setPictureDir(const UnicodeString& Value) { QRHTMLFilterUnit::PictureDir = Value; }
    bool getMultiPage() const { return QRHTMLFilterUnit::MultiPage; }
    void setMultiPage(bool Value) { QRHTMLFilterUnit::MultiPage = Value; }
    bool getPageLinks() const { return QRHTMLFilterUnit::PageLinks; }
    void setPageLinks(bool Value) { QRHTMLFilterUnit::PageLinks = Value; }
    bool getFirstLastLinks() const { return QRHTMLFilterUnit::FirstLastLinks; }
    void setFirstLastLinks(bool Value) { QRHTMLFilterUnit::FirstLastLinks = Value; }
    int getFinalPage() const { return QRHTMLFilterUnit::FinalPage; }
    void setFinalPage(int Value) { QRHTMLFilterUnit::FinalPage = Value; }
    bool getConcat() const { return QRHTMLFilterUnit::Concat; }
    void setConcat(bool Value) { QRHTMLFilterUnit::Concat = Value; }
    int getConcatCount() const { return QRHTMLFilterUnit::ConcatCount; }
    void setConcatCount(int Value) { QRHTMLFilterUnit::ConcatCount = Value; }
    int getLinkFontHeight() const { return QRHTMLFilterUnit::LinkFontSize; }
    void setLinkFontHeight(int Value) { QRHTMLFilterUnit::LinkFontSize = Value; }
    UnicodeString getLinkFontName() const { return QRHTMLFilterUnit::LinkFontName; }
    void setLinkFontName(const UnicodeString& Value) { QRHTMLFilterUnit::LinkFontName = Value; }
    TExportTextEncoding getTextEncoding() const { return QRHTMLFilterUnit::TextEncoding; }
    void setTextEncoding(TExportTextEncoding Value) { QRHTMLFilterUnit::TextEncoding = Value; }
    bool getTransparentTextBG() const { return QRHTMLFilterUnit::TransparentTextBG; }
    void setTransparentTextBG(bool Value) { QRHTMLFilterUnit::TransparentTextBG = Value; }

    bool FFreeStream = false;
    TColor FBodyColor = clWhite;
    UnicodeString FBackgroundPic;
    int FReportNumber = 1;
    UnicodeString FExtraBody;
    int FPageNumber = 1;           // the page being written
    int FNextPicnum = 0;           // numbers the data-set pictures of the export
    int FPageMaxY = 0;             // lowest top written on the page, pixels
    bool HTMFirstPage = true;      // no page has started yet
    bool HTMLastPage = false;      // the page being ended is the report's last
    std::unique_ptr<TStringList> FSplittersToClose;  // splitters the load function closes
    std::unique_ptr<TStringList> FDropDownsToLoad;   // lines the load function runs
    std::unique_ptr<TStringList> FStylesheet;        // style rules
    bool SearchCode = false;
    bool IndexCode = false;
    bool PostCode = false;
    bool GetCode = false;
    std::unique_ptr<TStringList> javalist;           // script lines of the controls
    bool FEnableJavascript = false;
    TComponent* parentreport = nullptr;              // the web form's report
    bool doneHintBox = false;

protected:
    // The lines of the script and style block in the head (scripts on only).
    virtual void WriteScriptBlock();
    // Inserts the collected script lines before the first "</script>" line and the style rules
    // before the first "</style>" line.
    void FixUpJavascript();
    // Pixels the current page lies below the document's top.
    int PageOffset() const;
    // The report's output device, or nullptr outside a report run.
    TQRPrinter* Device() const;
    // 0.1 mm as device pixels.
    int XPos(Extended X) const;
    int YPos(Extended Y) const;

    // The style rule of a control with rounded corners (the radius raised to at least 5).
    void addRoundedCorners(const UnicodeString& Name, int& CornerRadius, bool UseShadow);
    // The scripts of a control whose element is written (script generators).
    virtual void WriteControlScripts(TControl* Control, int Left, int Top);

    // Writes the finder's highlighter beside the page unless one is there.
    void WriteHilitorScript();

private:
    void writeButtonScript(TControl* Control);
    void writeMenuScript(TControl* Control, const TQRCustomBand* Band);
    void writeTabsScript(TControl* Control, const TQRCustomBand* Band);
    void writeSplitterScript(TControl* Control, const TQRCustomBand* Band);
    void writeCrossTabScript(TControl* Control);
    void writeWebLabel(TControl* Control, int Left, int Top);
    void writeReportFrame(TControl* Control, int Left, int Top);
    void writeSplitter(TControl* Control, int Left, int Top);
    void writeCheckBox(TControl* Control, int Left, int Top);
    void writeHintBox();
    void appendLoadFunction();
    UnicodeString bodyAttributes() const;
    // Opens an HTML file: its head (charset, viewport, title, scripts) and its body tag.
    void writeDocumentHead(const UnicodeString& title);
    UnicodeString pageFileName(int Page) const;
    void lastPageTest();
    void writePageLinks();
    void saveLines(const UnicodeString& FileName);
    void writeRule(const UnicodeString& Band, int Left, int Top, int Width, int PenWidth, TColor PenColor);
    void writeVerticalLine(const UnicodeString& Band, int Left, int Top, int Height, int PenWidth, TColor PenColor);
    void writeShape(const UnicodeString& Band, int Left, int Top, int Width, int Height, int Shape, const TPen* Pen,
                    const TBrush* Brush, int VertAdjust);
    void writePicture(const UnicodeString& Band, int Left, int Top, TControl* Control);
    UnicodeString pictureTarget(const UnicodeString& Name, UnicodeString* Source) const;

    TByteEncoding FEncoding = TByteEncoding::CodePage1252;  // fixed at Start for the whole export
    TFileBatch FPictures;                                   // JPEGs waiting for their page
    bool FFromRecord = false;                               // TextOut comes from TextOutRec
    bool FHilitorWritten = false;                           // the highlighter file is on its way
    bool FExtractPageWritten = false;                       // the page extractor's shared function
    bool FCrossTabWritten = false;                          // the cross-tab's shared part
};
