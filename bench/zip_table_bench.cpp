// Time to make the shipped postal-code table ready at start: reading it and the first lookup
// (which sorts only a file that is not in order).
//   build/bench/bench_zip_table_bench [path to zip.csv]   (default: build/bin/zip.csv)
#include "model/ZipTable.h"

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

// Loads and first lookups, timed by hand so the figures print without the library. The first
// run meets a cold file cache more often than not; the best of five shows the work itself.
bool timeOnce()
{
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        typZipTable table;
        const auto start = std::chrono::steady_clock::now();
        if (!LoadZipTableFile(table, tablePath))
            return false;
        const double load = millisecondsSince(start);
        const bool inOrder = table.Sorted;
        const auto lookupStart = std::chrono::steady_clock::now();
        UnicodeString p1, p2, p3;
        const bool found = LookupZipCode(table, QStringLiteral("1000001"), p1, p2, p3);
        const double firstLookup = millisecondsSince(lookupStart);
        const double ready = load + firstLookup;
        std::printf("zip.csv: %d entries (%s), load %.1f ms, first lookup %.2f ms, ready %.1f ms, 1000001 %s\n",
                    static_cast<int>(table.GetCount()), inOrder ? "in order" : "sorted on first lookup", load,
                    firstLookup, ready, found ? "found" : "missing");
        best = ready < best ? ready : best;
    }
    std::printf("zip.csv ready (best of 5): %.1f ms (target under 50 ms)\n", best);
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

// The sort a file out of order costs on its first lookup.
void BM_SortOnFirstLookup(benchmark::State& state)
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
BENCHMARK(BM_SortOnFirstLookup)->Unit(benchmark::kMillisecond);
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
