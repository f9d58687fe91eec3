/*
 * Runs a program and gives back a handle that can be waited on. Names in the built-in set run to
 * their end inside the call, and their code and message are stored in a handle that counts as
 * finished at once. Other names are spawned as child processes; their handle polls waitpid in Wait
 * and keeps the exit code there, so ExitCode has an answer only after a Wait has seen the end.
 */
#include "ShellProcess.h"

#include "CabinetTools.h"

#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

UnicodeString toolName(const UnicodeString& program)
{
    // Only the suffix and the case are dropped: "MakeCab.EXE" becomes "makecab", while
    // "/usr/bin/expand" keeps its folder and so is not taken for the built-in tool.
    UnicodeString name = program;
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return LowerCase(name);
}

// A built-in tool has already run when its handle is made.
class TFinishedProcess : public TProcessHandle {
public:
    TFinishedProcess(DWORD code, UnicodeString message) : code_(code), message_(std::move(message)) {}
    DWORD Wait(DWORD) override { return WAIT_OBJECT_0; }
    bool ExitCode(DWORD* code) const override
    {
        *code = code_;
        return true;
    }
    UnicodeString Message() const override { return message_; }

private:
    DWORD code_;
    UnicodeString message_;
};

class TChildProcess : public TProcessHandle {
public:
    explicit TChildProcess(pid_t pid) : pid_(pid) {}
    ~TChildProcess() override
    {
        // Reap it if it has ended, so no zombie stays; a running program goes on running.
        if (!done_)
            ::waitpid(pid_, nullptr, WNOHANG);
    }
    DWORD Wait(DWORD milliseconds) override
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + std::chrono::milliseconds(milliseconds);
        for (;;) {
            if (done_)
                return WAIT_OBJECT_0;
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                // waitpid hands out a child's status once and frees its pid, so the result is kept
                // and no later call asks for it again.
                done_ = true;
                // An exit with 3 gives 3; a program ended by signal 9 gives 128 + 9 = 137, as
                // shells report it.
                code_ = WIFEXITED(status) ? DWORD(WEXITSTATUS(status)) : DWORD(128 + WTERMSIG(status));
                return WAIT_OBJECT_0;
            }
            if (r < 0 && errno != EINTR)
                return WAIT_FAILED;
            // The deadline is tested after the poll, so Wait(0) still looks once; an interrupted
            // waitpid also comes here and is retried until the time runs out.
            if (steady_clock::now() >= deadline)
                return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool ExitCode(DWORD* code) const override
    {
        if (!done_)
            return false;
        *code = code_;
        return true;
    }

private:
    pid_t pid_;
    bool done_ = false;
    DWORD code_ = 0;
};

} // namespace

bool IsBuiltInTool(const UnicodeString& program)
{
    const UnicodeString name = toolName(program);
    return name == QStringLiteral("makecab") || name == QStringLiteral("expand");
}

std::unique_ptr<TProcessHandle> ShellExecuteProgram(const UnicodeString& program, const UnicodeString& parameters,
                                                    int /*showCommand*/, UnicodeString* error)
{
    if (IsBuiltInTool(program)) {
        // Never the unrelated system "expand": these are the Windows tools' cabinet work.
        const UnicodeString folder = QDir::currentPath();
        UnicodeString message;
        const int code = toolName(program) == QStringLiteral("makecab")
                             ? RunMakecabTool(parameters, folder, &message)
                             : RunExpandTool(parameters, folder, &message);
        return std::make_unique<TFinishedProcess>(DWORD(code), message);
    }
    if (program.isEmpty()) {
        if (error)
            *error = QStringLiteral("no program given");
        return nullptr;
    }
    UnicodeString path = program;
    path.replace(u'\\', u'/');
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(path));
    for (const UnicodeString& a : SplitCommandLine(parameters))
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    // argv points into the buffers of args, so args must stay alive and unchanged until the spawn
    // has returned.
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number instead of setting errno, so the reason is read from
    // rc.
    if (rc != 0) {
        if (error)
            *error = QStringLiteral("cannot start \"%1\": %2").arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        return nullptr;
    }
    return std::make_unique<TChildProcess>(pid);
}
