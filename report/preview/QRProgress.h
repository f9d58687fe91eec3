// The progress window of a device printing its stored pages or exporting.
#pragma once

#include "platform/gui/Forms.h"

#include <memory>

class TButton;
class TLabel;
class TProgressBar;
class TQRPrinter;

// Shows how far the device's print or export has come, and lets the user cancel it.
class TQRProgressForm : public TForm {
public:
    // Reads the window from its form description.
    explicit TQRProgressForm(TComponent* owner);

    // The percentage as text.
    TLabel* Info = nullptr;
    // The percentage as a bar (0-100).
    TProgressBar* Gauge = nullptr;
    // Stops the run.
    TButton* CancelButton = nullptr;
    // The device whose progress the window shows (not owned); set by whoever makes the window.
    TQRPrinter* FQRPrinter = nullptr;

    // Handles CM_QRPROGRESSUPDATE.
    void WndProc(TMessage& Message) override;
    // The device's report is told the user cancelled, and the device stops.
    void CancelButtonClick(TObject* Sender);

protected:
    // Shows the device's progress when it is a multiple of five, then lets pending messages run.
    void CMQRPROGRESSUPDATE(TMessage& Message);
};

// A progress window for the device, not yet shown.
std::unique_ptr<TForm> QRCreateProgressForm(TQRPrinter* qrprinter);
