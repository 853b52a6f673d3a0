#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EFT_SPARK_T.h"
#include "effect/EftTrailSupport.h"
#include "effect/tEftEmitBase.h"
#include "math/Color.h"

namespace Vx {

// One spark: launched from a ring around the emission axis inside a cone, it accelerates,
// falls under its own gravity and leaves a trail of its last positions (entry 0 the head).
class cEftSparkPrim final : public cEftPrimBase {
public:
    explicit cEftSparkPrim(uint16_t index) : mIndex(index) {}

    void initLife() override;
    bool spawn(cEftInsBase* instance) override;
    void update() override;
    uint16_t getIndex() const override { return mIndex; }

    // The half-width of point j: linear from the head, or a tent peaking mid-trail (mFlag bit 1).
    float halfWidthAt(uint32_t j) const;

    nEftTrail::cTrailRing mTrail;
    Vec3 mVelocity;
    Vec3 mAccel;
    Vec3 mGravDir;
    float mGravSpeed = 0.0f;
    float mWidthHead = 0.0f;
    float mWidthTail = 0.0f;
    Color mTailColor{0xFFFFFFFFu};
    Color mHeadColor{0xFFFFFFFFu};
    // Points drawn, at most the ring's count.
    uint8_t mPointCount = 0;

private:
    const EFT_SPARK_T& param() const;

    uint16_t mIndex;
};

// Kind 7: sparks thrown from a cone, drawn as a line list or as camera-facing ribbons, all of an
// element in one transient allocation and one draw.
class tEftSpark final : public tEftEmitBase {
public:
    enum EVertexKind : uint8_t { VERTEX_LINE = 0, VERTEX_PLAIN = 1, VERTEX_SCREEN = 2, VERTEX_TEX = 3 };

    tEftSpark(const EFT_SPARK_T* param, cEftGroup* group);
    ~tEftSpark() override;

    uint8_t getKind() const override { return EFT_KIND_SPARK; }
    bool getKindFlag() const override { return (mpParam->mFlag & EFT_SPARK_F_KIND_FLAG) != 0; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }
    const EFT_SPARK_T* getSparkParam() const { return mpParam; }
    int32_t getMaxDuration() const override;
    bool emitGeneration(cEftInsBase* instance) override;
    cEftPrimBase* getPrim(uint16_t index) override;
    void drawBody() override;

    // The most points a trail holds: the second mLocus value, at least 1.
    uint32_t getRingCount() const { return mRingCount; }
    // Zero width maxima.
    bool isLineSpark() const;
    // Lines only for an untextured line spark; every textured path draws ribbons.
    bool drawsRibbons() const { return !isLineSpark() || mpParam->mTexBase.mHash != 0; }
    EVertexKind vertexKind() const;
    // Room for every spark of the element, or for the given number of sparks (a draw asks only
    // for the live ones).
    uint32_t getVertexBudget() const { return getVertexBudget(mPrimCount); }
    uint32_t getIndexBudget() const { return getIndexBudget(mPrimCount); }
    uint32_t getVertexBudget(uint32_t sparks) const;
    uint32_t getIndexBudget(uint32_t sparks) const;

    // Every live spark's vertices (one per point for lines, two for ribbons); returns the count.
    uint32_t writeVertices(void* out, EVertexKind kind, const nEftTrail::VIEW_T& view) const;
    // Line-list or triangle-list indices, 16- or 32-bit; returns the count.
    uint32_t writeIndices(void* out, bool lines, bool wide) const;

private:
    const EFT_SPARK_T* mpParam;
    std::vector<std::unique_ptr<cEftSparkPrim>> mPrims;
    uint32_t mPrimCount;
    uint32_t mRingCount;
    bool mbOverDrawLimitWarned = false;
};

}  // namespace Vx
