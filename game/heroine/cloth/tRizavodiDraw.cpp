// The GPU side of tRizavodi: the nine band shaders with their two blocks, the passes a frame
// registers by the flag byte, the band into its own target with the glow, and the shadow pass.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/sEffect.h"
#include "graphics/DrawBatch.h"
#include "graphics/ShaderFile.h"
#include "graphics/cScopedMapCB.h"
#include "graphics/sCamera.h"
#include "graphics/sFog.h"
#include "graphics/sGraphics.h"
#include "graphics/sLight.h"
#include "graphics/sRenderer.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "heroine/cloth/tRizavodi.h"
#include "math/Matrix.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "system/sTask.h"

using Vx::Vec2;
using Vx::Vec3;

// The first eight paths run parallel to kShaderCodes, so a path moved here needs its code moved
// there. The last one, at kShadowShader, has no code: findShader cannot return it and drawShadow
// takes it by index.
const char* const tRizavodi::kShaderPaths[kShaderCount] = {
    "Shader/Other/Obj_Rizavodi.zkshd",       "Shader/Other/Obj_Rizavodi_SR.zkshd",
    "Shader/Other/Obj_Rizavodi_ST.zkshd",    "Shader/Other/Obj_Rizavodi_PL.zkshd",
    "Shader/Other/Obj_Rizavodi_SR_ST.zkshd", "Shader/Other/Obj_Rizavodi_SR_PL.zkshd",
    "Shader/Other/Obj_Rizavodi_ST_PL.zkshd", "Shader/Other/Obj_Rizavodi_SR_ST_PL.zkshd",
    "Shader/Other/Obj_RizavodiShadow.zkshd"};
// Each code is the OR of VARIANT_SR (1), VARIANT_ST (2) and VARIANT_PL (4). The position is not
// the code: SR with ST is code 3 but stands at 4, after PL alone, which is code 4 at 3. That is
// why drawBand goes through findShader instead of indexing with the code.
const uint8_t tRizavodi::kShaderCodes[kShaderCount - 1] = {0, 1, 2, 4, 3, 5, 6, 7};

namespace {

// writeBand copies mVertices byte for byte into the vertex ring, so the struct must have the
// layout the format expects: 12 bytes of position, 4 of colour and 4 each for u and v.
static_assert(sizeof(tRizavodi::VERTEX_T) == 24, "the band vertex is the 24-byte vertex of format 12");

constexpr int32_t kCaptureFormat = Vx::sRenderer::kCaptureFormat;
constexpr int32_t kSamplerLinear = 7;
constexpr int32_t kAddressClamp = 1;
constexpr int32_t kDefaultScreenWidth = 1280;
constexpr int32_t kDefaultScreenHeight = 720;
// The margin around the band's rectangle, in reference pixels.
constexpr float kMargin = 64.0f;
// Both blocks share slot 1. The band pass and the shadow pass each map their own block right
// before their strip, so neither relies on what the other left there.
constexpr uint32_t kBandSlot = 1;
constexpr uint32_t kShadowSlot = 1;
constexpr uint32_t kWriteAll = 15;
constexpr int32_t kDepthOff = 0;
constexpr int32_t kDepthTestNoWrite = 1;
constexpr int32_t kDepthTestWrite = 3;
constexpr int32_t kCullNone = 0;
constexpr int32_t kOpaque = 0;
constexpr int32_t kAlphaTest = 1;
constexpr int32_t kAlphaBlend = 2;
constexpr int32_t kAdd = 3;
// The 2D kind that takes its positions in clip space and samples slot 0.
constexpr int32_t kClipSpaceTextured = 5;
// Position x, y; colour; u, v.
constexpr int32_t kClipVertexFormat = 13;
constexpr float kGlowBrightness = 1.4f;
constexpr float kGlowStrength = 0.5f;
constexpr uint8_t kTimingList = 11;

// One set serves every ribbon. An entry stays null when its shader did not load, so the passes
// test the one they need before applying it.
struct SHADERS_T {
    std::shared_ptr<Zarnik::CShader> mShaders[tRizavodi::kShaderCount];
    std::shared_ptr<Zarnik::CConstantBuffer> mBand;
    std::shared_ptr<Zarnik::CConstantBuffer> mShadow;
};
// Null until loadShaders has run with a GPU, and again after releaseShaders. Code behind a
// successful canDraw dereferences it without a further test.
std::unique_ptr<SHADERS_T> gShaders;

// Copied raw into the ring by drawClipTriangle, so its 20 bytes have to match kClipVertexFormat: 8
// of position, 4 of colour, 8 of texture coordinates.
struct CLIP_VERTEX_T {
    float x, y;
    uint8_t rgba[4];
    float u, v;
};
static_assert(sizeof(CLIP_VERTEX_T) == 20);

// The gate of the draw callbacks and of drawBand: the shader set exists, there is a GPU context
// and this is the main thread.
bool canDraw() {
    return gShaders && Zarnik::hasGpuContext() && Zarnik::isMainThread();
}

// Prefers the active camera and falls back to the one with the current id. The result may be null,
// and the callers each have an answer for that.
const Vx::tCamera* currentCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!cameras) return nullptr;
    if (const Vx::tCamera* active = cameras->getActiveCamera()) return active;
    return cameras->findById(static_cast<uint8_t>(cameras->getCurrent()));
}

// The camera's own target, else the renderer's scene target.
Zarnik::CRenderTarget* drawTarget() {
    const Vx::tCamera* camera = currentCamera();
    if (camera && camera->getTarget()) return camera->getTarget().get();
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    return renderer ? renderer->getSceneTarget().get() : nullptr;
}

// A null target or one without data gives a default Vec2, so the rectangle functions can be handed
// a target that does not exist.
Vec2 targetSize(const Zarnik::CRenderTarget* target) {
    const Zarnik::CRenderTargetData* data = target ? target->getRenderTargetData().get() : nullptr;
    return data ? Vec2(static_cast<float>(data->getWidth()), static_cast<float>(data->getHeight())) : Vec2();
}

// Width in the low 16 bits, height in the high 16: 1280 x 720 gives 0x02D00500. The mask keeps an
// oversized width from spilling into the height.
uint32_t packedSize(const Zarnik::CRenderTarget* target) {
    const Vec2 size = targetSize(target);
    return (static_cast<uint32_t>(size.x) & 0xFFFFu) | (static_cast<uint32_t>(size.y) << 16);
}

const Zarnik::CViewBase* whiteTexture() {
    const Vx::sGraphics* graphics = Vx::sGraphics::get();
    return graphics ? graphics->getTexture(0) : nullptr;
}

// One screen quad in the bound target's pixels with the 2D set's textured (or, without a
// texture, coloured) shader.
void drawScreenQuad(int32_t blendMode, const Zarnik::CViewBase* texture, const Vx::sGraphics::PARAM_T& param,
                    const Vx::cRangeValue<Vec2>& positions, const Vx::cRangeValue<Vec2>& texcoords,
                    uint32_t color) {
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics) return;
    // States left by an earlier draw are dropped before the quad sets its own depth and cull
    // modes. drawShadow leaves this reset out on purpose, as it needs the rasterizer set of its
    // pass.
    Zarnik::setCurrentStencilState(nullptr);
    Zarnik::setCurrentRasterizerState(nullptr);
    Zarnik::setDepthStencilState(kDepthOff);
    Zarnik::setRasterizerState(kCullNone);
    const int32_t kind = graphics->setTextureShader(blendMode, texture, param);
    graphics->setShaderParams(kind, true, param);
    // The colour is packed with alpha in the top byte, then red, green and blue, while the vertex
    // wants r, g, b, a in turn: 0x80FF4020 becomes FF, 40, 20, 80.
    const uint8_t r = static_cast<uint8_t>(color >> 16);
    const uint8_t g = static_cast<uint8_t>(color >> 8);
    const uint8_t b = static_cast<uint8_t>(color);
    const uint8_t a = static_cast<uint8_t>(color >> 24);
    const Vec2& p0 = positions.mMin;
    const Vec2& p1 = positions.mMax;
    const Vec2& t0 = texcoords.mMin;
    const Vec2& t1 = texcoords.mMax;
    using VERTEX_T = Vx::sGraphics::TEXTURED_VERTEX_T;
    // The corners go min-min, min-max, max-min, max-max. A strip needs this zigzag to make two
    // triangles that fill the rectangle; going round the edge would leave part of it uncovered.
    const VERTEX_T quad[4] = {{p0.x, p0.y, 0.0f, {r, g, b, a}, t0.x, t0.y},
                              {p0.x, p1.y, 0.0f, {r, g, b, a}, t0.x, t1.y},
                              {p1.x, p0.y, 0.0f, {r, g, b, a}, t1.x, t0.y},
                              {p1.x, p1.y, 0.0f, {r, g, b, a}, t1.x, t1.y}};
    void* room = Zarnik::allocVertices(Vx::sGraphics::kTexturedVertexFormat, 4);
    std::memcpy(room, quad, sizeof(quad));
    // The copy has to be complete before the ring is unmapped, and the ring unmapped before the
    // draw reads from it. The other two draw helpers keep the same order.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// The source over the whole bound target through one triangle in clip space, reading the
// texture rectangle (s0, t0)-(s1, t1).
void drawClipTriangle(int32_t blendMode, const Zarnik::CViewBase& source,
                      const Vx::cRangeValue<Vec2>& texcoords) {
    Vx::sGraphics* graphics = Vx::sGraphics::get();
    if (!graphics) return;
    Zarnik::setCurrentStencilState(nullptr);
    Zarnik::setCurrentRasterizerState(nullptr);
    Zarnik::setDepthStencilState(kDepthOff);
    Zarnik::setRasterizerState(kCullNone);
    graphics->applyShader(kClipSpaceTextured, blendMode);
    source.bindPs(0);
    const Vec2& t0 = texcoords.mMin;
    const Vec2 span = texcoords.mMax - texcoords.mMin;
    // The triangle reaches to 3 and -3 so that it covers the whole clip square from -1 to 1
    // without a diagonal seam. The texture coordinates are stretched alike: for a span of 0.25 to
    // 0.75 the far vertex gets 1.25, and at the square's edge, halfway along, the value is 0.75
    // again.
    const CLIP_VERTEX_T triangle[3] = {{-1.0f, 1.0f, {255, 255, 255, 255}, t0.x, t0.y},
                                       {3.0f, 1.0f, {255, 255, 255, 255}, t0.x + 2.0f * span.x, t0.y},
                                       {-1.0f, -3.0f, {255, 255, 255, 255}, t0.x, t0.y + 2.0f * span.y}};
    void* room = Zarnik::allocVertices(kClipVertexFormat, 3);
    std::memcpy(room, triangle, sizeof(triangle));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

// The band's strip from the task's array into the transient vertex ring, drawn.
void drawStrip(const tRizavodi& ribbon) {
    // Fewer than three vertices make no triangle, and this also avoids asking the ring for an
    // empty block.
    if (ribbon.mVertexCount < 3) return;
    ribbon.writeBand(Zarnik::allocVertices(tRizavodi::kBandVertexFormat, ribbon.mVertexCount));
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(ribbon.mVertexCount, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// Times a draw callback into the draw counter of the ribbon's task list.
class cDrawTiming {
public:
    explicit cDrawTiming(const tRizavodi& ribbon) {
        if (Vx::sTask* tasks = Vx::sTask::get()) {
            // A list number outside the task manager's table would index past it, so kTimingList
            // is used instead. Without a task manager mScope stays empty and nothing is timed. The
            // timing ends with this object's life, so a callback keeps it as a named local.
            const uint8_t list = ribbon.getList() < Vx::sTask::kListCount ? ribbon.getList() : kTimingList;
            mScope.emplace(tasks->getTotInfo(list).mDraw);
        }
    }

private:
    std::optional<Vx::cScopedPerformance> mScope;
};

}  // namespace

// --- shaders ---

void tRizavodi::loadShaders() {
    if (!Zarnik::hasGpuContext()) return;
    auto shaders = std::make_unique<SHADERS_T>();
    for (uint32_t i = 0; i < kShaderCount; ++i) shaders->mShaders[i] = Vx::ShaderFile::load(kShaderPaths[i]);
    shaders->mBand = Zarnik::createConstantBuffer(kBandConstantBytes);
    shaders->mShadow = Zarnik::createConstantBuffer(kShadowConstantBytes);
    // The set is filled in a local and handed over only when complete, so gShaders never points to
    // a half-built one. A second call replaces the earlier set.
    gShaders = std::move(shaders);
}

void tRizavodi::releaseShaders() {
    gShaders.reset();
}

bool tRizavodi::hasShaders() {
    return gShaders != nullptr;
}

const Zarnik::CShader* tRizavodi::getShader(uint32_t index) {
    return gShaders && index < kShaderCount ? gShaders->mShaders[index].get() : nullptr;
}

// The search covers the eight band variants only. All codes 0 to 7 are in the table, so -1 comes
// back just for a code above 7.
int32_t tRizavodi::findShader(uint8_t code) {
    for (uint32_t i = 0; i < kShaderCount - 1; ++i) {
        if (kShaderCodes[i] == code) return static_cast<int32_t>(i);
    }
    return -1;
}

// Without the captured scene the lights and shadows are ignored and the plain shader is used. With
// it, a near light gives 2 | 4 = 6, and shadows on top of that give 7.
uint8_t tRizavodi::selectVariant(uint8_t flag, bool pointLights, bool shadows) {
    if ((flag & FLAG_CAPTURE) == 0) return 0;
    uint8_t code = VARIANT_ST;
    if (pointLights) code |= VARIANT_PL;
    if (shadows) code |= VARIANT_SR;
    return code;
}

bool tRizavodi::areShadowsOn() {
    const Vx::sShadow* shadow = Vx::sShadow::get();
    return shadow && shadow->isActive();
}

// --- colours and rectangles ---

Vx::ColorF tRizavodi::shiftHue(const Vx::ColorF& color, float turns) {
    const float r = color.r;
    const float g = color.g;
    const float b = color.b;
    // The colour is taken apart into hue, saturation and value. Black has value 0, which would
    // divide by zero, so its saturation is set to 0. A grey has no range and keeps hue 0; its
    // saturation of about 0 then makes any turn leave it as it was.
    const float value = std::max({r, g, b});
    const float range = value - std::min({r, g, b});
    const float saturation = value != 0.0f ? range / value : 0.0f;
    float hue = 0.0f;
    if (range >= 1e-5f) {
        if (value == r) {
            // With red the largest, the angle lies between -60 and 60 degrees; adding 360 before
            // the remainder brings negatives round. For (1, 0.5, 0.75) the range is 0.5, the angle
            // -30 and the hue 330. The integer remainder also cuts this branch to whole degrees,
            // which the other two do not do.
            hue = static_cast<float>(static_cast<int32_t>((g - b) * 60.0f / range + 360.0f) % 360);
        } else if (value == g) {
            hue = (b - r) * 60.0f / range + 120.0f;
        } else {
            hue = (r - g) * 60.0f / range + 240.0f;
        }
        hue /= 360.0f;
    }
    // Whole turns are dropped: hue 0.9 turned by 0.25 gives 1.15, then 0.15. A sum below 0 is held
    // at 0 and does not wrap round from the top.
    const float shifted = std::max(0.0f, hue + turns);
    hue = shifted - std::floor(shifted);

    // Back from hue, saturation and value.
    const float h = hue * 6.0f;
    // The hue circle has six sectors; f is the way through the current one. In each, one channel
    // holds the value, one the low end p, and the third rises by t or falls by q.
    const int32_t sector = static_cast<int32_t>(h) % 6;
    const float f = h - std::floor(h);
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (sector) {
        case 0:
            return {value, t, p, color.a};
        case 1:
            return {q, value, p, color.a};
        case 2:
            return {p, value, t, color.a};
        case 3:
            return {p, q, value, color.a};
        case 4:
            return {t, p, value, color.a};
        default:
            return {value, p, q, color.a};
    }
}

// For the burst, a time of 10 turns the pale red by a quarter: hue 0.25 falls halfway into sector
// 1, which gives about (0.665, 1, 0.33). Without flags the factor is plain white and changes
// nothing.
Vx::ColorF tRizavodi::getColorFactor() const {
    Vx::ColorF factor(1.0f, 1.0f, 1.0f, 1.0f);
    // A whole turn of the hues every 40 frames.
    if (mFlag & FLAG_BURST) factor = shiftHue(Vx::ColorF(1.0f, 0.33f, 0.33f, 1.0f), 0.025f * mTime);
    // Halving needs both flags, as FLAG_HALF_COLOR alone has no effect. It comes after the burst
    // colour and so dims that too, and alpha is left as it is.
    if ((mFlag & FLAG_HALF_COLOR) && (mFlag & FLAG_OWN_TARGET)) {
        factor.r *= 0.5f;
        factor.g *= 0.5f;
        factor.b *= 0.5f;
    }
    return factor;
}

float tRizavodi::getGlowRadiusFactor() const {
    const Vec3* position = getPosition();
    const Vx::tCamera* camera = currentCamera();
    if (!position || !camera) return 2.0f;
    const float s = Vec3::distance(camera->mPosition, *position);
    // The widening grows in a straight line between 300 and 1000 units: 650 units give 2.25.
    return 2.0f + 0.5f * std::clamp((s - 300.0f) / 700.0f, 0.0f, 1.0f);
}

Vx::cRangeValue<Vec2> tRizavodi::getScreenRect(float width, float height, bool margin) const {
    Vec2 lo(1e30f, 1e30f);
    Vec2 hi(-1e30f, -1e30f);
    const Vx::tCamera* camera = currentCamera();
    // buildBand leaves the minimum above the maximum when it wrote no vertices. This test catches
    // that, so the inverted box is never projected.
    if (camera && mBoundsMin.x <= mBoundsMax.x) {
        const Vx::cViewport& viewport = camera->getViewport();
        // The three low bits of corner pick the minimum or maximum of x, y and z: corner 5 takes
        // the largest x, the smallest y and the largest z. All eight are needed because the view
        // can turn any of them into the outermost point on the screen.
        for (uint32_t corner = 0; corner < 8; ++corner) {
            const Vec3 p((corner & 1) ? mBoundsMax.x : mBoundsMin.x,
                         (corner & 2) ? mBoundsMax.y : mBoundsMin.y,
                         (corner & 4) ? mBoundsMax.z : mBoundsMin.z);
            const Vec3 s = Vx::projectToScreen(p, viewport.mWidth, viewport.mHeight,
                                               camera->getProjectionMatrix(), camera->getViewMatrix());
            lo = Vec2(std::min(lo.x, s.x), std::min(lo.y, s.y));
            hi = Vec2(std::max(hi.x, s.x), std::max(hi.y, s.y));
        }
    } else {
        lo = Vec2();
        hi = Vec2();
    }
    if (margin) {
        const Vx::sCamera* cameras = Vx::sCamera::get();
        const Vx::sGraphics* graphics = Vx::sGraphics::get();
        int32_t renderHeight = graphics ? graphics->getRenderHeight() : 0;
        if (renderHeight == 0) renderHeight = kDefaultScreenHeight;
        const int32_t reference = cameras ? cameras->getReferenceHeight() : kDefaultScreenHeight;
        // The margin keeps its apparent size at any resolution: with a reference height of 720, a
        // render height of 1440 widens by 128 pixels on each side.
        const float widen = kMargin * static_cast<float>(renderHeight) / static_cast<float>(reference);
        lo = Vec2(lo.x - widen, lo.y - widen);
        hi = Vec2(hi.x + widen, hi.y + widen);
    }
    // NaN from a degenerate projection clamps to 0.
    const auto clampTo = [](float v, float limit) { return v > 0.0f ? std::min(v, limit) : 0.0f; };
    return {Vec2(clampTo(lo.x, width), clampTo(lo.y, height)),
            Vec2(clampTo(hi.x, width), clampTo(hi.y, height))};
}

Vx::cRangeValue<Vec2> tRizavodi::getScreenRect(const Zarnik::CRenderTarget* target, bool margin) const {
    const Vec2 size = targetSize(target);
    return getScreenRect(size.x, size.y, margin);
}

Vx::cRangeValue<Vec2> tRizavodi::getScreenTexRect(float width, float height, bool margin) const {
    // Leaves before the divisions below, which a size of 0 would break.
    if (width <= 0.0f || height <= 0.0f) return {};
    const Vx::cRangeValue<Vec2> rect = getScreenRect(width, height, margin);
    const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    return {Vec2(unit(rect.mMin.x / width), unit(rect.mMin.y / height)),
            Vec2(unit(rect.mMax.x / width), unit(rect.mMax.y / height))};
}

Vx::cRangeValue<Vec2> tRizavodi::getScreenTexRect(const Zarnik::CRenderTarget* target, bool margin) const {
    const Vec2 size = targetSize(target);
    return getScreenTexRect(size.x, size.y, margin);
}

// --- targets ---

void tRizavodi::createTargets() {
    // Without a GPU the targets stay null. drawMain tests mTarget before it takes the own-target
    // path, and drawGlow returns when any of its targets is missing.
    if (!Zarnik::hasGpuContext()) return;
    int32_t width = 0;
    int32_t height = 0;
    bool sized = false;
    if (mCameraMask != 0) {
        if (const Vx::sCamera* cameras = Vx::sCamera::get()) {
            for (const Vx::tCamera* camera : cameras->getCameras()) {
                // The first camera sharing a bit with the ribbon's mask decides. The search stops
                // there even if that camera has no target, and the render size is used then.
                if ((mCameraMask & camera->getCameraMask()) == 0) continue;
                const Vec2 size = targetSize(camera->getTarget().get());
                if (camera->getTarget() && size.x >= 0.0f) {
                    width = static_cast<int32_t>(size.x);
                    height = static_cast<int32_t>(size.y);
                    sized = true;
                }
                break;
            }
        }
    }
    if (!sized) {
        const Vx::sGraphics* graphics = Vx::sGraphics::get();
        width = graphics ? graphics->getRenderWidth() : 0;
        height = graphics ? graphics->getRenderHeight() : 0;
    }
    // Catches a missing graphics system as well as a camera target that reported a size of 0.
    if (width <= 0) width = kDefaultScreenWidth;
    if (height <= 0) height = kDefaultScreenHeight;
    const auto make = [](int32_t w, int32_t h) {
        return Zarnik::createRenderTarget(w, h, kCaptureFormat, kSamplerLinear, kAddressClamp, kAddressClamp);
    };
    mTarget = make(width, height);
    mBlurTargets[0] = make(kGlowSize, kGlowSize);
    mBlurTargets[1] = make(kGlowSize, kGlowSize);
    mBlurTargets[2] = make(kGlowSmallSize, kGlowSmallSize);
    mBlurTargets[3] = make(kGlowSmallSize, kGlowSmallSize);
}

// --- passes ---

void tRizavodi::draw() {
    if (const Vx::sEffect* effects = Vx::sEffect::get()) {
        if (effects->mFlags & (Vx::sEffect::FLAG_HIDE_A | Vx::sEffect::FLAG_HIDE_B)) return;
    }
    // A hidden ribbon skips the costly band build and registers nothing, so no callback sees the
    // vertices left from an earlier frame.
    if (isHidden()) return;
    buildBand();
    registerPasses();
}

void tRizavodi::registerPasses() {
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    // A ribbon without its own mask follows the current cameras; without a camera manager it falls
    // back to the first mask bit.
    const uint32_t mask = mCameraMask != 0 ? mCameraMask : (cameras ? cameras->getCameraMask() : 1u);
    // Room for the main, glow and shadow passes together. Another pass needs a larger array.
    Vx::DRAW_ENTRY_T passes[3];
    size_t count = 0;
    // The ribbon goes in as a raw pointer, so it must still exist when the callbacks run. The glow
    // reads the target that drawMain fills, which is why it has a layer of its own and must come
    // after the main one.
    passes[count++] = {kMainLayer, mPriority, mask, &tRizavodi::drawMain, this};
    if (mFlag & FLAG_OWN_TARGET) passes[count++] = {kGlowLayer, mPriority, mask, &tRizavodi::drawGlow, this};
    if ((mFlag & FLAG_SHADOW) && areShadowsOn())
        passes[count++] = {kShadowLayer, mPriority, mask, &tRizavodi::drawShadow, this};
    Vx::addDraws(*renderer, std::span<const Vx::DRAW_ENTRY_T>(passes, count));
}

// drawBand writes the same eight floats by itself, so a change of this layout has to be made in
// both places and in the shaders' block.
void tRizavodi::fillBandConstants(float (&out)[kBandConstantBytes / 4], float width, float height) const {
    const Vx::ColorF factor = getColorFactor();
    out[0] = factor.r;
    out[1] = factor.g;
    out[2] = factor.b;
    out[3] = factor.a;
    out[4] = width;
    out[5] = height;
    out[6] = 0.0f;
    out[7] = 0.0f;
}

// The caller provides the room: 24 bytes per vertex, at most 13824 for a full band of 576.
uint32_t tRizavodi::writeBand(void* out) const {
    const uint32_t bytes = static_cast<uint32_t>(sizeof(VERTEX_T)) * mVertexCount;
    std::memcpy(out, mVertices, bytes);
    return bytes;
}

void tRizavodi::drawMain(void* object) {
    auto* ribbon = static_cast<tRizavodi*>(object);
    if (!ribbon || !canDraw()) return;
    const cDrawTiming timing(*ribbon);
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    Zarnik::CRenderTarget* target = drawTarget();
    if (!renderer || !target) return;
    const uint8_t flag = ribbon->mFlag;

    // The band's shader samples the scene behind it, and a target cannot be read while it is being
    // drawn to. The part under the band is therefore copied to the capture target first.
    if (flag & FLAG_CAPTURE) {
        Zarnik::CRenderTarget* capture = renderer->getCaptureTarget().get();
        Zarnik::CRenderTarget* scene = renderer->getSceneTarget().get();
        if (capture && scene) {
            // Remembered before the scene is bound for the copy, so that a band drawn straight to
            // the screen goes on into the targets that were set when the callback began.
            Zarnik::CRenderTarget* boundColor = Zarnik::getCurrentState().colorTarget;
            Zarnik::CDepthTarget* boundDepth = Zarnik::getCurrentState().depthTarget;
            Zarnik::setRenderTarget(scene, scene->getDepthTarget().get());
            renderer->drawTargetRegion(capture, ribbon->getScreenRect(capture, true),
                                       ribbon->getScreenTexRect(capture, true), false);
            if ((flag & FLAG_OWN_TARGET) == 0) Zarnik::setRenderTarget(boundColor, boundDepth);
        }
    }

    if ((flag & FLAG_OWN_TARGET) && ribbon->mTarget) {
        Zarnik::CRenderTarget* own = ribbon->mTarget.get();
        // The own target borrows the draw target's depth further down, and colour and depth need
        // matching sizes to be bound together.
        renderer->fitTarget(own, packedSize(target), false);
        // Cleared over the band's rectangle only, then depth-tested against the scene.
        Zarnik::setRenderTarget(own, nullptr);
        const Vx::sGraphics::PARAM_T plain;
        // Cleared with the margin because drawGlow reads the same widened rectangle; a tighter
        // clear would let old pixels into the glow.
        const Vx::cRangeValue<Vec2> wide = ribbon->getScreenRect(own, true);
        drawScreenQuad(kOpaque, nullptr, plain, wide, Vx::cRangeValue<Vec2>(), 0x00000000u);
        // Sharing the scene's depth hides the band behind nearer things even though its colour
        // goes to a separate image.
        own->setDepthTarget(target->getDepthTarget());
        Zarnik::setRenderTarget(own, own->getDepthTarget().get());
        ribbon->drawBand();
        // The own target has to be unbound before the quad can read it as a texture.
        Zarnik::setRenderTarget(target, target->getDepthTarget().get());
        drawScreenQuad(kAlphaTest, own, plain, ribbon->getScreenRect(target, false),
                       ribbon->getScreenTexRect(target, false), 0xFFFFFFFFu);
        return;
    }
    ribbon->drawBand();
}

bool tRizavodi::drawBand() {
    // Set false first so that each early return below leaves it that way.
    mbBandDrawn = false;
    if (!canDraw() || mVertexCount < 3) return false;
    Zarnik::CRenderTarget* target = drawTarget();

    Vx::sShader::SCENE_T scene = Vx::sShader::defaultScene();
    if (scene.mpLightGroup) {
        const Vec3 centre = (mBoundsMin + mBoundsMax) * 0.5f;
        const Vec3 extent = mBoundsMax - mBoundsMin;
        // The sphere encloses a cube with the box's longest edge, so it holds the whole box: an
        // extent of (100, 40, 60) gives about 86.6, where 61.6 would just do. It may gather a
        // light too many but misses none for being too small.
        const float radius = std::sqrt(3.0f) * 0.5f * std::max({extent.x, extent.y, extent.z});
        Vx::sLight::gatherLights(*scene.mpLightGroup, scene.mPointLights, centre, radius);
    }
    if (const Vx::sShader* shaders = Vx::sShader::get()) shaders->bindScene(scene);

    const Vx::ColorF factor = getColorFactor();
    const Vec2 size = targetSize(target);
    if (gShaders->mBand) {
        // The mapping lasts to the end of these braces, so the block is written and closed well
        // before the strip is drawn.
        Vx::cScopedMapCB<float> block(*gShaders->mBand, kBandSlot);
        const float values[kBandConstantBytes / 4] = {factor.r, factor.g, factor.b, factor.a,
                                                      size.x,   size.y,   0.0f,     0.0f};
        std::memcpy(block.get(), values, sizeof(values));
    }

    // Must follow the gathering of lights above, since the list it filled decides whether the
    // point light variant is taken.
    const uint8_t code = selectVariant(mFlag, !scene.mPointLights.empty(), areShadowsOn());
    const int32_t index = findShader(code);
    const Zarnik::CShader* shader = index >= 0 ? gShaders->mShaders[index].get() : nullptr;
    if (!shader) return false;

    Zarnik::setCurrentStencilState(nullptr);
    Zarnik::setCurrentRasterizerState(nullptr);
    // The band is blended, so it is tested against the scene's depth but leaves that depth
    // untouched.
    Zarnik::setDepthStencilState(kDepthTestNoWrite);
    Zarnik::setRasterizerState(kCullNone);
    shader->apply(kAlphaBlend, kWriteAll);
    // Without the band texture the band shows its colour alone.
    const Vx::sTexture* textures = Vx::sTexture::get();
    const Zarnik::CViewBase* texture =
        textures && mTextureId != 0 ? textures->getTextureView(mTextureId) : nullptr;
    if (!texture) texture = whiteTexture();
    if (texture) texture->bindPs(0);
    if (mFlag & FLAG_CAPTURE) {
        const Vx::sRenderer* renderer = Vx::sRenderer::get();
        if (renderer && renderer->getCaptureTarget()) renderer->getCaptureTarget()->bindPs(1);
    }
    if (code & VARIANT_SR) {
        if (const Vx::sShadow* shadow = Vx::sShadow::get()) shadow->bindShadowMap();
    }
    drawStrip(*this);
    mbBandDrawn = true;
    return true;
}

void tRizavodi::drawGlow(void* object) {
    auto* ribbon = static_cast<tRizavodi*>(object);
    if (!ribbon || !canDraw() || !ribbon->mTarget) return;
    const cDrawTiming timing(*ribbon);
    Zarnik::CRenderTarget* target = drawTarget();
    Zarnik::CRenderTarget* a0 = ribbon->mBlurTargets[0].get();
    Zarnik::CRenderTarget* a1 = ribbon->mBlurTargets[1].get();
    Zarnik::CRenderTarget* b0 = ribbon->mBlurTargets[2].get();
    Zarnik::CRenderTarget* b1 = ribbon->mBlurTargets[3].get();
    if (!target || !a0 || !a1 || !b0 || !b1) return;
    const float d = ribbon->getGlowRadiusFactor();
    // The same rectangle in pixels and in 0 to 1, so the glow is put back over the very area it
    // was read from.
    const Vx::cRangeValue<Vec2> rect = ribbon->getScreenRect(target, true);
    const Vx::cRangeValue<Vec2> texRect = ribbon->getScreenTexRect(target, true);
    const Vx::cRangeValue<Vec2> whole(Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f));

    // The rectangle's part of the band image into the large pair, then that into the small.
    Zarnik::setRenderTarget(a0, nullptr);
    drawClipTriangle(kOpaque, *ribbon->mTarget, texRect);
    Zarnik::setRenderTarget(b0, nullptr);
    drawClipTriangle(kOpaque, *a0, whole);

    // Replaces the dispersion of 1 set in the constructor; it has to be set before the two blurs.
    ribbon->mBlur.mDispersion = kGlowStrength;
    static constexpr float kPositions[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static constexpr float kTexcoords[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // The factor scales both sizes alike: near the camera, at 2, they are 256 and 64, and from
    // 1000 units 320 and 80.
    const float large[2] = {static_cast<float>(kGlowSize) * d, static_cast<float>(kGlowSize) * d};
    const float small[2] = {static_cast<float>(kGlowSmallSize) * d, static_cast<float>(kGlowSmallSize) * d};
    ribbon->mBlur.blur(a0, a0, a1, kPositions, kTexcoords, large);
    ribbon->mBlur.blur(b0, b0, b1, kPositions, kTexcoords, small);

    Zarnik::setRenderTarget(a0, nullptr);
    // The small image, whose blur spreads wider on the screen, is added onto the large one. Both
    // must be blurred by now, as a0 then holds the finished glow.
    drawClipTriangle(kAdd, *b0, whole);

    Zarnik::setRenderTarget(target, target->getDepthTarget().get());
    Vx::sGraphics::PARAM_T bright;
    // Only red, green and blue are raised; the fourth value keeps its default.
    bright[0] = bright[1] = bright[2] = kGlowBrightness;
    drawScreenQuad(kAdd, a0, bright, rect, whole, 0xFFFFFFFFu);
}

void tRizavodi::drawShadow(void* object) {
    auto* ribbon = static_cast<tRizavodi*>(object);
    if (!ribbon || !canDraw() || ribbon->mVertexCount < 3) return;
    const cDrawTiming timing(*ribbon);
    const Zarnik::CShader* shader = gShaders->mShaders[kShadowShader].get();
    const Vx::sShadow* shadow = Vx::sShadow::get();
    if (!shader || !shadow || !gShaders->mShadow) return;
    {
        Vx::cScopedMapCB<float> block(*gShaders->mShadow, kShadowSlot);
        // The cascade is read when the callback runs, so the strip is projected for whichever one
        // the shadow system is filling at that moment.
        shadow->getLightViewProjection(shadow->mCurrentCascade).storeFloats(block.get());
    }
    // The caster keeps the pass's rasterizer set (with its slope bias); the strip has no back.
    Zarnik::setDepthStencilState(kDepthTestWrite);
    Zarnik::setRasterizerState(kCullNone);
    shader->apply(kOpaque, kWriteAll);
    // Only depth is wanted here. This comes after apply, so that no pixel program set there stays
    // bound for the strip.
    Zarnik::clearPixelProgram();
    drawStrip(*ribbon);
}
