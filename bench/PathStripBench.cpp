// The strip of a 64-point road at 16 samples a span (1,892 vertices) built into its vertex
// array, against a plain loop that evaluates the same curve points and writes position, colour
// and UV of each vertex pair into a vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "math/Vector.h"
#include "stage/cBgObjectPath.h"

namespace {

constexpr int kPoints = 64;
// The 16 samples of a span include both of its ends, so a span adds 15 new ones: 63 spans times
// 15, plus the very first sample, give 946 pairs, which are 1,892 vertices.
constexpr int8_t kSegment = 16;

Vx::Vec3 roadPoint(int i) {
    const float t = static_cast<float>(i);
    // Since z alone drops by 100 per index, neighbouring points are at least 100 units apart and
    // no two coincide, while the sines add bends within 200 and slopes within 20.
    return {std::sin(t * 0.3f) * 200.0f, std::sin(t * 0.1f) * 20.0f, -t * 100.0f};
}

void layRoad(cBgObjectPath& path) {
    path.mSegment = kSegment;
    path.mPoints.assign(kPoints, cBgObjectPath::POINT_T());
    for (int i = 0; i < kPoints; ++i) {
        path.mPoints[i].mPosition = roadPoint(i);
        path.mPoints[i].mColor = i % 2 ? 0xFFFFFFFFu : 0xFF80C0FFu;
    }
    path.mPosition = Vx::Vec3(100.0f, 0.0f, 50.0f);
    // The transform alone: the strip is built in the loop below.
    path.mMatrix = Vx::Matrix();
    // Must stay equal to the offset of the plain loop, or the two benchmarks would compute
    // different positions.
    path.mMatrix.r3 = Vx::Vec4(100.0f, 0.0f, 50.0f, 1.0f);
}

void BM_PathStrip(benchmark::State& state) {
    cBgObjectPath path;
    layRoad(path);
    std::vector<cBgObjectPath::VERTEX_T> vertices;
    for (auto _ : state) {
        path.buildStrip(vertices);
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices.size()));
}
BENCHMARK(BM_PathStrip);

struct PLAIN_VERTEX_T {
    Vx::Vec3 mPosition;
    uint32_t mColor;
    float mU, mV;
};

void BM_PathStrip_Baseline(benchmark::State& state) {
    std::vector<Vx::Vec3> points(kPoints);
    for (int i = 0; i < kPoints; ++i) points[i] = roadPoint(i);
    const Vx::Vec3 offset(100.0f, 0.0f, 50.0f);
    const int steps = kSegment - 1;
    std::vector<PLAIN_VERTEX_T> vertices;
    for (auto _ : state) {
        // Keeps the capacity, so growth is paid for in the first iteration only. Without it the
        // strips would pile up and size() below would not be the count of one iteration.
        vertices.clear();
        float length = 0.0f;
        Vx::Vec3 previous = points[0];
        // The start pair is written ahead of the loop because j begins at 1: the first sample of a
        // span is the last one of the span before.
        vertices.push_back({points[0] + offset + Vx::Vec3(-50, 0, 0), 0xFFFFFFFFu, -0.5f, 0.0f});
        vertices.push_back({points[0] + offset + Vx::Vec3(50, 0, 0), 0xFFFFFFFFu, 0.5f, 0.0f});
        for (int k = 0; k + 1 < kPoints; ++k) {
            for (int j = 1; j <= steps; ++j) {
                const float f = static_cast<float>(j) / static_cast<float>(steps);
                // The ends have no outer neighbour, so the end point stands in for it: span 0 asks
                // for point -1 and gets 0, span 62 asks for 64 and gets 63.
                auto at = [&](int i) { return points[std::clamp(i, 0, kPoints - 1)]; };
                const Vx::Vec3 p = Vx::catmullRom(at(k - 1), at(k), at(k + 1), at(k + 2), f);
                length += Vx::Vec3::length(p - previous);
                previous = p;
                // V follows the distance travelled along the sampled curve, 1 per 100 units, so
                // 250 units give 2.5.
                const float v = length * 0.01f;
                vertices.push_back({p + offset + Vx::Vec3(-50, 0, 0), 0xFFFFFFFFu, -0.5f, v});
                vertices.push_back({p + offset + Vx::Vec3(50, 0, 0), 0xFFFFFFFFu, 0.5f, v});
            }
        }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(vertices.size()));
}
BENCHMARK(BM_PathStrip_Baseline);

}  // namespace
