// The record the settings stores keep in the lock file: the versions of the settings file that
// are the stores' own, one line each ("written <dev> <inode> <size> <mtime> <ctime>"). It names
// the version written last and, while a write is under way, every version that may stand under
// the file's names should the writer die before it ends; so a version the record does not name
// was put there by another program, and a record that changed tells that a store wrote.
#pragma once

#include <QByteArray>
#include <sys/stat.h>
#include <vector>

namespace regstore {

// Identity of one version of the file: a rewrite always makes a new inode, an edit in place
// changes the size or the times.
struct VersionStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = -1;
    timespec mtime{};
    timespec ctime{};

    // The stamp of the file `st`.
    static VersionStamp of(const struct stat& st) { return VersionStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim}; }

    // The same version with the same names and attributes.
    bool operator==(const VersionStamp& o) const
    {
        return sameVersion(o) && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
    // The same written version, whatever happened to its names and attributes since: linking,
    // unlinking, renaming or a change of mode moves the change time, not the bytes.
    bool sameVersion(const VersionStamp& o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// The versions a record names.
using VersionRecord = std::vector<VersionStamp>;

// Whether the record names `version` (as the same written version).
bool RecordNames(const VersionRecord& record, const VersionStamp& version);

// The record's text.
QByteArray RecordText(const VersionRecord& record);

// The versions a record's text names; lines that name none (a record cut short) count for nothing.
VersionRecord ParseRecord(const QByteArray& text);

// The lock file's record as it stands, read through an open descriptor of it.
QByteArray ReadRecord(int lockFd);

// Puts the record into the lock file held for a write.
void WriteRecord(int lockFd, const VersionRecord& record);

} // namespace regstore
