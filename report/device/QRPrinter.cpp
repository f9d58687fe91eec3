#include "report/device/QRPrinter.h"

#include "report/device/QRDeviceReport.h"
#include "report/device/QREngineServices.h"
#include "report/device/QRPageList.h"
#include "report/device/QRRound.h"

#include "platform/graphics/MetafileCanvas.h"
#include "platform/gui/Forms.h"
#include "platform/gui/PostedMessages.h"
#include "platform/gui/Screen.h"

#include <cmath>

bool PrintMetafileFromPreview = false;

namespace {

// How long a run no window follows goes without letting messages run.
constexpr std::chrono::milliseconds QuietRunMessageInterval{5};

// Device pixels per 0.1 mm at 96 pixels per inch, the fallback of a printer reporting no
// usable resolution.
constexpr Extended DefaultFactor = Extended(96) / 254;

Extended screenFactor()
{
    return Extended(Screen()->PixelsPerInch()) / 254;
}

// A printer's pixels per 0.1 mm, or the fallback when it reports no or a tiny resolution.
Extended printerFactor(int dotsPerInch)
{
    const Extended factor = Extended(dotsPerInch) / 254;
    return factor < 0.1L ? DefaultFactor : factor;
}

TQRPreviewInterfaceClass& previewClass()
{
    static TQRPreviewInterfaceClass inUse;
    return inUse;
}

} // namespace

TQRPrinter::TQRPrinter(TObject* parentrep)
    : FXFactor(DefaultFactor), FYFactor(DefaultFactor), FPageList(std::make_unique<TQRPageList>())
{
    ownSettings_ = std::make_unique<TPrinterSettings>();
    aPrinterSettings = ownSettings_.get();
    TQRPrinterSettings* reportSettings = nullptr;
    if (auto* report = dynamic_cast<IQRDeviceOwner*>(parentrep)) {
        FParentReport = parentrep;
        reportSettings = report->DeviceSettings();
    }
    if (reportSettings) {
        aPrinterSettings->FUseStandardPrinter = reportSettings->FUseStandardPrinter;
        aPrinterSettings->FmemoryLimit = reportSettings->FMemoryLimit;
    }
    // The print system is asked only when printing or a printer's own value needs it.
    const bool standard = aPrinterSettings->FUseStandardPrinter;
    aPrinterSettings->SetPrinterSource([this, standard] { return makePrinter(standard); });
}

TPrinter* TQRPrinter::makePrinter(bool standard)
{
    if (standard) {
        aPrinter.made_ = Printer();
    } else {
        ownPrinter_ = std::make_unique<TPrinter>();  // starts on the system's default printer
        aPrinter.made_ = ownPrinter_.get();
    }
    FPrinterOK = aPrinter.made_->HasPrinters();
    return aPrinter.made_;
}

TPrinter* TQRDevicePrinter::Get() const
{
    device_->aPrinterSettings->BindPrinter();
    return made_;
}

bool TQRPrinter::PrinterOK() const
{
    aPrinterSettings->BindPrinter();
    return FPrinterOK;
}

TQRPrinter::~TQRPrinter()
{
    *alive_ = false;
    if (FStatus != mpReady)
        Cleanup();
    FCloseControl.reset();
    if (auto* preview = dynamic_cast<IQRPreviewControl*>(FClient))
        preview->QRPrinterFreed();
}

void TQRPrinter::SetPrinterIndex(int Value)
{
    aPrinter->Refresh();
    FPrinterOK = aPrinter->HasPrinters();
    if (!FPrinterOK || aPrinterSettings->FUseStandardPrinter)
        return;
    // A printer removed since the report kept its index: the run goes to the default printer
    // rather than ending.
    if (Value >= aPrinter->Printers().Count())
        Value = -1;
    // Selecting the printer loads its driver's defaults afresh.
    aPrinter->SetPrinterIndex(Value);
    aPrinterSettings->SetPrinter(aPrinter);
}

TCanvas* TQRPrinter::GetPrinterHandle() const
{
    TPrinter* printer = aPrinter.IfMade();
    return printer && printer->Printing() ? printer->Canvas() : nullptr;
}

bool TQRPrinter::GetCompression() const
{
    return FPageList->Compression();
}

void TQRPrinter::SetCompression(bool value)
{
    FPageList->SetCompression(value);
}

// -- Coordinates -----------------------------------------------------------------------------

int TQRPrinter::XPos(Extended x) const
{
    readWaste();
    return QRRound((x - FLeftWaste) * FXFactor);
}

int TQRPrinter::YPos(Extended y) const
{
    readWaste();
    return QRRound((y - FTopWaste) * FYFactor);
}

int TQRPrinter::XSize(Extended w) const
{
    return QRRound(w * FXFactor);
}

int TQRPrinter::YSize(Extended h) const
{
    return QRRound(h * FYFactor);
}

void TQRPrinter::readWaste() const
{
    if (wasteKnown_)
        return;
    FTopWaste = aPrinterSettings->GetTopOffset();
    FLeftWaste = aPrinterSettings->GetLeftOffset();
    wasteKnown_ = true;
}

int TQRPrinter::LeftWaste() const
{
    readWaste();
    return FLeftWaste;
}

int TQRPrinter::TopWaste() const
{
    readWaste();
    return FTopWaste;
}

int TQRPrinter::GetLeftWaste() const
{
    return FDestination == qrdPrinter ? aPrinterSettings->GetLeftOffset() : 0;
}

int TQRPrinter::GetTopWaste() const
{
    return FDestination == qrdPrinter ? aPrinterSettings->GetTopOffset() : 0;
}

int TQRPrinter::PaperWidthValue() const
{
    return GetOrientation() == poLandscape ? aPrinterSettings->GetPaperLength() : aPrinterSettings->GetPaperWidth();
}

int TQRPrinter::PaperLengthValue() const
{
    return GetOrientation() == poLandscape ? aPrinterSettings->GetPaperWidth() : aPrinterSettings->GetPaperLength();
}

Extended TQRPrinter::getCurrentScreenDPI() const
{
    return Extended(Screen()->PixelsPerInch()) / 96;
}

void TQRPrinter::setPrinterFactors()
{
    FXFactor = printerFactor(aPrinter->LogPixelsX());
    FYFactor = printerFactor(aPrinter->LogPixelsY());
}

// -- The run ---------------------------------------------------------------------------------

void TQRPrinter::BeginDoc()
{
    // The state is checked first: a second BeginDoc must not drop the page of a busy run.
    if (FStatus != mpReady)
        throw EQRError(QStringLiteral("QRPrinter not ready"));
    FMetafile.reset();
    FAvailablePages = 0;
    FMasterProgressStart = 0;
    FMasterProgressEnd = 0;
    FCancelled = false;
    if (FDestination == qrdPrinter)
        aPrinterSettings->ApplySettings();
    FTopWaste = GetTopWaste();
    FLeftWaste = GetLeftWaste();
    wasteKnown_ = true;
    FPageNumber = 0;
    FPageCount = 0;
    if (FDestination == qrdMetafile) {
        aStream = std::make_unique<TQRStream>(aPrinterSettings->FmemoryLimit);
        FPageList->SetStream(aStream.get());
        FXFactor = screenFactor();
        FYFactor = screenFactor();
    } else {
        setPrinterFactors();
    }
    messagesRan_ = std::chrono::steady_clock::now();
    FStatus = mpBusy;
}

void TQRPrinter::KeepResponsive()
{
    const auto now = std::chrono::steady_clock::now();
    if (!FClient && !FShowingPreview && now - messagesRan_ < QuietRunMessageInterval)
        return;
    messagesRan_ = now;
    ProcessPendingMessages();
}

bool TQRPrinter::CurrentPageOK() const
{
    return !((FFirstPage > 0 && FPageCount < FFirstPage) || (FLastpage > 0 && FPageCount > FLastpage));
}

void TQRPrinter::NewPage()
{
    if (FStatus != mpBusy)
        throw EQRError(QStringLiteral("Illegal call to NewPage"));
    if (FPageNumber > 0) {
        if (FDestination == qrdMetafile) {
            EndMetafileCanvas();
            FPageList->AddPage(FMetafile.get());
            FMetafile.reset();
        } else if (CurrentPageOK()) {
            EndPrinterCanvas();
        } else {
            EndMetafileCanvas();  // a page outside the range, drawn only to keep numbering right
            FMetafile.reset();
        }
        SetAvailablePages(FAvailablePages + 1);
    }
    ++FPageCount;
    ++FPageNumber;
    if (FDestination == qrdMetafile || !CurrentPageOK())
        CreateMetafileCanvas();
    else
        CreatePrinterCanvas();
}

void TQRPrinter::CreateMetafileCanvas()
{
    FMetafile = std::make_unique<TMetafile>();
    FXFactor = screenFactor();
    FYFactor = screenFactor();
    int width = XSize(PaperWidthValue());
    int height = YSize(PaperLengthValue());
    const auto* report = dynamic_cast<const IQRDeviceReport*>(FParentReport);
    if (report && report->DeviceAdjustsScreenRes()) {
        const double ratio = Screen()->VerticalResolutionRatio();
        width = QRRound(width * Extended(ratio));
        height = QRRound(height * Extended(ratio));
    }
    FMetafile->SetWidth(width);
    FMetafile->SetHeight(height);
    FMetafileCanvas = std::make_unique<TMetafileCanvas>(FMetafile.get());
    FCanvas = FMetafileCanvas.get();
}

void TQRPrinter::EndMetafileCanvas()
{
    FMetafileCanvas.reset();  // completes the picture
    FCanvas = nullptr;
}

void TQRPrinter::CreatePrinterCanvas()
{
    // An open job already moved to its next page when the last one ended.
    if (!aPrinter->Printing()) {
        aPrinter->Title = FTitle;
        try {
            aPrinter->BeginDoc();
        } catch (const EPrinter& e) {
            // The run sees the job did not open (IsPrinting) and cancels; the reason is kept.
            FPrinterError = e.Message;
        }
        IsPrinting = aPrinter->Printing();
    }
    FCanvas = aPrinter->Canvas();
    setPrinterFactors();
}

void TQRPrinter::EndPrinterCanvas()
{
    FCanvas = nullptr;
    if (aPrinter->Printing() && FPageCount != FLastpage)
        aPrinter->NewPage();
}

void TQRPrinter::freeOpenPage()
{
    EndMetafileCanvas();
    FMetafile.reset();
    FCanvas = nullptr;
}

void TQRPrinter::EndDoc()
{
    if (FStatus != mpBusy)
        return;
    if (FDestination == qrdMetafile) {
        if (FMetafile) {
            EndMetafileCanvas();
            FPageList->AddPage(FMetafile.get());
            FMetafile.reset();
        }
    } else {
        freeOpenPage();  // a last page outside the range
        if (aPrinter->Printing())
            aPrinter->EndDoc();
    }
    FStatus = mpFinished;
    SetAvailablePages(FAvailablePages + 1);
    ProcessPendingMessages();
    if (FDestination == qrdMetafile)
        FPageList->Finish();
    else if (FAfterPrintEvent)
        FAfterPrintEvent(this);
}

void TQRPrinter::AbortDoc()
{
    if (FStatus != mpBusy)
        return;
    if (FDestination == qrdPrinter) {
        freeOpenPage();
        if (aPrinter->Printing())
            aPrinter->Abort();
    } else if (FMetafile) {
        EndMetafileCanvas();
        const auto* report = dynamic_cast<const IQRDeviceReport*>(FParentReport);
        if (!report || !report->DeviceExporting())
            FPageList->AddPage(FMetafile.get());
        FMetafile.reset();
    }
    FStatus = mpFinished;
    // The header would otherwise keep the count of 1 written with the first page.
    if (FDestination == qrdMetafile && FPageList->PageCount() > 0)
        FPageList->Finish();
}

void TQRPrinter::Cleanup()
{
    if (FStatus == mpBusy) {
        Cancel();
        // A job this device opened would otherwise stay open on a shared printer object.
        if (FDestination == qrdPrinter && IsPrinting && aPrinter->Printing())
            aPrinter->Abort();
    }
    freeOpenPage();
    FPageList->SetStream(nullptr);
    aStream.reset();
    FPageList->Clear();
    FPageCount = 0;
    FPageNumber = 0;
    FStatus = mpReady;
}

// -- Pages -----------------------------------------------------------------------------------

std::unique_ptr<TMetafile> TQRPrinter::GetPage(int n)
{
    if (FStatus == mpReady || n < 1 || n > FPageCount)
        return nullptr;
    // While busy the page being drawn is not in the list yet.
    if (n > FPageList->PageCount())
        return nullptr;
    return FPageList->GetPage(n);
}

std::unique_ptr<TMetafile> TQRPrinter::GetPageEx(int n, std::unique_ptr<std::vector<THyperlink>>& links)
{
    links.reset();
    if (FStatus == mpReady || n < 1 || n > FPageCount || n > FPageList->PageCount())
        return nullptr;
    return FPageList->GetPageEx(n, links);
}

void TQRPrinter::SetPageNumber(int Value)
{
    if (Value >= 1 && Value <= FPageCount)
        FPageNumber = Value;
}

void TQRPrinter::AddOutline(int Level, const UnicodeString& Caption, const UnicodeString& Target)
{
    if (FStatus == mpBusy)
        FPageList->AddOutline(Level, Caption, FPageNumber, Target);
}

// -- Messages --------------------------------------------------------------------------------

void TQRPrinter::SetProgress(int percent)
{
    FProgress = percent;
    if (FClient && FClient->HandleAllocated())
        PostMessage(FClient, CM_QRPROGRESSUPDATE, static_cast<WPARAM>(percent), 0);
}

void TQRPrinter::SetAvailablePages(int count)
{
    FAvailablePages = count;
    if (FClient && FClient->HandleAllocated())
        PostMessage(FClient, CM_QRPAGEAVAILABLE, static_cast<WPARAM>(count), 0);
}

void TQRPrinter::SetShowingPreview(bool Value)
{
    if (FShowingPreview && !Value) {
        if (FStatus == mpBusy)
            Cancel();
        if (FAfterPreviewEvent)
            FAfterPreviewEvent(this);
    }
    FShowingPreview = Value;
}

void TQRPrinter::ClosePreview(TWinControl*)
{
    SetShowingPreview(false);
    if (leftToPreview_) {
        delete this;
        return;
    }
    if (FMaster)
        SendMessage(FMaster, CM_QRPREVIEWCLOSE, 0, reinterpret_cast<LPARAM>(this));
}

void TQRPrinter::LeaveReport()
{
    // The report may go before the preview closes, or run again into another device: nothing
    // of it is reached from this device afterwards.
    leftToPreview_ = true;
    FParentReport = nullptr;
    FMaster = nullptr;
    FAfterPrintEvent = nullptr;
    FAfterPreviewEvent = nullptr;
    FOnExportToFilterEvent = nullptr;
    FOnPreviewEvent = nullptr;
    FOnPrintSetupEvent = nullptr;
    aPrinterSettings->FOnGetPrinterSettings = nullptr;
    aPrinterSettings->FOnApplyPrinterSettings = nullptr;
}

void TQRPrinter::SetCloseControl(TWinControl* value)
{
    FCloseControl.reset(value);
}

// -- Preview ---------------------------------------------------------------------------------

void TQRPrinter::Preview()
{
    showPreview(false);
}

void TQRPrinter::PreviewModal()
{
    showPreview(true);
}

void TQRPrinter::showPreview(bool modal)
{
    if (FOnPreviewEvent) {
        FOnPreviewEvent(this);
        return;
    }
    if (!previewClass())
        return;
    // The interface object only builds the window; it goes once the window is shown.
    const std::unique_ptr<TQRPreviewInterface> previewInterface = previewClass().Create(nullptr);
    const std::shared_ptr<bool> alive = alive_;
    TWinControl* window = modal ? previewInterface->ShowModal(this) : previewInterface->Show(this);
    // Closing a modal preview tells the report, which frees the device.
    if (*alive)
        FPreviewControl = window;
}

void TQRPrinter::PrintSetup()
{
    if (FOnPrintSetupEvent)
        FOnPrintSetupEvent();
}

void TQRPrinter::ExportToFilter(TQRExportFilter* aFilter)
{
    if (FOnExportToFilterEvent)
        FOnExportToFilterEvent(aFilter);
}

// -- Printing stored pages -------------------------------------------------------------------

TRect TQRPrinter::storedPageTarget() const
{
    const auto* report = dynamic_cast<const IQRDeviceReport*>(FParentReport);
    if (!report)
        return Rect(0, 0, aPrinter->PageWidth(), aPrinter->PageHeight());
    Extended length = 0;
    Extended width = 0;
    report->DevicePageSize(length, width);
    const Extended kx = Extended(aPrinterSettings->GetPixelsPerX()) / 254;
    const Extended ky = Extended(aPrinterSettings->GetPixelsPerY()) / 254;
    const int left = aPrinterSettings->GetLeftOffset();
    const int top = aPrinterSettings->GetTopOffset();
    // The page's corner goes to the sheet's corner, outside the printable area.
    return Rect(-QRRound(left * kx), -QRRound(top * ky), QRRound((width - left) * kx), QRRound((length - top) * ky));
}

void TQRPrinter::Print()
{
    if (FMaster && !FReportLoaded && !GetPrintMetafile() && FStatus == mpFinished) {
        PostMessage(FMaster, CM_QRPRINT, 0, 0);  // the report runs again, straight to the printer
        return;
    }
    // A Print from a message pump while pages are going out would abort the running job.
    if (FStatus != mpFinished || printingStored_)
        return;
    printingStored_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{printingStored_};
    printStoredPages();
}

void TQRPrinter::printStoredPages()
{
    auto* report = dynamic_cast<IQRDeviceReport*>(FParentReport);
    int first = 1;
    int last = FPageCount;
    if (report) {
        FFirstPage = report->DeviceSettings()->FFirstPage;
        FLastpage = report->DeviceSettings()->FLastPage;
        if (FFirstPage != 0)
            first = FFirstPage;
        if (FLastpage != 0)
            last = FLastpage;
    }
    // A range reaching past the stored pages prints those there are.
    first = std::max(first, 1);
    last = std::min(last, int(FPageCount));
    const bool showProgress = report && report->DeviceShowsProgress();
    // A cancel of an earlier printing of these pages must not stop this one.
    FCancelled = false;
    aPrinter->Title = FTitle;
    if (aPrinter->Printing())
        aPrinter->Abort();
    aPrinterSettings->ApplySettings();
    // Raises EPrinter with the reason when there is no printer or the job does not open.
    aPrinter->BeginDoc();

    std::unique_ptr<TForm> progress;
    TWinControl* savedClient = FClient;
    try {
        if (showProgress && QREngineServices().CreateProgressForm) {
            progress = QREngineServices().CreateProgressForm(this);
            if (progress) {
                progress->Show();
                FClient = progress.get();
            }
        }
        const TRect target = storedPageTarget();
        for (int i = first; i <= last; ++i) {
            ProcessPendingMessages();
            if (FCancelled) {
                aPrinter->Abort();
                break;
            }
            if (showProgress)
                SetProgress(QRRound(Extended(i - first + 1) * 100 / (last - first + 1)));
            SetPageNumber(i);
            if (const std::unique_ptr<TMetafile> page = GetPage(i))
                aPrinter->Canvas()->StretchDraw(target, page.get());
            if (i < last)
                aPrinter->NewPage();
        }
        FFirstPage = 0;
        FLastpage = 0;
        if (progress)
            progress->Hide();
        if (report) {
            report->DevicePagesPrinted();
            report->DeviceSettings()->FFirstPage = 0;
            report->DeviceSettings()->FLastPage = 0;
        }
    } catch (...) {
        // A page that cannot be read or drawn ends the job unsent.
        if (aPrinter->Printing())
            aPrinter->Abort();
        FClient = savedClient;
        throw;
    }
    if (aPrinter->Printing())
        aPrinter->EndDoc();
    FClient = savedClient;
}

void TQRPrinter::PrintMetafileDirect(const UnicodeString&, int frompage, int topage)
{
    if (FStatus != mpFinished)
        return;
    frompage = std::max(frompage, 1);
    topage = std::min(topage, int(FPageCount));
    TPrinter* printer = Printer();
    printer->Title = FTitle;
    printer->BeginDoc();
    try {
        const Extended kx = printerFactor(printer->LogPixelsX());
        const Extended ky = printerFactor(printer->LogPixelsY());
        Extended extentX = printer->PageWidth();
        Extended extentY = printer->PageHeight();
        if (GetPaperSize() == TQRPaperSize::Custom) {
            extentX = kx * GetPaperWidth();
            extentY = ky * GetPaperLength();
        }
        const TRect target =
            Rect(QRRound(kx * DPLeftMargin), QRRound(ky * DPTopmargin), QRRound(extentX), QRRound(extentY));
        for (int i = frompage; i <= topage; ++i) {
            if (const std::unique_ptr<TMetafile> page = GetPage(i))
                printer->Canvas()->StretchDraw(target, page.get());
            if (i < topage)
                printer->NewPage();
        }
    } catch (...) {
        if (printer->Printing())
            printer->Abort();
        throw;
    }
    printer->EndDoc();
}

void TQRPrinter::ExportMetafile(const UnicodeString& filename, int frompage, int topage)
{
    if (FStatus != mpFinished)
        return;
    const TQREngineServices& services = QREngineServices();
    const TQRExportFilterClass pdfClass = services.PDFDocumentFilter ? services.PDFDocumentFilter() : TQRExportFilterClass();
    if (!pdfClass || !services.CreatePicture)
        throw EQRError(QStringLiteral("Pages cannot be exported as PDF: the PDF export filter is not installed."));
    frompage = std::max(frompage, 1);
    topage = std::min(topage, int(FPageCount));
    // The extent as printing would use it; without a printer, the paper at 96 pixels per inch.
    Extended kx = DefaultFactor;
    Extended ky = DefaultFactor;
    Extended extentX = DefaultFactor * PaperWidthValue();
    Extended extentY = DefaultFactor * PaperLengthValue();
    if (PrinterOK()) {
        kx = printerFactor(aPrinter->LogPixelsX());
        ky = printerFactor(aPrinter->LogPixelsY());
        extentX = aPrinter->PageWidth();
        extentY = aPrinter->PageHeight();
        if (GetPaperSize() == TQRPaperSize::Custom) {
            extentX = kx * GetPaperWidth();
            extentY = ky * GetPaperLength();
        }
    }
    const std::unique_ptr<TQRExportFilter> filter = pdfClass.Create(filename);
    filter->FOwner = dynamic_cast<TComponent*>(FParentReport);
    // The filter measures the paper in 0.1 mm.
    filter->Start(QRRound(extentX / kx), QRRound(extentY / ky), nullptr);
    for (int i = frompage; i <= topage; ++i) {
        const std::unique_ptr<TMetafile> page = GetPage(i);
        if (!page)
            continue;
        filter->NewPage();
        const std::unique_ptr<TControl> image = services.CreatePicture(page.get());
        filter->AcceptGraphic(QRRound(kx * DPLeftMargin), QRRound(ky * DPTopmargin), image.get());
    }
    filter->Finish();
}

// -- Page files ------------------------------------------------------------------------------

void TQRPrinter::Save(const UnicodeString& filename)
{
    if (FStatus == mpFinished)
        FPageList->SaveToFile(filename);
}

void TQRPrinter::Load(const UnicodeString& filename)
{
    auto pages = std::make_unique<TQRPageList>();
    pages->LoadFromFile(filename);
    takeLoaded(std::move(pages), filename);
}

void TQRPrinter::LoadFromStream(TStream* stream)
{
    auto pages = std::make_unique<TQRPageList>();
    pages->LoadFromStream(stream);
    takeLoaded(std::move(pages), QStringLiteral("stream"));
}

void TQRPrinter::takeLoaded(std::unique_ptr<TQRPageList> pages, const UnicodeString& origin)
{
    // Every picture is read once here, before the pages held are let go: a file with a picture
    // that cannot be read is refused whole and the device keeps what it held, and showing,
    // printing, copying or searching the loaded pages later meets none. The paper comes from the
    // first page.
    // A file without a page (what a run that made none saves) has nothing to show in place of
    // the pages shown.
    if (pages->PageCount() == 0)
        throw EQRPageFileError(QStringLiteral("ページファイル[%1]は、読み込めるページが1枚もないため、読み込めません。").arg(origin));
    std::unique_ptr<TMetafile> first;
    for (int n = 1; n <= pages->PageCount(); ++n) {
        const auto refuse = [&] {
            return EQRPageFileError(QStringLiteral("ページファイル[%1]は、%2ページ目の絵を読めないため、読み込めません。").arg(origin).arg(n));
        };
        std::unique_ptr<TMetafile> page;
        try {
            page = pages->GetPage(n);
        } catch (const EInvalidGraphic&) {
            throw refuse();
        } catch (const EStreamError&) {
            throw refuse();
        }
        if (n == 1)
            first = std::move(page);
    }
    if (FStatus != mpReady)
        Cleanup();
    FPageList = std::move(pages);
    FPageCount = FPageList->PageCount();
    FXFactor = screenFactor();
    FYFactor = screenFactor();
    if (first)
        recognisePaper(*first);
    FStatus = mpFinished;
    FOnPrintSetupEvent = nullptr;
    FOnExportToFilterEvent = nullptr;
    FReportLoaded = true;
    PrintMetafileFromPreview = true;
}

void TQRPrinter::recognisePaper(const TMetafile& firstPage)
{
    // Page and table compared in units of 4 mm. The page is first taken to the nearest whole
    // millimetre: its pixels lose up to half a pixel, which would drop a paper whose side is a
    // multiple of 4 mm (A3, A5) into the unit below. The first size that fits wins, so an A4
    // page stays A4 rather than becoming a later look-alike such as A4Small.
    const int w = static_cast<int>(std::round(firstPage.Width() / FXFactor / 10) / 4);
    const int h = static_cast<int>(std::round(firstPage.Height() / FXFactor / 10) / 4);
    for (int i = static_cast<int>(TQRPaperSize::Letter); i <= static_cast<int>(TQRPaperSize::ESheet); ++i) {
        double widthMM = 0, lengthMM = 0;
        cQRPaperSizeMetrics(static_cast<TQRPaperSize>(i), &widthMM, &lengthMM);
        const int tw = static_cast<int>(widthMM / 4);
        const int tl = static_cast<int>(lengthMM / 4);
        if (w == tw && h == tl) {
            SetPaperSize(static_cast<TQRPaperSize>(i));
            SetOrientation(poPortrait);
            return;
        }
        if (h == tw && w == tl) {
            SetPaperSize(static_cast<TQRPaperSize>(i));
            SetOrientation(poLandscape);
            return;
        }
    }
    SetOrientation(h < w ? poLandscape : poPortrait);
}

// -- Unit functions --------------------------------------------------------------------------

void ReleaseQRPrinter(TQRPrinter* device)
{
    if (device && device->ShowingPreview())
        device->LeaveReport();
    else
        delete device;
}

void RegisterPreviewClass(const TQRPreviewInterfaceClass& aClass)
{
    previewClass() = aClass;
}

const TQRPreviewInterfaceClass& PreviewClassInUse()
{
    return previewClass();
}

int AnsiPos(const UnicodeString& SubStr, const UnicodeString& S)
{
    return SubStr.isEmpty() ? 0 : int(S.indexOf(SubStr)) + 1;
}
