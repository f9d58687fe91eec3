// What the print tests share: a printer that writes a PDF file, and the text of a PDF's page as
// poppler reads it back.
#pragma once

#include "platform/print/PdfFilePrinterBackend.h"
#include "platform/print/Printers.h"
#include "tests/common/PdfTools.h"

#include <QRegularExpression>
#include <QString>

#include <memory>

namespace printtest {

// Every printer object made while it lives prints to one PDF file.
struct ScopedPdfPrinter {
    explicit ScopedPdfPrinter(const QString& path)
    {
        SetPrinterBackendFactory([path] { return std::make_unique<TPdfFilePrinterBackend>(path); });
        SetPrinter(nullptr);
    }
    ~ScopedPdfPrinter()
    {
        SetPrinterBackendFactory(nullptr);
        SetPrinter(nullptr);
    }
    ScopedPdfPrinter(const ScopedPdfPrinter&) = delete;
    ScopedPdfPrinter& operator=(const ScopedPdfPrinter&) = delete;
};

// The text of a PDF's first page with blanks and line ends taken out; the PDF font's hyphen,
// which reads back as the non-breaking one, as a plain hyphen.
inline QString squeezedText(const QString& pdf)
{
    QString text = testsupport::PdfPageText(pdf, 1);
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text.replace(QChar(0x2011), u'-');
}

} // namespace printtest
