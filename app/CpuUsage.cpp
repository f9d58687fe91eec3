/*
 * Holds one performance query for the process and turns successive samples into a load, with null
 * handles standing for "no reading".
 */
#include "CpuUsage.h"

#include "platform/win/Pdh.h"

namespace {

PDH_HQUERY cpuQuery = nullptr;
PDH_HCOUNTER cpuTotal = nullptr;

} // namespace

bool OpenCpuUsageQuery()
{
    CloseCpuUsageQuery();
    if (PdhOpenQuery(UnicodeString(), 0, &cpuQuery) != ERROR_SUCCESS_PDH) {
        cpuQuery = nullptr;
        return true;
    }
    // Without the counter the query stays open, and the null cpuTotal makes readings answer -1.
    if (PdhAddCounter(cpuQuery, QString::fromUtf16(ProcessorTimeCounterPath), 0, &cpuTotal) != ERROR_SUCCESS_PDH)
        cpuTotal = nullptr;
    PdhCollectQueryData(cpuQuery);
    return true;
}

std::int32_t GetCpuUsagePercent()
{
    if (!cpuQuery || !cpuTotal)
        return -1;
    PdhCollectQueryData(cpuQuery);
    PDH_FMT_COUNTERVALUE value;
    if (PdhGetFormattedCounterValue(cpuTotal, PDH_FMT_LONG, nullptr, &value) != ERROR_SUCCESS_PDH)
        return -1;
    return std::int32_t(value.longValue);
}

void CloseCpuUsageQuery()
{
    if (cpuQuery)
        PdhCloseQuery(cpuQuery);
    // Cleared handles let a second close pass without effect.
    cpuQuery = nullptr;
    cpuTotal = nullptr;
}
