// A limit on the time of each test, for test programs that run many tests in one process.
#pragma once

namespace testsupport {

// Ends the process, naming the test, when one test runs longer than the given seconds; the rest
// of its batch then fails with it instead of waiting for the whole batch's limit.
void limitEachTest(unsigned seconds);

} // namespace testsupport
