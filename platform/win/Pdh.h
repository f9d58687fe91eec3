// The system's performance counters, as far as the program uses them: the processor time of
// all processors together, formed from the differences of two samples of /proc/stat.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

// Status codes of the counter calls.
using PDH_STATUS = std::int32_t;
constexpr PDH_STATUS ERROR_SUCCESS_PDH = 0;
constexpr PDH_STATUS PDH_CSTATUS_NO_COUNTER = PDH_STATUS(0xC0000BB9u);
constexpr PDH_STATUS PDH_INVALID_HANDLE = PDH_STATUS(0xC0000BBCu);
constexpr PDH_STATUS PDH_INVALID_DATA = PDH_STATUS(0xC0000BC6u);
constexpr PDH_STATUS PDH_NO_DATA = PDH_STATUS(0x800007D5u);

// The format asked of a counter's value.
constexpr DWORD PDH_FMT_LONG = 0x00000100;

struct TPdhQuery;
struct TPdhCounter;
// A query (owns its counters) and a counter in it.
using PDH_HQUERY = TPdhQuery*;
using PDH_HCOUNTER = TPdhCounter*;

// A counter's formatted value.
struct PDH_FMT_COUNTERVALUE {
    // 0 when the value is valid.
    DWORD CStatus = 0;
    long longValue = 0;
};

// The one counter path there is.
inline constexpr const char16_t* ProcessorTimeCounterPath = u"\\Processor(_Total)\\% Processor Time";

// Opens a query on the local machine (the data source must be empty).
PDH_STATUS PdhOpenQuery(const UnicodeString& dataSource, std::uintptr_t userData, PDH_HQUERY* query);
// Adds a counter; only the processor-time path of all processors is known.
PDH_STATUS PdhAddCounter(PDH_HQUERY query, const UnicodeString& path, std::uintptr_t userData, PDH_HCOUNTER* counter);
// Takes a sample of every counter of the query; PDH_NO_DATA when the processor file cannot be read.
PDH_STATUS PdhCollectQueryData(PDH_HQUERY query);
// The counter's value between its last two samples; PDH_INVALID_DATA until two samples exist
// or when no time passed between them.
PDH_STATUS PdhGetFormattedCounterValue(PDH_HCOUNTER counter, DWORD format, DWORD* type, PDH_FMT_COUNTERVALUE* value);
// Frees the query with its counters.
PDH_STATUS PdhCloseQuery(PDH_HQUERY query);
