// The export-filter protocol: what a report run hands a filter, page by page, and the registry
// of filter classes that the preview's save dialog offers.
#pragma once

#include "platform/graphics/Colors.h"
#include "platform/gui/Control.h"
#include "platform/rtl/Classes.h"

#include <functional>
#include <memory>
#include <vector>

class TQRPrinter;
class TFont;
class IQRHTMLDocumentFilter;
class IQRPDFDocumentFilter;
class IQRXLSXDocumentFilter;
class IQRXDocumentFilter;

// How a spreadsheet filter takes a control's text.
enum TExportType { exptText, exptNumeric, exptFormula };
// Number formats of spreadsheet cells.
enum TXLNumFormat {
    nfGeneral, nfInteger, nfDec2, nfIntRound, nfCurrencyNS, nfCurrency, nfCurrency2, nfCurrencyDec, nfCurrencyDec2,
    nfPercent, nfPercentDec2, nfFraction, nfFraction2, nfDate1, nfDate2, nfDate3, nfDate4, nfTime1, nfTime2,
    nfTime3, nfTime4, nfDateTime
};

// One printed text line as the spreadsheet, HTML and XML document filters receive it.
struct TExportInfoRec {
    Extended Xpos = 0;          // anchor: left edge, right edge or centre by Alignment, 0.1 mm
    Extended Ypos = 0;          // top of the text, 0.1 mm
    TFont* Font = nullptr;      // the control's font (not owned)
    TColor BGColor = clWhite;   // the control's background
    TAlignment Alignment = taLeftJustify;
    UnicodeString Text;         // the line
    int Column = 0;             // spreadsheet column chosen for the control
    TExportType ExportAs = exptText;
    UnicodeString ControlName;  // Name of the control
    Extended ControlWidth = 0;  // control size and place, 0.1 mm
    Extended controlHeight = 0;
    Extended controlLeft = 0;
    Extended controlTop = 0;
    TXLNumFormat XLNumFormat = nfGeneral;
    TTextLayout VAlignment = tlTop;
};

// Base of every export filter. A run calls, per document: Start, then per page EndPage (also
// before the first page), NewPage and the page's drawing calls, then EndPage and Finish.
class TQRExportFilter : public TObject {
public:
    // A filter writing to `FileName`.
    explicit TQRExportFilter(const UnicodeString& FileName);
    ~TQRExportFilter() override;
    TQRExportFilter(const TQRExportFilter&) = delete;
    TQRExportFilter& operator=(const TQRExportFilter&) = delete;

    // Text describing the filter.
    virtual UnicodeString GetDescription();
    // File extension without the dot.
    virtual UnicodeString GetExtension();
    // The filter's name as the save dialog lists it.
    virtual UnicodeString GetFilterName();
    // Who made the filter.
    virtual UnicodeString GetVendorName();
    // True for a filter without page bottoms: bands then never break a page for lack of room.
    virtual bool GetStreaming();
    // Starts a document: paper width and length in 0.1 mm and the report's font.
    virtual void Start(int PaperWidth, int PaperHeight, TFont* Font);
    // The page's drawing is over (also called once before the first page opens).
    virtual void EndPage();
    // Ends the document (also after a cancelled run).
    virtual void Finish();
    // A page opens.
    virtual void NewPage();
    // A drawn graphic: the control (often a temporary shape) at its top-left device position.
    virtual void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* Control);
    // A text control as a whole (no run calls it).
    virtual void AcceptTextControl(Extended Xoff, Extended Yoff, TControl* Control);
    // A band as a whole (no run calls it).
    virtual void AcceptBand(TControl* Band, Extended Xoff, Extended Yoff, Extended Expanded);
    // One printed text line or word, for filters that take plain text.
    virtual void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment,
                         const UnicodeString& Text);
    // One printed line with its control's data, for the HTML, XML document and spreadsheet filters.
    virtual void TextOutRec(const TExportInfoRec& ExportInfo);

    // The report's device when the export began (set by the report).
    TQRPrinter* FOriginalQRPrinter = nullptr;
    // Between Start and Finish.
    bool FActive = false;
    // The file the filter writes.
    UnicodeString FFilename;
    // The report exporting through the filter (set by the report before the run).
    TComponent* FOwner = nullptr;
    // Scratch lines for descendants (owned).
    TStringList* finalDoc = nullptr;

    // The document interfaces the filter has, found by the first class test on it (the engine's
    // AsHTMLDocumentFilter and the like): a run tests its filter for every line it prints.
    struct TInterfaces {
        bool known = false;
        IQRHTMLDocumentFilter* html = nullptr;
        IQRPDFDocumentFilter* pdf = nullptr;
        IQRXLSXDocumentFilter* xlsx = nullptr;
        IQRXDocumentFilter* xdoc = nullptr;
    };
    TInterfaces FInterfaces;
};

// A filter class as the registry and the preview keep it: its name and how to make one.
struct TQRExportFilterClass {
    UnicodeString ClassName;
    std::function<std::unique_ptr<TQRExportFilter>(const UnicodeString& FileName)> Create;
    // True when it names a class.
    explicit operator bool() const { return static_cast<bool>(Create); }
};

// The class reference of filter class T, which takes a file name in its constructor.
template <class T>
TQRExportFilterClass QRExportFilterClassOf(const UnicodeString& className)
{
    return {className, [](const UnicodeString& fileName) { return std::make_unique<T>(fileName); }};
}

// One registered filter class.
class TQRExportFilterLibraryEntry : public TObject {
public:
    TQRExportFilterClass FExportFilterClass;
    UnicodeString FName;       // the filter's name
    UnicodeString FExtension;  // its file extension without the dot
    int FXLSXMargin = 0;
};

// The filter classes the preview can save with, in registration order.
class TQRExportFilterLibrary : public TObject {
public:
    // Adds a class (one entry per class name).
    void AddFilter(const TQRExportFilterClass& FilterClass);
    // Removes the entry carrying the class's filter name; never raises.
    void RemoveFilter(const TQRExportFilterClass& FilterClass) noexcept;
    // The first entry for the extension (case ignored), or nullptr.
    TQRExportFilterLibraryEntry* GetFilterByExtension(const UnicodeString& Ext) const;
    // The save dialog's filter text: the stored page file first, then each entry.
    UnicodeString GetSaveDialogFilter() const;
    // The entries.
    const std::vector<std::unique_ptr<TQRExportFilterLibraryEntry>>& Filters() const { return FFilterList; }

private:
    std::vector<std::unique_ptr<TQRExportFilterLibraryEntry>> FFilterList;
};

// The program's filter registry while the engine runs (nullptr before its start and after its stop).
extern TQRExportFilterLibrary* QRExportFilterLibrary;
