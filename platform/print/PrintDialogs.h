// The print dialog and the page set-up dialog: the printer, its settings, the page range,
// copies, collation and printing to a file. They are Qt's dialogs for the Qt print system; an
// installed handler answers in their place (tests), and a print system that Qt's dialogs cannot
// show (the fake one) answers through the handler alone.
#pragma once

#include "Printers.h"

#include "platform/rtl/Types.h"

#include <functional>

// Which pages to print.
enum TPrintRange { prAllPages, prSelection, prPageNums };
// What the print dialog offers besides the printer and copies.
enum TPrintDialogOption { poPrintToFile, poPageNums, poSelection, poWarning, poHelp, poDisablePrintToFile };
using TPrintDialogOptions = SmallSet<TPrintDialogOption>;
// The print dialog, or the page set-up dialog (paper and orientation of the printer).
enum TPrintDialogKind { pdPrint, pdPageSetup };

// What a dialog is opened with and, once accepted, what the user chose.
struct TPrintDialogRecord {
    TPrintDialogKind Kind = pdPrint;
    // The printer (in: the current one; out: the chosen one).
    UnicodeString PrinterName;
    // Its settings: the members named by dmFields.
    TDeviceMode DeviceMode;
    // poPrintToFile shows the print-to-file choice (poDisablePrintToFile greys it), poPageNums
    // the page range, poSelection the selection; poWarning and poHelp have no effect here.
    TPrintDialogOptions Options;
    TPrintRange PrintRange = prAllPages;
    // The page range chosen and its limits (MaxPage 0: no limits).
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    // Copies (in: 0 takes the settings' count).
    int Copies = 0;
    bool Collate = false;
    // Output goes to FileName instead of the printer.
    bool PrintToFile = false;
    UnicodeString FileName;
    // Run when the dialog opens and when it has closed (not for a dialog that cannot show).
    std::function<void()> OnShow;
    std::function<void()> OnClose;
};

// Answers a dialog in the place of the user: sees what it was offered in `dialog`, changes it
// to the choice and returns true for OK, false for Cancel.
using TPrintDialogHandler = std::function<bool(TPrintDialogRecord& dialog)>;

// Installs the handler that answers every print dialog (an empty one removes it); returns the
// handler installed before.
TPrintDialogHandler SetPrintDialogHandler(TPrintDialogHandler handler);

// Installs a handler for its lifetime and puts the previous one back when freed.
class TScopedPrintDialogHandler {
public:
    explicit TScopedPrintDialogHandler(TPrintDialogHandler handler)
        : previous_(SetPrintDialogHandler(std::move(handler)))
    {
    }
    ~TScopedPrintDialogHandler() { SetPrintDialogHandler(std::move(previous_)); }
    TScopedPrintDialogHandler(const TScopedPrintDialogHandler&) = delete;
    TScopedPrintDialogHandler& operator=(const TScopedPrintDialogHandler&) = delete;

private:
    TPrintDialogHandler previous_;
};

// Shows the dialog of dialog.Kind for `printer`'s print system, modal, centred horizontally on
// the screen with its top at a third of the height left free. An installed handler answers in
// its place; without one, a print system other than Qt's answers Cancel. True when accepted,
// with the record holding the choice; on Cancel the record is left as it was. The printer
// object itself is not changed.
bool ExecutePrintDialog(TPrintDialogRecord& dialog, TPrinter* printer);
