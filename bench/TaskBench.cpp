// The task phases of one frame on the job threads against the same updates called
// one after another in a plain loop, and the cost of a frame with nothing to do.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "system/sTask.h"

namespace {

constexpr int kTasks = 4000;

uint64_t burn(uint64_t seed, uint32_t iterations) {
    uint64_t x = seed | 1;
    for (uint32_t i = 0; i < iterations; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
    }
    return x;
}

// Iterations of burn that take about 10 µs on this machine (median of a few runs).
uint32_t iterationsFor10us() {
    static const uint32_t cached = [] {
        constexpr uint32_t kProbe = 200000;
        std::vector<double> perIteration;
        for (int run = 0; run < 7; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(burn(static_cast<uint64_t>(run), kProbe));
            const auto t1 = std::chrono::steady_clock::now();
            perIteration.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / kProbe);
        }
        std::sort(perIteration.begin(), perIteration.end());
        return static_cast<uint32_t>(10.0 / perIteration[perIteration.size() / 2]);
    }();
    return cached;
}

class alignas(64) WorkTask : public Vx::Task {
public:
    explicit WorkTask(uint32_t iterations) : mIterations(iterations) {}
    void updateA() override { mValue = burn(mValue, mIterations); }
    void updateB() override { ++mValue; }
    void updateC() override { mValue = burn(mValue, mIterations); }
    uint64_t mValue = 0;

private:
    uint32_t mIterations;
};

void BM_TaskPhases_Parallel(benchmark::State& state) {
    const uint32_t iterations = iterationsFor10us();
    Vx::sTask scheduler;
    for (int i = 0; i < kTasks; ++i) {
        scheduler.add(new WorkTask(iterations), static_cast<uint8_t>(i % Vx::sTask::kListCount));
    }
    scheduler.updateFrame();  // starts every task
    for (auto _ : state) scheduler.updateFrame();
    state.counters["processors"] = scheduler.getProcessorCount();
    state.counters["burnIterations"] = iterations;
}
BENCHMARK(BM_TaskPhases_Parallel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TaskPhases_Serial(benchmark::State& state) {
    const uint32_t iterations = iterationsFor10us();
    std::vector<std::unique_ptr<WorkTask>> tasks;
    for (int i = 0; i < kTasks; ++i) tasks.push_back(std::make_unique<WorkTask>(iterations));
    for (auto _ : state) {
        for (auto& t : tasks) t->updateA();
        for (auto& t : tasks) t->updateB();
        for (auto& t : tasks) t->updateC();
        benchmark::ClobberMemory();
    }
    state.counters["burnIterations"] = iterations;
}
BENCHMARK(BM_TaskPhases_Serial)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TaskEmptyFrame(benchmark::State& state) {
    Vx::sTask scheduler;
    for (auto _ : state) scheduler.updateFrame();
}
BENCHMARK(BM_TaskEmptyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
