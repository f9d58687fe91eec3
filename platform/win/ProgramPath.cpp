/*
 * Finds the program's own path, from the override if one is set and otherwise from the kernel, and
 * derives the folder from it; an empty path means that the link could not be read.
 */
#include "ProgramPath.h"

#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <limits.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex overrideLock;
UnicodeString& overridePath()
{
    static UnicodeString path;
    return path;
}

} // namespace

UnicodeString GetProgramFileName()
{
    {
        // Held until the override is copied into the result, since another thread may be setting
        // it.
        std::lock_guard<std::mutex> guard(overrideLock);
        if (!overridePath().isEmpty())
            return overridePath();
    }
    // The kernel's link names the file that was started, whatever argv[0] says.
    char buffer[PATH_MAX + 1];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0)
        return UnicodeString();
    // readlink writes no terminating null, so the length comes from n.
    return QFile::decodeName(QByteArray(buffer, static_cast<qsizetype>(n)));
}

UnicodeString GetProgramFolder()
{
    const UnicodeString file = GetProgramFileName();
    return file.isEmpty() ? UnicodeString() : ExtractFilePath(file);
}

void SetProgramFileNameOverride(const UnicodeString& path)
{
    std::lock_guard<std::mutex> guard(overrideLock);
    overridePath() = path;
}
