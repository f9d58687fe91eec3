// Several reports printed, previewed, prepared or exported as one document: the members run one
// after another into one device (and one filter), each going on where the last one stopped.
#pragma once

#include "report/core/RororAvu.h"

#include <functional>
#include <vector>

class TQRCompositeReport;

using TCompositeEvent = std::function<void(TObject* Sender, TObject* Report, int reportNumber)>;

// The printer settings of a composite report.
class TQRCompositePrinterSettings : public TQRPrinterSettings {
};

// A window that is never shown and hears the device's messages for the composite report.
class TQRCompositeWinControl : public TWinControl {
public:
    explicit TQRCompositeWinControl(TQRCompositeReport* parentReport);
    ~TQRCompositeWinControl() override;
    // The composite report it hears for.
    TQRCompositeReport* ParentReport = nullptr;
    void WndProc(TMessage& Message) override;
};

class TQRCompositeReport : public TComponent, public IQRDeviceOwner {
public:
    explicit TQRCompositeReport(TComponent* owner);
    ~TQRCompositeReport() override;

    // Prints the members on the printer as one document.
    void Print();
    // Shows the members in one preview.
    void Preview();
    // Makes the members' pages into one device kept by the composite.
    void Prepare();
    // Shows the members in the XML report viewer.
    void PreviewXML();
    // Runs the members into one export filter.
    void ExportToFilter(TQRExportFilter* Filter);
    // The print dialog for the composite's printer settings.
    void PrinterSetup();
    // Copies the composite's printer settings to the device.
    void SetPrinterValues();
    // A preview closed: a member being made is cancelled, else the device goes.
    void CMPreviewClose();
    // The preview asked to print.
    void CMPrint() { Print(); }

    // The member reports, as OnAddReports left them.
    std::vector<TCustomRororAvu*>& Reports() { return FReports; }
    // The device of the current or last composite run (owned).
    TQRPrinter* QRPrinter() const { return FQRPrinter; }
    // Pages of the last run.
    int PageCount() const { return FPagecount; }
    // The page count as stored with the composite; the next run counts afresh.
    void SetPageCount(int Value) { FPagecount = Value; }
    bool Generating() const { return FGenerating; }
    TQRCompositePrinterSettings* PrinterSettings() { return &FPrinterSettings; }
    // The settings as the composite's device takes them.
    TQRPrinterSettings* DeviceSettings() override { return PrinterSettings(); }
    // The hidden window that hears the device's messages.
    TQRCompositeWinControl* WinControl() const { return aWinControl; }

    TNotifyEvent OnAddReports;
    TCompositeEvent OnCompositePreview;
    TCompositeEvent OnStartReport;
    TNotifyEvent OnFinished;
    TQRReportOptions Options;
    UnicodeString ReportTitle;

private:
    friend class TQRCompositeWinControl;
    bool buildMemberList();
    void CreateComposite();
    // Runs the members one after another, each going on where the last one stopped:
    // `prepareMember` readies one, `runMember` runs it. True when a member was cancelled.
    bool runMembers(const std::function<void(TCustomRororAvu*)>& prepareMember,
                    const std::function<void(TCustomRororAvu*)>& runMember);
    std::unique_ptr<TRororAvu> auxiliaryReport();

    std::vector<TCustomRororAvu*> FReports;
    TQRPrinter* FQRPrinter = nullptr;
    int FCurrReport = 0;
    bool FGenerating = false;
    int FPagecount = 0;
    TQRExportFilter* FExportFilter = nullptr;
    bool FExporting = false;
    TCustomRororAvu* aReport = nullptr;
    TQRCompositeWinControl* aWinControl;
    TQRCompositePrinterSettings FPrinterSettings;
};

// The printer index the composite's printer setup chose last (-999 before).
extern int CompositePrinterIndex;
