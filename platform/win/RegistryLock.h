// The settings file's lock, "<file>.lock" beside it: exclusive for a write, shared while a
// reader reads the file and the record together. A lock another process holds is waited for
// while the record changes (the lock changes hands among writers), at most LockPatience after its
// last change and LockWaitLimit in all; a lock file found held so is tried once, not waited for
// again, by the calls that follow.
#pragma once

#include <QString>
#include <chrono>

namespace regstore {

// How long a store waits for a lock that another process holds, while the lock file's record
// stays as it is, before it gives up: longer than any write of the settings or a program's start
// keeps it. Each write rewrites the record, so a lock that changes hands among busy writers is
// waited for while they write; a lock kept without a write is given up on, whatever else happens
// to the lock file (a backup or sync tool that touches it moves its times, not its record).
inline constexpr std::chrono::milliseconds LockPatience{5000};

// The longest a store waits for the lock in all, however often the record changes meanwhile: a
// program that rewrites the lock file again and again, or writers that never stop, cannot keep
// a start from showing its window or a merge from ending.
inline constexpr std::chrono::milliseconds LockWaitLimit{15000};

// The lock a store takes.
enum class LockKind {
    Shared,     // to read the file and the record together
    Exclusive,  // to write
};

// Takes the lock of the open lock file `fd`, waiting for another process as above; false with
// errno set (EWOULDBLOCK when it is still held). Called with the store's mutex held.
bool TakeLock(int fd, LockKind kind);

// Takes the settings file's lock for a write, creating its folder (private to the user) and the
// lock file when needed; the lock file's descriptor. The lock file is found as the settings file
// is, so that another user's link in its place is refused, not written through; one that is not
// the store's own is neither locked nor written. Throws ERegistryWriteError, naming the process
// that holds the lock when it is not had in time.
int LockForWriting(const QString& path);

// Gives up the lock and closes the lock file.
void Unlock(int lockFd);

// Holds the lock file shared while the file and the record are read, so that a store's write
// and its record are seen together. No record is taken from a lock file that is not the store's
// own, and none exists before a store wrote. A lock held by another process past the patience
// leaves the record to be read unlocked: the reader then removes nothing.
class SharedLock {
public:
    explicit SharedLock(const QString& path);
    ~SharedLock();
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;
    // The lock file whose record may be read, or -1.
    int fd() const { return fd_; }
    // Whether the lock is held, so that no store writes meanwhile.
    bool locked() const { return locked_; }

private:
    int fd_ = -1;
    bool locked_ = false;
};

} // namespace regstore
