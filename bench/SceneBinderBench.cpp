// The game's scene binder filling its 1088-byte scene buffer 10,000 times for a full scene
// (hemisphere, two directional and four point lights, fog, four shadow cascades), against a
// plain function that writes the same bytes, prepared once, into the same buffer. The binder's
// allocation counter counts operator new calls per binder call.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "AllocCounter.h"
#include "BenchGpu.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"
#include "render/sShader.h"
#include "system/sConfig.h"

namespace {

// Both benchmarks multiply this into their item counts and the binder benchmark also divides its
// allocation total by it, so the loops and the arithmetic must keep sharing the one constant.
constexpr int kCalls = 10000;

// The raw pointers in scene, and the camera handed to cameras, refer to objects this struct itself
// owns. The unique_ptr members and the declared destructor rule out copying and moving, so it is
// built in place and outlives every setupScene call.
struct Scene {
    Scene() {
        open = yoha::bench::openBenchDevice(64, 64);
        // A failed open leaves the unique_ptr members null. The destructor returns on the same
        // flag, and a caller has to test it before using game.
        if (!open) return;
        config = std::make_unique<Vx::sConfig>();
        cameras = std::make_unique<Vx::sCamera>(64, 64);
        lights = std::make_unique<Vx::sLight>();
        shadow = std::make_unique<Vx::sShadow>();
        shadow->createTargets(256, 256);
        game = std::make_unique<::sShader>();
        camera = std::make_unique<Vx::tCamera>(0);
        camera->mPosition = Vx::Vec3(0, 50, -200);
        camera->mTarget = Vx::Vec3(0, 0, 0);
        camera->updateMatrices();
        cameras->setActiveCamera(camera.get(), 0);
        group.mAmbientMode = Vx::cLightGroup::AMBIENT_HEMISPHERE;
        for (int i = 0; i < 2; ++i) {
            auto light = std::make_unique<Vx::cDirectionalLight>();
            // The two directions differ only in x: (0, -1, 0.2) for i = 0 and (0.3, -1, 0.2) for i
            // = 1.
            light->mDirection = Vx::Vec3(0.3f * float(i), -1, 0.2f);
            group.mDirectionalLights.push_back(std::move(light));
        }
        for (int i = 0; i < 4; ++i) {
            points[i] = std::make_unique<Vx::cPointLight>();
            points[i]->mPos = Vx::Vec3(float(i) * 10, 5, 0);
            scene.mPointLights.push_back(points[i].get());
        }
        fog.mHeight.mbRelative = true;
        scene.mpLightGroup = &group;
        scene.mpFogGroup = &fog;
    }
    ~Scene() {
        if (!open) return;
        // The camera is deregistered before it is destroyed, then the objects go in the reverse of
        // their creation order. They are reset by hand because members are otherwise destroyed
        // after this body, which would be after the shutdown call.
        cameras->setActiveCamera(nullptr, 0);
        camera.reset();
        game.reset();
        shadow.reset();
        lights.reset();
        cameras.reset();
        config.reset();
        Zarnik::shutdown();
    }

    bool open = false;
    std::unique_ptr<Vx::sConfig> config;
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::sLight> lights;
    std::unique_ptr<Vx::sShadow> shadow;
    std::unique_ptr<::sShader> game;
    std::unique_ptr<Vx::tCamera> camera;
    Vx::cLightGroup group;
    std::unique_ptr<Vx::cPointLight> points[4];
    Vx::cFogGroup fog;
    Vx::sShader::SCENE_T scene;
};

// The prepared bytes written whole, as a binder with nothing to compute would.
void writePrepared(Zarnik::CConstantBuffer& buffer, const Vx::cbScene& prepared) {
    void* out = buffer.mapVsPs(::sShader::kSceneSlot);
    // Copies the whole struct, so the mapped memory must have room for sizeof(cbScene) bytes.
    std::memcpy(out, &prepared, sizeof(prepared));
    buffer.unmap();
}

void BM_SceneBinder(benchmark::State& state) {
    Scene s;
    if (!s.open) {
        state.SkipWithError("no GL context");
        return;
    }
    // Counting starts once the scene is built, so set-up allocations stay out of the figure.
    yoha::bench::startCountingAllocs();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) s.game->setupScene(s.scene);
    }
    // For example, 100,000 allocations over 5 iterations give 100000 / (5 * 10000) = 2 per call.
    state.counters["allocs_per_call"] = static_cast<double>(yoha::bench::stopCountingAllocs()) /
                                        (static_cast<double>(state.iterations()) * kCalls);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_SceneBinder)->Unit(benchmark::kMillisecond);

void BM_SceneBinder_Baseline(benchmark::State& state) {
    Scene s;
    if (!s.open) {
        state.SkipWithError("no GL context");
        return;
    }
    // The struct is filled once, ahead of the timed loop, which leaves only map, copy and unmap to
    // be measured.
    Vx::cbScene prepared{};
    ::sShader::fillScene(s.scene, prepared);
    Zarnik::CConstantBuffer& buffer = *s.game->getConstantBuffer();
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) writePrepared(buffer, prepared);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_SceneBinder_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
