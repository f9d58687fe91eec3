// Label sheets: a report whose detail band is one label of a sheet, the sheet's geometry told in
// terms of the page setup and the detail band, and a report that starts printing at any label
// of a partly used sheet by putting invisible spacer bands before the first label.
#pragma once

#include "report/core/QRBands.h"
#include "report/core/QRUnits.h"
#include "report/core/RororAvu.h"

class TQRGroup;
class TQRPChildBand;

// The geometry of a label sheet. It stores nothing: every value is read from and written to the
// report's page and detail band (the child band of the detail band is the gap between labels).
// Values are in the report's units.
class TQRLabelSetup : public TQRUnitBase {
public:
    // The setup of a report's sheet.
    explicit TQRLabelSetup(TCustomRororAvu* AParent);

    // By index: 0 TopMargin, 1 SideMargin, 2 VerticalPitch, 3 LabelWidth, 4 LabelHeight,
    // 5 HorizontalPitch; any other index reads 0 and sets nothing.
    Extended GetValue(int Index) const;
    void SetValue(int Index, Extended Value);
    // By index: 0 NumberDown (held nowhere: reads 0, a write is ignored), 1 NumberAcross (the
    // page's columns); any other index reads 0 and sets nothing.
    int GetInteger(int Index) const;
    void SetInteger(int Index, int Value);
    // The report's units, in which every value is read and written.
    TQRUnit GetUnits() const override;

    // The top margin of the page.
    Extended TopMargin() const { return GetValue(0); }
    void SetTopMargin(Extended Value) { SetValue(0, Value); }
    // The left margin; setting it sets the right margin too.
    Extended SideMargin() const { return GetValue(1); }
    void SetSideMargin(Extended Value) { SetValue(1, Value); }
    // From the top of one label to the top of the next: the label and the gap below it.
    Extended VerticalPitch() const { return GetValue(2); }
    void SetVerticalPitch(Extended Value) { SetValue(2, Value); }
    // The detail band's width; setting it centres the columns on the page.
    Extended LabelWidth() const { return GetValue(3); }
    void SetLabelWidth(Extended Value) { SetValue(3, Value); }
    // The detail band's height; setting it keeps the pitch where it can.
    Extended LabelHeight() const { return GetValue(4); }
    void SetLabelHeight(Extended Value) { SetValue(4, Value); }
    // LabelWidth plus the column space; setting it spreads the columns between the side margins.
    Extended HorizontalPitch() const { return GetValue(5); }
    void SetHorizontalPitch(Extended Value) { SetValue(5, Value); }
    // Always 0 (a sheet's rows follow from the page and the pitch).
    int NumberDown() const { return GetInteger(0); }
    void SetNumberDown(int Value) { SetInteger(0, Value); }
    // Labels across: the page's columns.
    int NumberAcross() const { return GetInteger(1); }
    void SetNumberAcross(int Value) { SetInteger(1, Value); }

private:
    TQRCustomBand* detailBand() const;

    TCustomRororAvu* FParent;
};

// A report whose detail band is one label of a sheet of labels.
class TQuickLabelReport : public TCustomRororAvu {
public:
    // The report with its label setup and a detail band.
    explicit TQuickLabelReport(TComponent* owner = nullptr);
    ~TQuickLabelReport() override;
    // The sheet's geometry (owned).
    TQRLabelSetup* LabelSetup() const { return FLabelSetup; }

private:
    TQRLabelSetup* FLabelSetup = nullptr;
};

// Where on a partly used sheet printing starts.
class TLabelSettings : public TObject {
public:
    // The 1-based position on the sheet of the first label to print.
    int FirstLabel() const { return fFirstLabel; }
    void SetFirstLabel(int Value) { fFirstLabel = Value; }
    // Kept with the report; nothing reads it.
    int LabelCount() const { return fLabelCount; }
    void SetLabelCount(int Value) { fLabelCount = Value; }

private:
    int fFirstLabel = 0;
    int fLabelCount = 0;
};

// A report that can start at any label of a sheet: before its run, invisible spacer bands ahead
// of the first label push it down (and into the next column) to the position FirstLabel names.
// The label band is the owner's component named "LabelBand", or else "DetailBand"; a band named
// "RowSpace" is the spacer between label rows.
class TQRPRororavu : public TRororAvu, public IQRFunctionPageCount {
public:
    // A report with label settings that start at the first label.
    explicit TQRPRororavu(TComponent* owner = nullptr);
    ~TQRPRororavu() override;

    // The first label to print (owned).
    TLabelSettings* LabelSettings() const { return FLabelSettings; }
    // Prepare the pages before each operation (to know the page count).
    bool PrepareAutomatically() const { return FPrepareAutomatically; }
    void SetPrepareAutomatically(bool Value) { FPrepareAutomatically = Value; }

    // Puts the spacer bands before the first label (once until DoneReportPrint); always true.
    virtual bool PrepareReportPrint();
    // Frees the spacer bands and forgets the run's page count.
    virtual void DoneReportPrint();
    // True between PrepareReportPrint and DoneReportPrint.
    bool Prepared() const { return ReportPrintPrepared; }
    // The spacer bands (nullptr when none are in place): a group band and its two child bands.
    TQRCustomBand* SkipLabelsBand(int n) const;

    // The detail band other units work with (cleared by DoneReportPrint).
    TQRCustomBand* DetailBand = nullptr;
    // The page count of the automatic prepare.
    int TotalPageCount = 0;
    // The page count as the expression functions read it.
    int FunctionPageCount() const override { return TotalPageCount; }

    // The report's entry points with the spacer bands in place around them (Prepare keeps them
    // for the prepared pages). Runs on a worker thread take them away once they have ended.
    void Print() override;
    void PrintBackground() override;
    void Prepare() override;
    void Preview() override;
    void PreviewModal() override;
    void PreviewModeless() override;
    void ExportToFilter(TQRExportFilter* Filter) override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void WorkerRunDone() override;

private:
    TLabelSettings* FLabelSettings;
    bool FPrepareAutomatically = false;
    bool BandsHidden = false;
    bool ReportPrintPrepared = false;
    TQRGroup* SkipLabelsBand1 = nullptr;
    TQRPChildBand* SkipLabelsBand2 = nullptr;
    TQRPChildBand* SkipLabelsBand3 = nullptr;
    // The spacers wait for a run on a worker thread to end.
    bool doneAfterWorkerRun_ = false;
    // Runs `operation` between PrepareReportPrint and DoneReportPrint; nothing while a run is
    // under way (the spacers belong to it).
    template <class Operation>
    void aroundSpacers(Operation operation, bool onWorker = false);
};
