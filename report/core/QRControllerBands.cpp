/*
 * Bands that run a controller of their own inside a report: each band creates its controller,
 * passes its master on to it, and keeps a variable named after itself in the environment of the
 * report it lies on. A change of master or print order makes that report rebuild its band list,
 * which calls back into RegisterBands. During a run the loop and strings controllers set their
 * position, publish it with UpdateLocalVar, then print the controllers before, the band and the
 * controllers after. The variable is filed under the band's current name, so it has to be removed
 * before the name or the report changes and created again afterwards.
 */
#include "report/core/QRControllerBands.h"

#include "report/device/QRPrinter.h"
#include "report/expr/QREnvironment.h"

#include "platform/gui/PostedMessages.h"

#include <algorithm>

// -- TQRControllerBand -----------------------------------------------------------------------

TQRControllerBand::TQRControllerBand(TComponent* owner) : TQRControllerBand(owner, &TQRControllerBand::CreateController)
{
}

// Make is a plain function passed up by the derived class, because a virtual call made from this
// constructor would not reach the derived override. It runs while FController is still null and
// the derived part of the band does not exist yet.
TQRControllerBand::TQRControllerBand(TComponent* owner, TControllerMaker Make) : TQRCustomBand(owner)
{
    // Nothing of the band refers to its controller before this point.
    FController = Make(this);
    // Sub-controllers and groups name the band, not its controller, as their master, so the
    // controller has to look for the band when it builds its tree.
    FController->SetSelfCheck(this);
    LocalVarCreated = false;
    SetPrintBefore(false);
    FQRBandType = rbSubDetail;
}

TQRControllerBand::~TQRControllerBand()
{
    // The variable goes with the band, so that a band named like it later gets its own.
    if (LocalVarCreated && FParentReport && !FParentReport->Destroying())
        RemoveLocalVar();
    TCustomRororAvu* report = masterReport();
    delete FController;
    // Cleared before the report is called below, so that nothing reached from there finds a
    // pointer to the deleted controller.
    FController = nullptr;
    // The report whose controller tree holds the controller through the masters forgets it now;
    // the report the band lies on does so when the band leaves it.
    if (report && report != FParentReport && !report->Destroying())
        report->RemoveBand(this);
}

// The default maker: a data set controller whose detail is the band itself, so each record prints
// this band.
TQRCustomController* TQRControllerBand::CreateController(TQRControllerBand* Band)
{
    auto* controller = new TQRController(Band);
    controller->SetDetail(Band);
    return controller;
}

// Follows the masters upwards until one is a report. For a band whose master is band B, whose
// master is report R, the result is R, even when the band lies on another report. The result is
// null when the chain ends, reaches another kind of component or comes back to a master already
// seen; the list of seen masters is what ends a circular chain.
TCustomRororAvu* TQRControllerBand::masterReport() const
{
    std::vector<const TComponent*> seen;
    for (TComponent* m = FMaster; m && std::find(seen.begin(), seen.end(), m) == seen.end();) {
        seen.push_back(m);
        if (auto* report = dynamic_cast<TCustomRororAvu*>(m))
            return report;
        if (auto* band = dynamic_cast<TQRControllerBand*>(m))
            m = band->FMaster;
        else if (auto* controller = dynamic_cast<TQRCustomController*>(m))
            m = controller->Master();
        else
            break;
    }
    return nullptr;
}

void TQRControllerBand::SetMaster(TComponent* Value)
{
    // A band cannot be its own master, nor can its own controller, which would close the same
    // circle.
    if (Value == this || (Value && Value == FController))
        return;
    // The controller follows only a report, a controller or a controller band; the band takes
    // no master its controller would not.
    if (Value && !dynamic_cast<TCustomRororAvu*>(Value) && !dynamic_cast<TQRCustomController*>(Value) &&
        !dynamic_cast<TQRControllerBand*>(Value))
        return;
    // Walks up from the proposed master through the bands above it. If A already has B as master
    // and B is now given A, the walk goes from A to B, finds this band and refuses: with an
    // exception while designing, otherwise by silently keeping the old master.
    std::vector<const TQRControllerBand*> seen;
    for (auto* band = dynamic_cast<const TQRControllerBand*>(Value);
         band && std::find(seen.begin(), seen.end(), band) == seen.end();
         band = dynamic_cast<const TQRControllerBand*>(band->FMaster)) {
        if (band == this) {
            if (Designing())
                throw Exception(QStringLiteral("Circular linking not allowed"));
            return;
        }
        seen.push_back(band);
    }
    // Band and controller change together, since masterReport may pass through either of them.
    // Null is accepted and detaches both.
    FMaster = Value;
    FController->SetMaster(Value);
    // The master decides where the band stands in the report's tree, so the list is rebuilt first
    // and the band values are set from the new order. A report being destroyed is left alone.
    if (FParentReport && !FParentReport->Destroying()) {
        FParentReport->RebuildBandList();
        FParentReport->SetBandValues();
    }
    // A master replaced stays linked: the link between two components is shared by every
    // reference between them, and the comparisons in Notification ignore a former master.
    if (Value)
        FreeNotification(Value);
}

void TQRControllerBand::RegisterBands()
{
    if (FParentReport)
        FParentReport->RegisterBand(this);
}

void TQRControllerBand::SetPrintBefore(bool Value)
{
    if (Value == FController->PrintBefore())
        return;
    FController->SetPrintBefore(Value);
    // Moving from after the master's detail to before it changes the print order, so the band list
    // has to follow.
    if (FParentReport) {
        FParentReport->RebuildBandList();
        FParentReport->SetBandValues();
    }
}

// Adds the variable under the band's name with the derived class's starting expression; an empty
// expression means the band has none. LocalVarCreated is set only when this band added the entry,
// and RemoveLocalVar relies on it never to delete someone else's.
void TQRControllerBand::CreateLocalVar()
{
    if (!FParentReport)
        return;
    const UnicodeString expression = LocalVarExpression();
    // An unnamed band has no variable yet, and a name the environment already holds belongs to
    // another entry (a report constant, another band's variable) that the band must not take
    // over or later delete.
    if (expression.isEmpty() || Name().isEmpty() || FParentReport->Functions()->Entry(Name()))
        return;
    FParentReport->Functions()->AddFunction(Name(), expression);
    LocalVarCreated = true;
}

void TQRControllerBand::RemoveLocalVar()
{
    if (LocalVarCreated && FParentReport)
        FParentReport->Functions()->DeleteFunction(Name());
    LocalVarCreated = false;
}

void TQRControllerBand::SetName(const UnicodeString& Value)
{
    if (Value == Name())
        return;
    // The old entry can be found only under the old name, so it goes before the rename. Renaming
    // Loop1 to Loop2 deletes Loop1, then adds Loop2; if Loop2 is already taken in the environment,
    // the band is left without a variable.
    const bool hadVariable = LocalVarCreated;
    if (hadVariable)
        RemoveLocalVar();
    try {
        TQRCustomBand::SetName(Value);
    } catch (...) {
        // A name refused leaves the variable where it was.
        if (hadVariable)
            CreateLocalVar();
        throw;
    }
    // Not limited to bands that had a variable: one that was unnamed until now gets its first
    // here.
    if (FParentReport)
        CreateLocalVar();
}

void TQRControllerBand::SetParent(TWinControl* Value)
{
    // The variable lives in the environment of the report the band lies on.
    if (LocalVarCreated && FParentReport && Value != FParentReport)
        RemoveLocalVar();
    TQRCustomBand::SetParent(Value);
    // A band placed on a report without a master takes that report; a master chosen earlier is
    // kept.
    if (!FMaster) {
        if (auto* report = dynamic_cast<TCustomRororAvu*>(Value))
            SetMaster(report);
    }
}

void TQRControllerBand::SetParentReport(TCustomRororAvu* Value)
{
    if (LocalVarCreated && FParentReport && Value != FParentReport)
        RemoveLocalVar();
    TQRCustomBand::SetParentReport(Value);
    // The new report gets its own entry; when the report is unchanged the existing one stays and
    // nothing is added.
    if (FParentReport && !LocalVarCreated)
        CreateLocalVar();
}

void TQRControllerBand::Notification(TComponent* component, TOperation operation)
{
    TQRCustomBand::Notification(component, operation);
    // SetMaster clears the controller's master as well, so neither keeps a pointer to the removed
    // component.
    if (operation == opRemove && component == FMaster)
        SetMaster(nullptr);
}

// -- TQRSubDetailGroupBands ------------------------------------------------------------------

bool TQRSubDetailGroupBands::HasHeader() const
{
    return Owner->HeaderBand() != nullptr;
}

bool TQRSubDetailGroupBands::HasFooter() const
{
    return Owner->FooterBand() != nullptr;
}

// Turning the header on has the parent report create a group header band; without a parent report
// nothing happens and HasHeader stays false. Turning it off deletes the band itself, not just the
// link to it.
void TQRSubDetailGroupBands::SetHasHeader(bool Value)
{
    if (Value && !HasHeader()) {
        if (TCustomRororAvu* report = Owner->ParentReport())
            Owner->SetHeaderBand(report->CreateBand(rbGroupHeader));
    } else if (!Value && HasHeader()) {
        delete Owner->HeaderBand();
        Owner->SetHeaderBand(nullptr);
    }
}

void TQRSubDetailGroupBands::SetHasFooter(bool Value)
{
    if (Value && !HasFooter()) {
        if (TCustomRororAvu* report = Owner->ParentReport())
            Owner->SetFooterBand(report->CreateBand(rbGroupFooter));
    } else if (!Value && HasFooter()) {
        delete Owner->FooterBand();
        Owner->SetFooterBand(nullptr);
    }
}

// -- TQRSubDetail ----------------------------------------------------------------------------

TQRSubDetail::TQRSubDetail(TComponent* owner)
    : TQRControllerBand(owner, &TQRControllerBand::CreateController), FBands(new TQRSubDetailGroupBands(this))
{
}

TQRSubDetail::~TQRSubDetail()
{
    delete FBands;
}

TDataSet* TQRSubDetail::DataSet() const
{
    TQRController* c = controller();
    return c ? c->DataSet() : nullptr;
}

void TQRSubDetail::SetDataSet(TDataSet* Value)
{
    if (TQRController* c = controller())
        c->SetDataSet(Value);
}

TQROnNeedDataEvent TQRSubDetail::OnNeedData() const
{
    TQRController* c = controller();
    return c ? c->OnNeedData : TQROnNeedDataEvent();
}

void TQRSubDetail::SetOnNeedData(const TQROnNeedDataEvent& Value)
{
    if (TQRController* c = controller())
        c->OnNeedData = Value;
}

TQRCustomBand* TQRSubDetail::HeaderBand() const
{
    TQRController* c = controller();
    return c ? c->Header() : nullptr;
}

void TQRSubDetail::SetHeaderBand(TQRCustomBand* Value)
{
    TQRController* c = controller();
    if (!c)
        return;
    c->SetHeader(Value);
    // The band's type follows its role here, whatever it was before. The notification lets the
    // link be dropped when the band is deleted elsewhere.
    if (Value) {
        Value->SetBandType(rbGroupHeader);
        FreeNotification(Value);
    }
}

TQRCustomBand* TQRSubDetail::FooterBand() const
{
    TQRController* c = controller();
    return c ? c->Footer() : nullptr;
}

void TQRSubDetail::SetFooterBand(TQRCustomBand* Value)
{
    TQRController* c = controller();
    if (!c)
        return;
    c->SetFooter(Value);
    if (Value) {
        Value->SetBandType(rbGroupFooter);
        FreeNotification(Value);
    }
}

void TQRSubDetail::AddNotifyClient(TQRPrintable* Printable)
{
    FController->AddNotifyClient(Printable);
}

void TQRSubDetail::RegisterBands()
{
    // A band on its way out must not enter the list again when a rebuild happens during its
    // destruction. Otherwise the order below is the print order: header, detail, footer.
    if (Destroying() || !FParentReport)
        return;
    FParentReport->RegisterBand(HeaderBand());
    FParentReport->RegisterBand(this);
    FParentReport->RegisterBand(FooterBand());
}

void TQRSubDetail::Notification(TComponent* component, TOperation operation)
{
    TQRControllerBand::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    // One band may serve as both header and footer, so the two links are checked separately.
    TQRController* c = controller();
    if (c && component == c->Footer())
        c->SetFooter(nullptr);
    if (c && component == c->Header())
        c->SetHeader(nullptr);
}

// -- Loop and strings controllers ------------------------------------------------------------

namespace {

// The bands of a controller that prints one band: those of the controllers before it, the band,
// those of the controllers after it.
void registerAround(TQRCustomController* controller, TQRCustomBand* band)
{
    for (TQRCustomController* c : controller->PrintBeforeList)
        c->RegisterBands();
    if (TCustomRororAvu* report = controller->ParentReport())
        report->RegisterBand(band);
    for (TQRCustomController* c : controller->PrintAfterList)
        c->RegisterBands();
}

} // namespace

TQRLoopController::TQRLoopController(TComponent* AOwner, TQRCustomBand* DetailBand)
    : TQRCustomController(AOwner), FDetailBand(DetailBand)
{
}

// Prints the band FPrintCount times with a position counted from zero: a count of 3 publishes 0, 1
// and 2. A count of zero or less prints nothing.
void TQRLoopController::Execute()
{
    if (!FParentReport)
        return;
    for (int i = 0; i < FPrintCount; ++i) {
        FCount = i;
        // Published before anything is printed, so the controllers before the band already see
        // this pass's value.
        UpdateLocalVar();
        PrintBeforeControllers();
        FParentReport->PrintBand(FDetailBand);
        PrintAfterControllers();
    }
    FCount = 0;
}

void TQRLoopController::LocalVarValue(TQREvResult& Result)
{
    Result = QRIntResult(FCount);
}

void TQRLoopController::RegisterBands()
{
    registerAround(this, FDetailBand);
}

TQRStringsController::TQRStringsController(TComponent* AOwner, TQRCustomBand* DetailBand)
    : TQRCustomController(AOwner), FItems(new TStringList), FDetailBand(DetailBand)
{
}

TQRStringsController::~TQRStringsController()
{
    delete FItems;
}

// Gives an empty string outside a run, when the index is -1, and when the list has shrunk below
// the current index.
UnicodeString TQRStringsController::Item() const
{
    return FIndex >= 0 && FIndex < FItems->Count() ? FItems->Get(FIndex) : UnicodeString();
}

void TQRStringsController::Execute()
{
    if (!FParentReport)
        return;
    // Fixed at the start as the base for progress and the upper limit, so lines added during the
    // run are not printed, while removed ones end the loop early.
    const int count = FItems->Count();
    // The count is read again at each line: the lines may change while messages are handled.
    for (int i = 0; i < count && i < FItems->Count(); ++i) {
        FIndex = i;
        UpdateLocalVar();
        PrintBeforeControllers();
        FParentReport->PrintBand(FDetailBand);
        // Progress counts the lines before this one: with four lines it reports 0, 25, 50 and 75,
        // and the call after the loop brings it to 100. An empty list never reaches this division.
        if (TQRPrinter* device = FParentReport->QRPrinter())
            device->SetProgress(i * 100 / count);
        ProcessPendingMessages();
        PrintAfterControllers();
    }
    if (TQRPrinter* device = FParentReport->QRPrinter())
        device->SetProgress(100);
    FIndex = -1;
}

void TQRStringsController::LocalVarValue(TQREvResult& Result)
{
    Result = QRStringResult(Item());
}

void TQRStringsController::RegisterBands()
{
    registerAround(this, FDetailBand);
}

// -- TQRLoopBand, TQRStringsBand -------------------------------------------------------------

TQRLoopBand::TQRLoopBand(TComponent* owner) : TQRControllerBand(owner, &TQRLoopBand::CreateController) {}

TQRCustomController* TQRLoopBand::CreateController(TQRControllerBand* Band)
{
    return new TQRLoopController(Band, Band);
}

// The variable starts as a number written out as text, so a Count of 5 gives "5", matching the
// integer the controller publishes during the run.
UnicodeString TQRLoopBand::LocalVarExpression() const
{
    return QString::number(Count());
}

TQRStringsBand::TQRStringsBand(TComponent* owner) : TQRControllerBand(owner, &TQRStringsBand::CreateController)
{
}

TQRCustomController* TQRStringsBand::CreateController(TQRControllerBand* Band)
{
    return new TQRStringsController(Band, Band);
}

// Copies the lines into the controller's own list, so the caller keeps its list; null empties the
// band's lines.
void TQRStringsBand::SetItems(const TStrings* Value)
{
    if (Value)
        Items()->Assign(*Value);
    else
        Items()->Clear();
}

UnicodeString TQRStringsBand::LocalVarExpression() const
{
    // An empty string literal of the expression language.
    return QStringLiteral("''");
}
