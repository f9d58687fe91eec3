// What the print tests share: the print system every printer object is made over while a scope
// lives (a printer that writes a PDF file, fake printers whose jobs outlive them), and the text
// of a PDF's page as poppler reads it back.
#pragma once

#include "platform/print/FakePrinterBackend.h"
#include "platform/print/PdfFilePrinterBackend.h"
#include "platform/print/Printers.h"
#include "tests/common/PdfTools.h"
#include "tests/report/FakePrinters.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace apptest {

// Every printer object made while it lives talks to the print system that `make` makes, a
// fresh one for each; the program's shared printer is made again on both ends.
class ScopedPrinters {
public:
    explicit ScopedPrinters(std::function<std::unique_ptr<TPrinterBackend>()> make)
    {
        SetPrinterBackendFactory(std::move(make));
        SetPrinter(nullptr);
    }
    ~ScopedPrinters()
    {
        SetPrinterBackendFactory(nullptr);
        SetPrinter(nullptr);
    }
    ScopedPrinters(const ScopedPrinters&) = delete;
    ScopedPrinters& operator=(const ScopedPrinters&) = delete;
};

// Every printer object made while it lives prints to one PDF file.
struct ScopedPdfPrinter : ScopedPrinters {
    explicit ScopedPdfPrinter(const QString& path) : ScopedPrinters([path] { return std::make_unique<TPdfFilePrinterBackend>(path); }) {}
};

// A fake printer whose jobs outlive it: a run's device makes and frees a printer of its own, and
// what it was sent is added to `kept` when it goes.
class KeptJobsPrinter : public TFakePrinterBackend {
public:
    KeptJobsPrinter(std::vector<Job>* kept, const Printer& printer) : TFakePrinterBackend({printer}), kept_(kept) {}
    ~KeptJobsPrinter() override { kept_->insert(kept_->end(), Jobs().begin(), Jobs().end()); }

private:
    std::vector<Job>* kept_;
};

// Every printer object made while it lives is such a printer, keeping its jobs in `kept`.
struct ScopedKeptJobs : ScopedPrinters {
    ScopedKeptJobs(std::vector<TFakePrinterBackend::Job>* kept, const TFakePrinterBackend::Printer& printer)
        : ScopedPrinters([kept, printer] { return std::make_unique<KeptJobsPrinter>(kept, printer); })
    {
    }
};

// The office printer at `dpi` without unprintable margins and with no paper list of its own:
// the page lands on the paper where it lies on the screen.
inline TFakePrinterBackend::Printer MarginlessPrinter(int dpi)
{
    TFakePrinterBackend::Printer p = OfficePrinter(dpi);
    p.offset = QPoint(0, 0);
    p.endMargin = QPoint(0, 0);
    p.paperListKnown = false;
    return p;
}

// The text of a PDF's first page with blanks and line ends taken out; the PDF font's hyphen,
// which reads back as the non-breaking one, as a plain hyphen.
inline QString squeezedText(const QString& pdf)
{
    QString text = testsupport::PdfPageText(pdf, 1);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text.replace(QChar(0x2011), u'-');
}

// The text of a page a fake printer drew, as pdftotext reads it once the page's drawing is
// written out to `pdf` as it is, a pixel of the printer's a pixel of the file's; blanks taken out.
inline QString PrintedText(const QPicture& page, const QString& pdf)
{
    {
        QPdfWriter writer(pdf);
        // A picture is played back scaled by the device's resolution over its own.
        writer.setResolution(page.logicalDpiX());
        writer.setPageSize(QPageSize(QSizeF(60, 60), QPageSize::Inch));
        writer.setPageMargins(QMarginsF());
        QPainter p(&writer);
        p.drawPicture(0, 0, page);
    }
    return squeezedText(pdf);
}

} // namespace apptest
