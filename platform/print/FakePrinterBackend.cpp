/*
 * Plays a print system without any device. Select makes one printer current and loads its
 * settings, from which the page sizes are worked out. BeginDoc then records a job and opens its
 * first page, NewPage swaps the painter for one on a fresh picture, and EndDoc or Abort closes the
 * page and flags the last job. Finished pictures stay in the job list for later reading.
 */
#include "FakePrinterBackend.h"

#include "PaperCodes.h"

#include <QPainter>

TFakePrinterBackend::TFakePrinterBackend(std::vector<Printer> printers, int defaultIndex)
    : printers_(std::move(printers)), default_(defaultIndex)
{
}

TFakePrinterBackend::~TFakePrinterBackend()
{
    closePage();
}

QStringList TFakePrinterBackend::PrinterNames() const
{
    QStringList names;
    for (const Printer& p : printers_)
        names << p.name;
    return names;
}

bool TFakePrinterBackend::Select(int index)
{
    if (index < 0 || index >= static_cast<int>(printers_.size()))
        return false;
    current_ = index;
    // Settings made earlier are dropped: the record starts again from this printer's defaults.
    mode_ = printers_[static_cast<size_t>(index)].defaults;
    mode_.dmDeviceName = printers_[static_cast<size_t>(index)].name;
    mode_.dmFields = printers_[static_cast<size_t>(index)].fields;
    return true;
}

int TFakePrinterBackend::DpiX() const
{
    return current_ < 0 ? 0 : printers_[static_cast<size_t>(current_)].dpiX;
}

int TFakePrinterBackend::DpiY() const
{
    return current_ < 0 ? 0 : printers_[static_cast<size_t>(current_)].dpiY;
}

QSize TFakePrinterBackend::PhysicalSize() const
{
    if (current_ < 0)
        return QSize();
    double w = 0, l = 0;
    // A code without a known size is measured like a user size, from the tenths of a millimetre in
    // the record.
    if (mode_.dmPaperSize == DMPAPER_USER || !PaperCodeSize(mode_.dmPaperSize, &w, &l)) {
        w = mode_.dmPaperWidth / 10.0;
        l = mode_.dmPaperLength / 10.0;
    }
    // Swapped while still in millimetres, so that each side is scaled by the resolution of its own
    // axis: A4 at 600 dpi gives 4961 x 7016 dots, in landscape 7016 x 4961.
    if (mode_.dmOrientation == DMORIENT_LANDSCAPE)
        std::swap(w, l);
    return QSize(qRound(w / 25.4 * DpiX()), qRound(l / 25.4 * DpiY()));
}

QPoint TFakePrinterBackend::PhysicalOffset() const
{
    return current_ < 0 ? QPoint() : printers_[static_cast<size_t>(current_)].offset;
}

QSize TFakePrinterBackend::PrintableSize() const
{
    if (current_ < 0)
        return QSize();
    const Printer& p = printers_[static_cast<size_t>(current_)];
    const QSize s = PhysicalSize();
    return QSize(s.width() - p.offset.x() - p.endMargin.x(), s.height() - p.offset.y() - p.endMargin.y());
}

bool TFakePrinterBackend::PaperCodes(std::vector<int>* codes) const
{
    if (current_ < 0 || !printers_[static_cast<size_t>(current_)].paperListKnown)
        return false;
    *codes = printers_[static_cast<size_t>(current_)].papers;
    return true;
}

TDeviceMode TFakePrinterBackend::DeviceMode() const
{
    return mode_;
}

void TFakePrinterBackend::SetDeviceMode(const TDeviceMode& mode)
{
    if (current_ < 0)
        return;
    // Only the fields the driver knows are taken.
    MergeDeviceMode(mode_, mode, mode.dmFields & printers_[static_cast<size_t>(current_)].fields);
}

void TFakePrinterBackend::openPage()
{
    Job& job = jobs_.back();
    job.pictures.push_back(std::make_shared<QPicture>());
    ++job.pages;
    // The painter holds a plain pointer to the picture; the shared pointer keeps that address
    // valid when the job list grows.
    painter_ = std::make_unique<QPainter>(job.pictures.back().get());
}

void TFakePrinterBackend::closePage()
{
    if (painter_ && painter_->isActive())
        painter_->end();
    painter_.reset();
}

bool TFakePrinterBackend::BeginDoc(const UnicodeString& title, UnicodeString* error)
{
    if (current_ < 0 || FailNextJob) {
        // Cleared on failure, so the request fails one job only.
        FailNextJob = false;
        *error = QStringLiteral("The printer could not start the job.");
        return false;
    }
    Job job;
    job.title = title;
    job.printer = printers_[static_cast<size_t>(current_)].name;
    // A copy: settings changed later do not alter the recorded job.
    job.mode = mode_;
    jobs_.push_back(job);
    openPage();
    return true;
}

bool TFakePrinterBackend::NewPage()
{
    // No painter means that the last job has ended or was aborted.
    if (jobs_.empty() || !painter_)
        return false;
    closePage();
    openPage();
    return true;
}

void TFakePrinterBackend::EndDoc()
{
    closePage();
    if (!jobs_.empty())
        jobs_.back().ended = true;
}

void TFakePrinterBackend::Abort()
{
    closePage();
    if (!jobs_.empty())
        jobs_.back().aborted = true;
}

QPainter* TFakePrinterBackend::Painter() const
{
    return painter_.get();
}
