/*
 * Draws a glowing or lensing disc as a fan around the element's position. Starting the element
 * sets its easings running, and the update then advances them, places the disc and settles blink
 * and phase rate. The draw only reads that state: it takes a snapshot of the camera, derives
 * radius, colours and ring positions from the eased values and writes them as fresh vertices into
 * transient memory. A shared index buffer joins them into a strip. With depth fading on, a
 * dedicated shader and constant buffer take the place of the billboard parameters.
 */
#include "effect/tEftShine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "system/cPerformanceCounterBase.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace Vx {

namespace {

constexpr float kTiny = 0.00001f;
constexpr int32_t kFormatFlat = Zarnik::VF_COLOR;
constexpr int32_t kFormatLens = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;

// Drops the w of a matrix row: rows 0 to 2 serve as axes here and row 3 as the position.
Vec3 axis(const Vec4& row) {
    return {row.x, row.y, row.z};
}

void playOnce(cEasing<float>& easing, const EFT_EASE_T& desc, float duration) {
    // Equal ends leave the easing stopped at its start.
    easing.play(iEasing::Normal, duration, desc.mMode, decodeCurveParam(desc.mKind, desc.mMode), desc.mStart,
                desc.mEnd, false);
}

}  // namespace

// Falls back in steps: without a camera manager the defaults of VIEW_T stay, and with no active
// camera, camera 0 stands in. If that is missing too, the view, the projection and the axes keep
// their defaults, while mViewProj and the render size are still filled.
tEftShine::VIEW_T tEftShine::VIEW_T::current(bool screen) {
    VIEW_T view;
    const sCamera* cameras = sCamera::get();
    if (!cameras) return view;
    view.mViewProj = cameras->getCurrentMatrix(screen);
    const tCamera* camera = cameras->getActiveCamera();
    if (!camera) camera = cameras->findCamera(0);
    if (camera) {
        view.mView = camera->getViewMatrix();
        view.mProjection = camera->getProjectionMatrix();
        const Matrix& world = camera->getWorldMatrix();
        view.mRight = axis(world.r0);
        view.mUp = axis(world.r1);
        view.mForward = axis(world.r2);
    }
    view.mWidth = static_cast<float>(cameras->getRenderWidth());
    view.mHeight = static_cast<float>(cameras->getRenderHeight());
    return view;
}

tEftShine::tEftShine(const EFT_SHINE_T* param, cEftGroup* group) : tEftBase(param, group), mpParam(param) {
    mSegment = param->mSegment;
    if (mSegment > kMaxSegments) {
        // The pair buffer ends at 32 pairs: more would index past it.
        VX_WARNING("tEftShine: mSegment %d above %d, drawn with %d", static_cast<int>(mSegment),
                   static_cast<int>(kMaxSegments), static_cast<int>(kMaxSegments));
        mSegment = kMaxSegments;
    } else if (mSegment < 3) {
        // Two ring vertices coincide and one leaves no angle step: no disc either way.
        mSegment = 0;
    }
    mAxis = (param->mAxis >= 0 && param->mAxis <= 6) ? static_cast<uint8_t>(param->mAxis) : 0;
    // Set here as well as in start(), so colours and oval factors read before start() are already
    // the record's first values.
    mInner.setValue(Color(param->mRgbaI[0]));
    mOuter.setValue(Color(param->mRgbaO[0]));
    mOvalU.setValue(param->mOvalU.mStart);
    mOvalV.setValue(param->mOvalV.mStart);
}

// A negative mLife enters the sum as it stands, so a caller that treats an endless life
// differently has to test mLife itself, as width() does.
float tEftShine::duration() const {
    const EFT_SHINE_T& p = *mpParam;
    return static_cast<float>(p.mFadeIn) + static_cast<float>(p.mLife) + static_cast<float>(p.mFadeOut);
}

void tEftShine::start() {
    const EFT_SHINE_T& p = *mpParam;
    const float d = duration();
    playOnce(mOvalU, p.mOvalU, d);
    playOnce(mOvalV, p.mOvalV, d);
    const float colorParam = decodeCurveParam(p.mRgbaPower, p.mRgbaCurve);
    mInner.play(iEasing::Normal, d, p.mRgbaCurve, colorParam, Color(p.mRgbaI[0]), Color(p.mRgbaI[1]), false);
    mOuter.play(iEasing::Normal, d, p.mRgbaCurve, colorParam, Color(p.mRgbaO[0]), Color(p.mRgbaO[1]), false);

    // mBlinkRate is the depth of the blink in percent: 30 gives a low of 0.7, so the radius swings
    // between 70 % and its full size. A rate of 0 gives 1, and the easing then rests at that value
    // instead of running between equal ends.
    mBlinkLow = (100.0f - static_cast<float>(p.mBlinkRate)) * 0.01f;
    mBlinkEasing.setValue(mBlinkLow);
    if ((p.mBlink == 1 || p.mBlink == 2) && mBlinkLow != 1.0f) {
        const uint8_t mode = p.mBlink == 1 ? iEasing::Loop : iEasing::Repeat;
        mBlinkEasing.play(mode, static_cast<float>(p.mBlinkTime), iEasing::Linear, 0.0f, mBlinkLow, 1.0f,
                          false);
    }
}

void tEftShine::updateA() {
    tEftBase::updateA();
    // After the end, the easings, the placement and the blink stay as the last step left them;
    // only the phase rate is still refreshed.
    if (mPhase == PHASE_END) {
        updatePhaseRate();
        return;
    }
    // Returning before the easings advance makes the curves wait with the element instead of
    // running on unseen.
    if (isHidden() || mPhase == PHASE_WAIT) return;
    const float dt = getDeltaTime();
    mOvalU.update(dt);
    mOvalV.update(dt);
    mInner.update(dt);
    mOuter.update(dt);
    if (cEftGroup* group = getGroup()) computeMatrix(this, mWorld, group->mAttachment, mPlaced);
    switch (mpParam->mBlink) {
        case 1:
        case 2:
            mBlinkEasing.update(dt);
            mBlink = mBlinkEasing.mCurrent;
            break;
        case 3:
            // A new random factor per update, with no curve behind it. The bounds are sorted so
            // that the smaller comes first whichever side of 1 the low lies on.
            mBlink = randomFloat(std::min(mBlinkLow, 1.0f), std::max(mBlinkLow, 1.0f));
            break;
        default:
            mBlink = 1.0f;
            break;
    }
    updatePhaseRate();
}

Color tEftShine::innerColor() const {
    Color c = mInner.mCurrent;
    const cEftGroup* group = getGroup();
    if (group) c = shiftHue(c, group->mHeader.mHueOfs);
    // Clamped before the cast, because converting a float that does not fit a byte is undefined.
    // The fraction is cut: an alpha of 255 at a rate of 0.5 becomes 127.
    c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * mPhaseRate, 0.0f, 255.0f)));
    return c;
}

Color tEftShine::outerColor() const {
    Color c = mOuter.mCurrent;
    const cEftGroup* group = getGroup();
    if (group) c = shiftHue(c, group->mHeader.mHueOfs);
    c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * mPhaseRate, 0.0f, 255.0f)));
    return c;
}

float tEftShine::width() const {
    const EFT_SHINE_T& p = *mpParam;
    const float d = duration();
    // An endless life has no end to grow towards; a zero duration none to divide by.
    if (p.mLife < 0 || d == 0.0f) return p.mWidth[0];
    // From 10 to 30 over a duration of 60, a phase time of 15 gives 10 + 20 x 15 / 60 = 15.
    return p.mWidth[0] + (p.mWidth[1] - p.mWidth[0]) * mPhaseTime / d;
}

// The blink goes into the size and not into the colour, so a blinking disc pulses in radius.
float tEftShine::radius() const {
    const cEftGroup* group = getGroup();
    const float scale = group ? group->mHeader.mScale : 1.0f;
    return scale * mBlink * width();
}

// Axes 1 and 3 lie in the XY plane of the placement, 2 and 5 in XZ, 4 and 6 in YZ. The second of
// each pair swaps sine and cosine, which mirrors the ring, reverses its winding and turns the two
// oval factors onto the other axis. Axis 0 uses the XY layout on the camera's axes instead.
Vec3 tEftShine::ringOffset(float angle, const VIEW_T& view) const {
    const float r = radius();
    const float s = std::sin(angle) * r * mOvalU.mCurrent;
    const float c = std::cos(angle) * r * mOvalV.mCurrent;
    Vec3 local;
    switch (mAxis) {
        case 2:
            local = {s, 0.0f, c};
            break;
        case 3:
            local = {c, s, 0.0f};
            break;
        case 4:
            local = {0.0f, s, c};
            break;
        case 5:
            local = {c, 0.0f, s};
            break;
        case 6:
            local = {0.0f, c, s};
            break;
        default:
            local = {s, c, 0.0f};
            break;
    }
    if (mAxis == 0) return view.mRight * local.x + view.mUp * local.y + view.mForward * local.z;
    return axis(mWorld.r0) * local.x + axis(mWorld.r1) * local.y + axis(mWorld.r2) * local.z;
}

uint32_t tEftShine::writeVertices(void* out, bool lens, const VIEW_T& view) const {
    if (mSegment == 0) return 0;
    const Vec3 centre = axis(mWorld.r3);
    const Color inner = innerColor();
    const Color outer = outerColor();
    const Vec2 centreUv = projectToScreen(centre, view.mView, view.mProjection, view.mWidth, view.mHeight);
    // Turned round 2 so that a smaller mFBScale reads farther out: 0.8 gives 1.2, and a ring
    // vertex 0.1 right of the centre samples the screen 0.12 right of it.
    const float fbScale[2] = {2.0f - mpParam->mTexBase.mFBScale[0], 2.0f - mpParam->mTexBase.mFBScale[1]};
    // Divided by one less than the ring count, so the last ring vertex falls on the first and
    // closes the disc. Five ring vertices are 90 degrees apart and bound four triangles.
    const float step = kTwoPi / static_cast<float>(mSegment - 1);
    auto* bytes = static_cast<uint8_t*>(out);
    for (uint32_t i = 0; i <= mSegment; ++i) {
        VTX_UV_T v{};
        Vec3 p = centre;
        Color c = inner;
        Vec2 uv = centreUv;
        if (i > 0) {
            p = centre + ringOffset(step * static_cast<float>(i - 1), view);
            c = outer;
            if (lens) {
                // Moved away from the centre's place on the screen: below an mFBScale of 1 the
                // ring reads the scene farther out, so the disc shows it shrunk.
                const Vec2 s = projectToScreen(p, view.mView, view.mProjection, view.mWidth, view.mHeight);
                uv = {(s.x - centreUv.x) * fbScale[0] + centreUv.x,
                      (s.y - centreUv.y) * fbScale[1] + centreUv.y};
            }
        }
        v.mPos[0] = p.x;
        v.mPos[1] = p.y;
        v.mPos[2] = p.z;
        writeColorBytes(v.mColor, c);
        v.mUv[0] = uv.x;
        v.mUv[1] = uv.y;
        // VTX_T matches the first 16 bytes of VTX_UV_T, so the flat disc copies just that front
        // part. The stride has to agree with the format drawBody() allocates for the same lens
        // value.
        const size_t stride = lens ? sizeof(VTX_UV_T) : sizeof(VTX_T);
        std::memcpy(bytes, &v, stride);
        bytes += stride;
    }
    return mSegment + 1u;
}

void tEftShine::fillConstants(cbDepthFade& out, const VIEW_T& view) const {
    const EFT_SHINE_T& p = *mpParam;
    // The zeros matter: the fade scale stays 0 without a fade distance, and both depth terms stay
    // 0 for an orthographic projection.
    std::memset(&out, 0, sizeof(out));
    view.mViewProj.storeFloats(&out.mViewProj[0][0]);
    const cEftGroup* group = getGroup();
    const bool groupIntensity = group && (p.mEftF & EFT_F_NO_GROUP_INTENSITY) == 0;
    for (int i = 0; i < 3; ++i) {
        out.mIntensity[i] = p.mIntensity[i] * (groupIntensity ? group->mHeader.mIntensity[i] : 1.0f);
    }
    out.mContrast = p.mContrast;
    const float m22 = view.mProjection.r2.z;
    const float m32 = view.mProjection.r3.z;
    // An orthographic projection has no m32: its depth does not invert to a distance.
    if (std::fabs(m32) >= kTiny) {
        // With m22 = 1.25 and m32 = -1.25 the scale is -0.8 and the offset 1: a stored depth of 0
        // gives 1 and a depth of 1 gives 0.2, the reciprocals of the distances 1 and 5.
        out.mDepthScale = 1.0f / m32;
        out.mDepthOffset = -m22 / m32;
    }
    if (p.mDepthFadeDistance != 0) out.mFadeScale = 1.0f / static_cast<float>(p.mDepthFadeDistance);
    out.mFadeContrast = static_cast<float>(p.mDepthFadeContrast) * 0.1f;
}

void tEftShine::drawBody() {
    // The drawing counts towards the draw time of the element's task list.
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);

    if (mSegment == 0) return;
    const uint32_t baseId = mpParam->mTexBase.mHash;
    // A real texture (or id 3) as the base has no disc of this kind.
    if (baseId > 2) return;
    // Ids 1 and 2 make the lens disc, whose vertices carry a screen coordinate; 0 makes the flat
    // one without it.
    const bool lens = baseId != 0;
    const sEffect* effect = sEffect::get();
    if (!effect || !effect->getPairBuffer()) return;
    const VIEW_T view = VIEW_T::current(isScreenSpace());

    if (usesDepth()) {
        const uint32_t entry = kDepthFadeEntry + (mpTexBase ? 1u : 0u);
        const auto& shader = effect->getShader(entry);
        const auto& buffer = effect->getShaderConstantBuffer(entry);
        if (!shader || !buffer) return;
        shader->apply(mpParam->mBlend, 15);
        cbDepthFade constants;
        fillConstants(constants, view);
        std::memcpy(buffer->mapVsPs(0), &constants, sizeof(constants));
        buffer->unmap();
        if (mpTexBase) mpTexBase->bindPs(0);
        // The element's own depth texture goes first; the renderer's captured depth is the
        // fallback.
        const Zarnik::CViewBase* depth = mpTexDepth;
        if (!depth) {
            const sRenderer* renderer = sRenderer::get();
            if (renderer) depth = renderer->getCapturedDepth().get();
        }
        if (depth) depth->bindPs(1);
    } else {
        setBillboardParams(false);
    }

    void* vertices = Zarnik::allocVertices(Zarnik::CInputLayoutData::standard(),
                                           lens ? kFormatLens : kFormatFlat, mSegment + 3u);
    writeVertices(vertices, lens, view);
    // The vertices have to be complete and the ring unmapped before the draw reads them.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(effect->getPairBuffer().get(), 0, false);
    // The pairs run 0, 1, 0, 2, 0, 3 and so on, so every second triangle of the strip repeats the
    // centre and has no area. Five segments give 10 indices and 8 triangles, of which 4 are
    // visible.
    Zarnik::drawIndexed(getIndexCount(), Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

}  // namespace Vx
