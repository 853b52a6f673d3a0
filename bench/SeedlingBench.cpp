// The spring steps' two loops. The spacing rating over a paddy of rice hills with its 32 x 32
// grid of cells, against every pair tested under the same neighbouring-cell rule; and one frame
// of the seed-selection tub with 10,000 seeds, against the same seed arithmetic in a plain loop
// over an array of structs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "farming/cSoilworkYoha.h"
#include "farming/cSpecTanboInakabu.h"
#include "farming/tTanemomiSenbetsu.h"
#include "system/cRandomPool.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Hills spread over the paddy at random.
std::vector<cSpecTanboInakabu> makeHills(int64_t count) {
    std::vector<cSpecTanboInakabu> hills;
    hills.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        hills.emplace_back(Vx::randomFloat(-500.0f, 500.0f), 0.0f, Vx::randomFloat(-500.0f, 500.0f));
    return hills;
}

uint32_t cellOf(float x, float z, bool column) {
    const float share = column ? x / 1000.0f + 0.5f : 0.5f - z / 1000.0f;
    return static_cast<uint32_t>(std::clamp(static_cast<int32_t>(share * 32.0f), 0, 31));
}

void BM_SpacingRating(benchmark::State& state) {
    const std::vector<cSpecTanboInakabu> hills = makeHills(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(cSoilworkYoha::rateSpacing(hills));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpacingRating)->Arg(500)->Arg(5000);

// Every other hill is a candidate; the pair counts only when their cells touch.
float rateSpacingBaseline(const std::vector<cSpecTanboInakabu>& hills) {
    const size_t n = hills.size();
    if (n == 0) return 0.0f;
    const double b = 1.0 / static_cast<double>(n);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const Vx::Vec3 a = hills[i].mMatrix.getTranslation();
        const uint32_t ax = cellOf(a.x, a.z, true);
        const uint32_t az = cellOf(a.x, a.z, false);
        float nearest = INFINITY;
        for (size_t j = 0; j < n; ++j) {
            if (j == i) continue;
            const Vx::Vec3 o = hills[j].mMatrix.getTranslation();
            const uint32_t ox = cellOf(o.x, o.z, true);
            const uint32_t oz = cellOf(o.x, o.z, false);
            if (ox + 1 < ax || ax + 1 < ox || oz + 1 < az || az + 1 < oz) continue;
            const float dx = o.x - a.x;
            const float dz = o.z - a.z;
            nearest = std::min(nearest, dx * dx + dz * dz);
        }
        const float d = std::isinf(nearest) ? 100000.0f : std::sqrt(nearest);
        sum += d < 30.0f ? -b + b * std::clamp(d / 30.0f, 0.0f, 1.0f)
                         : b * std::clamp((d - 30.0f) / 60.0f, 0.0f, 1.0f);
    }
    return std::clamp(static_cast<float>(sum), -1.0f, 1.0f);
}

void BM_SpacingRating_Baseline(benchmark::State& state) {
    const std::vector<cSpecTanboInakabu> hills = makeHills(state.range(0));
    if (rateSpacingBaseline(hills) != cSoilworkYoha::rateSpacing(hills)) state.SkipWithError("scores differ");
    for (auto _ : state) benchmark::DoNotOptimize(rateSpacingBaseline(hills));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpacingRating_Baseline)->Arg(500)->Arg(5000);

constexpr uint16_t kSeeds = 10000;

// Stirred water between the lightest and the heaviest seed: some seeds rise, some sink.
void stir(tTanemomiSenbetsu& task) {
    task.mDensity = task.mTargetDensity = 1.15f;
    task.mStirSpeed = task.mSmoothStirSpeed = 0.1f;
}

void BM_SeedSelection_Update(benchmark::State& state) {
    tTanemomiSenbetsu task(Vx::Matrix::identity);
    task.setupSeeds(kSeeds);
    stir(task);
    task.setFrameDelta(1.0f);
    for (auto _ : state) {
        // She keeps stirring: without input the stir would die away into denormal numbers.
        stir(task);
        task.updateA();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSeeds);
}
BENCHMARK(BM_SeedSelection_Update);

struct SEED_T {
    float mDensity;
    float mAngle;
    float mSwirl;
    float mDepth;
    float mSinkSpeed;
    float mSpin;
};

void BM_SeedSelection_Update_Baseline(benchmark::State& state) {
    std::vector<SEED_T> seeds(kSeeds);
    for (uint32_t i = 0; i < kSeeds; ++i) {
        const float b = static_cast<float>(i) / (kSeeds - 1);
        seeds[i] = {b < 0.25f  ? 1.0f + 0.52f * b
                    : b < 0.8f ? 1.13f + (b - 0.25f) / 0.55f * 0.17f
                               : 1.3f,
                    Vx::randomFloat(-kPi, kPi),
                    Vx::randomFloat(0.01f, 0.9f),
                    0.0f,
                    0.0f,
                    Vx::randomFloat(-kPi, kPi)};
    }
    const float water = 1.15f;
    const float smoothStir = 0.1f;
    const float dt = 1.0f;
    for (auto _ : state) {
        for (SEED_T& seed : seeds) {
            seed.mDepth = std::clamp(seed.mDepth + seed.mSinkSpeed * dt, 0.0f, 1.0f);
            seed.mAngle += (seed.mSwirl * 0.16f + 0.04f) * (1.0f - seed.mDepth) * smoothStir;
            seed.mSinkSpeed -= (water - seed.mDensity) * 0.01f * dt;
            seed.mSinkSpeed = std::clamp(seed.mSinkSpeed, -0.008f, 0.008f);
            if ((seed.mDepth <= 0.0f && seed.mSinkSpeed < 0.0f) ||
                (seed.mDepth >= 1.0f && seed.mSinkSpeed > 0.0f))
                seed.mSinkSpeed = 0.0f;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSeeds);
}
BENCHMARK(BM_SeedSelection_Update_Baseline);

}  // namespace
