// What the tests named DesktopLanguage expect of the window system's texts: Japanese on a
// Japanese desktop, English on any other. CTest runs them under both (tests/CMakeLists.txt).
#pragma once

#include <QLocale>
#include <QString>

namespace testsupport {

// True when the user's first messages language is Japanese (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
inline bool desktopIsJapanese()
{
    return QLocale::system().uiLanguages().value(0).startsWith(QStringLiteral("ja"));
}

// The text the desktop's language gives.
inline QString inDesktopLanguage(const QString& japanese, const QString& english)
{
    return desktopIsJapanese() ? japanese : english;
}

} // namespace testsupport
