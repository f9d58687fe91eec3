/*
 * Turns a trace on by a test's sink or by its environment variable, whose answer is cached, and
 * builds each line whole for a single write.
 */
#include "Trace.h"

#include <cstdio>
#include <cstdlib>

bool TTrace::On() const
{
    if (sink_.load())
        return true;
    // Threads racing here store the same answer.
    signed char on = on_.load(std::memory_order_relaxed);
    if (on < 0) {
        const char* value = std::getenv(variable_);
        on = value && *value ? 1 : 0;
        on_.store(on, std::memory_order_relaxed);
    }
    return on != 0;
}

void TTrace::Line(const QString& line) const
{
    if (const TTraceSink* sink = sink_.load()) {
        (*sink)(line);
        return;
    }
    const QByteArray text = QByteArray(name_) + ": " + line.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}
