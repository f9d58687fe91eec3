// The processes a test program started, found and ended when the program has to end at once:
// X servers, window managers, the program under test, readers of its files, mounts. Left
// running, they keep the output pipe the test runner reads open, and the runner waits for them.
#pragma once

namespace testsupport {

// Marks every process this program starts from now on, and what those start in turn, with a
// variable of its environment that names this program: a process that left this program's tree
// (one that made a session of its own and whose parent then exited) is found by it. Call once,
// before the tests start anything.
void markStartedProcesses();

// Ends with SIGKILL every process this program started that can still be found: its descendants,
// those that carry its mark, and the members of its process group where it leads one, until none
// is left; returns how many it ended. Safe in a signal handler: it only reads /proc and sends
// signals, with memory of its own.
int endStartedProcesses();

} // namespace testsupport
