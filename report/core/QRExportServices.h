// What the engine uses of the export filters and XML report documents that are built on top of
// it. Those classes live in report/export, which links the engine, never the other way round:
// the engine knows each of them by an interface declared here, which the class implements (so a
// class test is a cast and admits descendants), and makes the ones it needs through the classes
// that report/export registers when it starts. Until then every class test is false.
#pragma once

#include "report/device/QRExportFilter.h"
#include "report/device/QRPreviewInterface.h"

#include "platform/gui/Forms.h"

class TQRImage;

// The HTML document filter as the bands, text and image controls call it.
class IQRHTMLDocumentFilter {
public:
    virtual ~IQRHTMLDocumentFilter() = default;
    // Writes Text with every "!xx!" replaced by Y plus the current page's offset in the document.
    virtual void acceptHTMLTag(const UnicodeString& Text, int Y) = 0;
    // Writes one absolutely placed block holding the control's picture address.
    virtual void acceptImageURL(TControl* ImageControl, int x, int y) = 0;
    // Takes the unit's script switch and the report whose web controls get scripts.
    virtual void EnableJavascript(TComponent* Report) = 0;
    // Writes a web-only control's element at device position x, y and collects its scripts
    // (nothing for a filter that has no web form).
    virtual void AcceptControl(int x, int y, TControl* Control)
    {
        (void)x;
        (void)y;
        (void)Control;
    }
};

// The PDF document filter (class test of the rule and shape controls).
class IQRPDFDocumentFilter {
public:
    virtual ~IQRPDFDocumentFilter() = default;
};

// The spreadsheet document filter (text controls hand it whole lines through TextOutRec).
class IQRXLSXDocumentFilter {
public:
    virtual ~IQRXLSXDocumentFilter() = default;
};

// The XML report document filter (text controls hand it whole lines through TextOutRec).
class IQRXDocumentFilter {
public:
    virtual ~IQRXDocumentFilter() = default;
};

// The XML report document as the report and the composite report view through it. Its viewer
// options are set before viewing.
class IQRXDocument {
public:
    virtual ~IQRXDocument() = default;
    // Shows the report in the XML viewer, waiting until the viewer closes.
    virtual void ViewReportModal(TComponent* Report) = 0;
    // Shows the report in the XML viewer.
    virtual void ViewReport(TComponent* Report) = 0;
    // Shows every member of the composite report as one document.
    virtual void ViewCompositeReport(TComponent* Composite) = 0;

    bool FShowthumbs = false;
    bool FShowSearch = false;
    bool FShowToolbar = true;
    bool FShowPrintButtons = true;
    bool FShowSave = true;
    bool FShowLoad = true;
    int FInitwidth = 700;   // the viewer window's size and place
    int FInitHeight = 650;
    int FInitTop = 50;
    int FInitLeft = 50;
    Extended FInitZoom = 100;  // percent
    TQRZoomState FInitZoomState = qrZoomOther;
    TWindowState FInitWindowState = wsNormal;
};

// Class tests: the filter as the interface when it is (or descends from) that class, else nullptr.
IQRHTMLDocumentFilter* AsHTMLDocumentFilter(TQRExportFilter* filter);
IQRPDFDocumentFilter* AsPDFDocumentFilter(TQRExportFilter* filter);
IQRXLSXDocumentFilter* AsXLSXDocumentFilter(TQRExportFilter* filter);
IQRXDocumentFilter* AsXDocumentFilter(TQRExportFilter* filter);

// An XML preview interface class: its name and how to make one (the base class lives in report/export).
struct TQRXMLPreviewInterfaceClass {
    UnicodeString ClassName;
    std::function<TComponent*(TComponent* Owner)> Create;
    // True when it names a class.
    explicit operator bool() const { return static_cast<bool>(Create); }
};

// The classes report/export lends the engine, registered when it starts.
struct TQRExportServices {
    // The PDF document filter: created for a file with compression on, no embedded fonts, margins 0.
    TQRExportFilterClass PDFDocumentFilter;
    // Makes an XML report document owned by the component given (a component implementing IQRXDocument).
    std::function<TComponent*(TComponent* Owner)> CreateXDocument;
    // The XML viewer's preview interface class.
    TQRXMLPreviewInterfaceClass XMLStandardPreviewInterface;
};

// Registers the classes of report/export (called by its start; an empty record withdraws them).
void RegisterExportServices(const TQRExportServices& services);
// The classes registered so far.
const TQRExportServices& QRExportServices();

// The preview interface class used for XML report documents (set by the engine's start).
extern TQRXMLPreviewInterfaceClass GlobalXMLPreviewInterface;

// The HTML filter unit's own state.
namespace QRHTMLFilterUnit {
// The web-form flag: true while the report's web-form export runs.
extern bool _l_lob;
}
