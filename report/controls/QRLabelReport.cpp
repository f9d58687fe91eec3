#include "report/controls/QRLabelReport.h"

#include "report/controls/QRPBands.h"
#include "report/core/QRController.h"
#include "report/core/QRRunCleanup.h"

#include "platform/gui/Screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <thread>
#include <utility>

namespace {

// A band's height or width in the page's units. The band's holder may be in another unit (a
// band made after the report changed units keeps the default one).
Extended bandValue(const TQRPage* page, TQRCustomBand* band, TQRBandValue index)
{
    if (!band)
        return 0;
    const TQRBandSize* size = band->Size();
    if (size->GetUnits() == page->GetUnits())
        return size->GetValue(index);
    const bool horizontal = index == TQRBandValue::Width;
    const Extended native = size->SaveUnit(size->GetValue(index), size->GetUnits(), horizontal);
    return page->LoadUnit(native, page->GetUnits(), horizontal);
}

// Sets a band's height or width given in the page's units.
void setBandValue(const TQRPage* page, TQRCustomBand* band, TQRBandValue index, Extended value)
{
    if (!band)
        return;
    TQRBandSize* size = band->Size();
    if (size->GetUnits() != page->GetUnits()) {
        const bool horizontal = index == TQRBandValue::Width;
        value = size->LoadUnit(page->SaveUnit(value, page->GetUnits(), horizontal), size->GetUnits(), horizontal);
    }
    size->SetValue(index, value);
}

} // namespace

// -- TQRLabelSetup ---------------------------------------------------------------------------

TQRLabelSetup::TQRLabelSetup(TCustomRororAvu* AParent) : FParent(AParent)
{
    SetParentReport(AParent);
}

TQRUnit TQRLabelSetup::GetUnits() const
{
    return FParent ? FParent->Units() : TQRUnitBase::GetUnits();
}

TQRCustomBand* TQRLabelSetup::detailBand() const
{
    return FParent ? FParent->Bands()->DetailBand() : nullptr;
}

Extended TQRLabelSetup::GetValue(int Index) const
{
    if (!FParent)
        return 0;
    const TQRPage* page = FParent->Page();
    TQRCustomBand* detail = detailBand();
    switch (Index) {
    case 0:
        return page->TopMargin();
    case 1:
        return page->LeftMargin();
    case 2: {
        Extended pitch = bandValue(page, detail, TQRBandValue::Length);
        if (detail && detail->ChildBand())
            pitch += bandValue(page, detail->ChildBand(), TQRBandValue::Length);
        return pitch;
    }
    case 3:
        return bandValue(page, detail, TQRBandValue::Width);
    case 4:
        return bandValue(page, detail, TQRBandValue::Length);
    case 5:
        return LabelWidth() + page->ColumnSpace();
    default:
        return 0;
    }
}

void TQRLabelSetup::SetValue(int Index, Extended Value)
{
    if (!FParent)
        return;
    TQRPage* page = FParent->Page();
    TQRCustomBand* detail = detailBand();
    switch (Index) {
    case 0:
        page->SetValue(TQRPageValue::TopMargin, Value);
        break;
    case 1:
        page->SetValue(TQRPageValue::LeftMargin, Value);
        page->SetValue(TQRPageValue::RightMargin, Value);
        break;
    case 2: {
        if (!detail)
            return;
        const Extended labelHeight = LabelHeight();
        if (Value <= labelHeight) {
            // No gap; a pitch below the label's height shrinks the label to it, as a gap of
            // negative height would lay the next label over this one.
            detail->SetHasChild(false);
            setBandValue(page, detail, TQRBandValue::Length, Value);
        } else {
            detail->SetHasChild(true);
            setBandValue(page, detail->ChildBand(), TQRBandValue::Length, Value - labelHeight);
        }
        break;
    }
    case 3: {
        // The columns centred on the page, so that the report's column layout gives the detail
        // band this width.
        const int n = NumberAcross();
        SetSideMargin((page->Width() - n * Value - (n - 1) * page->ColumnSpace()) / 2);
        break;
    }
    case 4: {
        if (!detail)
            return;
        const Extended pitch = VerticalPitch();
        setBandValue(page, detail, TQRBandValue::Length, Value);
        if (Value == VerticalPitch())
            detail->SetHasChild(false);
        else if (Value > pitch)
            SetVerticalPitch(Value);
        else {
            // The gap takes up the difference, so the pitch is kept.
            detail->SetHasChild(true);
            setBandValue(page, detail->ChildBand(), TQRBandValue::Length, pitch - Value);
        }
        break;
    }
    case 5: {
        // The value given is not used: the columns are spread evenly between the side margins.
        const int n = NumberAcross();
        const Extended space = n <= 1 ? 0 : (page->Width() - 2 * SideMargin() - n * LabelWidth()) / (n - 1);
        page->SetValue(TQRPageValue::ColumnSpace, space);
        break;
    }
    default:
        break;
    }
}

int TQRLabelSetup::GetInteger(int Index) const
{
    if (Index == 1 && FParent)
        return FParent->Page()->Columns();
    return 0;
}

void TQRLabelSetup::SetInteger(int Index, int Value)
{
    if (Index == 1 && FParent)
        FParent->Page()->SetColumns(Value);
}

// -- TQuickLabelReport -----------------------------------------------------------------------

TQuickLabelReport::TQuickLabelReport(TComponent* owner) : TCustomRororAvu(owner)
{
    FLabelSetup = new TQRLabelSetup(this);
    Bands()->SetHasDetail(true);
}

TQuickLabelReport::~TQuickLabelReport()
{
    delete FLabelSetup;
}

// -- TQRPRororavu ----------------------------------------------------------------------------

TQRPRororavu::TQRPRororavu(TComponent* owner) : TRororAvu(owner), FLabelSettings(new TLabelSettings) {}

TQRPRororavu::~TQRPRororavu()
{
    // A run on a worker thread still uses the spacers and the label settings.
    waitForWorkerRuns();
    // Spacers still in place lie on the report and go with its bands.
    delete FLabelSettings;
}

template <class Operation>
void TQRPRororavu::aroundSpacers(Operation operation, bool onWorker)
{
    if (!Available() || WorkerRunning())
        return;
    bool ran = false;
    const RunCleanup done([this, &ran, onWorker] {
        // A run that went to a worker thread frees the spacers when it has ended.
        if (onWorker && ran && WorkerRunning())
            doneAfterWorkerRun_ = true;
        else
            DoneReportPrint();
    });
    if (!PrepareReportPrint())
        return;
    operation();
    ran = true;
}

void TQRPRororavu::WorkerRunDone()
{
    if (!doneAfterWorkerRun_)
        return;
    // The worker tells of its end just before it lets go of the report.
    while (WorkerRunning())
        std::this_thread::yield();
    doneAfterWorkerRun_ = false;
    DoneReportPrint();
}

void TQRPRororavu::Print()
{
    aroundSpacers([this] { TRororAvu::Print(); });
}

void TQRPRororavu::PrintBackground()
{
    aroundSpacers([this] { TRororAvu::PrintBackground(); }, true);
}

void TQRPRororavu::Prepare()
{
    if (!Available() || WorkerRunning())
        return;
    PrepareReportPrint();
    TRororAvu::Prepare();
}

void TQRPRororavu::Preview()
{
    aroundSpacers([this] { TRororAvu::Preview(); }, CreateInBGThread);
}

void TQRPRororavu::PreviewModal()
{
    aroundSpacers([this] { TRororAvu::PreviewModal(); }, CreateInBGThread);
}

void TQRPRororavu::PreviewModeless()
{
    aroundSpacers([this] { TRororAvu::PreviewModeless(); }, true);
}

void TQRPRororavu::ExportToFilter(TQRExportFilter* Filter)
{
    aroundSpacers([this, Filter] { TRororAvu::ExportToFilter(Filter); });
}

TQRCustomBand* TQRPRororavu::SkipLabelsBand(int n) const
{
    switch (n) {
    case 1:
        return SkipLabelsBand1;
    case 2:
        return SkipLabelsBand2;
    case 3:
        return SkipLabelsBand3;
    default:
        return nullptr;
    }
}

bool TQRPRororavu::PrepareReportPrint()
{
    if (ReportPrintPrepared)
        return true;
    ReportPrintPrepared = true;

    TComponent* home = Owner();
    const auto bandNamed = [home](const char* name) {
        return home ? dynamic_cast<TQRCustomBand*>(home->FindComponent(QString::fromLatin1(name))) : nullptr;
    };
    TQRCustomBand* label = bandNamed("LabelBand");
    if (!label)
        label = bandNamed("DetailBand");
    if (FLabelSettings->FirstLabel() > 1 && label) {
        TQRCustomBand* rowSpace = bandNamed("RowSpace");
        const TQRPage* page = Page();
        const Extended rowGap = rowSpace ? bandValue(page, rowSpace, TQRBandValue::Length) : 0;
        const Extended pitch = bandValue(page, label, TQRBandValue::Length) + rowGap;
        // Labels per column. A label without height gives no count, and one taller than the
        // page none at all: then no label can be skipped, and no spacer is put in.
        const Extended perColumn =
            pitch > 0 ? std::rint((page->Length() - page->TopMargin() - page->BottomMargin() + rowGap) / pitch) : 0;
        if (perColumn >= 1) {
            int skipped = FLabelSettings->FirstLabel() - 1;
            const int perColumnCount = perColumn < INT_MAX ? static_cast<int>(perColumn) : INT_MAX;
            // Each spacer that forces a new column skips one whole column: the second spacer
            // for the first column skipped, the third for the next. Both breaking for a label of
            // the second column would put it in the third.
            const int columnsSkipped = std::min(skipped / perColumnCount, 2);
            skipped %= perColumnCount;
            TComponent* owner = Owner();
            SkipLabelsBand1 = new TQRGroup(owner);
            SkipLabelsBand2 = new TQRPChildBand(owner);
            SkipLabelsBand3 = new TQRPChildBand(owner);
            TQRCustomBand* previous = nullptr;
            for (TQRCustomBand* spacer : {static_cast<TQRCustomBand*>(SkipLabelsBand1),
                                          static_cast<TQRCustomBand*>(SkipLabelsBand2),
                                          static_cast<TQRCustomBand*>(SkipLabelsBand3)}) {
                FreeNotification(spacer);
                spacer->SetParent(this);
                // A spacer shows nothing, not even a fill over the page's background.
                spacer->SetTransparentBand(true);
                spacer->Size()->SetValue(TQRBandValue::Length, 0);
                if (auto* child = dynamic_cast<TQRChildBand*>(spacer))
                    child->SetParentBand(previous);
                previous = spacer;
            }
            SkipLabelsBand2->SetForceNewColumn(columnsSkipped >= 1);
            SkipLabelsBand3->SetForceNewColumn(columnsSkipped >= 2);
            // In report units, not screen pixels: rounded pixels add up over a column and could
            // push its last label into the next one.
            setBandValue(page, SkipLabelsBand3, TQRBandValue::Length, skipped * pitch);
        }
    }
    if (FPrepareAutomatically) {
        // A run ahead of the real one tells the page count (the PAGECOUNT function).
        BandsHidden = HideBands();
        SetHideBands(true);
        Screen()->SetCursor(crHourGlass);
        const RunCleanup cursorBack([] { Screen()->SetCursor(crDefault); });
        // Counted without drawing or keeping pages; when no run can start, the pages the report
        // holds (a preview's) give the count.
        const int counted = CountPages();
        TotalPageCount = counted >= 0 ? counted : QRPrinter() ? QRPrinter()->PageCount() : 0;
    }
    return true;
}

void TQRPRororavu::DoneReportPrint()
{
    if (!ReportPrintPrepared)
        return;
    ReportPrintPrepared = false;
    delete std::exchange(SkipLabelsBand3, nullptr);
    delete std::exchange(SkipLabelsBand2, nullptr);
    delete std::exchange(SkipLabelsBand1, nullptr);
    DetailBand = nullptr;
    TotalPageCount = 0;
    if (FPrepareAutomatically)
        SetHideBands(BandsHidden);
}

void TQRPRororavu::Notification(TComponent* component, TOperation operation)
{
    TRororAvu::Notification(component, operation);
    if (operation != opRemove)
        return;
    // A spacer freed by its owner before DoneReportPrint is forgotten, not freed twice.
    if (component == SkipLabelsBand1)
        SkipLabelsBand1 = nullptr;
    if (component == SkipLabelsBand2)
        SkipLabelsBand2 = nullptr;
    if (component == SkipLabelsBand3)
        SkipLabelsBand3 = nullptr;
}
