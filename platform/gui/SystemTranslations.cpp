#include "SystemTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include <memory>

bool LoadSystemTranslations()
{
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // Qt's own translations hold the texts of every module the program uses; the package that
    // ships them is part of the installation (tools/dev.sh).
    auto translator = std::make_unique<QTranslator>(app);
    if (!translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    installed = translator.release();
    QCoreApplication::installTranslator(installed);
    return true;
}
