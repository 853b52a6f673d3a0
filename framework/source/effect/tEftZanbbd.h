#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EFT_ZANBBD_T.h"
#include "effect/tEftBase.h"
#include "effect/tEftShine.h"
#include "effect/tEftZanplu.h"
#include "math/Color.h"

namespace Zarnik {
class CImmutableBuffer;
}

namespace Vx {

// Kind 12: the recent path of one point of the group's owner (its attachment plus mPos), drawn
// as a camera-facing ribbon of three vertices per point (centre, both edges). The newest span
// is smoothed by a quadratic B-spline through the last three heads; older points slide along,
// drift with the manager's position hook and may close with a round cap at the head.
class tEftZanbbd final : public tEftBase {
public:
    // The index list is assembled in a working array of this many indices.
    static constexpr uint32_t kMaxIndices = 49008;
    static constexpr uint32_t kCapVertices = 17;
    static constexpr uint32_t kCapIndices = 45;

    // The vertex kinds of a draw: vertex format 4, format 12 with the base coordinate or with
    // the screen position, the 2D set's mask-and-flow layout, and the distortion format A.
    enum EVertexKind : uint8_t {
        VERTEX_PLAIN = 0,
        VERTEX_TEX = 1,
        VERTEX_SCREEN = 2,
        VERTEX_TEX3 = 3,
        VERTEX_DIST = 4,
    };

    tEftZanbbd(const EFT_ZANBBD_T* param, cEftGroup* group);
    ~tEftZanbbd() override;

    // The point array, cleared heads and the index list.
    void start() override;
    void updateA() override;
    void drawBody() override;
    // The trail's shape bytes, as scripts set them.
    void setTrailShape(uint8_t locus, uint8_t segment) {
        mLocus = locus;
        mSegment = segment;
    }
    uint8_t getLocus() const { return mLocus; }
    uint8_t getSegment() const { return mSegment; }
    uint8_t getKind() const override { return EFT_KIND_ZANBBD; }
    bool usesScreenCopy() const override { return isDistortion(); }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }

    // The point count of a record: mLocus x mSegment + 1, limited so that the index list fits
    // the working array (4,081 points with the cap, 4,085 without).
    static uint32_t pointCount(uint32_t locus, uint32_t segment, bool cap);
    // Per segment i with a = 3i: (a, a+3, a+1), (a+3, a+4, a+1), (a+2, a+5, a), (a+5, a+3, a);
    // with the cap the fan (3P, 3P+1+k, 3P+2+k) for k = 0-14.
    static std::vector<uint16_t> makeIndices(uint32_t points, bool cap);

    // mFlag bit 7 with a base texture id of 4 or more.
    bool isDistortion() const;
    // The round cap: mFlag bit 2 with base texture id 0 or 1.
    bool hasCap() const;
    EVertexKind vertexKind() const;
    static uint32_t vertexStride(EVertexKind kind);
    // Points drawn so far: min(P, mSegment x updates + 1).
    uint32_t getVisiblePoints() const;
    // The half-width, colours and side vector at visible point k.
    float halfWidth(uint32_t k, uint32_t visible) const;
    Color centreColor(uint32_t k, uint32_t visible) const;
    Color edgeColor(uint32_t k, uint32_t visible) const;
    Vec3 sideVector(uint32_t k, uint32_t visible, const Vec3& viewDirection) const;
    // The same with the point's half-width already known.
    Vec3 sideVector(uint32_t k, uint32_t visible, const Vec3& viewDirection, float half) const;
    // Every vertex of a kind (getVertexCount() of them) into out; returns the bytes written.
    uint32_t writeVertices(void* out, EVertexKind kind, const tEftShine::VIEW_T& view) const;

    uint32_t getPointCount() const { return mPointCount; }
    uint32_t getVertexCount() const { return mVertexCount; }
    uint32_t getIndexCount() const { return mIndexCount; }
    const std::vector<uint16_t>& getIndices() const { return mIndices; }
    const std::vector<Vec3>& getPoints() const { return mPoints; }
    const Vec3& getHead() const { return mHead; }
    const Vec3& getVelocity() const { return mVelocity; }
    // The heads the last update's sub-steps set, newest last.
    const std::vector<Vec3>& getLastHeads() const { return mLastHeads; }

private:
    void updateTrail();
    Color layerColor(const uint32_t (&pair)[2], uint32_t k, uint32_t visible, bool head) const;
    // The centre and edge colours of the visible points, made again only when the visible count,
    // the phase rate, the hue shift or the record's colours change: the points move every
    // frame, their colours seldom.
    void refreshPointColors(uint32_t visible) const;

    const EFT_ZANBBD_T* mpParam;
    uint8_t mLocus;
    uint8_t mSegment;
    uint32_t mPointCount = 0;
    uint32_t mVertexCount = 0;
    uint32_t mIndexCount = 0;
    bool mbCap = false;
    std::vector<Vec3> mPoints;
    Vec3 mHead;
    Vec3 mPrevHead;
    Vec3 mHead2;  // the head before the previous one
    Vec3 mVelocity;
    std::vector<uint16_t> mIndices;
    std::vector<Vec3> mLastHeads;
    // Made on the main thread at the first draw.
    std::shared_ptr<Zarnik::CImmutableBuffer> mIndexBuffer;
    // Centre and edge colour per visible point, and what they were made from.
    mutable std::vector<Color> mPointColors;
    mutable uint32_t mColorsVisible = 0;
    mutable float mColorsRate = 0.0f;
    mutable int32_t mColorsHue = 0;
    mutable uint32_t mColorsFrom[4] = {};
};

}  // namespace Vx
