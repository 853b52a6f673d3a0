/*
 * Animates and draws a ring, arc or band as two bands of quads with three vertices per column.
 * start loads the eased values from the record, updateA advances them and turns them into mRows,
 * mDrawRoll, mFlow and mWorld, and drawBody reads that state to fill the constant buffer and the
 * vertices. The vertices carry radii, height and angle, not finished positions, so the vertex data
 * and cbRing must agree on the shape. shaderEntry settles the vertex format, the texture slots and
 * the constants to fill, so a single entry value is passed through the whole draw.
 */
#include "effect/tEftRing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/RenderTarget.h"
#include "device/Draw.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "effect/RingShaders.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/tCamera.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

constexpr float kEftDegToRad = 0.017453292f;
// Divisors smaller than this count as zero: the flow's width in writeVertices and the clip w in
// fillConstants.
constexpr float kTiny = 0.00001f;

void playOnce(cEasing<float>& easing, const EFT_EASE_T& desc, float duration) {
    easing.play(iEasing::Normal, duration, desc.mMode, decodeCurveParam(desc.mKind, desc.mMode), desc.mStart,
                desc.mEnd, false);
}

Vec3 vec3(const float (&v)[3]) {
    return {v[0], v[1], v[2]};
}

// The texture kinds of the entries: 2-3 none, 4-5 base, 6-7 base, mask and flow, 8-9 a screen
// texture, 10-11 the screen copy distorted by the base.
int32_t uvPairs(int32_t entry) {
    if (entry == 6 || entry == 7) return 3;
    if (entry == 4 || entry == 5 || entry == 10 || entry == 11) return 1;
    return 0;
}

}  // namespace

tEftRing::tEftRing(const EFT_RING_T* param, cEftGroup* group) : tEftBase(param, group), mpParam(param) {
    mSegment = param->mSegment;
    if (mSegment > kMaxSegments) {
        // The shared index buffer ends at 65 segments: more would draw past it.
        VX_WARNING("tEftRing: mSegment %d above %d, drawn with %d", static_cast<int>(mSegment),
                   static_cast<int>(kMaxSegments), static_cast<int>(kMaxSegments));
        mSegment = kMaxSegments;
    }
    // One column more than there are segments, because a full ring repeats its first column at the
    // end. Each segment has two quads (centre to outer, centre to inner) of two triangles, hence
    // 12 indices: 65 segments give 198 vertices and 780 indices.
    mVertexCount = static_cast<uint16_t>(3 * (mSegment + 1));
    mIndexCount = static_cast<uint16_t>(12 * mSegment);
    // The random phase, in degrees, keeps shaking rings out of step with one another. A ring whose
    // amplitude starts and ends at zero keeps phase 0 and takes no random number.
    if (param->mVShakeAmp.mStart != 0.0f || param->mVShakeAmp.mEnd != 0.0f) mShakePhase = randomFloat(0.0f, 360.0f);
    for (cEasing<Color>& color : mColors) color.setValue(Color(0xFFFFFFFFu));
}

void tEftRing::start() {
    const EFT_RING_T& p = *mpParam;
    // uvFlowProgress computes the same sum with the same 16-bit narrowing; change both together or
    // the flow no longer runs in step with the easings.
    const float duration = static_cast<float>(static_cast<int16_t>(p.mFadeIn + p.mLife + p.mFadeOut));
    playOnce(mWidthI, p.mWidthI, duration);
    playOnce(mWidthO, p.mWidthO, duration);
    playOnce(mHeight, p.mHeight, duration);
    playOnce(mForward, p.mForward, duration);
    playOnce(mOvalU, p.mOvalU, duration);
    playOnce(mOvalV, p.mOvalV, duration);
    playOnce(mShakeAmp, p.mVShakeAmp, duration);
    // Start and end colours in the order of mColors (inner, centre, outer), which differs from the
    // vertex order that rowColor translates from.
    const uint32_t (*pairs[3])[2] = {&p.mRgbaI, &p.mRgbaC, &p.mRgbaO};
    const float colorParam = decodeCurveParam(p.mRgbaPower, p.mRgbaCurve);
    for (int i = 0; i < 3; ++i) {
        mColors[i].play(iEasing::Normal, duration, p.mRgbaCurve, colorParam, Color((*pairs[i])[0]),
                        Color((*pairs[i])[1]), false);
    }
    const cEftGroup* group = getGroup();
    const float scale = group ? group->mHeader.mScale : 1.0f;
    // Only the two widths and the height take the group's scale here; the forward speed, the oval
    // factors and the shake amplitude stay as the record gives them.
    mWidthI.scale(scale);
    mWidthO.scale(scale);
    mHeight.scale(scale);

    Vec3 from = vec3(p.mRoll.mStart);
    Vec3 to = vec3(p.mRoll.mEnd);
    const bool endless = p.mLife < 0;
    // A random start changes only where the yaw begins. With a finite life the end moves along
    // with it, so the turn keeps its size: 10 to 100 degrees with r = 200 becomes 200 to 290. An
    // endless ring drops the record's start roll and keeps just the random yaw.
    if ((p.mFlag & EFT_RING_F_RANDOM_START) != 0) {
        const float r = randomFloat(0.0f, 360.0f);
        if (endless) {
            from = Vec3(0.0f, r, 0.0f);
        } else {
            const Vec3 span = to - from;
            from.y = r;
            to = from + span;
        }
    }
    const float rollParam = decodeCurveParam(p.mRoll.mKind, p.mRoll.mMode);
    // An endless ring has no end to ease towards, so the record's end roll is read as a speed
    // instead: updateA multiplies it by mTotalTime. With a finite life the easing does the
    // turning.
    if (endless) {
        mRoll.setValue(from);
        mRollRate = to;
    } else {
        mRoll.play(iEasing::Normal, static_cast<float>(p.mLife + p.mFadeIn + p.mFadeOut), p.mRoll.mMode, rollParam,
                   from, to, false);
        mRollRate = Vec3();
    }
    if ((p.mFlag & EFT_RING_F_UV_FLOW) != 0) mUvFlowParam = decodeCurveParam(p.mUvFlowPower, p.mUvFlowCurve);
}

void tEftRing::updateA() {
    tEftBase::updateA();
    // After the end only the phase rate still moves; the shape, the roll and the matrix stay as
    // the last full update left them.
    if (mPhase == PHASE_END) {
        updatePhaseRate();
        return;
    }
    if (isHidden() || mPhase == PHASE_WAIT) return;
    const EFT_RING_T& p = *mpParam;
    const float dt = getDeltaTime();
    // The easings must advance before the rows, the roll and the flow offset are computed below,
    // or the drawn shape would lag one update behind.
    for (cEasing<float>* easing : {&mWidthI, &mWidthO, &mHeight, &mForward, &mOvalU, &mOvalV, &mShakeAmp}) {
        easing->update(dt);
    }
    mRoll.update(dt);
    for (cEasing<Color>& color : mColors) color.update(dt);
    mShakePhase += p.mVShakeSpd * dt;

    if (cEftGroup* group = getGroup()) computeMatrix(this, mWorld, group->mAttachment, mPlaced);
    // The eased forward value is a speed, so it is summed over time; ringMatrix later applies the
    // distance along the ring's own axis.
    mFlow += mForward.mCurrent * dt;

    float innerH = 0.0f;
    float outerH = mHeight.mCurrent;
    // Without the flag a height of 10 spans 0 to 10 from the inner to the outer row; with it, -5
    // to 5.
    if ((p.mFlag & EFT_RING_F_HEIGHT_CENTRED) != 0) {
        innerH = -mHeight.mCurrent * 0.5f;
        outerH = mHeight.mCurrent * 0.5f;
    }
    const float u = mOvalU.mCurrent;
    const float v = mOvalV.mCurrent;
    const float inner = mWidthI.mCurrent;
    const float outer = mWidthO.mCurrent;
    const float centre = inner + (outer - inner) * p.mCenterRate;
    // Only the height uses the clamped rate. With widths 10 and 20 and a rate of 1.5 the centre
    // row's radius goes out to 25, while its height stops at the outer row's.
    const float rate = std::clamp(p.mCenterRate, 0.0f, 1.0f);
    const float rows[9] = {inner * u, innerH, inner * v, centre * u, innerH + (outerH - innerH) * rate, centre * v,
                           outer * u, outerH, outer * v};
    std::copy(std::begin(rows), std::end(rows), mRows);

    // Built afresh from the easing at each full update, so the half-fill offset and the endless
    // turn below don't pile up.
    mDrawRoll = mRoll.mCurrent;
    // Vertex angles run from 0 to mFillDeg, so half of it is taken off the roll to centre the arc:
    // a 90 degree arc is offset by -45. The ring's axis is z when standing and y otherwise.
    const float half = static_cast<float>(p.mFillDeg) * 0.5f;
    if ((p.mFlag & EFT_RING_F_STANDING) != 0) {
        mDrawRoll.z -= half;
    } else {
        mDrawRoll.y -= half;
    }
    if (p.mLife < 0) mDrawRoll = mDrawRoll + mRollRate * mTotalTime;
    updatePhaseRate();
}

// The tests run in order of priority. A mask, a flow texture or the polar flag wins over whatever
// the base is, and the distortion flag counts only for an ordinary base texture. The lying
// variants are even and the standing ones odd: a standing polar ring gets 7.
int32_t tEftRing::shaderEntry(const EFT_RING_T& p) {
    int32_t entry;
    if (p.mTexMask.mHash != 0 || p.mTexFlow.mHash != 0 || (p.mFlag & EFT_RING_F_POLAR) != 0) {
        entry = 6;
    } else if (p.mTexBase.mHash == 0) {
        entry = 2;
    } else if (p.mTexBase.mHash == 1 || p.mTexBase.mHash == 2) {
        entry = 8;
    } else {
        entry = (p.mFlag & EFT_RING_F_DISTORTION) != 0 ? 10 : 4;
    }
    return entry + ((p.mFlag & EFT_RING_F_STANDING) != 0 ? 1 : 0);
}

uint32_t tEftRing::vertexStride(int32_t entry) {
    switch (uvPairs(entry)) {
    case 3:
        return sizeof(nEffect::VTX_RING_TEX3_T);
    case 1:
        return sizeof(nEffect::VTX_RING_TEX_T);
    default:
        return sizeof(nEffect::VTX_RING_T);
    }
}

Color tEftRing::rowColor(int row) const {
    // Rows in vertex order (centre, outer, inner) from the easings (inner, centre, outer).
    static constexpr int kEasing[3] = {1, 2, 0};
    Color c = mColors[kEasing[std::clamp(row, 0, 2)]].mCurrent;
    const cEftGroup* group = getGroup();
    // The alpha is set after the hue shift, from the shifted colour, and clamped because
    // converting a float outside 0-255 to a byte is undefined.
    if (group && group->mHeader.mHueOfs != 0) c = shiftHue(c, group->mHeader.mHueOfs);
    const float alpha = std::clamp(static_cast<float>(c.a()) * mPhaseRate, 0.0f, 255.0f);
    c.setA(static_cast<uint8_t>(alpha));
    return c;
}

float tEftRing::uvFlowProgress() const {
    const EFT_RING_T& p = *mpParam;
    const float duration = static_cast<float>(static_cast<int16_t>(p.mFadeIn + p.mLife + p.mFadeOut));
    return cEasing<float>::calcValue(duration, mPhaseTime, p.mUvFlowCurve, mUvFlowParam, 0.0f, 1.0f);
}

uint32_t tEftRing::writeVertices(void* out, int32_t entry) const {
    const EFT_RING_T& p = *mpParam;
    const uint32_t stride = vertexStride(entry);
    const int32_t pairs = uvPairs(entry);
    // The steps below divide by the segment count, so zero leaves before them with nothing
    // written.
    if (mSegment == 0) return 0;
    const float segments = static_cast<float>(mSegment);
    const Color rows[3] = {rowColor(0), rowColor(1), rowColor(2)};
    // Radius per row in vertex order, for polar coordinates: the widths without the oval.
    const float inner = mWidthI.mCurrent;
    const float outer = mWidthO.mCurrent;
    const float widths[3] = {inner + (outer - inner) * p.mCenterRate, outer, inner};
    const EFT_TEXTURE_T* blocks[3] = {&p.mTexBase, &p.mTexMask, &p.mTexFlow};
    const bool polar = pairs == 3 && (p.mFlag & EFT_RING_F_POLAR) != 0;
    const bool arc = p.mFillDeg != 360;

    // The u of each block as it grows column by column.
    float u[3] = {mTexAnim[0].mUv[0], mTexAnim[1].mUv[0], mTexAnim[2].mUv[0]};
    float uStep[3];
    // u grows by 8 times the block's size over the whole fill, however many segments there are:
    // with 16 segments and a size of 1 it gains 0.5 per column.
    for (int b = 0; b < 3; ++b) uStep[b] = 8.0f / segments * blocks[b]->mSize[0];
    const bool flow = (p.mFlag & EFT_RING_F_UV_FLOW) != 0;
    float g = 0.0f;
    if (flow) {
        g = uvFlowProgress();
        // m is the share of the columns over which the base's u climbs by 1. It widens from 0 to 1
        // in the first half of the flow and narrows again in the second. At g = 0.25 with 16
        // segments m is 0.5 and the step 0.125, so u climbs over 8 columns. At both ends m nears
        // zero and the step is set to 0 instead of dividing.
        const float m = g <= 0.5f ? 2.0f * g : 1.0f - (g - 0.5f) * 2.0f;
        uStep[0] = m < kTiny ? 0.0f : 1.0f / (m * segments);
    }

    auto* bytes = static_cast<uint8_t*>(out);
    for (uint32_t i = 0; i <= mSegment; ++i) {
        const float thetaDeg = static_cast<float>(p.mFillDeg) / segments * static_cast<float>(i);
        const float theta = thetaDeg * kEftDegToRad;
        float alpha = 1.0f;
        // An arc fades to nothing at its two ends. Elsewhere the cosine cuts mCrack gaps into the
        // ring: 2 cracks over 8 segments step by 45 degrees, so columns 2 and 6 vanish. The last
        // column of a full ring keeps alpha 1, matching the cosine of 0 at the first, so the seam
        // doesn't show.
        if (arc && (i == 0 || i == mSegment)) {
            alpha = 0.0f;
        } else if (!(i == mSegment)) {
            alpha = std::fabs(std::cos(static_cast<float>(p.mCrack) * 180.0f / segments * static_cast<float>(i) *
                                       kEftDegToRad));
        }
        // In the first half u climbs from column 1 and stops at 1. In the second it waits at its
        // start value: at g = 0.75 with 16 segments the climb begins at column 9, as 9 / 17 is the
        // first to reach 0.5. The last column is then forced to 1.
        if (flow && i > 0) {
            if (g <= 0.5f) {
                u[0] = std::min(u[0] + uStep[0], 1.0f);
            } else if (i == mSegment) {
                u[0] = 1.0f;
            } else if (!((g - 0.5f) * 2.0f > static_cast<float>(i) / (segments + 1.0f))) {
                u[0] = std::min(u[0] + uStep[0], 1.0f);
            }
        }
        for (int row = 0; row < 3; ++row) {
            // Vertex order centre, outer, inner; mRows is inner, centre, outer.
            static constexpr int kRow[3] = {1, 2, 0};
            const float* r = &mRows[kRow[row] * 3];
            nEffect::VTX_RING_TEX3_T v{};
            v.mPos[0] = r[0];
            v.mPos[1] = r[1];
            v.mPos[2] = r[2];
            v.mPos[3] = theta;
            Color c = rows[row];
            c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * alpha, 0.0f, 255.0f)));
            writeColorBytes(v.mColor, c);
            for (int b = 0; b < pairs; ++b) {
                const cEftTexAnim& anim = mTexAnim[b];
                const float* size = blocks[b]->mSize;
                // Polar coordinates lay the texture flat over the ring, so they depend on radius
                // and angle and ignore the column's running u. A width of 50 with a size of 2
                // gives a reach of 1 around the scroll position.
                if (polar) {
                    const float radius = widths[row] * 0.01f;
                    v.mUv[b][0] = radius * size[0] * std::sin(theta) + anim.mUv[0];
                    v.mUv[b][1] = radius * size[1] * std::cos(theta) + anim.mUv[1];
                } else {
                    // Outer row at the scroll v, centre half a size down, inner a whole size.
                    static constexpr float kV[3] = {0.5f, 0.0f, 1.0f};
                    v.mUv[b][0] = u[b];
                    v.mUv[b][1] = anim.mUv[1] + size[1] * kV[row];
                }
            }
            // The three vertex structs share their leading fields, so copying just the first
            // stride bytes of the largest yields the smaller formats too. This breaks if a field
            // is reordered in one of them.
            std::memcpy(bytes, &v, stride);
            bytes += stride;
        }
        // With the flow on, the base's u has already been moved at the top of the column.
        if (!flow) {
            u[0] += uStep[0];
        }
        u[1] += uStep[1];
        u[2] += uStep[2];
    }
    return stride * mVertexCount;
}

Matrix tEftRing::ringMatrix(const VIEW_T& view) const {
    const EFT_RING_T& p = *mpParam;
    const bool standing = (p.mFlag & EFT_RING_F_STANDING) != 0;
    Matrix m = standing ? view.mCamera : mWorld;
    // The translation is cleared so that the turns below act on the rotation alone; the position
    // is put back from mWorld at the end.
    m.r3 = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    m.rotatePitchYaw(mDrawRoll);
    // Half a segment of a full ring: 30 segments stand 12 degrees apart, so odd updates turn by 6.
    // The axis is passed as a copied Vec3, since the reference points into the matrix being
    // turned.
    if ((p.mFlag & EFT_RING_F_TWIST) != 0 && (mUpdateCount & 1) != 0 && mSegment != 0) {
        const Vec4& axis = standing ? m.r2 : m.r1;
        m.rotateAxisDegrees(Vec3(axis.x, axis.y, axis.z), 180.0f / static_cast<float>(mSegment));
    }
    // Taken after the roll and the twist, so the ring drifts along its turned row 1, not the
    // world's.
    const Vec4 along = m.r1 * mFlow;
    m.r3 = Vec4(mWorld.r3.x + along.x, mWorld.r3.y + along.y, mWorld.r3.z + along.z, 1.0f);
    return m;
}

void tEftRing::fillConstants(cbRing& out, int32_t entry, const VIEW_T& view) const {
    const EFT_RING_T& p = *mpParam;
    // Fields an entry doesn't fill below reach the shader as zero instead of stack leftovers.
    std::memset(&out, 0, sizeof(out));
    view.mViewProj.storeFloats(&out.mViewProj[0][0]);
    const Matrix ring = ringMatrix(view);
    ring.storeFloats(&out.mRing[0][0]);
    out.mRot[0] = static_cast<float>(p.mTexBase.mRot) * kEftDegToRad;
    out.mRot[1] = static_cast<float>(p.mTexMask.mRot) * kEftDegToRad;
    out.mRot[2] = static_cast<float>(p.mTexFlow.mRot) * kEftDegToRad;
    out.mRot[3] = mShakeAmp.mCurrent;
    out.mShake[0] = static_cast<float>(p.mVShakeFreq);
    out.mShake[1] = mShakePhase * kEftDegToRad;
    out.mShake[2] = mTexAnim[1].mMaskOffset.mCurrent;
    out.mShake[3] = static_cast<float>(p.mTexMask.mMaskFade) / 510.0f;
    const cEftGroup* group = getGroup();
    const bool groupIntensity = group && (p.mEftF & EFT_F_NO_GROUP_INTENSITY) == 0;
    for (int i = 0; i < 3; ++i) {
        out.mColor[i] = p.mIntensity[i] * (groupIntensity ? group->mHeader.mIntensity[i] : 1.0f);
    }
    out.mColor[3] = p.mContrast;
    if (entry >= 8) {
        out.mRenderSize[0] = out.mRenderSize[2] = view.mRenderWidth;
        out.mRenderSize[1] = out.mRenderSize[3] = view.mRenderHeight;
        // The ring's centre on the screen, 0-1 across and down.
        const Matrix& vp = view.mViewProj;
        const Vec4 clip = vp.r0 * ring.r3.x + vp.r1 * ring.r3.y + vp.r2 * ring.r3.z + vp.r3;
        // A centre with w near zero has no screen position, so mScreen keeps its zeros. Otherwise
        // clip x and y of 0.5 at w = 1 become 0.75 and 0.25: y is negated because clip space
        // points up and the screen coordinate down.
        if (std::fabs(clip.w) >= kTiny) {
            out.mScreen[0] = clip.x / clip.w * 0.5f + 0.5f;
            out.mScreen[1] = -clip.y / clip.w * 0.5f + 0.5f;
        }
        out.mScreen[2] = p.mTexBase.mFBScale[0];
        out.mScreen[3] = p.mTexBase.mFBScale[1];
    }
    if (entry >= 10) {
        out.mDistortion[0] = out.mDistortion[1] = p.mTexBase.mDistortion;
        out.mDistortion[2] = p.mTexFlow.mDistortion;
        out.mViewDir[0] = view.mViewDir.x;
        out.mViewDir[1] = view.mViewDir.y;
        out.mViewDir[2] = view.mViewDir.z;
    }
}

void tEftRing::drawBody() {
    if (mSegment == 0) return;
    const sEffect* effect = sEffect::get();
    if (!effect) return;
    const int32_t entry = shaderEntry(*mpParam);
    const auto& shader = effect->getShader(static_cast<uint32_t>(entry));
    const auto& buffer = effect->getShaderConstantBuffer(static_cast<uint32_t>(entry));
    const auto& indices = effect->getRingIndexBuffer();
    if (!shader || !buffer || !indices) return;

    VIEW_T view;
    if (const sCamera* cameras = sCamera::get()) {
        view.mViewProj = cameras->getCurrentMatrix(false);
        if (const tCamera* camera = cameras->getActiveCamera()) {
            view.mCamera = camera->getWorldMatrix();
            view.mViewDir = camera->getDirection();
        }
        view.mRenderWidth = static_cast<float>(cameras->getRenderWidth());
        view.mRenderHeight = static_cast<float>(cameras->getRenderHeight());
    }
    shader->apply(mpParam->mBlend, 15);
    cbRing constants;
    fillConstants(constants, entry, view);
    std::memcpy(buffer->mapVsPs(0), &constants, sizeof(constants));
    buffer->unmap();

    // A missing texture draws as the built-in white (black for a missing flow).
    const sGraphics* graphics = sGraphics::get();
    auto bind = [graphics](const Zarnik::CViewBase* view, uint32_t slot, uint32_t fallback) {
        if (!view && graphics) view = graphics->getTexture(fallback);
        if (view) view->bindPs(slot);
    };
    // The slots must follow the entry's shader: the distorting entries take the screen copy in
    // slot 0 and push the base to slot 1, where the mask sits for entries 6 and 7.
    if (entry >= 10) {
        bind(mpTexScreen, 0, 0);
        bind(mpTexBase, 1, 0);
    } else if (entry >= 8) {
        bind(mpTexBase, 0, 0);
    } else if (entry >= 6) {
        bind(mpTexBase, 0, 0);
        bind(mpTexMask, 1, 0);
        bind(mpTexFlow, 2, 1);
    } else if (entry >= 4) {
        bind(mpTexBase, 0, 0);
    }

    void* vertices = Zarnik::allocVertices(ringShaders::formats(), ringShaders::format(entry), mVertexCount);
    writeVertices(vertices, entry);
    // The vertices must be fully written before this unmap, and the unmap must come before the
    // draw. The index buffer is shared by rings of different segment counts, so mIndexCount limits
    // the draw to the leading part this ring needs.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(indices.get(), 0, false);
    Zarnik::drawIndexed(mIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
