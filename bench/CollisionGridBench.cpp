// The collision grid against testing every triangle: 1,000 rays of length 500 over a synthetic
// terrain of 100,352 triangles in 250-unit cells, and one capsule push-out on the same terrain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "BenchTerrain.h"
#include "collision/Aabb.h"
#include "collision/cResourceCollisionGrid.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;

using yoha::bench::BenchTerrain;
constexpr int kRays = 1000;
constexpr float kRayLength = 500.0f;

// The data shared by the three benchmarks: the grid, the same triangles as a flat list, the rays
// and the capsule centres. The constructor fills it once and the benchmarks only read it.
struct Terrain {
    std::unique_ptr<Grid> grid;
    std::vector<Vx::Vec3> triangles;  // three vertices each, for the baseline
    std::vector<Vx::cResourceCollisionGrid::RAY_T> rays;
    std::vector<Vx::Vec3> capsules;

    Terrain() {
        grid = BenchTerrain::makeGrid(&triangles);
        // The callback collects capsule centres while the rays are made. The 10 follows from the
        // push benchmark's capsule: half length 50 plus radius 20, less the 60 added here.
        // Changing one of these changes the depth.
        rays = BenchTerrain::makeRays(kRays, 39, [this](const Vx::Vec3& ground) {
            capsules.push_back(ground + Vx::Vec3(0.0f, 60.0f, 0.0f));  // sunk 10 into the ground
        });
    }
};

// Built on the first call and then kept. Each benchmark calls it before its timed loop, so the
// building is not measured.
const Terrain& terrain() {
    static const Terrain t;
    return t;
}

void BM_GridRaycast(benchmark::State& state) {
    const Terrain& t = terrain();
    int hits = 0;
    for (auto _ : state) {
        for (const auto& ray : t.rays) {
            Grid::RAY_QUERY_T query;
            query.mRay = ray;
            query.mLength = kRayLength;
            const Grid::RAY_RESULT_T hit = t.grid->raycast(query);
            hits += hit.mDistance != Grid::kNoHit;
            benchmark::DoNotOptimize(hit);
        }
    }
    // Hits per ray. The baseline reports the same ratio over the same rays, so a difference
    // between the two counters means that the grid and the full search disagree.
    state.counters["hit_rate"] =
        static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kRays);
}
BENCHMARK(BM_GridRaycast)->Unit(benchmark::kMillisecond);

void BM_GridRaycast_Baseline(benchmark::State& state) {
    const Terrain& t = terrain();
    int hits = 0;
    for (auto _ : state) {
        for (const auto& ray : t.rays) {
            float best = Grid::kNoHit;
            for (size_t i = 0; i < t.triangles.size(); i += 3) {
                float distance;
                // Nothing here compares distance with best, so finding the nearest hit depends on
                // the call treating best as its limit. distance has no initial value and is read
                // only after the call returns true.
                if (Vx::intersectRayTriangle(t.triangles[i], t.triangles[i + 1], t.triangles[i + 2],
                                             ray.mOrigin, ray.mDirection, &distance, best) &&
                    distance <= kRayLength) {
                    best = distance;
                }
            }
            hits += best != Grid::kNoHit;
            benchmark::DoNotOptimize(best);
        }
    }
    state.counters["hit_rate"] =
        static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kRays);
}
BENCHMARK(BM_GridRaycast_Baseline)->Unit(benchmark::kMillisecond);

// Each iteration pushes one capsule and moves on to the next centre, wrapping at the end, so the
// time is a mean over many places. Only the centre changes between queries. The list must not be
// empty, since its size is the divisor.
void BM_GridPushCapsule(benchmark::State& state) {
    const Terrain& t = terrain();
    size_t next = 0;
    Grid::CAPSULE_QUERY_T query;
    query.mCapsule.mHalfLength = 50.0f;
    query.mCapsule.mRadius = 20.0f;
    query.mDirection = Vx::Vec3(0, -1, 0);
    for (auto _ : state) {
        query.mCapsule.mCenter = t.capsules[next];
        next = (next + 1) % t.capsules.size();
        const Grid::PUSH_RESULT_T result = t.grid->pushCapsule(query);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_GridPushCapsule)->Unit(benchmark::kMicrosecond);

}  // namespace
