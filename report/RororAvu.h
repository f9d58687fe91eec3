// The report component. For now: the page setup, the printer settings, the font that the
// Characters unit measures by, and the hooks the page calls when it changes.
#pragma once

#include "QRBasePanel.h"
#include "QRPrinter.h"
#include "QRUnits.h"

class TCustomRororAvu : public TQRBasePanel {
public:
    TCustomRororAvu();
    ~TCustomRororAvu() override;
    TCustomRororAvu(const TCustomRororAvu&) = delete;
    TCustomRororAvu& operator=(const TCustomRororAvu&) = delete;

    // The page setup (owned).
    TQRPage* Page() const { return FPage; }
    // The printer settings stored with the report (owned).
    TRororAvuPrinterSettings* PrinterSettings() const { return FPrinterSettings; }
    // Size of the report font in points; the Characters unit measures by it.
    Extended FontSize = 10;
    // The unit of the report, its page, bands and controls.
    TQRUnit Units() const { return FPage->GetUnits(); }
    virtual void SetUnits(TQRUnit value) { FPage->SetUnits(value); }
    void SetZoom(int value) override;
    // Lays the bands out again after the page changed (no bands yet).
    virtual void SetBandValues() { ++BandValuesCalls; }
    // How often the page asked for a new band layout.
    int BandValuesCalls = 0;

    // Show the progress window while printing or exporting.
    bool ShowProgress = true;
    // Given to each new output device, which fires it when printing finished.
    TQRAfterPrintEvent AfterPrint;
    // True while the run hands its output to an export filter.
    bool FExporting = false;
    // Set by the progress window's Cancel; stops the record loop.
    bool UserCancel = false;
    // Scale stored pages by the screen's drawing height over the desktop's.
    bool AdjustScreenRes = true;

private:
    TQRPage* FPage = nullptr;
    TRororAvuPrinterSettings* FPrinterSettings = nullptr;
};

// Raised when the preview should print by replaying its stored pages instead of running the
// report again; cleared by every new report.
extern bool PrintMetafileFromPreview;

// The report that applications place on a form.
class TRororAvu : public TCustomRororAvu {
};
