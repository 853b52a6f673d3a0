/*
 * Simulates and draws a ribbon stretched between two to four moving points. createPrims must come
 * first: it sizes the point histories, the counts and the indices that later steps rely on. Each
 * updateA then runs simulate, which slides the histories back, writes the newest span at the heads
 * and applies the push, drift and wind. drawBody picks a vertex kind and has writeVertices turn
 * the histories into vertices, whose order has to match makeIndices. Trail 0 is the reference
 * throughout: width, texture length and distortion direction are measured from it.
 */
#include "effect/tEftZanplu.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/RenderTarget.h"
#include "device/Draw.h"
#include "device/InputLayoutData.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

// Below this a length or a clip w counts as zero, which keeps the divisions finite; it also ends
// the sub-step loop once the remaining time is used up.
constexpr float kTiny = 0.00001f;
// Standard vertex formats: position and colour; position, colour and coordinates.
constexpr int32_t kFormatPlain = Zarnik::VF_COLOR;
constexpr int32_t kFormatTex = Zarnik::VF_COLOR | Zarnik::VF_TEXCOORD;
// The 2D set's layout of position, colour and three coordinate pairs.
constexpr int32_t kLayoutTex3 = 2;

float length(const Vec3& v) {
    return std::sqrt(Vec3::lengthSq(v));
}

// A point on the screen, 0-1 from the top left.
void project(const Matrix& vp, const Vec3& p, float (&out)[2]) {
    // Row-vector product: the rows of the matrix are scaled by the components, and r3 is the
    // translation.
    const Vec4 clip = vp.r0 * p.x + vp.r1 * p.y + vp.r2 * p.z + vp.r3;
    if (std::fabs(clip.w) < kTiny) {
        out[0] = out[1] = 0.0f;
        return;
    }
    // Clip space runs from -1 to 1 with y up, the result from 0 to 1 with y down, hence the sign
    // on y. With w = 1, clip (0.5, 0.5) becomes (0.75, 0.25).
    out[0] = clip.x / clip.w * 0.5f + 0.5f;
    out[1] = -clip.y / clip.w * 0.5f + 0.5f;
}

}  // namespace

// The shape bytes are copied so that setTrailShape can change them without touching the record.
// The band has no trails, and drawBody returns at once, until createPrims has run.
tEftZanplu::tEftZanplu(const EFT_ZANPLU_T* param, cEftGroup* group)
    : tEftBase(param, group), mpParam(param), mLocus(param->mLocus), mSegment(param->mSegment) {}

tEftZanplu::~tEftZanplu() = default;

// Each quad between neighbouring trails and points becomes two triangles sharing an edge. Two
// trails of two points give 0, 2, 1 and 2, 3, 1. The narrowing to 16 bits relies on createPrims
// having checked the counts beforehand.
std::vector<uint16_t> tEftZanplu::makeIndices(uint32_t trails, uint32_t points) {
    std::vector<uint16_t> indices;
    if (trails < 2 || points < 2) return indices;
    indices.reserve(static_cast<size_t>(6 * trails - 6) * (points - 1));
    for (uint32_t i = 0; i + 1 < points; ++i) {
        for (uint32_t j = 0; j + 1 < trails; ++j) {
            const uint32_t n = i * trails + j;
            const uint32_t t = trails;
            for (const uint32_t index : {n, n + t, n + 1, n + t, n + t + 1, n + 1}) {
                indices.push_back(static_cast<uint16_t>(index));
            }
        }
    }
    return indices;
}

void tEftZanplu::createPrims(const std::vector<cEftZanpluPrim>& sources) {
    // The extra point closes the last span: locus 8 and segment 4 give 33 points, and with two
    // trails 66 vertices and 6 * 32 = 192 indices.
    const uint32_t points = static_cast<uint32_t>(mLocus) * mSegment + 1;
    const uint64_t trails = mTrails.size() + sources.size();
    const uint64_t vertices = points * trails;
    // The totals are 64-bit so that they can be compared with the limit before being narrowed.
    // Without the test for zero trails, 6 * trails - 6 would wrap to a huge number.
    const uint64_t indices = trails >= 1 ? (6 * trails - 6) * (points - 1) : 0;
    // The check comes before any trail is added, so a refused call leaves the existing trails and
    // counts as they were. Locus and segment of 255 give 65026 points, which is already too many
    // for two trails.
    if (vertices > kMaxCount || indices > kMaxCount) {
        // Counts and indices are 16-bit: such a band would wrap onto its own start.
        VX_WARNING("tEftZanplu::createPrims: %u trails of %u points need %llu vertices and %llu indices, above %u",
                   static_cast<unsigned>(trails), static_cast<unsigned>(points),
                   static_cast<unsigned long long>(vertices), static_cast<unsigned long long>(indices),
                   static_cast<unsigned>(kMaxCount));
        mbRefused = true;
        return;
    }
    for (const cEftZanpluPrim& source : sources) {
        auto trail = std::make_unique<cEftZanpluPrim>(source);
        const size_t index = mTrails.size();
        if (index < 4) {
            trail->mColor[0] = mpParam->mColor[index][0];
            trail->mColor[1] = mpParam->mColor[index][1];
        }
        // The whole history starts at the head, so the band has no length until the head moves.
        trail->mPoints.assign(points, trail->mHead);
        mTrails.push_back(std::move(trail));
    }
    mPointCount = static_cast<uint16_t>(points);
    mVertexCount = static_cast<uint16_t>(vertices);
    mIndexCount = static_cast<uint16_t>(indices);
    mIndices = makeIndices(static_cast<uint32_t>(mTrails.size()), points);
    // Dropping the old buffer makes drawBody build one from the new mIndices at the next draw.
    mIndexBuffer.reset();
    // simulate indexes both head lists by trail, so they must be as long as mTrails.
    mNewHeads.resize(mTrails.size());
    mOldHeads.resize(mTrails.size());
}

void tEftZanplu::updateA() {
    tEftBase::updateA();
    if (mPhase != PHASE_END) {
        const size_t trails = mTrails.size();
        const bool frozen = mPhase == PHASE_FADE && (mpParam->mFlag & EFT_ZANPLU_F_FADE_FREEZE) != 0;
        // simulate reads trails 0 and 1 directly and so needs at least two. In a frozen fade it is
        // skipped entirely, which leaves the band standing where it was while its phase rate is
        // still updated.
        if (trails >= 2 && trails <= kMaxTrails && !mbRefused && !isHidden() && mPhase != PHASE_WAIT && !frozen) {
            simulate();
        }
    }
    updatePhaseRate();
}

void tEftZanplu::simulate() {
    const EFT_ZANPLU_T& p = *mpParam;
    const Vec3 offset(p.mPos[0], p.mPos[1], p.mPos[2]);
    const size_t trails = mTrails.size();
    // Both ends of the frame's motion are fixed before the sub-steps, since these overwrite mHead
    // as they interpolate between the two.
    for (size_t t = 0; t < trails; ++t) {
        mOldHeads[t] = mTrails[t]->mHead;
        mNewHeads[t] = mTrails[t]->mPoint.transformPoint(offset);
    }
    Vec3 wind;
    const sEffect* effect = sEffect::get();
    if (effect && effect->addParticleForce) effect->addParticleForce(wind, this, mTotalTime);

    const uint32_t n = mPointCount;
    const uint32_t segment = mSegment;
    // When a fading band stops following, its heads stay put while the older points keep sliding
    // toward them, so the band draws itself in.
    const bool follow = !(mPhase == PHASE_FADE && (p.mFlag & EFT_ZANPLU_F_FADE_UNFOLLOW) != 0);
    const float resetDistance = effect ? effect->mTrailResetDistance : 0.0f;
    const float frameTime = mTotalTime - mPrevTotalTime;
    // The frame is cut into steps of at most 1. A frame time of 2.5 gives 3 slices: steps of 1, 1
    // and 0.5 with head weights 1/3, 2/3 and 1.
    const float slices = static_cast<float>(static_cast<int32_t>(1.0f + frameTime));
    mLastWeights.clear();
    mLastSteps.clear();
    // A frame time that is not a finite number would never run out of sub-steps.
    float f = std::isfinite(frameTime) ? frameTime : 0.0f;
    for (int32_t k = 1; f > kTiny; ++k) {
        const float s = std::min(1.0f, f);
        const float w = f > 1.0f ? static_cast<float>(k) / slices : 1.0f;
        mLastWeights.push_back(w);
        mLastSteps.push_back(s);
        for (size_t t = 0; t < trails; ++t) {
            cEftZanpluPrim& trail = *mTrails[t];
            std::vector<Vec3>& pts = trail.mPoints;
            // Slide every point toward the newer one.
            for (uint32_t rep = 0; rep < segment; ++rep) {
                // Running from the tail means pts[i - 1] still holds its old place when pts[i]
                // reads it. With s = 1 each point takes over its newer neighbour's position, and
                // the repeats move the history by a whole span; a shorter step covers only part of
                // each gap.
                for (uint32_t i = n - 1; i >= 1; --i) pts[i] = pts[i] + (pts[i - 1] - pts[i]) * s;
            }
            if (follow) {
                // The older heads are shifted before mHead is overwritten; the other order would
                // lose a control point of the curve.
                trail.mHead2 = trail.mPrevHead;
                trail.mPrevHead = trail.mHead;
                trail.mHead = mOldHeads[t] + (mNewHeads[t] - mOldHeads[t]) * w;
                pts[0] = trail.mHead;
                if (segment == 1) {
                    if (n > 1) pts[1] = trail.mPrevHead;
                } else {
                    // The newest span as a quadratic B-spline through the last three heads.
                    for (uint32_t m = 0; m < segment && m + 1 < n; ++m) {
                        const float c = static_cast<float>(m) / static_cast<float>(segment);
                        // The three weights add up to 1. At c = 0 they are 0.5, 0.5 and 0, the
                        // midpoint of the two newest heads; at c = 0.5 they are 0.125, 0.75 and
                        // 0.125. The curve would reach the midpoint of the two older heads at c =
                        // 1, which is where the previous full step's span began, so the spans join
                        // without a kink.
                        pts[m + 1] = trail.mHead * (0.5f * (1.0f - c) * (1.0f - c)) +
                                     trail.mPrevHead * (0.5f + c * (1.0f - c)) + trail.mHead2 * (0.5f * c * c);
                    }
                }
            }
            // Pushes every point but the head along the line from trail 1 to trail 0, in
            // proportion to the sub-step. Where the two trails meet there is no direction, so the
            // y axis stands in.
            if (std::fabs(p.mCentri) >= kTiny) {
                const std::vector<Vec3>& a = mTrails[0]->mPoints;
                const std::vector<Vec3>& b = mTrails[1]->mPoints;
                for (uint32_t i = 1; i < n; ++i) {
                    Vec3 d = a[i] - b[i];
                    const float len = length(d);
                    d = len < kTiny ? Vec3(0.0f, 1.0f, 0.0f) : d * (1.0f / len);
                    pts[i] = pts[i] + d * (p.mCentri * s);
                }
            }
            // The distance is measured from the head at the start of the frame, so it builds up
            // over the sub-steps. A reset distance of 0 turns the test off.
            const bool jumped = resetDistance > 0.0f && length(trail.mHead - mOldHeads[t]) >= resetDistance;
            if (mUpdateCount <= 2 || jumped) {
                // Collapsing the history onto the head keeps a jump from stretching the band
                // across the gap. The older heads are collapsed too, or the next curve would still
                // reach back to the place left behind.
                std::fill(pts.begin(), pts.end(), trail.mHead);
                trail.mPrevHead = trail.mHead;
                trail.mHead2 = trail.mHead;
            }
        }
        f -= s;
    }

    if (std::fabs(p.mMove) >= kTiny && segment != 0) {
        // The drift runs once per update, outside the sub-steps, and is shared out over the
        // segment; the condition above also keeps this division from a segment of 0.
        const float step = getDeltaTime() * p.mMove / static_cast<float>(segment);
        for (auto& trail : mTrails) {
            std::vector<Vec3>& pts = trail->mPoints;
            // From the tail again, so each direction is taken from a newer neighbour that has not
            // drifted yet. Points lying on their neighbour have no direction and stay.
            for (uint32_t i = n - 1; i >= 1; --i) {
                const Vec3 d = pts[i] - pts[i - 1];
                const float len = length(d);
                if (len >= kTiny) pts[i] = pts[i] + d * (step / len);
            }
        }
    }
    if (Vec3::lengthSq(wind) >= kTiny && segment != 0) {
        // The wind is divided by the segment squared: with segment 4 each point moves by a
        // sixteenth of it. The heads are left out and stay on the points they follow.
        const Vec3 blow = wind * (1.0f / static_cast<float>(segment * segment));
        for (auto& trail : mTrails) {
            for (uint32_t i = 1; i < n; ++i) trail->mPoints[i] = trail->mPoints[i] + blow;
        }
    }
}

uint32_t tEftZanplu::getValidPoints() const {
    // Computed in 64 bits because the update count has no upper bound here. With segment 4, three
    // updates give 13 points, and the count then grows until it meets mPointCount.
    const uint64_t grown = static_cast<uint64_t>(mSegment) * static_cast<uint64_t>(std::max(mUpdateCount, 0)) + 1;
    return static_cast<uint32_t>(std::min<uint64_t>(grown, mPointCount));
}

// Returns how far a vertex is pulled from its own trail toward trail 0: 0 leaves it in place, 1
// puts it on trail 0.
float tEftZanplu::widthFactor(uint32_t e, uint32_t valid) const {
    const float keep = 1.0f - mpParam->mWidth;
    if ((mpParam->mFlag & EFT_ZANPLU_F_POINTED) == 0) {
        const float span = valid < 3 ? 1.0f : static_cast<float>(valid - 1);
        // The pull grows evenly toward the tail. With mWidth 0.25 the last valid point is pulled
        // by 0.75, leaving a quarter of the width there.
        return keep * static_cast<float>(e) / span;
    }
    // Rising from the head to the middle of the valid points and falling to the tail.
    const uint32_t middle = (valid + 1) / 2;
    const uint32_t half = valid / 2;
    float x;
    if (e < middle) {
        x = static_cast<float>(e) / (static_cast<float>(valid) * 0.5f);
    } else {
        // With 5 valid points x runs 0, 0.4, 0.8, 1, 0.5. As 1 is added below, the head has a pull
        // of 1 and lies on trail 0; with mWidth 2 the pull falls to 0 where x is 1, giving the
        // full width there.
        x = half == 0 ? 0.0f : 1.0f - static_cast<float>(e - middle) / static_cast<float>(half);
    }
    return keep * x + 1.0f;
}

Vec3 tEftZanplu::vertexPosition(uint32_t point, uint32_t trail) const {
    const uint32_t valid = std::max<uint32_t>(getValidPoints(), 1);
    // Points past the valid ones take the factor of the last valid point, so the taper spans only
    // the grown part of the band. vertexColor clamps in the same way.
    const uint32_t e = std::min(point, valid - 1);
    const Vec3& own = mTrails[trail]->mPoints[point];
    const Vec3& first = mTrails[0]->mPoints[point];
    return own + (first - own) * widthFactor(e, valid);
}

Color tEftZanplu::vertexColor(uint32_t point, uint32_t trail) const {
    const uint32_t valid = std::max<uint32_t>(getValidPoints(), 1);
    const uint32_t e = std::min(point, valid - 1);
    const cEftZanpluPrim& t = *mTrails[trail];
    Color c;
    // The gradient runs over the valid points, so a young band already shows its tail colour at
    // its end.
    lerpColor(Color(t.mColor[0]), c, Color(t.mColor[1]),
              static_cast<float>(e) / static_cast<float>(std::max<uint32_t>(1, valid - 1)));
    const cEftGroup* group = getGroup();
    if (group && group->mHeader.mHueOfs != 0) c = shiftHue(c, group->mHeader.mHueOfs);
    float rate = mPhaseRate;
    if (point == 0 && (mpParam->mFlag & EFT_ZANPLU_F_CLEAR_HEAD) != 0) rate = 0.0f;
    // The phase rate scales the alpha after the hue shift, so 200 at a rate of 0.5 becomes 100.
    // The clamp is needed because converting a float outside the byte's range is undefined.
    c.setA(static_cast<uint8_t>(std::clamp(static_cast<float>(c.a()) * rate, 0.0f, 255.0f)));
    return c;
}

bool tEftZanplu::isDistortion() const {
    // Low hashes are not names: 0 means no texture in vertexKind, and 1 and 2 switch writeVertices
    // to screen coordinates.
    return (mpParam->mFlag & EFT_ZANPLU_F_DISTORTION) != 0 && mpParam->mTexBase.mHash > 3;
}

tEftZanplu::EVertexKind tEftZanplu::vertexKind() const {
    // The order decides: distortion wins over a mask or flow texture, and either of those asks for
    // three pairs even without a base texture.
    if (isDistortion()) return VERTEX_DIST;
    if (mpParam->mTexMask.mHash != 0 || mpParam->mTexFlow.mHash != 0) return VERTEX_TEX3;
    if (mpParam->mTexBase.mHash == 0) return VERTEX_PLAIN;
    return VERTEX_TEX;
}

uint32_t tEftZanplu::vertexStride(EVertexKind kind) {
    // Listed in the order of EVertexKind; the mask below keeps the index inside the table.
    static constexpr uint32_t kStrides[4] = {sizeof(nEffect::VTX_ZANPLU_T), sizeof(nEffect::VTX_ZANPLU_TEX_T),
                                             sizeof(nEffect::VTX_ZANPLU_TEX3_T), sizeof(nEffect::VTX_ZANPLU_DIST_T)};
    return kStrides[kind & 3];
}

// The buffer must hold mPointCount times the trail count vertices of the kind's stride. Vertices
// go out point by point with the trails innermost, the numbering makeIndices assumes.
uint32_t tEftZanplu::writeVertices(void* out, EVertexKind kind, const VIEW_T& view) const {
    const size_t trails = mTrails.size();
    if (trails < 2 || mPointCount == 0) return 0;
    const EFT_ZANPLU_T& p = *mpParam;
    const uint32_t stride = vertexStride(kind);
    const EFT_TEXTURE_T* blocks[3] = {&p.mTexBase, &p.mTexMask, &p.mTexFlow};
    const int pairs = kind == VERTEX_TEX3 ? 3 : (kind == VERTEX_PLAIN ? 0 : 1);
    const bool screen = kind == VERTEX_TEX && (p.mTexBase.mHash == 1 || p.mTexBase.mHash == 2);
    const std::vector<Vec3>& first = mTrails[0]->mPoints;
    float u[3] = {mTexAnim[0].mUv[0], mTexAnim[1].mUv[0], mTexAnim[2].mUv[0]};
    auto* bytes = static_cast<uint8_t*>(out);
    for (uint32_t i = 0; i < mPointCount; ++i) {
        if (i > 0) {
            // The first coordinate grows with the distance along trail 0, so the texture keeps its
            // scale however fast the band moves. At mSize 1, 100 units make one repeat, and all
            // trails share the value at a point.
            const float step = length(first[i] - first[i - 1]) * 0.01f;
            for (int b = 0; b < 3; ++b) u[b] += step * blocks[b]->mSize[0];
        }
        Vec3 dir;
        if (kind == VERTEX_DIST && mPointCount > 1) {
            // From the previous (newer) point of trail 0 to this one; the head takes the next span's.
            dir = i > 0 ? first[i] - first[i - 1] : first[1] - first[0];
            const float len = length(dir);
            dir = len < kTiny ? Vec3() : dir * (1.0f / len);
        }
        float across = 0.0f;
        float prevScreen[2] = {0.0f, 0.0f};
        Vec3 prev;
        for (uint32_t j = 0; j < trails; ++j) {
            const Vec3 pos = vertexPosition(i, j);
            // The second coordinate follows the drawn width, summed from trail to trail after the
            // taper, so it shrinks where the band narrows.
            if (j > 0) across += length(pos - prev);
            prev = pos;
            // The largest vertex serves as scratch space for every kind, as position and colour
            // fill the first 16 bytes in each. Zeroing it also gives mDir's unset fourth component
            // a defined value.
            nEffect::VTX_ZANPLU_DIST_T v{};
            v.mPos[0] = pos.x;
            v.mPos[1] = pos.y;
            v.mPos[2] = pos.z;
            writeColorBytes(v.mColor, vertexColor(i, j));
            float coords[3][2];
            for (int b = 0; b < 3; ++b) {
                coords[b][0] = u[b];
                coords[b][1] = across * 0.01f * blocks[b]->mSize[1] + mTexAnim[b].mUv[1];
            }
            if (screen) {
                float own[2];
                project(view.mViewProj, pos, own);
                if (j == 0) {
                    coords[0][0] = own[0];
                    coords[0][1] = own[1];
                } else {
                    for (int a = 0; a < 2; ++a) {
                        // Scales the screen step from the previous trail's result: a scale of 1
                        // keeps the trail's own coordinate, while 2 repeats trail 0's across the
                        // whole row.
                        coords[0][a] = prevScreen[a] + (own[a] - prevScreen[a]) * (2.0f - p.mTexBase.mFBScale[a]);
                    }
                }
                prevScreen[0] = coords[0][0];
                prevScreen[1] = coords[0][1];
            }
            if (kind == VERTEX_DIST) {
                project(view.mViewProj, pos, v.mScreen);
                v.mUv[0] = coords[0][0];
                v.mUv[1] = coords[0][1];
                v.mDir[0] = dir.x;
                v.mDir[1] = dir.y;
                v.mDir[2] = dir.z;
                std::memcpy(bytes, &v, stride);
            } else {
                // Position and colour, then the pairs, in the layout of the smaller vertices.
                std::memcpy(bytes, &v, 16);
                // One pair ends at byte 24 and three at byte 40, the strides of the textured
                // vertices; a plain vertex copies nothing here.
                std::memcpy(bytes + 16, coords, static_cast<size_t>(pairs) * 8);
            }
            bytes += stride;
        }
    }
    return stride * mPointCount * static_cast<uint32_t>(trails);
}

void tEftZanplu::drawBody() {
    if (mTrails.size() < 2 || mbRefused || mIndexCount == 0) return;
    const sCamera* cameras = sCamera::get();
    VIEW_T view;
    if (cameras) {
        view.mViewProj = cameras->getCurrentMatrix(isScreenSpace());
        view.mRenderWidth = static_cast<float>(cameras->getRenderWidth());
        view.mRenderHeight = static_cast<float>(cameras->getRenderHeight());
    }
    const sEffect* effect = sEffect::get();
    const Zarnik::CInputLayoutData* formats = nullptr;
    int32_t format = 0;
    EVertexKind kind = vertexKind();
    if (kind == VERTEX_DIST) {
        // Without its shader a distortion band is skipped rather than drawn in another mode.
        if (!effect || !effect->getShader(kDirDistShaderEntry)) return;
        setDirectionalParams(static_cast<float>(mpParam->mTexBase.mRot));
        formats = effect->getFormatA();
    } else {
        sGraphics* graphics = sGraphics::get();
        if (!graphics) return;
        // The billboard shader takes its kind from the textures bound, so the vertices do too.
        if (mpTexMask || mpTexFlow) {
            kind = VERTEX_TEX3;
        } else if (kind == VERTEX_TEX3) {
            // The record names a mask or flow texture but neither is bound, so the kind falls back
            // to what the base texture alone would give.
            kind = mpParam->mTexBase.mHash != 0 ? VERTEX_TEX : VERTEX_PLAIN;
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
    // Built once and kept for later draws, since the indices depend only on the trail and point
    // counts.
    if (!mIndexBuffer) {
        mIndexBuffer = Zarnik::createImmutableBuffer(Zarnik::CImmutableBuffer::KIND_INDEX, mIndices.data(),
                                                     static_cast<uint32_t>(mIndices.size() * sizeof(uint16_t)));
    }
    // The format chosen above must describe exactly the bytes that writeVertices produces for this
    // kind, and the writing has to be finished before the ring is unmapped and the draw issued.
    void* vertices = Zarnik::allocVertices(*formats, format, mVertexCount);
    writeVertices(vertices, kind, view);
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::bindIndexBuffer(mIndexBuffer.get(), 0, false);
    Zarnik::drawIndexed(mIndexCount, Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
