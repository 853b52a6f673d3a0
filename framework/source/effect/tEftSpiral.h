#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EFT_SPIRAL_T.h"
#include "effect/EftTrailSupport.h"
#include "effect/tEftEmitBase.h"
#include "math/Matrix.h"
#include "math/cEasing.h"

namespace Vx {

class tEftSpiral;

// A spiral's emission instance: the rolling start angle (radians) that each emission moves on.
class cEftSpiralIns final : public cEftInsBase {
public:
    cEftSpiralIns(tEftEmitBase* element, cEftGroup* group, float roll)
        : cEftInsBase(element, group), mRoll(roll) {}
    float mRoll;
};

// One winding trail: a point circling its frame's z axis at an eased radius while it advances
// along it, its recent positions (and their axial offsets) kept in two rings.
class cEftSpiralPrim final : public cEftPrimBase {
public:
    explicit cEftSpiralPrim(uint16_t index) : mIndex(index) {}

    void initLife() override;
    // Also keeps the element's record.
    void bind(tEftEmitBase* element) override;
    bool spawn(cEftInsBase* instance) override;
    void update() override;
    uint16_t getIndex() const override { return mIndex; }

    // Trail point j in world space (spread from the axis by mCentri).
    Vec3 worldPoint(uint32_t j) const;
    // The length the trail has grown to, in points: max(0.00001, min(count - 1, mSegment x time - 1)).
    float visibleLength() const;
    // The half-width at trail parameter x (0 head, 1 tail).
    float halfWidthAt(float x) const;
    // The side vector of point j by mWidthType; zero where there is none.
    Vec3 sideAt(uint32_t j, float halfWidth, const Vec3& view) const;

    const EFT_SPIRAL_T* mpParam = nullptr;
    // Points drawn, at most the rings' count.
    uint8_t mPointCount = 0;
    nEftTrail::cTrailRing mPositions;
    nEftTrail::cTrailRing mOffsets;
    float mSpeed = 0.0f;
    float mAngle = 0.0f;
    float mAngularSpeed = 0.0f;
    cEasing<float> mRadius;
    cEasing<float> mWidthHead;
    cEasing<float> mWidthTail;
    Matrix mFrame;
    float mPitch = 0.0f;
    float mYaw = 0.0f;

private:
    uint16_t mIndex;
};

// Kind 5: trails winding around an axis, drawn as camera-facing or fixed ribbons, as lines, or
// through the directional distortion shader. All trails of the element go into one transient
// allocation and one draw.
class tEftSpiral final : public tEftEmitBase {
public:
    // The vertices of a ribbon draw by the textures.
    enum EVertexKind : uint8_t {
        VERTEX_PLAIN = 0,
        VERTEX_SCREEN = 1,
        VERTEX_TEX = 2,
        VERTEX_MASK = 3,
        VERTEX_DIST = 4
    };

    tEftSpiral(const EFT_SPIRAL_T* param, cEftGroup* group);
    ~tEftSpiral() override;

    uint8_t getKind() const override { return EFT_KIND_SPIRAL; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }
    const EFT_SPIRAL_T* getSpiralParam() const { return mpParam; }
    bool usesScreenCopy() const override { return isDistortion(); }
    int32_t getMaxDuration() const override;
    bool emitGeneration(cEftInsBase* instance) override;
    cEftPrimBase* getPrim(uint16_t index) override;
    cEftInsBase* createInstance(cEftGroup* group) override;
    void drawBody() override;

    // The most points a trail holds: the second mLocus value, at least 1.
    uint32_t getRingCount() const { return mRingCount; }
    // Room for every trail of the element, or for the given number of trails (a draw asks only
    // for the live ones).
    uint32_t getRibbonVertexBudget() const { return getRibbonVertexBudget(mPrimCount); }
    uint32_t getRibbonIndexBudget() const { return getRibbonIndexBudget(mPrimCount); }
    uint32_t getLineVertexBudget() const { return getLineVertexBudget(mPrimCount); }
    uint32_t getLineIndexBudget() const { return getLineIndexBudget(mPrimCount); }
    uint32_t getRibbonVertexBudget(uint32_t trails) const { return mRingCount * 3 * trails; }
    uint32_t getRibbonIndexBudget(uint32_t trails) const { return (mRingCount * 12 - 12) * trails; }
    uint32_t getLineVertexBudget(uint32_t trails) const { return mRingCount * trails; }
    uint32_t getLineIndexBudget(uint32_t trails) const { return (mRingCount * 2 - 2) * trails; }
    // mFlag bit 8 with a named base texture.
    bool isDistortion() const;
    // Lines are drawn when both end widths are zero or mFlag bit 2 asks for them.
    bool drawsLines() const;
    bool drawsRibbons() const;
    // The ribbon vertices the record's textures ask for.
    EVertexKind ribbonKind() const;
    static uint32_t vertexStride(EVertexKind kind);

    // Every live trail's line vertices (format 4, the centre colours); returns the count.
    uint32_t writeLineVertices(nEftTrail::VTX_PC_T* out) const;
    // Three vertices per point (centre, + side, - side) of every live trail; returns the count.
    uint32_t writeRibbonVertices(void* out, EVertexKind kind, const nEftTrail::VIEW_T& view) const;
    // Twelve indices per ribbon segment or two per line segment, 16- or 32-bit; returns the count.
    uint32_t writeIndices(void* out, bool lines, bool wide) const;
    // What the element's budget of vertices asks of the index width: past 65,536 it is 32-bit.
    static bool needsWideIndices(uint32_t vertexBudget) { return vertexBudget > 65536; }

private:
    const EFT_SPIRAL_T* mpParam;
    std::vector<std::unique_ptr<cEftSpiralPrim>> mPrims;
    uint32_t mPrimCount;
    uint32_t mRingCount;
    bool mbOverDrawLimitWarned = false;
};

}  // namespace Vx
