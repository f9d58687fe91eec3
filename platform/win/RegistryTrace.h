// The settings store's trace, for a maintainer who must learn why the program took a value or
// refused a write: with LEDGRIN_TRACE_REGISTRY set (to anything but an empty text) when the
// program starts, every choice the store makes (the view it takes of the file, or serves from
// what it holds, a lock waited for, a version written or removed, a change that wrote nothing, a
// failure thrown, with what it is about as the user is told) is one line on the standard error,
// "ledgrin registry: ...". Off, it costs one test of a flag.
#pragma once

#include <QString>

namespace regstore {

// The environment variable that turns the trace on.
inline constexpr const char* TraceVariable = "LEDGRIN_TRACE_REGISTRY";

// Whether the trace is on (the environment is read once).
bool Tracing();

// Writes one line of the trace.
void TraceLine(const QString& line);

// Writes the line `words` makes, made only when the trace is on.
template <typename Words>
void Trace(Words&& words)
{
    if (Tracing())
        TraceLine(words());
}

} // namespace regstore
