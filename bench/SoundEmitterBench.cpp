// One frame of a stage's sound emitters while every one of them is still waiting (the common
// case: an emitter tries every few seconds), against a plain loop over as many structs that
// subtract the delta and compare with zero. A waiting emitter must not lock, allocate or reach
// the audio manager.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "stage/cBgDatabase.h"
#include "stage/iBgSoundEmitter.h"
#include "stage/tBg.h"

namespace {

constexpr int kEmitters = 200;
// Far more frames than a run takes: the countdowns never run out.
constexpr uint16_t kLongWait = 60000;

void BM_SoundEmitters(benchmark::State& state) {
    cBgDatabase database;
    database.mName = "Bench";
    tBg stage(database);
    std::vector<std::unique_ptr<iBgSoundEmitter>> emitters;
    for (int i = 0; i < kEmitters; ++i) {
        auto emitter = std::make_unique<cBgSoundEmitterCylinder>(
            900 + i % 40, Vx::cRangeValue<uint16_t>(kLongWait, kLongWait), Vx::cAttachment(Vx::Vec3()),
            Vx::cRangeValue<float>(0.0f, 2000.0f), Vx::cRangeValue<float>(1000.0f, 4000.0f));
        emitters.push_back(std::move(emitter));
    }
    const float dt = 1e-6f;
    for (auto _ : state) {
        for (const std::unique_ptr<iBgSoundEmitter>& emitter : emitters) emitter->update(stage, dt);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEmitters);
}
BENCHMARK(BM_SoundEmitters);

void BM_SoundEmitters_Baseline(benchmark::State& state) {
    struct WAITING_T {
        float mCountdown;
        uint32_t mSound;
    };
    std::vector<WAITING_T> waiting(kEmitters);
    for (int i = 0; i < kEmitters; ++i) waiting[i] = {static_cast<float>(kLongWait), 900u + i % 40u};
    const float dt = 1e-6f;
    int due = 0;
    for (auto _ : state) {
        for (WAITING_T& entry : waiting) {
            entry.mCountdown -= dt;
            if (entry.mCountdown <= 0.0f) ++due;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(due);
    state.SetItemsProcessed(state.iterations() * kEmitters);
}
BENCHMARK(BM_SoundEmitters_Baseline);

}  // namespace
