#include "report/core/QRReportThread.h"

#include "report/core/RororAvu.h"

TQRCreateReportThread::TQRCreateReportThread(TCustomRororAvu* Report)
    : FReport(Report), FQRPrinter(Report->QRPrinter())
{
    FReport->workerRunStarted();
    SetFreeOnTerminate(true);
    Start();
}

void TQRCreateReportThread::Execute()
{
    // The report waits for this count when it goes, so it outlives the run.
    struct Finished {
        TCustomRororAvu* report;
        TQRPrinter* cancelled = nullptr;
        ~Finished() { report->workerRunEnded(cancelled); }
    } finished{FReport};
    FReport->CreateReport(false);
    // A preview may show the device: the report releases it on the GUI thread.
    if (FReport->Cancelled() && FReport->QRPrinter() == FQRPrinter)
        finished.cancelled = FQRPrinter;
}

void StartReportThread(TCustomRororAvu* report)
{
    new TQRCreateReportThread(report);
}
