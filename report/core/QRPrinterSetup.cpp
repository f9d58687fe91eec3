// The printer set-up of a report and of a composite report: the user's choice of printer, copies,
// page range and the printer's settings, kept for the next print. The dialog itself is a window
// of report/preview, lent through the engine's services.
#include "report/core/QRCompositeReport.h"
#include "report/core/RororAvu.h"
#include "report/device/QREngineServices.h"

#include "platform/gui/Application.h"
#include "platform/print/Printers.h"

namespace {

// The dialog's page range: any page up to 9999, or the pages of a finished run, all offered.
TQRPrintDialogChoice offered(const TQRPrinter* device)
{
    TQRPrintDialogChoice choice;
    choice.MaxPage = 9999;
    if (device && device->Status() == mpFinished) {
        choice.MinPage = 1;
        choice.MaxPage = device->PageCount();
        choice.FromPage = 1;
        choice.ToPage = device->PageCount();
    }
    return choice;
}

// The bin whose device code is the dialog's (codes above 255 are taken less 256); `fallback`
// when no bin has it.
TQRBin binOfCode(int code, TQRBin fallback)
{
    if (code > 255)
        code -= 256;
    for (int i = 0; i < QRBinCount; ++i) {
        if (cQRBinTranslate[i] == code)
            return static_cast<TQRBin>(i);
    }
    return fallback;
}

// The printed pages the dialog chose: 0..0 for all of them.
void takePageRange(const TQRPrintDialogChoice& choice, TQRPrinterSettings* settings)
{
    const bool pages = choice.PrintRange == prPageNums;
    settings->FFirstPage = pages ? choice.FromPage : 0;
    settings->FLastPage = pages ? choice.ToPage : 0;
}

// True when a printer is installed; otherwise the user is told so.
bool printerInstalled()
{
    if (Printer()->HasPrinters())
        return true;
    ShowExceptionMessage(NoPrinterMessage());
    return false;
}

// Shows the print dialog; false when the user cancels it or no dialog was lent.
bool runPrintDialog(TQRPrintDialogChoice& choice)
{
    const auto& run = QREngineServices().RunPrintDialog;
    return run && run(choice);
}

} // namespace

void TCustomRororAvu::PrinterSetup()
{
    Printer()->Refresh();
    CompositePrinterIndex = -999;
    if (!printerInstalled()) {
        SetTag(1);
        return;
    }
    TQRPrintDialogChoice choice = offered(FQRPrinter);
    choice.Orientation = FPage->Orientation() == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    choice.Copies = FPrinterSettings->FCopies;
    if (!runPrintDialog(choice)) {
        SetTag(1);
        return;
    }
    FPrinterSettings->FCopies = choice.Copies;
    FPrinterSettings->FPrinterIndex = Printer()->PrinterIndex();
    FPage->SetOrientation(choice.Orientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait);

    TRororAvuPrinterSettings* user = FUserPrinterSettings;
    user->FCustomBinCode = choice.OutputBin;
    user->FExtendedDuplex = choice.DuplexCode;
    user->FPrintQuality = choice.PrintQuality;
    user->FCollate = choice.Collate;
    user->FColorOption = choice.ColorOption;
    user->FCopies = choice.Copies;
    user->FOrientation = FPage->Orientation();
    user->FFirstPage = choice.FromPage;
    user->FLastPage = choice.ToPage;
    user->FOutputBin = binOfCode(choice.OutputBin, FPrinterSettings->FOutputBin);
    user->FCustomPaperCode = choice.PaperSize;
    user->FPrinterIndex = Printer()->PrinterIndex();
    user->FDuplex = choice.Duplex;
    takePageRange(choice, FPrinterSettings);
    SetTag(0);
}

void TQRCompositeReport::PrinterSetup()
{
    CompositePrinterIndex = -999;
    if (!printerInstalled()) {
        SetTag(1);
        return;
    }
    TQRPrintDialogChoice choice = offered(FQRPrinter);
    choice.Orientation = FPrinterSettings.FOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    choice.Copies = FPrinterSettings.FCopies;
    if (!runPrintDialog(choice)) {
        SetTag(1);
        return;
    }
    FPrinterSettings.FCopies = choice.Copies;
    FPrinterSettings.FPrinterIndex = Printer()->PrinterIndex();
    FPrinterSettings.FCustomBinCode = choice.OutputBin;
    FPrinterSettings.FExtendedDuplex = choice.DuplexCode;
    FPrinterSettings.FOutputBin = binOfCode(choice.OutputBin, FPrinterSettings.FOutputBin);
    CompositePrinterIndex = FPrinterSettings.FPrinterIndex;
    takePageRange(choice, &FPrinterSettings);
    SetTag(0);
}
