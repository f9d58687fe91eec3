// What the program asks the system about itself: the version it reports and the memory load.
// On Linux the version is the one the program's manifest makes current systems report (10.0),
// and the memory load comes from /proc/meminfo.
#pragma once

#include "platform/rtl/System.h"
#include "platform/rtl/WinTypes.h"

// Platform identifiers of the version record.
constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The system's version record.
struct TOSVersionInfo {
    DWORD dwMajorVersion = 0;
    DWORD dwMinorVersion = 0;
    DWORD dwBuildNumber = 0;
    DWORD dwPlatformId = 0;
    // The service-pack text ("" when none).
    UnicodeString szCSDVersion;
};

// Fills the version record; always true. Without an override it reports NT 10.0, build 0.
bool GetVersionEx(TOSVersionInfo* info);
// Makes GetVersionEx report `info` (tests and the dialogs' size rules see other systems this
// way); ResetReportedVersion brings back the real answer.
void SetReportedVersion(const TOSVersionInfo& info);
void ResetReportedVersion();

// The memory status: the part of physical memory in use.
struct TMemoryStatusEx {
    // Percent of physical memory in use, 0 to 100.
    DWORD dwMemoryLoad = 0;
    // Physical memory in bytes, and the part still available.
    std::uint64_t ullTotalPhys = 0;
    std::uint64_t ullAvailPhys = 0;
};

// Reads the memory status from the memory file (MemTotal and MemAvailable, or MemFree when the
// kernel gives no MemAvailable); false, record untouched, when the file cannot be read or
// holds no usable total.
bool GlobalMemoryStatusEx(TMemoryStatusEx* status);

// The files behind the system queries ("/proc/meminfo" and "/proc/stat"); tests point them at
// fixtures. An empty path brings back the real file.
void SetMemInfoPath(const UnicodeString& path);
void SetProcStatPath(const UnicodeString& path);
UnicodeString MemInfoPath();
UnicodeString ProcStatPath();
