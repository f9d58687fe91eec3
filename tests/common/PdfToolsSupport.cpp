/*
 * Runs command-line PDF tools through runProgram and turns their printed output into Qt values by
 * pattern, column or XML element. The page count and first page size are parsed from text the
 * caller fetched with PdfInfo, so one run serves both; the other readers start their tool
 * themselves. A failed run mostly shows as an empty or invalid result, not as an error.
 */
#include "PdfTools.h"

#include "TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace testsupport {

QString PdfInfo(const QString& path)
{
    QByteArray out;
    return runProgram(QStringLiteral("pdfinfo"), {path}, &out) == 0 ? QString::fromUtf8(out) : QString();
}

int PdfPageCount(const QString& info)
{
    const auto m = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QSize PdfPageSize(const QString& info)
{
    // Starting the pattern at "size:" lets it match both "Page size:" and the "Page 2 size:" that
    // pdfinfo prints for a chosen page range. "595.276 x 841.89 pts" gives 595 by 842; the "File
    // size:" line has no "x" and is passed over.
    const auto m = QRegularExpression(QStringLiteral(R"(size:\s+([\d.]+) x ([\d.]+) pts)")).match(info);
    return m.hasMatch() ? QSize(qRound(m.captured(1).toDouble()), qRound(m.captured(2).toDouble())) : QSize();
}

QSize PdfPageSizeOf(const QString& path, int page)
{
    QByteArray out;
    const QString n = QString::number(page);
    if (runProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, path}, &out) != 0)
        return QSize();
    return PdfPageSize(QString::fromUtf8(out));
}

QString PdfPageText(const QString& path, int page)
{
    QByteArray out;
    const QString n = QString::number(page);
    runProgram(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                QStringLiteral("-")},
               &out);
    return QString::fromUtf8(out);
}

bool QpdfCheck(const QString& path, QString* report)
{
    QByteArray out;
    // qpdf also exits with a nonzero status for mere warnings, so a file that has them fails here
    // too.
    const bool ok = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &out) == 0;
    if (report)
        *report = QString::fromUtf8(out);
    return ok;
}

QSizeF PdfPageSizeExact(const QString& path, int page)
{
    QByteArray out;
    const QString n = QString::number(page);
    if (runProgram(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, path}, &out) != 0)
        return QSizeF();
    // The same pattern as in PdfPageSize, but the fractions are kept.
    const auto m = QRegularExpression(QStringLiteral(R"(size:\s+([\d.]+) x ([\d.]+) pts)")).match(QString::fromUtf8(out));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

QStringList PdfFonts(const QString& path)
{
    QByteArray out;
    runProgram(QStringLiteral("pdffonts"), {path}, &out);
    QStringList fonts;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // Columns: name, type (may hold blanks), encoding, emb, sub, uni, object, id.
    const QRegularExpression row(QStringLiteral(R"(^(\S+)\s+(.+?)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)"));
    // The heading and its rule hold no yes/no columns and so drop out. The type group grows until
    // the rest of the row fits: "ABCDEF+Sans CID TrueType Identity-H yes yes yes 12 0" gives
    // "ABCDEF+Sans CID TrueType Identity-H yes".
    for (const QString& line : lines) {
        const auto m = row.match(line);
        if (m.hasMatch())
            fonts << QStringLiteral("%1 %2 %3 %4").arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    }
    return fonts;
}

std::vector<PdfWord> PdfWords(const QString& path, int page)
{
    std::vector<PdfWord> words;
    QByteArray out;
    const QString n = QString::number(page);
    runProgram(QStringLiteral("pdftotext"),
               {QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-bbox"), QStringLiteral("-enc"),
                QStringLiteral("UTF-8"), path, QStringLiteral("-")},
               &out);
    QXmlStreamReader xml(out);
    // Malformed or empty output also ends the loop, since atEnd is true after an error; the words
    // read before it are kept.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("word")) {
            // Taken before readElementText, which moves the reader on to the closing tag.
            const auto a = xml.attributes();
            const double x0 = a.value(QLatin1String("xMin")).toDouble(), y0 = a.value(QLatin1String("yMin")).toDouble();
            const double x1 = a.value(QLatin1String("xMax")).toDouble(), y1 = a.value(QLatin1String("yMax")).toDouble();
            words.push_back({xml.readElementText(), QRectF(QPointF(x0, y0), QPointF(x1, y1))});
        }
    }
    return words;
}

QStringList PdfImages(const QString& path)
{
    QByteArray out;
    runProgram(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}, &out);
    QStringList images;
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    // The first two lines are the column headings and their rule. A row starting "1 0 image 640
    // 480 rgb 3 8 jpeg" becomes "jpeg 640 480"; the size check drops the blank last line.
    for (int i = 2; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 9)
            images << QStringLiteral("%1 %2 %3").arg(f[8], f[3], f[4]);  // encoding, width, height
    }
    return images;
}

QString PdfContent(const QString& path)
{
    // The folder and the rewritten file in it are deleted on return, so the text has to be read
    // out before.
    QTemporaryDir dir;
    const QString qdf = dir.filePath(QStringLiteral("qdf.pdf"));
    runProgram(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"), path, qdf});
    QFile f(qdf);
    // Latin-1 maps each byte to one character, so binary data inside the file cannot upset the
    // decoding. If qpdf wrote no file, the open fails and the text is empty.
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

bool PdfToolsAvailable()
{
    for (const char* tool : {"pdfinfo", "pdffonts", "pdftotext", "pdfimages", "qpdf"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

} // namespace testsupport
