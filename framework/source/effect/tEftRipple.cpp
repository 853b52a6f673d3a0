/*
 * Draws a disc with a fading rim that shows the screen behind it, distorted by a moving wave.
 * updateA advances the wave phase and the placement, while the amplitude, frequency, radius and
 * colours are worked out from the phase time whenever a draw asks for them. drawBody then fills
 * the constants, builds the index buffer on first use and writes the vertices. The constructor's
 * counts, makeIndices and writeVertices share one vertex numbering and must change together: 0 is
 * the centre, 1 to s the ring, s + 1 to 2s the rim.
 */
#include "effect/tEftRipple.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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
#include "math/ScalarMath.h"
#include "math/cEasing.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace Vx {

namespace {

// Has to match the position, colour and texture pair that writeVertices stores per vertex.
constexpr int32_t kFormatScreen = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;
constexpr float kOuterScale = 1.1f;
constexpr float kStrongAmplitude = 0.03f;

Vec3 axis(const Vec4& row) {
    return {row.x, row.y, row.z};
}

}  // namespace

tEftRipple::tEftRipple(const EFT_RIPPLE_T* param, cEftGroup* group) : tEftBase(param, group), mpParam(param) {
    mSegment = std::clamp(param->mSegment, kMinSegments, kMaxSegments);
    if (mSegment != param->mSegment) {
        // The index list has room for 32 ring vertices; below 2 the ring's angle step has no divisor.
        VX_WARNING("tEftRipple: mSegment %d outside %d-%d, drawn with %d", static_cast<int>(param->mSegment),
                   static_cast<int>(kMinSegments), static_cast<int>(kMaxSegments),
                   static_cast<int>(mSegment));
    }
    // The centre fan takes s - 1 triangles and the rim 2s, so 3(s - 1) + 6s = 9s - 3 indices: 4
    // segments give 9 vertices and 33 indices.
    mVertexCount = static_cast<uint16_t>(2 * mSegment + 1);
    mIndexCount = static_cast<uint16_t>(9 * mSegment - 3);
}

tEftRipple::~tEftRipple() = default;

std::vector<uint16_t> tEftRipple::makeIndices(uint8_t segments) {
    const uint32_t s = std::clamp(segments, kMinSegments, kMaxSegments);
    std::vector<uint16_t> indices;
    indices.reserve(9 * s - 3);
    auto add = [&indices](uint32_t a, uint32_t b, uint32_t c) {
        indices.push_back(static_cast<uint16_t>(a));
        indices.push_back(static_cast<uint16_t>(b));
        indices.push_back(static_cast<uint16_t>(c));
    };
    // The fan needs no closing triangle, because ring vertices 1 and s lie on the same spot.
    for (uint32_t i = 1; i < s; ++i) add(0, i, i + 1);
    for (uint32_t j = 0; j < s; ++j) {
        const uint32_t b = j + 1;
        // b and c are neighbours on the ring, and adding s gives their partners on the rim. With s
        // = 4 the first quad is (1, 5, 6) and (6, 2, 1). The last one wraps from 4 back to 1 and
        // has no area, since those two vertices meet.
        const uint32_t c = b == s ? 1 : j + 2;
        add(b, j + s + 1, s + c);
        add(s + c, c, b);
    }
    return indices;
}

void tEftRipple::updateA() {
    tEftBase::updateA();
    // The wave stands still while the element waits, is hidden or has ended, but the phase rate is
    // refreshed regardless.
    if (mPhase != PHASE_END && mPhase != PHASE_WAIT && !isHidden()) {
        mWavePhase += mpParam->mPhaseSpd * getDeltaTime();
        if (cEftGroup* group = getGroup()) computeMatrix(this, mWorld, group->getAttachment(), mPlaced);
    }
    updatePhaseRate();
}

// A negative mLife is added as it stands, so the sum can be zero or less; threeKey and radius test
// for that before dividing or easing.
float tEftRipple::duration() const {
    const EFT_RIPPLE_T& p = *mpParam;
    return static_cast<float>(p.mFadeIn) + static_cast<float>(p.mLife) + static_cast<float>(p.mFadeOut);
}

float tEftRipple::threeKey(const EFT_EASE3_T& desc, float time, float duration) {
    // The curve runs once over the whole duration from 0 to 1; its first half walks from the
    // start to the middle value, its second half on to the end.
    float h = 0.0f;
    if (duration > 0.0f) {
        h = cEasing<float>::calcValue(duration, std::clamp(time, 0.0f, duration), desc.mMode,
                                      decodeCurveParam(desc.mKind, desc.mMode), 0.0f, 1.0f);
    }
    // Both halves meet at the middle value when h is 0.5. With keys 0, 10 and 4, h = 0.25 gives 5
    // and h = 0.75 gives 7. A duration of zero or less leaves h at 0 and so returns the first key.
    if (h < 0.5f) return desc.mFirst + (desc.mSecond - desc.mFirst) * 2.0f * h;
    return desc.mSecond + (desc.mThird - desc.mSecond) * 2.0f * (h - 0.5f);
}

float tEftRipple::amplitude() const {
    const float a = threeKey(mpParam->mAmp, mPhaseTime, duration());
    return (mpParam->mFlag & kFlagStrongVariant) != 0 ? a * kStrongAmplitude : a;
}

float tEftRipple::frequency() const {
    return threeKey(mpParam->mFreq, mPhaseTime, duration());
}

float tEftRipple::radius() const {
    const EFT_RIPPLE_T& p = *mpParam;
    const float d = duration();
    float r = p.mWidth[0];
    // The radius grows in a straight line: from 10 to 30 it is 20 at half the duration, then times
    // the group's scale. A negative life keeps the first width throughout.
    if (p.mLife >= 0 && d > 0.0f) r += (p.mWidth[1] - p.mWidth[0]) * mPhaseTime / d;
    const cEftGroup* group = getGroup();
    return r * (group ? group->mHeader.mScale : 1.0f);
}

Color tEftRipple::innerColor() const {
    Color c(mpParam->mRgbaI);
    if (const cEftGroup* group = getGroup()) c = shiftHue(c, group->mHeader.mHueOfs);
    c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * mPhaseRate, 0.0f, 255.0f)));
    return c;
}

Color tEftRipple::outerColor() const {
    Color c(mpParam->mRgbaO);
    if (const cEftGroup* group = getGroup()) c = shiftHue(c, group->mHeader.mHueOfs);
    // Zero alpha at the rim against the inner colour on the ring makes the edge blend into the
    // screen.
    c.setA(0);
    return c;
}

uint32_t tEftRipple::writeVertices(tEftShine::VTX_UV_T* out, const tEftShine::VIEW_T& view) const {
    const Vec3 centre = axis(mWorld.r3);
    const Color inner = innerColor();
    const Color outer = outerColor();
    const float r = radius();
    const Vec2 o = projectToScreen(centre, view.mView, view.mProjection, view.mWidth, view.mHeight);
    // Texture coordinates are screen positions pulled towards or away from the centre's. At an
    // mFBScale of 1 a vertex samples the spot it covers; at 1.5 the factor is 0.5, so a vertex at
    // 0.7 with the centre at 0.5 samples 0.6 and the picture looks enlarged.
    const float scale[2] = {2.0f - mpParam->mTexBase.mFBScale[0], 2.0f - mpParam->mTexBase.mFBScale[1]};
    auto put = [&](tEftShine::VTX_UV_T& v, const Vec3& p, Color c, bool isCentre) {
        v.mPos[0] = p.x;
        v.mPos[1] = p.y;
        v.mPos[2] = p.z;
        writeColorBytes(v.mColor, c);
        Vec2 uv = o;
        if (!isCentre) {
            const Vec2 s = projectToScreen(p, view.mView, view.mProjection, view.mWidth, view.mHeight);
            uv = {o.x + scale[0] * (s.x - o.x), o.y + scale[1] * (s.y - o.y)};
        }
        v.mUv[0] = uv.x;
        v.mUv[1] = uv.y;
    };
    put(out[0], centre, inner, true);
    const uint32_t s = mSegment;
    // Dividing by s - 1 brings the last vertex round to the full circle: 5 segments stand at 0,
    // 90, 180, 270 and 360 degrees.
    const float step = kTwoPi / static_cast<float>(s - 1);
    const uint8_t axisKind = mpParam->mAxis;
    for (uint32_t i = 1; i <= s; ++i) {
        // The first and last ring vertices meet, so the band closes without a seam.
        const float a = static_cast<float>(i - 1) * step;
        const float sn = std::sin(a);
        const float cs = std::cos(a);
        Vec3 local;
        // Kinds 2 and 5 lie in the XZ plane, 4 and 6 in YZ, the others in XY. Swapping sine and
        // cosine within a pair reverses the direction round the circle.
        switch (axisKind) {
            case 2:
                local = {sn, 0.0f, cs};
                break;
            case 3:
                local = {cs, sn, 0.0f};
                break;
            case 4:
                local = {0.0f, sn, cs};
                break;
            case 5:
                local = {cs, 0.0f, sn};
                break;
            case 6:
                local = {0.0f, cs, sn};
                break;
            default:
                local = {sn, cs, 0.0f};
                break;
        }
        local = local * r;
        // Kind 0 uses the view's axes and so faces the viewer; the other kinds turn with the
        // element's world matrix.
        const Vec3 offset =
            axisKind == 0 ? view.mRight * local.x + view.mUp * local.y + view.mForward * local.z
                          : axis(mWorld.r0) * local.x + axis(mWorld.r1) * local.y + axis(mWorld.r2) * local.z;
        put(out[i], centre + offset, inner, false);
        put(out[i + s], centre + offset * kOuterScale, outer, false);
    }
    return 2 * s + 1;
}

uint32_t tEftRipple::shaderEntry() const {
    return kShaderEntry + ((mpParam->mFlag & kFlagStrongVariant) != 0 ? 1u : 0u);
}

void tEftRipple::fillConstants(cbRipple& out, const tEftShine::VIEW_T& view, float aspect) const {
    std::memset(&out, 0, sizeof(out));
    view.mViewProj.storeFloats(out.mMatrix);
    out.mAmp = amplitude();
    out.mFreq = frequency();
    out.mPhase = mWavePhase;
    out.mAspect = aspect;
    // The same projection as the texture coordinates in writeVertices, so the wave's centre falls
    // exactly on the coordinates of vertex 0.
    const Vec2 o = projectToScreen(axis(mWorld.r3), view.mView, view.mProjection, view.mWidth, view.mHeight);
    out.mCentre[0] = o.x;
    out.mCentre[1] = o.y;
}

void tEftRipple::drawBody() {
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    // The list number is checked before it is used to look up the timing entry. The timer lives
    // until the function returns, so the early exits below are measured too.
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);

    const uint32_t baseId = mpParam->mTexBase.mHash;
    // Only the two screen texture ids are drawn; a record with another base shows nothing.
    if (baseId != 1 && baseId != 2) return;
    const sEffect* effect = sEffect::get();
    if (!effect) return;
    // Entry 15 is left empty: a record asking for it draws nothing.
    const uint32_t entry = shaderEntry();
    const auto& shader = effect->getShader(entry);
    const auto& constants = effect->getShaderConstantBuffer(entry);
    if (!shader || !constants) return;
    const tEftShine::VIEW_T view = tEftShine::VIEW_T::current(isScreenSpace());

    shader->apply(mpParam->mBlend, 15);
    float aspect = 1.0f;
    if (mpTexBase) {
        mpTexBase->bindPs(0);
        // The height test avoids a division by zero; without usable data the aspect stays 1. A
        // 1920 by 1080 texture gives about 1.78.
        if (const Zarnik::CTextureData* data = mpTexBase->getData(); data && data->getHeight() > 0)
            aspect = static_cast<float>(data->getWidth()) / static_cast<float>(data->getHeight());
    }
    cbRipple values;
    fillConstants(values, view, aspect);
    std::memcpy(constants->mapVsPs(0), &values, std::min<size_t>(sizeof(values), constants->getByteSize()));
    constants->unmap();

    // Built once and then kept, which works because the constructor fixes mSegment. Code that
    // changes the segment count later must drop this buffer and recompute both counts.
    if (!mIndexBuffer) {
        const std::vector<uint16_t> indices = makeIndices(mSegment);
        mIndexBuffer =
            Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, indices.data(),
                                          static_cast<uint32_t>(indices.size() * sizeof(uint16_t)));
    }
    auto* vertices = static_cast<tEftShine::VTX_UV_T*>(
        Zarnik::allocVertices(Zarnik::CInputLayoutData::standard(), kFormatScreen, mVertexCount));
    writeVertices(vertices, view);
    // Writing has to be finished before the unmap, and the unmap done before the draw reads the
    // vertices.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(mIndexBuffer.get(), 0, false);
    Zarnik::drawIndexed(mIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
