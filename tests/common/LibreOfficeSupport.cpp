#include "LibreOffice.h"

#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace testsupport {

namespace {

// The installed version as LibreOffice's own settings name it ("7.4"), empty when not found.
QString InstalledVersion()
{
    const QString program = LibreOfficeProgramFolder();
    if (program.isEmpty())
        return {};
    const QString settings = QString::fromUtf8(readFile(program + QStringLiteral("/../share/registry/main.xcd")));
    const auto m = QRegularExpression(QStringLiteral(R"(<prop oor:name="ooSetupVersion">\s*<value>([0-9.]+)</value>)"))
                       .match(settings);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The argument that gives a start the profile `folder`, made there first as one that has already
// met the installed version. LibreOffice runs its graphics self-tests at a version's first start in
// a profile, and a start without a window never records that it did: in a new profile each start
// drew sixteen pictures of 4096 pixels square, three quarters of its time.
QString ProfileArgument(const QString& folder)
{
    static const QString version = InstalledVersion();
    // Without the version the profile starts empty, as LibreOffice makes it: slower, as good.
    if (!version.isEmpty() && QDir().mkpath(folder + QStringLiteral("/user"))) {
        writeFile(folder + QStringLiteral("/user/registrymodifications.xcu"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                                 "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                                 "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
                                 "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
                                 "oor:op=\"fuse\"><value>%1</value></prop></item>\n"
                                 "</oor:items>\n")
                      .arg(version)
                      .toUtf8());
    }
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(folder).toString();
}

} // namespace

QString LibreOfficeProgramFolder()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    return soffice.isEmpty() ? QString() : QFileInfo(QFileInfo(soffice).canonicalFilePath()).absolutePath();
}

bool LibreOfficeDrawInstalled()
{
    const QString program = LibreOfficeProgramFolder();
    return !program.isEmpty() && QFileInfo::exists(program + QStringLiteral("/libsdlo.so"));
}

int LibreOfficeConvert(const QStringList& files, const QString& target, const QString& outdir, const QString& profile,
                       QByteArray* log)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return -1;
    return runProgram(soffice,
                      QStringList{QStringLiteral("--headless"), ProfileArgument(profile), QStringLiteral("--convert-to"), target,
                                  QStringLiteral("--outdir"), outdir} +
                          files,
                      log);
}

} // namespace testsupport
