// Times evaluating a compiled report expression a million times.
#include "report/expr/QREvaluator.h"

#include <chrono>
#include <cstdio>

int main()
{
    TQREvaluator ev;
    // Prepared once, before the clock starts, so the loop times Value() alone. 3 * 4 + 2 is 14,
    // above 10, so the COPY branch is chosen.
    ev.Prepare(QStringLiteral("IF(3 * 4 + 2 > 10, COPY('請求書 御中', 1, 3) + STR(12 / 5), 'none')"));
    const int runs = 1000000;
    // The summed lengths are printed as the checksum, which keeps the evaluations' results in use.
    int length = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        length += ev.Value().StringVal.size();
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    std::printf("expression: %d evaluations in %.1f ms (%.3f us each; checksum %d)\n", runs, ms, ms * 1000 / runs,
                length);
    return 0;
}
