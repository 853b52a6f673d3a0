// One frame of ten polygon sensor areas (five barriers, five poison clouds) of 64 vertices on the
// off-screen device, timing the CPU-side submission only (the GPU is drained outside the timed
// part): each area's render callback as the renderer calls it (states, program, textures, the
// constant block, n + 1 vertices from the vertex ring, the fan's indices and one draw). The
// baseline computes the same vertex and block bytes in a plain loop (the same projection and
// angle terms) and hands them to the device through the same calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "AllocCounter.h"
#include "BenchGpu.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "event/cEvComSG_Polygon.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"
#include "math/Matrix.h"

namespace {

using Polygon = cEvComSG_Polygon;
constexpr int kPolygons = 10;
// Outline vertices only. The draw adds the centre in front, so each area submits 65 vertices.
constexpr uint32_t kVertices = 64;

// The scene owns its camera, target and polygons, but kekkai and smoke are borrowed from Polygon's
// shared draw data and are valid only until releaseDrawData(). They stay null when no context was
// opened.
struct SensorScene : yoha::bench::GpuBenchScene {
    SensorScene() {
        if (!open) return;
        camera = std::make_unique<Vx::tCamera>(0);
        camera->mPosition = Vx::Vec3(0.0f, 0.0f, -800.0f);
        camera->mTarget = Vx::Vec3(0.0f, 0.0f, 0.0f);
        camera->updateMatrices();
        cameras->setActiveCamera(camera.get(), 0);
        target = Zarnik::createRenderTarget(256, 256, 0, 7, 1, 1);
        // Has to run before the two getDrawData() calls, whose results are written to right away.
        Polygon::setupDrawData();
        // The static_cast is unchecked, so the DRAW_ constant and the type named in the cast must
        // agree.
        kekkai = static_cast<Polygon::cDrawData_Kekkai*>(Polygon::getDrawData(Polygon::DRAW_KEKKAI));
        smoke =
            static_cast<Polygon::cDrawData_PoisonSmoke*>(Polygon::getDrawData(Polygon::DRAW_POISON_SMOKE));
        kekkai->mColor = Vx::Vec4(1.0f, 1.0f, 1.0f, 1.0f);
        kekkai->mUvd_UvSpeed = Vx::Vec2(2.0f, 3.0f);
        // The baseline repeats these values as literals: 5.0f scales its sine term and 4.0f its
        // cosine term. Change both places together.
        kekkai->mUvd_UvRepeat = Vx::Vec2(4.0f, 5.0f);
        smoke->mColor = Vx::Vec4(0.5f, 1.0f, 0.5f, 0.8f);
        smoke->mDepthFadeDistance = 40.0f;
        for (int p = 0; p < kPolygons; ++p) {
            auto polygon = std::make_unique<Polygon>();
            // Areas 0 to 4 are barriers and 5 to 9 poison clouds, so the baseline takes each of
            // its branches five times a frame.
            polygon->mDrawType = p < kPolygons / 2 ? Polygon::DRAW_KEKKAI : Polygon::DRAW_POISON_SMOKE;
            // Centres run from x = -200 to 160 in steps of 40. Each area is 120 wide, so
            // neighbours overlap by 80.
            polygon->mCenter = Vx::Vec2(-200.0f + 40.0f * static_cast<float>(p), 0.0f);
            for (uint32_t i = 0; i < kVertices; ++i) {
                // The last vertex sits at 63/64 of a turn and does not repeat the first. The
                // outline is an ellipse with half axes 60 and 80, so no vertex falls on the
                // centre, where the baseline's division by d would be 0/0.
                const float a = 6.2831853f * static_cast<float>(i) / kVertices;
                polygon->mVertices.push_back(
                    {static_cast<uint16_t>(i),
                     Vx::Vec2(polygon->mCenter.x + 60.0f * std::cos(a), 80.0f * std::sin(a))});
            }
            polygons.push_back(std::move(polygon));
        }
    }
    ~SensorScene() {
        if (!open) return;
        // Runs in the destructor body, so the base part of the scene still exists. After it,
        // kekkai and smoke must not be used.
        Polygon::releaseDrawData();
        cameras->setActiveCamera(nullptr, 0);
    }
    bool ready() const { return open && kekkai && kekkai->mpShader && smoke && smoke->mpShader; }

    std::unique_ptr<Vx::tCamera> camera;
    std::shared_ptr<Zarnik::CRenderTarget> target;
    Polygon::cDrawData_Kekkai* kekkai = nullptr;
    Polygon::cDrawData_PoisonSmoke* smoke = nullptr;
    std::vector<std::unique_ptr<Polygon>> polygons;
};

// The frame's end outside the timed part: the GPU drained, both transient rings freed.
void drainGpu() {
    // The qualified name is needed: a bare drainGpu() would call this function again without end.
    yoha::bench::drainGpu();
    // The index ring is reset only after the drain, when no pending draw can still read its
    // indices. The pointer is tested because the ring may not exist.
    if (Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX))
        ring->reset();
}

void BM_SensorPolygonDraw(benchmark::State& state) {
    SensorScene s;
    if (!s.ready()) {
        state.SkipWithError("no GL context or no sensor programs");
        return;
    }
    Zarnik::setRenderTarget(s.target.get(), nullptr);
    // A first frame outside the timing makes the programs, layouts and buffers.
    for (const auto& polygon : s.polygons) Polygon::render(polygon.get());
    drainGpu();
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (const auto& polygon : s.polygons) Polygon::render(polygon.get());
        // The drain is part of the frame body, so pause and resume have to pair up inside this
        // lambda.
        state.PauseTiming();
        drainGpu();
        state.ResumeTiming();
    });
    state.counters["polygons"] = kPolygons;
}
BENCHMARK(BM_SensorPolygonDraw)->Unit(benchmark::kMicrosecond);

// The same bytes from a plain loop: block, vertices by projection and angle, through the same
// device calls.
void BM_SensorPolygonDraw_Baseline(benchmark::State& state) {
    SensorScene s;
    if (!s.ready()) {
        state.SkipWithError("no GL context or no sensor programs");
        return;
    }
    Zarnik::setRenderTarget(s.target.get(), nullptr);
    // The order and formats must match KEKKAI_VERTEX_T as filled below: 12 bytes of position, 4 of
    // colour and two texture coordinates of 8 make 32 bytes a vertex. The row with semantic -1
    // ends the table.
    static const Zarnik::INPUT_ELEMENT_RECORD_T kRecords[] = {
        {Zarnik::SEMANTIC_POSITION, 0, Zarnik::ELEMENT_FLOAT3, 0, -1},
        {Zarnik::SEMANTIC_COLOR, 0, Zarnik::ELEMENT_UBYTE4_UNORM, 0, -1},
        {Zarnik::SEMANTIC_TEXCOORD, 0, Zarnik::ELEMENT_FLOAT2, 0, -1},
        {Zarnik::SEMANTIC_TEXCOORD, 1, Zarnik::ELEMENT_FLOAT2, 0, -1},
        {-1, 0, 0, 0, 0},
    };
    static const Zarnik::CInputLayoutData kekkaiFormats(kRecords, 1);
    // Read once for the whole run, since the camera does not move after the scene is built.
    const Vx::Matrix view = s.camera->getViewMatrix();
    const Vx::Matrix projection = s.camera->getProjectionMatrix();
    const Vx::Matrix matrix = s.camera->getViewProjectionMatrix();
    const float vw = s.camera->getViewport().mWidth;
    const float vh = s.camera->getViewport().mHeight;
    // These divide the projected pixel positions into shares of the render size: a point a quarter
    // of the way across gets 0.25.
    const float rw = static_cast<float>(s.graphics->getRenderWidth());
    const float rh = static_cast<float>(s.graphics->getRenderHeight());
    Vx::sGraphics& graphics = *s.graphics;
    // The same first frame outside the timing as the callbacks get.
    for (const auto& polygon : s.polygons) Polygon::render(polygon.get());
    drainGpu();
    yoha::bench::runFramesCountingAllocs(state, [&] {
        for (const auto& polygon : s.polygons) {
            const bool barrier = polygon->mDrawType == Polygon::DRAW_KEKKAI;
            Zarnik::setDepthStencilState(1);
            Zarnik::setRasterizerState(0);
            // 36 floats are 144 bytes. The smoke uploads them whole and the barrier only the first
            // 96; what is not written below goes up as zero.
            float block[36] = {};
            std::memcpy(block, &matrix, 64);
            const auto count = static_cast<uint32_t>(polygon->mVertices.size() + 1);
            const Vx::Vec2 c = polygon->mCenter;
            if (barrier) {
                s.kekkai->mpShader->apply(2, 15);
                graphics.getTexture(0)->bindPs(0);
                graphics.getTexture(3)->bindPs(1);
                std::memcpy(s.kekkai->mpConstants->mapVsPs(0), block, 96);
                s.kekkai->mpConstants->unmap();
                // This is mapped ring memory, written in place. It stays mapped until the unmap()
                // after the branches, which serves both vertex types.
                auto* out =
                    static_cast<Polygon::KEKKAI_VERTEX_T*>(Zarnik::allocVertices(kekkaiFormats, 0, count));
                const Vx::Vec3 sc = Vx::projectToScreen(Vx::Vec3(c.x, c.y, 0.0f), vw, vh, projection, view);
                // The top byte of the colour is its fourth component: 255 at the centre and 0 on
                // the outline, so it falls off linearly across each triangle.
                out[0] = {c.x, c.y, 0.0f, 0xFFFFFFFFu, sc.x / rw, sc.y / rh, 0.0f, 0.0f};
                // With count = 65 this runs for i = 0 to 63 and fills out[1] to out[64], leaving
                // out[0] to the centre.
                for (uint32_t i = 0; i + 1 < count; ++i) {
                    const Vx::Vec2 p = polygon->mVertices[i].mPosition;
                    const Vx::Vec3 sp =
                        Vx::projectToScreen(Vx::Vec3(p.x, p.y, 0.0f), vw, vh, projection, view);
                    const float dx = p.x - c.x;
                    const float dy = p.y - c.y;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    // sin(angle) * d only gives dy back, and cos(angle) * d gives dx, but the
                    // trigonometry is part of the work being compared and must stay. For vertex 0,
                    // dx = 60 and dy = 0, so the angle is 0 and the pair is 0 and 60 / 500 * 4 =
                    // 0.48.
                    const float angle = std::atan2(dy / d, dx / d);
                    out[i + 1] = {p.x,
                                  p.y,
                                  0.0f,
                                  0x00FFFFFFu,
                                  sp.x / rw,
                                  sp.y / rh,
                                  std::sin(angle) * d / 500.0f * 5.0f,
                                  std::cos(angle) * d / 500.0f * 4.0f};
                }
            } else {
                s.smoke->mpShader->apply(2, 15);
                graphics.getTexture(0)->bindPs(0);
                graphics.getTexture(3)->bindPs(1);
                // For a projection whose w is the view depth z, the stored depth is r2.z + r3.z /
                // z. Solved for 1/z, that is depth times block[20] plus block[21].
                block[20] = 1.0f / projection.r3.z;
                block[21] = -projection.r2.z / projection.r3.z;
                // The reciprocal of the mDepthFadeDistance set in the scene, 0.025. It is a
                // literal here and has to follow that value.
                block[22] = 1.0f / 40.0f;
                std::memcpy(s.smoke->mpConstants->mapVsPs(0), block, 144);
                s.smoke->mpConstants->unmap();
                // Smoke vertices carry no screen position, so they take 24 bytes instead of the
                // barrier's 32.
                auto* out = static_cast<Polygon::SMOKE_VERTEX_T*>(
                    Zarnik::allocVertices(Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD, count));
                out[0] = {c.x, c.y, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
                for (uint32_t i = 0; i + 1 < count; ++i) {
                    const Vx::Vec2 p = polygon->mVertices[i].mPosition;
                    const float dx = p.x - c.x;
                    const float dy = p.y - c.y;
                    const float d = std::sqrt(dx * dx + dy * dy);
                    const float angle = std::atan2(dy / d, dx / d);
                    // No repeat factors here: vertex 0 gets 0 and 60 / 500 = 0.12.
                    out[i + 1] = {p.x,
                                  p.y,
                                  0.0f,
                                  0x00FFFFFFu,
                                  std::sin(angle) * d / 500.0f,
                                  std::cos(angle) * d / 500.0f};
                }
            }
            // The vertices must be unmapped before the draw below reads them.
            Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
            // Returns how many indices the fan over count vertices took, which the draw needs.
            // They are drawn as a strip, so the topology must stay in step with the order
            // drawLineFan() writes.
            const uint32_t indices = graphics.drawLineFan(count);
            Zarnik::drawIndexed(indices, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
        }
        state.PauseTiming();
        drainGpu();
        state.ResumeTiming();
    });
    state.counters["polygons"] = kPolygons;
}
BENCHMARK(BM_SensorPolygonDraw_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace
