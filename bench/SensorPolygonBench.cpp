#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AllocCounter.h"
#include "event/cEvComSG_Polygon.h"
#include "stage/iBgObject.h"

namespace {

constexpr int kObjects = 3000;
constexpr int kPolygons = 10;
constexpr int kMarkersPerPolygon = 8;

// 3,000 stage objects, of which each of 10 polygon owners names 8 markers on a circle; the
// rest are ordinary objects with names of similar length.
struct PolygonField {
    PolygonField() {
        mObjects.reserve(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            const bool marker = i < kPolygons * kMarkersPerPolygon;
            const int owner = i % kPolygons;
            const int corner = i / kPolygons;
            std::string name = marker ? "Fence" + std::to_string(owner) + "_Pole" + std::to_string(corner)
                                      : "Bg_Rock_Object_" + std::to_string(i);
            auto object = std::make_unique<iBgObject>(std::move(name));
            object->mIndex = static_cast<int16_t>(i);
            const float a = 6.2831853f * static_cast<float>(corner) / kMarkersPerPolygon;
            object->mPosition = Vx::Vec3(1000.0f * owner + 200.0f * std::cos(a), 200.0f * std::sin(a), 0.0f);
            mObjects.push_back(std::move(object));
        }
        for (int p = 0; p < kPolygons; ++p) {
            mPolygons.emplace_back();
            mPolygons.back().mOwnerName = "Fence" + std::to_string(p) + "_";
            mPolygons.back().rebuild(mObjects);
        }
    }
    std::vector<std::unique_ptr<iBgObject>> mObjects;
    std::vector<cEvComSG_Polygon> mPolygons;
};

// One frame of the 10 polygons with nothing moving: each walks the stage and finds its outline
// unchanged.
void BM_SensorPolygonUpdate(benchmark::State& state) {
    PolygonField field;
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (cEvComSG_Polygon& polygon : field.mPolygons) polygon.rebuild(field.mObjects);
        benchmark::DoNotOptimize(field.mPolygons.data());
    });
    size_t vertices = 0;
    for (const cEvComSG_Polygon& polygon : field.mPolygons) vertices += polygon.mVertices.size();
    state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_SensorPolygonUpdate);

// The same substring searches of the 10 owner names over the 3,000 object names in a plain
// loop.
void BM_SensorPolygonUpdate_Baseline(benchmark::State& state) {
    PolygonField field;
    for (auto _ : state) {
        size_t found = 0;
        for (const cEvComSG_Polygon& polygon : field.mPolygons) {
            for (const auto& object : field.mObjects) {
                if (object->getName().find(polygon.mOwnerName) != std::string::npos) ++found;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SensorPolygonUpdate_Baseline);

}  // namespace
