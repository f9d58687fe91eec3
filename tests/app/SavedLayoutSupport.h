// What a saved document holds, read back by an independent tool: its settings text as cabextract
// unpacks it, and the values of a page object's section in it.
#pragma once

#include "model/Catalogue.h"
#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

namespace apptest {

// The settings text of a saved document (empty when there is no such file).
inline QByteArray savedSettingsText(const QString& document)
{
    QByteArray ini;
    testsupport::runProgram(QStringLiteral("cabextract"), {QStringLiteral("-q"), QStringLiteral("-p"), QStringLiteral("-F"), QStringLiteral("TEMP_LGD.ini"), document}, &ini);
    return ini;
}

// A key of the section of a page object of a paper and kind in a settings text; empty when the
// section or the key is not there.
inline QString savedLayoutValue(const QByteArray& ini, int paper, int kind, const QString& object, const QString& key)
{
    const QString section = QLatin1Char('[') + PaperDefs[paper].Code + QLatin1Char('-') + KindDefs[kind].Code + QLatin1Char('-') + object + QLatin1Char(']');
    const QString text = QString::fromLatin1(ini);
    const qsizetype at = text.indexOf(section);
    if (at < 0)
        return QString();
    const QString body = text.mid(at + section.size()).section(QStringLiteral("\n["), 0, 0);
    const QRegularExpression line(QLatin1Char('^') + QRegularExpression::escape(key) + QStringLiteral("=(.*?)\\r?$"), QRegularExpression::MultilineOption);
    return line.match(body).captured(1);
}

} // namespace apptest
