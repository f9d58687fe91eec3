// Controller bands: bands that own a controller and so repeat themselves (sub-detail, loop and
// strings bands), each with a master under whose rows it prints and a local variable in the
// report's expression environment.
#pragma once

#include "report/core/QRBands.h"
#include "report/core/QRController.h"

class TQRSubDetail;

class TQRControllerBand : public TQRCustomBand {
public:
    // A band with a data-set controller of its own, whose detail band it is.
    explicit TQRControllerBand(TComponent* owner);
    ~TQRControllerBand() override;

    // The band's controller (owned).
    TQRCustomController* Controller() const { return FController; }
    // The report or controller band this band prints under.
    TComponent* Master() const { return FMaster; }
    // Refuses the band itself, anything its controller could not follow, and a master whose own
    // masters lead back to this band.
    virtual void SetMaster(TComponent* Value);
    // Registers the band with its report (the kinds add their own bands around it).
    virtual void RegisterBands();
    // Print the empty layout when there is no data (kept in the controller).
    bool PrintIfEmpty() const { return FController->PrintIfEmpty(); }
    void SetPrintIfEmpty(bool Value) { FController->SetPrintIfEmpty(Value); }
    // Print before (true) or after the master's own band (kept in the controller).
    bool PrintBefore() const { return FController->PrintBefore(); }
    void SetPrintBefore(bool Value);
    // True while the band's variable is in its report's environment.
    bool HasLocalVar() const { return LocalVarCreated; }
    // Adds the variable named after the band to the report's environment.
    virtual void CreateLocalVar();
    // Takes the band's variable out of the report's environment.
    virtual void RemoveLocalVar();
    // The expression the variable starts from; empty for a band without a variable.
    virtual UnicodeString LocalVarExpression() const { return UnicodeString(); }

    // Moves the variable to the new name.
    void SetName(const UnicodeString& Value) override;
    // On a report, a band without a master takes the report.
    void SetParent(TWinControl* Value) override;
    // The variable follows the band to its report.
    void SetParentReport(TCustomRororAvu* Value) override;

protected:
    // Makes a kind's controller for the band.
    using TControllerMaker = TQRCustomController* (*)(TQRControllerBand* Band);
    // A band whose controller comes from `Make`; each kind passes its own, because a constructor
    // cannot reach a descendant's virtual member.
    TQRControllerBand(TComponent* owner, TControllerMaker Make);
    // The controller of a plain controller band and of a sub-detail band.
    static TQRCustomController* CreateController(TQRControllerBand* Band);

    void Notification(TComponent* component, TOperation operation) override;

    bool LocalVarCreated = false;
    TQRCustomController* FController = nullptr;
    TComponent* FMaster = nullptr;

private:
    // The report at the end of the band's chain of masters, or nullptr.
    TCustomRororAvu* masterReport() const;
};

// The header and footer switches of a sub-detail band.
class TQRSubDetailGroupBands : public TObject {
public:
    explicit TQRSubDetailGroupBands(TQRSubDetail* AOwner) : Owner(AOwner) {}
    // True when the band has a header (footer) band.
    bool HasHeader() const;
    bool HasFooter() const;
    // True creates a group header (footer) band on the report for it; false frees it.
    void SetHasHeader(bool Value);
    void SetHasFooter(bool Value);

private:
    TQRSubDetail* Owner;
};

// A band printed once per record of a data set of its own, or as long as its need-data event
// says there is more, with a header and a footer band around its records.
class TQRSubDetail : public TQRControllerBand {
public:
    explicit TQRSubDetail(TComponent* owner);
    ~TQRSubDetail() override;

    // The header and footer switches (owned).
    TQRSubDetailGroupBands* Bands() const { return FBands; }
    // The controller's data set (nullptr when the controller walks none).
    TDataSet* DataSet() const;
    void SetDataSet(TDataSet* Value);
    // Asked for each next record when there is no data set.
    TQROnNeedDataEvent OnNeedData() const;
    void SetOnNeedData(const TQROnNeedDataEvent& Value);
    // The band printed before the records; it becomes a group header.
    TQRCustomBand* HeaderBand() const;
    void SetHeaderBand(TQRCustomBand* Value);
    // The band printed after the records; it becomes a group footer.
    TQRCustomBand* FooterBand() const;
    void SetFooterBand(TQRCustomBand* Value);
    // The printable is told when this band's records advance.
    void AddNotifyClient(TQRPrintable* Printable);
    // The header band, this band, the footer band.
    void RegisterBands() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TQRController* controller() const { return dynamic_cast<TQRController*>(FController); }

    TQRSubDetailGroupBands* FBands;
};

// Prints its detail band a fixed number of times, counting from 0.
class TQRLoopController : public TQRCustomController {
public:
    // A controller made by `AOwner` that prints `DetailBand`.
    TQRLoopController(TComponent* AOwner, TQRCustomBand* DetailBand);

    // How many times the band prints in a run.
    int PrintCount() const { return FPrintCount; }
    void SetPrintCount(int Value) { FPrintCount = Value; }
    // The pass being printed (0 outside a run).
    int Count() const { return FCount; }
    // The band printed.
    TQRCustomBand* DetailBand() const { return FDetailBand; }

    void Execute() override;
    // The pass as an integer.
    void LocalVarValue(TQREvResult& Result) override;
    void RegisterBands() override;

private:
    int FCount = 0;
    int FPrintCount = 0;
    TQRCustomBand* FDetailBand;
};

// Prints its detail band once per line of a string list.
class TQRStringsController : public TQRCustomController {
public:
    // A controller made by `AOwner` that prints `DetailBand`.
    TQRStringsController(TComponent* AOwner, TQRCustomBand* DetailBand);
    ~TQRStringsController() override;

    // The lines (owned).
    TStringList* Items() const { return FItems; }
    // The line being printed (-1 outside a run).
    int Index() const { return FIndex; }
    // The line being printed, or "" when there is none.
    UnicodeString Item() const;
    // The band printed.
    TQRCustomBand* DetailBand() const { return FDetailBand; }

    void Execute() override;
    // The line as a string.
    void LocalVarValue(TQREvResult& Result) override;
    void RegisterBands() override;

private:
    TStringList* FItems;
    int FIndex = -1;
    TQRCustomBand* FDetailBand;
};

// A band printed PrintCount times; its variable reads the pass, from 0.
class TQRLoopBand : public TQRControllerBand {
public:
    explicit TQRLoopBand(TComponent* owner);

    // How many times the band prints in a run.
    int PrintCount() const { return loop()->PrintCount(); }
    void SetPrintCount(int Value) { loop()->SetPrintCount(Value); }
    // The pass being printed (0 outside a run).
    int Count() const { return loop()->Count(); }

    UnicodeString LocalVarExpression() const override;
    UnicodeString BandTypeName() const override { return QStringLiteral("LoopBand"); }
    UnicodeString BandComponentName() const override { return QStringLiteral("Loop Band"); }

private:
    static TQRCustomController* CreateController(TQRControllerBand* Band);
    TQRLoopController* loop() const { return static_cast<TQRLoopController*>(FController); }
};

// A band printed once per line of Items; its variable reads the line.
class TQRStringsBand : public TQRControllerBand {
public:
    explicit TQRStringsBand(TComponent* owner);

    // The lines; the setter copies the list given.
    TStrings* Items() const { return strings()->Items(); }
    void SetItems(const TStrings* Value);
    // The line being printed (-1 outside a run) and its text ("" outside a run).
    int Index() const { return strings()->Index(); }
    UnicodeString Item() const { return strings()->Item(); }

    UnicodeString LocalVarExpression() const override;
    UnicodeString BandTypeName() const override { return QStringLiteral("StringsBand"); }
    UnicodeString BandComponentName() const override { return QStringLiteral("Strings Band"); }

private:
    static TQRCustomController* CreateController(TQRControllerBand* Band);
    TQRStringsController* strings() const { return static_cast<TQRStringsController*>(FController); }
};
