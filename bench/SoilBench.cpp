// One soil frame with 64 hits (plough strokes and footprints) pressed into the height target and
// the normals recomputed, on the off-screen device, timing the CPU-side submission only (the
// GPU is drained outside the timed part), against the same 64 quads and the same full-screen
// pass issued straight through GL in a plain loop, each quad with its 16-byte constant update.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>

#include "BenchGpu.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/TransientBuffer.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "particle/iEffectReceiver.h"
#include "stage/tSoil.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

constexpr int kHits = 64;

struct SoilScene : yoha::bench::GpuBenchScene {
    SoilScene() {
        if (!open) return;
        soil = std::make_unique<tSoil>();
        soil->updateHeightField();  // both targets filled once
    }
    void addHits() {
        for (int i = 0; i < kHits; ++i) {
            EFFECT_HIT_T hit;
            hit.mKind = i % 2 == 0 ? tSoil::kTypeId : tSoil::kFootprintKind;
            hit.mSize = 20.0f;
            hit.mStrength = 0.01f;
            hit.mAngle = Vx::randomFloat(-3.14f, 3.14f);
            hit.mForce = 1;
            soil->receiveLocal(hit, Vx::randomFloat(-0.9f, 0.9f), Vx::randomFloat(-0.9f, 0.9f));
        }
    }
    bool ready() const { return open && soil && soil->mPressShader && soil->mNormalShader; }

    std::unique_ptr<tSoil> soil;
};

using yoha::bench::drainGpu;

void BM_SoilPress(benchmark::State& state) {
    SoilScene s;
    if (!s.ready()) {
        state.SkipWithError("no GL context or no soil programs");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.addHits();
        state.ResumeTiming();
        s.soil->updateHeightField();
        state.PauseTiming();
        drainGpu();
        state.ResumeTiming();
    }
    state.counters["hits"] = kHits;
}
BENCHMARK(BM_SoilPress)->Unit(benchmark::kMicrosecond);

void BM_SoilPress_Baseline(benchmark::State& state) {
    SoilScene s;
    if (!s.ready()) {
        state.SkipWithError("no GL context or no soil programs");
        return;
    }
    // The state the soil's last pass leaves (its program and targets), then only the draws: a
    // constant update, the quad's four vertices and a strip per hit, and the full-screen pass.
    s.addHits();
    s.soil->updateHeightField();
    GLuint uniform = 0;
    glCreateBuffers(1, &uniform);
    glNamedBufferData(uniform, 48, nullptr, GL_DYNAMIC_DRAW);
    GLuint quad = 0;
    glCreateBuffers(1, &quad);
    glNamedBufferData(quad, 20 * 4, nullptr, GL_DYNAMIC_DRAW);
    GLuint array = 0;
    glCreateVertexArrays(1, &array);
    glVertexArrayVertexBuffer(array, 0, quad, 0, 20);
    const GLuint locations[2] = {0, 6};
    const GLuint offsets[2] = {0, 12};
    for (int k = 0; k < 2; ++k) {
        glEnableVertexArrayAttrib(array, locations[k]);
        glVertexArrayAttribFormat(array, locations[k], 2, GL_FLOAT, GL_FALSE, offsets[k]);
        glVertexArrayAttribBinding(array, locations[k], 0);
    }
    glBindVertexArray(array);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniform);
    GLuint framebuffer = 0;
    glCreateFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const GLuint heights[2] = {s.soil->getHeightTarget(0)->getData()->getTexture(),
                               s.soil->getHeightTarget(1)->getData()->getTexture()};
    float vertices[20] = {};
    float constants[12] = {};
    for (auto _ : state) {
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, heights[0], 0);
        for (int i = 0; i < kHits; ++i) {
            constants[0] = 0.01f * static_cast<float>(i);
            glNamedBufferSubData(uniform, 0, 16, constants);
            float corners[8];
            tSoil::pressCorners(0.01f * static_cast<float>(i % 20), 0.0f, 0.05f, 0.3f, corners);
            for (int v = 0; v < 4; ++v) {
                vertices[v * 5] = corners[v * 2];
                vertices[v * 5 + 1] = corners[v * 2 + 1];
            }
            glNamedBufferSubData(quad, 0, sizeof(vertices), vertices);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        // The normal pass reads the heights just pressed, as the soil's does: the driver must
        // finish the presses before it can sample them.
        glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, heights[1], 0);
        glBindTextureUnit(0, heights[0]);
        glNamedBufferSubData(uniform, 0, sizeof(constants), constants);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        state.PauseTiming();
        drainGpu();
        state.ResumeTiming();
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(1, &uniform);
    glDeleteBuffers(1, &quad);
    state.counters["hits"] = kHits;
}
BENCHMARK(BM_SoilPress_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
