/*
 * Prints a report's records together with their groups and nested controllers. BuildTree arranges
 * sub-controllers and groups under their master, Prepare readies the group expressions, and
 * Execute then walks the data, running the sub-controllers in full for each record. Groups are
 * kept outermost first, so headers print in list order and footers in reverse. A group's Reprint
 * flag carries the decision from the checks to the methods that print, and stays set until the
 * next check.
 */
#include "report/core/QRController.h"

#include "report/core/QRControllerBands.h"
#include "report/expr/QREnvironment.h"

#include "platform/gui/PostedMessages.h"

#include <algorithm>

// Holds the detail number before it is counted up, so the first record of a controller is 0. A
// nested controller overwrites it with its own count while it runs.
int ExportingRecordnumber = 0;
UnicodeString ExportingControlName;

namespace {

// Between records: the run's device decides how often messages run; a report without one lets
// them run every time.
void letMessagesRun(TCustomRororAvu* report)
{
    if (TQRPrinter* device = report->QRPrinter())
        device->KeepResponsive();
    else
        ProcessPendingMessages();
}

} // namespace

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

// Takes null, a report, another controller or a controller band. Anything else, this controller
// included, is ignored and the old master stays.
void TQRCustomController::SetMaster(TComponent* Value)
{
    if (Value == this)
        return;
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

// One component can fill several roles, such as a band that is both header and footer. Its removal
// notice is given up only when no role names it any more, or its pointer would be left dangling
// once it is freed. Setters must therefore store the new value before they call this.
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

// Lists the components whose master is FSelfCheck and repeats this in each sub-controller found.
// FParentReport must be set first, as it is handed down on the way. The order of the components
// decides the nesting of groups: the first one found gets index 0 and is the outermost.
void TQRCustomController::BuildTree()
{
    if (Destroying())
        return;
    PrintBeforeList.clear();
    PrintAfterList.clear();
    GroupList.clear();
    // Components owned by the home of SelfCheck, then by SelfCheck itself.
    std::vector<TComponent*> homes;
    // A controller passes no owner to TComponent, so its home has to be found through OrgOwner
    // instead of Owner.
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
            // A controller band is not a controller itself, so the one it holds is listed in its
            // place.
            if (auto* band = dynamic_cast<TQRControllerBand*>(c))
                sub = band->Controller();
            // Without the test against this, a controller that met itself among the components
            // could list itself and recurse without end.
            if (sub && sub != this && sub->Master() == FSelfCheck) {
                sub->SetParentReport(FParentReport);
                (sub->PrintBefore() ? PrintBeforeList : PrintAfterList).push_back(sub);
                sub->BuildTree();
            } else if (auto* group = dynamic_cast<TQRGroup*>(c);
                       group && group->Master() == FSelfCheck && !group->Destroying()) {
                group->SetGroupIndex(int(GroupList.size()));
                GroupList.push_back(group);
                group->SetParentReport(FParentReport);
            }
        }
    }
    // Runs after the sub-controllers have built their trees, so their data sets are listed ahead
    // of this controller's own.
    RegisterDatasets();
}

void TQRCustomController::Prepare()
{
    // Clients of an earlier run are dropped here, so AddNotifyClient has to be called after this
    // point to count for the run.
    NotifyList.clear();
    for (TQRCustomController* c : PrintBeforeList)
        c->Prepare();
    for (TQRCustomController* c : PrintAfterList)
        c->Prepare();
    for (TQRGroup* group : GroupList)
        group->Prepare();
    // Cleared before the early return below, so no variable is left over from an earlier run.
    // While it is null, UpdateLocalVar does nothing.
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
    for (TQRGroup* group : GroupList)
        group->Unprepare();
}

void TQRCustomController::LocalVarValue(TQREvResult& Result)
{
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
    // There are no records to walk at this level, so something prints only if the controller is
    // set to print when empty.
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
    // Duplicates are not filtered out: a client added twice is notified twice.
    NotifyList.push_back(P);
}

void TQRCustomController::NotifyClients(TQRNotifyOperation Operation)
{
    for (TQRPrintable* client : NotifyList)
        client->QRNotification(this, Operation);
}

// -- TQRController ---------------------------------------------------------------------------

bool TQRController::RefersTo(const TComponent* component) const
{
    return TQRCustomController::RefersTo(component) || component == FHeader || component == FDetail ||
           component == FFooter || component == FDataSet;
}

void TQRController::SetDataSet(TDataSet* Value)
{
    TDataSet* old = FDataSet;
    FDataSet = Value;
    ReleaseNotification(old);
    FreeNotification(Value);
}

void TQRController::SetHeader(TQRCustomBand* Value)
{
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
    if (component == FDataSet)
        FDataSet = nullptr;
}

// Hands over the bands in the order they print. With an outer group A and an inner group B that is
// header, A, B, the controllers before, the detail, the controllers after, B's footer, A's footer,
// footer.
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

// Prints the header, detail and footer once each around the sub-controllers. Group bands are left
// out, as there is no record to take group values from.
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
        FFooterBand->SetBandType(rbGroupFooter);
        FreeNotification(FFooterBand);
    }
}

void TQRGroup::SetMaster(TComponent* Value)
{
    // Unlike a controller, a group does not take a plain controller as its master. A value of the
    // wrong kind leaves the old master in place.
    if (Value && !dynamic_cast<TQRControllerBand*>(Value) && !dynamic_cast<TCustomRororAvu*>(Value))
        return;
    if (FMaster)
        RemoveFreeNotification(FMaster);
    FMaster = Value;
    if (FMaster)
        FreeNotification(FMaster);
    // The group's place among the bands depends on its master, so the report has to build its band
    // list again.
    if (FParentReport) {
        FParentReport->RebuildBandList();
        FParentReport->SetBandValues();
    }
}

void TQRGroup::SetParent(TWinControl* Value)
{
    TQRCustomBand::SetParent(Value);
    // A group put on a report takes that report as its master, but a master that was set earlier
    // is kept.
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

// -- Groups ----------------------------------------------------------------------------------

bool TQRCustomController::CheckGroups()
{
    // Goes from the outermost group inwards. With groups on country and city, a change of country
    // from A to B restarts the city group even if the city has the same name in both. The result
    // is true if at least one group changed.
    bool changed = false;
    for (TQRGroup* group : GroupList) {
        if (changed) {
            // An outer change restarts every inner group.
            group->TakeValue();
            group->SetReprint(true);
            group->SetHasResult(true);
            continue;
        }
        group->Check();
        changed = group->Reprint();
    }
    return changed;
}

void TQRCustomController::PrintGroupHeaders()
{
    for (TQRGroup* group : GroupList) {
        if (!group->Reprint())
            continue;
        // A header just printed as a column header on a new page is not printed again.
        if (!group->FPrintedInHeader)
            group->PrintGroupHeader();
        // The mark is used up here, so it suppresses a single header and the next change of the
        // group prints one again.
        group->FPrintedInHeader = false;
        // Needed as well as the same step in PrintGroupHeader: when the header was already printed
        // at the top of the page that call is skipped, yet the group must count as open for
        // NewPageCheck.
        group->SetInGroup(true);
    }
}

void TQRCustomController::PrintGroupFooters()
{
    // Inner groups close before outer ones. Reprint is left set on purpose, since
    // PrintGroupHeaders reads the same flags on the next pass to open the new groups.
    for (auto it = GroupList.rbegin(); it != GroupList.rend(); ++it) {
        if (!(*it)->Reprint())
            continue;
        (*it)->PrintGroupFooter();
        (*it)->FPrintedInHeader = false;
    }
}

void TQRCustomController::CheckLastGroupFooters()
{
    // Flips the flags so that each group is closed exactly once at the end. A group whose footer
    // the loop has just printed has Reprint set and is now left out, while one still open has it
    // clear and is now due. With outer group A open and inner group B just closed, only A's footer
    // follows.
    for (TQRGroup* group : GroupList)
        group->SetReprint(!group->Reprint());
}

void TQRCustomController::NewPageCheckGroups()
{
    // Reprint stays set from a group change until the next check. While it is set, the header has
    // just been printed or is about to be, so a new page repeats nothing, in the sub-controllers
    // either.
    for (TQRGroup* group : GroupList) {
        if (group->Reprint())
            return;
    }
    for (TQRCustomController* c : PrintBeforeList)
        c->NewPageCheckGroups();
    bool due = false;
    // Once an outer header is due again, inner groups follow only if they are open and set to
    // reprint. CheckGroups, in contrast, restarts all of them.
    for (TQRGroup* group : GroupList) {
        if (due) {
            group->TakeValue();
            group->SetReprint(group->InGroup() && group->ReprintOnNewPage());
            group->SetHasResult(true);
            continue;
        }
        group->NewPageCheck();
        due = group->Reprint();
    }
    if (due)
        PrintGroupHeaders();
    for (TQRCustomController* c : PrintAfterList)
        c->NewPageCheckGroups();
}

// -- The record loop -------------------------------------------------------------------------

void TQRController::RegisterDatasets()
{
    if (FParentReport && FParentReport->AllDataSets() && FDataSet && FDataSet->Active())
        FParentReport->AllDataSets()->push_back(FDataSet);
}

void TQRController::Execute()
{
    TCustomRororAvu* report = FParentReport;
    int recordCount = 1;
    if (report && report->UsePreviewLinks)
        report->InitialisePageLinks();
    FColHeaders->Clear();
    if (report) {
        if (TQRCustomBand* columnHeader = report->Bands()->ColumnHeaderBand(); columnHeader && columnHeader->Enabled())
            FColHeaders->AddObject(columnHeader->Name(), columnHeader);
    }
    for (TQRGroup* group : GroupList) {
        if (group->ReprintOnNewPage())
            FColHeaders->AddObject(group->Name(), group);
        group->SetHasResult(false);
    }
    const bool haveData = FDataSet && FDataSet->Active();
    // A closed data set counts as none. The loop can then still run if OnNeedData is assigned,
    // with the handler saying whether there is another record.
    if ((!haveData && !OnNeedData) || !report) {
        if (FPrintIfEmpty)
            PrintEmptyController();
        return;
    }
    bool moreData = true;
    if (haveData) {
        FDataSet->First();
        moreData = !FDataSet->Eof();
        if (auto* rororAvu = dynamic_cast<TRororAvu*>(report); rororAvu && rororAvu->DataSet() == FDataSet)
            recordCount = rororAvu->GetRecordCount();
        if (!moreData && FPrintIfEmpty)
            PrintEmptyController();
    } else if (!Designing()) {
        OnNeedData(FSelfCheck, moreData);
    }
    FDetailNumber = 0;
    if (FDetail)
        FDetail->SetNotifyController(this);
    if (!moreData)
        return;
    letMessagesRun(report);
    if (report->Cancelled())
        return;
    // Not null only when this controller's FSelfCheck is a report. Nested controllers therefore
    // skip the column headers below.
    auto* selfReport = dynamic_cast<TCustomRororAvu*>(FSelfCheck);
    report->PrintBand(FHeader);
    if (selfReport)
        selfReport->NoForceNewPage = true;
    if (selfReport && (selfReport->PageCount() <= 1 || CompositeContinuation)) {
        for (int i = 0; i < FColHeaders->Count(); ++i) {
            auto* band = dynamic_cast<TQRCustomBand*>(FColHeaders->GetObject(i));
            if (!band)
                continue;
            // A group header in this list prints as a column header, so its type is switched for
            // the one call and then put back. The FPrintedInHeader mark keeps PrintGroupHeaders
            // from printing it again for the first record.
            const TQRBandType type = band->BandType();
            band->SetPrintType(rbColumnHeader);
            report->PrintBand(band);
            band->SetPrintType(type);
            band->FPrintedInHeader = true;
        }
        selfReport->NoForceNewPage = true;
    }
    // HasResult was cleared for each group above, so this first check takes the starting values
    // and marks all groups as changed. The first pass of the loop then opens them all.
    CheckGroups();
    report->UserCancel = false;
    while (moreData) {
        letMessagesRun(report);
        if (report->QRPrinter() && report->QRPrinter()->Cancelled())
            return;  // no footers, no summary
        ExportingRecordnumber = FDetailNumber;
        ++FDetailNumber;
        PrintGroupHeaders();
        PrintBeforeControllers();
        report->PrintBand(FDetail);
        PrintAfterControllers();
        if (haveData) {
            FDataSet->Next();
            moreData = !FDataSet->Eof();
        } else {
            // Cleared before the call, so a handler that leaves it alone ends the loop. In the
            // designer the handler is not called and the loop ends after one pass.
            moreData = false;
            if (!Designing())
                OnNeedData(FSelfCheck, moreData);
        }
        // The check looks at the record just moved to. With group values A, A, B it finds no
        // change after the first record. After the second it finds B, so A's footer prints now and
        // B's header on the next pass.
        if (CheckGroups()) {
            // Footers print while the data set still shows the closing group's last record.
            if (haveData) {
                FDataSet->Prior();
                PrintGroupFooters();
                FDataSet->Next();
            } else {
                PrintGroupFooters();
            }
        }
        // Record 50 of 200 gives 50 * 100 / 200 = 25 percent. Only the controller that walks the
        // report's own data set moves the progress, and a count of 0 is kept out of the division.
        if (haveData && report->QRPrinter() && recordCount != 0) {
            if (auto* rororAvu = dynamic_cast<TRororAvu*>(report); rororAvu && rororAvu->DataSet() == FDataSet)
                report->QRPrinter()->SetProgress(FDetailNumber * 100 / recordCount);
        }
        // UserCancel ends the loop but still lets the closing footers below print, unlike a
        // cancelled device, which returns at once.
        moreData = moreData && !report->UserCancel;
        // A limit of 0 means none. With a limit of 3 the loop goes on while the page number is 3
        // or less, so it stops after the record that reaches page 4.
        if (report->PagesInPreview > 0 && report->QRPrinter())
            moreData = moreData && report->PagesInPreview >= report->QRPrinter()->PageNumber();
    }
    CheckLastGroupFooters();
    PrintGroupFooters();
    if (report->QRPrinter())
        report->QRPrinter()->SetProgress(100);
    // If no page has been started yet, one is opened for the footer to stand on. A footer of
    // length 120 with 80 left in the column moves to the next column instead.
    if (FFooter) {
        if (report->PageCount() == 0)
            report->NewPage(true);
        if (FFooter->Size()->Length() > report->AvailableSpace())
            report->NewColumn();
        report->PrintBand(FFooter);
    }
}

// -- TQRGroup's values -----------------------------------------------------------------------

void TQRGroup::Prepare()
{
    // The evaluator gets the data sets and the report's functions before the expression is
    // prepared, so that names in it can be found.
    if (FParentReport) {
        Evaluator.SetDataSets(FParentReport->AllDataSets());
        Evaluator.SetEnvironment(FParentReport->Functions());
    }
    Evaluator.Prepare(FExpression);
    FHasResult = false;
    PrintPageNumber = 1;
}

void TQRGroup::Unprepare()
{
    Evaluator.UnPrepare();
    Evaluator.SetDataSets(nullptr);
}

namespace {

// True when two values of a group expression differ; two errors in a row never do.
bool differs(const TQREvResult& a, const TQREvResult& b)
{
    // Values of different kinds count as a change even when they look equal, such as the integer 1
    // and the double 1.0.
    if (a.Kind != b.Kind)
        return true;
    switch (a.Kind) {
    case resInt: return a.intResult != b.intResult;
    case resDouble: return !(a.dblResult == b.dblResult);  // a NaN differs from everything
    case resString: return a.StringVal != b.StringVal;
    case resBool: return a.booResult != b.booResult;
    case resError: return false;
    }
    return false;
}

} // namespace

// Stores the current value without comparing it, for a group whose restart an outer group has
// already decided. An expression that is not prepared gives an error result, and as two errors
// never differ, such a group changes by itself only at its first check.
void TQRGroup::TakeValue()
{
    GroupValue = Evaluator.Prepared() ? Evaluator.Value() : QRErrorResult();
}

void TQRGroup::Check()
{
    FReprint = false;
    const TQREvResult value = Evaluator.Prepared() ? Evaluator.Value() : QRErrorResult();
    if (!FHasResult) {
        GroupValue = value;
        FReprint = true;
        FHasResult = true;
        return;
    }
    if (differs(value, GroupValue)) {
        FReprint = true;
        GroupValue = value;
    }
}

void TQRGroup::PrintGroupHeader()
{
    if (!FParentReport)
        return;
    FParentReport->PrintBand(this);
    FInGroup = true;
    // Read after the band is printed, because printing the header may itself start a new page or
    // column. NewPageCheck compares against the place where the header really ended up.
    PrintPageNumber = FParentReport->PageCount();
    PrintColumnNumber = FParentReport->CurrentColumn();
}

void TQRGroup::PrintGroupFooter()
{
    if (FParentReport && FFooterBand)
        FParentReport->PrintBand(FFooterBand);
    // The group is closed even without a footer band, so a later page change no longer repeats its
    // header.
    FInGroup = false;
}

void TQRGroup::NewPageCheck()
{
    // For a header printed on page 2 in column 1, a move to page 3 or to column 2 makes it due
    // again. The new place is stored at once, so a second check on the same page and column
    // answers no.
    if (FReprintOnNewPage && FInGroup && FParentReport &&
        (FParentReport->PageCount() != PrintPageNumber || FParentReport->CurrentColumn() != PrintColumnNumber)) {
        FReprint = true;
        PrintPageNumber = FParentReport->PageCount();
        PrintColumnNumber = FParentReport->CurrentColumn();
    } else {
        FReprint = false;
    }
}
