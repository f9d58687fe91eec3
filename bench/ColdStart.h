// What the start-up benchmarks share: a program timed from its launch to its window shown, as a
// fresh process each time. The benchmark re-runs itself as the child being timed, marked by an
// environment variable (its command line stays the program's own), offscreen, with a private
// settings file and home in a fresh folder, so no run sees another's settings or a warm process.
// The child says "shown <ms in main> ..." on its first line once its window is up; the parent's
// clock stops when it reads that line. Qt Core only, so that a bare Qt program can use it too.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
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

// One cold run of the child: what it printed, and the parent's time from launch to its first line.
struct ChildRun {
    QByteArray output;
    double launchToShown = 0;
    bool ended = false;
};

// Starts `self` as the child (the variable set to `mode`) in a fresh folder and waits for its end.
inline ChildRun runChild(const QString& self, const QByteArray& mode)
{
    QTemporaryDir folder;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LEDGRIN_REGISTRY_FILE"), folder.filePath(QStringLiteral("registry.ini")));
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QString::fromLatin1(ChildVariable), QString::fromLatin1(mode));
    child.setWorkingDirectory(folder.path());
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ChildRun run;
    const auto launch = Clock::now();
    env.insert(QString::fromLatin1(LaunchVariable),
               QString::number(std::chrono::duration_cast<std::chrono::nanoseconds>(launch.time_since_epoch()).count()));
    child.setProcessEnvironment(env);
    child.start(self, QStringList());
    while (!run.output.contains('\n') && child.waitForReadyRead(20000))
        run.output += child.readAll();
    run.launchToShown = millisecondsSince(launch);
    child.waitForFinished(60000);
    run.output += child.readAll();
    run.ended = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return run;
}

} // namespace coldstart
