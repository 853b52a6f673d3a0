// One frame of the seed-selection tub's seeds, 20,000 of them, on the off-screen device, timing
// the CPU-side submission only (the GPU is drained outside the timed part): the vertices and
// the constant block filled and uploaded and the point draw recorded. The baseline writes the
// same 20,000 four-float vertices and 192 bytes into plain arrays, uploads each with one buffer
// call and issues the same point draw straight through GL with the same programs.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "BenchGpu.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "device/TransientBuffer.h"
#include "farming/tTanemomiSenbetsu.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "system/cRandomPool.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

// The count has to fit uint16_t, so 65,535 is the ceiling. At 16 bytes a vertex, 20,000 seeds make
// 320,000 bytes of vertices per frame.
constexpr uint16_t kSeeds = 20000;

// When the base could not open a context, the constructor returns early and leaves the three
// pointers null, so ready() has to pass before they are used. The base is destroyed last, after
// the task, target and camera.
struct SeedScene : yoha::bench::GpuBenchScene {
    SeedScene() {
        if (!open) return;
        camera = std::make_unique<Vx::tCamera>(0);
        camera->mPosition = Vx::Vec3(0.0f, 120.0f, -60.0f);
        camera->mTarget = Vx::Vec3(0.0f, 0.0f, 0.0f);
        camera->updateMatrices();
        // The camera list gets a raw pointer to a camera this scene owns, so the destructor takes
        // it out again before the unique_ptr frees it.
        cameras->setActiveCamera(camera.get(), 0);
        target = Zarnik::createRenderTarget(256, 256, 0, 7, 1, 1);
        task = std::make_unique<tTanemomiSenbetsu>(Vx::Matrix::identity);
        task->setupSeeds(kSeeds);
        task->start();
    }
    ~SeedScene() {
        if (open) cameras->setActiveCamera(nullptr, 0);
    }
    // The order matters: with open false, task is null and the short circuit keeps it from being
    // dereferenced.
    bool ready() const { return open && task->getShader() && task->getWater(); }

    std::unique_ptr<Vx::tCamera> camera;
    std::shared_ptr<Zarnik::CRenderTarget> target;
    std::unique_ptr<tTanemomiSenbetsu> task;
};

using yoha::bench::drainGpu;

void BM_SeedSelectionDraw(benchmark::State& state) {
    SeedScene s;
    if (!s.ready()) {
        state.SkipWithError("no GL context or no seed program");
        return;
    }
    Zarnik::setRenderTarget(s.target.get(), nullptr);
    for (auto _ : state) {
        s.task->renderSeeds();
        // The wait for the GPU falls between pause and resume, so each frame starts with an idle
        // GPU and the wait is not counted.
        state.PauseTiming();
        drainGpu();
        state.ResumeTiming();
    }
    state.counters["seeds"] = kSeeds;
}
BENCHMARK(BM_SeedSelectionDraw)->Unit(benchmark::kMicrosecond);

void BM_SeedSelectionDraw_Baseline(benchmark::State& state) {
    SeedScene s;
    if (!s.ready()) {
        state.SkipWithError("no GL context or no seed program");
        return;
    }
    Zarnik::setRenderTarget(s.target.get(), nullptr);
    s.task->renderSeeds();  // programs, textures and states as the seed drawing leaves them
    drainGpu();
    std::vector<float> vertices(static_cast<size_t>(kSeeds) * 4);
    // 48 floats are the 192 bytes of the block. The loop fills floats 0 to 44, and the last three
    // stay zero from here.
    float block[48] = {};
    GLuint buffers[2] = {};
    glCreateBuffers(2, buffers);
    // Storage is allocated once at full size with no data; the uploads in the loop must stay
    // within it.
    glNamedBufferData(buffers[0], static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), nullptr,
                      GL_STREAM_DRAW);
    glNamedBufferData(buffers[1], sizeof(block), nullptr, GL_STREAM_DRAW);
    GLuint array = 0;
    glCreateVertexArrays(1, &array);
    // The stride of 16 bytes is one seed's four floats and must match the step of out in the fill
    // loop.
    glVertexArrayVertexBuffer(array, 0, buffers[0], 0, 16);
    glEnableVertexArrayAttrib(array, 0);
    glVertexArrayAttribFormat(array, 0, 4, GL_FLOAT, GL_FALSE, 0);
    glVertexArrayAttribBinding(array, 0, 0);
    // Bound only after the renderSeeds() call above, so that this vertex array and the block
    // buffer at slot 0 replace what that call left bound.
    glBindVertexArray(array);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, buffers[1]);
    const Vx::Matrix camera = s.camera->getViewProjectionMatrix();
    // The vertex array is sized from kSeeds and not from this list, so the list must not hold more
    // than kSeeds seeds.
    const std::vector<cTanemomi>& seeds = s.task->getSeeds();
    for (auto _ : state) {
        // Each matrix takes 16 floats: the camera fills 0 to 15 and the world matrix 16 to 31,
        // which is why the loop below starts at 32.
        camera.storeFloats(block);
        s.task->mWorld.storeFloats(block + 16);
        for (int i = 32; i < 36; ++i) block[i] = 1.0f;
        block[36] = s.task->mBottomColor.x;
        block[37] = s.task->mBottomColor.y;
        block[38] = s.task->mBottomColor.z;
        block[39] = s.task->mBottomColor.w;
        block[40] = 30.0f;
        block[41] = 5.1f;
        block[42] = 23.0f;
        block[43] = 0.3f;
        block[44] = 0.5f;
        float* out = vertices.data();
        for (const cTanemomi& seed : seeds) {
            out[0] = seed.mAngle;
            out[1] = seed.mDepth;
            out[2] = seed.mSwirl;
            out[3] = seed.mSpin;
            out += 4;
        }
        // glNamedBufferSubData copies from client memory before it returns, so block and vertices
        // can be overwritten in the next frame. Both uploads must come before the draw that reads
        // them.
        glNamedBufferSubData(buffers[1], 0, sizeof(block), block);
        glNamedBufferSubData(buffers[0], 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                             vertices.data());
        glDrawArrays(GL_POINTS, 0, kSeeds);
        state.PauseTiming();
        drainGpu();
        state.ResumeTiming();
    }
    // The GL objects are deleted while s is still alive, since it is destroyed only on return.
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(2, buffers);
    state.counters["seeds"] = kSeeds;
}
BENCHMARK(BM_SeedSelectionDraw_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
