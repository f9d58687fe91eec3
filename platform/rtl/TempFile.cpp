/*
 * Picks a folder, has the system create a uniquely named file in it, and keeps the open descriptor
 * and the final name until the destructor unlinks that name.
 */
#include "TempFile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

UnicodeString GetTempPath()
{
    const QByteArray env = qgetenv("TMPDIR");
    if (!env.isEmpty()) {
        const UnicodeString dir = QFile::decodeName(env);
        if (DirectoryExists(dir))
            return IncludeTrailingPathDelimiter(dir);
    }
    return QStringLiteral("/tmp/");
}

TTempFile::TTempFile(const UnicodeString& prefix, const UnicodeString& folder)
{
    const UnicodeString dir = folder.isEmpty() ? GetTempPath() : IncludeTrailingPathDelimiter(folder);
    QByteArray pattern = QFile::encodeName(dir + prefix) + "XXXXXX";
    // mkstemp creates the file exclusively with mode 0600 and hands back its descriptor.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the message below may change errno.
        const int error = errno;
        throw EFCreateError(QStringLiteral("Cannot create temporary file in \"%1\". %2").arg(dir, QString::fromLocal8Bit(std::strerror(error))),
                            error);
    }
    handle_ = fd;
    owns_ = true;
    // mkostemp has overwritten the six X's in the buffer, so only now does it hold the real name.
    fileName_ = QFile::decodeName(pattern);
}

TTempFile::~TTempFile()
{
    ::unlink(QFile::encodeName(fileName_).constData());
}
