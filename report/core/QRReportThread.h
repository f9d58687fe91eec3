// The worker that runs a report while a preview shows its pages, or prints in the background.
#pragma once

#include "platform/rtl/Threads.h"

class TCustomRororAvu;
class TQRPrinter;

// Runs the report on its current device on a thread of its own; starts at once and frees itself
// when done. A run that ends cancelled has the report release its device on the GUI thread. An
// exception that ends the run is shown on the GUI thread once the run has cleaned up.
class TQRCreateReportThread : public TThread {
public:
    explicit TQRCreateReportThread(TCustomRororAvu* Report);

protected:
    void Execute() override;

private:
    TCustomRororAvu* FReport;
    TQRPrinter* FQRPrinter;
};

// Starts a worker running the report on its current device.
void StartReportThread(TCustomRororAvu* report);
