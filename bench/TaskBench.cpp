// The task phases of one frame on the job threads against the same updates called
// one after another in a plain loop, and the cost of a frame with nothing to do. A batch of
// empty jobs on every thread against the same batch on a scheduler of one processor shows what
// the hand-off itself costs; the wake-up of a sleeping thread is what the scheduler weighs a
// short batch against.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Futex.h"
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

void emptyJob(void*) {}

// processors 0: as many as the machine has.
void runTinyJobs(benchmark::State& state, uint32_t processors) {
    Vx::sTask scheduler(processors);
    const uint32_t jobs = Vx::sTask::kJobCount;
    for (auto _ : state) {
        for (uint32_t i = 0; i < jobs; ++i) scheduler.addJob(nullptr, &emptyJob);
        scheduler.runJobs(false);
    }
    state.counters["ns_per_job"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * jobs,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
    state.counters["processors"] = scheduler.getProcessorCount();
}

void BM_TaskJobs_Tiny(benchmark::State& state) {
    runTinyJobs(state, 0);
}
BENCHMARK(BM_TaskJobs_Tiny)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TaskJobs_Tiny_OneThread(benchmark::State& state) {
    runTinyJobs(state, 1);
}
BENCHMARK(BM_TaskJobs_Tiny_OneThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

// From the wake call to the sleeping thread running: the time a batch must outlast before a
// wake-up pays (the scheduler's kWakeAfterNanoseconds). The counter wake_call_us is what the
// call itself costs the waking thread.
void BM_JobThreadWake(benchmark::State& state) {
    std::atomic<uint32_t> word{0};
    std::atomic<int64_t> wokeAt{0};
    std::atomic<bool> quit{false};
    std::thread sleeper([&] {
        uint32_t seen = 0;
        while (!quit.load()) {
            platform::futexWait(word, seen);
            const uint32_t now = word.load();
            if (now != seen) {
                seen = now;
                wokeAt.store(platform::getCounter());
            }
        }
    });
    double callNs = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Long enough for the sleeper to be back in its wait.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        wokeAt.store(0);
        state.ResumeTiming();
        const int64_t start = platform::getCounter();
        word.fetch_add(1);
        platform::futexWake(word, 1);
        callNs += static_cast<double>(platform::getCounter() - start);
        int64_t woke = 0;
        while ((woke = wokeAt.load()) == 0) {
        }
        state.SetIterationTime(static_cast<double>(woke - start) * 1e-9);
    }
    quit.store(true);
    word.fetch_add(1);
    platform::futexWake(word, 1);
    sleeper.join();
    state.counters["wake_call_us"] = callNs * 1e-3 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_JobThreadWake)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(2000);

}  // namespace
