// The print dialog of a report and of a composite report: the user's choice of printer, copies,
// page range and the printer's settings, kept for the next print.
#include "report/core/QRCompositeReport.h"
#include "report/preview/QRPrintDialogs.h"

#include "platform/gui/Application.h"

namespace {

// The dialog's page range: any page up to 9999, or the pages of a finished run, all offered.
void offerPageRange(TQRPrintDialog& dialog, const TQRPrinter* device)
{
    dialog.SetMinPage(0);
    dialog.SetMaxPage(9999);
    if (device && device->Status() == mpFinished) {
        dialog.SetMinPage(1);
        dialog.SetMaxPage(device->PageCount());
        dialog.SetFromPage(1);
        dialog.SetToPage(device->PageCount());
    }
    dialog.SetOptions({poPageNums, poWarning});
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
void takePageRange(const TQRPrintDialog& dialog, TQRPrinterSettings* settings)
{
    const bool pages = dialog.PrintRange() == prPageNums;
    settings->FFirstPage = pages ? dialog.FromPage() : 0;
    settings->FLastPage = pages ? dialog.ToPage() : 0;
}

// True when a printer is installed; otherwise the user is told so.
bool printerInstalled()
{
    if (Printer()->HasPrinters())
        return true;
    ShowExceptionMessage(NoPrinterMessage());
    return false;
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
    TQRPrintDialog dialog(Application);
    offerPageRange(dialog, FQRPrinter);
    dialog.SetOrientation(FPage->Orientation() == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    dialog.SetNumCopies(FPrinterSettings->FCopies);
    if (!dialog.Execute()) {
        SetTag(1);
        return;
    }
    FPrinterSettings->FCopies = dialog.Copies();
    FPrinterSettings->FPrinterIndex = Printer()->PrinterIndex();
    FPage->SetOrientation(dialog.Orientation() == DMORIENT_LANDSCAPE ? poLandscape : poPortrait);

    TRororAvuPrinterSettings* user = FUserPrinterSettings;
    user->FCustomBinCode = dialog.OutputBin();
    user->FExtendedDuplex = dialog.DuplexCode();
    user->FPrintQuality = dialog.PrintQuality();
    user->FCollate = dialog.Collate();
    user->FColorOption = dialog.ColorOption();
    user->FCopies = dialog.Copies();
    user->FOrientation = FPage->Orientation();
    user->FFirstPage = dialog.FromPage();
    user->FLastPage = dialog.ToPage();
    user->FOutputBin = binOfCode(dialog.OutputBin(), FPrinterSettings->FOutputBin);
    user->FCustomPaperCode = dialog.PaperSize();
    user->FPrinterIndex = Printer()->PrinterIndex();
    user->FDuplex = dialog.Duplex();
    takePageRange(dialog, FPrinterSettings);
    SetTag(0);
}

void TQRCompositeReport::PrinterSetup()
{
    CompositePrinterIndex = -999;
    if (!printerInstalled()) {
        SetTag(1);
        return;
    }
    TQRPrintDialog dialog(Application);
    offerPageRange(dialog, FQRPrinter);
    dialog.SetOrientation(FPrinterSettings.FOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
    dialog.SetNumCopies(FPrinterSettings.FCopies);
    if (!dialog.Execute()) {
        SetTag(1);
        return;
    }
    FPrinterSettings.FCopies = dialog.Copies();
    FPrinterSettings.FPrinterIndex = Printer()->PrinterIndex();
    FPrinterSettings.FCustomBinCode = dialog.OutputBin();
    FPrinterSettings.FExtendedDuplex = dialog.DuplexCode();
    FPrinterSettings.FOutputBin = binOfCode(dialog.OutputBin(), FPrinterSettings.FOutputBin);
    CompositePrinterIndex = FPrinterSettings.FPrinterIndex;
    takePageRange(dialog, &FPrinterSettings);
    SetTag(0);
}
