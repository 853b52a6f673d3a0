// The paddy rice passes for 500 standing hills, the main pass and four shadow cascades, on the
// off-screen device, timing the CPU-side submission only (the GPU is drained outside the timed
// part), against the same draws, each with one 160-byte uniform update, issued straight
// through GL in a plain loop with the same programs and buffers.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BenchGpu.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "render/sShader.h"
#include "stage/tTanbo.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

// Used both for the number of hills pushed into the snapshot and for its standing count, so the
// two stay equal.
constexpr size_t kHills = 500;

// Builds the managers, the shared rice programs and one planted field, and takes them down in
// exact reverse order. When no device opens, the constructor returns at once with open false and
// the pointers null, so callers must check open before submit or drawCounts.
struct RiceScene {
    RiceScene() {
        open = yoha::bench::openBenchDevice(256, 256);
        if (!open) return;
        logger = std::make_unique<Vx::sLogger>("bench");
        config = std::make_unique<Vx::sConfig>();
        graphics = std::make_unique<Vx::sGraphics>(256, 256);
        cameras = std::make_unique<Vx::sCamera>(256, 256);
        textures = std::make_unique<Vx::sTexture>();
        shadow = std::make_unique<Vx::sShadow>();
        shadow->createTargets(256, 256);
        lights = std::make_unique<Vx::sLight>();
        fogs = std::make_unique<Vx::sFog>();
        registry = std::make_unique<Vx::sShader>();
        registry->reset();
        renderer = std::make_unique<Vx::sRenderer>();
        game = std::make_unique<::sShader>();
        // The lambda keeps this and reads game at call time, so the scene has to stay at one
        // address and no scene may be bound once game is gone.
        registry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { game->setupScene(scene); });
        pool = std::make_unique<Vx::cRandomPool>(1, 5);
        camera = std::make_unique<Vx::tCamera>(0);
        camera->mPosition = Vx::Vec3(0.0f, 400.0f, -900.0f);
        camera->mTarget = Vx::Vec3(0.0f, 0.0f, 0.0f);
        camera->updateMatrices();
        cameras->setActiveCamera(camera.get(), 0);
        // Paired with releaseSharedResources in the destructor; the field is made after this call
        // and destroyed before that one.
        tTanbo::setupSharedResources();
        target = Zarnik::createRenderTarget(256, 256, 0, 7, 1, 1);

        field = std::make_unique<tTanbo>(tTanbo::KIND_PADDY);
        // A reference into the field's own snapshot, so the edits below take effect in place and
        // must be finished before updateHillMatrices.
        tTanbo::PADDY_SNAPSHOT_T& s = field->editSnapshot();
        s.mbValid = true;
        s.mStepType = 5;
        s.mCropPhase = 6;
        s.mGrowth = 0.9f;
        for (size_t i = 0; i < kHills; ++i) {
            tTanbo::HILL_T hill;
            // Only the translation row is written: hills scatter over a 900 by 900 square around
            // the origin, which is the point the camera looks at.
            hill.mMatrix.r3 = Vx::Vec4(Vx::randomFloat(-450.0f, 450.0f), -4.0f, Vx::randomFloat(-450.0f, 450.0f), 1.0f);
            s.mHills.push_back(hill);
        }
        s.mStandingCount = kHills;
        field->updateHillMatrices();
        field->mPhase = 6;
        field->mGrowth = 0.9f;
        // Phase 6 and growth 0.9 are given three times, to the snapshot, to the field and here to
        // the template. Change them together, or the parts of the field describe different crops.
        cInakabu::FIELD_T state;
        state.mbHasHills = true;
        state.mPhase = 6;
        state.mGrowth = 0.9f;
        bool dirty = false;
        field->mTemplate.update(state, dirty);
        field->drawRice();
        // Must follow drawRice, since it overwrites the masks of the bin entries now in use. 0xF
        // sets four bits, for the four cascades, because drawCounts counts every entry again in
        // each shadow pass.
        for (auto& bin : field->mBins) {
            for (uint16_t k = 0; k < bin.mCount; ++k) bin.mEntries[k].mShadowMask = 0xF;
        }
    }
    // The resets are written out because members are otherwise destroyed after this body, which
    // would be after Zarnik::shutdown. The active camera is cleared first so that the manager does
    // not keep a pointer to a destroyed camera.
    ~RiceScene() {
        if (!open) return;
        cameras->setActiveCamera(nullptr, 0);
        field.reset();
        target.reset();
        tTanbo::releaseSharedResources();
        camera.reset();
        pool.reset();
        game.reset();
        renderer.reset();
        registry.reset();
        fogs.reset();
        lights.reset();
        shadow.reset();
        textures.reset();
        cameras.reset();
        graphics.reset();
        config.reset();
        logger.reset();
        Zarnik::shutdown();
    }

    // One frame's rice: the main pass, then each cascade's depth pass.
    void submit() {
        // The main pass has a colour target and no depth target; the cascades below have the
        // reverse.
        Zarnik::setRenderTarget(target.get(), nullptr);
        field->render();
        for (uint8_t c = 0; c < Vx::sShadow::kCascadeCount; ++c) {
            Zarnik::setRenderTarget(nullptr, shadow->mCascades[c].mpDepth.get());
            // Set before the three depth draws, so that they run with the cascade whose depth
            // target was just bound.
            shadow->mCurrentCascade = c;
            field->renderStems(true);
            field->renderLeaves(true);
            field->renderEars(true);
        }
    }

    // The draws the rice makes in a frame, with their index counts, in order.
    std::vector<uint32_t> drawCounts() const {
        std::vector<uint32_t> counts;
        // Every draw covers all visible plants of the template for one bin entry, so index counts
        // scale with plants or leaves and the number of draws with the entries.
        const auto plants = static_cast<uint32_t>(field->mTemplate.mVisible.size());
        const auto leaves = static_cast<uint32_t>(field->mTemplate.countVisibleLeaves());
        // Pass 0 is the main pass and the others are the cascades. Within a pass the order is
        // stems, leaves, ears, as in submit.
        for (int pass = 0; pass < 1 + Vx::sShadow::kCascadeCount; ++pass) {
            // Inserts the same count once per entry: a bin with 3 entries and 10 plants adds three
            // draws of 180 indices.
            for (uint8_t b = 0; b < tTanbo::kBinCount; ++b)
                counts.insert(counts.end(), field->mBins[b].mCount, plants * 18);
            // An extra draw of 9 indices, or three triangles, per plant, made for bin 0 and in the
            // main pass alone.
            if (pass == 0) counts.insert(counts.end(), field->mBins[0].mCount, plants * 9);
            // A strip of n vertex pairs has n - 1 quads of 6 indices, so 4 pairs give 4 * 6 - 6 =
            // 18 per leaf. The arithmetic is unsigned, so a bin needs at least one pair.
            for (uint8_t b = 0; b < tTanbo::kBinCount; ++b)
                counts.insert(counts.end(), field->mBins[b].mCount, (kRicePairs[b] * 6u - 6u) * leaves);
            // Same strip formula as for the leaves, but with one strip per plant.
            for (uint8_t b = 0; b < tTanbo::kBinCount; ++b)
                counts.insert(counts.end(), field->mBins[b].mCount, (kRicePairs[b] * 6u - 6u) * plants);
        }
        return counts;
    }

    bool open = false;
    std::unique_ptr<Vx::sLogger> logger;
    std::unique_ptr<Vx::sConfig> config;
    std::unique_ptr<Vx::sGraphics> graphics;
    std::unique_ptr<Vx::sCamera> cameras;
    std::unique_ptr<Vx::sTexture> textures;
    std::unique_ptr<Vx::sShadow> shadow;
    std::unique_ptr<Vx::sLight> lights;
    std::unique_ptr<Vx::sFog> fogs;
    std::unique_ptr<Vx::sShader> registry;
    std::unique_ptr<Vx::sRenderer> renderer;
    // The global sShader, a different class from the Vx::sShader held in registry; the binder
    // forwards scenes from that one to this one.
    std::unique_ptr<::sShader> game;
    std::unique_ptr<Vx::cRandomPool> pool;
    std::unique_ptr<Vx::tCamera> camera;
    std::shared_ptr<Zarnik::CRenderTarget> target;
    std::unique_ptr<tTanbo> field;
};

// Waits for the GPU before rewinding the vertex ring, since rewinding earlier would let new
// vertices overwrite data that queued draws still read. Call it with the timer paused.
void drain() {
    glFinish();
    if (Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->reset();
}

void BM_RiceRender(benchmark::State& state) {
    RiceScene s;
    if (!s.open || tTanbo::countSharedShaders() != 8) {
        state.SkipWithError("no GL context or no rice programs");
        return;
    }
    // Worked out from the bins before the loop, so it costs no measured time; it is not a count of
    // the GL calls made.
    const size_t draws = s.drawCounts().size();
    for (auto _ : state) {
        s.submit();
        // The wait for the GPU stays out of the result, which leaves the cost of submission on the
        // processor.
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    state.counters["draws"] = static_cast<double>(draws);
}
BENCHMARK(BM_RiceRender)->Unit(benchmark::kMillisecond);

void BM_RiceRender_Baseline(benchmark::State& state) {
    RiceScene s;
    if (!s.open || tTanbo::countSharedShaders() != 8) {
        state.SkipWithError("no GL context or no rice programs");
        return;
    }
    // The same programs, vertices and indices bound once; then only the draws.
    const std::vector<uint32_t> counts = s.drawCounts();
    GLuint uniform = 0;
    glCreateBuffers(1, &uniform);
    // 160 bytes are the 40 floats of block, so each update replaces the whole buffer.
    glNamedBufferData(uniform, 160, nullptr, GL_DYNAMIC_DRAW);
    float block[40] = {};
    // The leaves of the fullest bin stand for every part's vertices.
    const tTanbo::BIN_T* fullest = &s.field->mBins[0];
    // The strict comparison keeps the earlier bin on a tie.
    for (const tTanbo::BIN_T& bin : s.field->mBins) fullest = bin.mCount > fullest->mCount ? &bin : fullest;
    std::vector<RICE_VERTEX_T> vertices = fullest->mLeaves;
    if (vertices.empty()) {
        state.SkipWithError("no rice vertices");
        return;
    }
    GLuint vertexBuffer = 0;
    glCreateBuffers(1, &vertexBuffer);
    glNamedBufferData(vertexBuffer, static_cast<GLsizeiptr>(vertices.size() * sizeof(RICE_VERTEX_T)), vertices.data(),
                      GL_STATIC_DRAW);
    // Indices that stay inside the vertex buffer for every count.
    std::vector<uint16_t> indices(*std::max_element(counts.begin(), counts.end()));
    // Wraps around the vertices: with 100 of them, index 250 becomes 50.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint16_t>(i % vertices.size());
    GLuint indexBuffer = 0;
    glCreateBuffers(1, &indexBuffer);
    glNamedBufferData(indexBuffer, static_cast<GLsizeiptr>(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    Zarnik::setRenderTarget(s.target.get(), nullptr);
    s.field->render();  // programs and state as the rice leaves them
    GLuint array = 0;
    glCreateVertexArrays(1, &array);
    glVertexArrayVertexBuffer(array, 0, vertexBuffer, 0, sizeof(RICE_VERTEX_T));
    glVertexArrayElementBuffer(array, indexBuffer);
    // One interleaved vertex: 4, 3, 3 and 2 floats start at bytes 0, 16, 28 and 40 and end at 48.
    // This must match the layout of RICE_VERTEX_T.
    const GLuint locations[4] = {0, 1, 2, 6};
    const GLint sizes[4] = {4, 3, 3, 2};
    const GLuint offsets[4] = {0, 16, 28, 40};
    for (int k = 0; k < 4; ++k) {
        glEnableVertexArrayAttrib(array, locations[k]);
        glVertexArrayAttribFormat(array, locations[k], sizes[k], GL_FLOAT, GL_FALSE, offsets[k]);
        glVertexArrayAttribBinding(array, locations[k], 0);
    }
    // Bound after render, whose own bindings would otherwise replace the array and the uniform
    // buffer.
    glBindVertexArray(array);
    glBindBufferBase(GL_UNIFORM_BUFFER, 2, uniform);
    for (auto _ : state) {
        for (const uint32_t count : counts) {
            // Changes one float, at byte 148, so that no draw uploads the same block as the one
            // before it.
            block[37] += 1.0f;
            glNamedBufferSubData(uniform, 0, sizeof(block), block);
            // The null offset starts each draw at the beginning of the bound index buffer; only
            // the count differs.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, nullptr);
        }
        state.PauseTiming();
        drain();
        state.ResumeTiming();
    }
    // These objects are deleted while the context still exists, as s shuts the device down when
    // the function returns.
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(1, &uniform);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteBuffers(1, &indexBuffer);
    state.counters["draws"] = static_cast<double>(counts.size());
}
BENCHMARK(BM_RiceRender_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
