// Times the settings store on a big settings file: the start-up reads the main window's first
// show makes (options, system settings, company profiles, reopen list, input history) and one
// settings change after them (the window rectangle, as the window's close writes it), with the
// peak memory and the number of times the file was rewritten.
//   build/bench/bench_registry_bench [MB] [startup|change]   (default: 60 MB, both)
//   build/bench/bench_registry_bench keys N                  (N history keys, and the depth limit)
// The file holds the program's usual settings and one text value of MB megabytes in a key of
// its own; the store refuses a file beyond MaxRegistryFileBytes (64 MB), so 60 is near the most
// it reads. "startup" stops after the reads, so that `/usr/bin/time -v` gives the peak of each.
// "keys" times the start-up reads on an empty store and on one holding N keys of the free
// edition's history (three values each) beside the settings, the merge of those keys as an
// export, a store with a key at the depth limit, and the merge of an export 32,000 levels deep.
#include "ProcessFigures.h"
#include "model/CompanyInfo.h"
#include "model/FileLists.h"
#include "model/Globals.h"
#include "model/InputHistory.h"
#include "model/ProgramSettings.h"
#include "platform/win/ProgramPath.h"
#include "platform/win/RegistryMerge.h"
#include "platform/win/RegistryStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

#ifdef LEDGRIN_HAVE_BENCHMARK
#include <benchmark/benchmark.h>
#endif

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Inode of the file now: every rewrite makes a new one.
ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A settings file as a user's looks, plus one text value of `megabytes` MB. It names this
// program as the installed one, so that the start is not the first after a move.
QByteArray settingsFile(int megabytes)
{
    QByteArray installed = GetProgramFileName().toUtf8().replace("\\", "\\\\");
    QByteArray text = "Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SETTING]\n"
                      "\"IS_REMAIN\"=\"1\"\n\"BACKUPFILE\"=\"1\"\n\"SET_TODAY\"=\"1\"\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\SYSTEM_SETTING]\n"
                      "\"INSTALL_EXE\"=\"" + installed + "\"\n\"IS_FIRST\"=\"0\"\n\"WINDOW_TOP\"=dword:00000004\n\"WINDOW_LEFT\"=dword:00000032\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\COMPANY_INFO_01]\n"
                      "\"NAME\"=\"株式会社テスト\"\n\"TAXRATIO\"=\"10\"\n\n"
                      "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinPro\\BLOB]\n\"DATA\"=\"";
    text.append(QByteArray(qsizetype(megabytes) * 1024 * 1024, 'x'));
    text.append("\"\n\n");
    return text;
}

// The reads of the window's first show, in its order.
void startupReads()
{
    LoadOptionSettings(OptionSettings);
    typWindowRect window;
    LoadSystemSettings(window);
    LoadCompanyInfo();
    bool keep = OptionSettings.IsRemain;
    typReopenList reopen;
    LoadReopenState(keep, reopen);
    InputHistory.Load();
}

// The free edition's history as its export holds it: `count` keys of three values each.
QByteArray historyKeys(int count)
{
    QByteArray text;
    text.reserve(qsizetype(count) * 140);
    for (int i = 0; i < count; ++i) {
        text += "[HKEY_CURRENT_USER\\Software\\Brindlecove\\LedgrinFree\\history\\" + QByteArray::number(100000 + i)
                + "]\n\"NameEdit\"=\"株式会社テスト" + QByteArray::number(i) + "\"\n\"NoEdit\"=\"No." + QByteArray::number(i)
                + "\"\n\"YearEdit\"=\"2024\"\n\n";
    }
    return text;
}

// A key `levels` deep with one value.
QByteArray deepKey(int levels)
{
    QByteArray path = "HKEY_CURRENT_USER";
    for (int i = 1; i < levels; ++i)
        path += "\\k";
    return "[" + path + "]\n\"v\"=\"deep\"\n\n";
}

// Milliseconds the start-up reads take on a fresh settings file of these bytes, as a new
// process makes them: each file has a name of its own, so nothing the store held of the one
// before is carried over.
double startupOn(const QString& folder, const QByteArray& bytes)
{
    static int files = 0;
    const QString path = folder + QStringLiteral("/registry-%1.reg").arg(++files);
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return -1;
    file.close();
    // A start finds a file written at least a moment before: one changed in the last few
    // milliseconds is read again at every access, as another write could hide in the same tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    startupReads();
    return millisecondsSince(start);
}

// The figures of a store of many keys and of keys at the depth limit, timed by hand.
int timeKeys(int count)
{
    QTemporaryDir dir;
    const QString path = dir.path();
    const QByteArray plain = settingsFile(0);
    const double empty = startupOn(path, plain);
    const double many = startupOn(path, plain + historyKeys(count));
    std::printf("start-up reads: empty store %.0f ms, %d history keys %.0f ms (%.0f ms more), peak %.0f MB\n", empty, count,
                many, many - empty, peakMegabytes());
    const QByteArray text = plain + historyKeys(count);
    auto parseStart = std::chrono::steady_clock::now();
    const TRegistryTree parsed = ParseRegistryText(text, QStringLiteral("keys.reg"));
    const double parse = millisecondsSince(parseStart);
    parseStart = std::chrono::steady_clock::now();
    const QByteArray formatted = FormatRegistryText(parsed);
    const double format = millisecondsSince(parseStart);
    parseStart = std::chrono::steady_clock::now();
    TRegistryTree copy = parsed;
    const bool same = copy == parsed;
    std::printf("of which: read %.0f ms; written again %.0f ms; copied and compared %.0f ms%s\n", parse, format,
                millisecondsSince(parseStart), same ? "" : " (DIFFERENT)");
    const double deepest = startupOn(path, plain + deepKey(MaxRegistryKeyDepth));
    std::printf("start-up reads with a key %d levels deep: %.0f ms, %d keys left out\n", MaxRegistryKeyDepth, deepest,
                int(RegistryStore::TakeKeysLeftOut().size()));
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path + QStringLiteral("/merged.reg")));
    auto start = std::chrono::steady_clock::now();
    const int values = MergeRegistryExport("Windows Registry Editor Version 5.00\n\n" + historyKeys(count), QStringLiteral("history.reg"));
    std::printf("merge of %d history keys: %.0f ms, %d values, peak %.0f MB\n", count, millisecondsSince(start), values,
                peakMegabytes());
    QStringList leftOut;
    start = std::chrono::steady_clock::now();
    MergeRegistryExport("Windows Registry Editor Version 5.00\n\n" + deepKey(32000), QStringLiteral("deep.reg"), &leftOut);
    std::printf("merge of a key 32000 levels deep: %.0f ms, %d keys left out, peak %.0f MB\n", millisecondsSince(start),
                int(leftOut.size()), peakMegabytes());
    std::fflush(stdout);
    return 0;
}

// One settings change, as the window's close makes it.
void settingChange(int n)
{
    SaveWindowRect(typWindowRect{100 + n % 7, 100, 900, 756});
}

#ifdef LEDGRIN_HAVE_BENCHMARK
// A fresh process's start-up reads, on a file of state.range(0) MB.
void BM_StartupReads(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/registry.reg");
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path));
    QFile file(path);
    for (auto _ : state) {
        state.PauseTiming();
        // A new file (new inode) stands for a process that has read nothing yet.
        QFile::remove(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(settingsFile(int(state.range(0))));
            file.close();
        }
        state.ResumeTiming();
        startupReads();
    }
}
BENCHMARK(BM_StartupReads)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// One settings change after the start-up reads, on a file of state.range(0) MB.
void BM_SettingChange(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/registry.reg");
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(settingsFile(int(state.range(0))));
        file.close();
    }
    startupReads();
    int n = 0;
    for (auto _ : state)
        settingChange(++n);
}
BENCHMARK(BM_SettingChange)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A fresh process's start-up reads on a store holding state.range(0) history keys.
void BM_StartupKeys(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/registry.reg");
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path));
    const QByteArray bytes = settingsFile(0) + historyKeys(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes);
            file.close();
        }
        state.ResumeTiming();
        startupReads();
    }
}
BENCHMARK(BM_StartupKeys)->Arg(0)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
#endif

// The figures at the size asked for, timed by hand so that they print without the library.
int timeOnce(int megabytes, bool withChange)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/registry.reg");
    qputenv("LEDGRIN_REGISTRY_FILE", QFile::encodeName(path));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(settingsFile(megabytes)) < 0) {
            std::fprintf(stderr, "registry_bench: cannot write %s\n", path.toLocal8Bit().constData());
            return 1;
        }
    }
    std::printf("settings file: %d MB value, peak before reading %.0f MB\n", megabytes, peakMegabytes());
    ino_t inode = inodeOf(path);
    auto start = std::chrono::steady_clock::now();
    startupReads();
    const double reads = millisecondsSince(start);
    const bool rewrittenAtStart = inodeOf(path) != inode;
    std::printf("start-up reads: %.0f ms, file %s, peak %.0f MB\n", reads,
                rewrittenAtStart ? "rewritten" : "not rewritten", peakMegabytes());
    std::fflush(stdout);
    if (!withChange)
        return 0;
    inode = inodeOf(path);
    start = std::chrono::steady_clock::now();
    settingChange(1);
    const double change = millisecondsSince(start);
    std::printf("one settings change (4 values): %.0f ms, file %s, peak %.0f MB\n", change,
                inodeOf(path) != inode ? "rewritten" : "not rewritten", peakMegabytes());
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int megabytes = 60;
    bool withChange = true;
    bool handTimedOnly = false;
    if (argc == 3 && std::strcmp(argv[1], "keys") == 0)
        return timeKeys(std::atoi(argv[2]));
    while (argc > 1 && argv[argc - 1][0] != '-') {
        const char* arg = argv[argc - 1];
        if (std::strcmp(arg, "startup") == 0) {
            withChange = false;
            handTimedOnly = true;
        } else if (std::strcmp(arg, "change") == 0) {
            handTimedOnly = true;
        } else {
            megabytes = std::atoi(arg);
        }
        --argc;
    }
    if (const int failed = timeOnce(megabytes, withChange))
        return failed;
#ifdef LEDGRIN_HAVE_BENCHMARK
    if (!handTimedOnly) {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
#else
    (void)handTimedOnly;
#endif
    return 0;
}
