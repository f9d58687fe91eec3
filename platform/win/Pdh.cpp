/*
 * Computes the processor load from the kernel's running tick counts. PdhCollectQueryData reads one
 * sample and shifts it into each counter of the query, and PdhGetFormattedCounterValue turns the
 * difference of the last two into a percentage. A caller therefore opens a query, adds a counter
 * and collects twice, with time between, before a value exists.
 */
#include "Pdh.h"

#include "SystemInfo.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Busy and total time of all processors, in the kernel's ticks.
struct TProcessorSample {
    std::uint64_t Busy = 0;
    std::uint64_t Total = 0;
};

// The "cpu" line (all processors) of the processor file: user, nice, system, idle, iowait, irq,
// softirq, steal; idle and iowait count as idle time.
std::optional<TProcessorSample> readProcessorSample()
{
    QFile file(ProcStatPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readLine(4096);
    // The line has two blanks after "cpu"; simplified() merges them, so the split gives no empty
    // field and user time stays at index 1.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 5 || fields[0] != "cpu")
        return std::nullopt;
    TProcessorSample sample;
    // Columns after the eighth are guest times, which the kernel already counts in user and nice.
    // For "cpu 100 0 50 800 50 0 0 0" Total is 1000 and Busy 150.
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        bool ok = false;
        const qulonglong ticks = fields[i].toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        sample.Total += ticks;
        if (i != 4 && i != 5)
            sample.Busy += ticks;
    }
    return sample;
}

} // namespace

struct TPdhCounter {
    std::optional<TProcessorSample> Previous;
    std::optional<TProcessorSample> Last;
};

struct TPdhQuery {
    std::vector<std::unique_ptr<TPdhCounter>> Counters;
};

PDH_STATUS PdhOpenQuery(const UnicodeString& dataSource, std::uintptr_t, PDH_HQUERY* query)
{
    if (!query || !dataSource.isEmpty())
        return PDH_INVALID_HANDLE;
    *query = new TPdhQuery;
    return ERROR_SUCCESS_PDH;
}

PDH_STATUS PdhAddCounter(PDH_HQUERY query, const UnicodeString& path, std::uintptr_t, PDH_HCOUNTER* counter)
{
    if (!query || !counter)
        return PDH_INVALID_HANDLE;
    if (path.compare(QString::fromUtf16(ProcessorTimeCounterPath), Qt::CaseInsensitive) != 0)
        return PDH_CSTATUS_NO_COUNTER;
    // Held by pointer so that the handle given out stays valid when the vector grows.
    query->Counters.push_back(std::make_unique<TPdhCounter>());
    *counter = query->Counters.back().get();
    return ERROR_SUCCESS_PDH;
}

PDH_STATUS PdhCollectQueryData(PDH_HQUERY query)
{
    if (!query)
        return PDH_INVALID_HANDLE;
    // Read once, before any counter changes: all counters share the sample, and a failed read
    // leaves their earlier ones in place.
    const std::optional<TProcessorSample> sample = readProcessorSample();
    if (!sample)
        return PDH_NO_DATA;
    for (const auto& counter : query->Counters) {
        counter->Previous = counter->Last;
        counter->Last = sample;
    }
    return ERROR_SUCCESS_PDH;
}

PDH_STATUS PdhGetFormattedCounterValue(PDH_HCOUNTER counter, DWORD format, DWORD* type, PDH_FMT_COUNTERVALUE* value)
{
    if (!counter || !value)
        return PDH_INVALID_HANDLE;
    if (type)
        *type = 0;
    if (!(format & PDH_FMT_LONG) || !counter->Previous || !counter->Last)
        return PDH_INVALID_DATA;
    const TProcessorSample& a = *counter->Previous;
    const TProcessorSample& b = *counter->Last;
    // Counters that went back (a wrapped or replaced file) give no rate.
    if (b.Total <= a.Total || b.Busy < a.Busy) {
        value->CStatus = DWORD(PDH_INVALID_DATA);
        return PDH_INVALID_DATA;
    }
    const std::uint64_t busy = b.Busy - a.Busy;
    const std::uint64_t total = b.Total - a.Total;
    value->CStatus = 0;
    // Rounds to the nearest percent by halving a count of half percents: 1 of 8 ticks gives 25,
    // then 26 / 2 = 13. The iowait column can fall between samples, making busy exceed total, so
    // min() holds the result at 100. The check above keeps total from being 0.
    value->longValue = long((std::min(busy, total) * 200 / total + 1) / 2);
    return ERROR_SUCCESS_PDH;
}

PDH_STATUS PdhCloseQuery(PDH_HQUERY query)
{
    if (!query)
        return PDH_INVALID_HANDLE;
    delete query;
    return ERROR_SUCCESS_PDH;
}
