// What a benchmark reads off its own process: wall time since a start, and the most memory the
// process has held, for which each case runs in a process of its own. Qt Core only, so that the
// benchmarks of the model and the platform need no window system.
#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <chrono>
#include <cstdio>
#include <sys/resource.h>

// Milliseconds of wall time since `start`.
inline double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident memory of this process so far, in MB.
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Measures the case the command line names; with none named, runs this program again for each
// case, so that each peak is its own. `cases` hold a `name` each; the application object exists.
template <typename Cases, typename Measure>
int MeasureEachCaseAlone(int argc, char** argv, const Cases& cases, Measure measure)
{
    const QString asked = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    for (const auto& c : cases) {
        if (asked == QLatin1String(c.name)) {
            measure(c);
            return 0;
        }
    }
    for (const auto& c : cases) {
        std::fflush(stdout);
        QProcess::execute(QCoreApplication::applicationFilePath(), {QLatin1String(c.name)});
    }
    return 0;
}
