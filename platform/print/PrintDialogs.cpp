#include "PrintDialogs.h"

#include "QtPrinterSettings.h"

#include <QApplication>
#include <QEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>

#include <mutex>

namespace {

std::mutex handlerMutex;

TPrintDialogHandler& installedHandler()
{
    static TPrintDialogHandler handler;
    return handler;
}

// Places a dialog as it shows (its size is final then): centred across the screen, its top at
// a third of the height the dialog leaves free.
class DialogPlacement : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            if (QScreen* screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen()) {
                const QRect area = screen->geometry();
                const QSize size = dialog->frameGeometry().size();
                dialog->move(area.x() + (area.width() - size.width()) / 2,
                             area.y() + (area.height() - size.height()) / 3);
            }
        }
        return false;
    }
};

QPrinter::PrintRange qtRange(TPrintRange range)
{
    switch (range) {
    case prSelection: return QPrinter::Selection;
    case prPageNums: return QPrinter::PageRange;
    default: return QPrinter::AllPages;
    }
}

TPrintRange ownRange(QPrinter::PrintRange range)
{
    switch (range) {
    case QPrinter::Selection: return prSelection;
    case QPrinter::PageRange: return prPageNums;
    default: return prAllPages;
    }
}

// Runs Qt's dialog on a Qt printer set up from the record, and reads the answer back into it.
bool showQtDialog(TPrintDialogRecord& d)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!d.PrinterName.isEmpty())
        printer.setPrinterName(d.PrinterName);
    ApplyDeviceModeToQPrinter(printer, d.DeviceMode, d.DeviceMode);
    if (d.Copies > 0)
        printer.setCopyCount(d.Copies);
    QWidget* owner = QApplication::activeWindow();
    DialogPlacement placement;
    int answer = QDialog::Rejected;
    if (d.Kind == pdPageSetup) {
        QPageSetupDialog dialog(&printer, owner);
        dialog.installEventFilter(&placement);
        if (d.OnShow)
            d.OnShow();
        answer = dialog.exec();
    } else {
        printer.setCollateCopies(d.Collate);
        printer.setPrintRange(qtRange(d.PrintRange));
        if (d.FromPage >= 1 && d.ToPage >= d.FromPage)
            printer.setFromTo(d.FromPage, d.ToPage);
        if (d.PrintToFile && !d.FileName.isEmpty())
            printer.setOutputFileName(d.FileName);
        QPrintDialog dialog(&printer, owner);
        QAbstractPrintDialog::PrintDialogOptions options =
            QAbstractPrintDialog::PrintShowPageSize | QAbstractPrintDialog::PrintCollateCopies;
        if (d.Options.Contains(poPrintToFile) && !d.Options.Contains(poDisablePrintToFile))
            options |= QAbstractPrintDialog::PrintToFile;
        if (d.Options.Contains(poSelection))
            options |= QAbstractPrintDialog::PrintSelection;
        if (d.Options.Contains(poPageNums))
            options |= QAbstractPrintDialog::PrintPageRange;
        dialog.setOptions(options);
        if (d.MaxPage >= 1)
            dialog.setMinMax(std::max(1, d.MinPage), std::max(d.MinPage, d.MaxPage));
        dialog.installEventFilter(&placement);
        if (d.OnShow)
            d.OnShow();
        answer = dialog.exec();
    }
    if (d.OnClose)
        d.OnClose();
    if (answer != QDialog::Accepted)
        return false;

    const UnicodeString offered = d.PrinterName;
    d.PrintToFile = !printer.outputFileName().isEmpty();
    d.FileName = printer.outputFileName();
    // Output to a file keeps the printer it was offered with.
    if (!d.PrintToFile && !printer.printerName().isEmpty())
        d.PrinterName = printer.printerName();
    // The bin and quality are not in Qt's dialog: kept for the same printer, the driver's for another.
    TDeviceMode base = d.PrinterName == offered ? d.DeviceMode : TDeviceMode();
    const short quality = base.dmPrintQuality;
    const bool qualityKept = d.PrinterName == offered && (base.dmFields & DM_PRINTQUALITY);
    d.DeviceMode = DeviceModeOfQPrinter(printer, base);
    if (qualityKept)
        d.DeviceMode.dmPrintQuality = quality;
    d.DeviceMode.dmDeviceName = d.PrinterName;
    d.Copies = printer.copyCount();
    if (d.Kind == pdPrint) {
        d.Collate = printer.collateCopies();
        d.PrintRange = ownRange(printer.printRange());
        if (d.PrintRange == prPageNums) {
            d.FromPage = printer.fromPage();
            d.ToPage = printer.toPage();
        }
    }
    return true;
}

} // namespace

TPrintDialogHandler SetPrintDialogHandler(TPrintDialogHandler handler)
{
    std::lock_guard<std::mutex> lock(handlerMutex);
    TPrintDialogHandler previous = std::move(installedHandler());
    installedHandler() = std::move(handler);
    return previous;
}

bool ExecutePrintDialog(TPrintDialogRecord& dialog, TPrinter* printer)
{
    TPrintDialogHandler handler;
    {
        std::lock_guard<std::mutex> lock(handlerMutex);
        handler = installedHandler();
    }
    if (handler) {
        // The handler answers on a copy, so that Cancel leaves the record as it was.
        TPrintDialogRecord answer = dialog;
        if (answer.OnShow)
            answer.OnShow();
        const bool accepted = handler(answer);
        if (answer.OnClose)
            answer.OnClose();
        if (accepted)
            dialog = std::move(answer);
        return accepted;
    }
    // Qt's dialogs know only Qt's print system: any other (the fake one of tests) cannot show.
    const bool qtPrintSystem = printer && dynamic_cast<TQtPrinterBackend*>(printer->Backend());
    if (!qtPrintSystem || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    TPrintDialogRecord answer = dialog;
    if (!showQtDialog(answer))
        return false;
    dialog = std::move(answer);
    return true;
}
