// The stage's ray query against the grid query it wraps: 1,000 rays of length 500 through
// tBg::castRay (the grids, mask 511) over a terrain of 100,352 triangles in 250-unit cells and
// an empty dynamic grid, and the same rays as the two direct grid ray casts.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "AllocCounter.h"
#include "collision/cResourceCollisionGrid.h"
#include "stage/cBgDatabase.h"
#include "stage/tBg.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;

constexpr int kQuads = 224;  // per side: 224 x 224 x 2 = 100,352 triangles
constexpr float kQuadSize = 50.0f;
constexpr int kStrips = 4;
constexpr int kRays = 1000;
constexpr float kRayLength = 500.0f;

float heightAt(float x, float z) {
    return 40.0f * std::sin(x / 310.0f) * std::cos(z / 420.0f) + 8.0f * std::sin((x + z) / 90.0f);
}

struct StageScene {
    cBgDatabase database;
    std::unique_ptr<Grid> staticGrid;
    std::unique_ptr<tBg> stage;
    std::vector<Grid::RAY_T> rays;

    StageScene() {
        const float span = kQuads * kQuadSize;
        const Grid::HEADER_T header = Grid::HEADER_T::compute({0, 0, 0}, {span, 0, span}, true);
        staticGrid = std::make_unique<Grid>(header);
        const int rowsPerStrip = kQuads / kStrips;
        const int columns = kQuads + 1;
        for (int strip = 0; strip < kStrips; ++strip) {
            std::vector<Vx::Vec3> vertices;
            std::vector<uint32_t> indices;
            std::vector<uint32_t> edges;
            for (int row = 0; row <= rowsPerStrip; ++row) {
                for (int column = 0; column < columns; ++column) {
                    const float x = column * kQuadSize;
                    const float z = (strip * rowsPerStrip + row) * kQuadSize;
                    vertices.emplace_back(x, heightAt(x, z), z);
                }
            }
            for (int row = 0; row < rowsPerStrip; ++row) {
                for (int column = 0; column < kQuads; ++column) {
                    const uint32_t a = row * columns + column;
                    const uint32_t b = a + 1;
                    const uint32_t c = a + columns;
                    const uint32_t d = c + 1;
                    for (const uint32_t i : {a, c, b, b, c, d}) indices.push_back(i);
                    for (const uint32_t i : {a, b, a, c, b, c}) edges.push_back(i);
                }
            }
            staticGrid->addOwner(vertices, indices, edges, static_cast<uint16_t>(strip), nullptr);
        }
        stage = std::make_unique<tBg>(database);
        stage->setStaticGrid(staticGrid.get());
        stage->setDynamicGrid(std::make_unique<Grid>(header));
        std::mt19937 rng(24);
        std::uniform_real_distribution<float> place(600.0f, span - 600.0f);
        std::uniform_real_distribution<float> lean(-0.6f, 0.6f);
        for (int i = 0; i < kRays; ++i) {
            const float x = place(rng), z = place(rng);
            rays.push_back(
                {{x, heightAt(x, z) + 150.0f, z}, Vx::Vec3::normalize({lean(rng), -1.0f, lean(rng)})});
        }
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
