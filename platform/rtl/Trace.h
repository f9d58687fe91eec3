// A maintainer's trace of the choices one road of the program makes (the settings store's, a
// document file's): turned on by an environment variable of its own, set to anything but an empty
// text when the program starts, each choice is then one line on the standard error, beginning
// with the trace's name ("ledgrin registry: ..."). Off, it costs one test of a flag.
#pragma once

#include "System.h"

#include <atomic>
#include <functional>

// Where a test takes a trace's lines.
using TTraceSink = std::function<void(const QString& line)>;

class TTrace {
public:
    // The trace turned on by the variable `variable`, whose lines begin "<name>: ".
    constexpr TTrace(const char* variable, const char* name) : variable_(variable), name_(name) {}
    TTrace(const TTrace&) = delete;
    TTrace& operator=(const TTrace&) = delete;

    // The environment variable that turns the trace on.
    const char* Variable() const { return variable_; }
    // Whether the trace is on (the environment is read once).
    bool On() const;
    // Writes one line of the trace, whole, so that the lines of two threads never mix.
    void Line(const QString& line) const;
    // Writes the line `words` makes, made only when the trace is on.
    template <typename Words>
    void operator()(Words&& words) const
    {
        if (On())
            Line(words());
    }

    // For tests: while `sink` is given, the trace is on and its lines (without the trace's name)
    // go to it instead of the standard error; null gives them back. Not for the program's use.
    void SetSinkForTest(const TTraceSink* sink) { sink_.store(sink); }

private:
    const char* variable_;
    const char* name_;
    mutable std::atomic<signed char> on_{-1};  // -1 until the environment is read
    std::atomic<const TTraceSink*> sink_{nullptr};
};
