/*
 * Draws a two-coloured ring over the screen as a single triangle strip. Updating eases the
 * strength; the draw phase merely queues an entry that carries the object's pointer, and the
 * callback later reads the radii, colours and strength through it. The vignette must therefore
 * still exist when the entry runs. The vertices are computed at that moment for the current render
 * size and copied into transient vertex memory.
 */
#include "particle/tVignette.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "system/sTimer.h"

namespace {

// Position x, y and a colour.
constexpr int32_t kVertexFormat = 5;
constexpr float kStep = 0.2026834f;  // 2 pi / 31: the 32nd pair closes the ring

}  // namespace

tVignette::tVignette() {
    mStrength.setValue(1.0f);
    mStrength.mParam = 2.0f;
}

void tVignette::updateA() {
    Vx::sTimer* timer = Vx::sTimer::get();
    mStrength.update(timer ? timer->getDeltaTime() : 1.0f);
}

void tVignette::draw() {
    const Vx::sEffect* effects = Vx::sEffect::get();
    // Either bit of 0x6 is enough to leave the ring out; without an effect manager it is still
    // queued.
    if (effects && (effects->mFlags & 0x6)) return;
    if (mStrength.mCurrent <= 1e-5f) return;
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    renderer->addDraw(kDrawLayer, mPriority, cameras ? cameras->getCameraMask() : 1u, &tVignette::drawRing,
                      this);
}

void tVignette::makeColor(uint32_t packed, float strength, uint8_t out[4]) {
    // The clamp comes before the cast because converting a float beyond a byte's range is
    // undefined in C++. The default outer colour 0xC0000000 at strength 0.5 gives 192 x 0.5 = 96;
    // at strength 2 the 384 is held at 255.
    const float alpha = std::clamp(static_cast<float>(packed >> 24) * strength, 0.0f, 255.0f);
    out[0] = static_cast<uint8_t>(packed >> 16);
    out[1] = static_cast<uint8_t>(packed >> 8);
    out[2] = static_cast<uint8_t>(packed);
    out[3] = static_cast<uint8_t>(alpha);
}

tVignette::RING_T tVignette::buildRing(float width, float height) const {
    // The centre is (640, 360) in a 1280 x 720 space, which s scales by height. At 1920 x 1080, s
    // is 1.5 and aspect 0.5625, so the default outer vertex at angle 0 lands at (960, 2340), and a
    // quarter turn reaches x = (1200 x 0.5625 + 640) x 1.5 = 1972.5.
    const float cx = static_cast<float>(static_cast<uint32_t>(kReferenceHeight * 1.7777778f)) * 0.5f;
    const float cy = kReferenceHeight * 0.5f;
    const float s = height / kReferenceHeight;
    const float aspect = width > 0.0f ? height / width : 1.0f;
    VERTEX_T outer{};
    VERTEX_T inner{};
    makeColor(mOuterColor, mStrength.mCurrent, outer.rgba);
    makeColor(mInnerColor, mStrength.mCurrent, inner.rgba);
    RING_T ring{};
    for (uint32_t i = 0; i < kRingPairs; ++i) {
        const float theta = static_cast<float>(i) * kStep;
        const float sn = std::sin(theta);
        const float cs = std::cos(theta);
        outer.x = (mOuterRadius * sn * aspect + cx) * s;
        outer.y = (mOuterRadius * cs + cy) * s;
        inner.x = (mInnerRadius * sn * aspect + cx) * s;
        inner.y = (mInnerRadius * cs + cy) * s;
        // Outer vertices take the even places and inner ones the odd, so the strip zigzags across
        // the ring: 64 vertices make 62 triangles, or 31 quads.
        ring[2 * i] = outer;
        ring[2 * i + 1] = inner;
    }
    return ring;
}

void tVignette::drawRing(void* object) {
    const auto* self = static_cast<const tVignette*>(object);
    if (!Zarnik::hasGpuContext() || !Zarnik::isMainThread()) return;
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    const auto& shader = Zarnik::getBuiltinShader(0);
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    // Both early returns come before any state is set or buffer mapped, so a skipped ring leaves
    // nothing half done.
    if (!graphics || !shader || !buffer) return;
    const RING_T ring = self->buildRing(static_cast<float>(graphics->getRenderWidth()),
                                        static_cast<float>(graphics->getRenderHeight()));
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(2);
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::Matrix screen = cameras ? cameras->getCurrentMatrix(true) : Vx::Matrix();
    float rows[20];
    std::memcpy(rows, &screen, sizeof(float) * 16);
    for (int i = 16; i < 20; ++i) rows[i] = 1.0f;
    void* mapped = buffer->mapVsPs(0);
    std::memcpy(mapped, rows, sizeof(rows));
    buffer->unmap();
    graphics->applyShader(0, 2);
    // The format has to describe VERTEX_T exactly, two floats and four bytes, because the copy
    // below is raw: 64 x 12 = 768 bytes.
    void* room = Zarnik::allocVertices(kVertexFormat, kVertexCount);
    std::memcpy(room, ring.data(), sizeof(VERTEX_T) * kVertexCount);
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(kVertexCount, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}
