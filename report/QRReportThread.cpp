#include "QRReportThread.h"

#include "RororAvu.h"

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
        ~Finished() { report->workerRunEnded(); }
    } finished{FReport};
    FReport->CreateReport(false);
    if (FReport->Cancelled() && FReport->QRPrinter() == FQRPrinter) {
        FReport->SetQRPrinter(nullptr);
        delete FQRPrinter;
    }
}

void StartReportThread(TCustomRororAvu* report)
{
    new TQRCreateReportThread(report);
}
