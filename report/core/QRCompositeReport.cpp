/*
 * Runs a list of member reports into one device as a single document. Print, Prepare, Preview and
 * ExportToFilter set up FQRPrinter, and runMembers then carries position, column and page count
 * from one member to the next. Print, Preview and the export put the earlier device back when they
 * end, while Prepare keeps the new one. FGenerating marks a run in progress: it turns away a
 * nested start and makes a closing preview cancel the current member instead of deleting the
 * device. A hidden window turns the device's messages into calls on the composite.
 */
#include "report/core/QRCompositeReport.h"

#include "report/core/QRExportServices.h"
#include "report/core/QRRunCleanup.h"

#include "platform/gui/Application.h"
#include "platform/gui/Forms.h"
#include "platform/gui/PostedMessages.h"

int CompositePrinterIndex = -999;

// -- The message window ----------------------------------------------------------------------

TQRCompositeWinControl::TQRCompositeWinControl(TQRCompositeReport* parentReport)
    : TWinControl(nullptr, TWindowOnDemand{}), ParentReport(parentReport)
{
    SetVisible(false);
}

TQRCompositeWinControl::~TQRCompositeWinControl()
{
    // The window can be freed before the composite, for example with its parent window, so it
    // clears the composite's pointer to it. When the composite goes first, its destructor nulls
    // ParentReport and this step is skipped.
    if (ParentReport)
        ParentReport->aWinControl = nullptr;
}

void TQRCompositeWinControl::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_QRPREVIEWCLOSE && ParentReport)
        ParentReport->CMPreviewClose();
    else if (Message.Msg == CM_QRPRINT && ParentReport)
        ParentReport->CMPrint();
    else
        TWinControl::WndProc(Message);
}

// -- The composite report --------------------------------------------------------------------

TQRCompositeReport::TQRCompositeReport(TComponent* owner)
    : TComponent(owner), aWinControl(new TQRCompositeWinControl(this))
{
}

TQRCompositeReport::~TQRCompositeReport()
{
    // The members are not owned, so only their back pointers are cleared, and only where they
    // still name this composite: a member may have joined another one since.
    for (TCustomRororAvu* member : FReports) {
        if (member->ParentComposite == this)
            member->ParentComposite = nullptr;
    }
    delete FQRPrinter;
    if (aWinControl) {
        aWinControl->ParentReport = nullptr;
        delete aWinControl;
    }
}

// Fills the list afresh through OnAddReports, so the members can differ from run to run. Without a
// handler, or with one that adds nothing, the result is false. Print and Preview reach this twice,
// once directly and once through CreateComposite, so the handler is called twice for one run.
bool TQRCompositeReport::buildMemberList()
{
    FReports.clear();
    // An owner that is not a window control casts to null, which leaves the hidden window without
    // a parent.
    if (aWinControl)
        aWinControl->SetParent(dynamic_cast<TWinControl*>(Owner()));
    if (OnAddReports)
        OnAddReports(this);
    for (TCustomRororAvu* member : FReports)
        member->ParentComposite = this;
    return !FReports.empty();
}

void TQRCompositeReport::SetPrinterValues()
{
    TQRPrinter* device = FQRPrinter;
    const TQRPrinterSettings& s = FPrinterSettings;
    // A negative index means that no printer was chosen, and the device stays on the one it has.
    if (s.FPrinterIndex >= 0 && s.FPrinterIndex != device->GetPrinterIndex())
        device->SetPrinterIndex(s.FPrinterIndex);
    device->SetPaperSize(s.FPaperSize);
    device->SetOrientation(s.FOrientation);
    device->SetCopies(s.FCopies);
    device->SetBin(s.FOutputBin);
    device->SetFirstPage(s.FFirstPage);
    device->SetLastPage(s.FLastPage);
    device->SetTitle(s.FTitle);
    device->SetUseStandardPrinter(s.FUseStandardPrinter);
    device->SetPrintMetafile(s.FPrintMetafile);
    device->SetUseCustomBinCode(s.FUseCustomBinCode);
    device->SetCustomBinCode(s.FCustomBinCode);
    device->SetUseCustomPaperCode(s.FUseCustomPaperCode);
    device->SetCustomPaperCode(s.FCustomPaperCode);
    device->SetExtendedDuplex(s.FExtendedDuplex);
    device->SetDuplex(s.FDuplex);
    device->SetPrintQuality(s.FPrintQuality);
    device->SetCollate(s.FCollate);
    device->SetColorOption(s.FColorOption);
}

bool TQRCompositeReport::runMembers(const std::function<void(TCustomRororAvu*)>& prepareMember,
                                    const std::function<void(TCustomRororAvu*)>& runMember)
{
    // FReports must not be empty here. The units are switched to native before the page length is
    // read, so y is in native units. It starts at the full length, the end of a page, so the first
    // member finds no room left above it to continue in.
    TCustomRororAvu* first = FReports.front();
    first->SetUnits(TQRUnit::Native);
    int y = QRRound(first->Page()->Length());
    int column = first->Page()->Columns();
    int pages = 0;
    FGenerating = true;
    // The guard also covers the early return for a cancelled member and an exception. If
    // FGenerating stayed set, later calls to Print, Preview, Prepare and ExportToFilter would
    // return without doing anything.
    RunCleanup generated([this] {
        FGenerating = false;
        aReport = nullptr;
    });
    for (size_t i = 0; i < FReports.size(); ++i) {
        TCustomRororAvu* member = FReports[i];
        aReport = member;
        FCurrReport = int(i);
        prepareMember(member);
        // These are set after prepareMember, so the carried values win over whatever preparing the
        // member left there.
        member->SetCurrentY(y);
        member->SetPageCount(pages);
        member->SetCurrentColumn(column);
        // Moving the position to the end of the paper leaves no room on the shared page, which is
        // how the member comes to start on a new one.
        if (member->StartNewPageInComposite)
            member->SetCurrentY(FQRPrinter->GetPaperLength());
        // The last member carries tag 999 while it runs. Its own tag is read first and comes back
        // when the inner block ends, so OnStartReport and AfterPrint both still see 999.
        const int tag = member->Tag();
        if (i + 1 == FReports.size())
            member->SetTag(999);
        if (OnStartReport)
            OnStartReport(this, member, int(i));
        {
            RunCleanup tagBack([member, tag] { member->SetTag(tag); });
            runMember(member);
            if (member->AfterPrint)
                member->AfterPrint(member);
        }
        // A cancelled member ends the whole run: OnFinished is not called for it and the members
        // after it do not start.
        if (member->Cancelled())
            return true;
        // Here the sender is the member. The composite fires the same event again with itself as
        // sender when the run is over, so a handler must tell the two apart by the sender.
        if (OnFinished)
            OnFinished(member);
        // A member that stops at y 500 in column 2 on page 3 hands on exactly that: the next one
        // is given y 500, column 2 and page count 3.
        column = member->CurrentColumn();
        pages = member->PageCount();
        y = member->CurrentY();
    }
    return false;
}

// Makes the pages on FQRPrinter, which the caller must have set. With no device or no members
// nothing is printed and FPagecount keeps its old value, but OnFinished is still called.
void TQRCompositeReport::CreateComposite()
{
    if (buildMemberList() && FQRPrinter) {
        SetPrinterValues();
        FQRPrinter->BeginDoc();
        CompPageCount = 0;
        // Each member prints on the composite's device; the device it held comes back after.
        std::vector<TQRPrinter*> memberDevices;
        const bool cancelled = runMembers(
            [&](TCustomRororAvu* member) {
                member->ClearExportFilter();
                // One entry is added just before each member runs, so back() in the run step below
                // is the device of that same member.
                memberDevices.push_back(member->QRPrinter());
                member->SetQRPrinter(FQRPrinter);
            },
            [&](TCustomRororAvu* member) {
                // The member gets its device back even if CreateReport throws. Otherwise it would
                // go on pointing at a device that the composite deletes.
                RunCleanup deviceBack([&] { member->SetQRPrinter(memberDevices.back()); });
                member->CreateReport(true);
            });
        if (cancelled) {
            // A cancelled run leaves FQRPrinter null, so callers must test the pointer after this
            // method returns before they use the device.
            delete FQRPrinter;
            FQRPrinter = nullptr;
        } else {
            FQRPrinter->EndDoc();
        }
        FPagecount = CompPageCount;
    }
    if (OnFinished)
        OnFinished(this);
}

// Builds an ownerless report for the device of a print or preview to belong to. Page and preview
// sizes come from the first member, so the list must not be empty, while the page range comes from
// the composite's own settings.
std::unique_ptr<TRororAvu> TQRCompositeReport::auxiliaryReport()
{
    TCustomRororAvu* first = FReports.front();
    auto report = std::make_unique<TRororAvu>(nullptr);
    report->Page()->SetOrientation(first->Page()->Orientation());
    report->Page()->SetPaperSize(first->Page()->GetPaperSize());
    report->SetPreviewWidth(first->PreviewWidth());
    report->SetPreviewHeight(first->PreviewHeight());
    report->PrinterSettings()->SetOrientation(first->PrinterSettings()->Orientation());
    report->PrinterSettings()->FFirstPage = FPrinterSettings.FFirstPage;
    report->PrinterSettings()->FLastPage = FPrinterSettings.FLastPage;
    return report;
}

void TQRCompositeReport::Print()
{
    if (FGenerating)
        return;
    TQRPrinter* remembered = FQRPrinter;
    if (!buildMemberList())
        return;
    // Declared before the Restore object below and therefore destroyed after it, so the device is
    // deleted while the report it was made on still exists.
    const std::unique_ptr<TRororAvu> aux = auxiliaryReport();
    TCustomRororAvu* first = FReports.front();
    FQRPrinter = new TQRPrinter(aux.get());
    // Puts the earlier device, such as one kept by Prepare, back on each way out from here, errors
    // included. After a cancelled run FQRPrinter is already null and the delete does nothing.
    struct Restore {
        TQRCompositeReport* composite;
        TQRPrinter* remembered;
        ~Restore()
        {
            delete composite->FQRPrinter;
            composite->FQRPrinter = remembered;
        }
    } restore{this, remembered};
    if (!FQRPrinter->PrinterOK()) {
        ShowExceptionMessage(NoPrinterMessage());
        return;
    }
    FQRPrinter->SetOrientation(first->Page()->Orientation());
    FQRPrinter->SetTitle(ReportTitle);
    FQRPrinter->SetFirstPage(FPrinterSettings.FFirstPage);
    FQRPrinter->SetLastPage(FPrinterSettings.FLastPage);
    // The first member's page decides paper and orientation for the whole document. They must go
    // into the settings too, because CreateComposite copies the settings onto the device and would
    // overwrite values set on the device alone.
    FPrinterSettings.FOrientation = first->Page()->Orientation();
    FPrinterSettings.FPaperSize = first->Page()->GetPaperSize();
    FPrinterSettings.FTitle = ReportTitle;
    FQRPrinter->SetDestination(qrdPrinter);
    CreateComposite();
    if (FQRPrinter && !FQRPrinter->PrinterError().isEmpty())
        ShowExceptionMessage(FQRPrinter->PrinterError());
}

void TQRCompositeReport::Prepare()
{
    if (FGenerating)
        return;
    // The pages of an earlier run go before the new run starts, so they are lost even if this one
    // fails or is cancelled.
    delete FQRPrinter;
    FQRPrinter = new TQRPrinter(this);
    try {
        CreateComposite();
    } catch (...) {
        // No device of a failed run is kept.
        delete FQRPrinter;
        FQRPrinter = nullptr;
        throw;
    }
    // Both tests are needed: a cancelled run leaves no device, and front() must not be read on an
    // empty list.
    if (FQRPrinter && !FReports.empty())
        FQRPrinter->SetParentReport(FReports.front());
}

void TQRCompositeReport::Preview()
{
    if (FGenerating)
        return;
    TQRPrinter* remembered = FQRPrinter;
    if (!buildMemberList())
        return;
    const std::unique_ptr<TRororAvu> aux = auxiliaryReport();
    TCustomRororAvu* first = FReports.front();
    aux->PrevFormStyle = first->PrevFormStyle;
    aux->PreviewInitialState = first->PreviewInitialState;
    aux->PrevInitialZoom = first->PrevInitialZoom;
    aux->PrevShowThumbs = first->PrevShowThumbs;
    aux->PreviewLeft = first->PreviewLeft;
    aux->PreviewTop = first->PreviewTop;
    aux->PreviewDefaultSaveType = first->PreviewDefaultSaveType;
    aux->PrevShowSearch = first->PrevShowSearch;
    aux->ReportTitle = first->ReportTitle;
    aux->ParentComposite = this;
    TQRPrinter* device = new TQRPrinter(aux.get());
    FQRPrinter = device;
    device->SetOrientation(first->Page()->Orientation());
    device->FOnPrintSetupEvent = [this] { PrinterSetup(); };
    // Messages from the device go to the hidden window, whose WndProc turns them into
    // CMPreviewClose and CMPrint.
    device->SetMaster(aWinControl);
    device->SetFirstPage(FPrinterSettings.FFirstPage);
    device->SetLastPage(FPrinterSettings.FLastPage);
    if (first->OnPreview)
        device->FOnPreviewEvent = first->OnPreview;
    if (OnCompositePreview)
        OnCompositePreview(this, this, int(FReports.size()));
    device->FOnExportToFilterEvent = [this](TQRExportFilter* filter) { ExportToFilter(filter); };
    // The preview opens before any page is made, so the user can close it or ask to print while
    // CreateComposite is still running. FGenerating then makes a close cancel the member and a
    // print request do nothing.
    device->Preview();
    try {
        CreateComposite();
    } catch (...) {
        // The preview closes, the device goes, and the error is shown, never silently.
        if (auto* window = dynamic_cast<TForm*>(device->PreviewControl()))
            window->Close();
        // Closing the window may already have led to CMPreviewClose, which deletes the device and
        // nulls FQRPrinter. The comparison prevents a second delete.
        if (FQRPrinter == device) {
            device->SetShowingPreview(false);
            delete device;
        }
        FQRPrinter = remembered;
        HandleCurrentException(this);
        return;
    }
    // After a cancelled run the device is already gone and FQRPrinter is null. Comparing the
    // pointers does not touch the deleted object.
    if (FQRPrinter == device)
        device->SetReportLoaded(true);
    // Preview must not return while the window is up, because aux and the device live only as long
    // as this call. The pointer is compared first, so a device deleted by CMPreviewClose is not
    // asked for its state. Closing the preview or ending the application also stops the wait.
    WaitForMessagesWhile([this, device] {
        return FQRPrinter == device && device->ShowingPreview() && !(Application && Application->Terminated());
    });
    if (FQRPrinter == device) {
        delete device;
    }
    FQRPrinter = remembered;
}

void TQRCompositeReport::CMPreviewClose()
{
    // During a run the current member is still printing on the device, so deleting it here would
    // pull it away mid-page. The member is only cancelled, and the device is deleted once
    // runMembers has returned.
    if (FGenerating) {
        if (aReport)
            aReport->Cancel();
        return;
    }
    if (FQRPrinter && FQRPrinter->ShowingPreview())
        FQRPrinter->SetShowingPreview(false);
    delete FQRPrinter;
    FQRPrinter = nullptr;
}

void TQRCompositeReport::PreviewXML()
{
    if (!QRExportServices().CreateXDocument) {
        ShowExceptionMessage(QStringLiteral("The XML report viewer is not available."));
        return;
    }
    TComponent* component = QRExportServices().CreateXDocument(this);
    IQRXDocument* document = dynamic_cast<IQRXDocument*>(component);
    // The new component is deleted both when it is of the wrong kind and when there are no members
    // to show. If none was created, deleting null does nothing.
    if (!document || !buildMemberList()) {
        delete component;
        return;
    }
    TCustomRororAvu* first = FReports.front();
    document->FShowthumbs = first->PrevShowThumbs;
    document->FShowSearch = first->PrevShowSearch;
    document->FInitwidth = first->PreviewWidth();
    document->FInitHeight = first->PreviewHeight();
    document->FInitTop = first->PreviewTop;
    document->FInitLeft = first->PreviewLeft;
    document->FInitZoom = first->Zoom();
    document->FInitZoomState = first->PrevInitialZoom;
    document->FInitWindowState = first->PreviewInitialState;
    document->ViewCompositeReport(this);
}

void TQRCompositeReport::ExportToFilter(TQRExportFilter* Filter)
{
    if (FGenerating || !Filter)
        return;
    TQRPrinter* remembered = FQRPrinter;
    FQRPrinter = new TQRPrinter(this);
    FQRPrinter->SetDestination(qrdPrinter);
    FExporting = true;
    FExportFilter = Filter;
    // From here on each way out deletes the export's device, restores the earlier one and fires
    // OnFinished, even when the list turns out to be empty and nothing was exported.
    struct Restore {
        TQRCompositeReport* composite;
        TQRPrinter* remembered;
        ~Restore()
        {
            delete composite->FQRPrinter;
            composite->FQRPrinter = remembered;
            composite->FGenerating = false;
            composite->FExporting = false;
            composite->aReport = nullptr;
            if (composite->OnFinished)
                composite->OnFinished(composite);
        }
    } restore{this, remembered};
    if (FPrinterSettings.FPrinterIndex >= 0 && FPrinterSettings.FPrinterIndex != FQRPrinter->GetPrinterIndex())
        FQRPrinter->SetPrinterIndex(FPrinterSettings.FPrinterIndex);
    if (!buildMemberList())
        return;
    SetPrinterValues();
    FQRPrinter->SetDestination(qrdMetafile);
    FQRPrinter->BeginDoc();
    // The first page is opened here for all the members, before any of them runs.
    FQRPrinter->NewPage();
    const bool cancelled = runMembers(
        [this](TCustomRororAvu* member) {
            member->SetZoom(100);
            FQRPrinter->SetParentReport(member);
            // The left margin is cut to a whole number, not rounded: 12.9 becomes 12.
            member->SetCurrentX(static_cast<int>(std::trunc(member->Page()->LeftMargin())));
        },
        [this, Filter](TCustomRororAvu* member) { member->ExportComposite(Filter, FQRPrinter); });
    if (cancelled) {
        // The pointer is nulled after the delete because Restore deletes FQRPrinter again on the
        // way out.
        delete FQRPrinter;
        FQRPrinter = nullptr;
    } else {
        FQRPrinter->EndDoc();
    }
}
