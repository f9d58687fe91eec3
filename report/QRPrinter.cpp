#include "QRPrinter.h"

TQRPrinter::TQRPrinter(TObject* parentReport, TPrinter* printer) : FParentReport(parentReport)
{
    if (!printer) {
        ownPrinter_ = std::make_unique<TPrinter>();
        printer = ownPrinter_.get();
    }
    aPrinter = printer;
    aPrinterSettings = new TPrinterSettings;
    FPrinterOK = aPrinter->HasPrinters();
    if (FPrinterOK)
        aPrinterSettings->SetPrinter(aPrinter);
}

TQRPrinter::~TQRPrinter()
{
    delete aPrinterSettings;
}

void TQRPrinter::SetPrinterIndex(int value)
{
    aPrinter->Refresh();
    FPrinterOK = aPrinter->HasPrinters();
    if (!FPrinterOK)
        return;
    // Selecting the printer loads its driver's defaults afresh.
    aPrinter->SetPrinterIndex(value);
    aPrinterSettings->SetPrinter(aPrinter);
}
