// Reading PDF files with independent tools (poppler's pdfinfo and pdftotext, qpdf), for tests
// that check what the program or the print system wrote.
#pragma once

#include <QSize>
#include <QString>

namespace testsupport {

// What pdfinfo prints for the file (empty when it fails).
QString PdfInfo(const QString& path);
// Number of pages in pdfinfo's text, -1 when it names none.
int PdfPageCount(const QString& info);
// Size of the first page in points in pdfinfo's text, rounded; invalid when it names none.
QSize PdfPageSize(const QString& info);
// Size of page `page` in points, rounded, read with pdfinfo.
QSize PdfPageSizeOf(const QString& path, int page);
// Text of one page (1-based) as pdftotext reads it, UTF-8.
QString PdfPageText(const QString& path, int page);
// True when qpdf --check finds no fault; its report in *report.
bool QpdfCheck(const QString& path, QString* report = nullptr);

} // namespace testsupport
