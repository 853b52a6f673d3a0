/*
 * Times one logger lookup per iteration, with no setup beforehand.
 */
#include <benchmark/benchmark.h>

#include "system/sLogger.h"

static void BM_Noop(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Vx::sLogger::get());
}
BENCHMARK(BM_Noop);
