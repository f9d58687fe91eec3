// Bands: horizontal strips of a report that hold printable controls and print as one unit
// (title, page header and footer, detail row, group header ...), child, wild and the report's
// band switches.
#pragma once

#include "report/core/QRBasePanel.h"
#include "report/core/QRPrintable.h"
#include "report/core/QRUnits.h"

#include <functional>

class TCustomRororAvu;
class TQRChildBand;
class TQRCustomBand;
class TQRCustomController;
class TQRShape;

// Kinds of band.
enum TQRBandType {
    rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter, rbSubDetail,
    rbColumnHeader, rbOverlay, rbWild, rbChild
};
// When a child band prints around its parent.
enum TCBPrintOrder { cboBeforeParent, cboAfterParent, cboBeforeAndAfter };

using TQRBandBeforePrintEvent = std::function<void(TQRCustomBand* Sender, bool& PrintBand)>;
using TQRBandAfterPrintEvent = std::function<void(TQRCustomBand* Sender, bool BandPrinted)>;

// Display name ("Page Header") and component-name stem ("PageHeaderBand") of a band type.
UnicodeString QRBandTypeName(TQRBandType type);
UnicodeString QRBandComponentName(TQRBandType type);

// The name of the band being printed (set while bands print).
extern UnicodeString currentBandName;

class TQRCustomBand : public TQRBasePanel {
public:
    explicit TQRCustomBand(TComponent* owner);
    ~TQRCustomBand() override;

    // Height and width in report units (owned).
    TQRBandSize* Size() { return FSize; }
    TQRBandType BandType() const { return FQRBandType; }
    void SetBandType(TQRBandType Value);
    // Takes another type for one print, leaving the report's band list as it is.
    void SetPrintType(TQRBandType Value) { FQRBandType = Value; }
    // The report the band lies on.
    TCustomRororAvu* ParentReport() const { return FParentReport; }
    virtual void SetParentReport(TCustomRororAvu* Value) { FParentReport = Value; }
    virtual UnicodeString BandTypeName() const { return QRBandTypeName(FQRBandType); }
    virtual UnicodeString BandComponentName() const { return QRBandComponentName(FQRBandType); }
    virtual void WriteDummy() {}

    // The band's own enabled state (the band prints only when it is set).
    bool BandEnabled() const { return FEnabled; }
    void SetEnabled(bool Value) override;
    bool AlignToBottom() const { return FAlignToBottom; }
    void SetAlignToBottom(bool value) { FAlignToBottom = value; }
    bool ForceNewColumn() const { return FForceNewColumn; }
    void SetForceNewColumn(bool value) { FForceNewColumn = value; }
    bool ForceNewPage() const { return FForceNewPage; }
    void SetForceNewPage(bool value) { FForceNewPage = value; }
    // No background fill and no exported background (the frame is still drawn).
    bool TransparentBand() const { return FTransparentBand; }
    void SetTransparentBand(bool value) { FTransparentBand = value; }
    bool PreCaluculateBandHeight() const { return FPreCaluculateBandHeight; }
    void SetPreCaluculateBandHeight(bool value) { FPreCaluculateBandHeight = value; }
    bool KeepOnOnePage() const { return FKeepOnOnePage; }
    void SetKeepOnOnePage(bool value) { FKeepOnOnePage = value; }
    // The band kept on the same page as this one; a chain that closes on itself is refused.
    TQRCustomBand* LinkBand() const { return FLinkBand; }
    void SetLinkBand(TQRCustomBand* Value);
    // The child band (the first child band of the report whose parent band is this one).
    TQRChildBand* ChildBand() const;
    TQRChildBand* GetChild() const { return ChildBand(); }
    bool HasChild() const { return ChildBand() != nullptr; }
    // Creates (true) or frees (false) the child band.
    void SetHasChild(bool Value);
    // The controller whose clients hear that the master record advanced.
    TQRCustomController* NotifyController() const { return FNotifyController; }
    void SetNotifyController(TQRCustomController* value) { FNotifyController = value; }
    // How far the band has grown in this print, native units.
    Extended Expanded() const { return FExpanded; }
    // The band's rectangle on the output device, last computed.
    TRect BandFrameRect;
    // Set by the report while it lays the bands out.
    bool FParentUpdating = false;
    // Set by the report when it reprinted this band as a column header.
    bool FPrintedInHeader = false;
    bool FResetForceNewPage = false;
    // Enable the child band only around a group header's print.
    bool autoActivateChild = false;

    // Prints the band now: breaks, events, background, controls over as many columns as they
    // need, advancing the report's position, child bands before and after.
    virtual void Print();
    // Moves the report's position below the band.
    void AdvancePaper();
    // Makes sure the band fits, breaking the column or page when it does not.
    void MakeSpace();
    // The height value, plus the linked bands' heights when asked.
    Extended StretchHeight(bool IncludeLinks);
    // The height the band's stretching controls need.
    void ExpandedHeight(Extended& NewHeight);
    // True when the band can grow by Value and still fit.
    bool CanExpand(Extended Value);
    // Grows the band for a control; see the band's printing.
    bool ExpandBand(Extended Value, Extended& NewExpanded, bool& HasExpanded);
    // Creates a printable of the class on the band, right of the others.
    TQRPrintable* AddPrintable(const std::function<TQRPrintable*(TComponent* Owner)>& create);
    // The size holder's unit (Native without a holder).
    TQRUnit GetUnits() const;
    // Sets the unit of the band's holder and of every printable's holder on it.
    void SetUnits(TQRUnit Value);

    TQRBandBeforePrintEvent BeforePrint;
    TQRBandAfterPrintEvent AfterPrint;

    void SetParent(TWinControl* Value) override;
    void SetBounds(int left, int top, int width, int height) override;
    void SetZoom(int Value) override;
    void PaintRuler(TQRUnit Units) override;

protected:
    void Loaded() override;
    void Notification(TComponent* component, TOperation operation) override;
    void Paint() override;

    bool FPreCaluculateBandHeight = false;
    bool FKeepOnOnePage = false;
    Extended FExpandedHeight = 0;
    Extended FExpanded = 0;
    bool FAlignToBottom = false;
    bool FEnabled = true;
    bool FForceNewColumn = false;
    bool FForceNewPage = false;
    TQRCustomBand* FLinkBand = nullptr;
    TCustomRororAvu* FParentReport = nullptr;
    bool FTransparentBand = false;
    TQRBandType FQRBandType = rbTitle;
    int LoadedHeight = 40;
    TQRBandSize* FSize = nullptr;
    TQRCustomController* FNotifyController = nullptr;
    bool suppressBeforePrint = false;

private:
    void printControls();
    void exportBackground();
};

// A band of any type.
class TQRBand : public TQRCustomBand {
public:
    using TQRCustomBand::TQRCustomBand;
};

// A band that prints before or after its parent band.
class TQRChildBand : public TQRCustomBand {
public:
    explicit TQRChildBand(TComponent* owner);
    TQRCustomBand* ParentBand() const { return FParentBand; }
    // Sets the parent band; a chain of child bands that closes on itself is refused.
    void SetParentBand(TQRCustomBand* Value);
    TCBPrintOrder PrintOrder() const { return FPrintOrder; }
    void SetPrintOrder(TCBPrintOrder value) { FPrintOrder = value; }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TQRCustomBand* FParentBand = nullptr;
    TCBPrintOrder FPrintOrder = cboAfterParent;
};

// A band that prints when told to.
class TQRWildBand : public TQRCustomBand {
public:
    explicit TQRWildBand(TComponent* owner);
    // Always false; setting true prints the band at once.
    bool PrintNow() const { return false; }
    void SetPrintNow(bool Value);
};

// The switches of a report's standard bands.
class TRororAvuBands : public TObject {
public:
    explicit TRororAvuBands(TCustomRororAvu* owner) : FOwner(owner) {}
    // The first band of the type in the report's band list, or nullptr.
    TQRCustomBand* BandInList(TQRBandType BandType) const;
    // By index: 1 title, 2 page header, 3 column header, 4 detail, 5 column footer (never),
    // 6 page footer, 7 summary.
    bool GetHasBand(int index) const;
    void SetHasBand(int index, bool Value);
    TQRCustomBand* GetBand(int index) const;
    // Creates or frees the band of the type.
    void SetBand(TQRBandType BandType, bool Value);

    bool HasTitle() const { return GetHasBand(1); }
    void SetHasTitle(bool v) { SetHasBand(1, v); }
    bool HasPageHeader() const { return GetHasBand(2); }
    void SetHasPageHeader(bool v) { SetHasBand(2, v); }
    bool HasColumnHeader() const { return GetHasBand(3); }
    void SetHasColumnHeader(bool v) { SetHasBand(3, v); }
    bool HasDetail() const { return GetHasBand(4); }
    void SetHasDetail(bool v) { SetHasBand(4, v); }
    bool HasPageFooter() const { return GetHasBand(6); }
    void SetHasPageFooter(bool v) { SetHasBand(6, v); }
    bool HasSummary() const { return GetHasBand(7); }
    void SetHasSummary(bool v) { SetHasBand(7, v); }
    TQRCustomBand* TitleBand() const { return GetBand(1); }
    TQRCustomBand* PageHeaderBand() const { return GetBand(2); }
    TQRCustomBand* ColumnHeaderBand() const { return GetBand(3); }
    TQRCustomBand* DetailBand() const { return GetBand(4); }
    TQRCustomBand* ColumnFooterBand() const { return nullptr; }
    TQRCustomBand* PageFooterBand() const { return GetBand(6); }
    TQRCustomBand* SummaryBand() const { return GetBand(7); }

private:
    TCustomRororAvu* FOwner;
};
