#include <benchmark/benchmark.h>

#include "platform/RecursiveMutex.h"
#include "platform/SystemInfo.h"
#include "system/cRandom.h"
#include "system/cRandomPool.h"

namespace {

Vx::cRandomPool& benchPool() {
    static Vx::cRandomPool pool(platform::getProcessorCount());
    return pool;
}

// The pool as the engine uses it: every thread draws through Vx::randomInt.
void BM_RandomPool_Contended(benchmark::State& state) {
    benchPool();
    for (auto _ : state) benchmark::DoNotOptimize(Vx::randomInt(0, 1000));
    state.counters["entries"] =
        benchmark::Counter(benchPool().getEntryCount(), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_RandomPool_Contended)->Threads(1)->Threads(8)->UseRealTime();

// Baseline: the same generator and lock type, but one of each shared by every thread.
void BM_RandomSingleMutex_Contended(benchmark::State& state) {
    static Vx::cRandom random(Vx::cRandom::TYPE_XOROSHIRO128);
    static platform::RecursiveMutex mutex;
    for (auto _ : state) {
        platform::ScopedLock lock(mutex);
        benchmark::DoNotOptimize(random.range(0, 1000));
    }
}
BENCHMARK(BM_RandomSingleMutex_Contended)->Threads(1)->Threads(8)->UseRealTime();

// Ceiling: a generator of each thread's own, no lock and nothing shared.
void BM_RandomPerThread_Uncontended(benchmark::State& state) {
    Vx::cRandom random(Vx::cRandom::TYPE_XOROSHIRO128);
    random.setSeed(static_cast<uint32_t>(state.thread_index()) + 1);
    for (auto _ : state) benchmark::DoNotOptimize(random.range(0, 1000));
}
BENCHMARK(BM_RandomPerThread_Uncontended)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
