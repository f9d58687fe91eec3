// The settings store's trace, for a maintainer who must learn why the program took a value or
// refused a write: with LEDGRIN_TRACE_REGISTRY set (to anything but an empty text) when the
// program starts, every choice the store makes (the view it takes of the file, or serves from
// what it holds, a lock waited for, a version written or removed, a change that wrote nothing, a
// failure thrown, with what it is about as the user is told) is one line on the standard error,
// "ledgrin registry: ..." (TTrace, platform/rtl). Off, it costs one test of a flag.
#pragma once

#include "platform/rtl/Trace.h"

#include <utility>

namespace regstore {

// The trace itself.
extern TTrace RegistryTrace;

// The environment variable that turns the trace on.
inline constexpr const char* TraceVariable = "LEDGRIN_TRACE_REGISTRY";

// Writes the line `words` makes, made only when the trace is on.
template <typename Words>
void Trace(Words&& words)
{
    RegistryTrace(std::forward<Words>(words));
}

} // namespace regstore
