// The stage's ray query against the grid query it wraps: 1,000 rays of length 500 through
// tBg::castRay (the grids, mask 511) over a terrain of 100,352 triangles in 250-unit cells and
// an empty dynamic grid, and the same rays as the two direct grid ray casts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "AllocCounter.h"
#include "BenchTerrain.h"
#include "collision/cResourceCollisionGrid.h"
#include "stage/cBgDatabase.h"
#include "stage/tBg.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;

using yoha::bench::BenchTerrain;
constexpr int kRays = 1000;
constexpr float kRayLength = 500.0f;

struct StageScene {
    cBgDatabase database;
    std::unique_ptr<Grid> staticGrid;
    std::unique_ptr<tBg> stage;
    std::vector<Grid::RAY_T> rays;

    StageScene() {
        staticGrid = BenchTerrain::makeGrid();
        stage = std::make_unique<tBg>(database);
        stage->setStaticGrid(staticGrid.get());
        stage->setDynamicGrid(std::make_unique<Grid>(BenchTerrain::header()));
        rays = BenchTerrain::makeRays(kRays, 24);
    }
};

const StageScene& scene() {
    static const StageScene s;
    return s;
}

void BM_StageCastRay(benchmark::State& state) {
    const StageScene& s = scene();
    tBg::RAY_QUERY_T query;
    query.mLength = kRayLength;
    query.mMask = 511;
    tBg::RAY_RESULT_T result;
    yoha::bench::startCountingAllocs();
    for (auto _ : state) {
        for (const Grid::RAY_T& ray : s.rays) {
            query.mOrigin = ray.mOrigin;
            query.mDirection = ray.mDirection;
            benchmark::DoNotOptimize(s.stage->castRay(query, result));
        }
    }
    state.counters["allocs_per_ray"] =
        benchmark::Counter(static_cast<double>(yoha::bench::stopCountingAllocs()) /
                           static_cast<double>(state.iterations() * kRays));
}
BENCHMARK(BM_StageCastRay)->Unit(benchmark::kMicrosecond);

void BM_StageCastRay_Baseline(benchmark::State& state) {
    const StageScene& s = scene();
    const Grid* staticGrid = s.stage->getStaticGrid();
    const Grid* dynamicGrid = s.stage->getDynamicGrid();
    Grid::RAY_QUERY_T query;
    for (auto _ : state) {
        for (const Grid::RAY_T& ray : s.rays) {
            query.mRay = ray;
            query.mLength = kRayLength;
            Grid::RAY_RESULT_T result = staticGrid->raycast(query);
            if (result.mDistance < query.mLength) query.mLength = result.mDistance;
            const Grid::RAY_RESULT_T dynamic = dynamicGrid->raycast(query);
            if (dynamic.mDistance < Grid::kNoHit) result = dynamic;
            benchmark::DoNotOptimize(result);
        }
    }
}
BENCHMARK(BM_StageCastRay_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
