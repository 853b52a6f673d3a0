// One frame of the post filters the game keeps on (god ray, tone map with a 512 bloom, FXAA,
// depth of field) over a 1280 x 720 scene through the renderer's filter step, against the same
// passes issued as plain device calls on targets of the same sizes and formats with the same
// programs and parameter buffers. The allocation counter counts operator new calls per frame.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "AllocationCounter.h"
#include "BenchGpu.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/RendererShaderTable.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/cBlurGauss.h"
#include "graphics/cDepthOfField.h"
#include "graphics/cFxaa.h"
#include "graphics/cRadialBlur.h"
#include "graphics/cToneMap.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "system/APP_SETUP_T.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// Device, settings, renderer and registered filters shared by both benchmarks. If no device opens,
// the constructor stops early and the pointers stay null, so callers must test open before they
// touch anything else.
struct FilterScene {
    FilterScene() {
        open = yoha::bench::openBenchDevice(kWidth, kHeight);
        if (!open) return;
        Vx::gAppSetup.mbToolMode = false;
        logger = std::make_unique<Vx::sLogger>("bench");
        config = std::make_unique<Vx::sConfig>();
        config->mBloom = 2;
        config->mAA = 1;
        config->mbDoF = true;
        config->mbGodRay = true;
        // The size is packed into one value, width in the low 16 bits and height in the high 16:
        // 1280 and 720 give 0x02D00500.
        Vx::createGraphics(static_cast<uint32_t>(kWidth) | (static_cast<uint32_t>(kHeight) << 16));
        textures = std::make_unique<Vx::sTexture>();
        renderer = std::make_unique<Vx::sRenderer>();
        // The game's order.
        godRay = new Vx::cGodRay();
        tone = new Vx::cToneMap();
        fxaa = new Vx::cFxaa();
        dof = new Vx::cDepthOfField();
        // The casts give the list one element type, as the four classes differ. The array order is
        // the order of registration, and the baseline issues its passes in the same sequence.
        for (Vx::iFilter* filter : {static_cast<Vx::iFilter*>(godRay), static_cast<Vx::iFilter*>(tone),
                                    static_cast<Vx::iFilter*>(fxaa), static_cast<Vx::iFilter*>(dof)}) {
            filter->regist();
        }
        godRay->setEnabled(true);
        dof->setEnabled(true);
        // Scene and depth as a frame leaves them before its filters.
        Zarnik::CRenderTarget* scene = renderer->getSceneTarget().get();
        renderer->fitTarget(scene, 0, true);
        for (uint32_t i = 0; i < 4; ++i) renderer->fitTarget(renderer->getWorkTarget(i).get(), 0, true);
        renderer->fitCapturedDepth(renderer->getCapturedDepth().get(), 0);
        // The first frames build the programs and the bloom's targets; neither side pays for them.
        for (int i = 0; i < 3; ++i) filterFrame();
        // Waits until the GPU has finished the warm-up frames, so their work does not run into the
        // first timed frame.
        glFinish();
    }
    // Rewinds the vertex ring, then binds and clears the scene, so every frame starts with the
    // same image and does not filter the result of the last one. Both benchmarks call it, so its
    // cost is on both sides.
    void startFrame() {
        Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->reset();
        Zarnik::CRenderTarget* scene = renderer->getSceneTarget().get();
        Zarnik::setRenderTarget(scene, scene->getDepthTarget().get());
        const float grey[4] = {0.5f, 0.4f, 0.3f, 1.0f};
        Zarnik::clearRenderTarget(grey);
    }
    void filterFrame() {
        startFrame();
        renderer->renderFilters();
    }

    bool open = false;
    std::unique_ptr<Vx::sLogger> logger;
    std::unique_ptr<Vx::sConfig> config;
    std::unique_ptr<Vx::sTexture> textures;
    std::unique_ptr<Vx::sRenderer> renderer;
    Vx::cGodRay* godRay = nullptr;
    Vx::cToneMap* tone = nullptr;
    Vx::cFxaa* fxaa = nullptr;
    Vx::cDepthOfField* dof = nullptr;
};

// Built on the first call and then shared, so setup and warm-up happen once. It is never deleted,
// so no GPU object is released while the program's statics are being destroyed.
FilterScene& filterScene() {
    static FilterScene* made = new FilterScene();
    return *made;
}

void BM_PostFilterChain(benchmark::State& state) {
    FilterScene& s = filterScene();
    if (!s.open) {
        state.SkipWithError("no GPU context");
        return;
    }
    // The counter is read before and after and the difference taken, so counts from earlier runs
    // do not matter. Counting is switched on around the loop only.
    const uint64_t before = yoha::bench::allocationCount();
    yoha::bench::setAllocationCounting(true);
    for (auto _ : state) {
        s.filterFrame();
        // Drawing calls may return before the GPU has done the work; waiting here puts the GPU
        // time of the frame into the measurement.
        glFinish();
    }
    yoha::bench::setAllocationCounting(false);
    // An average: 30 allocations over 10 iterations are reported as 3.
    state.counters["allocs_per_frame"] = static_cast<double>(yoha::bench::allocationCount() - before) /
                                         static_cast<double>(state.iterations());
}
BENCHMARK(BM_PostFilterChain)->Unit(benchmark::kMillisecond);

// ---- the same passes as plain device calls ----

void quad(const float positions[4], const float texcoords[4]) {
    // Both arrays are read as left, top, right, bottom. The vertices go out as top left, bottom
    // left, top right, bottom right, the order in which a strip of four forms the two triangles of
    // a rectangle.
    const float l = positions[0], t = positions[1], r = positions[2], b = positions[3];
    const float v[16] = {l, t, texcoords[0], texcoords[1], l, b, texcoords[0], texcoords[3],
                         r, t, texcoords[2], texcoords[1], r, b, texcoords[2], texcoords[3]};
    // Four vertices of four floats, 64 bytes. The ring is unmapped before the draw, so the data is
    // handed over by the time the GPU reads it.
    std::memcpy(Zarnik::allocVertices(9, 4), v, sizeof(v));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// Sets the target together with its own depth target and puts both fixed states back to 0, so a
// pass does not depend on what the pass before it left set.
void bind(Zarnik::CRenderTarget* target) {
    Zarnik::setRenderTarget(target, target->getDepthTarget().get());
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
}

// Copies the given bytes into a shared parameter buffer mapped for the slot. The size is not
// checked here, so the caller must keep it within both the buffer and the source array.
void fill(int32_t buffer, uint32_t slot, const float* data, uint32_t bytes) {
    const auto& b = Zarnik::getRendererBuffer(buffer);
    void* mapped = b->mapVsPs(slot);
    std::memcpy(mapped, data, bytes);
    b->unmap();
}

void copyInto(Zarnik::CRenderTarget* destination, const Zarnik::CViewBase& source) {
    // The copy takes the size of the destination, so one call serves both for a plain copy and for
    // a reduction, as from the 1280 x 720 scene to the 320 x 180 ray target.
    const auto& data = *destination->getRenderTargetData();
    Zarnik::blit(destination, static_cast<uint32_t>(data.getWidth()), static_cast<uint32_t>(data.getHeight()),
                 source, 4);
}

// 16 floats are the 64 bytes that blur() uploads, so the two sizes must change together.
struct BlurPass {
    float params[16];
};

void blur(Zarnik::CRenderTarget* target, Zarnik::CRenderTarget* temporary, const float positions[4],
          const float texcoords[4], const BlurPass passes[2]) {
    // The first pass reads target and writes temporary, the second goes back, so the result ends
    // in target and the same rectangle of temporary is overwritten. The two must be different
    // targets.
    Zarnik::CRenderTarget* to[2] = {temporary, target};
    Zarnik::CRenderTarget* from[2] = {target, temporary};
    for (int i = 0; i < 2; ++i) {
        // The output is switched before the source is bound: in the second pass the source is what
        // the first pass drew into, and it must not be read while it is still the render target.
        bind(to[i]);
        Zarnik::getRendererShader(0)->apply(0, 15);
        fill(0, 0, passes[i].params, 64);
        from[i]->bindPs(0);
        quad(positions, texcoords);
    }
}

void BM_PostFilterChain_Baseline(benchmark::State& state) {
    FilterScene& s = filterScene();
    if (!s.open) {
        state.SkipWithError("no GPU context");
        return;
    }
    // The targets are made once, outside the timed loop: a quarter of the screen size for the
    // rays, 512 square for the bloom and half the size for the depth of field, with two of each so
    // that passes can alternate.
    auto make = [](int32_t w, int32_t h, int32_t family) {
        return Zarnik::createRenderTarget(w, h, family, 7, 1, 1);
    };
    const auto rayA = make(kWidth / 4, kHeight / 4, 0);
    const auto rayB = make(kWidth / 4, kHeight / 4, 0);
    const auto bloomA = make(512, 512, 2);
    const auto bloomB = make(512, 512, 2);
    const auto dofA = make(kWidth / 2, kHeight / 2, 0);
    const auto dofB = make(kWidth / 2, kHeight / 2, 0);
    Zarnik::CRenderTarget* scene = s.renderer->getSceneTarget().get();
    Zarnik::CRenderTarget* work = s.renderer->getWorkTarget(0).get();
    const Zarnik::CRenderTarget* depth = s.renderer->getCapturedDepth().get();

    // Parameters as the filters compute them, taken once.
    float radial[28] = {};
    s.godRay->fillParams(0.5f, radial);
    const float ray[4] = {0.98f, 0.999f, 1.0f, 0.0f};
    float tone[12] = {};
    s.tone->fillParams(tone);
    // The third value is a placeholder that the bloom composite replaces with the density of each
    // level.
    float bloom[4] = {s.tone->mExposure + s.tone->getBloom().mExposure, 0.0f, 1.0f, 0.0f};
    float fxaa[8] = {};
    s.fxaa->fillParams(fxaa);
    float dof[8] = {};
    s.dof->fillParams(dof);
    const float whole[4] = {-1, 1, 1, -1};
    const float unit[4] = {0, 0, 1, 1};
    const Vx::cBloom& b = s.tone->getBloom();
    float clip[2][4];
    BlurPass levelBlur[2][2];
    for (int i = 0; i < 2; ++i) {
        const float* r = b.getRect(i);
        // Turns a rectangle in 0 to 1 with y down into clip space with y up: x 0.25 becomes -0.5,
        // y 0.25 becomes 0.5.
        clip[i][0] = 2 * r[0] - 1;
        clip[i][1] = 1 - 2 * r[1];
        clip[i][2] = 2 * r[2] - 1;
        clip[i][3] = 1 - 2 * r[3];
        Vx::cBlurGauss::fillParams(16.0f / 1536.0f, 5.3333335f / 1536.0f, 1.0f, levelBlur[i][0].params);
        // The second direction is the first turned by a right angle, (16, 5.33) to (-5.33, 16), so
        // the two passes together spread the image in both dimensions.
        Vx::cBlurGauss::fillParams(-5.3333335f / 1536.0f, 16.0f / 1536.0f, 1.0f, levelBlur[i][1].params);
    }
    BlurPass dofBlur[2];
    // Here x and y are divided by the target's own width and height, 640 and 360, so the two
    // directions stay at right angles when measured in pixels.
    Vx::cBlurGauss::fillParams(16.0f / (640.0f * 4), 5.3333335f / (360.0f * 4), 0.2f, dofBlur[0].params);
    Vx::cBlurGauss::fillParams(-5.3333335f / (640.0f * 4), 16.0f / (360.0f * 4), 0.2f, dofBlur[1].params);
    const float zero[4] = {0, 0, 0, 0};
    struct COLOR_VERTEX_T {
        float x, y;
        uint8_t rgba[4];
        float u, v;
    };
    // One triangle that reaches past the screen to x 3 and y -3. Its UVs run to 2 at those far
    // corners, so the visible part covers exactly 0 to 1.
    const COLOR_VERTEX_T white[3] = {{-1, 1, {255, 255, 255, 255}, 0, 0},
                                     {3, 1, {255, 255, 255, 255}, 2, 0},
                                     {-1, -3, {255, 255, 255, 255}, 0, 2}};

    for (auto _ : state) {
        s.startFrame();
        // God ray: sky mask, rays, composite.
        copyInto(rayA.get(), *scene);
        // The mask is drawn from the reduced scene in rayA and the captured depth. The ray pass
        // then reads it from rayB and writes over rayA, which is no longer needed as a source.
        bind(rayB.get());
        Zarnik::getRendererShader(12)->apply(0, 15);
        fill(6, 1, ray, sizeof(ray));
        rayA->bindPs(0);
        depth->bindPs(1);
        Zarnik::drawFullScreen();
        bind(rayA.get());
        Zarnik::getRendererShader(11)->apply(0, 15);
        fill(1, 0, radial, sizeof(radial));
        fill(6, 1, ray, sizeof(ray));
        rayB->bindPs(0);
        Zarnik::drawFullScreen();
        bind(scene);
        Zarnik::getRendererShader(3)->apply(3, 7);
        rayA->bindPs(0);
        // Each vertex takes 20 bytes, two floats, four colour bytes and two floats, so the three
        // fill 60.
        std::memcpy(Zarnik::allocVertices(13, 3), white, sizeof(white));
        Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
        Zarnik::draw(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
        // Tone map with its bloom.
        copyInto(work, *scene);
        bind(bloomB.get());
        Zarnik::getRendererShader(5)->apply(0, 15);
        // Uploads the first 40 of the array's 48 bytes; sizeof would send more than this pass
        // gives to the buffer.
        fill(2, 1, tone, 40);
        fill(3, 2, bloom, sizeof(bloom));
        work->bindPs(0);
        quad(clip[0], unit);
        bind(bloomA.get());
        Zarnik::clearRenderTarget(zero);
        bind(bloomA.get());
        Zarnik::getBuiltinShader(4)->apply(0, 15);
        bloomB->bindPs(0);
        // Both level rectangles are filled from rectangle 0 of bloomB, so each level starts from
        // the same extracted image, scaled to its own rectangle.
        for (int i = 0; i < 2; ++i) quad(clip[i], b.getRect(0));
        // Uses bloomB as the temporary. That overwrites the extracted image there, which is why it
        // has to be copied into bloomA first.
        for (int i = 0; i < 2; ++i) blur(bloomA.get(), bloomB.get(), clip[i], b.getRect(i), levelBlur[i]);
        bind(bloomB.get());
        // Removes what the blur left in bloomB before the levels are gathered there.
        Zarnik::clearRenderTarget(zero);
        bind(bloomB.get());
        Zarnik::getRendererShader(6)->apply(3, 15);
        bloomA->bindPs(0);
        for (int i = 0; i < 2; ++i) {
            // The density differs per level, so the buffer is filled again before each draw. Both
            // draws cover the same area, rectangle 0, and differ in the part of bloomA they read.
            bloom[2] = b.getDensity(static_cast<uint32_t>(i));
            fill(3, 2, bloom, sizeof(bloom));
            quad(clip[0], b.getRect(i));
        }
        bind(scene);
        Zarnik::getRendererShader(4)->apply(0, 15);
        fill(2, 1, tone, 40);
        // The scene is the output of this pass, so its colours are read from the copy taken before
        // the bloom was made.
        work->bindPs(0);
        bloomB->bindPs(1);
        Zarnik::drawFullScreen();
        // FXAA.
        copyInto(work, *scene);
        bind(scene);
        Zarnik::getRendererShader(8)->apply(0, 15);
        fill(4, 0, fxaa, sizeof(fxaa));
        work->bindPs(0);
        Zarnik::drawFullScreen();
        // Depth of field.
        copyInto(dofA.get(), *scene);
        // Blurs the half-size copy in place over its whole area. The last pass then draws into the
        // scene from this copy and the captured depth.
        blur(dofA.get(), dofB.get(), whole, unit, dofBlur);
        bind(scene);
        Zarnik::getRendererShader(9)->apply(2, 15);
        fill(5, 0, dof, 20);
        dofA->bindPs(0);
        depth->bindPs(1);
        Zarnik::drawFullScreen();
        glFinish();
    }
}
BENCHMARK(BM_PostFilterChain_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace
