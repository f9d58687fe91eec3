// The report: a panel that stands for one sheet of paper, owns its bands, page setup, printer
// settings, expression environment and controller, lays its bands out from the page setup and
// paints its design view.
#pragma once

#include "report/core/QRBands.h"
#include "report/core/QRBasePanel.h"
#include "report/core/QRUnits.h"
#include "report/device/QRDeviceReport.h"
#include "report/device/QRPreviewInterface.h"
#include "report/device/QRPrinter.h"
#include "report/expr/QRDataSet.h"
#include "report/expr/QRFunctionSources.h"

#include "platform/gui/Forms.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class TCustomRororAvu;
class TDataSet;
class TMetafile;
class TQRCustomController;
class TQREvEnvironment;
class TQRImage;
class TQRLinkPage;
class TQRPageInfoList;
class TQRPreviewController;
class TQREvElement;
class TPageItemRec;

// Options of a report's pages.
enum TQRReportOption { FirstPageHeader, LastPageFooter, Compression };
using TQRReportOptions = SmallSet<TQRReportOption>;
// The file type the preview's Save proposes.
enum TPrevSaveType { stVOR, stPDF, stXL, stHTML, stRTF, stCSV, stASCII, stXML, stXLSX };

using TQRReportBeforePrintEvent = std::function<void(TCustomRororAvu* Sender, bool& PrintReport)>;
using TQRNotifyEvent = std::function<void(TCustomRororAvu* Sender)>;
using TQROnNeedDataEvent = std::function<void(TObject* Sender, bool& MoreData)>;
// What happened in the XML report viewer.
enum TPrevEventType {
    etPrintButton, etSaveButton, etControlClick, etLoadButton, etPrintSetup, etMouseOver, etMouseOut, etBandClick
};
// An XML report viewer event: the document, what happened, the control's name and text and the record.
using TQRPreviewXEvent = std::function<void(TObject* Sender, int eventNum, const UnicodeString& cName,
                                            const UnicodeString& CText, int rec)>;
using TQRExportEvent = std::function<void(TCustomRororAvu* Sender, bool& ExportHandled)>;
// Actions of the standard preview window that a report may take over.
enum TStandPrevEventType { spOpen, spClose, spCopy, spPrint, spPrintSetup, spLoad, spSave, spCancel };
// A preview window action; setting Handled makes the window skip its own.
using TQRStandPrevEvent =
    std::function<void(TObject* Sender, TStandPrevEventType eventType, const UnicodeString& contName, bool& Handled)>;
// What the mouse did over a page item in the standard preview window.
enum TStandPrevMouseEventType { meMouseClick, meMouseOver, meMouseOut };
// A page item under the mouse in the preview (itemInfo is nullptr when the mouse left every item).
using TQRStandPrevMouseEvent =
    std::function<void(TObject* Sender, TStandPrevMouseEventType eventType, TPageItemRec* itemInfo)>;

// The name of Base followed by the smallest number N >= 1 that Owner has no component of.
UnicodeString UniqueName(TComponent* Owner, const UnicodeString& Base);

class TCustomRororAvu : public TQRBasePanel, public IQRDeviceReport {
public:
    explicit TCustomRororAvu(TComponent* owner = nullptr);
    ~TCustomRororAvu() override;

    // -- Structure ------------------------------------------------------------------------
    // The page setup (owned).
    TQRPage* Page() const { return FPage; }
    // The printer settings stored with the report (owned).
    TRororAvuPrinterSettings* PrinterSettings() const { return FPrinterSettings; }
    // The last printer-setup dialog's full choice (owned).
    TRororAvuPrinterSettings* UserPrinterSettings() const { return FUserPrinterSettings; }
    // The band switches (owned).
    TRororAvuBands* Bands() const { return FBands; }
    // Every band of the report in print-registration order.
    const std::vector<TQRCustomBand*>& BandList() const { return FBandList; }
    // The controller (owned); SetController frees the current one and takes the one given.
    TQRCustomController* Controller() const { return FController; }
    void SetController(TQRCustomController* Value);
    // The expression environment (owned).
    TQREvEnvironment* Functions() const { return FEnvironment; }
    // Free text (owned); the setter copies the list given.
    TStrings* Description() const { return FDescription; }
    void SetDescription(const TStrings* Value);
    // The page-link list and the page being filled (owned).
    TQRPageInfoList* PageLinkInfoList() const { return FPageLinkInfoList; }
    TQRLinkPage* CurrentLinkPage() const { return currLinkPage; }
    // Starts a fresh current link page (the old one is freed unless the list holds it).
    void NewCurrentLinkPage();
    // Empties the page-link list for a new run and starts a fresh current link page.
    void InitialisePageLinks();

    // Creates a band of the type on the report, named after the type.
    TQRBand* CreateBand(TQRBandType BandType);
    // Adds (removes) a band to (from) the band list, then rebuilds and lays it out.
    void AddBand(TQRCustomBand* Band);
    void RemoveBand(TQRCustomBand* Band);
    // Appends a band and its child bands to the list being rebuilt.
    void RegisterBand(TQRCustomBand* Band);
    // Rebuilds the band list in print-registration order.
    void RebuildBandList();
    // Lays the bands out from the page setup.
    void SetBandValues();
    // Marks the design view out of date.
    void Modify();
    // Hands the report's title, detail and summary bands to the controller.
    virtual void SetControllerBands() {}
    // Adds a printable to the controller's notify list.
    virtual void AddNotifyClient(TQRPrintable* Value);
    // Text measured as the screen measures it (width + 1, height of "A"; 0 on failure).
    int TextWidth(TFont* Font, const UnicodeString& Text) const;
    int TextHeight(TFont* Font, const UnicodeString& Text) const;

    // -- Units, zoom, bounds ----------------------------------------------------------------
    // The unit of the report, its page, bands and controls.
    TQRUnit Units() const { return FPage->GetUnits(); }
    virtual void SetUnits(TQRUnit Value);
    // Zooms from 1 to 300 percent are taken.
    void SetZoom(int Value) override;
    void SetBounds(int left, int top, int width, int height) override;
    // Hides the bands below the page (design view) or rotates the band list.
    bool HideBands() const { return FHideBands; }
    void SetHideBands(bool Value);
    int RotateBands() const { return FRotateBands; }
    void SetRotateBands(int Value);
    // True while the report prepares its design-time view.
    bool PreparingDesignTime() const { return false; }

    // -- The run -------------------------------------------------------------------------------
    // One run: prepares page, device, filter, environment and controls, runs the controller and
    // closes the document. A run that is already under way makes it do nothing; whatever ends a
    // run (also an exception) leaves the report ready for the next one.
    virtual void CreateReport(bool CompositeContinue);
    // Copies the page and printer settings to the device.
    void SetPrinterValues();
    // Runs the controller.
    virtual void Execute();
    // Prints a band now (a bottom-aligned band first moves down).
    virtual void PrintBand(TQRCustomBand* Band);
    // Native units left above the footer area (0 with no page open).
    virtual int AvailableSpace();
    // Moves to the next column, or the next page after the last column.
    virtual void NewColumn();
    // Closes the open page and opens the next.
    virtual void NewPage(bool PrintHeaders);
    // Closes the open page: footer, report-level controls, page frame, events.
    void EndPage();
    // The printables placed on the report itself and the page frame.
    void PrintPageBackground();
    // The height kept free at the page bottom for the enabled page footers and their children.
    void ResetPageFooterSize();
    // A band asks for a page break before the next band.
    virtual void ForceNewPage();
    // A band asks for a column break before the next band.
    virtual void ForceNewColumn();
    // Runs the report into an export filter instead of pages.
    virtual void ExportToFilter(TQRExportFilter* Filter);
    // One member report's share of a composite export on the composite's device.
    void ExportComposite(TQRExportFilter* Filter, TQRPrinter* Device);
    // Runs the report into the HTML document filter with its scripts on.
    void ExportWebForm(TQRExportFilter* Filter);
    // Stops a run under way.
    void Cancel();
    bool Cancelled() const { return FCancelled; }
    bool Exporting() const { return FExporting; }
    TQRExportFilter* ExportFilter() const { return FExportFilter; }
    // Forgets the filter a composite export leaves with its members, which may be gone since.
    void ClearExportFilter() { FExportFilter = nullptr; }
    bool FinalPass() const { return FFinalPass; }
    // True during the pass that only counts the pages ahead of a run: it neither draws nor exports.
    bool CountingPages() const { return !FFinalPass && !FExporting; }
    bool Available() const { return FAvailable; }
    // The output device of the current or last run; the report frees it when it goes, unless a
    // preview still shows it.
    TQRPrinter* QRPrinter() const { return FQRPrinter; }
    void SetQRPrinter(TQRPrinter* Value) { FQRPrinter = Value; }
    // A run on a worker thread begins (ends, on the worker); the report waits for such runs
    // before it goes, and hears of their end on the GUI thread (WorkerRunDone). A cancelled
    // run names its device, which the report releases on the GUI thread.
    void workerRunStarted() { ++FWorkerRuns; }
    void workerRunEnded(TQRPrinter* cancelledDevice = nullptr);
    // True from the start of a worker thread's run until the worker is done with the report.
    bool WorkerRunning() const { return FWorkerRuns > 0; }
    int PageCount() const { return FPagecount; }
    void SetPageCount(int value) { FPagecount = value; }
    int CurrentX() const { return FCurrentX; }
    void SetCurrentX(int value) { FCurrentX = value; }
    int CurrentY() const { return FCurrentY; }
    void SetCurrentY(int value) { FCurrentY = value; }
    int CurrentColumn() const { return FCurrentColumn; }
    void SetCurrentColumn(int value) { FCurrentColumn = value; }
    // The controller's number of the record being printed.
    int GetRecordNumber() const;
    // The data sets the run's expressions see (only during a run).
    TQRDataSetList* AllDataSets() const { return FAllDataSets; }

    // -- Entry points --------------------------------------------------------------------------
    // A new device for a run, wired back to the report; false while a run is under way.
    bool PrepareQRPrinter();
    // Prints on the printer with a progress window (the composite, for a member of one).
    virtual void Print();
    // Prints on the printer from a worker thread.
    virtual void PrintBackground();
    // Makes the pages and keeps them in the device, as a loaded report.
    virtual void Prepare();
    // Runs the report only to learn how many pages it makes: nothing is drawn and no page is
    // kept, and the device the report holds stays as it was. -1 when no run can start now (a
    // run under way, or the report's pages showing in a preview).
    int CountPages();
    // Shows the pages in a preview while they are made, and waits until it closes.
    virtual void Preview();
    // Makes the pages, then shows them in a modal preview.
    virtual void PreviewModal();
    // Shows a preview while a worker thread makes the pages.
    virtual void PreviewModeless();
    void PreviewIt(bool Modal);
    // Shows the report in the XML report viewer.
    void PreviewXML(bool Modal);
    // The print dialog: printer, copies, orientation and page range for the next print.
    void PrinterSetup();
    // Handles the device's print, preview-close and page messages.
    void WndProc(TMessage& Message) override;
    // A device's preview closed: a run under way is cancelled, else the device goes.
    void CMPreviewClose(TQRPrinter* Device);
    // On the GUI thread, after a run on a worker thread has ended.
    virtual void WorkerRunDone() {}

    // What the report's device reads of it.
    TQRPrinterSettings* DeviceSettings() override { return PrinterSettings(); }
    bool DeviceAdjustsScreenRes() const override { return AdjustScreenRes; }
    bool DeviceExporting() const override { return FExporting; }
    bool DeviceShowsProgress() const override { return ShowProgress; }
    void DevicePageSize(Extended& length, Extended& width) const override;
    void DevicePagesPrinted() override;
    // Asked before a preview opens.
    TNotifyEvent FBeforePreview;
    // The composite report the report belongs to while it is a member of one.
    class TQRCompositeReport* ParentComposite = nullptr;

    // -- Published properties ---------------------------------------------------------------
    bool PrintIfEmpty() const;
    virtual void SetPrintIfEmpty(bool Value);
    TQRReportOptions Options = {FirstPageHeader, LastPageFooter};
    UnicodeString ReportTitle;
    // Show the progress window while printing or exporting.
    bool ShowProgress = true;
    // Told of clicks, mouse moves and button presses in the XML report viewer.
    TQRPreviewXEvent OnPrevXEvent;
    bool SnapToGrid = true;
    bool ShowingPreview = false;
    // Name of the image placed on the report that is drawn as page background.
    UnicodeString BackImageControl;
    // Page fill colour; white means none.
    TColor BackgroundColor = clWhite;
    int PagesInPreview = 0;
    bool StartNewPageInComposite = false;
    bool CreateInBGThread = false;
    TFormStyle PrevFormStyle = fsNormal;
    TWindowState PreviewInitialState = wsNormal;
    // Preview size; 0 or less reads as 500.
    int PreviewWidth() const { return FPreviewWidth > 0 ? FPreviewWidth : 500; }
    void SetPreviewWidth(int value) { FPreviewWidth = value; }
    int PreviewHeight() const { return FPreviewHeight > 0 ? FPreviewHeight : 500; }
    void SetPreviewHeight(int value) { FPreviewHeight = value; }
    int PreviewLeft = 0;
    int PreviewTop = 0;
    bool PrevShowThumbs = true;
    bool PrevShowSearch = true;
    TQRZoomState PrevInitialZoom = qrZoomToFit;
    TPrevSaveType PreviewDefaultSaveType = stPDF;
    // The preview options component (cleared when it is freed).
    TQRPreviewController* PreviewController() const { return FPreviewController; }
    void SetPreviewController(TQRPreviewController* Value);

    TQRAfterPrintEvent AfterPrint;
    TQRAfterPreviewEvent AfterPreview;
    TQRReportBeforePrintEvent BeforePrint;
    TQRNotifyEvent OnEndPage;
    TQRNotifyEvent OnStartPage;
    TQROnNeedDataEvent OnNeedData;
    TNotifyEvent OnPreview;
    TQRExportEvent OnExport;
    TQRAfterPreviewEvent OnPreviewShowing;
    TQRPrinterSettingsEvent OnGetPrinterSettings;
    TQRPrinterSettingsEvent OnApplyPrinterSettings;
    // Offered every action of the standard preview window first.
    TQRStandPrevEvent OnStandPrevEvent;
    // Told of page items under the mouse in the standard preview window.
    TQRStandPrevMouseEvent onStandPrevMouseEvent;
    // The preview's printer setup prints at once when the dialog was accepted.
    bool PrintAfterSetup = false;

    // -- Run state shared with bands, controllers and the device ------------------------------
    // True while the run hands its output to an export filter.
    bool FExporting = false;
    // Set by the progress window's Cancel (on the GUI thread, while a worker may run); stops the
    // record loop.
    std::atomic<bool> UserCancel{false};
    // Scale stored pages by the screen's drawing height over the desktop's.
    bool AdjustScreenRes = true;
    // Record-count override and record counting without moving the data set.
    int replaceRecordcount = 0;
    bool usePassiveRecordCount = false;
    // Web-form export in progress; collect preview links.
    bool g_lob = false;
    bool UsePreviewLinks = false;
    // One-shot guards of forced breaks.
    bool NoForceNewPage = false;
    bool NewColumnForced = false;

    void PaintRuler(TQRUnit Units) override;

protected:
    // Cancels the runs on worker threads and waits for them, handling their messages meanwhile;
    // a report class whose runs use its own members calls it first in its destructor.
    void waitForWorkerRuns();
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;
    // Design-time column guides, margin rectangle and page frame.
    virtual void PaintColumns();
    virtual void PaintMargins();
    virtual void PaintFrame();

    // Read by the GUI thread while a run goes on in the worker.
    std::atomic<bool> FAvailable{true};
    std::atomic<bool> FCancelled{false};
    bool FLastPage = false;
    TQRExportFilter* FExportFilter = nullptr;
    bool FFinalPass = true;
    TQRPrinter* FQRPrinter = nullptr;
    TQRCustomController* FController = nullptr;
    std::vector<TQRCustomBand*> FBandList;
    std::vector<TQRCustomBand*> BandRegList;
    int FPagecount = 0;
    int FCurrentX = 0;
    int FCurrentY = -1;
    int FCurrentColumn = 1;
    int FColumnTopPosition = 0;
    Extended FPageFooterSize = 0;
    bool FModified = false;
    bool FHideBands = false;
    int FRotateBands = 0;
    std::unique_ptr<TMetafile> FPreviewPage;
    TQRDataSetList* FAllDataSets = nullptr;
    TQRPrintable* FBackgroundcontrol = nullptr;
    TQREvElement* EvPageNumber = nullptr;
    TQREvElement* EvColumnNumber = nullptr;
    TQREvElement* EvReportTitle = nullptr;

private:
    void hookDevice();
    // Runs into the current device's stored pages and marks them loaded; a failed run's device
    // goes and the exception goes on.
    void runIntoStoredPages();
    void printColumnHeaders();
    bool canStartRun() const;
    // On the GUI thread: frees the device of a worker's cancelled run, unless the report has
    // moved on to another or is going (its destructor then leaves a shown device to its preview).
    void releaseCancelledWorkerDevice();

    std::atomic<int> FWorkerRuns{0};
    std::atomic<TQRPrinter*> cancelledWorkerDevice_{nullptr};
    bool waitingToGo_ = false;
    TQRPage* FPage = nullptr;
    TRororAvuPrinterSettings* FPrinterSettings = nullptr;
    TRororAvuPrinterSettings* FUserPrinterSettings = nullptr;
    TRororAvuBands* FBands = nullptr;
    TQREvEnvironment* FEnvironment = nullptr;
    TStringList* FDescription = nullptr;
    TQRPageInfoList* FPageLinkInfoList = nullptr;
    TQRLinkPage* currLinkPage = nullptr;
    TQRPreviewController* FPreviewController = nullptr;
    int FPreviewWidth = 0;
    int FPreviewHeight = 0;
};

// The report applications place on a form: its controller walks a data set or the need-data
// event.
class TRororAvu : public TCustomRororAvu, public IQRFunctionReport {
public:
    explicit TRororAvu(TComponent* owner = nullptr);
    void SetControllerBands() override;
    void Execute() override;
    // The controller's data set (nullptr when the controller has none).
    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* Value);
    // The number of records of the data set (1 when there is none).
    int GetRecordCount();

    // What the expression functions read of the report.
    int FunctionRecordCount() override { return GetRecordCount(); }
    int FunctionRecordNumber() const override { return GetRecordNumber(); }
    int FunctionColumn() const override { return CurrentColumn(); }
};

// A report that keeps the base controller: its run executes only its sub-controllers.
class TQuickAbstractRep : public TCustomRororAvu {
public:
    using TCustomRororAvu::TCustomRororAvu;
};

// Pages opened by every report's page breaks (composite reports read it).
extern int CompPageCount;
// The number of the record being printed, zero-based (set by the record loop).
extern int ExportingRecordnumber;
// The name of the text control being printed.
extern UnicodeString ExportingControlName;
// The page the preview shows.
extern int PreviewCurrentPage;
// The argument of the latest run: a composite report continues its document.
extern bool CompositeContinuation;
