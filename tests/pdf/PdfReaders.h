// What readers other than poppler's text tools make of a PDF file: the fonts with their embedded
// and subset columns, the character maps of the fonts it embeds, and the warnings poppler, MuPDF
// and Ghostscript give while drawing it.
#pragma once

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace pdfreaders {

// True when pdffonts, pdftoppm, mutool and gs are all installed.
inline bool ReadersAvailable()
{
    for (const char* tool : {"pdffonts", "pdftoppm", "mutool", "gs"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

// pdffonts' rows as "name type encoding emb sub uni", blanks in the type column kept.
inline QStringList FontRows(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    p.waitForFinished(-1);
    QStringList rows;
    const QRegularExpression row(
        QStringLiteral(R"(^(\S+)\s+(.+?)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(yes|no)\s+\d+\s+\d+\s*$)"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const auto m = row.match(line);
        if (m.hasMatch())
            rows << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5), m.captured(6)}.join(
                        QLatin1Char(' '));
    }
    return rows;
}

// The entries of the character map of each TrueType font the PDF embeds, as fontTools reads the
// fonts MuPDF takes out of it into `folder`.
inline std::vector<int> EmbeddedMapSizes(const QString& pdf, const QString& folder)
{
    QDir().mkpath(folder);
    testsupport::runProgram(QStringLiteral("mutool"), {QStringLiteral("extract"), pdf}, nullptr, folder);
    std::vector<int> sizes;
    for (const QString& font : QDir(folder).entryList({QStringLiteral("font-*.ttf")})) {
        QByteArray out;
        testsupport::runProgram(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\n"
                                                                      "print(len(TTFont(sys.argv[1]).getBestCmap() or {}))"),
                                 QDir(folder).filePath(font)},
                                &out);
        sizes.push_back(out.trimmed().split('\n').last().toInt());
    }
    return sizes;
}

// What one program printed on its standard error (and Ghostscript's warnings, which go to its
// standard output) while drawing the file; empty when it drew it without a word.
inline QString Complaints(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(-1))
        return program + QStringLiteral(": could not be run");
    QString said = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // MuPDF as Debian builds it says so of every file it draws.
    said.remove(QRegularExpression(QStringLiteral("^warning: ICC support is not available\\s*")));
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (program == QLatin1String("gs") && !out.isEmpty())
        said += out;
    if (p.exitCode() != 0)
        said += QStringLiteral(" (exit %1)").arg(p.exitCode());
    return said.isEmpty() ? QString() : program + QStringLiteral(": ") + said;
}

// The warnings of poppler (pdftoppm, the first page), MuPDF (mutool draw) and Ghostscript
// drawing the file; poppler's picture of the page is left at `png` when given.
inline QString DrawingComplaints(const QString& pdf, const QString& png = {})
{
    QTemporaryDir dir;
    QStringList said;
    said << Complaints(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                        pdf, png.isEmpty() ? dir.filePath(QStringLiteral("page")) : png.chopped(4)});
    said << Complaints(QStringLiteral("mutool"), {QStringLiteral("draw"), QStringLiteral("-q"), QStringLiteral("-o"),
                                                  dir.filePath(QStringLiteral("m%d.png")), pdf});
    said << Complaints(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                              QStringLiteral("-sDEVICE=nullpage"), pdf});
    said.removeAll(QString());
    return said.join(QLatin1Char('\n'));
}

} // namespace pdfreaders
