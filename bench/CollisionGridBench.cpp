// The collision grid against testing every triangle: 1,000 rays of length 500 over a synthetic
// terrain of 100,352 triangles in 250-unit cells, and one capsule push-out on the same terrain.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "collision/Aabb.h"
#include "collision/cResourceCollisionGrid.h"

namespace {

using Grid = Vx::cResourceCollisionGrid;

constexpr int kQuads = 224;  // per side: 224 x 224 x 2 = 100,352 triangles
constexpr float kQuadSize = 50.0f;
constexpr int kStrips = 4;  // owners, so each owner's counts fit their 16-bit fields
constexpr int kRays = 1000;
constexpr float kRayLength = 500.0f;

float heightAt(float x, float z) {
    return 40.0f * std::sin(x / 310.0f) * std::cos(z / 420.0f) + 8.0f * std::sin((x + z) / 90.0f);
}

struct Terrain {
    std::unique_ptr<Grid> grid;
    std::vector<Vx::Vec3> triangles;  // three vertices each, for the baseline
    std::vector<Vx::cResourceCollisionGrid::RAY_T> rays;
    std::vector<Vx::Vec3> capsules;

    Terrain() {
        const float span = kQuads * kQuadSize;
        Grid::HEADER_T header = Grid::HEADER_T::compute({0, 0, 0}, {span, 0, span}, true);
        grid = std::make_unique<Grid>(header);
        const int rowsPerStrip = kQuads / kStrips;
        for (int strip = 0; strip < kStrips; ++strip) {
            std::vector<Vx::Vec3> vertices;
            std::vector<uint32_t> indices;
            std::vector<uint32_t> edges;
            const int columns = kQuads + 1;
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
                    // Facing up: (x, z), (x, z + 1), (x + 1, z) and its partner.
                    for (const uint32_t i : {a, c, b, b, c, d}) indices.push_back(i);
                    for (const uint32_t i : {a, b, a, c, b, c}) edges.push_back(i);
                }
            }
            grid->addOwner(vertices, indices, edges, static_cast<uint16_t>(strip), nullptr);
            for (const uint32_t i : indices) triangles.push_back(vertices[i]);
        }
        std::mt19937 rng(39);
        std::uniform_real_distribution<float> place(600.0f, span - 600.0f);
        std::uniform_real_distribution<float> lean(-0.6f, 0.6f);
        for (int i = 0; i < kRays; ++i) {
            const float x = place(rng), z = place(rng);
            rays.push_back({{x, heightAt(x, z) + 150.0f, z}, Vx::Vec3::normalize({lean(rng), -1.0f, lean(rng)})});
            capsules.emplace_back(x, heightAt(x, z) + 60.0f, z);  // sunk 10 into the ground
        }
    }
};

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
    state.counters["hit_rate"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kRays);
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
                if (Vx::intersectRayTriangle(t.triangles[i], t.triangles[i + 1], t.triangles[i + 2], ray.mOrigin,
                                             ray.mDirection, &distance, best) &&
                    distance <= kRayLength) {
                    best = distance;
                }
            }
            hits += best != Grid::kNoHit;
            benchmark::DoNotOptimize(best);
        }
    }
    state.counters["hit_rate"] = static_cast<double>(hits) / (static_cast<double>(state.iterations()) * kRays);
}
BENCHMARK(BM_GridRaycast_Baseline)->Unit(benchmark::kMillisecond);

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
