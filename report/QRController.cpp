/*
 * Builds and walks a tree of print controllers, each tied to a master, and hands the bands they
 * hold to the report. BuildTree finds the controllers and groups whose master is this one, sorts
 * the controllers into those printed before and after the detail, and passes the parent report
 * down. Prepare, RegisterBands and the printing methods then follow those lists, so they see only
 * what the last BuildTree collected. Masters, bands and footers are plain pointers that are not
 * owned here; free notifications reset them to null when their component goes away.
 */
#include "QRController.h"

#include "QRControllerBands.h"
#include "QREnvironment.h"

#include <algorithm>

int ExportingRecordnumber = 0;
UnicodeString ExportingControlName;

// -- TQRCustomController ---------------------------------------------------------------------

TQRCustomController::TQRCustomController(TComponent* AOwner)
    : TComponent(nullptr), FOrgOwner(AOwner), FSelfCheck(this), FColHeaders(new TStringList)
{
    SetPrintBefore(false);
}

TQRCustomController::~TQRCustomController()
{
    delete FColHeaders;
}

void TQRCustomController::SetMaster(TComponent* Value)
{
    if (Value == this)
        return;
    // Null is accepted and detaches the controller; a component of any other class leaves the
    // present master in place.
    const bool accepted = !Value || dynamic_cast<TCustomRororAvu*>(Value) ||
                          dynamic_cast<TQRCustomController*>(Value) || dynamic_cast<TQRControllerBand*>(Value);
    if (!accepted)
        return;
    TComponent* old = FMaster;
    FMaster = Value;
    ReleaseNotification(old);
    if (FMaster)
        FreeNotification(FMaster);
}

// Drops the notification only when no field points to the component any more. If one band is both
// header and footer, clearing the header keeps the notification, because the footer still needs
// it.
void TQRCustomController::ReleaseNotification(TComponent* component)
{
    if (component && !RefersTo(component))
        RemoveFreeNotification(component);
}

void TQRCustomController::RegisterBandWithReport(TQRCustomBand* Band)
{
    if (!Band || !FParentReport)
        return;
    // A band of this report that the report no longer lists is being freed (the report dropped
    // it before rebuilding its list); listing it again would keep a freed band in the list.
    const std::vector<TQRCustomBand*>& listed = FParentReport->BandList();
    if (Band->ParentReport() == FParentReport && std::find(listed.begin(), listed.end(), Band) == listed.end())
        return;
    FParentReport->RegisterBand(Band);
}

void TQRCustomController::Notification(TComponent* component, TOperation operation)
{
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == FMaster)
        FMaster = nullptr;
}

void TQRCustomController::BuildTree()
{
    // During destruction the lists stay as they are.
    if (Destroying())
        return;
    PrintBeforeList.clear();
    PrintAfterList.clear();
    GroupList.clear();
    // Components owned by the home of SelfCheck, then by SelfCheck itself.
    std::vector<TComponent*> homes;
    // The constructor passes a null owner to TComponent and keeps the real one in FOrgOwner, so a
    // controller's siblings are found through OrgOwner; Owner would give null.
    if (auto* controller = dynamic_cast<TQRCustomController*>(FSelfCheck))
        homes.push_back(controller->OrgOwner());
    else if (FSelfCheck)
        homes.push_back(FSelfCheck->Owner());
    homes.push_back(FSelfCheck);
    for (TComponent* home : homes) {
        if (!home)
            continue;
        for (int i = 0; i < home->ComponentCount(); ++i) {
            TComponent* c = home->Components(i);
            TQRCustomController* sub = dynamic_cast<TQRCustomController*>(c);
            if (auto* band = dynamic_cast<TQRControllerBand*>(c))
                sub = band->Controller();
            // A controller band stands for its inner controller here. The test against this keeps
            // a controller from becoming its own child, since it may turn up among the components
            // of its own home.
            if (sub && sub != this && sub->Master() == FSelfCheck) {
                // The report must be set before the recursion, because the child's BuildTree
                // passes its own FParentReport on to the next level.
                sub->SetParentReport(FParentReport);
                (sub->PrintBefore() ? PrintBeforeList : PrintAfterList).push_back(sub);
                sub->BuildTree();
            } else if (auto* group = dynamic_cast<TQRGroup*>(c);
                       group && group->Master() == FSelfCheck && !group->Destroying()) {
                // The index is the position in the list, taken before the push: the first group
                // gets 0, the second 1.
                group->SetGroupIndex(int(GroupList.size()));
                GroupList.push_back(group);
                group->SetParentReport(FParentReport);
            }
        }
    }
    RegisterDatasets();
}

void TQRCustomController::Prepare()
{
    // Clients have to add themselves again after each Prepare, as the list starts empty.
    NotifyList.clear();
    for (TQRCustomController* c : PrintBeforeList)
        c->Prepare();
    for (TQRCustomController* c : PrintAfterList)
        c->Prepare();
    // Reset first, so that an early return leaves null and UpdateLocalVar does nothing, instead of
    // writing through a pointer from an earlier run.
    EvConstant = nullptr;
    // A controller band without a variable of its own would write into another entry of its name.
    if (auto* band = dynamic_cast<TQRControllerBand*>(FOrgOwner); band && !band->HasLocalVar())
        return;
    if (FParentReport && FOrgOwner)
        EvConstant = FParentReport->Functions()->GetConstant(FOrgOwner->Name());
}

void TQRCustomController::Unprepare()
{
    for (TQRCustomController* c : PrintBeforeList)
        c->Unprepare();
    for (TQRCustomController* c : PrintAfterList)
        c->Unprepare();
}

void TQRCustomController::LocalVarValue(TQREvResult& Result)
{
    // There is no value to offer at this level, so the result is marked as an error.
    Result.Kind = resError;
}

void TQRCustomController::UpdateLocalVar()
{
    if (!EvConstant || !FParentReport)
        return;
    TQREvResult value;
    LocalVarValue(value);
    FParentReport->Functions()->SetConstant(EvConstant, value);
}

void TQRCustomController::Execute()
{
    // With no data loop at this level, the controller prints its children once, and only if
    // FPrintIfEmpty is set.
    if (FPrintIfEmpty)
        PrintEmptyController();
}

void TQRCustomController::PrintEmptyController()
{
    PrintBeforeControllers();
    PrintAfterControllers();
}

void TQRCustomController::PrintBeforeControllers()
{
    for (TQRCustomController* c : PrintBeforeList)
        c->Execute();
}

void TQRCustomController::PrintAfterControllers()
{
    for (TQRCustomController* c : PrintAfterList)
        c->Execute();
}

void TQRCustomController::AddNotifyClient(TQRPrintable* P)
{
    NotifyList.push_back(P);
}

void TQRCustomController::NotifyClients(TQRNotifyOperation Operation)
{
    // A client must not call AddNotifyClient from its QRNotification: growing the vector would
    // invalidate this loop.
    for (TQRPrintable* client : NotifyList)
        client->QRNotification(this, Operation);
}

// -- TQRController ---------------------------------------------------------------------------

bool TQRController::RefersTo(const TComponent* component) const
{
    return TQRCustomController::RefersTo(component) || component == FHeader || component == FDetail ||
           component == FFooter;
}

void TQRController::SetHeader(TQRCustomBand* Value)
{
    // The field changes before the release because RefersTo compares with the current fields; with
    // the old band still in FHeader, its notification would never be dropped. Setting the same
    // band again keeps it for the same reason.
    TQRCustomBand* old = FHeader;
    FHeader = Value;
    ReleaseNotification(old);
    FreeNotification(Value);
}

void TQRController::SetDetail(TQRCustomBand* Value)
{
    TQRCustomBand* old = FDetail;
    FDetail = Value;
    ReleaseNotification(old);
    FreeNotification(Value);
}

void TQRController::SetFooter(TQRCustomBand* Value)
{
    TQRCustomBand* old = FFooter;
    FFooter = Value;
    ReleaseNotification(old);
    FreeNotification(Value);
}

void TQRController::Notification(TComponent* component, TOperation operation)
{
    TQRCustomController::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FHeader)
        FHeader = nullptr;
    if (component == FDetail)
        FDetail = nullptr;
    if (component == FFooter)
        FFooter = nullptr;
}

// Registers the bands in nesting order. Group headers go forwards and group footers backwards, so
// groups A and B give header A, header B, the detail, footer B, footer A, with the controller's
// own header and footer outermost.
void TQRController::RegisterBands()
{
    if (!FParentReport)
        return;
    RegisterBandWithReport(FHeader);
    for (TQRGroup* group : GroupList)
        RegisterBandWithReport(group);
    for (TQRCustomController* c : PrintBeforeList)
        c->RegisterBands();
    RegisterBandWithReport(FDetail);
    for (TQRCustomController* c : PrintAfterList)
        c->RegisterBands();
    for (auto it = GroupList.rbegin(); it != GroupList.rend(); ++it)
        RegisterBandWithReport((*it)->FooterBand());
    RegisterBandWithReport(FFooter);
}

// Prints each band once in the order of RegisterBands, but leaves out the group headers and
// footers.
void TQRController::PrintEmptyController()
{
    if (!FParentReport)
        return;
    FParentReport->PrintBand(FHeader);
    PrintBeforeControllers();
    FParentReport->PrintBand(FDetail);
    PrintAfterControllers();
    FParentReport->PrintBand(FFooter);
}

// -- TQRGroup --------------------------------------------------------------------------------

TQRGroup::TQRGroup(TComponent* owner) : TQRCustomBand(owner)
{
    FQRBandType = rbGroupHeader;
}

TQRGroup::~TQRGroup() = default;

void TQRGroup::SetFooterBand(TQRCustomBand* Value)
{
    if (FFooterBand)
        RemoveFreeNotification(FFooterBand);
    FFooterBand = Value;
    if (FFooterBand) {
        // Being chosen as a footer changes the band's type; replacing it later does not restore
        // the former type.
        FFooterBand->SetBandType(rbGroupFooter);
        FreeNotification(FFooterBand);
    }
}

void TQRGroup::SetMaster(TComponent* Value)
{
    // A group accepts a controller band or a report as master, but not a bare controller, and
    // ignores anything else. Null detaches it.
    if (Value && !dynamic_cast<TQRControllerBand*>(Value) && !dynamic_cast<TCustomRororAvu*>(Value))
        return;
    if (FMaster)
        RemoveFreeNotification(FMaster);
    FMaster = Value;
    if (FMaster)
        FreeNotification(FMaster);
    // The master decides which controller collects the group in BuildTree, so a group already in a
    // report has the band list and values worked out again.
    if (FParentReport) {
        FParentReport->RebuildBandList();
        FParentReport->SetBandValues();
    }
}

void TQRGroup::SetParent(TWinControl* Value)
{
    TQRCustomBand::SetParent(Value);
    // Only a group without a master adopts the report it is placed on; one set earlier is kept.
    if (!FMaster) {
        if (auto* report = dynamic_cast<TCustomRororAvu*>(Value))
            SetMaster(report);
    }
}

void TQRGroup::Notification(TComponent* component, TOperation operation)
{
    TQRCustomBand::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == FFooterBand)
        FFooterBand = nullptr;
    if (component == FMaster)
        FMaster = nullptr;
}
