// Print jobs that draw their own pages on an output device instead of running a report.
#pragma once

#include "platform/rtl/System.h"

class TQRPrinter;
class TRororAvu;

class TQRPrintJob : public TObject {
public:
    TQRPrintJob() = default;
    ~TQRPrintJob() override = default;
    TQRPrintJob(const TQRPrintJob&) = delete;
    TQRPrintJob& operator=(const TQRPrintJob&) = delete;

    // Draws the job into stored pages shown in a preview, and waits until the preview closes.
    void Preview();
    // Draws the job on the printer.
    void Print();

    // The report that hosts the job's device while a job runs (nullptr otherwise).
    TRororAvu* parentReport = nullptr;

protected:
    // Draws the job's pages on the device (BeginDoc, NewPage, EndDoc are the job's to call);
    // nothing here.
    virtual void CreateOutput(TQRPrinter* Printer);

private:
    // Runs `destination`'s job with a fresh report and device, freeing both whatever happens.
    template <class Body>
    void run(Body body);
};
