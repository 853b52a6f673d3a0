// One draw of a bump water surface on the off-screen device, timing the CPU-side submission
// only (the GPU is drained outside the timed part): two wave steps at resolution 256 with four
// stored hits pressed into the first, then the surface. The baseline issues the same two
// full-screen passes, four press draws and surface draw straight through the device with the
// same programs, targets and buffers, and none of the surface's bookkeeping.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "BenchGpu.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/ShaderFile.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"
#include "particle/iWater.h"
#include "particle/tWaterBump.h"
#include "render/ModelShaderSupport.h"

namespace {

constexpr uint16_t kResolution = 256;
constexpr uint8_t kSteps = 2;
constexpr int kHits = 4;
constexpr float kPi = 3.14159265358979f;

class BenchWater : public tWaterBump {
public:
    BenchWater() : tWaterBump(nullptr, HitFilter()) {}
    float getDeltaTime() override { return 1.0f; }
    void setSteps(uint8_t steps) { mStepsThisFrame = steps; }
};

struct WaterScene : yoha::bench::GpuBenchScene {
    WaterScene() {
        if (!open) return;
        camera = std::make_unique<Vx::tCamera>(0);
        camera->mPosition = Vx::Vec3(0.0f, 300.0f, -200.0f);
        camera->mTarget = Vx::Vec3(0.0f, 0.0f, 0.0f);
        camera->updateMatrices();
        cameras->setActiveCamera(camera.get(), 0);
        target = Zarnik::createRenderTarget(256, 256, 0, 7, 1, 1);
        iWater::loadSharedResources();
        water = std::make_unique<BenchWater>();
        water->mWaveResolution = kResolution;
        water->setSize(Vx::Vec2(400.0f, 400.0f));
        water->mRippleTimer = 1e9f;
        water->start();
        water->updateA();  // the mesh and its buffers
    }
    ~WaterScene() {
        if (!open) return;
        water.reset();
        iWater::releaseSharedResources();
        cameras->setActiveCamera(nullptr, 0);
    }
    bool ready() const { return open && iWater::hasSharedResources() && water->getVertexBuffer(); }

    // Four discs about the centre, as hits arrive between draws.
    void storeHits() {
        for (int i = 0; i < kHits; ++i) {
            EFFECT_HIT_T hit;
            hit.mKind = 2;
            hit.mSize = 20.0f;
            hit.mStrength = 1.0f;
            hit.mForce = 1;
            water->receiveLocal(hit, 0.1f * static_cast<float>(i) - 0.15f, 0.05f * static_cast<float>(i));
        }
    }

    std::unique_ptr<Vx::tCamera> camera;
    std::shared_ptr<Zarnik::CRenderTarget> target;
    std::unique_ptr<BenchWater> water;
};

using yoha::bench::drainGpu;

void BM_WaterWaveStep(benchmark::State& state) {
    WaterScene s;
    if (!s.ready()) {
        state.SkipWithError("no GL context or no water programs");
        return;
    }
    Zarnik::setRenderTarget(s.target.get(), nullptr);
    // A first draw outside the timing shows the work is all done: the hits pressed, both
    // steps taken and a surface program found.
    s.storeHits();
    s.water->setSteps(kSteps);
    const uint8_t before = s.water->getStepCounter();
    s.water->simulate();
    if (s.water->getHitCount() != 0 || s.water->getStepCounter() != before + kSteps ||
        s.water->drawSurface() == 0) {
        state.SkipWithError("the surface skipped its steps, presses or draw");
        return;
    }
    drainGpu();
    // Two more untimed frames let the driver build the program variants each target turn
    // needs.
    for (int i = 0; i < 2; ++i) {
        s.storeHits();
        s.water->setSteps(kSteps);
        s.water->simulate();
        s.water->drawSurface();
        drainGpu();
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.storeHits();
        s.water->setSteps(kSteps);
        state.ResumeTiming();
        iWater::drawJob(s.water.get());
        state.PauseTiming();
        drainGpu();
        state.ResumeTiming();
    }
    state.counters["resolution"] = kResolution;
}
BENCHMARK(BM_WaterWaveStep)->Unit(benchmark::kMicrosecond);

struct PRESS_VERTEX_T {
    float x, y;
    uint32_t mColor;
};

// The baseline's device calls for one draw, kept out of line so a profiler can count them.
struct BaselineFrame {
    std::shared_ptr<Zarnik::CShader> wave, press, surface;
    std::shared_ptr<Zarnik::CConstantBuffer> waveBlock, pressBlock, waterBlock;
    Zarnik::CRenderTarget* heights[3] = {};
    Zarnik::CRenderTarget* target = nullptr;
    const Zarnik::CBufferBase* vertices = nullptr;
    const Zarnik::CImmutableBuffer* indices = nullptr;
    uint32_t indexCount = 0;
    Vx::Matrix projection;
    const Zarnik::CViewBase* white = nullptr;
    Vx::sGraphics* graphics = nullptr;
    uint32_t counter = 0;

    // Instanced apart for the untimed first frame (0) and the timed ones (1), so a profiler
    // can count the timed ones alone.
    template <int kTimed>
    __attribute__((noinline)) void submitBaselineFrame() {
        static constexpr float kZero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (uint8_t step = 0; step < kSteps; ++step) {
            Zarnik::setRenderTarget(heights[counter % 3], nullptr);
            Zarnik::clearRenderTarget(kZero);
            wave->apply(0, 15);
            {
                Vx::cScopedMapCB<float> block(*waveBlock, 0);
                float* b = block.get();
                std::memset(b, 0, iWater::kWaveBlockBytes);
                b[0] = -1.0f / kResolution;
                b[2] = 1.0f / kResolution;
                b[5] = -1.0f / kResolution;
                b[7] = 1.0f / kResolution;
                b[8] = 1.9979f;
                b[9] = 0.9979f;
                b[10] = 0.4f;
                b[12] = b[14] = 400.0f / kResolution;
            }
            heights[(counter + 1) % 3]->bindPs(0);
            heights[(counter + 2) % 3]->bindPs(1);
            Zarnik::setDepthStencilState(0);
            Zarnik::setRasterizerState(0);
            Zarnik::drawFullScreen();
            if (step == 0) {
                press->apply(3, 15);
                for (int h = 0; h < kHits; ++h) {
                    {
                        Vx::cScopedMapCB<float> block(*pressBlock, 0);
                        std::memset(block.get(), 0, 16);
                        block.get()[0] = 1.0f;
                    }
                    const float u = 0.1f * static_cast<float>(h) - 0.15f;
                    const float v = 0.05f * static_cast<float>(h);
                    auto* p = static_cast<PRESS_VERTEX_T*>(Zarnik::allocVertices(5, 17));
                    p[0] = {u, v, 0xFFFFFFFFu};
                    for (uint32_t j = 0; j < 16; ++j) {
                        const float a = static_cast<float>(j) * kPi / 8.0f;
                        p[1 + j] = {u + std::cos(a) * 0.05f, v + std::sin(a) * 0.05f, 0x7F000000u};
                    }
                    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
                    Zarnik::drawIndexed(graphics->drawLineFan(17), Zarnik::TOPOLOGY_TRIANGLE_STRIP);
                }
            }
            ++counter;
        }
        Zarnik::setRenderTarget(target, nullptr);
        Zarnik::setDepthStencilState(1);
        Zarnik::setRasterizerState(2);
        {
            Vx::cScopedMapCB<float> block(*waterBlock, 1);
            float* b = block.get();
            projection.storeFloats(b);
            Vx::inverseMatrix(projection).storeFloats(b + 16);
            Vx::Matrix::identity.storeFloats(b + 32);
            b[48] = 1.0f;
            b[49] = 1.0f;
        }
        surface->apply(2, 15);
        // The surface reads the target at the step counter, as the water does.
        heights[counter % 3]->bindPs(0);
        heights[counter % 3]->bindVsGs(0);
        model_shaders::bindView(1, white, 1);
        const uint32_t offset = 0;
        Zarnik::bindVertexBuffers(&vertices, 1, 9, &offset);
        Zarnik::bindIndexBuffer(indices, 0);
        Zarnik::drawIndexed(indexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    }
};

void BM_WaterWaveStep_Baseline(benchmark::State& state) {
    WaterScene s;
    if (!s.ready()) {
        state.SkipWithError("no GL context or no water programs");
        return;
    }
    BaselineFrame f;
    f.wave = Vx::ShaderFile::load(iWater::kWavePath);
    f.press = Vx::ShaderFile::load(iWater::kPressPath);
    const int32_t surfaceIndex = iWater::findSurfaceProgram(iWater::FLAG_PLANAR);
    if (surfaceIndex >= 0) f.surface = Vx::ShaderFile::load(iWater::kSurfacePrograms[surfaceIndex].mPath);
    if (!f.wave || !f.press || !f.surface) {
        state.SkipWithError("no water programs");
        return;
    }
    f.waveBlock = Zarnik::createConstantBuffer(iWater::kWaveBlockBytes);
    f.pressBlock = Zarnik::createConstantBuffer(16);
    f.waterBlock = Zarnik::createConstantBuffer(iWater::kWaterBlockBytes);
    for (uint8_t i = 0; i < 3; ++i) f.heights[i] = s.water->getHeightTarget(i);
    f.target = s.target.get();
    f.vertices = s.water->getVertexBuffer().get();
    f.indices = s.water->getIndexBuffer().get();
    f.indexCount = s.water->getStoredIndexCount();
    f.projection = s.camera->getProjectionMatrix();
    f.white = s.graphics->getTexture(0);
    f.graphics = s.graphics.get();
    // Three frames outside the timing, as the surface has.
    for (int i = 0; i < 3; ++i) {
        f.submitBaselineFrame<0>();
        drainGpu();
    }
    for (auto _ : state) {
        f.submitBaselineFrame<1>();
        state.PauseTiming();
        drainGpu();
        state.ResumeTiming();
    }
    state.counters["resolution"] = kResolution;
}
BENCHMARK(BM_WaterWaveStep_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
