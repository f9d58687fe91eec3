/*
 * Turns version stamps into lines of text and back, and keeps that text at the start of the lock
 * file. RecordText and ParseRecord must agree on the layout, or a written record names nothing. No
 * lock is taken here.
 */
#include "RegistryLockRecord.h"

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace regstore {

bool RecordNames(const VersionRecord& record, const VersionStamp& version)
{
    return std::any_of(record.begin(), record.end(), [&](const VersionStamp& s) { return s.sameVersion(version); });
}

QByteArray RecordText(const VersionRecord& record)
{
    QByteArray text;
    // Seconds and nanoseconds are two integers around a dot, not a decimal fraction: 4 s and 5 ns
    // give "4.5".
    for (const VersionStamp& s : record)
        text += QStringLiteral("written %1 %2 %3 %4.%5 %6.%7\n")
                    .arg(qulonglong(s.dev))
                    .arg(qulonglong(s.ino))
                    .arg(qlonglong(s.size))
                    .arg(qlonglong(s.mtime.tv_sec))
                    .arg(qlonglong(s.mtime.tv_nsec))
                    .arg(qlonglong(s.ctime.tv_sec))
                    .arg(qlonglong(s.ctime.tv_nsec))
                    .toLatin1();
    return text;
}

VersionRecord ParseRecord(const QByteArray& text)
{
    VersionRecord record;
    for (const QByteArray& line : text.split('\n')) {
        unsigned long long dev = 0, ino = 0;
        long long size = 0, mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
        char end = 0;
        // Text after the seventh number fills `end`, making the count 8, so the line is skipped,
        // as is the empty piece after the last newline.
        if (std::sscanf(line.constData(), "written %llu %llu %lld %lld.%lld %lld.%lld%c", &dev, &ino, &size, &mtimeSec,
                        &mtimeNsec, &ctimeSec, &ctimeNsec, &end)
            != 7)
            continue;
        VersionStamp s;
        s.dev = static_cast<dev_t>(dev);
        s.ino = static_cast<ino_t>(ino);
        s.size = static_cast<off_t>(size);
        s.mtime = timespec{static_cast<time_t>(mtimeSec), static_cast<long>(mtimeNsec)};
        s.ctime = timespec{static_cast<time_t>(ctimeSec), static_cast<long>(ctimeNsec)};
        record.push_back(s);
    }
    return record;
}

QByteArray ReadRecord(int lockFd)
{
    char buffer[1024];
    ssize_t n;
    do
        n = ::pread(lockFd, buffer, sizeof buffer, 0);
    while (n < 0 && errno == EINTR);
    // A failed read gives the same empty text as an empty file, which parses to no versions.
    return n > 0 ? QByteArray(buffer, n) : QByteArray();
}

void WriteRecord(int lockFd, const VersionRecord& record)
{
    const QByteArray text = RecordText(record);
    // Cut only after a full write: when one line replaces two, the old second line would otherwise
    // still be parsed.
    if (::pwrite(lockFd, text.constData(), size_t(text.size()), 0) == text.size())
        (void)::ftruncate(lockFd, text.size());
}

} // namespace regstore
