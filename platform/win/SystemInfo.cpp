#include "SystemInfo.h"

#include <QFile>

#include <algorithm>
#include <optional>

namespace {

std::optional<TOSVersionInfo>& reportedVersion()
{
    static std::optional<TOSVersionInfo> version;
    return version;
}

UnicodeString& memInfoOverride()
{
    static UnicodeString path;
    return path;
}

UnicodeString& procStatOverride()
{
    static UnicodeString path;
    return path;
}

// The number in kB after "Name:" in a meminfo line, when the line is that name's.
std::optional<std::uint64_t> meminfoValue(const QByteArray& line, const char* name)
{
    const QByteArray prefix = QByteArray(name) + ':';
    if (!line.startsWith(prefix))
        return std::nullopt;
    QByteArray rest = line.mid(prefix.size()).trimmed();
    if (rest.endsWith("kB"))
        rest.chop(2);
    bool ok = false;
    const qulonglong value = rest.trimmed().toULongLong(&ok);
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

} // namespace

bool GetVersionEx(TOSVersionInfo* info)
{
    if (!info)
        return false;
    if (reportedVersion()) {
        *info = *reportedVersion();
        return true;
    }
    // The program declares itself current, so the system answers as current systems do.
    TOSVersionInfo current;
    current.dwMajorVersion = 10;
    current.dwMinorVersion = 0;
    current.dwPlatformId = VER_PLATFORM_WIN32_NT;
    *info = current;
    return true;
}

void SetReportedVersion(const TOSVersionInfo& info)
{
    reportedVersion() = info;
}

void ResetReportedVersion()
{
    reportedVersion().reset();
}

bool GlobalMemoryStatusEx(TMemoryStatusEx* status)
{
    if (!status)
        return false;
    QFile file(MemInfoPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    std::optional<std::uint64_t> total, available, free;
    // The file is small; a damaged one must not make the read run on.
    const QList<QByteArray> lines = file.read(1 << 20).split('\n');
    for (const QByteArray& line : lines) {
        if (auto v = meminfoValue(line, "MemTotal"))
            total = v;
        else if (auto v = meminfoValue(line, "MemAvailable"))
            available = v;
        else if (auto v = meminfoValue(line, "MemFree"))
            free = v;
    }
    if (!available)
        available = free;
    if (!total || *total == 0 || !available)
        return false;
    const std::uint64_t avail = std::min(*available, *total);
    status->ullTotalPhys = *total * 1024;
    status->ullAvailPhys = avail * 1024;
    // Rounded to the nearest percent, as the system's figure is.
    status->dwMemoryLoad = DWORD(((*total - avail) * 200 / *total + 1) / 2);
    return true;
}

void SetMemInfoPath(const UnicodeString& path)
{
    memInfoOverride() = path;
}

void SetProcStatPath(const UnicodeString& path)
{
    procStatOverride() = path;
}

UnicodeString MemInfoPath()
{
    return memInfoOverride().isEmpty() ? QStringLiteral("/proc/meminfo") : memInfoOverride();
}

UnicodeString ProcStatPath()
{
    return procStatOverride().isEmpty() ? QStringLiteral("/proc/stat") : procStatOverride();
}
