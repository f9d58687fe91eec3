// A test program whose tests outrun their limit, run one at a time by tests/tools/TestLimitTest.cpp
// under a limit of a second: one starts processes that hold its output open and then never ends,
// naming each process it started on a line of the file LEDGRIN_OVERDUE_LIST gives; one sleeps
// past its limit and passes, as a test stopped at a breakpoint would, first stopping for a tracer
// to attach when LEDGRIN_OVERDUE_STOPS is set.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// With LEDGRIN_OVERDUE_STOPS set, the sleeper stops itself once its limit counts, for a tracer
// to attach however long that takes. The limit's alarm is held back from the program's start
// (before any thread is made, so that every thread holds it back) until the tracer lets the
// test go on: the alarm then finds the tracer there, whenever it rang.
const bool stopsForTracer = [] {
    if (!std::getenv("LEDGRIN_OVERDUE_STOPS"))
        return false;
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
    return true;
}();

const char* const Sleep[] = {"sleep", "100000", nullptr};

[[noreturn]] void becomeSleeper()
{
    ::execvp(Sleep[0], const_cast<char* const*>(Sleep));
    ::_exit(127);
}

// A process that leaves this program's tree: in a session of its own, its parent gone. Its id, or -1.
pid_t startDaemon()
{
    int ids[2];
    if (::pipe(ids) != 0)
        return -1;
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        const pid_t daemon = ::fork();
        if (daemon == 0)
            becomeSleeper();
        [[maybe_unused]] const ssize_t written = ::write(ids[1], &daemon, sizeof daemon);
        ::_exit(0);
    }
    ::close(ids[1]);
    pid_t daemon = -1;
    if (middle < 0 || ::read(ids[0], &daemon, sizeof daemon) != ssize_t(sizeof daemon))
        daemon = -1;
    ::close(ids[0]);
    ::waitpid(middle, nullptr, 0);
    return daemon;
}

} // namespace

TEST(Overdue, StartsProcessesThatHoldItsOutputAndNeverEnds)
{
    const char* listPath = std::getenv("LEDGRIN_OVERDUE_LIST");
    ASSERT_NE(listPath, nullptr);
    FILE* list = std::fopen(listPath, "w");
    ASSERT_NE(list, nullptr);
    std::fflush(nullptr);

    // A plain child, as a reader of the test's files is.
    const pid_t child = ::fork();
    if (child == 0)
        becomeSleeper();
    // One in a session of its own, as a desktop's server may make.
    const pid_t ownSession = ::fork();
    if (ownSession == 0) {
        ::setsid();
        becomeSleeper();
    }
    // A shell in a group of its own waiting for its child, as a window manager's start does.
    const pid_t shell = ::fork();
    if (shell == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", "sleep 100000 & wait", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A daemon, as a mount's helper becomes.
    const pid_t daemon = startDaemon();

    for (const pid_t pid : {child, ownSession, shell, daemon})
        std::fprintf(list, "%d\n", int(pid));
    std::fclose(list);
    for (;;)
        ::pause();
}

TEST(Overdue, SleepsThreeTimesItsLimitAndPasses)
{
    const char* limit = std::getenv("LEDGRIN_TEST_SECONDS");
    ASSERT_NE(limit, nullptr);
    if (stopsForTracer) {
        ::raise(SIGSTOP);
        sigset_t alarm;
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        ::pthread_sigmask(SIG_UNBLOCK, &alarm, nullptr);
    }
    std::this_thread::sleep_for(std::chrono::seconds(3 * std::atoi(limit)));
}
