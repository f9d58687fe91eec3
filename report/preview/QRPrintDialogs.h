// The engine's print dialogs: the print dialog, which round-trips the chosen printer, its
// settings and the dialog's range, copies, bin, paper, duplex, quality, colour and collation,
// and the printer set-up dialog. Both show the platform's dialogs (platform/print/PrintDialogs.h);
// the settings travel as a value record.
#pragma once

#include "platform/gui/Component.h"
#include "platform/print/PrintDialogs.h"

class TPrinter;
struct TQRPrintDialogChoice;

// Base of the engine's dialogs: the events around the dialog's window.
class TQRCommonDialog : public TComponent {
public:
    // A dialog owned by `owner` (or nullptr).
    explicit TQRCommonDialog(TComponent* owner);

    // Kept for form descriptions; the dialogs look as the platform draws them.
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool value) { FCtl3D = value; }
    // Kept for form descriptions; the platform's dialogs have no help button.
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { FHelpContext = value; }
    // Shows the dialog; true when the user accepted it.
    virtual bool Execute() = 0;

    // Fired when the dialog has closed.
    TNotifyEvent OnClose;
    // Fired when the dialog opens.
    TNotifyEvent OnShow;

protected:
    // Fires OnClose.
    virtual void DoClose();
    // Fires OnShow.
    virtual void DoShow();
    // Runs the platform's dialog with DoShow and DoClose around it.
    bool RunDialog(TPrintDialogRecord& dialog, TPrinter* printer);

private:
    bool FCtl3D = true;
    int FHelpContext = 0;
};

// The printer part both dialogs share.
class TQRBasePrintDialog : public TQRCommonDialog {
public:
    // Takes the application's printer object: make the dialog when it is needed.
    explicit TQRBasePrintDialog(TComponent* owner);

protected:
    // Reads the printer object's printer into Device and its settings into DeviceMode.
    void GetPrinter(TDeviceMode& DeviceMode);
    // Makes the printer object use the printer named `device` (the current one when no such
    // printer is installed) with the settings.
    void SetPrinter(const UnicodeString& device, const TDeviceMode& DeviceMode);

    // The application's printer object (not owned).
    TPrinter* FPrinter;
    // Name of the printer the dialog opens with.
    UnicodeString Device;
};

// The print dialog. Page numbers, copies and settings go in and come back; an accepted dialog
// has made the chosen printer and its settings the printer object's.
class TQRPrintDialog : public TQRBasePrintDialog {
public:
    // Takes the application's printer object: make the dialog when it is needed.
    explicit TQRPrintDialog(TComponent* owner);

    // The page range offered and chosen.
    int FromPage() const { return FFromPage; }
    void SetFromPage(int value) { FFromPage = value; }
    int ToPage() const { return FToPage; }
    void SetToPage(int value) { FToPage = value; }
    // Limits of the page range (MaxPage 0: none).
    int MinPage() const { return FMinPage; }
    void SetMinPage(int value) { FMinPage = value; }
    int MaxPage() const { return FMaxPage; }
    void SetMaxPage(int value) { FMaxPage = value; }
    // Non-zero to collate copies (DMCOLLATE_... once accepted).
    int Collate() const { return FCollate; }
    void SetCollate(int value) { FCollate = value; }
    // Number of copies.
    int Copies() const { return FCopies; }
    // Sets the copies here and on the printer object, which is how they reach the dialog.
    void SetNumCopies(int Value);
    // What the dialog offers (poPageNums: a page range, poPrintToFile: output to a file ...).
    TPrintDialogOptions Options() const { return FOptions; }
    void SetOptions(TPrintDialogOptions value) { FOptions = value; }
    // Output to a file instead of the printer.
    bool PrintToFile() const { return FPrintToFile; }
    void SetPrintToFile(bool value) { FPrintToFile = value; }
    // All pages, the selection or the page range.
    TPrintRange PrintRange() const { return FPrintRange; }
    void SetPrintRange(TPrintRange value) { FPrintRange = value; }
    // Settings of the accepted dialog's printer (DMRES_..., DMCOLOR_..., DMBIN_..., DMPAPER_...
    // and DMDUP_... codes).
    int PrintQuality() const { return FPrintQuality; }
    void SetPrintQuality(int value) { FPrintQuality = value; }
    int ColorOption() const { return FColorOption; }
    void SetColorOption(int value) { FColorOption = value; }
    int OutputBin() const { return FOutputBin; }
    void SetOutputBin(int value) { FOutputBin = value; }
    int PaperSize() const { return FPaperSize; }
    void SetPaperSize(int value) { FPaperSize = value; }
    int DuplexCode() const { return FDuplexCode; }
    void SetDuplexCode(int value) { FDuplexCode = value; }
    // True for either two-sided kind.
    bool Duplex() const { return FDuplex; }
    void SetDuplex(bool value) { FDuplex = value; }
    // Paper size in tenths of a millimetre.
    Extended Paperwidth() const { return FPaperwidth; }
    void SetPaperwidth(Extended value) { FPaperwidth = value; }
    Extended Paperlength() const { return FPaperlength; }
    void SetPaperlength(Extended value) { FPaperlength = value; }
    // DMORIENT_...: offered to the dialog, and its answer.
    short Orientation() const { return FOrientation; }
    void SetOrientation(short value) { FOrientation = value; }

    // Shows the dialog; when accepted, the printer object takes the chosen printer and settings
    // and the properties the answer. A dialog answered with 1 copy takes the printer object's
    // copies, so a count set on the printer's side survives.
    bool Execute() override;

    // DM_... bits of the settings of the last accepted dialog.
    DWORD FdmFields = 0;

private:
    int FFromPage = 0;
    int FToPage = 0;
    int FMinPage = 0;
    int FMaxPage = 0;
    int FCollate = 0;
    int FCopies = 1;
    TPrintDialogOptions FOptions;
    bool FPrintToFile = false;
    TPrintRange FPrintRange = prAllPages;
    int FPrintQuality = 0;
    int FColorOption = 0;
    int FOutputBin = 0;
    int FPaperSize = 0;
    int FDuplexCode = 0;
    bool FDuplex = false;
    Extended FPaperwidth = 0;
    Extended FPaperlength = 0;
    short FOrientation = DMORIENT_PORTRAIT;
};

// The printer set-up dialog: paper and orientation of the printer object's printer.
class TQRPrinterSetupDialog : public TQRBasePrintDialog {
public:
    // Takes the application's printer object: make the dialog when it is needed.
    explicit TQRPrinterSetupDialog(TComponent* owner);
    // Shows the dialog; when accepted the printer object takes the settings.
    bool Execute() override;
};

// A report's print dialog, lent to the engine's core (TQREngineServices::RunPrintDialog): offers
// the choice's page range (a page range may be chosen, a wrong one is warned of), orientation
// and copies; true, the choice then filled from the dialog, when the user accepts it.
bool QRRunPrintDialog(TQRPrintDialogChoice& choice);
