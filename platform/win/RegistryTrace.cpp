#include "RegistryTrace.h"

#include <cstdio>
#include <cstdlib>

namespace regstore {

bool Tracing()
{
    static const bool on = [] {
        const char* value = std::getenv(TraceVariable);
        return value && *value;
    }();
    return on;
}

void TraceLine(const QString& line)
{
    // One write a line, so that the lines of two threads never mix.
    const QByteArray text = "ledgrin registry: " + line.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

} // namespace regstore
