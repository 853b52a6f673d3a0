/*
 * Keeps a history of where a moving head has been and turns it into ribbon geometry at draw time.
 * start() fixes the array sizes and the index list; until it has run there are no points, and
 * updating and drawing the trail do nothing. updateA() then feeds new heads into slot 0 of mPoints
 * and pushes older ones toward the end of the array, which is the tail. drawBody() settles on a
 * vertex kind, and writeVertices() derives widths, colours and side vectors from the points for
 * the current camera. The vertex count stays constant while the trail grows, because points not
 * yet reached repeat the last visible one and their triangles have no area.
 */
#include "effect/tEftZanbbd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "math/ScalarMath.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace Vx {

namespace {

// Serves as a limit for plain lengths and also for squared lengths. Against lengthSq() it stands
// for a length of about 0.0032, so the two kinds of test do not cut off at the same distance.
constexpr float kTiny = 0.00001f;
constexpr int32_t kFormatPlain = Zarnik::VF_COLOR;
constexpr int32_t kFormatTex = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;
// The 2D set's layout of position, colour and three coordinate pairs.
constexpr int32_t kLayoutTex3 = 2;
// Sixteen rim vertices and one centre make kCapVertices (17); the 15 triangles between
// neighbouring rim vertices make kCapIndices (45). These constants have to change together.
constexpr uint32_t kCapRim = 16;
// Fifteen steps of -12 degrees lead from -90 to -270, a half circle. With the axes writeVertices()
// sets up, it passes through -180 degrees, the side of the head facing away from the trail.
constexpr float kCapStartDegrees = -90.0f;
constexpr float kCapStepDegrees = -12.0f;

float length(const Vec3& v) {
    return std::sqrt(Vec3::lengthSq(v));
}

// Gives the zero vector for an input too short to divide by. sideVector() relies on this: where a
// segment points straight along the view direction the ribbon gets no width instead of invalid
// coordinates.
Vec3 normalized(const Vec3& v) {
    const float len = length(v);
    return len < kTiny ? Vec3() : v * (1.0f / len);
}

// The vertex of every kind, laid out as the largest; a smaller kind copies its leading bytes
// (position and colour, then its coordinate pairs).
struct VERTEX_T {
    Vec3 mPos;
    Color mColor;
    float mUv[3][2];
    // Position on the screen as toScreen() returns it; filled for VERTEX_SCREEN and VERTEX_DIST
    // and left at zero for the other kinds.
    float mScreen[2];
    // Both ends of the point's segment in pixels, as x, y, x, y; filled on the ribbon for
    // VERTEX_DIST.
    float mEnds[4];
};

// Writes one vertex and returns the place of the next. The distortion format orders its fields
// differently, so it is filled on its own; the other kinds are cut from the front of the
// three-pair layout, which requires that stride is not larger than that layout.
uint8_t* store(uint8_t* bytes, const VERTEX_T& v, tEftZanbbd::EVertexKind kind, uint32_t stride) {
    if (kind == tEftZanbbd::VERTEX_DIST) {
        nEffect::VTX_ZANPLU_DIST_T d{};
        d.mPos[0] = v.mPos.x;
        d.mPos[1] = v.mPos.y;
        d.mPos[2] = v.mPos.z;
        writeColorBytes(d.mColor, v.mColor);
        std::memcpy(d.mScreen, v.mScreen, sizeof(d.mScreen));
        std::memcpy(d.mUv, v.mUv[0], sizeof(d.mUv));
        std::memcpy(d.mDir, v.mEnds, sizeof(d.mDir));
        std::memcpy(bytes, &d, sizeof(d));
        return bytes + stride;
    }
    nEffect::VTX_ZANPLU_TEX3_T t{};
    t.mPos[0] = v.mPos.x;
    t.mPos[1] = v.mPos.y;
    t.mPos[2] = v.mPos.z;
    writeColorBytes(t.mColor, v.mColor);
    // The screen kind has a single coordinate pair, so the screen position takes the slot the base
    // coordinate would have.
    if (kind == tEftZanbbd::VERTEX_SCREEN) {
        std::memcpy(t.mUv[0], v.mScreen, sizeof(t.mUv[0]));
    } else {
        std::memcpy(t.mUv, v.mUv, sizeof(t.mUv));
    }
    std::memcpy(bytes, &t, stride);
    return bytes + stride;
}

}  // namespace

tEftZanbbd::tEftZanbbd(const EFT_ZANBBD_T* param, cEftGroup* group)
    : tEftBase(param, group), mpParam(param), mLocus(param->mLocus), mSegment(param->mSegment) {}

tEftZanbbd::~tEftZanbbd() = default;

// The largest shape, 255 x 255, asks for 65,026 points, so the limit can be reached. At 4,085
// points the highest vertex number is 12,254, which also keeps the indices within 16 bits.
uint32_t tEftZanbbd::pointCount(uint32_t locus, uint32_t segment, bool cap) {
    const uint32_t wanted = locus * segment + 1;
    // 12P - 12 (+ 45) indices must fit the working array.
    const uint32_t limit = (kMaxIndices + 12 - (cap ? kCapIndices : 0)) / 12;
    if (wanted <= limit) return wanted;
    VX_WARNING(
        "tEftZanbbd: mLocus %u x mSegment %u + 1 points need more than %u indices, drawn with %u points",
        static_cast<unsigned>(locus), static_cast<unsigned>(segment), static_cast<unsigned>(kMaxIndices),
        static_cast<unsigned>(limit));
    return limit;
}

// Point i owns vertices 3i (centre), 3i + 1 (plus side) and 3i + 2 (minus side), the order in
// which writeVertices() emits them. Two triangles on either half join it to point i + 1, so two
// points give 12 indices and a single point gives none.
std::vector<uint16_t> tEftZanbbd::makeIndices(uint32_t points, bool cap) {
    std::vector<uint16_t> indices;
    // With no points, the 12P - 12 below would wrap around to a huge reservation.
    if (points == 0) return indices;
    indices.reserve(12 * static_cast<size_t>(points) - 12 + (cap ? kCapIndices : 0));
    for (uint32_t i = 0; i + 1 < points; ++i) {
        const uint32_t a = 3 * i;
        for (const uint32_t index : {a, a + 3, a + 1, a + 3, a + 4, a + 1, a + 2, a + 5, a, a + 5, a + 3, a})
            indices.push_back(static_cast<uint16_t>(index));
    }
    if (cap) {
        // The cap's vertices follow those of the ribbon: the centre first, then the rim.
        const uint32_t c = 3 * points;
        for (uint32_t k = 0; k < kCapRim - 1; ++k) {
            for (const uint32_t index : {c, c + 1 + k, c + 2 + k})
                indices.push_back(static_cast<uint16_t>(index));
        }
    }
    return indices;
}

// Needs a base id of at least 4 while hasCap() needs at most 1, so one state of the record cannot
// ask for both.
bool tEftZanbbd::isDistortion() const {
    return (mpParam->mFlag & EFT_ZANBBD_F_DISTORTION) != 0 && mpParam->mTexBase.mHash >= 4;
}

bool tEftZanbbd::hasCap() const {
    return (mpParam->mFlag & EFT_ZANBBD_F_CAP) != 0 && mpParam->mTexBase.mHash <= 1;
}

// The sizes come from mLocus and mSegment as they are now, so a setTrailShape() call made
// afterwards does not resize the arrays. mbCap is stored because the vertex count, the index list
// and writeVertices() must agree on it.
void tEftZanbbd::start() {
    mbCap = hasCap();
    mPointCount = pointCount(mLocus, mSegment, mbCap);
    mVertexCount = 3 * mPointCount + (mbCap ? kCapVertices : 0);
    mIndexCount = 12 * mPointCount - 12 + (mbCap ? kCapIndices : 0);
    mPoints.assign(mPointCount, Vec3());
    mHead = mPrevHead = mHead2 = mVelocity = Vec3();
    mIndices = makeIndices(mPointCount, mbCap);
    mLastHeads.reserve(4);
}

// The trail is worked on after the base update, as it reads the element's times and phase. While
// the element waits, is hidden or has ended the points stay put, but the phase rate is still
// refreshed, since the colours scale their alpha by it.
void tEftZanbbd::updateA() {
    tEftBase::updateA();
    if (mPhase != PHASE_END && mPhase != PHASE_WAIT && !isHidden() && !mPoints.empty()) updateTrail();
    updatePhaseRate();
}

// Splits the frame into sub-steps of at most 1, so that a long frame leaves as many points behind
// as several short ones. A sub-step slides the old points back, moves the head and rebuilds the
// newest span; stretching, drift and the reset follow once per update. The caller guarantees at
// least one point, without which n - 1 would wrap.
void tEftZanbbd::updateTrail() {
    const EFT_ZANBBD_T& p = *mpParam;
    const cEftGroup* group = getGroup();
    const Vec3 target =
        group ? group->getAttachment().transformPoint(Vec3(p.mPos[0], p.mPos[1], p.mPos[2])) : mHead;
    const Vec3 start = mHead;
    const float frame = mTotalTime - mPrevTotalTime;
    // A frame time that is not a number would never run out of sub-steps.
    float h = std::isfinite(frame) ? frame : 0.0f;
    // The share of the way to the target covered per sub-step of a long frame. For a frame of 2.5,
    // g is 1/3: the heads are set at 1/3 and 2/3 of the way, and the last sub-step, of length 0.5,
    // lands exactly on the target.
    const float g = h > 1.0f ? 1.0f / static_cast<float>(static_cast<int32_t>(h + 1.0f)) : 0.0f;
    // A segment count of 0 is legal and gives a trail of one point; the lower bound of 1 keeps the
    // divisions below valid.
    const float segment = static_cast<float>(std::max<uint8_t>(mSegment, 1));
    Vec3 drift;
    const sEffect* effect = sEffect::get();
    if (effect && effect->addParticleForce) {
        effect->addParticleForce(drift, this, mTotalTime);
        drift = drift * (1.0f / segment);
    }
    const bool fading = mPhase == PHASE_FADE;
    const bool frozen = fading && (p.mFlag & EFT_ZANBBD_F_FADE_FREEZE) != 0;
    // In the fade, holding stops the head while the older points still slide up to it, and
    // freezing stops both. The fly flag overrides the hold on the head, even together with the
    // freeze flag.
    const bool holdHead = fading &&
                          (p.mFlag & (EFT_ZANBBD_F_FADE_HOLD_HEAD | EFT_ZANBBD_F_FADE_FREEZE)) != 0 &&
                          (p.mFlag & EFT_ZANBBD_F_FADE_FLY) == 0;
    const bool fly = fading && (p.mFlag & EFT_ZANBBD_F_FADE_FLY) != 0;
    const uint32_t n = mPointCount;
    std::vector<Vec3>& pts = mPoints;
    // The list describes one update; a frame without any sub-step leaves it empty.
    mLastHeads.clear();
    for (int32_t m = 1; h > kTiny; ++m) {
        const float o = std::min(1.0f, h);
        if (!frozen) {
            // One head adds mSegment points, so the array moves by that many slots. Running from
            // the tail makes each point read its neighbour's old place; the opposite order would
            // smear the head's position over the entire trail.
            for (uint32_t rep = 0; rep < mSegment; ++rep) {
                if (o == 1.0f) {
                    for (uint32_t j = n - 1; j >= 1; --j) pts[j] = pts[j - 1];
                } else {
                    // A partial sub-step moves a point just that fraction of the way to its
                    // neighbour, so the sliding speed follows the frame time.
                    for (uint32_t j = n - 1; j >= 1; --j) pts[j] = pts[j] + (pts[j - 1] - pts[j]) * o;
                }
            }
        }
        if (!holdHead) {
            // The three heads age in this order, oldest first. A held head skips this, so the
            // spline below gives the same span again.
            mHead2 = mPrevHead;
            mPrevHead = mHead;
            if (fly) {
                mHead = mHead + mVelocity * o;
            } else {
                mHead = h > 1.0f ? start + (target - start) * (static_cast<float>(m) * g) : target;
            }
        }
        pts[0] = mHead;
        // Scaled to a full sub-step: in a frame with one sub-step of 0.5, a head that moved 2
        // units has a velocity of 4. The fly fade carries the head on with it.
        mVelocity = (mHead - start) * (1.0f / o);
        mLastHeads.push_back(mHead);
        // With one point per head there is no room for a curve, so slot 1 is simply the previous
        // head.
        if (mSegment == 1) {
            if (n > 1) pts[1] = mPrevHead;
        } else {
            // The newest span on the quadratic B-spline of the last three heads.
            for (uint32_t i = 0; i < mSegment && i + 1 < n; ++i) {
                // The weights add up to 1. At t = 0 the point lies midway between the two newest
                // heads; at t = 0.5 the weights are 0.125, 0.75 and 0.125. The curve nears the
                // midpoint of the two older heads as t approaches 1, which is where the previous
                // span began, so the spans join without a corner.
                const float t = static_cast<float>(i) / segment;
                pts[i + 1] = mHead * (0.5f * (1.0f - t) * (1.0f - t)) + mPrevHead * ((1.0f - t) * t + 0.5f) +
                             mHead2 * (0.5f * t * t);
            }
        }
        h -= o;
    }
    if (!frozen) {
        // Pushes a point away from its neighbour on the head's side, or toward it when mMove is
        // negative. The loop starts at the tail so that directions are taken from neighbours not
        // yet moved, and points that coincide are skipped because they give no direction.
        if (p.mMove != 0.0f && mSegment != 0) {
            const float step = p.mMove / segment * getDeltaTime();
            for (uint32_t j = n - 1; j >= 1; --j) {
                const Vec3 d = pts[j] - pts[j - 1];
                const float len = length(d);
                if (len >= kTiny) pts[j] = pts[j] + d * (step / len);
            }
        }
        if (Vec3::lengthSq(drift) >= kTiny) {
            const Vec3 shift = drift * (1.0f / segment);
            // Starts at 1: the head stays on its own path and the drift bends just the trail
            // behind it.
            for (uint32_t j = 1; j < n; ++j) pts[j] = pts[j] + shift;
        }
    }
    // A distance of 0, or no manager, switches the teleport test off. The test measures the head's
    // movement over the whole update, not over one sub-step.
    const float reset = effect ? effect->mTrailResetDistance : 0.0f;
    if (mUpdateCount <= 1 || (reset > 0.0f && length(mHead - start) >= reset)) {
        // A first frame or a teleport: no streak from where the trail was.
        std::fill(pts.begin(), pts.end(), mHead);
        // The older heads are moved as well; otherwise the next spline span would reach back to
        // the place the trail has just left.
        mPrevHead = mHead;
        mHead2 = mHead;
    }
}

// With mSegment 4, three updates show 13 points. The product is formed in 64 bits because a
// long-lived element's update count times the segment count could pass 32 bits.
uint32_t tEftZanbbd::getVisiblePoints() const {
    const uint64_t grown =
        static_cast<uint64_t>(mSegment) * static_cast<uint64_t>(std::max(mUpdateCount, 0)) + 1;
    return static_cast<uint32_t>(std::min<uint64_t>(grown, mPointCount));
}

// Blends from mWidth[0] at the head to mWidth[1] at the last visible point, so the profile
// stretches as the trail grows.
float tEftZanbbd::halfWidth(uint32_t k, uint32_t visible) const {
    const EFT_ZANBBD_T& p = *mpParam;
    const bool taper = (p.mFlag & EFT_ZANBBD_F_TAPER) != 0;
    if (k == 0) return taper ? 0.0f : p.mWidth[0];
    // Keeps the divisor at 1 for a lone visible point, where visible - 1 would be 0.
    const float span = visible < 3 ? 1.0f : static_cast<float>(visible - 1);
    float w = p.mWidth[0] + (p.mWidth[1] - p.mWidth[0]) * static_cast<float>(k) / span;
    if (taper) {
        // Rising to the middle and falling to the tail, over integer halves.
        const uint32_t half = visible / 2;
        const uint32_t middle = (visible + 1) / 2;
        if (half == 0) return 0.0f;
        // For five visible points half is 2 and middle is 3, so the factors from head to tail are
        // 0, 0.5, 1, 1 and 0.5. The head starts from nothing, while the last point keeps some
        // width.
        if (k < middle) {
            w *= static_cast<float>(k) / static_cast<float>(half);
        } else {
            w *= 1.0f - static_cast<float>(k - middle) / static_cast<float>(half);
        }
    }
    return w;
}

// Blends the pair of colours along the visible points, applies the group's hue shift and scales
// alpha by the phase rate. The head argument lets the clear-head flag make the first point
// transparent; the cap passes false and so keeps its alpha at the same spot.
Color tEftZanbbd::layerColor(const uint32_t (&pair)[2], uint32_t k, uint32_t visible, bool head) const {
    Color c;
    const float span = visible < 3 ? 1.0f : static_cast<float>(visible - 1);
    lerpColor(Color(pair[0]), c, Color(pair[1]), static_cast<float>(k) / span);
    if (const cEftGroup* group = getGroup()) c = shiftHue(c, group->mHeader.mHueOfs);
    float rate = mPhaseRate;
    if (head && (mpParam->mFlag & EFT_ZANBBD_F_CLEAR_HEAD) != 0) rate = 0.0f;
    c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * rate, 0.0f, 255.0f)));
    return c;
}

Color tEftZanbbd::centreColor(uint32_t k, uint32_t visible) const {
    return layerColor(mpParam->mColorI, k, visible, k == 0);
}

Color tEftZanbbd::edgeColor(uint32_t k, uint32_t visible) const {
    return layerColor(mpParam->mColorO, k, visible, k == 0);
}

// A cache behind a const method: the colours are stored as centre at 2k and edge at 2k + 1. The
// remembered visible count starts at 0 and writeVertices() passes at least 1, so the first call
// fills it.
void tEftZanbbd::refreshPointColors(uint32_t visible) const {
    const cEftGroup* group = getGroup();
    const int32_t hue = group ? group->mHeader.mHueOfs : 0;
    const uint32_t from[4] = {mpParam->mColorI[0], mpParam->mColorI[1], mpParam->mColorO[0],
                              mpParam->mColorO[1]};
    // A NaN rate never equals itself, so such colours are made every time.
    if (visible == mColorsVisible && mPhaseRate == mColorsRate && hue == mColorsHue &&
        std::memcmp(from, mColorsFrom, sizeof(from)) == 0)
        return;
    // Room for the full trail is taken at once, so the growing visible count does not reallocate
    // on later draws.
    if (mPointColors.capacity() < 2 * size_t{mPointCount}) mPointColors.reserve(2 * size_t{mPointCount});
    mPointColors.resize(2 * size_t{visible});
    for (uint32_t k = 0; k < visible; ++k) {
        mPointColors[2 * k] = centreColor(k, visible);
        mPointColors[2 * k + 1] = edgeColor(k, visible);
    }
    mColorsVisible = visible;
    mColorsRate = mPhaseRate;
    mColorsHue = hue;
    std::memcpy(mColorsFrom, from, sizeof(from));
}

Vec3 tEftZanbbd::sideVector(uint32_t k, uint32_t visible, const Vec3& viewDirection) const {
    return sideVector(k, visible, viewDirection, halfWidth(k, visible));
}

// The side is perpendicular to both the trail and the view, which turns the ribbon toward the
// camera. Point k uses the segment before it, from k - 1 to k, and the head shares the first
// segment with point 1. When no segment from there on has a length the result is zero and the
// ribbon closes to a line.
Vec3 tEftZanbbd::sideVector(uint32_t k, uint32_t visible, const Vec3& viewDirection, float half) const {
    if (mPoints.size() < 2) return {};
    const int32_t last = static_cast<int32_t>(mPoints.size()) - 2;
    int32_t i = k == 0 ? 0 : std::min(static_cast<int32_t>(k) - 1, static_cast<int32_t>(visible) - 2);
    i = std::max(i, 0);
    // The first segment toward the tail that has a length.
    while (i <= last && Vec3::lengthSq(mPoints[i] - mPoints[i + 1]) < kTiny) ++i;
    if (i > last) return {};
    const Vec3 d = mPoints[i] - mPoints[i + 1];
    return normalized(Vec3::cross(d, viewDirection)) * half;
}

// Distortion is tested first, so it wins over a mask or flow texture. Without these, base ids 1
// and 2 take screen coordinates and higher ids the scrolled base coordinate.
tEftZanbbd::EVertexKind tEftZanbbd::vertexKind() const {
    if (isDistortion()) return VERTEX_DIST;
    if (mpParam->mTexMask.mHash != 0 || mpParam->mTexFlow.mHash != 0) return VERTEX_TEX3;
    const uint32_t base = mpParam->mTexBase.mHash;
    if (base == 0) return VERTEX_PLAIN;
    return base <= 2 ? VERTEX_SCREEN : VERTEX_TEX;
}

uint32_t tEftZanbbd::vertexStride(EVertexKind kind) {
    switch (kind) {
        case VERTEX_PLAIN:
            return sizeof(nEffect::VTX_ZANPLU_T);
        case VERTEX_TEX:
        case VERTEX_SCREEN:
            return sizeof(nEffect::VTX_ZANPLU_TEX_T);
        case VERTEX_TEX3:
            return sizeof(nEffect::VTX_ZANPLU_TEX3_T);
        default:
            return sizeof(nEffect::VTX_ZANPLU_DIST_T);
    }
}

// The buffer must hold mVertexCount vertices of this kind's stride. The order is centre, plus side
// and minus side for each point, then the cap, matching makeIndices().
uint32_t tEftZanbbd::writeVertices(void* out, EVertexKind kind, const tEftShine::VIEW_T& view) const {
    if (mPoints.empty()) return 0;
    const EFT_ZANBBD_T& p = *mpParam;
    const uint32_t stride = vertexStride(kind);
    const uint32_t visible = std::max<uint32_t>(getVisiblePoints(), 1);
    const EFT_TEXTURE_T* layers[3] = {&p.mTexBase, &p.mTexMask, &p.mTexFlow};
    const bool screen = kind == VERTEX_SCREEN || kind == VERTEX_DIST;
    auto toScreen = [&view](const Vec3& at, float(&uv)[2]) {
        const Vec2 s = projectToScreen(at, view.mView, view.mProjection, view.mWidth, view.mHeight);
        uv[0] = s.x;
        uv[1] = s.y;
    };
    auto* bytes = static_cast<uint8_t*>(out);
    refreshPointColors(visible);
    if (kind == VERTEX_PLAIN) {
        // Position and colour only: no layer coordinates to carry.
        for (uint32_t j = 0; j < mPointCount; ++j) {
            // Points past the visible end copy the last visible one; the triangles between such
            // copies collapse and draw nothing.
            const uint32_t k = std::min(j, visible - 1);
            const Vec3& c = mPoints[k];
            const Vec3 side = sideVector(k, visible, view.mForward, halfWidth(k, visible));
            const Color centre = mPointColors[2 * k];
            const Color edge = mPointColors[2 * k + 1];
            const Vec3 ends[3] = {c, c + side, c - side};
            for (int e = 0; e < 3; ++e) {
                nEffect::VTX_ZANPLU_T v;
                v.mPos[0] = ends[e].x;
                v.mPos[1] = ends[e].y;
                v.mPos[2] = ends[e].z;
                writeColorBytes(v.mColor, e == 0 ? centre : edge);
                std::memcpy(bytes, &v, sizeof(v));
                bytes += stride;
            }
        }
    }
    // Path length from the head up to the current point, so the texture keeps its scale where
    // points are unevenly spaced. Repeated points add nothing.
    float along = 0.0f;
    uint32_t prevK = 0;
    // For the plain kind the ribbon is already written, so this loop starts at its end and does
    // not run.
    for (uint32_t j = kind == VERTEX_PLAIN ? mPointCount : 0; j < mPointCount; ++j) {
        const uint32_t k = std::min(j, visible - 1);
        if (j > 0) along += length(mPoints[k] - mPoints[prevK]);
        prevK = k;
        const Vec3& c = mPoints[k];
        const float hw = halfWidth(k, visible);
        const Vec3 side = sideVector(k, visible, view.mForward, hw);
        const Color centre = mPointColors[2 * k];
        const Color edge = mPointColors[2 * k + 1];
        VERTEX_T v[3]{};
        v[0].mPos = c;
        v[1].mPos = c + side;
        v[2].mPos = c - side;
        v[0].mColor = centre;
        v[1].mColor = v[2].mColor = edge;
        for (int b = 0; b < 3; ++b) {
            // At a layer size of 1 the texture repeats once per 100 units along the path. Across,
            // a half-width of 100 gives 0.5 to either side of the middle, so one repeat spans a
            // width of 200.
            const float u = mTexAnim[b].mUv[0] + along * 0.01f * layers[b]->mSize[0];
            const float mid = mTexAnim[b].mUv[1];
            const float across = hw * 0.005f * layers[b]->mSize[1];
            v[0].mUv[b][0] = v[1].mUv[b][0] = v[2].mUv[b][0] = u;
            v[0].mUv[b][1] = mid;
            v[1].mUv[b][1] = mid - across;
            v[2].mUv[b][1] = mid + across;
        }
        if (kind == VERTEX_DIST) {
            // The pixels of the segment's two ends: points k - 1 and k, the head's 0 and 1.
            const uint32_t a = k == 0 ? 0 : k - 1;
            // A trail of one point has no second end, so the head is used for both.
            const uint32_t b = k == 0 ? std::min<uint32_t>(1, mPointCount - 1) : k;
            float ends[2][2];
            toScreen(mPoints[a], ends[0]);
            toScreen(mPoints[b], ends[1]);
            for (VERTEX_T& e : v) {
                e.mEnds[0] = ends[0][0] * view.mWidth;
                e.mEnds[1] = ends[0][1] * view.mHeight;
                e.mEnds[2] = ends[1][0] * view.mWidth;
                e.mEnds[3] = ends[1][1] * view.mHeight;
            }
        }
        for (VERTEX_T& e : v) {
            if (screen) toScreen(e.mPos, e.mScreen);
            bytes = store(bytes, e, kind, stride);
        }
    }
    if (mbCap) {
        // The cap is built in the view plane: x runs from the head back along the trail and y is
        // the side direction of the first segment. Its rim begins at the ribbon's minus edge and
        // finishes at its plus edge, so with an untapered head of width mWidth[0] the outlines
        // meet.
        const Vec3& head = mPoints[0];
        const Vec3& z = view.mForward;
        Vec3 x = mPoints.size() > 1 ? mPoints[1] - head : Vec3();
        // A trail that has not moved yet has no direction, so a fixed axis stands in.
        x = length(x) < kTiny ? Vec3(0.0f, 1.0f, 0.0f) : normalized(x);
        const Vec3 y = normalized(Vec3::cross(z, x));
        VERTEX_T centre{};
        centre.mPos = head;
        centre.mColor = layerColor(p.mColorI, 0, visible, false);
        for (int b = 0; b < 3; ++b) {
            centre.mUv[b][0] = mTexAnim[b].mUv[0];
            centre.mUv[b][1] = mTexAnim[b].mUv[1];
        }
        if (screen) toScreen(centre.mPos, centre.mScreen);
        bytes = store(bytes, centre, kind, stride);
        const Color rimColor = layerColor(p.mColorO, 0, visible, false);
        for (uint32_t i = 0; i < kCapRim; ++i) {
            const float a = (kCapStartDegrees + kCapStepDegrees * static_cast<float>(i)) * kDegToRad;
            // The rim starts as a copy of the centre and keeps its u coordinate; only the
            // position, the colour, v and the screen position are replaced. The v offset uses the
            // ribbon's scale, so the texture meets that of an untapered head at both edges.
            VERTEX_T rim = centre;
            rim.mPos = head + (x * std::cos(a) + y * std::sin(a)) * p.mWidth[0];
            rim.mColor = rimColor;
            for (int b = 0; b < 3; ++b)
                rim.mUv[b][1] = centre.mUv[b][1] - std::sin(a) * p.mWidth[0] * 0.005f * layers[b]->mSize[1];
            if (screen) toScreen(rim.mPos, rim.mScreen);
            bytes = store(bytes, rim, kind, stride);
        }
    }
    return mVertexCount * stride;
}

void tEftZanbbd::drawBody() {
    sTask* tasks = sTask::get();
    // Lives until the function returns, so the early exits below fall within the measured time
    // too. Without a task manager or with a list number out of range nothing is measured.
    std::optional<cScopedPerformance> timing;
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);

    if (mIndexCount == 0 || mPoints.empty()) return;
    const sEffect* effect = sEffect::get();
    const tEftShine::VIEW_T view = tEftShine::VIEW_T::current(isScreenSpace());
    const Zarnik::CInputLayoutData* formats = nullptr;
    int32_t format = 0;
    EVertexKind kind = vertexKind();
    if (kind == VERTEX_DIST) {
        if (!effect || !effect->getShader(kDirDistShaderEntry)) return;
        const float distortion = mpParam->mTexBase.mDistortion;
        setDirectionalParams(static_cast<float>(mpParam->mTexBase.mRot), distortion, distortion);
        formats = effect->getFormatA();
    } else {
        sGraphics* graphics = sGraphics::get();
        if (!graphics) return;
        // The billboard shader takes its kind from the textures bound, so the vertices do too.
        if (mpTexMask || mpTexFlow) {
            kind = VERTEX_TEX3;
        } else if (kind == VERTEX_TEX3) {
            // The record names a mask or flow texture but neither is bound, so the kind is chosen
            // again from the base id, by the same rule as in vertexKind().
            const uint32_t base = mpParam->mTexBase.mHash;
            kind = base == 0 ? VERTEX_PLAIN : (base <= 2 ? VERTEX_SCREEN : VERTEX_TEX);
        }
        setBillboardParams(false);
        if (kind == VERTEX_TEX3) {
            formats = graphics->getLayout(kLayoutTex3).get();
        } else {
            formats = &Zarnik::CInputLayoutData::standard();
            format = kind == VERTEX_PLAIN ? kFormatPlain : kFormatTex;
        }
    }
    if (!formats) return;
    // The indices depend on the point count and the cap alone, not on the positions, so one
    // immutable buffer is created and kept, while the vertices are written again for each draw.
    if (!mIndexBuffer) {
        mIndexBuffer =
            Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, mIndices.data(),
                                          static_cast<uint32_t>(mIndices.size() * sizeof(uint16_t)));
    }
    void* vertices = Zarnik::allocVertices(*formats, format, mVertexCount);
    writeVertices(vertices, kind, view);
    // The mapping is ended once the vertices are complete and before the draw call reads them.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(mIndexBuffer.get(), 0, false);
    Zarnik::drawIndexed(mIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
