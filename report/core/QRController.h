// Controllers drive the band loop of a report or of a controller band: title, groups, details
// with their sub-controllers, summary. This file holds their tree (sub-controllers, groups,
// notify clients, column headers) and the group-header band; the record loop runs the report.
#pragma once

#include "report/core/QRBands.h"
#include "report/core/RororAvu.h"
#include "report/expr/QREvaluator.h"

#include <vector>

class TQRControllerBand;
class TQRGroup;
class TQREvElement;

class TQRCustomController : public TComponent {
public:
    // A controller created by `AOwner` (a report or a controller band), owned by nobody.
    explicit TQRCustomController(TComponent* AOwner);
    ~TQRCustomController() override;

    // The component that created the controller.
    TComponent* OrgOwner() const { return FOrgOwner; }
    // The report, controller or controller band this controller belongs under.
    TComponent* Master() const { return FMaster; }
    // Taken only when Value is a report, a controller or a controller band, not this one.
    void SetMaster(TComponent* Value);
    // The object sub-controllers and groups name as their master to belong here.
    TComponent* SelfCheck() const { return FSelfCheck; }
    void SetSelfCheck(TComponent* value) { FSelfCheck = value; }
    TCustomRororAvu* ParentReport() const { return FParentReport; }
    void SetParentReport(TCustomRororAvu* value) { FParentReport = value; }
    bool PrintIfEmpty() const { return FPrintIfEmpty; }
    void SetPrintIfEmpty(bool value) { FPrintIfEmpty = value; }
    // As a sub-controller: run before (true) or after the master's detail.
    bool PrintBefore() const { return FPrintBefore; }
    virtual void SetPrintBefore(bool Value) { FPrintBefore = Value; }

    void AddBefore(TQRCustomController* C) { PrintBeforeList.push_back(C); }
    void AddAfter(TQRCustomController* C) { PrintAfterList.push_back(C); }
    // Finds the sub-controllers and groups that name this controller's SelfCheck as master.
    virtual void BuildTree();
    // Registers the controller's bands with the report, in print order.
    virtual void RegisterBands() {}
    // Adds the controller's data set to the run's data sets.
    virtual void RegisterDatasets() {}
    // Starts (ends) a run: sub-controllers, groups, the local variable.
    virtual void Prepare();
    virtual void Unprepare();
    // The controller's local variable value (an error in the base).
    virtual void LocalVarValue(TQREvResult& Result);
    // Writes the local variable into the report's environment.
    virtual void UpdateLocalVar();
    // Runs the controller: the base prints its sub-controllers when PrintIfEmpty.
    virtual void Execute();
    virtual void PrintEmptyController();
    virtual void PrintBeforeControllers();
    virtual void PrintAfterControllers();
    // Printables told about controller events.
    void AddNotifyClient(TQRPrintable* P);
    void NotifyClients(TQRNotifyOperation Operation);
    // Evaluates the groups; true when one changed (an outer change restarts the inner groups).
    bool CheckGroups();
    // Prints the headers of the groups that changed, outer first.
    void PrintGroupHeaders();
    // Prints the footers of the groups that changed, inner first.
    void PrintGroupFooters();
    // At the end of the data: the groups not just closed are due their footers.
    void CheckLastGroupFooters();
    // Reprints the headers of running groups that ask for it on a new page or column.
    void NewPageCheckGroups();

    // Bands reprinted at the top of every new page and column, by name.
    TStringList* ColHeaders() const { return FColHeaders; }
    std::vector<TQRCustomController*> PrintBeforeList;
    std::vector<TQRCustomController*> PrintAfterList;
    std::vector<TQRGroup*> GroupList;
    std::vector<TQRPrintable*> NotifyList;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // True when a field of the controller refers to the component.
    virtual bool RefersTo(const TComponent* component) const { return component == FMaster; }
    // Withdraws the free notification of a component no field refers to any more: the link
    // between two components is one, whichever field made it.
    void ReleaseNotification(TComponent* component);
    // Registers one of the controller's bands with the report, unless it is on its way out.
    void RegisterBandWithReport(TQRCustomBand* Band);

    TComponent* FOrgOwner;
    TComponent* FMaster = nullptr;
    bool FPrintIfEmpty = true;
    TComponent* FSelfCheck;
    TCustomRororAvu* FParentReport = nullptr;
    bool FPrintBefore = false;
    TQREvElement* EvConstant = nullptr;
    TStringList* FColHeaders;
};

// The controller of every report and sub-detail band: a data set (or the need-data event), the
// header, detail and footer bands.
class TQRController : public TQRCustomController {
public:
    explicit TQRController(TComponent* AOwner) : TQRCustomController(AOwner) {}
    TDataSet* DataSet() const { return FDataSet; }
    // The records the controller walks; cleared when the data set goes.
    void SetDataSet(TDataSet* Value);
    TQRCustomBand* Header() const { return FHeader; }
    void SetHeader(TQRCustomBand* Value);
    TQRCustomBand* Detail() const { return FDetail; }
    void SetDetail(TQRCustomBand* Value);
    TQRCustomBand* Footer() const { return FFooter; }
    void SetFooter(TQRCustomBand* Value);
    TQROnNeedDataEvent OnNeedData;
    // Records printed so far in the run.
    int DetailNumber() const { return FDetailNumber; }
    void SetDetailNumber(int value) { FDetailNumber = value; }

    void RegisterBands() override;
    void RegisterDatasets() override;
    void PrintEmptyController() override;
    // The record loop: title, groups, details with their sub-controllers, summary.
    void Execute() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    bool RefersTo(const TComponent* component) const override;

    TDataSet* FDataSet = nullptr;
    TQRCustomBand* FDetail = nullptr;
    TQRCustomBand* FFooter = nullptr;
    TQRCustomBand* FHeader = nullptr;
    int FDetailNumber = 0;
};

// The group-header band: it prints when its expression changes value, and its footer band
// closes the group.
class TQRGroup : public TQRCustomBand {
public:
    explicit TQRGroup(TComponent* owner);
    ~TQRGroup() override;

    UnicodeString Expression() const { return FExpression; }
    void SetExpression(const UnicodeString& Value) { FExpression = Value; }
    // The group's footer band (its type becomes group footer).
    TQRCustomBand* FooterBand() const { return FFooterBand; }
    void SetFooterBand(TQRCustomBand* Value);
    // A report or a controller band; the report rebuilds its band list.
    TComponent* Master() const { return FMaster; }
    void SetMaster(TComponent* Value);
    bool ReprintOnNewPage() const { return FReprintOnNewPage; }
    void SetReprintOnNewPage(bool value) { FReprintOnNewPage = value; }
    // The header was printed and the footer not yet.
    bool InGroup() const { return FInGroup; }
    void SetInGroup(bool value) { FInGroup = value; }
    // Position in its controller's group list.
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    // The group changed and its footer and header are due.
    bool Reprint() const { return FReprint; }
    void SetReprint(bool value) { FReprint = value; }
    // A value has been taken since the run began.
    bool HasResult() const { return FHasResult; }
    void SetHasResult(bool value) { FHasResult = value; }
    // Compiles the expression for a run (the report's data sets and environment).
    void Prepare();
    void Unprepare();
    // Evaluates the expression; FReprint tells whether the value changed.
    void Check();
    // Takes the current value as the group's without telling a change.
    void TakeValue();
    // The report prints the header (the footer) band.
    void PrintGroupHeader();
    void PrintGroupFooter();
    // A running group that reprints on a new page or column sees whether one began.
    void NewPageCheck();

    void SetParent(TWinControl* Value) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TQREvaluator Evaluator;
    TQREvResult GroupValue;
    bool FReprint = false;
    bool FHasResult = false;
    int PrintPageNumber = 1;
    int PrintColumnNumber = 1;
    UnicodeString FExpression;
    TQRCustomBand* FFooterBand = nullptr;
    TComponent* FMaster = nullptr;
    bool FReprintOnNewPage = false;
    bool FInGroup = false;
    int FGroupIndex = 0;
};

// Options of the preview window, read by the preview.
class TQRPreviewController : public TComponent {
public:
    using TComponent::TComponent;
    bool ShowMinimise = true, ShowMaximise = true, ShowSysMenu = true, ShowSaveReportButton = true,
         ShowLoadReportButton = true, ShowPrintButton = true, ShowPrintSetupButton = true, ShowFindButton = true,
         ShowCopyButton = true, ShowGotoButton = true, ShowZoomFitButton = true, ShowZoom100Button = true,
         ShowZoomToWidthButton = true, ShowCancelButton = true, ShowZoomPickButton = true, ShowFirstButton = true,
         ShowNextButton = true, ShowPrevButton = true, ShowLastButton = true, ShowThumbs = true;
    int PagesInPreview = 0;
    int prevInitWidth = 800;
    int prevInitHeight = 640;
    int PrevInitLeft = 0;
    int PrevInitTop = 0;
    TPrevSaveType PrevDefaultSaveType = stPDF;
    TFormStyle PrevWindowStyle = fsNormal;
    TWindowState PrevInitState = wsNormal;
    TQRZoomState PrevInitZoom = qrZoomToFit;
};

