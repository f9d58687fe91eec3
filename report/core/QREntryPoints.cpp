// How an application runs a report: to the printer, into kept pages, into a preview. Each
// entry point makes the run's device, wires it back to the report and decides what becomes of
// it afterwards.
#include "report/core/RororAvu.h"

#include "report/core/QRCompositeReport.h"
#include "report/core/QRExportServices.h"
#include "report/core/QRReportThread.h"
#include "report/device/QRShownProgress.h"

#include "platform/gui/Application.h"
#include "platform/gui/PostedMessages.h"

#include <chrono>
#include <memory>
#include <thread>

bool TCustomRororAvu::canStartRun() const
{
    return FAvailable && FWorkerRuns == 0;
}

void TCustomRororAvu::workerRunEnded(TQRPrinter* cancelledDevice)
{
    // The device may still show in a preview window, which only the GUI thread may touch.
    cancelledWorkerDevice_ = cancelledDevice;
    // Posted while the report is certainly there: once the count is down it may go at any time.
    PostMessage(this, CM_QRWORKERRUNDONE, 0, 0);
    --FWorkerRuns;
}

void TCustomRororAvu::releaseCancelledWorkerDevice()
{
    // The worker tells of its end just before it lets go of the report.
    while (WorkerRunning())
        std::this_thread::yield();
    TQRPrinter* device = cancelledWorkerDevice_.exchange(nullptr);
    if (!device || device != FQRPrinter || waitingToGo_)
        return;
    FQRPrinter = nullptr;
    delete device;
}

void TCustomRororAvu::waitForWorkerRuns()
{
    if (FWorkerRuns == 0)
        return;
    // The run is cancelled because the report goes, not by the user: a preview that shows its
    // pages keeps them, and the report's destructor leaves the device to it.
    waitingToGo_ = true;
    Cancel();
    while (FWorkerRuns > 0) {
        ProcessPendingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool TCustomRororAvu::PrepareQRPrinter()
{
    if (!canStartRun())
        return false;
    TQRPrinter* old = FQRPrinter;
    auto* device = new TQRPrinter(this);
    // A preview control stays with the device it shows.
    if (old && !old->ShowingPreview())
        device->SetClient(old->Client());
    device->FAfterPreviewEvent = [this](TObject*) {
        if (AfterPreview)
            AfterPreview(this);
    };
    device->FAfterPrintEvent = [this](TObject*) {
        if (AfterPrint)
            AfterPrint(this);
    };
    // The report owns its current device: the one it replaces goes, or is left to the preview
    // that still shows it (the preview's closing frees it).
    cancelledWorkerDevice_ = nullptr;
    ReleaseQRPrinter(old);
    FQRPrinter = device;
    return true;
}

void TCustomRororAvu::hookDevice()
{
    FQRPrinter->SetDestination(qrdMetafile);
    FQRPrinter->SetMaster(this);
    FQRPrinter->FOnPrintSetupEvent = [this] { PrinterSetup(); };
    FQRPrinter->FOnExportToFilterEvent = [this](TQRExportFilter* filter) { ExportToFilter(filter); };
    FQRPrinter->SetTitle(ReportTitle);
    if (OnPreview)
        FQRPrinter->FOnPreviewEvent = OnPreview;
}

void TCustomRororAvu::Print()
{
    if (!canStartRun())
        return;
    if (ParentComposite) {
        ParentComposite->Print();
        return;
    }
    // The device held so far is put back afterwards; the run's own device goes.
    TQRPrinter* remembered = FQRPrinter;
    FQRPrinter = nullptr;
    PrepareQRPrinter();
    std::unique_ptr<TQRPrinter> device(FQRPrinter);
    if (!device->PrinterOK()) {
        FQRPrinter = remembered;
        ShowExceptionMessage(NoPrinterMessage());
        return;
    }
    device->SetDestination(qrdPrinter);
    device->SetClient(nullptr);
    const TShownProgress progress(device.get(), ShowProgress);
    struct Restore {
        TCustomRororAvu* report;
        TQRPrinter* remembered;
        ~Restore()
        {
            report->FQRPrinter = remembered;
            report->PrinterSettings()->FFirstPage = 0;
            report->PrinterSettings()->FLastPage = 0;
        }
    } restore{this, remembered};
    CreateReport(false);
    // A job the printer refused ended the run; its reason is shown once.
    if (!device->PrinterError().isEmpty())
        ShowExceptionMessage(device->PrinterError());
}

void TCustomRororAvu::PrintBackground()
{
    if (!canStartRun())
        return;
    TQRPrinter* remembered = FQRPrinter;
    if (remembered && remembered->ShowingPreview())
        return;  // the shown device stays the preview's
    PrepareQRPrinter();
    if (!FQRPrinter->PrinterOK()) {
        delete FQRPrinter;
        FQRPrinter = nullptr;
        ShowExceptionMessage(NoPrinterMessage());
        return;
    }
    FQRPrinter->SetDestination(qrdPrinter);
    StartReportThread(this);
}

void TCustomRororAvu::Prepare()
{
    if (!canStartRun() || (FQRPrinter && FQRPrinter->ShowingPreview()))
        return;
    PrepareQRPrinter();
    hookDevice();
    runIntoStoredPages();
}

void TCustomRororAvu::runIntoStoredPages()
{
    try {
        CreateReport(false);
    } catch (...) {
        // No device of a failed run is kept.
        delete FQRPrinter;
        FQRPrinter = nullptr;
        throw;
    }
    FQRPrinter->SetReportLoaded(true);
}

void TCustomRororAvu::Preview()
{
    PrintMetafileFromPreview = PrintMetafileFromPreview || PrinterSettings()->FPrintMetaFile;
    if (!canStartRun() || (FQRPrinter && FQRPrinter->ShowingPreview()))
        return;
    if (FBeforePreview)
        FBeforePreview(this);
    ProcessPendingMessages();
    if (CreateInBGThread) {
        PreviewIt(false);
        return;
    }
    if (!PrepareQRPrinter())
        return;
    hookDevice();
    SetPrinterValues();
    TQRPrinter* device = FQRPrinter;
    device->Preview();
    try {
        CreateReport(false);
    } catch (...) {
        // The preview closes, the device goes, and the error is shown, never silently.
        if (auto* window = dynamic_cast<TForm*>(device->PreviewControl()))
            window->Close();
        if (FQRPrinter == device) {
            device->SetShowingPreview(false);
            delete device;
            FQRPrinter = nullptr;
        }
        HandleCurrentException(this);
        return;
    }
    if (FQRPrinter != device)
        return;  // the preview closed during the run and its device went
    device->SetReportLoaded(true);
    if (OnPreviewShowing)
        OnPreviewShowing(this);
    if (FCancelled) {
        delete device;
        FQRPrinter = nullptr;
        return;
    }
    WaitForMessagesWhile([this, device] {
        return FQRPrinter == device && device->ShowingPreview() && !(Application && Application->Terminated());
    });
}

void TCustomRororAvu::PreviewModal()
{
    PrintMetafileFromPreview = PrintMetafileFromPreview || PrinterSettings()->FPrintMetaFile;
    if (!canStartRun())
        return;
    if (FBeforePreview)
        FBeforePreview(this);
    if (CreateInBGThread) {
        PreviewIt(false);
        return;
    }
    if (!PrepareQRPrinter())
        return;
    hookDevice();
    SetPrinterValues();
    runIntoStoredPages();
    if (OnPreviewShowing)
        OnPreviewShowing(this);
    if (FCancelled) {
        delete FQRPrinter;
        FQRPrinter = nullptr;
        return;
    }
    FQRPrinter->PreviewModal();
}

void TCustomRororAvu::PreviewModeless()
{
    PreviewIt(false);
}

void TCustomRororAvu::PreviewIt(bool Modal)
{
    if (!canStartRun() || (FQRPrinter && FQRPrinter->ShowingPreview()))
        return;
    if (!PrepareQRPrinter())
        return;
    hookDevice();
    SetPrinterValues();
    // The run's events fire on the worker while the preview shows the pages as they come.
    StartReportThread(this);
    if (Modal)
        FQRPrinter->PreviewModal();
    else
        FQRPrinter->Preview();
}

void TCustomRororAvu::PreviewXML(bool Modal)
{
    if (FBeforePreview)
        FBeforePreview(this);
    if (!QRExportServices().CreateXDocument) {
        ShowExceptionMessage(QStringLiteral("The XML report viewer is not available."));
        return;
    }
    TComponent* component = QRExportServices().CreateXDocument(this);
    IQRXDocument* document = dynamic_cast<IQRXDocument*>(component);
    if (!document) {
        delete component;
        ShowExceptionMessage(QStringLiteral("The XML report viewer is not available."));
        return;
    }
    document->FShowthumbs = PrevShowThumbs;
    document->FShowSearch = PrevShowSearch;
    document->FShowToolbar = true;
    document->FShowPrintButtons = true;
    document->FShowSave = true;
    document->FShowLoad = true;
    document->FInitwidth = PreviewWidth();
    document->FInitHeight = PreviewHeight();
    document->FInitTop = PreviewTop;
    document->FInitLeft = PreviewLeft;
    document->FInitZoom = Zoom();
    document->FInitZoomState = PrevInitialZoom;
    document->FInitWindowState = PreviewInitialState;
    if (Modal)
        document->ViewReportModal(this);
    else
        document->ViewReport(this);
}
