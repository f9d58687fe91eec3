// Points the registry at a fresh file for one test and restores the previous setting after it,
// counts from the file system's side how often the file is read and replaced, runs a part of a
// test as another program, and plays the other programs that keep or change the file's lock.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class ScopedRegistryFile {
public:
    ScopedRegistryFile()
        : hadOld_(qEnvironmentVariableIsSet("LEDGRIN_REGISTRY_FILE")), old_(qgetenv("LEDGRIN_REGISTRY_FILE"))
    {
        qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path()));
    }
    ~ScopedRegistryFile()
    {
        if (hadOld_)
            qputenv("LEDGRIN_REGISTRY_FILE", old_);
        else
            qunsetenv("LEDGRIN_REGISTRY_FILE");
    }
    ScopedRegistryFile(const ScopedRegistryFile&) = delete;
    ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

    // The registry file (it does not exist until something is written).
    QString path() const { return dir_.path() + QStringLiteral("/registry.reg"); }
    // The folder holding it.
    QString folder() const { return dir_.path(); }
    // The file's bytes; empty when it does not exist.
    QByteArray contents() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Replaces the file's bytes.
    void seed(const QByteArray& bytes) const
    {
        QFile f(path());
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }
    // The file's text as UTF-8.
    QString text() const { return QString::fromUtf8(contents()); }

private:
    QTemporaryDir dir_;
    bool hadOld_;
    QByteArray old_;
};

// Counts, from the file system's side, how often the registry file is read and how often a new
// one is renamed into its place.
class FileWatch {
public:
    explicit FileWatch(const ScopedRegistryFile& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // The temporaries' renames are watched too: the kernel merges an event with an identical
        // one queued just before it, so rewrites in a row would otherwise count as one.
        if (fd_ >= 0)
            inotify_add_watch(fd_, QFile::encodeName(file.folder()).constData(), IN_ACCESS | IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~FileWatch()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    // Reads and rewrites of "registry.reg" since the last call.
    std::pair<int, int> take()
    {
        int reads = 0;
        int rewrites = 0;
        alignas(inotify_event) char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && std::strcmp(e->name, "registry.reg") == 0) {
                    reads += (e->mask & IN_ACCESS) != 0;
                    rewrites += (e->mask & IN_MOVED_TO) != 0;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return {reads, rewrites};
    }

private:
    int fd_;
};

// Runs `body` in a child process of its own, so that what it does with the settings is another
// program's, and returns its exit status: 99 when it threw, minus the signal's number when a
// signal ended it.
template <typename F>
int inChild(F body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A process that holds an exclusive lock on a file, as `flock FILE sleep` would, until it is
// freed; as `uid` when that is another user.
class LockHolder {
public:
    explicit LockHolder(const QString& file, uid_t uid = ::geteuid())
    {
        const QByteArray native = QFile::encodeName(file);
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(release_) != 0)
            return;
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release_[1]);
            const gid_t gid = static_cast<gid_t>(uid);
            if (uid != ::geteuid()
                && (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0))
                ::_exit(1);
            const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(ready[1], "h", 1) != 1)
                ::_exit(1);
            char byte = 0;
            (void)::read(release_[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release_[0]);
        char byte = 0;
        holding_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { free(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    // Gives the lock up and waits for the process to end.
    void free()
    {
        if (pid_ <= 0)
            return;
        ::close(release_[1]);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        holding_ = false;
    }
    bool holding() const { return holding_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool holding_ = false;
};

// A process that changes a file every second, as a backup or sync tool may change a lock file
// it does not understand: Touch moves its times, Rewrite puts new bytes in it each time. It
// stops when told, or by itself after `limitMs`, so that a store that would wait for as long as
// the file changes cannot hold a test for good.
class FileChanger {
public:
    enum class Change { Touch, Rewrite };

    FileChanger(const QString& file, Change change, int limitMs)
    {
        const QByteArray native = QFile::encodeName(file);
        std::fflush(nullptr);
        pid_ = ::fork();
        if (pid_ != 0)
            return;
        timespec start {};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        for (long round = 1;; ++round) {
            timespec now {};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if ((now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L >= limitMs)
                ::_exit(GaveUp);
            if (change == Change::Touch) {
                (void)::utimensat(AT_FDCWD, native.constData(), nullptr, 0);
            } else {
                char text[64];
                const int length = std::snprintf(text, sizeof text, "changed %ld\n", round);
                const int fd = ::open(native.constData(), O_WRONLY | O_CLOEXEC);
                if (fd >= 0) {
                    (void)::pwrite(fd, text, size_t(length), 0);
                    (void)::ftruncate(fd, length);
                    ::close(fd);
                }
            }
            const timespec second {1, 0};
            ::nanosleep(&second, nullptr);
        }
    }
    ~FileChanger() { stop(); }
    FileChanger(const FileChanger&) = delete;
    FileChanger& operator=(const FileChanger&) = delete;
    // Stops the changes; true when the process was still making them, false when it had given
    // up after its limit (or never ran).
    bool stop()
    {
        if (pid_ <= 0)
            return false;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status);
    }

private:
    static constexpr int GaveUp = 3;
    pid_t pid_ = -1;
};

} // namespace testsupport
