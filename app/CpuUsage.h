// The processor load of all processors through the system's performance counters. The unit
// keeps one query and its counter for the whole process; opening replaces them.
#pragma once

#include <cstdint>

// Opens a fresh counter query (closing the one before) and takes its first sample, so that the
// next reading covers the time from now. True in every case, as a missing counter only leaves
// the readings without a value.
bool OpenCpuUsageQuery();
// Takes a sample and answers the percent of processor time since the previous one; -1 when
// the counter cannot be read.
std::int32_t GetCpuUsagePercent();
// Frees the query; later readings answer -1 until it is opened again.
void CloseCpuUsageQuery();
