/*
 * Guards the settings file through flock on a separate lock file, exclusive for writers and shared
 * for readers. LockForWriting opens the lock file, creating it if need be, waits in TakeLock and
 * returns the descriptor, which the caller keeps until Unlock; its failures are thrown. SharedLock
 * holds the lock for the life of an object and goes on without it when it cannot be had. Both
 * waits share one process-wide note of the lock file last given up on.
 */
#include "RegistryLock.h"

#include "RegistryFiles.h"
#include "RegistryLockRecord.h"
#include "RegistryTrace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace regstore {

namespace {

// The lock file whose lock was last found held past the patience: the next call tries it once
// instead of waiting again, so that a lock kept for good delays the first call, not every one.
struct LockFoundHeld {
    // Device and inode together identify the file whatever its path; zeros mean that none is
    // remembered.
    dev_t dev = 0;
    ino_t ino = 0;
};

LockFoundHeld& lockFoundHeld()
{
    static LockFoundHeld held;
    return held;
}

// Milliseconds since `start`, for the trace.
long long msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Who holds a lock: the process, and the words of the store's message.
struct HolderFound {
    TRegistryLockHolder holder;
    QString words;
};

// Who holds the lock of the lock file `st`, as the kernel's table of locks names the process:
// "process 4711 (ledgrin) of user alice (uid 1000)"; "another process" when it names none.
HolderFound lockHolder(const struct stat& st)
{
    HolderFound found;
    // These words stay when the table cannot be read or no line of it matches.
    found.words = QStringLiteral("another process");
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return found;
    // "1: FLOCK  ADVISORY  WRITE 4711 fd:01:1234 0 EOF"; a waiter's line has "->" after the number.
    for (const QByteArray& line : table.readAll().split('\n')) {
        // simplified() turns runs of blanks into one, so the columns have fixed places; a waiter's
        // "->" lands in fields[1] and fails the FLOCK test.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK")
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // The device numbers are hexadecimal and the inode decimal: "fd:01:1234" reads as major
        // 253, minor 1, inode 1234.
        if (std::sscanf(fields[5].constData(), "%x:%x:%llu", &major, &minor, &inode) != 3 || major != ::major(st.st_dev)
            || minor != ::minor(st.st_dev) || inode != st.st_ino)
            continue;
        const QByteArray pid = fields[4];
        QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
        // The process may have ended since the table was read; its name and user are then left out
        // of the words.
        const QByteArray program = comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
        struct stat process {};
        const bool userKnown = ::stat(("/proc/" + pid).constData(), &process) == 0;
        found.holder.Pid = pid.toLongLong();
        found.holder.Program = QString::fromLocal8Bit(program);
        found.holder.User = userKnown ? OwnerName(process.st_uid) : QString();
        found.words = QStringLiteral("process %1%2%3")
                          .arg(QString::fromLatin1(pid),
                               program.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(found.holder.Program),
                               userKnown ? QStringLiteral(" of user %1").arg(UserName(process.st_uid)) : QString());
        // Several readers can share a lock; the first one listed is named.
        return found;
    }
    return found;
}

} // namespace

// Tries the lock without blocking until it is had or the time is up. On false, errno tells why:
// EWOULDBLOCK means another holder kept it, anything else is a system error.
bool TakeLock(int fd, LockKind kind)
{
    const int operation = kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return false;
    LockFoundHeld& held = lockFoundHeld();
    const bool heldBefore = held.dev == st.st_dev && held.ino == st.st_ino;
    const auto started = std::chrono::steady_clock::now();
    const auto limit = started + (heldBefore ? std::chrono::milliseconds(0) : LockWaitLimit);
    // Two deadlines: `limit` bounds the whole wait and stays fixed, while `giveUp` moves on
    // whenever the lock file's record changes. Both are already due when this file was found held
    // before.
    auto giveUp = std::min(limit, started + (heldBefore ? std::chrono::milliseconds(0) : LockPatience));
    std::chrono::microseconds pause{500};
    // The lock file's record as the wait found it; read only once there is a wait.
    QByteArray seen;
    bool waited = false;
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0) {
            // The lock is free again, so the next call may wait its full patience.
            if (heldBefore)
                held = LockFoundHeld();
            if (waited)
                Trace([&] { return QStringLiteral("lock had after %1 ms").arg(msSince(started)); });
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return false;
        if (!waited) {
            waited = true;
            seen = ReadRecord(fd);
            Trace([&] {
                return heldBefore ? QStringLiteral("lock still held, found held before: tried once")
                                  : QStringLiteral("lock held by another process: waiting");
            });
        } else if (!heldBefore) {
            QByteArray now = ReadRecord(fd);
            if (now != seen) {
                // Another writer wrote its record meanwhile: the lock changes hands, it is not kept.
                seen = std::move(now);
                // Patience counts anew from the change, yet never beyond `limit`, so a busy
                // succession of writers cannot hold this call up for good.
                giveUp = std::min(limit, std::chrono::steady_clock::now() + LockPatience);
                Trace([&] { return QStringLiteral("lock record changed after %1 ms: waiting on").arg(msSince(started)); });
            }
        }
        // Checked only after a try, so even a wait of zero makes one attempt.
        if (std::chrono::steady_clock::now() >= giveUp) {
            held = LockFoundHeld{st.st_dev, st.st_ino};
            Trace([&] { return QStringLiteral("lock given up after %1 ms").arg(msSince(started)); });
            // Set again because the calls since flock may have changed errno, which callers read
            // to tell a held lock from a failure.
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(pause);
        // The pauses double from 0.5 ms through 1, 2, 4 and 8 to 16 ms: a short hold is noticed
        // quickly, a long one costs few wakeups.
        pause = std::min(pause * 2, std::chrono::microseconds(16000));
    }
}

int LockForWriting(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        // Missing parents get the usual permissions, the settings folder itself 0700, for its
        // owner only. Neither result is checked here; without the folder the open below fails.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(QFile::encodeName(folder).constData(), 0700);
    }
    const QString cannotLock = QStringLiteral("Cannot lock the registry file");
    const OpenedFile file = OpenInPlace(path, TRegistryPart::Lock, O_RDWR | O_CREAT, cannotLock, Access::Write, 0600);
    if (!file.trusted())
        ThrowFailure(Access::Write,
                     QStringLiteral("The registry file '%1' is not written: its lock file '%2' %3")
                         .arg(path, PartPath(path, TRegistryPart::Lock), file.distrusted.words),
                     file.distrusted.failure);
    const int fd = file.fd;
    if (fd < 0)
        FailWithErrno(Access::Write, cannotLock, path, TRegistryPart::Lock);
    if (!TakeLock(fd, LockKind::Exclusive)) {
        // Kept aside because close() may overwrite errno, which FailWithErrno reports.
        const int error = errno;
        if (error != EWOULDBLOCK) {
            ::close(fd);
            errno = error;
            FailWithErrno(Access::Write, cannotLock, path, TRegistryPart::Lock);
        }
        // The holder may have let go since the last try; the message then says "another process".
        const HolderFound found = lockHolder(file.st);
        ::close(fd);
        TRegistryFailure failure = FailureOf({TFileFault::InUse}, path, TRegistryPart::Lock);
        failure.Holder = found.holder;
        ThrowFailure(Access::Write,
                     QStringLiteral("The registry file '%1' is not written: %2 holds its lock '%3'")
                         .arg(path, found.words, PartPath(path, TRegistryPart::Lock)),
                     failure);
    }
    // The caller now owns the descriptor, and the lock lasts until it is passed to Unlock.
    return fd;
}

// The explicit LOCK_UN frees the lock even if a forked child still has a copy of the descriptor,
// where close() alone would not.
void Unlock(int lockFd)
{
    ::flock(lockFd, LOCK_UN);
    ::close(lockFd);
}

SharedLock::SharedLock(const QString& path)
{
    try {
        // Without O_CREAT, reading never leaves a new lock file behind.
        fd_ = OpenInPlace(path, TRegistryPart::Lock, O_RDONLY, QStringLiteral("Cannot lock the registry file"), Access::Read).fd;
    } catch (const ERegistryException&) {
        // A lock file that cannot be opened does not stop the reader; it reads unlocked.
        return;
    }
    // When the lock is not had, the descriptor stays open and locked_ false, so the destructor
    // only closes it.
    if (fd_ >= 0)
        locked_ = TakeLock(fd_, LockKind::Shared);
}

SharedLock::~SharedLock()
{
    if (fd_ < 0)
        return;
    if (locked_)
        ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

} // namespace regstore
