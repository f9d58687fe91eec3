#include "PdfTools.h"

#include "TestSupport.h"

#include <QRegularExpression>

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
    const bool ok = runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &out) == 0;
    if (report)
        *report = QString::fromUtf8(out);
    return ok;
}

} // namespace testsupport
