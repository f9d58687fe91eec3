#include "RunningSystem.h"

#include <QFile>

#include <sys/utsname.h>

namespace {

UnicodeString& osReleaseOverride()
{
    static UnicodeString path;
    return path;
}

// A value of the shell-like file: quotes removed, backslash escapes resolved.
QString unquoted(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
        const QChar quote = value.front();
        value = value.mid(1, value.size() - 2);
        if (quote == u'"') {
            QString plain;
            for (qsizetype i = 0; i < value.size(); ++i) {
                if (value[i] == u'\\' && i + 1 < value.size())
                    ++i;
                plain += value[i];
            }
            value = plain;
        }
    }
    return value;
}

} // namespace

UnicodeString DistributionName(const UnicodeString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return UnicodeString();
    QString prettyName, name, versionId;
    // The file is a few lines; a larger one is not an os-release file.
    for (const QByteArray& raw : file.read(64 * 1024).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u'#') || equals <= 0)
            continue;
        const QString key = line.left(equals);
        const QString value = unquoted(line.mid(equals + 1));
        if (key == u"PRETTY_NAME")
            prettyName = value;
        else if (key == u"NAME")
            name = value;
        else if (key == u"VERSION_ID")
            versionId = value;
    }
    // The short form fits the version box's one line where the pretty name may not.
    if (!name.isEmpty())
        return (name + u' ' + versionId).trimmed();
    return prettyName;
}

UnicodeString RunningSystemText()
{
    QString distribution;
    if (!osReleaseOverride().isEmpty()) {
        distribution = DistributionName(osReleaseOverride());
    } else {
        distribution = DistributionName(QStringLiteral("/etc/os-release"));
        if (distribution.isEmpty())
            distribution = DistributionName(QStringLiteral("/usr/lib/os-release"));
    }
    struct utsname kernel {};
    if (uname(&kernel) != 0)
        return distribution;
    if (distribution.isEmpty())
        distribution = QString::fromLocal8Bit(kernel.sysname);
    // The release without the distribution's own build and flavour ("6.1.0" of "6.1.0-18-amd64").
    const QString release = QString::fromLocal8Bit(kernel.release).section(u'-', 0, 0);
    return distribution + QStringLiteral(" (Kernel:") + release + u')';
}

void SetOsReleasePath(const UnicodeString& path)
{
    osReleaseOverride() = path;
}
