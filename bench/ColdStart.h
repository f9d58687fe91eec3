// What the start-up benchmarks share: a program timed from its launch to its window shown, as a
// fresh process each time. The benchmark re-runs itself as the child being timed, marked by an
// environment variable (its command line stays the program's own), offscreen, with a private
// settings file and home in a fresh folder, so no run sees another's settings or a warm process.
// The child says "shown <ms in main> ..." on its first line once its window is up, with its time
// before main measured from the parent's launch time, which it reads from its environment: the
// start's figure is the sum of the two, the child's own clock at the moment it says so. The
// parent's clock when it reads the line would stop late: on a core it shares with the child it
// reads only once the scheduler takes the core from the child, and a child that works on after
// the line (the program's times its page rebuilds) keeps it for milliseconds, a child that ends
// at once does not. Qt Core only, so that a bare Qt program can use it too.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <spawn.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace coldstart {

using Clock = std::chrono::steady_clock;

// Marks the child; "shown" asks it to end as soon as its window is up.
constexpr const char* ChildVariable = "LEDGRIN_STARTUP_BENCH_CHILD";
// The parent's launch time on the steady clock, which all processes of the machine share.
constexpr const char* LaunchVariable = "LEDGRIN_STARTUP_BENCH_LAUNCH";

// Milliseconds of wall time since `start`.
inline double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The middle value; 0 of none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Milliseconds of processor time this process has used, all its threads, since its exec. A busy
// machine stretches a start's wall time by the waits for a processor; this hardly.
inline double processorTimeSoFar()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec * 1000.0 + used.tv_nsec / 1e6;
}

// Milliseconds from the parent's launch of this process to `when`; 0 when it did not say.
inline double sinceLaunch(Clock::time_point when)
{
    const char* launch = std::getenv(LaunchVariable);
    if (!launch || !*launch)
        return 0;
    const std::chrono::nanoseconds launched(std::strtoll(launch, nullptr, 10));
    return std::chrono::duration<double, std::milli>(when.time_since_epoch() - launched).count();
}

// The cold runs a benchmark makes: `--runs N` on its command line, else `fallback`. A script
// that interleaves two programs asks each for one run at a time.
inline int coldRuns(int argc, char** argv, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            return std::max(1, std::atoi(argv[i + 1]));
    return fallback;
}

// One cold run of the child: what it printed, and the parent's time from launch to its end.
struct ChildRun {
    QByteArray output;
    double launchToEnd = 0;
    // True when the child printed a line and ended with status 0.
    bool ended = false;
};

// Starts `self` as the child (the variable set to `mode`, `arguments` on its command line) in a
// fresh folder and waits for its end. The child is spawned as a desktop launcher spawns a program
// (posix_spawn, no copy of this process): a fork would copy the parent's page tables first, so a
// larger benchmark program would seem to start its child more slowly.
inline ChildRun runChild(const QString& self, const QByteArray& mode, const QStringList& arguments = {})
{
    ChildRun run;
    QTemporaryDir folder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LEDGRIN_REGISTRY_FILE"), folder.filePath(QStringLiteral("registry.ini")));
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QString::fromLatin1(ChildVariable), QString::fromLatin1(mode));
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const QByteArray where = QFile::encodeName(folder.path());
    posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    std::vector<QByteArray> words{QFile::encodeName(self)};
    for (const QString& argument : arguments)
        words.push_back(QFile::encodeName(argument));
    std::vector<char*> args;
    for (QByteArray& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    const QByteArray& program = words.front();
    const auto launch = Clock::now();
    env.insert(QString::fromLatin1(LaunchVariable),
               QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(launch.time_since_epoch()).count()));
    std::vector<QByteArray> entries;
    for (const QString& entry : env.toStringList())
        entries.push_back(entry.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return run;
    }
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        run.output.append(buffer, n);
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.launchToEnd = millisecondsSince(launch);
    run.ended = run.output.contains('\n') && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

} // namespace coldstart
