// Reading PDF files with independent tools (poppler's pdfinfo and pdftotext, qpdf), for tests
// that check what the program or the print system wrote.
#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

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
// Size of page `page` in points as pdfinfo prints it (to the thousandth).
QSizeF PdfPageSizeExact(const QString& path, int page);
// The fonts pdffonts lists: one "name type encoding embedded" line each.
QStringList PdfFonts(const QString& path);
// One word of a page as `pdftotext -bbox` places it (points, y downward from the page top).
struct PdfWord {
    QString text;
    QRectF box;
};
// The words of page `page` (1-based) with their boxes.
std::vector<PdfWord> PdfWords(const QString& path, int page);
// The images pdfimages -list reports: one "type width height" line each.
QStringList PdfImages(const QString& path);
// The page content streams uncompressed (qpdf --qdf), for checking drawing operators.
QString PdfContent(const QString& path);
// True when the poppler and qpdf tools the PDF tests use are installed.
bool PdfToolsAvailable();

} // namespace testsupport
