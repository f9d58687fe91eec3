// The output device of a report run: every report control draws through it, onto a printer page
// by page or into one metafile per page kept in the stored page list. Around the stored pages it
// offers the preview, printing, the page file and the progress and page messages to its client.
#pragma once

#include "report/device/QRExportFilter.h"
#include "report/device/QRPreviewInterface.h"
#include "report/device/QRPrinterSettings.h"

#include "platform/gui/Messages.h"
#include "platform/rtl/Encoding.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class TCanvas;
class TControl;
class TMetafile;
class TMetafileCanvas;
class THyperlink;
class TQRPageList;
class TQRStream;
class TStream;
class TWinControl;

// A call to the output device in the wrong state.
class EQRError : public Exception {
public:
    using Exception::Exception;
};

// Where a run stands on its device.
enum TQRPrinterStatus { mpReady, mpBusy, mpFinished };
// Where a run's pages go.
enum TQRPrinterDestination { qrdMetafile, qrdPrinter };

// Messages of the engine; the device posts the first two to its client and the third to its
// master, and sends the fourth to its master.
constexpr UINT CM_QRPROGRESSUPDATE = WM_USER + 0;  // wParam: percent done
constexpr UINT CM_QRPAGEAVAILABLE = WM_USER + 1;   // wParam: pages available
constexpr UINT CM_QRPRINT = WM_USER + 2;           // print again by running the report
constexpr UINT CM_QRPREVIEWCLOSE = WM_USER + 4;    // lParam: the device whose preview closed
constexpr UINT CM_QRWORKERRUNDONE = WM_USER + 5;   // a run on a worker thread has ended

class TQRPrinter;

// CM_QRPROGRESSUPDATE as its handler reads it.
struct TCM_VORRogressUpdate {
    explicit TCM_VORRogressUpdate(const TMessage& m)
        : Msg(m.Msg), Position(static_cast<WORD>(m.WParam)), QRPrinter(reinterpret_cast<TQRPrinter*>(m.LParam))
    {
    }
    UINT Msg;
    WORD Position;
    TQRPrinter* QRPrinter;
};

// CM_QRPAGEAVAILABLE as its handler reads it.
struct TCM_QRPageAvailable {
    explicit TCM_QRPageAvailable(const TMessage& m)
        : Msg(m.Msg), PageCount(static_cast<WORD>(m.WParam)), QRPrinter(reinterpret_cast<TQRPrinter*>(m.LParam))
    {
    }
    UINT Msg;
    WORD PageCount;
    TQRPrinter* QRPrinter;
};

// CM_QRPREVIEWCLOSE as its handler reads it.
struct TCM_QRPreviewClose {
    explicit TCM_QRPreviewClose(const TMessage& m)
        : Msg(m.Msg), Dummy(static_cast<WORD>(m.WParam)), QRPrinter(reinterpret_cast<TQRPrinter*>(m.LParam))
    {
    }
    UINT Msg;
    WORD Dummy;
    TQRPrinter* QRPrinter;
};

// A preview control showing a device's pages; a device freed first detaches itself from it.
class IQRPreviewControl {
public:
    virtual ~IQRPreviewControl() = default;
    // Shows another device's pages (nullptr: none).
    virtual void SetQRPrinter(TQRPrinter* qrprinter) = 0;
    // The device shown is being freed: the control lets it go.
    virtual void QRPrinterFreed() { SetQRPrinter(nullptr); }
};

using TQRAfterPrintEvent = std::function<void(TObject* Sender)>;
using TQRAfterPreviewEvent = std::function<void(TObject* Sender)>;
using TQRExportToFilterEvent = std::function<void(TQRExportFilter* aFilter)>;
using TQRPrintSetupEvent = std::function<void()>;

// The printer object of a device, made on first use: a run into stored pages or a file never asks
// the print system for its printers.
class TQRDevicePrinter {
public:
    explicit TQRDevicePrinter(TQRPrinter* device) : device_(device) {}
    // The printer object, made and read now when it was not yet.
    TPrinter* Get() const;
    TPrinter* operator->() const { return Get(); }
    operator TPrinter*() const { return Get(); }
    // The printer object when it was made, else nullptr (asks nothing).
    TPrinter* IfMade() const { return made_; }

private:
    friend class TQRPrinter;
    TQRPrinter* device_;
    TPrinter* made_ = nullptr;
};

class TQRPrinter : public TObject {
public:
    // A device for a run of `parentrep` (a report, or nullptr): it takes the report's printer
    // choice and memory limit and starts on the system's default printer.
    explicit TQRPrinter(TObject* parentrep = nullptr);
    ~TQRPrinter() override;
    TQRPrinter(const TQRPrinter&) = delete;
    TQRPrinter& operator=(const TQRPrinter&) = delete;

    // The printer object: the application's shared one with UseStandardPrinter, else the device's own;
    // made when first used.
    TQRDevicePrinter aPrinter{this};
    // The device's settings (owned).
    TPrinterSettings* aPrinterSettings = nullptr;
    // Page origin offsets in 0.1 mm for PrintMetafileDirect and ExportMetafile (0 unless set).
    Extended DPLeftMargin = 0;
    Extended DPTopmargin = 0;
    // True once the first printer page opened the device's job.
    bool IsPrinting = false;
    // Why the printer refused the run's job (empty while it did not).
    UnicodeString PrinterError() const { return FPrinterError; }

    // True when at least one printer is installed.
    bool PrinterOK() const;
    // The installed printers' names.
    const TStringList& GetPrinters() const { return aPrinter->Printers(); }
    int GetPrinterIndex() const { return aPrinter->PrinterIndex(); }
    // Selects another printer, with its driver's defaults, and reads its settings again; an
    // index the printer list no longer has selects the default printer.
    void SetPrinterIndex(int Value);
    // The printer's drawing surface while its job is open, else nullptr.
    TCanvas* GetPrinterHandle() const;

    // Settings handed through to the device settings, which decide when a value takes.
    TQRBin GetBin() const { return aPrinterSettings->GetOutputBin(); }
    void SetBin(TQRBin value) { aPrinterSettings->SetOutputBin(value); }
    int GetCopies() const { return aPrinterSettings->GetCopies(); }
    void SetCopies(int value) { aPrinterSettings->SetCopies(value); }
    bool GetDuplex() const { return aPrinterSettings->GetDuplex(); }
    void SetDuplex(bool value) { aPrinterSettings->SetDuplex(value); }
    TPrinterOrientation GetOrientation() const { return aPrinterSettings->GetOrientation(); }
    void SetOrientation(TPrinterOrientation value) { aPrinterSettings->SetOrientation(value); }
    TQRPaperSize GetPaperSize() const { return aPrinterSettings->GetPaperSize(); }
    void SetPaperSize(TQRPaperSize value) { aPrinterSettings->SetPaperSize(value); }
    int GetPaperWidth() const { return aPrinterSettings->GetPaperWidth(); }
    void SetPaperWidth(int value) { aPrinterSettings->SetPaperWidth(value); }
    int GetPaperLength() const { return aPrinterSettings->GetPaperLength(); }
    void SetPaperLength(int value) { aPrinterSettings->SetPaperLength(value); }
    bool GetPrintMetafile() const { return aPrinterSettings->FPrintMetafile; }
    void SetPrintMetafile(bool value) { aPrinterSettings->FPrintMetafile = value; }
    bool GetUseStandardPrinter() const { return aPrinterSettings->FUseStandardPrinter; }
    void SetUseStandardPrinter(bool value) { aPrinterSettings->FUseStandardPrinter = value; }
    bool GetUseExtendedDuplex() const { return aPrinterSettings->FUseExtendedDuplex; }
    void SetUseExtendedDuplex(bool value) { aPrinterSettings->FUseExtendedDuplex = value; }
    int GetExtendedDuplex() const { return aPrinterSettings->GetExtendedDuplex(); }
    void SetExtendedDuplex(int value) { aPrinterSettings->SetExtendedDuplex(value); }
    bool GetUseCustomBinCode() const { return aPrinterSettings->FUseCustomBinCode; }
    void SetUseCustomBinCode(bool value) { aPrinterSettings->FUseCustomBinCode = value; }
    int GetCustomBinCode() const { return aPrinterSettings->FCustomBinCode; }
    void SetCustomBinCode(int value) { aPrinterSettings->FCustomBinCode = value; }
    bool GetUseCustomPaperCode() const { return aPrinterSettings->FUseCustomPaperCode; }
    void SetUseCustomPaperCode(bool value) { aPrinterSettings->FUseCustomPaperCode = value; }
    int GetCustomPaperCode() const { return aPrinterSettings->FCustomPaperCode; }
    void SetCustomPaperCode(int value) { aPrinterSettings->FCustomPaperCode = value; }
    int GetPrintQuality() const { return aPrinterSettings->GetPrintQuality(); }
    void SetPrintQuality(int value) { aPrinterSettings->SetPrintQuality(value); }
    int GetCollate() const { return aPrinterSettings->GetCollate(); }
    void SetCollate(int value) { aPrinterSettings->SetCollate(value); }
    int GetColorOption() const { return aPrinterSettings->GetColorOption(); }
    void SetColorOption(int value) { aPrinterSettings->SetColorOption(value); }
    TQRPrinterSettingsEvent GetOnGetPrinterSettings() const { return aPrinterSettings->FOnGetPrinterSettings; }
    void SetOnGetPrinterSettings(TQRPrinterSettingsEvent value) { aPrinterSettings->FOnGetPrinterSettings = std::move(value); }
    TQRPrinterSettingsEvent GetOnApplyPrinterSettings() const { return aPrinterSettings->FOnApplyPrinterSettings; }
    void SetOnApplyPrinterSettings(TQRPrinterSettingsEvent value) { aPrinterSettings->FOnApplyPrinterSettings = std::move(value); }
    bool GetCompression() const;
    void SetCompression(bool value);
    // Job title (the report's title).
    UnicodeString Title() const { return FTitle; }
    void SetTitle(const UnicodeString& value) { FTitle = value; }
    TQRPrinterDestination Destination() const { return FDestination; }
    void SetDestination(TQRPrinterDestination value) { FDestination = value; }
    // Page range of a printer run; 0 leaves that end open.
    int FirstPage() const { return FFirstPage; }
    void SetFirstPage(int value) { FFirstPage = value; }
    int LastPage() const { return FLastpage; }
    void SetLastPage(int value) { FLastpage = value; }

    // Lengths in 0.1 mm as device pixels (rounded half to even): positions have the printer's
    // unprintable margins taken off first.
    int XPos(Extended x) const;
    int YPos(Extended y) const;
    int XSize(Extended w) const;
    int YSize(Extended h) const;
    // Device pixels per 0.1 mm.
    Extended XFactor() const { return FXFactor; }
    Extended YFactor() const { return FYFactor; }
    // Unprintable margins of a printer run in 0.1 mm (0 for stored pages).
    int GetLeftWaste() const;
    int GetTopWaste() const;
    int LeftWaste() const;
    int TopWaste() const;
    // The paper's width and length in 0.1 mm, orientation applied.
    int PaperWidthValue() const;
    int PaperLengthValue() const;
    // The screen's pixels per inch divided by 96.
    Extended getCurrentScreenDPI() const;

    // Opens a run; raises EQRError "QRPrinter not ready" unless the device is ready.
    void BeginDoc();
    // Ends the open page and opens the next (the first included); raises EQRError outside a run.
    void NewPage();
    // Ends the run: stores or prints the last page.
    void EndDoc();
    // Stops the run: a printer job is aborted, an open stored page kept unless exporting.
    void AbortDoc();
    // Asks a busy run to stop at its next record.
    void Cancel() { FCancelled = true; }
    // Lets pending messages run from within the run: at every call while a window follows it (a
    // preview or a progress window), else at most every few milliseconds, which keeps the program
    // responsive without a run into a file spending its time on the program's other windows.
    void KeepResponsive();
    bool Cancelled() const { return FCancelled; }
    // Drops the pages and returns to ready.
    void Cleanup();
    // The canvas of the open page (nullptr when none is open).
    TCanvas* GetCanvas() const { return FCanvas; }
    // True when the page being drawn is inside the printer run's range.
    bool CurrentPageOK() const;
    TQRPrinterStatus Status() const { return FStatus; }
    // Pages begun in the run (the open one included) or loaded.
    int PageCount() const { return FPageCount; }
    int PageNumber() const { return FPageNumber; }
    // Sets the current page number within 1..PageCount.
    void SetPageNumber(int Value);
    // Pages finished so far in the run.
    int AvailablePages() const { return FAvailablePages; }
    // A copy of stored page n while busy or finished (the page being drawn is not stored yet),
    // else nullptr.
    std::unique_ptr<TMetafile> GetPage(int n);
    // The page and its links.
    std::unique_ptr<TMetafile> GetPageEx(int n, std::unique_ptr<std::vector<THyperlink>>& links);
    // The stored page list (owned).
    TQRPageList* PageList() const { return FPageList.get(); }
    // True when the pages are complete without running the report again (prepared or loaded).
    bool ReportLoaded() const { return FReportLoaded; }
    void SetReportLoaded(bool value) { FReportLoaded = value; }
    // The report (or composite report) that owns the run, or nullptr.
    TObject* ParentReport() const { return FParentReport; }
    void SetParentReport(TObject* value) { FParentReport = value; }

    // Links are not kept.
    void AddHyperlink(const TRect&, const UnicodeString&) {}
    void FreeHyperlinks() {}
    // Hands an outline entry with the current page number to the page list while busy.
    void AddOutline(int Level, const UnicodeString& Caption, const UnicodeString& Target);

    // Stores the percentage and posts CM_QRPROGRESSUPDATE to the client.
    void SetProgress(int percent);
    int Progress() const { return FProgress; }
    // Stores the count and posts CM_QRPAGEAVAILABLE to the client.
    void SetAvailablePages(int count);
    // The window that hears progress and page messages (not owned).
    TWinControl* Client() const { return FClient; }
    void SetClient(TWinControl* value) { FClient = value; }
    // The control that hears CM_QRPRINT and CM_QRPREVIEWCLOSE: the report (not owned).
    TControl* Master() const { return FMaster; }
    void SetMaster(TControl* value) { FMaster = value; }
    // A preview shows the device's pages; stopping to show cancels a busy run.
    bool ShowingPreview() const { return FShowingPreview; }
    void SetShowingPreview(bool Value);
    // The preview window closed: stops showing, then tells the master. A device its report left
    // to the preview (LeaveReport) is freed here.
    void ClosePreview(TWinControl* Control);
    // The report lets the device go while a preview still shows it: the device forgets the
    // report (parent, master and every handler that reaches it) and the preview's closing frees it.
    void LeaveReport();
    // True once the report left the device to its preview.
    bool LeftToPreview() const { return leftToPreview_; }
    // A control freed with the device (owned).
    void SetCloseControl(TWinControl* value);

    // Shows the pages through the registered preview interface (or the preview handler).
    void Preview();
    // The same, waiting until the preview closes.
    void PreviewModal();
    // The window the preview interface returned.
    TWinControl* PreviewControl() const { return FPreviewControl; }

    // Prints the stored pages: a report's unprepared run is asked to run again; loaded or
    // prepared pages are replayed on the printer. Raises EPrinter when there is no printer or the
    // job does not open, printing nothing.
    void Print();
    // Calls the print-setup handler.
    void PrintSetup();
    // Prints pages frompage..topage on the shared printer at the DP margins (the name is unused).
    void PrintMetafileDirect(const UnicodeString& filename, int frompage, int topage);
    // Writes pages frompage..topage as pictures through the PDF document filter; raises EQRError
    // when that filter is not available.
    void ExportMetafile(const UnicodeString& filename, int frompage, int topage);
    // Hands the filter to the export handler.
    void ExportToFilter(TQRExportFilter* aFilter);

    // Writes the stored pages to a page file once the run is finished.
    void Save(const UnicodeString& filename);
    // Reads a page file in place of the pages held; raises EQRPageFileError for a file that is
    // not a page file, is damaged, holds no page or has a page whose picture cannot be read, and
    // then keeps the pages it held.
    void Load(const UnicodeString& filename);
    void LoadFromStream(TStream* stream);

    TQRAfterPrintEvent FAfterPrintEvent;
    TQRAfterPreviewEvent FAfterPreviewEvent;
    TQRExportToFilterEvent FOnExportToFilterEvent;
    TNotifyEvent FOnPreviewEvent;
    TQRPrintSetupEvent FOnPrintSetupEvent;

    // Device steps a run takes for each page.
    void CreateMetafileCanvas();
    void CreatePrinterCanvas();
    void EndMetafileCanvas();
    void EndPrinterCanvas();

private:
    friend class TQRDevicePrinter;
    TPrinter* makePrinter(bool standard);
    void readWaste() const;
    void takeLoaded(std::unique_ptr<TQRPageList> pages, const UnicodeString& origin);
    void recognisePaper(const TMetafile& firstPage);
    void setPrinterFactors();
    void freeOpenPage();
    TRect storedPageTarget() const;
    void printStoredPages();
    void showPreview(bool modal);

    std::unique_ptr<TPrinter> ownPrinter_;
    std::unique_ptr<TPrinterSettings> ownSettings_;  // what aPrinterSettings points to
    TObject* FParentReport = nullptr;
    std::unique_ptr<TQRStream> aStream;
    std::atomic<int> FAvailablePages{0};
    std::atomic<bool> FCancelled{false};
    TCanvas* FCanvas = nullptr;
    std::unique_ptr<TWinControl> FCloseControl;
    TQRPrinterDestination FDestination = qrdMetafile;
    int FFirstPage = 0;
    int FLastpage = 0;
    // The offsets are the printer's until a run sets them: read on first use.
    mutable int FLeftWaste = 0;
    mutable int FTopWaste = 0;
    mutable bool wasteKnown_ = false;
    TWinControl* FClient = nullptr;
    TControl* FMaster = nullptr;
    std::unique_ptr<TMetafile> FMetafile;
    std::unique_ptr<TMetafileCanvas> FMetafileCanvas;
    std::atomic<int> FPageCount{0};
    int FPageNumber = 0;
    bool FPrinterOK = false;
    std::atomic<int> FProgress{0};
    int FMasterProgressStart = 0;
    int FMasterProgressEnd = 0;
    UnicodeString FTitle;
    bool FShowingPreview = false;
    std::atomic<TQRPrinterStatus> FStatus{mpReady};
    Extended FXFactor;
    Extended FYFactor;
    std::unique_ptr<TQRPageList> FPageList;
    TWinControl* FPreviewControl = nullptr;
    bool FReportLoaded = false;
    bool printingStored_ = false;
    std::chrono::steady_clock::time_point messagesRan_;  // Print is replaying pages (a second Print is refused)
    bool leftToPreview_ = false;
    UnicodeString FPrinterError;
    // False once the device is gone: a modal preview may free its device before it returns.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Raised when the preview should print by replaying its stored pages instead of running the
// report again (a loaded page file has no report to run); cleared by every new report.
extern bool PrintMetafileFromPreview;

// Frees a device its report lets go or, while a preview still shows it, leaves it to that preview.
void ReleaseQRPrinter(TQRPrinter* device);

// Makes a class the preview interface that Preview and PreviewModal use.
void RegisterPreviewClass(const TQRPreviewInterfaceClass& aClass);
// The preview interface class in use (empty when none was registered).
const TQRPreviewInterfaceClass& PreviewClassInUse();

// 1-based position of the first occurrence of SubStr in S, 0 when absent.
int AnsiPos(const UnicodeString& SubStr, const UnicodeString& S);

// The encoding export filters create for text they convert themselves: it converts nothing.
class TQRTextEncoding : public TEncoding {
public:
    int GetMaxByteCount(int) const override { return 0; }
    int GetMaxCharCount(int ByteCount) const override { return ByteCount; }
    QByteArray GetPreamble() const override { return QByteArray(); }
};
