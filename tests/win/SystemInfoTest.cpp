// The system queries behind the version box: memory load from the memory file, the processor
// counter from two samples of the processor file, and the program file's version information.
#include "platform/win/Pdh.h"
#include "platform/win/ProgramPath.h"
#include "platform/win/SystemInfo.h"
#include "platform/win/VersionInfo.h"

#include "tests/common/TestSupport.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

// Checks the memory, processor, file version and system version queries. The first two are pointed
// at temporary files whose text the tests rewrite between calls, so each reading has a known
// answer. The paths set this way and the reported system version outlast the call that sets them,
// so each test puts them back at its end. The processor test depends on order, since a value comes
// from the last two collected samples.
TEST(SystemInfo, MemoryLoadFromTheMemoryFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("meminfo"));
    SetMemInfoPath(file);
    // Load is the share of memory not available, rounded: (8000000 - 2000000) / 8000000 gives 75,
    // where MemFree would give 88. Without MemAvailable, MemFree steps in: 667 of 1000 gives 67.
    // More available than total is held at 0, and a zero total gives no reading, as nothing can be
    // divided by it.
    const struct {
        const char* text;
        int load;  // -1: no reading
    } cases[] = {
        {"MemTotal:       8000000 kB\nMemFree:         1000000 kB\nMemAvailable:    2000000 kB\n", 75},
        {"MemTotal: 1000 kB\nMemFree: 333 kB\n", 67},  // an old kernel without MemAvailable
        {"MemTotal: 1000 kB\nMemAvailable: 5000 kB\n", 0},
        {"MemTotal: 0 kB\nMemAvailable: 0 kB\n", -1},
        {"garbage\n", -1},
    };
    for (const auto& c : cases) {
        testsupport::writeFile(file, c.text);
        TMemoryStatusEx status;
        const bool read = GlobalMemoryStatusEx(&status);
        // A failed call is mapped to -1, so one comparison covers both the result and the value.
        EXPECT_EQ(read ? int(status.dwMemoryLoad) : -1, c.load) << c.text;
    }
    SetMemInfoPath(dir.filePath(QStringLiteral("missing")));
    TMemoryStatusEx status;
    EXPECT_FALSE(GlobalMemoryStatusEx(&status));
    // An empty path goes back to the system's own file, which the last check then reads.
    SetMemInfoPath(QString());
    EXPECT_TRUE(GlobalMemoryStatusEx(&status)) << "the real memory file";
}

TEST(SystemInfo, ProcessorTimeIsTheBusyShareBetweenTwoSamples)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("stat"));
    SetProcStatPath(file);
    PDH_HQUERY query = nullptr;
    PDH_HCOUNTER counter = nullptr;
    ASSERT_EQ(PdhOpenQuery(QString(), 0, &query), ERROR_SUCCESS_PDH);
    // An unsupported counter is refused when it is added, not later when data is collected.
    EXPECT_EQ(PdhAddCounter(query, QStringLiteral("\\Memory\\Available Bytes"), 0, &counter), PDH_CSTATUS_NO_COUNTER);
    ASSERT_EQ(PdhAddCounter(query, QString::fromUtf16(ProcessorTimeCounterPath), 0, &counter), ERROR_SUCCESS_PDH);

    // user nice system idle iowait irq softirq steal
    testsupport::writeFile(file, "cpu  100 0 100 700 100 0 0 0 0 0\ncpu0 50 0 50 350 50 0 0 0 0 0\n");
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS_PDH);
    PDH_FMT_COUNTERVALUE value;
    EXPECT_EQ(PdhGetFormattedCounterValue(counter, PDH_FMT_LONG, nullptr, &value), PDH_INVALID_DATA) << "one sample is no rate";

    // Against the first sample, user and system grow by 100 each, idle by 300 and iowait by 100,
    // so the total goes from 1000 to 1600. That is 200 / 600, or 33 percent; with iowait counted
    // as busy it would be 50.
    testsupport::writeFile(file, "cpu  200 0 200 1000 200 0 0 0 0 0\n");
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS_PDH);
    ASSERT_EQ(PdhGetFormattedCounterValue(counter, PDH_FMT_LONG, nullptr, &value), ERROR_SUCCESS_PDH);
    EXPECT_EQ(value.longValue, 33);  // 200 busy of 600, waiting for input counting as idle

    // No time passed, or counters that went back: no value.
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS_PDH);
    // The file is unchanged since the last sample, so the total grew by 0 and there is nothing to
    // divide by.
    EXPECT_NE(PdhGetFormattedCounterValue(counter, PDH_FMT_LONG, nullptr, &value), ERROR_SUCCESS_PDH);
    // The total falls from 1600 to 4. Collecting still succeeds; it is the formatted value that is
    // refused.
    testsupport::writeFile(file, "cpu  1 0 1 1 1 0 0 0 0 0\n");
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS_PDH);
    EXPECT_NE(PdhGetFormattedCounterValue(counter, PDH_FMT_LONG, nullptr, &value), ERROR_SUCCESS_PDH);

    // Without a cpu line the collection itself fails, unlike the two cases above.
    testsupport::writeFile(file, "intr 5\n");
    EXPECT_EQ(PdhCollectQueryData(query), PDH_NO_DATA);
    EXPECT_EQ(PdhCloseQuery(query), ERROR_SUCCESS_PDH);
    SetProcStatPath(QString());
}

TEST(SystemInfo, TheProgramCarriesTheBuildsFourPartVersion)
{
    const QStringList parts = BuildFileVersion().split(u'.');
    ASSERT_EQ(parts.size(), 4);
    for (const QString& p : parts)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+$")).match(p).hasMatch()) << p.toStdString();

    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(GetProgramFileName(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> data(size);
    ASSERT_TRUE(GetFileVersionInfo(GetProgramFileName(), handle, size, data.data()));
    void* item = nullptr;
    unsigned length = 0;
    ASSERT_TRUE(VerQueryValue(data.data(), QStringLiteral("\\VarFileInfo\\Translation"), &item, &length));
    // One translation entry is two 16-bit words, language and code page, hence 4 bytes.
    EXPECT_EQ(length, 4u);
    ASSERT_TRUE(VerQueryValue(data.data(), QStringLiteral("\\StringFileInfo\\041104b0\\FileVersion"), &item, &length));
    // For strings the length counts UTF-16 units including the closing null, which is left out of
    // the comparison.
    EXPECT_EQ(QString::fromUtf16(static_cast<const char16_t*>(item), qsizetype(length) - 1), BuildFileVersion());
    // Strings are found only under the language they are stored for: 0411 has them, 0409 does not.
    EXPECT_FALSE(VerQueryValue(data.data(), QStringLiteral("\\StringFileInfo\\040904b0\\FileVersion"), &item, &length));

    // Other files have none; too little room gets nothing.
    EXPECT_EQ(GetFileVersionInfoSize(QStringLiteral("/bin/sh"), &handle), 0u);
    // One byte short is refused outright rather than filled with a cut-off block.
    EXPECT_FALSE(GetFileVersionInfo(GetProgramFileName(), handle, size - 1, data.data()));
}

TEST(SystemInfo, TheReportedVersionIsTheCurrentSystemsUnlessSet)
{
    TOSVersionInfo info;
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_NT);
    EXPECT_EQ(info.dwMajorVersion, 10u);
    TOSVersionInfo vista;
    vista.dwPlatformId = VER_PLATFORM_WIN32_NT;
    vista.dwMajorVersion = 6;
    // From here on the set version is reported in place of the default, until the reset below;
    // without that reset, later callers would still see 6.
    SetReportedVersion(vista);
    GetVersionEx(&info);
    EXPECT_EQ(info.dwMajorVersion, 6u);
    ResetReportedVersion();
    GetVersionEx(&info);
    EXPECT_EQ(info.dwMajorVersion, 10u);
}
