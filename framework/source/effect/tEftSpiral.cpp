/*
 * Grows trails point by point around an axis and turns the live ones into line or ribbon vertices
 * on the CPU. The element makes its trails once and reuses them: emitGeneration sets the start
 * angle on the instance, spawn copies it and picks the random values of one life, and update moves
 * the head and pushes older points back through two parallel rings. Ring points stay local to the
 * trail's frame and become world points while drawing. drawBody sizes its buffers by the live
 * trails, writes vertices, then indices. Both writers walk mLive in the same order, so the list
 * and the point counts must not change between them.
 */
#include "effect/tEftSpiral.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sGraphics.h"
#include "math/ScalarMath.h"
#include "system/cPerformanceCounterBase.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace Vx {

namespace {

using namespace nEftTrail;

// An easing from a record's description over a length: stopped when both ends are equal.
void playEase(cEasing<float>& e, const EFT_EASE_T& d, float length, float scale) {
    // The record's start and end go in unscaled; the group's scale is applied to the easing
    // afterwards, so mStart and mEnd must not be scaled by the caller as well.
    e.play(iEasing::Normal, length, d.mMode, decodeCurveParam(d.mKind, d.mMode), d.mStart, d.mEnd, false);
    e.scale(scale);
}

// Blends from pair[0] at the head (x = 0) to pair[1] at the tail (x = 1). Alpha is cleared last,
// so it is zero whatever drawColor made of it.
Color pointColor(const uint32_t (&pair)[2], float x, int32_t hue, float rate, bool clear) {
    Color c;
    lerpColor(Color(pair[0]), c, Color(pair[1]), x);
    c = drawColor(c, hue, rate);
    if (clear) c.setA(0);
    return c;
}

}  // namespace

// ---- trail

void cEftSpiralPrim::initLife() {
    mBeginLength = mpParam->mFadeIn;
    mLoopLength = mpParam->mLife;
    mFadeLength = mpParam->mFadeOut;
    // The three phases together must stay within 32767, since the sum is narrowed to 16 bits.
    // spawn takes mLength as the duration of the radius and width easings, so they run over
    // fade-in, life and fade-out alike.
    mLength = static_cast<int16_t>(mBeginLength + mLoopLength + mFadeLength);
}

// The cast holds because the tEftSpiral constructor passes itself. This must come before spawn,
// which reads mpParam without a test.
void cEftSpiralPrim::bind(tEftEmitBase* element) {
    mpParam = static_cast<tEftSpiral*>(element)->getSpiralParam();
    cEftPrimBase::bind(element);
}

// Sets up one life of a reused trail. When the base class refuses, nothing below is touched. The
// point count is drawn once here and stays fixed for the life: with a ring of 20, a draw of 25
// becomes 20.
bool cEftSpiralPrim::spawn(cEftInsBase* instance) {
    if (!cEftPrimBase::spawn(instance)) return false;
    const EFT_SPIRAL_T& p = *mpParam;
    const float s = scaleOf(mpElement->getGroup());
    const uint32_t ring = static_cast<tEftSpiral*>(mpElement)->getRingCount();
    // Clamped to what the rings and budgets hold, whatever the order of the two values.
    mPointCount = static_cast<uint8_t>(
        std::clamp<int32_t>(randomInt(p.mLocus[0], p.mLocus[1]), 0, static_cast<int32_t>(ring)));
    mSpeed = randomFloat(p.mMove[0], p.mMove[1]) * s;
    const float length = static_cast<float>(mLength);
    playEase(mRadius, p.mRadius, length, s);
    // Copied, not shared: emitGeneration changes mRoll again for the next trail, and this one must
    // keep its own start angle.
    mAngle = static_cast<cEftSpiralIns*>(instance)->mRoll;
    mAngularSpeed = randomFloat(p.mRollSpeed[0], p.mRollSpeed[1]) * kDegToRad;
    playEase(mWidthHead, p.mWidthS, length, s);
    playEase(mWidthTail, p.mWidthE, length, s);
    // The rings are allocated at the first spawn and kept for later lives, which works because the
    // element's ring count is set once, in its constructor.
    if (!mPositions.isMade()) {
        mPositions.make(ring);
        mOffsets.make(ring);
    }
    mPositions.clear();
    mOffsets.clear();
    // Tilt is drawn once per life and stored, because update rebuilds the frame from the
    // instance's matrix and has to apply the same tilt again. Drawing it anew there would make the
    // trail shake.
    mPitch = static_cast<float>(p.mRotBase[0]) + randomFloat(-p.mRotRand[0], p.mRotRand[0]);
    mYaw = static_cast<float>(p.mRotBase[2]) + randomFloat(-p.mRotRand[2], p.mRotRand[2]);
    mFrame = instance->mMatrix;
    mFrame.rotatePitchYaw(Vec3(mPitch, mYaw, 0.0f));
    return true;
}

// Advances the head by one frame delta. A delta below kTiny leaves everything as it is, base class
// included, which also keeps the steps below from working with an empty share.
void cEftSpiralPrim::update() {
    if (!isAlive()) return;
    const float d = mpElement->getFrameDelta();
    if (d < kTiny) return;
    const EFT_SPIRAL_T& p = *mpParam;
    const uint32_t ring = static_cast<tEftSpiral*>(mpElement)->getRingCount();
    // Kept for the jump test further down. It is a position local to the frame, so the test sees
    // the head's own movement and not that of the instance.
    const Vec3 before = mPositions.at(0);
    // An attached trail takes over its instance's matrix at each update. As all ring points are
    // local, the whole trail then moves rigidly with it; with EFT_SPIRAL_F_KEEP_FRAME, or
    // unattached, it stays in the frame it was spawned in.
    if ((p.mFlag & EFT_SPIRAL_F_KEEP_FRAME) == 0 && mpIns && mpIns->isAttached()) {
        mFrame = mpIns->mMatrix;
        mFrame.rotatePitchYaw(Vec3(mPitch, mYaw, 0.0f));
    }
    const uint32_t steps = p.mSegment;
    if (steps > 0) {
        // The frame is cut into mSegment equal steps so that the curve stays round at high turning
        // speeds. With mSegment 0 neither the head nor the radius easing moves.
        const float share = d / static_cast<float>(steps);
        // New points are pushed only when the whole part of the time changes: 2.6 + 0.5 passes 3
        // and adds mSegment points, while 2.0 + 0.5 adds none and just moves the head. This is the
        // growth rate that visibleLength counts on. The test adds d itself, so mTotalTime must
        // still be the time before this step.
        const bool crosses = mpElement->getUpdateCount() > 1 &&
                             static_cast<int32_t>(mTotalTime + d) != static_cast<int32_t>(mTotalTime);
        for (uint32_t k = 0; k < steps; ++k) {
            mRadius.update(share);
            if (crosses) {
                // Both rings step together, so index j names the same point in each. The new head
                // inherits the previous axial offset, from which it goes on advancing; its
                // position needs no copy, being overwritten below.
                mPositions.stepBack();
                mOffsets.stepBack();
                mOffsets.at(0) = mOffsets.at(1);
            }
            Vec3& offset = mOffsets.at(0);
            offset.z += mSpeed * share;
            const float r = mRadius.mCurrent;
            // A circle around z, carried along by the offset. Angle 0 lies on +y: with radius 10
            // the point is (0, 10, 0) plus the offset. The angle advances afterwards, so the first
            // point sits exactly at the start roll.
            mPositions.at(0) = Vec3(std::sin(mAngle) * r, std::cos(mAngle) * r, 0.0f) + offset;
            mAngle += mAngularSpeed * share;
        }
    }
    const sEffect* effect = sEffect::get();
    const float reset = effect ? effect->mTrailResetDistance : 0.0f;
    // Both rings are collapsed on the first update, and again when the head has moved at least
    // mTrailResetDistance in one update, so that no long segment is drawn across a jump. A
    // distance of zero, or no sEffect, turns the jump test off.
    if (mTotalTime < kTiny || (reset > 0.0f && Vec3::distance(mPositions.at(0), before) >= reset)) {
        mPositions.collapse(ring);
        mOffsets.collapse(ring);
    }
    mWidthHead.update(d);
    mWidthTail.update(d);
    // The force moves positions but not offsets. The next step computes the head afresh from its
    // offset, so the head loses the shift again, while points already pushed back keep it and
    // drift further with each update.
    if (effect && effect->addParticleForce && mpElement->getBaseParam()->mFieldRate != 0.0f) {
        Vec3 shift;
        effect->addParticleForce(shift, mpElement, mTotalTime);
        for (uint32_t j = 0; j < ring; ++j) mPositions.at(j) += shift;
    }
    cEftPrimBase::update();
}

// Points are pushed away from the axis in proportion to their index; the head is not. With mCentri
// 2 and 10 points, point 5 gets 2 / 10 * 5 + 1 = 2 and lies twice as far out. The ring itself is
// unchanged, so the spread does not build up from frame to frame.
Vec3 cEftSpiralPrim::worldPoint(uint32_t j) const {
    const float centri = mpParam->mCentri;
    Vec3 local = mPositions.at(j);
    if (std::fabs(centri) >= kTiny && j > 0) {
        const float spread =
            centri / static_cast<float>(std::max<uint32_t>(mPointCount, 1)) * static_cast<float>(j) + 1.0f;
        const Vec3& axis = mOffsets.at(j);
        local = axis + (local - axis) * spread;
    }
    return Vec3::transform(local, mFrame);
}

// Used as the divisor that turns a point index into x, hence the floor of kTiny for a new or
// one-point trail. With mSegment 4, time 3 and 20 points it is min(19, 11) = 11, so points from 11
// on all get x = 1 and the tail's colour and width.
float cEftSpiralPrim::visibleLength() const {
    const float grown = static_cast<float>(mpParam->mSegment) * mTotalTime - 1.0f;
    return std::max(kTiny, std::min(static_cast<float>(mPointCount) - 1.0f, grown));
}

// Without the flag the width runs straight from head to tail. With EFT_SPIRAL_F_WIDTH_BACK it
// reaches the tail width in the middle and returns: head 2 and tail 6 give 4 at x = 0.25, 6 at
// 0.5, 4 at 0.75 and 2 at 1.
float cEftSpiralPrim::halfWidthAt(float x) const {
    const float h = mWidthHead.mCurrent;
    const float t = mWidthTail.mCurrent;
    if ((mpParam->mFlag & EFT_SPIRAL_F_WIDTH_BACK) == 0) return h + (t - h) * x;
    return x < 0.5f ? h + (t - h) * 2.0f * x : t + (h - t) * (x - 0.5f) * 2.0f;
}

Vec3 cEftSpiralPrim::sideAt(uint32_t j, float halfWidth, const Vec3& view) const {
    Vec3 side;
    switch (mpParam->mWidthType) {
        case 0: {
            // Point 0 has no predecessor and borrows the segment from 0 to 1, so the rings must
            // hold two points here; drawBody returns earlier for a ring of one. Points that
            // coincide give no direction, and the zero side narrows the ribbon to its centre
            // there.
            const uint32_t k = std::max<uint32_t>(j, 1);
            const Vec3 direction = Vec3::transformNormal(mPositions.at(k) - mPositions.at(k - 1), mFrame);
            const float length = std::sqrt(Vec3::lengthSq(direction));
            if (length >= kTiny) sideOf(direction * (1.0f / length), view, halfWidth, side);
            break;
        }
        case 1:
            // Types 1 to 3 are fixed world axes: the vector is added to a world point and does not
            // turn with mFrame.
            side = Vec3(halfWidth, 0.0f, 0.0f);
            break;
        case 2:
            side = Vec3(0.0f, halfWidth, 0.0f);
            break;
        case 3:
            side = Vec3(0.0f, 0.0f, halfWidth);
            break;
        case 4: {
            // Type 4 widens the ribbon along the radius. Subtracting the offset leaves the part
            // that points away from the axis, which is then brought to halfWidth.
            const Vec3 radial = Vec3::transformNormal(mPositions.at(j) - mOffsets.at(j), mFrame);
            const float length = std::sqrt(Vec3::lengthSq(radial));
            if (length >= kTiny) side = radial * (halfWidth / length);
            break;
        }
        default:
            break;
    }
    return side;
}

// ---- element

tEftSpiral::tEftSpiral(const EFT_SPIRAL_T* param, cEftGroup* group)
    : tEftEmitBase(param, group),
      mpParam(param),
      mPrimCount(param->mPrimNum > 0 ? static_cast<uint32_t>(param->mPrimNum) : 0),
      mRingCount(std::max<uint32_t>(param->mLocus[1], 1)) {
    // Each trail's index is its place in mPrims, which is what getPrim looks up. Binding here is
    // possible because mpParam is already set by the initialiser list.
    mPrims.reserve(mPrimCount);
    for (uint32_t i = 0; i < mPrimCount; ++i) {
        mPrims.push_back(std::make_unique<cEftSpiralPrim>(static_cast<uint16_t>(i)));
        mPrims.back()->bind(this);
    }
}

tEftSpiral::~tEftSpiral() = default;

// A negative mGenLife yields -1 instead of a length. Otherwise the phases that initLife sums are
// added, to cover a trail that starts just as mGenLife runs out: 60 + 10 + 30 + 20 = 120.
int32_t tEftSpiral::getMaxDuration() const {
    if (mpParam->mGenLife < 0) return -1;
    return mpParam->mGenLife + mpParam->mFadeIn + mpParam->mLife + mpParam->mFadeOut;
}

cEftInsBase* tEftSpiral::createInstance(cEftGroup* group) {
    return new cEftSpiralIns(this, group, static_cast<float>(mpParam->mRollStart) * kDegToRad);
}

// Starts up to mGenNum trails, fewer when mFreeCount reaches zero, and still returns true then.
// The roll must be set before spawnOne, since spawn reads it.
bool tEftSpiral::emitGeneration(cEftInsBase* instance) {
    if (!tEftEmitBase::emitGeneration(instance)) return false;
    auto* spiral = static_cast<cEftSpiralIns*>(instance);
    for (uint32_t i = 0; i < mpParam->mGenNum && mFreeCount > 0; ++i) {
        if ((mpParam->mFlag & EFT_SPIRAL_F_RANDOM_ROLL) != 0) {
            spiral->mRoll = randomFloat(-kPi, kPi);
        } else {
            // The step is added before the trail starts and is kept on the instance across
            // generations: with mRollStart 0 and mRollAdd 90 the first trail begins at 90 degrees,
            // the second at 180.
            spiral->mRoll += static_cast<float>(mpParam->mRollAdd) * kDegToRad;
        }
        spawnOne(instance);
    }
    return true;
}

cEftPrimBase* tEftSpiral::getPrim(uint16_t index) {
    return index < mPrims.size() ? mPrims[index].get() : nullptr;
}

bool tEftSpiral::isDistortion() const {
    return (mpParam->mFlag & EFT_SPIRAL_F_DISTORTION) != 0 && mpParam->mTexBase.mHash >= 4;
}

bool tEftSpiral::drawsLines() const {
    return !drawsRibbons() || (mpParam->mFlag & EFT_SPIRAL_F_LINES) != 0;
}

// Only the end values of the width easings count: widths that start at 5 and end at 0 are drawn as
// lines. Both this and drawsLines can be true, and drawBody then makes two draws.
bool tEftSpiral::drawsRibbons() const {
    return std::fabs(mpParam->mWidthS.mEnd) + std::fabs(mpParam->mWidthE.mEnd) >= kTiny;
}

// Distortion wins over mask and flow, and those over the base texture. This goes by the record
// alone; drawBody corrects the result by the textures really bound.
tEftSpiral::EVertexKind tEftSpiral::ribbonKind() const {
    if (isDistortion()) return VERTEX_DIST;
    if (mpParam->mTexMask.mHash != 0 || mpParam->mTexFlow.mHash != 0) return VERTEX_MASK;
    const uint32_t base = mpParam->mTexBase.mHash;
    if (base == 0) return VERTEX_PLAIN;
    return base <= 2 ? VERTEX_SCREEN : VERTEX_TEX;
}

// Must agree with the struct that writeRibbonVertices casts to for each kind. The screen and
// textured kinds share VTX_PCT_T and differ in what goes into mUv.
uint32_t tEftSpiral::vertexStride(EVertexKind kind) {
    switch (kind) {
        case VERTEX_PLAIN:
            return sizeof(VTX_PC_T);
        case VERTEX_MASK:
            return sizeof(VTX_MASK_T);
        case VERTEX_DIST:
            return sizeof(VTX_DIST_T);
        default:
            return sizeof(VTX_PCT_T);
    }
}

// Writes mPointCount vertices per live trail. As spawn holds that count within the ring, the room
// of getLineVertexBudget for the live trails is enough.
uint32_t tEftSpiral::writeLineVertices(VTX_PC_T* out) const {
    const int32_t hue = hueOf(getGroup());
    const bool clearHead = (mpParam->mFlag & EFT_SPIRAL_F_CLEAR_HEAD) != 0;
    uint32_t written = 0;
    for (const cEftPrimBase* base : mLive) {
        const auto* prim = static_cast<const cEftSpiralPrim*>(base);
        const float length = prim->visibleLength();
        for (uint32_t j = 0; j < prim->mPointCount; ++j) {
            const float x = std::min(1.0f, static_cast<float>(j) / length);
            VTX_PC_T& v = out[written++];
            writePosColor(v.mPos, v.mColor, prim->worldPoint(j),
                          pointColor(mpParam->mRgbaC, x, hue, prim->mPhaseRate, clearHead && j == 0));
        }
    }
    return written;
}

uint32_t tEftSpiral::writeRibbonVertices(void* out, EVertexKind kind, const VIEW_T& view) const {
    const EFT_SPIRAL_T& p = *mpParam;
    const int32_t hue = hueOf(getGroup());
    const bool clearHead = (p.mFlag & EFT_SPIRAL_F_CLEAR_HEAD) != 0;
    const bool evenU = (p.mFlag & EFT_SPIRAL_F_EVEN_U) != 0;
    const bool wideV = (p.mFlag & EFT_SPIRAL_F_WIDE_V) != 0;
    const EFT_TEXTURE_T* const layers[3] = {&p.mTexBase, &p.mTexMask, &p.mTexFlow};
    const uint32_t stride = vertexStride(kind);
    auto* bytes = static_cast<uint8_t*>(out);
    uint32_t written = 0;
    for (const cEftPrimBase* base : mLive) {
        const auto* prim = static_cast<const cEftSpiralPrim*>(base);
        const uint32_t count = prim->mPointCount;
        const float length = prim->visibleLength();
        // The even step spreads one texture length over the visible trail.
        const float grown =
            std::min(static_cast<float>(p.mSegment) * prim->mTotalTime, static_cast<float>(count));
        // With mSegment 4 at time 2 and 20 points, grown is 8 and the step 0.125, so u rises by
        // mSize[0] over eight points. A trail without growth gets 0 instead of a division by zero.
        const float evenStep = grown >= kTiny ? 1.0f / grown : 0.0f;
        float u[3] = {prim->mTexAnim[0].mUv[0], prim->mTexAnim[1].mUv[0], prim->mTexAnim[2].mUv[0]};
        Vec3 previous;
        for (uint32_t j = 0; j < count; ++j) {
            const Vec3 world = prim->worldPoint(j);
            const float x = std::min(1.0f, static_cast<float>(j) / length);
            const float half = prim->halfWidthAt(x);
            const Vec3 side = prim->sideAt(j, half, view.mDirection);
            const Color centre = pointColor(p.mRgbaC, x, hue, prim->mPhaseRate, clearHead && j == 0);
            const Color edge = pointColor(p.mRgba, x, hue, prim->mPhaseRate, clearHead && j == 0);
            if (kind == VERTEX_PLAIN) {
                // Position and colour only: no coordinates to work out.
                auto* vertex = reinterpret_cast<VTX_PC_T*>(bytes) + written;
                writePosColor(vertex[0].mPos, vertex[0].mColor, world, centre);
                writePosColor(vertex[1].mPos, vertex[1].mColor, world + side, edge);
                writePosColor(vertex[2].mPos, vertex[2].mColor, world - side, edge);
                written += 3;
                continue;
            }
            if (j > 0) {
                // One mSize[0] of texture covers 100 world units: points 50 apart with a size of 2
                // add 1 to u. Adding up real distances keeps the texture from stretching where the
                // radius grows. The even step replaces this for the base layer only, and not in
                // the mask kind.
                const float distance = Vec3::distance(world, previous) * 0.01f;
                for (int b = 0; b < 3; ++b) {
                    const bool even = evenU && b == 0 && kind != VERTEX_MASK;
                    u[b] += (even ? evenStep : distance) * layers[b]->mSize[0];
                }
            }
            previous = world;
            // The order centre, + side, - side is what writeIndices expects as c, c + 1 and c + 2.
            const Vec3 positions[3] = {world, world + side, world - side};
            const Color colours[3] = {centre, edge, edge};
            for (int n = 0; n < 3; ++n) {
                uint8_t* at = bytes + static_cast<size_t>(written) * stride;
                ++written;
                float v[3];
                for (int b = 0; b < 3; ++b) {
                    const float sizeV = layers[b]->mSize[1];
                    // Across the ribbon v runs from 0 at the - side to sizeV at the + side, with
                    // the centre halfway. With wideV it follows the width instead: half 50 and
                    // size 1 give 0.5 at the side and 0.25 at the centre.
                    const float centreV = wideV ? half * 0.5f * 0.01f * sizeV : sizeV * 0.5f;
                    const float sideV = wideV ? half * 0.01f * sizeV : sizeV;
                    v[b] = (n == 0 ? centreV : (n == 1 ? sideV : 0.0f)) + mTexAnim[b].mUv[1];
                }
                switch (kind) {
                    case VERTEX_PLAIN: {
                        auto* vertex = reinterpret_cast<VTX_PC_T*>(at);
                        writePosColor(vertex->mPos, vertex->mColor, positions[n], colours[n]);
                        break;
                    }
                    case VERTEX_SCREEN:
                    case VERTEX_TEX: {
                        auto* vertex = reinterpret_cast<VTX_PCT_T*>(at);
                        writePosColor(vertex->mPos, vertex->mColor, positions[n], colours[n]);
                        if (kind == VERTEX_SCREEN) {
                            const Vec2 screen = view.toScreen(positions[n]);
                            vertex->mUv[0] = screen.x;
                            vertex->mUv[1] = screen.y;
                        } else {
                            vertex->mUv[0] = u[0];
                            vertex->mUv[1] = v[0];
                        }
                        break;
                    }
                    case VERTEX_MASK: {
                        auto* vertex = reinterpret_cast<VTX_MASK_T*>(at);
                        writePosColor(vertex->mPosition, vertex->mColor, positions[n], colours[n]);
                        vertex->mTex0[0] = u[0];
                        vertex->mTex0[1] = v[0];
                        vertex->mTex1[0] = u[1];
                        vertex->mTex1[1] = v[1];
                        vertex->mTex1[2] = prim->mTexAnim[1].mMaskOffset.mCurrent;
                        vertex->mTex2[0] = u[2];
                        vertex->mTex2[1] = v[2];
                        break;
                    }
                    case VERTEX_DIST: {
                        auto* vertex = reinterpret_cast<VTX_DIST_T*>(at);
                        writePosColor(vertex->mPos, vertex->mColor, positions[n], colours[n]);
                        const Vec2 screen = view.toScreen(positions[n]);
                        vertex->mScreen[0] = screen.x;
                        vertex->mScreen[1] = screen.y;
                        vertex->mUv[0] = u[0];
                        vertex->mUv[1] = v[0];
                        // All three vertices of a point carry the screen ends of the segment that
                        // leads to it. Point 0 has none and takes the first segment, so it shares
                        // its ends with point 1.
                        const Vec4 ends = j == 0 ? view.pairToScreen(prim->worldPoint(0), prim->worldPoint(1))
                                                 : view.pairToScreen(prim->worldPoint(j - 1), world);
                        vertex->mEnds[0] = ends.x;
                        vertex->mEnds[1] = ends.y;
                        vertex->mEnds[2] = ends.z;
                        vertex->mEnds[3] = ends.w;
                        break;
                    }
                }
            }
        }
    }
    return written;
}

uint32_t tEftSpiral::writeIndices(void* out, bool lines, bool wide) const {
    uint32_t written = 0;
    uint32_t first = 0;
    for (const cEftPrimBase* base : mLive) {
        const uint32_t count = static_cast<const cEftSpiralPrim*>(base)->mPointCount;
        // Written as k + 1 < count because count - 1 would wrap for a trail without points.
        for (uint32_t k = 0; k + 1 < count; ++k) {
            if (lines) {
                putIndex(out, written++, first + k, wide);
                putIndex(out, written++, first + k + 1, wide);
                continue;
            }
            // Four triangles per segment, two on each side of the centre line. For k = 1 in the
            // first trail c is 3: (4, 7, 3) and (7, 6, 3), then (3, 6, 5) and (6, 8, 5).
            const uint32_t c = first + 3 * k;
            for (const uint32_t i :
                 {c + 1, c + 4, c, c + 4, c + 3, c, c, c + 3, c + 2, c + 3, c + 5, c + 2}) {
                putIndex(out, written++, i, wide);
            }
        }
        // Moves on by the vertices this trail wrote, even when it was too short to give indices;
        // otherwise later trails would point into the wrong vertices.
        first += lines ? count : 3 * count;
    }
    return written;
}

void tEftSpiral::drawBody() {
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);
    const sEffect* effect = sEffect::get();
    if (!effect) return;
    // Held to the end, so that budgets, vertices and indices all describe the same set of live
    // trails.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const auto live = static_cast<uint32_t>(mLive.size());
    if (live == 0) return;
    Zarnik::CTransientRing* vertexRing = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX);
    Zarnik::CTransientRing* indexRing = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX);
    if (!vertexRing || !indexRing) return;
    // A ring of one point has no segment to draw.
    if (getLineIndexBudget(live) == 0) return;
    const uint32_t lineBudget = drawsLines() ? getLineVertexBudget(live) : 0;
    const uint32_t ribbonBudget = drawsRibbons() ? getRibbonVertexBudget(live) : 0;
    if (!fitsDrawLimit(std::max(lineBudget, ribbonBudget), "spiral", mbOverDrawLimitWarned)) return;
    if (drawsLines()) {
        setBillboardParams(true);
        auto* vertices = static_cast<VTX_PC_T*>(Zarnik::allocVertices(kFormatPlain, lineBudget));
        writeLineVertices(vertices);
        vertexRing->unmap();
        // 65536 vertices still end at index 65535 and fit 16 bits. The same answer must go to
        // allocIndices and writeIndices, or the draw would read the indices at the wrong width.
        const bool wide = needsWideIndices(lineBudget);
        void* indices = Zarnik::allocIndices(getLineIndexBudget(live), wide);
        const uint32_t count = writeIndices(indices, true, wide);
        indexRing->unmap();
        if (count > 0) Zarnik::drawIndexed(count, Zarnik::TOPOLOGY_LINE_LIST);
    }
    if (!drawsRibbons()) return;
    const VIEW_T view = VIEW_T::current();
    EVertexKind kind = ribbonKind();
    const uint32_t budget = ribbonBudget;
    void* vertices = nullptr;
    if (kind == VERTEX_DIST) {
        // Tested before anything is allocated, so leaving here does not leave the vertex ring
        // mapped. The layout test in the mask branch stands before its allocation for the same
        // reason.
        if (!effect->getShader(kDirDistShaderEntry) || !effect->getFormatA()) return;
        const float distortion = mpParam->mTexBase.mDistortion;
        setDirectionalParams(static_cast<float>(mpParam->mTexBase.mRot), distortion, distortion);
        vertices = Zarnik::allocVertices(*effect->getFormatA(), 0, budget);
    } else {
        // The 2D shader takes its kind from the textures bound, so the vertices do too.
        if (mpTexMask || mpTexFlow) {
            kind = VERTEX_MASK;
        } else if (kind == VERTEX_MASK) {
            // The record names a mask or flow texture but neither is bound, so the kind is chosen
            // by the base alone, with the same limits as in ribbonKind.
            const uint32_t base = mpParam->mTexBase.mHash;
            kind = base == 0 ? VERTEX_PLAIN : (base <= 2 ? VERTEX_SCREEN : VERTEX_TEX);
        }
        setBillboardParams(false);
        if (kind == VERTEX_MASK) {
            const sGraphics* graphics = sGraphics::get();
            if (!graphics || !graphics->getLayout(kMaskFlowLayout)) return;
            vertices = Zarnik::allocVertices(*graphics->getLayout(kMaskFlowLayout), 0, budget);
        } else {
            vertices = Zarnik::allocVertices(kind == VERTEX_PLAIN ? kFormatPlain : kFormatTex, budget);
        }
    }
    // The kind must be the final one, matching the layout allocated above, as it decides the
    // stride between vertices.
    writeRibbonVertices(vertices, kind, view);
    vertexRing->unmap();
    const bool wide = needsWideIndices(budget);
    void* indices = Zarnik::allocIndices(getRibbonIndexBudget(live), wide);
    const uint32_t count = writeIndices(indices, false, wide);
    indexRing->unmap();
    if (count > 0) Zarnik::drawIndexed(count, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
