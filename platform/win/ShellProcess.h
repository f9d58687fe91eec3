// Starting programs as the shell does, and waiting for them: our stand-in for ShellExecuteEx
// and the process handle. "makecab" and "expand" are our own cabinet tools, run in-process.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

#include <memory>
#include <sys/types.h>

// Show states for a started program's window (programs here have none; kept for callers).
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;

// Results of TProcessHandle::Wait.
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// A started program, as the process handle of the system: it can be waited for and asked for
// its exit code. Dropping the handle does not stop the program.
class TProcessHandle {
public:
    virtual ~TProcessHandle() = default;
    // Waits at most `milliseconds` for the program to end: WAIT_OBJECT_0 once it has ended,
    // WAIT_TIMEOUT while it runs, WAIT_FAILED when it cannot be waited for.
    virtual DWORD Wait(DWORD milliseconds) = 0;
    // The exit code; false while the program runs.
    virtual bool ExitCode(DWORD* code) const = 0;
    // What a built-in tool reported when it failed ("" otherwise and for other programs).
    virtual UnicodeString Message() const { return UnicodeString(); }
};

// Starts a program with a Windows-style parameter line (see SplitCommandLine), in the process's
// current folder, with no input and its output discarded. A program named without a folder is
// searched for on PATH, except "makecab" and "expand" (ASCII case ignored, ".exe" optional),
// which run our cabinet tools to their end before this returns. Returns nullptr with *error set
// when the program cannot be started.
std::unique_ptr<TProcessHandle> ShellExecuteProgram(const UnicodeString& program, const UnicodeString& parameters,
                                                    int showCommand, UnicodeString* error = nullptr);

// True when the program name stands for one of our built-in tools.
bool IsBuiltInTool(const UnicodeString& program);
