#include "report/core/RororAvu.h"

#include "report/core/QRController.h"
#include "report/core/QREngine.h"
#include "report/core/QRPageInfo.h"
#include "report/expr/QREnvironment.h"

#include "platform/graphics/Metafile.h"
#include "platform/graphics/TextMeasure.h"

#include <algorithm>

int CompPageCount = 0;
int PreviewCurrentPage = 0;
bool CompositeContinuation = false;

UnicodeString UniqueName(TComponent* Owner, const UnicodeString& Base)
{
    for (int n = 1;; ++n) {
        const UnicodeString name = Base + QString::number(n);
        if (!Owner || !Owner->FindComponent(name))
            return name;
    }
}

// -- Construction ----------------------------------------------------------------------------

TCustomRororAvu::TCustomRororAvu(TComponent* owner) : TQRBasePanel(owner)
{
    FController = new TQRCustomController(this);
    FController->SetParentReport(this);
    FController->SetSelfCheck(this);
    FPageLinkInfoList = new TQRPageInfoList;
    FEnvironment = new TQREvEnvironment;
    FEnvironment->AddFunction(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
    FEnvironment->AddFunction(QStringLiteral("COLUMNNUMBER"), QStringLiteral("0"));
    FEnvironment->AddFunction(QStringLiteral("REPORTTITLE"), QStringLiteral("''"));
    FDescription = new TStringList;
    FBands = new TRororAvuBands(this);
    FPrinterSettings = new TRororAvuPrinterSettings;
    FUserPrinterSettings = new TRororAvuPrinterSettings;
    FPage = new TQRPage(this);
    FPage->SetParentReport(this);
    SetColor(clWhite);
    // The default printer's paper, once the page is read: a report whose paper is set first never
    // waits on the print system.
    FPage->SetPaperFromDefaultPrinter();
    // Outside a Japanese system the report writes in Arial 10.
    if (PRIMARYLANGID(QREngineStarted() ? QRSystemLocale : GetSystemDefaultLCID()) != LANG_JAPANESE) {
        Font()->SetName(QStringLiteral("Arial"));
        Font()->SetSize(10);
    }
    PrintMetafileFromPreview = false;
    NewCurrentLinkPage();
}

TCustomRororAvu::~TCustomRororAvu()
{
    waitForWorkerRuns();
    BeginDestruction();
    FBandList.clear();
    BandRegList.clear();
    // Bands and controls placed on the report go first, while the report can still answer them.
    while (ControlCount() > 0)
        delete Controls(ControlCount() - 1);
    // The device of the last run goes with the report, or is left to the preview that still
    // shows its pages (the preview's closing frees it then).
    ReleaseQRPrinter(FQRPrinter);
    FQRPrinter = nullptr;
    delete FEnvironment;
    delete FDescription;
    delete FPrinterSettings;
    delete FUserPrinterSettings;
    delete FPage;
    FPage = nullptr;
    delete FBands;
    if (!FPageLinkInfoList->Contains(currLinkPage))
        delete currLinkPage;
    delete FPageLinkInfoList;
    delete FController;
    delete FPreviewController;
}

TRororAvu::TRororAvu(TComponent* owner) : TCustomRororAvu(owner)
{
    auto* controller = new TQRController(this);
    controller->SetParentReport(this);
    controller->SetSelfCheck(this);
    SetController(controller);
}

void TCustomRororAvu::SetController(TQRCustomController* Value)
{
    if (Value == FController)
        return;
    delete FController;
    FController = Value;
}

void TCustomRororAvu::SetDescription(const TStrings* Value)
{
    if (Value)
        FDescription->Assign(*Value);
    else
        FDescription->Clear();
}

void TCustomRororAvu::NewCurrentLinkPage()
{
    if (currLinkPage && !FPageLinkInfoList->Contains(currLinkPage))
        delete currLinkPage;
    currLinkPage = new TQRLinkPage;
}

void TCustomRororAvu::InitialisePageLinks()
{
    // The list frees the pages it holds, the current one among them when it was appended.
    if (FPageLinkInfoList->Contains(currLinkPage))
        currLinkPage = nullptr;
    FPageLinkInfoList->Initialise();
    NewCurrentLinkPage();
}

void TCustomRororAvu::SetPreviewController(TQRPreviewController* Value)
{
    if (FPreviewController)
        RemoveFreeNotification(FPreviewController);
    FPreviewController = Value;
    if (Value)
        FreeNotification(Value);
}

void TCustomRororAvu::Notification(TComponent* component, TOperation operation)
{
    TQRBasePanel::Notification(component, operation);
    if (operation == opRemove && component == FPreviewController)
        FPreviewController = nullptr;
}

bool TCustomRororAvu::PrintIfEmpty() const
{
    return FController->PrintIfEmpty();
}

void TCustomRororAvu::SetPrintIfEmpty(bool Value)
{
    FController->SetPrintIfEmpty(Value);
}

void TCustomRororAvu::AddNotifyClient(TQRPrintable* Value)
{
    FController->AddNotifyClient(Value);
}

int TCustomRororAvu::GetRecordNumber() const
{
    const auto* controller = dynamic_cast<const TQRController*>(FController);
    return controller ? controller->DetailNumber() : 0;
}

void TCustomRororAvu::DevicePageSize(Extended& length, Extended& width) const
{
    const TQRUnit units = FPage->GetUnits();
    FPage->SetUnits(TQRUnit::Native);
    length = FPage->Length();
    width = FPage->Width();
    FPage->SetUnits(units);
}

void TCustomRororAvu::DevicePagesPrinted()
{
    if (AfterPrint)
        AfterPrint(this);
}

// -- Bands -----------------------------------------------------------------------------------

TQRBand* TCustomRororAvu::CreateBand(TQRBandType BandType)
{
    TComponent* owner = Owner() ? Owner() : this;
    auto* band = new TQRBand(owner);
    band->SetParent(this);
    band->SetBandType(BandType);
    band->SetName(UniqueName(owner, band->BandComponentName()));
    return band;
}

void TCustomRororAvu::AddBand(TQRCustomBand* Band)
{
    if (std::find(FBandList.begin(), FBandList.end(), Band) == FBandList.end())
        FBandList.push_back(Band);
    RebuildBandList();
    SetBandValues();
}

void TCustomRororAvu::RemoveBand(TQRCustomBand* Band)
{
    if (Destroying())
        return;
    FBandList.erase(std::remove(FBandList.begin(), FBandList.end(), Band), FBandList.end());
    BandRegList.erase(std::remove(BandRegList.begin(), BandRegList.end(), Band), BandRegList.end());
    RebuildBandList();
    // A controller may still name the band (a header being freed): it stays off the list.
    FBandList.erase(std::remove(FBandList.begin(), FBandList.end(), Band), FBandList.end());
    SetBandValues();
}

void TCustomRororAvu::RegisterBand(TQRCustomBand* Band)
{
    if (!Band || Band->Destroying() || std::find(BandRegList.begin(), BandRegList.end(), Band) != BandRegList.end())
        return;
    BandRegList.push_back(Band);
    // Then its child bands, in chain order; a band of the list whose parent band is the last
    // one registered.
    TQRCustomBand* last = Band;
    for (bool found = true; found;) {
        found = false;
        for (TQRCustomBand* candidate : FBandList) {
            auto* child = dynamic_cast<TQRChildBand*>(candidate);
            if (child && child->BandType() == rbChild && child->ParentBand() == last && !child->Destroying() &&
                std::find(BandRegList.begin(), BandRegList.end(), child) == BandRegList.end()) {
                BandRegList.push_back(child);
                last = child;
                found = true;
                break;
            }
        }
    }
}

void TCustomRororAvu::RebuildBandList()
{
    if (!Loading()) {
        SetControllerBands();
        FController->BuildTree();
        BandRegList.clear();
        const auto registerType = [this](TQRBandType type) {
            for (TQRCustomBand* band : FBandList) {
                if (band->BandType() == type)
                    RegisterBand(band);
            }
        };
        registerType(rbPageHeader);
        if (FBands->TitleBand())
            registerType(rbTitle);
        registerType(rbColumnHeader);
        FController->RegisterBands();
        registerType(rbPageFooter);
        for (TQRCustomBand* band : FBandList)
            RegisterBand(band);
        FBandList = BandRegList;
        BandRegList.clear();
    }
    if (!FBandList.empty()) {
        for (int i = 0; i < FRotateBands; ++i)
            std::rotate(FBandList.begin(), FBandList.begin() + 1, FBandList.end());
    }
}

namespace {

// The type that decides a band's width: a child band's is that of its first parent that is
// not a child band.
TQRBandType layoutType(const TQRCustomBand* band)
{
    for (const TQRCustomBand* b = band; b;) {
        const auto* child = dynamic_cast<const TQRChildBand*>(b);
        if (!child || b->BandType() != rbChild)
            return b->BandType();
        b = child->ParentBand();
    }
    return rbChild;
}

} // namespace

void TCustomRororAvu::SetBandValues()
{
    // While a run is under way the bands' sizes change for one print at a time (a summary
    // takes one column's width, a band its stretched height); the design layout waits for the
    // run's end.
    if (!FPage || FBandList.empty() || Loading() || Destroying() || !FAvailable)
        return;
    FPage->SetPixels();
    int y = QRRound(FPage->TopMargin());
    const int columns = std::max(1, FPage->Columns());
    const int columnWidth = (Width() - QRRound(FPage->LeftMargin() + FPage->RightMargin()) -
                             QRRound(FPage->ColumnSpace()) * (columns - 1)) /
                            columns;
    const int fullWidth = Width() - QRRound(FPage->LeftMargin() + FPage->RightMargin());
    for (TQRCustomBand* band : FBandList) {
        if (band->Destroying())
            continue;
        band->FParentUpdating = true;
        const int left = QRRound(FPage->LeftMargin());
        const int top = FHideBands ? QRRound(FPage->Length()) : y;
        const TQRBandType type = layoutType(band);
        const bool full = type == rbTitle || type == rbPageHeader || type == rbPageFooter || type == rbSummary ||
                          type == rbOverlay ||
                          ((type == rbGroupHeader || type == rbGroupFooter) &&
                           FPage->PrintOrder() == TQRPrintOrder::RowByRow);
        band->TQRBasePanel::SetBounds(left, top, band->Width(), band->Height());
        const TQRUnit bandUnits = band->Size()->GetUnits();
        band->Size()->SetUnits(TQRUnit::Pixels);
        band->Size()->SetValue(TQRBandValue::Width, full ? fullWidth : columnWidth);
        band->Size()->SetUnits(bandUnits);
        y += band->Height();
        band->FParentUpdating = false;
    }
    FPage->RestoreUnit();
}

void TCustomRororAvu::Modify()
{
    if (FModified)
        return;
    FModified = true;
    FPreviewPage.reset();
    Invalidate();
}

// -- Units, zoom, bounds ---------------------------------------------------------------------

void TCustomRororAvu::SetUnits(TQRUnit Value)
{
    FPage->SetUnits(Value);
    for (TQRCustomBand* band : FBandList)
        band->SetUnits(Value);
    for (int i = 0; i < ControlCount(); ++i) {
        if (auto* printable = dynamic_cast<TQRPrintable*>(Controls(i)))
            printable->Size()->SetUnits(Value);
    }
}

void TCustomRororAvu::SetZoom(int Value)
{
    if (Value < 1 || Value > 300)
        return;
    TQRBasePanel::SetZoom(Value);
    FPage->SetZoom(Value);
    FPage->FixZoom();
    SetBandValues();
}

void TCustomRororAvu::SetBounds(int left, int top, int width, int height)
{
    const bool resized = width != Width() || height != Height();
    TQRBasePanel::SetBounds(left, top, width, height);
    if (resized && FPage && !FPage->ParentUpdating() && FPage->GetPaperSize() == TQRPaperSize::Custom) {
        FPage->SetPixels();
        FPage->SetValue(TQRPageValue::Width, width);
        FPage->SetValue(TQRPageValue::Length, height);
        FPage->RestoreUnit();
    }
    SetBandValues();
}

void TCustomRororAvu::SetHideBands(bool Value)
{
    if (Value == FHideBands)
        return;
    FHideBands = Value;
    SetBandValues();
}

void TCustomRororAvu::SetRotateBands(int Value)
{
    if (Value == FRotateBands)
        return;
    FRotateBands = Value;
    RebuildBandList();
    SetBandValues();
}

void TCustomRororAvu::Loaded()
{
    TQRBasePanel::Loaded();
    RebuildBandList();
    SetBandValues();
}

namespace {

// The measure a fresh screen canvas would take `font` in, without a canvas, pen, brush and font
// made and freed for each line measured. The copy is this thread's own, as is the measure it
// finds: a run may be on a worker thread while the same controls paint on the screen's.
TFontMeasure& screenMeasure(const TFont* font)
{
    thread_local TFont screen;
    screen.Assign(font);
    return screen.Measure();
}

} // namespace

int TCustomRororAvu::TextWidth(TFont* Font, const UnicodeString& Text) const
{
    return screenMeasure(Font).Width(Text) + 1;
}

int TCustomRororAvu::TextHeight(TFont* Font, const UnicodeString&) const
{
    return screenMeasure(Font).Metrics().height();
}

// -- The report's controller -----------------------------------------------------------------

void TRororAvu::SetControllerBands()
{
    if (auto* controller = dynamic_cast<TQRController*>(Controller())) {
        controller->SetHeader(Bands()->TitleBand());
        controller->SetDetail(Bands()->DetailBand());
        controller->SetFooter(Bands()->SummaryBand());
    }
}

void TRororAvu::Execute()
{
    SetControllerBands();
    if (auto* controller = dynamic_cast<TQRController*>(Controller()))
        controller->OnNeedData = OnNeedData;
    Controller()->Execute();
}

TDataSet* TRororAvu::DataSet() const
{
    const auto* controller = dynamic_cast<const TQRController*>(Controller());
    return controller ? controller->DataSet() : nullptr;
}

void TRororAvu::SetDataSet(TDataSet* Value)
{
    if (auto* controller = dynamic_cast<TQRController*>(Controller()))
        controller->SetDataSet(Value);
}

int TRororAvu::GetRecordCount()
{
    TDataSet* data = DataSet();
    if (!data || !data->Active())
        return 1;
    if (replaceRecordcount > 0)
        return replaceRecordcount;
    try {
        if (usePassiveRecordCount)
            return data->RecordCount();
        // Asked during a run (a detail count on a page), the data set must stay on the record
        // being printed, or the record loop would start again.
        const QVariant place = data->GetBookmark();
        data->Last();
        const int count = data->RecordCount();
        if (place.isValid())
            data->GotoBookmark(place);
        else
            data->First();
        return count;
    } catch (...) {
        // A data set that cannot count is counted as one record, as a missing one is.
        return 1;
    }
}
