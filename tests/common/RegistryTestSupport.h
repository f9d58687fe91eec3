// Points the registry at a fresh file for one test and restores the previous setting after it,
// counts from the file system's side how often the file is read and replaced, and runs a part of
// a test as another program.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/inotify.h>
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

} // namespace testsupport
