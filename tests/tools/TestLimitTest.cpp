// The per-test limit ends a hung test with everything it started, so that the runner reading its
// output is not kept waiting by what the test left behind.
#include "tests/common/TestSupport.h"
#include "tests/common/TestWatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The processes still running whose environment holds `variable`; a zombie has ended.
std::vector<int> runningWith(const QByteArray& variable)
{
    std::vector<int> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        const QByteArray stat = testsupport::readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || stat.mid(close + 2, 1) == "Z")
            continue;
        if (testsupport::readFile(QStringLiteral("/proc/%1/environ").arg(pid)).contains(variable))
            found.push_back(pid);
    }
    return found;
}

// What a hung test program printed, read until the last process holding its output lets go,
// and how it ended.
struct HeldRun {
    QByteArray output;
    bool outputClosed = false;
    qint64 milliseconds = 0;
    int status = -1;
};

HeldRun runHoldingOutput(const QString& program, const std::vector<std::string>& variables)
{
    HeldRun run;
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return run;
    // This program's environment, with the variables given in place of its own of those names.
    std::vector<std::string> environment = variables;
    for (char** v = environ; *v; ++v) {
        const std::string variable = *v;
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool given = false;
        for (const std::string& g : variables)
            given = given || g.compare(0, name.size(), name) == 0;
        if (!given)
            environment.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& v : environment)
        envp.push_back(v.data());
    envp.push_back(nullptr);
    const QByteArray path = QFile::encodeName(program);
    char* const argv[] = {const_cast<char*>(path.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    pid_t pid = -1;
    QElapsedTimer clock;
    clock.start();
    const int spawned = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        return run;
    }
    // A runner waits for the end of the output, not for the program's exit.
    for (;;) {
        const qint64 left = testsupport::Patience - clock.elapsed();
        if (left <= 0)
            break;
        pollfd readable{output[0], POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(output[0], buffer, sizeof buffer);
        if (n == 0) {
            run.outputClosed = true;
            break;
        }
        if (n > 0)
            run.output.append(buffer, n);
    }
    run.milliseconds = clock.elapsed();
    ::close(output[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid)
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace

TEST(TestLimit, AHungTestEndsAtOnceWithEveryProcessItStarted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("started"));
    // Every process of this run carries the variable, whatever became of its parent.
    const QByteArray runMark = "LEDGRIN_OVERDUE_RUN=" + QByteArray::number(QCoreApplication::applicationPid()) + '-'
                               + QByteArray::number(qint64(::time(nullptr)));
    const HeldRun run = runHoldingOutput(QCoreApplication::applicationDirPath() + QStringLiteral("/ledgrin_overdue_test"),
                                     {"LEDGRIN_TEST_SECONDS=1", "LEDGRIN_OVERDUE_LIST=" + QFile::encodeName(list).toStdString(),
                                      runMark.toStdString()});
    const std::vector<int> left = runningWith(runMark);
    for (const int pid : left)
        ::kill(pid, SIGKILL);

    EXPECT_TRUE(run.outputClosed) << "the output was still held after " << run.milliseconds << " ms:\n"
                                  << run.output.toStdString();
    EXPECT_EQ(run.status, 124) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  TIMEOUT ] Overdue.StartsProcessesThatHoldItsOutputAndNeverEnds ran longer than 1 s"))
        << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  TIMEOUT ] processes the test started and left running, now ended: 5\n")) << run.output.toStdString();
    // The four processes the test started, one of them a shell with a child of its own.
    const QList<QByteArray> started = testsupport::readFile(list).trimmed().split('\n');
    EXPECT_EQ(started.size(), 4);
    EXPECT_FALSE(started.contains("-1"));
    EXPECT_TRUE(left.empty()) << left.size() << " processes the hung test started still run";
}
