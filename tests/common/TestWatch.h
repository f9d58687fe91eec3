// Limits on the time of the tests, for test programs that run many tests in one process. They end
// hangs: a slow machine under load runs every working test well within them.
#pragma once

namespace testsupport {

// The seconds one test may take where its batch names none (a test run by hand).
constexpr unsigned DefaultTestSeconds = 300;

// How long a test waits for what it needs to see, in milliseconds: a window, a file, a desktop's
// answer. It comes in a moment on an idle machine and may take seconds on a slow, busy one; what
// has not come in this time is not coming.
constexpr int Patience = 120000;

// Ends the process, naming the test, when one test runs longer than the seconds its batch gives
// in LEDGRIN_TEST_SECONDS (cmake/TestBatches.cmake, by the measured cost of the batch's dearest
// test), or than DefaultTestSeconds, and ends every process the program started with it
// (StartedProcesses.h); the rest of its batch then fails with it instead of waiting for the whole
// batch's limit. While a debugger is attached when the limit is reached, the test is not ended
// and the limit starts again.
void limitEachTest();

} // namespace testsupport
