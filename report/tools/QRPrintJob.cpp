#include "report/tools/QRPrintJob.h"

#include "report/core/RororAvu.h"
#include "report/device/QRPrinter.h"

#include "platform/gui/Application.h"
#include "platform/gui/PostedMessages.h"

#include <memory>

template <class Body>
void TQRPrintJob::run(Body body)
{
    // The device is not the report's own: the report would free it when the preview closes,
    // while the job still waits on it.
    std::unique_ptr<TRororAvu> report(new TRororAvu(nullptr));
    parentReport = report.get();
    struct Forget {
        TQRPrintJob* job;
        ~Forget() { job->parentReport = nullptr; }
    } forget{this};
    const auto device = std::make_unique<TQRPrinter>(report.get());
    body(device.get());
}

void TQRPrintJob::Preview()
{
    run([this](TQRPrinter* device) {
        device->SetDestination(qrdMetafile);
        PrintMetafileFromPreview = true;
        device->Preview();
        ProcessPendingMessages();
        CreateOutput(device);
        WaitForMessagesWhile([device] { return device->ShowingPreview() && !(Application && Application->Terminated()); });
    });
}

void TQRPrintJob::Print()
{
    run([this](TQRPrinter* device) {
        device->SetDestination(qrdPrinter);
        CreateOutput(device);
    });
}

void TQRPrintJob::CreateOutput(TQRPrinter*) {}
