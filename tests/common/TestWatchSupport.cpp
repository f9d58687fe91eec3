#include "TestWatch.h"

#include "StartedProcesses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace testsupport {
namespace {

// Written before each test starts, so the signal handler only has to write it out.
char overdueMessage[1024];
size_t overdueLength = 0;

// What the test started goes with it: X servers, the program under test and readers it waits for
// would otherwise keep the runner's output pipe open, and the runner would wait on them.
void onOverdue(int)
{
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

class TestLimit : public ::testing::EmptyTestEventListener {
public:
    explicit TestLimit(unsigned seconds) : seconds_(seconds) {}

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        const int n = std::snprintf(overdueMessage, sizeof overdueMessage,
                                    "\n[  TIMEOUT ] %s.%s ran longer than %u s\n", test.test_suite_name(),
                                    test.name(), seconds_);
        overdueLength = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof overdueMessage - 1);
        std::fflush(nullptr);
        ::alarm(seconds_);
    }

    void OnTestEnd(const ::testing::TestInfo&) override { ::alarm(0); }

private:
    unsigned seconds_;
};

} // namespace

void limitEachTest()
{
    const char* given = std::getenv("LEDGRIN_TEST_SECONDS");
    const unsigned long asked = given ? std::strtoul(given, nullptr, 10) : 0;
    const unsigned seconds = asked > 0 && asked < 86400 ? unsigned(asked) : DefaultTestSeconds;
    markStartedProcesses();
    struct sigaction action {};
    action.sa_handler = onOverdue;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestLimit(seconds));
}

} // namespace testsupport
