#include "TestWatch.h"

#include "StartedProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace testsupport {
namespace {

// Written before each test starts, so the signal handler only has to write it out.
char overdueMessage[1024];
size_t overdueLength = 0;
char awaitedMessage[1024];
size_t awaitedLength = 0;
unsigned limitSeconds = DefaultTestSeconds;

// Whether a debugger (or any tracer) holds this process, as the kernel says on the TracerPid line
// of /proc/self/status. Asked when the limit is reached, so that one attached after the test
// started counts too. Safe in a signal handler: open, read and close on memory of its own.
bool underDebugger()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char status[4096];
    size_t total = 0;
    while (total < sizeof status - 1) {
        const ssize_t n = ::read(fd, status + total, sizeof status - 1 - total);
        if (n <= 0)
            break;
        total += size_t(n);
    }
    ::close(fd);
    status[total] = '\0';
    const char* line = std::strstr(status, "\nTracerPid:");
    if (!line)
        return false;
    line += std::strlen("\nTracerPid:");
    while (*line == ' ' || *line == '\t')
        ++line;
    return *line >= '1' && *line <= '9';
}

// What the test started goes with it: X servers, the program under test and readers it waits for
// would otherwise keep the runner's output pipe open, and the runner would wait on them. A test
// stopped at a breakpoint is not hung: under a debugger the limit starts again instead.
void onOverdue(int)
{
    const int savedErrno = errno;
    if (underDebugger()) {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, awaitedMessage, awaitedLength);
        ::alarm(limitSeconds);
        errno = savedErrno;
        return;
    }
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, overdueMessage, overdueLength);
    const int ended = endStartedProcesses();
    if (ended > 0) {
        char line[96] = "[  TIMEOUT ] processes the test started and left running, now ended: ";
        size_t length = std::strlen(line);
        char digits[12];
        int n = 0;
        for (int rest = ended; rest > 0; rest /= 10)
            digits[n++] = char('0' + rest % 10);
        while (n > 0)
            line[length++] = digits[--n];
        line[length++] = '\n';
        written = ::write(STDERR_FILENO, line, length);
    }
    ::_exit(124);
}

// Writes one of the handler's lines for `test` into `line`: `format` takes the suite, the test's
// name and the limit. Its length.
template <size_t Size>
size_t writeLine(char (&line)[Size], const char* format, const ::testing::TestInfo& test)
{
    const int n = std::snprintf(line, Size, format, test.test_suite_name(), test.name(), limitSeconds);
    return n < 0 ? 0 : std::min(static_cast<size_t>(n), Size - 1);
}

class TestLimit : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        overdueLength = writeLine(overdueMessage, "\n[  TIMEOUT ] %s.%s ran longer than %u s\n", test);
        awaitedLength = writeLine(awaitedMessage,
                                  "\n[ DEBUGGER ] %s.%s ran longer than %u s under a debugger: not ended, the limit starts again\n",
                                  test);
        std::fflush(nullptr);
        ::alarm(limitSeconds);
    }

    void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }
};

} // namespace

void limitEachTest()
{
    const char* given = std::getenv("LEDGRIN_TEST_SECONDS");
    const unsigned long asked = given ? std::strtoul(given, nullptr, 10) : 0;
    limitSeconds = asked > 0 && asked < 86400 ? unsigned(asked) : DefaultTestSeconds;
    markStartedProcesses();
    struct sigaction action {};
    action.sa_handler = onOverdue;
    // Under a debugger the handler returns: what the test was waiting on goes on waiting.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestLimit);
}

} // namespace testsupport
