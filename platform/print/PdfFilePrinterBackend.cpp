/*
 * Drives a QPrinter in PDF mode through the steps of a print system. Select must come first, as it
 * creates the printer; until then the resolution is 0, the page size is empty and jobs are
 * refused. Settings are both merged into the record and applied to the printer. One painter serves
 * all pages of a job; EndDoc or Abort ends it, and the printer stays for the next job.
 */
#include "PdfFilePrinterBackend.h"

#include "PaperCodes.h"
#include "QtPrinterSettings.h"

#include "platform/rtl/SystemTexts.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <memory>

namespace {

// Dots per inch of a job that asks for none: fine enough for text and hairlines, small files.
constexpr int DefaultResolution = 600;

} // namespace

// The painter draws on the printer, so it is declared after it and thus destroyed first.
struct TPdfFilePrinterBackend::State {
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    TDeviceMode mode;
};

TPdfFilePrinterBackend::TPdfFilePrinterBackend(const UnicodeString& outputPath, const UnicodeString& printerName)
    : d(new State), path_(outputPath), name_(printerName)
{
}

TPdfFilePrinterBackend::~TPdfFilePrinterBackend()
{
    if (d->painter && d->painter->isActive())
        d->painter->end();
    delete d;
}

bool TPdfFilePrinterBackend::Select(int index)
{
    if (index != 0)
        return false;
    // Must go before the printer it draws on is replaced.
    d->painter.reset();
    d->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    d->printer->setOutputFormat(QPrinter::PdfFormat);
    d->printer->setOutputFileName(path_);
    d->printer->setResolution(DefaultResolution);
    // The whole sheet is printable: a PDF page has no unprintable margin.
    d->printer->setFullPage(true);
    d->printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    d->printer->setPageSize(QPageSize(QPageSize::A4));
    // No field is marked as set in the new record, so settings made before Select do not count.
    d->mode = TDeviceMode();
    d->mode.dmDeviceName = name_;
    return true;
}

int TPdfFilePrinterBackend::DpiX() const
{
    return d->printer ? d->printer->resolution() : 0;
}

int TPdfFilePrinterBackend::DpiY() const
{
    return DpiX();
}

QSize TPdfFilePrinterBackend::PhysicalSize() const
{
    return d->printer ? d->printer->paperRect(QPrinter::DevicePixel).size().toSize() : QSize();
}

bool TPdfFilePrinterBackend::PaperCodes(std::vector<int>* codes) const
{
    if (!d->printer)
        return false;
    // A PDF page takes any size: every paper with a known size is offered.
    codes->clear();
    double width = 0, length = 0;
    // Sizes shared by several codes appear under each of them; DMPAPER_USER is not listed.
    for (int code = 1; code <= 68; ++code)
        if (PaperCodeSize(code, &width, &length))
            codes->push_back(code);
    return true;
}

TDeviceMode TPdfFilePrinterBackend::DeviceMode() const
{
    return d->printer ? DeviceModeOfQPrinter(*d->printer, d->mode) : d->mode;
}

void TPdfFilePrinterBackend::SetDeviceMode(const TDeviceMode& mode)
{
    // Merged first, because the call below takes the full record along with the new fields.
    MergeDeviceMode(d->mode, mode, mode.dmFields);
    if (!d->printer)
        return;
    ApplyDeviceModeToQPrinter(*d->printer, mode, d->mode);
    // A dot count asks for that resolution; the quality levels (negative) keep the default.
    if ((mode.dmFields & DM_PRINTQUALITY) && mode.dmPrintQuality > 0)
        d->printer->setResolution(mode.dmPrintQuality);
}

bool TPdfFilePrinterBackend::BeginDoc(const UnicodeString& title, UnicodeString* error)
{
    if (!d->printer) {
        *error = SystemText(TSystemText::NoPrinterSelected);
        return false;
    }
    if (!BeginQPrinterJob(*d->printer, title, d->painter)) {
        *error = SystemText(TSystemText::PrintFileCannotBeWritten, path_);
        return false;
    }
    return true;
}

bool TPdfFilePrinterBackend::NewPage()
{
    // The painter carries on over the page break; no new one is made.
    return d->printer && d->printer->newPage();
}

void TPdfFilePrinterBackend::EndDoc()
{
    // Ending the painter completes the document, so the file is not finished before this.
    if (d->painter && d->painter->isActive())
        d->painter->end();
    d->painter.reset();
}

void TPdfFilePrinterBackend::Abort()
{
    // Comes before the painter ends, since ending it would finish the run and leave nothing to
    // abort.
    if (d->printer)
        d->printer->abort();
    if (d->painter && d->painter->isActive())
        d->painter->end();
    d->painter.reset();
}

QPainter* TPdfFilePrinterBackend::Painter() const
{
    return d->painter.get();
}
