/*
 * Drives one selected printer through QPrinter and translates between TDeviceMode and the settings
 * of Qt and CUPS. Select() must succeed first: until then resolutions are 0, sizes are invalid
 * QSize values and BeginDoc() fails. SetDeviceMode() merges the named members into the settings
 * kept for that printer, puts the new ones on the QPrinter and rebuilds the CUPS options from the
 * merged set. DeviceMode() goes the other way, reading the QPrinter over the kept settings.
 * BeginDoc() makes the job's QPainter, and EndDoc() or Abort() destroys it.
 */
#include "PaperCodes.h"
#include "PrinterBackend.h"
#include "QtPrinterSettings.h"

#include "platform/rtl/SystemTexts.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

struct TQtPrinterBackend::State {
    std::unique_ptr<QPrinter> printer;
    // Declared after the printer so that it is destroyed first: a QPainter must not outlive the
    // device it paints on.
    std::unique_ptr<QPainter> painter;
    // Settings merged since the last Select(). They supply what QPrinter does not hold, such as
    // the bin, and are the source of the CUPS options.
    TDeviceMode mode;
};

TQtPrinterBackend::TQtPrinterBackend() : d(new State)
{
    Refresh();
}

TQtPrinterBackend::~TQtPrinterBackend()
{
    if (d->painter && d->painter->isActive())
        d->painter->end();
    delete d;
}

void TQtPrinterBackend::Refresh()
{
    names_ = QPrinterInfo::availablePrinterNames();
    // indexOf() gives -1 when the default printer is not in the list. The selected QPrinter is
    // left as it is until the next Select().
    default_ = names_.indexOf(QPrinterInfo::defaultPrinterName());
}

bool TQtPrinterBackend::Select(int index)
{
    if (index < 0 || index >= names_.size())
        return false;
    // The old painter goes before the printer it may be painting on is replaced.
    d->painter.reset();
    d->printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(names_[index]), QPrinter::HighResolution);
    // Drawing starts at the corner of the printable area.
    d->printer->setFullPage(false);
    // Settings merged for the previous printer must not reach the new one's jobs.
    d->mode = TDeviceMode();
    d->mode.dmDeviceName = names_[index];
    return true;
}

int TQtPrinterBackend::DpiX() const
{
    return d->printer ? d->printer->logicalDpiX() : 0;
}

int TQtPrinterBackend::DpiY() const
{
    return d->printer ? d->printer->logicalDpiY() : 0;
}

QSize TQtPrinterBackend::PhysicalSize() const
{
    return d->printer ? d->printer->paperRect(QPrinter::DevicePixel).size().toSize() : QSize();
}

QPoint TQtPrinterBackend::PhysicalOffset() const
{
    if (!d->printer)
        return QPoint();
    const QRectF page = d->printer->pageRect(QPrinter::DevicePixel);
    const QRectF paper = d->printer->paperRect(QPrinter::DevicePixel);
    // The difference is the unprintable margin, rounded to whole pixels: with the paper's corner
    // at (0, 0) and the page's at (99.6, 150.2), the offset is (100, 150).
    return (page.topLeft() - paper.topLeft()).toPoint();
}

QSize TQtPrinterBackend::PrintableSize() const
{
    return d->printer ? d->printer->pageRect(QPrinter::DevicePixel).size().toSize() : QSize();
}

bool TQtPrinterBackend::PaperCodes(std::vector<int>* codes) const
{
    if (!d->printer)
        return false;
    const QList<QPageSize> sizes = QPrinterInfo::printerInfo(d->printer->printerName()).supportedPageSizes();
    if (sizes.isEmpty())
        return false;
    codes->clear();
    // Sizes without a paper code give 0 and are skipped, so the list can end up empty although the
    // answer is true.
    for (const QPageSize& s : sizes) {
        if (const int code = PaperCodeForPageSize(s))
            codes->push_back(code);
    }
    return true;
}

TDeviceMode TQtPrinterBackend::DeviceMode() const
{
    return d->printer ? DeviceModeOfQPrinter(*d->printer, d->mode) : d->mode;
}

TDeviceMode DeviceModeOfQPrinter(const QPrinter& p, TDeviceMode m)
{
    // The bin is marked as set too, although its value is simply what the caller's base settings
    // held.
    m.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_DEFAULTSOURCE |
                 DM_PRINTQUALITY | DM_COLOR | DM_DUPLEX | DM_COLLATE;
    const QPageLayout layout = p.pageLayout();
    m.dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    // A size without a code is reported as DMPAPER_USER and described by its width and length in
    // tenths of a millimetre. A4, 210 by 297 mm, gives 2100 and 2970, in landscape too, because
    // the page size does not depend on the orientation.
    const int code = PaperCodeForPageSize(layout.pageSize());
    m.dmPaperSize = static_cast<short>(code ? code : DMPAPER_USER);
    m.dmPaperWidth = static_cast<short>(qRound(mm.width() * 10));
    m.dmPaperLength = static_cast<short>(qRound(mm.height() * 10));
    m.dmCopies = static_cast<short>(p.copyCount());
    m.dmCollate = p.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    m.dmColor = p.colorMode() == QPrinter::Color ? DMCOLOR_COLOR : DMCOLOR_MONOCHROME;
    // Reported as dots per inch, not as one of the DMRES levels.
    m.dmPrintQuality = static_cast<short>(p.resolution());
    switch (p.duplex()) {
    case QPrinter::DuplexLongSide:
        m.dmDuplex = DMDUP_VERTICAL;
        break;
    case QPrinter::DuplexShortSide:
        m.dmDuplex = DMDUP_HORIZONTAL;
        break;
    // Automatic duplex is reported as one-sided, like no duplex at all.
    default:
        m.dmDuplex = DMDUP_SIMPLEX;
    }
    return m;
}

QStringList CupsOptionsForDeviceMode(const TDeviceMode& mode)
{
    // Names and values alternate in the list: DM_DUPLEX with DMDUP_VERTICAL adds the two entries
    // sides and two-sided-long-edge. A setting whose flag is missing from dmFields adds nothing.
    QStringList options;
    if (mode.dmFields & DM_DEFAULTSOURCE) {
        const char* source = nullptr;
        switch (mode.dmDefaultSource) {
        case DMBIN_UPPER:
            source = "top";
            break;
        case DMBIN_LOWER:
            source = "bottom";
            break;
        case DMBIN_MIDDLE:
            source = "middle";
            break;
        case DMBIN_MANUAL:
        case DMBIN_ENVMANUAL:
            source = "manual";
            break;
        case DMBIN_ENVELOPE:
            source = "envelope";
            break;
        case DMBIN_TRACTOR:
            source = "continuous";
            break;
        case DMBIN_LARGECAPACITY:
            source = "large-capacity";
            break;
        case DMBIN_CASSETTE:
            source = "tray-1";
            break;
        case DMBIN_AUTO:
            source = "auto";
            break;
        // An unlisted bin adds no option, so the print queue's own default stays in force.
        default:
            break;
        }
        if (source)
            options << QStringLiteral("media-source") << QString::fromLatin1(source);
    }
    // A value of 600 gives printer-resolution with 600dpi. Zero, or a negative value that matches
    // no level, adds nothing.
    if (mode.dmFields & DM_PRINTQUALITY) {
        // Levels map to the three IPP qualities; a dot count is the resolution.
        if (mode.dmPrintQuality == DMRES_DRAFT || mode.dmPrintQuality == DMRES_LOW)
            options << QStringLiteral("print-quality") << QStringLiteral("3");
        else if (mode.dmPrintQuality == DMRES_MEDIUM)
            options << QStringLiteral("print-quality") << QStringLiteral("4");
        else if (mode.dmPrintQuality == DMRES_HIGH)
            options << QStringLiteral("print-quality") << QStringLiteral("5");
        else if (mode.dmPrintQuality > 0)
            options << QStringLiteral("printer-resolution") << QStringLiteral("%1dpi").arg(mode.dmPrintQuality);
    }
    if (mode.dmFields & DM_COLOR)
        options << QStringLiteral("print-color-mode")
                << (mode.dmColor == DMCOLOR_MONOCHROME ? QStringLiteral("monochrome") : QStringLiteral("color"));
    if (mode.dmFields & DM_DUPLEX) {
        const char* sides = mode.dmDuplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                            : mode.dmDuplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                                : "one-sided";
        options << QStringLiteral("sides") << QString::fromLatin1(sides);
    }
    return options;
}

void TQtPrinterBackend::SetDeviceMode(const TDeviceMode& mode)
{
    // Kept merged: the job options are rebuilt from every setting made so far, so that setting
    // the copies alone does not drop the bin or the quality set before.
    MergeDeviceMode(d->mode, mode, mode.dmFields);
    // Only the newly named members go onto the QPrinter, which still holds the earlier ones.
    if (d->printer)
        ApplyDeviceModeToQPrinter(*d->printer, mode, d->mode);
}

void ApplyDeviceModeToQPrinter(QPrinter& p, const TDeviceMode& mode, const TDeviceMode& jobOptions)
{
    if (mode.dmFields & (DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH)) {
        // A width or length without a paper code means a custom size.
        const int code = (mode.dmFields & DM_PAPERSIZE) ? mode.dmPaperSize : DMPAPER_USER;
        p.setPageSize(PageSizeForPaperCode(code, mode.dmPaperWidth, mode.dmPaperLength));
    }
    if (mode.dmFields & DM_ORIENTATION)
        p.setPageOrientation(mode.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (mode.dmFields & DM_COPIES)
        p.setCopyCount(qMax<int>(1, mode.dmCopies));
    if (mode.dmFields & DM_COLLATE)
        p.setCollateCopies(mode.dmCollate == DMCOLLATE_TRUE);
    if (mode.dmFields & DM_COLOR)
        p.setColorMode(mode.dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
    if (mode.dmFields & DM_DUPLEX)
        p.setDuplex(mode.dmDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
                    : mode.dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                        : QPrinter::DuplexNone);
    // The CUPS engine takes further job options as name/value pairs under its own property key.
    const auto cupsOptionsKey = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);
    if (QPrintEngine* engine = p.printEngine())
        engine->setProperty(cupsOptionsKey, CupsOptionsForDeviceMode(jobOptions));
}

bool BeginQPrinterJob(QPrinter& printer, const UnicodeString& title, std::unique_ptr<QPainter>& painter)
{
    // The name is set before begin(), because begin() is what starts the job.
    printer.setDocName(title);
    painter = std::make_unique<QPainter>();
    if (painter->begin(&printer))
        return true;
    // Without this, Painter() would hand out a painter that never became active.
    painter.reset();
    return false;
}

bool TQtPrinterBackend::BeginDoc(const UnicodeString& title, UnicodeString* error)
{
    if (!d->printer) {
        *error = SystemText(TSystemText::NoPrinterSelected);
        return false;
    }
    if (!BeginQPrinterJob(*d->printer, title, d->painter)) {
        *error = SystemText(TSystemText::PrinterCannotStartJob, d->printer->printerName());
        return false;
    }
    return true;
}

bool TQtPrinterBackend::NewPage()
{
    // One painter serves the whole job, so Painter() returns the same pointer after a page change.
    return d->printer && d->printer->newPage();
}

void TQtPrinterBackend::EndDoc()
{
    // Ending the painter is what finishes the job and lets it go to the printer.
    if (d->painter)
        d->painter->end();
    d->painter.reset();
}

void TQtPrinterBackend::Abort()
{
    // Aborting comes before the painter ends, because ending it on a running job would finish that
    // job and send it.
    if (d->printer)
        d->printer->abort();
    if (d->painter && d->painter->isActive())
        d->painter->end();
    d->painter.reset();
}

QPainter* TQtPrinterBackend::Painter() const
{
    return d->painter.get();
}
