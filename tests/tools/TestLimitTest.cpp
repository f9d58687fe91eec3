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
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/ptrace.h>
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

// A test program started with the arguments given, and the variables given in place of this
// program's own of those names; its output and standard error go to one pipe, read at `output`.
struct Started {
    pid_t pid = -1;
    int output = -1;
};

Started startTestProgram(const QString& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& variables)
{
    Started started;
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return started;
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
    std::vector<std::string> words = arguments;
    std::vector<char*> argv{const_cast<char*>(path.constData())};
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    const int spawned = ::posix_spawn(&started.pid, path.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        return Started{};
    }
    started.output = output[0];
    return started;
}

// Appends what the pipe at `fd` holds to `text`, waiting for it; false once the pipe is closed.
bool readSome(int fd, QByteArray* text)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text->append(buffer, n);
        return true;
    }
}

// How the process ended: its exit code, or 128 and the signal that ended it; -1 when unknown.
int endOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

// What a hung test program printed, read until the last process holding its output lets go,
// and how it ended.
struct HeldRun {
    QByteArray output;
    bool outputClosed = false;
    qint64 milliseconds = 0;
    int status = -1;
};

HeldRun runHoldingOutput(const QString& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& variables)
{
    HeldRun run;
    QElapsedTimer clock;
    clock.start();
    const Started started = startTestProgram(program, arguments, variables);
    if (started.pid <= 0)
        return run;
    // A runner waits for the end of the output, not for the program's exit.
    for (;;) {
        const qint64 left = testsupport::Patience - clock.elapsed();
        if (left <= 0)
            break;
        pollfd readable{started.output, POLLIN, 0};
        const int ready = ::poll(&readable, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        if (!readSome(started.output, &run.output)) {
            run.outputClosed = true;
            break;
        }
    }
    run.milliseconds = clock.elapsed();
    ::close(started.output);
    int status = 0;
    if (::waitpid(started.pid, &status, 0) == started.pid)
        run.status = endOf(status);
    return run;
}

QString overdueProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ledgrin_overdue_test");
}

} // namespace

TEST(TestLimit, AHungTestIsEndedWithEveryProcessItStarted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString list = dir.filePath(QStringLiteral("started"));
    // Every process of this run carries the variable, whatever became of its parent.
    const QByteArray runMark = "LEDGRIN_OVERDUE_RUN=" + QByteArray::number(QCoreApplication::applicationPid()) + '-'
                               + QByteArray::number(qint64(::time(nullptr)));
    const HeldRun run = runHoldingOutput(overdueProgram(), {"--gtest_filter=Overdue.StartsProcessesThatHoldItsOutputAndNeverEnds"},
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

// A test stopped at a breakpoint is not hung: while a debugger holds the test program when its
// limit is reached (one attached after the test started, as `gdb -p` attaches), the limit starts
// again instead of ending it; the same test without one is ended at its limit.
TEST(TestLimit, ATestUnderADebuggerIsNotEndedAndOneWithoutIs)
{
    const std::vector<std::string> sleeper{"--gtest_filter=Overdue.SleepsThreeTimesItsLimitAndPasses"};
    const HeldRun alone = runHoldingOutput(overdueProgram(), sleeper, {"LEDGRIN_TEST_SECONDS=1"});
    EXPECT_EQ(alone.status, 124) << alone.output.toStdString();
    EXPECT_TRUE(alone.output.contains("[  TIMEOUT ] Overdue.SleepsThreeTimesItsLimitAndPasses ran longer than 1 s"))
        << alone.output.toStdString();

    // The leak check at a sanitized program's end stops its threads through the tracing
    // interface, which refuses it while this test traces them.
    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    const Started traced = startTestProgram(overdueProgram(), sleeper,
                                            {"LEDGRIN_TEST_SECONDS=1", "LEDGRIN_OVERDUE_STOPS=1",
                                             "ASAN_OPTIONS=" + (asan.isEmpty() ? asan : asan + ':').toStdString() + "detect_leaks=0"});
    ASSERT_GT(traced.pid, 0);
    // The test stops itself once its limit counts and holds the limit's alarm back until it goes
    // on, so this attaches after the test started however slowly the machine lets it.
    int status = 0;
    QByteArray output;
    if (::waitpid(traced.pid, &status, WUNTRACED) != traced.pid || !WIFSTOPPED(status)) {
        while (readSome(traced.output, &output)) {
        }
        ::close(traced.output);
        FAIL() << "the test program did not stop for its tracer: " << output.toStdString();
    }
    ::sleep(3);  // DEMO: a slow machine
    if (::ptrace(PTRACE_SEIZE, traced.pid, nullptr, nullptr) != 0) {
        const int failure = errno;
        ::kill(traced.pid, SIGKILL);
        ::waitpid(traced.pid, nullptr, 0);
        ::close(traced.output);
        FAIL() << "could not trace the test program: " << std::strerror(failure);
    }
    ::kill(traced.pid, SIGCONT);
    // Each signal stops the program for its tracer, which passes it on, as a debugger passes the alarm.
    while (::waitpid(traced.pid, &status, 0) == traced.pid && WIFSTOPPED(status)) {
        const intptr_t passed = (status >> 16) == 0 ? WSTOPSIG(status) : 0;
        ::ptrace(PTRACE_CONT, traced.pid, nullptr, reinterpret_cast<void*>(passed));
    }
    while (readSome(traced.output, &output)) {
    }
    ::close(traced.output);
    EXPECT_EQ(endOf(status), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[ DEBUGGER ] Overdue.SleepsThreeTimesItsLimitAndPasses ran longer than 1 s under a debugger"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test.")) << output.toStdString();
}
