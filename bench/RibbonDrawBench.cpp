// The ribbon's drawing on the processor side: sixteen ribbons of 64 band points each, every
// frame registering their passes, filling the band block and writing the strip into a vertex
// ring, against the same strips and blocks written in a plain loop over arrays.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "AllocCounter.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/sShadow.h"
#include "heroine/cloth/tRizavodi.h"
#include "system/sConfig.h"

namespace {

using Vx::Vec3;

constexpr int kRibbons = 16;
constexpr uint32_t kBandPoints = 64;
constexpr uint32_t kVertices = kBandPoints * 2;
constexpr int kFrames = 1;
constexpr float kWidth = 1280.0f;
constexpr float kHeight = 720.0f;

// A pair of the strip at point i of ribbon r.
void bandPair(int r, uint32_t i, Vec3& a, Vec3& b) {
    const float x = 12.0f * static_cast<float>(i);
    const float y = 100.0f + 40.0f * static_cast<float>(r);
    a = Vec3(x, y + 10.0f, 0.0f);
    b = Vec3(x, y - 10.0f, 0.0f);
}

// The managers registration reads: the renderer, the camera manager, shadows on with one cascade.
struct DrawWorld {
    std::unique_ptr<Vx::sConfig> mConfig = std::make_unique<Vx::sConfig>();
    std::unique_ptr<Vx::sCamera> mCameras = std::make_unique<Vx::sCamera>(1280, 720);
    std::unique_ptr<Vx::sRenderer> mRenderer = std::make_unique<Vx::sRenderer>();
    std::unique_ptr<Vx::sShadow> mShadow = std::make_unique<Vx::sShadow>();
    DrawWorld() { mShadow->mCascades.resize(1); }
    void endFrame() {
        for (uint8_t layer = 0; layer < Vx::sRenderer::kLayerCount; ++layer)
            mRenderer->getDrawList(layer).clear();
    }
};

void BM_RibbonBandDraw(benchmark::State& state) {
    DrawWorld world;
    std::vector<std::unique_ptr<tRizavodi>> ribbons;
    for (int r = 0; r < kRibbons; ++r) {
        auto ribbon = std::make_unique<tRizavodi>(tRizavodi::PARAM_T{}, 13);
        for (uint32_t i = 0; i < kBandPoints; ++i) {
            Vec3 a, b;
            bandPair(r, i, a, b);
            const float u = static_cast<float>(2 * i) / 36.0f;
            ribbon->mVertices[2 * i] = {a, 0xFFFFFFFFu, u, 0.0f};
            ribbon->mVertices[2 * i + 1] = {b, 0xFFFFFFFFu, u, 1.0f};
        }
        ribbon->mVertexCount = kVertices;
        ribbons.push_back(std::move(ribbon));
    }
    // The frame's vertex ring and band blocks.
    std::vector<uint8_t> ring(sizeof(tRizavodi::VERTEX_T) * kVertices * kRibbons);
    float blocks[kRibbons][tRizavodi::kBandConstantBytes / 4];
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (int f = 0; f < kFrames; ++f) {
            uint32_t offset = 0;
            for (int r = 0; r < kRibbons; ++r) {
                tRizavodi& ribbon = *ribbons[r];
                ribbon.registerPasses();
                ribbon.fillBandConstants(blocks[r], kWidth, kHeight);
                offset += ribbon.writeBand(ring.data() + offset);
            }
            benchmark::DoNotOptimize(ring.data());
            benchmark::DoNotOptimize(blocks);
            world.endFrame();
        }
    });
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RibbonBandDraw)->Unit(benchmark::kMicrosecond);

// The same strips from plain arrays into the ring, and the same blocks, in one loop.
void BM_RibbonBandDraw_Baseline(benchmark::State& state) {
    struct PlainVertex {
        Vec3 mPosition;
        uint32_t mColor;
        float mU;
        float mV;
    };
    std::vector<std::vector<PlainVertex>> strips(kRibbons, std::vector<PlainVertex>(kVertices));
    for (int r = 0; r < kRibbons; ++r) {
        for (uint32_t i = 0; i < kBandPoints; ++i) {
            Vec3 a, b;
            bandPair(r, i, a, b);
            const float u = static_cast<float>(2 * i) / 36.0f;
            strips[r][2 * i] = {a, 0xFFFFFFFFu, u, 0.0f};
            strips[r][2 * i + 1] = {b, 0xFFFFFFFFu, u, 1.0f};
        }
    }
    std::vector<uint8_t> ring(sizeof(PlainVertex) * kVertices * kRibbons);
    float blocks[kRibbons][8];
    // The draw lists are shared with the job threads, so handing a ribbon's passes over takes
    // their lock once per ribbon; the plain loop takes the same lock.
    std::mutex listLock;
    for (auto _ : state) {
        for (int f = 0; f < kFrames; ++f) {
            uint32_t offset = 0;
            for (int r = 0; r < kRibbons; ++r) {
                {
                    const std::lock_guard<std::mutex> hold(listLock);
                    benchmark::DoNotOptimize(&listLock);
                }
                const float values[8] = {1.0f, 1.0f, 1.0f, 1.0f, kWidth, kHeight, 0.0f, 0.0f};
                std::memcpy(blocks[r], values, sizeof(values));
                const uint32_t bytes = static_cast<uint32_t>(sizeof(PlainVertex)) * kVertices;
                std::memcpy(ring.data() + offset, strips[r].data(), bytes);
                offset += bytes;
            }
            benchmark::DoNotOptimize(ring.data());
            benchmark::DoNotOptimize(blocks);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_RibbonBandDraw_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
