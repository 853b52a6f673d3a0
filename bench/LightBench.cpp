// Gathering the point lights that reach 10,000 instance spheres from a group of 32 lights:
// through Vx::sLight::gatherLights against a plain loop with the same distance test and
// std::sort into one reused vector.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "graphics/sLight.h"

namespace {

constexpr int kSpheres = 10000;
constexpr int kLights = 32;

struct Sphere {
    Vx::Vec3 centre;
    float radius;
};

struct Scene {
    Vx::sLight manager;
    Vx::cLightGroup group;
    std::vector<Sphere> spheres;

    Scene() {
        // A fixed start value gives both benchmarks the same lights and spheres. It must not be 0,
        // because these shifts and xors would then yield 0 forever.
        uint32_t x = 2463534242u;
        auto next = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            // The remainder is 0 to 3999, so coordinates run from -2000 to 1999.
            return static_cast<float>(x % 4000) - 2000.0f;
        };
        for (int i = 0; i < kLights; ++i) {
            // Handed over to the group, which keeps it in mPointLights; nothing here deletes it.
            auto* light = new Vx::cPointLight;
            light->mPos = {next(), next() * 0.1f, next()};
            // Ranges cycle through 300, 350 and so on up to 650, repeating every eight lights.
            light->mRangeMax = 300.0f + static_cast<float>(i % 8) * 50.0f;
            group.addLight(light);
        }
        spheres.reserve(kSpheres);
        // Height is scaled to a tenth, so the spheres lie in a flat slab, like the lights.
        for (int i = 0; i < kSpheres; ++i) spheres.push_back({{next(), next() * 0.1f, next()}, 40.0f});
    }
};

void BM_GatherLights(benchmark::State& state) {
    Scene scene;
    std::vector<Vx::iLight*> out;
    for (auto _ : state) {
        size_t total = 0;
        for (const Sphere& s : scene.spheres) {
            Vx::sLight::gatherLights(scene.group, out, s.centre, s.radius);
            total += out.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSpheres);
}
BENCHMARK(BM_GatherLights);

void BM_GatherLights_Baseline(benchmark::State& state) {
    Scene scene;
    // Declared outside the loop so that clear() keeps the capacity and later spheres need few or
    // no allocations.
    std::vector<std::pair<float, Vx::iLight*>> kept;
    std::vector<Vx::iLight*> out;
    for (auto _ : state) {
        size_t total = 0;
        for (const Sphere& s : scene.spheres) {
            kept.clear();
            out.clear();
            for (const auto& light : scene.group.mPointLights) {
                // Lights that are off or have almost no alpha are left out before the distance is
                // worked out.
                if (!light->mbEnable || light->mColor.a < 0.00001f) continue;
                const float d = Vx::Vec3::distance(s.centre, light->mPos);
                // The sphere and the light's range must overlap: range 300 and radius 40 accept a
                // distance of 339 but not 340.
                if (d < light->mRangeMax + s.radius) kept.emplace_back(d, light.get());
            }
            // Nearest light first.
            std::sort(kept.begin(), kept.end(),
                      [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [d, light] : kept) out.push_back(light);
            total += out.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * kSpheres);
}
BENCHMARK(BM_GatherLights_Baseline);

}  // namespace
