/*
 * Finds or creates one folder per user, checks it and makes unique subfolders in it.
 * CreatePrivateTempFolder goes through GetPrivateTempPath each time, so the owner and mode checks
 * run before a new subfolder is made.
 */
#include "TempFolder.h"

#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

UnicodeString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

UnicodeString GetPrivateTempPath(UnicodeString* error)
{
    auto fail = [&](const UnicodeString& text) {
        if (error)
            *error = text;
        return UnicodeString();
    };
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty() || base[0] != '/')
        base = "/tmp";
    // "/var/tmp//" becomes "/var/tmp"; a lone "/" stays, so base is never empty.
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    const QByteArray folder = base + "/ledgrin-" + QByteArray::number(qulonglong(::getuid()));
    const UnicodeString shown = QFile::decodeName(folder);
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("cannot create the temporary folder \"%1\": %2").arg(shown, errnoText()));
    struct stat st {};
    // lstat looks at the link itself, so a symbolic link fails the folder test below instead of
    // being judged by its target.
    if (::lstat(folder.constData(), &st) != 0)
        return fail(QStringLiteral("cannot use the temporary folder \"%1\": %2").arg(shown, errnoText()));
    // Another user could have put a link or a folder of theirs there before us.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return fail(QStringLiteral("the temporary folder \"%1\" is not a folder of this user").arg(shown));
    // Mode 0755 & 077 leaves 055 and is narrowed; 0700 leaves 0 and needs no chmod.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.constData(), 0700) != 0)
        return fail(QStringLiteral("cannot make the temporary folder \"%1\" private: %2").arg(shown, errnoText()));
    return shown + u'/';
}

UnicodeString CreatePrivateTempFolder(const UnicodeString& prefix, UnicodeString* error)
{
    const UnicodeString base = GetPrivateTempPath(error);
    if (base.isEmpty())
        return UnicodeString();
    QByteArray pattern = QFile::encodeName(base + prefix) + "XXXXXX";
    // mkdtemp writes the chosen characters over the six X in place, so pattern holds the real name
    // afterwards.
    if (!::mkdtemp(pattern.data())) {
        if (error)
            *error = QStringLiteral("cannot create a folder in \"%1\": %2").arg(base, errnoText());
        return UnicodeString();
    }
    return QFile::decodeName(pattern) + u'/';
}
