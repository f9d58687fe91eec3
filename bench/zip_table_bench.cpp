// Time to read the shipped postal-code table at start, and to sort it on the first lookup.
//   build/bench/bench_zip_table_bench [path to zip.csv]   (default: build/bin/zip.csv)
#include "ZipTable.h"

#include <QFile>

#include <chrono>
#include <cstdio>

#ifdef LEDGRIN_HAVE_BENCHMARK
#include <benchmark/benchmark.h>
#endif

namespace {

QString tablePath = QStringLiteral("build/bin/zip.csv");

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One load and one first lookup, timed by hand so the figures print without the library.
bool timeOnce()
{
    typZipTable table;
    const auto start = std::chrono::steady_clock::now();
    if (!LoadZipTableFile(table, tablePath))
        return false;
    const double load = millisecondsSince(start);
    const auto sortStart = std::chrono::steady_clock::now();
    UnicodeString p1, p2, p3;
    const bool found = LookupZipCode(table, QStringLiteral("1000001"), p1, p2, p3);
    const double firstLookup = millisecondsSince(sortStart);
    std::printf("zip.csv: %d entries, load %.1f ms, first lookup (sort) %.1f ms, 1000001 %s\n",
                static_cast<int>(table.GetCount()), load, firstLookup, found ? "found" : "missing");
    return true;
}

#ifdef LEDGRIN_HAVE_BENCHMARK
void BM_LoadZipTable(benchmark::State& state)
{
    typZipTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadZipTableFile(table, tablePath));
    state.counters["entries"] = table.GetCount();
}
BENCHMARK(BM_LoadZipTable)->Unit(benchmark::kMillisecond);

void BM_FirstLookup(benchmark::State& state)
{
    typZipTable table;
    LoadZipTableFile(table, tablePath);
    UnicodeString p1, p2, p3;
    for (auto _ : state) {
        state.PauseTiming();
        table.Sorted = false;
        state.ResumeTiming();
        benchmark::DoNotOptimize(LookupZipCode(table, QStringLiteral("1000001"), p1, p2, p3));
    }
}
BENCHMARK(BM_FirstLookup)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && argv[argc - 1][0] != '-') {
        tablePath = QFile::decodeName(argv[argc - 1]);
        --argc;
    }
    if (!timeOnce()) {
        std::fprintf(stderr, "cannot read %s (build it with bash tools/make-zip-table.sh)\n",
                     tablePath.toUtf8().constData());
        return 1;
    }
#ifdef LEDGRIN_HAVE_BENCHMARK
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#endif
    return 0;
}
