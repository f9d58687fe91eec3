/*
 * Carries print settings between the caller, the platform's dialog and the application's printer
 * object. Execute fills a record from the printer object and the dialog's own fields, runs it
 * through RunDialog, and on acceptance writes it back with SetPrinter. The print dialog then also
 * copies the answer into its fields, from which QRRunPrintDialog fills the caller's choice. A
 * cancelled dialog returns before any of that writing back.
 */
#include "report/preview/QRPrintDialogs.h"

#include "report/device/QREngineServices.h"

#include "platform/gui/Application.h"
#include "platform/print/Printers.h"

#include <algorithm>

TQRCommonDialog::TQRCommonDialog(TComponent* owner) : TComponent(owner) {}

void TQRCommonDialog::DoClose()
{
    if (OnClose)
        OnClose(this);
}

void TQRCommonDialog::DoShow()
{
    if (OnShow)
        OnShow(this);
}

bool TQRCommonDialog::RunDialog(TPrintDialogRecord& dialog, TPrinter* printer)
{
    // The callbacks hold this, so the record must not outlive the dialog object; both Execute
    // methods keep it as a local.
    dialog.OnShow = [this] { DoShow(); };
    dialog.OnClose = [this] { DoClose(); };
    return ExecutePrintDialog(dialog, printer);
}

TQRBasePrintDialog::TQRBasePrintDialog(TComponent* owner) : TQRCommonDialog(owner), FPrinter(Printer()) {}

void TQRBasePrintDialog::GetPrinter(TDeviceMode& DeviceMode)
{
    const int index = FPrinter->PrinterIndex();
    // A negative index means no current printer, and the name is then empty.
    Device = index >= 0 ? FPrinter->Printers()[index] : UnicodeString();
    DeviceMode = FPrinter->GetDeviceMode();
    // Keeps the name inside the settings equal to the one passed beside them.
    DeviceMode.dmDeviceName = Device;
}

void TQRBasePrintDialog::SetPrinter(const UnicodeString& device, const TDeviceMode& DeviceMode)
{
    const TStringList& printers = FPrinter->Printers();
    // An exact match is looked for first; IndexOf, with its own comparison, decides only when
    // there is none.
    int index = -1;
    for (int i = 0; i < printers.Count() && index < 0; ++i) {
        if (printers[i] == device)
            index = i;
    }
    if (index < 0)
        index = printers.IndexOf(device);
    // Selecting brings the driver's defaults back; the dialog's settings go over them.
    if (index >= 0)
        FPrinter->SetPrinterIndex(index);
    FPrinter->SetDeviceMode(DeviceMode);
}

TQRPrintDialog::TQRPrintDialog(TComponent* owner) : TQRBasePrintDialog(owner) {}

void TQRPrintDialog::SetNumCopies(int Value)
{
    FCopies = Value;
    // Call this before Execute, which reads the printer object's settings at its start. Nothing
    // here takes the count back if the dialog is cancelled.
    FPrinter->SetCopies(Value);
}

bool TQRPrintDialog::Execute()
{
    TPrintDialogRecord dialog;
    dialog.Kind = pdPrint;
    GetPrinter(dialog.DeviceMode);
    dialog.PrinterName = Device;
    // The dialog opens in the orientation asked for (the report's page), not the printer
    // object's, which an OK would otherwise hand back to the report.
    if (FOrientation == DMORIENT_PORTRAIT || FOrientation == DMORIENT_LANDSCAPE) {
        dialog.DeviceMode.dmOrientation = FOrientation;
        // A device mode's member counts only when its bit in dmFields is set, so the orientation
        // needs both lines.
        dialog.DeviceMode.dmFields |= DM_ORIENTATION;
    }
    dialog.Options = FOptions;
    dialog.PrintRange = FPrintRange;
    // Keeps page numbers within 16 bits: -1 becomes 0 and 70000 becomes 65535. The fields
    // themselves keep the unclamped values.
    const auto page = [](int n) { return std::clamp(n, 0, 0xFFFF); };
    dialog.FromPage = page(FFromPage);
    dialog.ToPage = page(FToPage);
    dialog.MinPage = page(FMinPage);
    dialog.MaxPage = page(FMaxPage);
    dialog.Collate = FCollate != 0;
    dialog.PrintToFile = FPrintToFile;
    if (!RunDialog(dialog, FPrinter))
        return false;

    // Must come before the copies are settled below, because it replaces the printer object's
    // settings and Copies() is read from them.
    SetPrinter(dialog.PrinterName, dialog.DeviceMode);
    FPrintToFile = dialog.PrintToFile;
    FPrintRange = dialog.PrintRange;
    FFromPage = dialog.FromPage;
    FToPage = dialog.ToPage;
    // An answer of 3 is taken as 3; an answer of 1 while the printer object says 2 gives 2.
    SetNumCopies(dialog.Copies == 1 ? FPrinter->Copies() : dialog.Copies);
    const TDeviceMode& mode = dialog.DeviceMode;
    FdmFields = mode.dmFields;
    FOutputBin = mode.dmDefaultSource;
    FPaperSize = mode.dmPaperSize;
    FPaperwidth = mode.dmPaperWidth;
    FPaperlength = mode.dmPaperLength;
    FOrientation = mode.dmOrientation;
    FPrintQuality = mode.dmPrintQuality;
    FColorOption = mode.dmColor;
    FDuplexCode = mode.dmDuplex;
    FDuplex = mode.dmDuplex != DMDUP_SIMPLEX;
    FCollate = mode.dmCollate;
    return true;
}

TQRPrinterSetupDialog::TQRPrinterSetupDialog(TComponent* owner) : TQRBasePrintDialog(owner) {}

bool TQRPrinterSetupDialog::Execute()
{
    TPrintDialogRecord dialog;
    dialog.Kind = pdPageSetup;
    GetPrinter(dialog.DeviceMode);
    dialog.PrinterName = Device;
    if (!RunDialog(dialog, FPrinter))
        return false;
    // There are no fields to fill here: the accepted settings live on in the printer object alone.
    SetPrinter(dialog.PrinterName, dialog.DeviceMode);
    return true;
}

bool QRRunPrintDialog(TQRPrintDialogChoice& choice)
{
    TQRPrintDialog dialog(Application);
    dialog.SetMinPage(choice.MinPage);
    dialog.SetMaxPage(choice.MaxPage);
    dialog.SetFromPage(choice.FromPage);
    dialog.SetToPage(choice.ToPage);
    dialog.SetOptions({poPageNums, poWarning});
    dialog.SetOrientation(choice.Orientation);
    dialog.SetNumCopies(choice.Copies);
    // On cancel the choice stays untouched, though its copies have already been set on the printer
    // object.
    if (!dialog.Execute())
        return false;
    // Execute does not write the page limits, so these two come back as they were sent.
    choice.MinPage = dialog.MinPage();
    choice.MaxPage = dialog.MaxPage();
    choice.FromPage = dialog.FromPage();
    choice.ToPage = dialog.ToPage();
    choice.PrintRange = dialog.PrintRange();
    choice.Orientation = dialog.Orientation();
    choice.Copies = dialog.Copies();
    choice.Collate = dialog.Collate();
    choice.OutputBin = dialog.OutputBin();
    choice.DuplexCode = dialog.DuplexCode();
    choice.Duplex = dialog.Duplex();
    choice.PrintQuality = dialog.PrintQuality();
    choice.ColorOption = dialog.ColorOption();
    choice.PaperSize = dialog.PaperSize();
    return true;
}
