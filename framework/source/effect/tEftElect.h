#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/EFT_ELECT_T.h"
#include "effect/EftTrailSupport.h"
#include "effect/tEftEmitBase.h"
#include "math/Color.h"
#include "math/Matrix.h"

namespace Vx {

class tEftElect;

// One lightning bolt: a polyline of 16 points grown from its frame, with up to three side
// branches (bolts of their own, made at the root's spawn and living inside it).
class cEftElectPrim final : public cEftPrimBase {
public:
    static constexpr uint32_t kPoints = 16;
    static constexpr uint32_t kVertices = 32;
    static constexpr uint32_t kTriangles = 30;

    explicit cEftElectPrim(uint16_t index) : mIndex(index) {}
    ~cEftElectPrim() override;

    void initLife() override;
    bool spawn(cEftInsBase* instance) override;
    void update() override;
    uint16_t getIndex() const override { return mIndex; }

    bool isRoot() const { return mpParent == nullptr; }
    // Point i in world space.
    Vec3 worldPoint(uint32_t i) const;
    // The frame the bolt's points are drawn through (a branch's combined with its root's).
    Matrix drawFrame() const;
    // The bolt's 32 ribbon vertices (two per point); false, writing nothing, while free or dead.
    bool writeRibbon(nEftTrail::VTX_PCT_T* out, const nEftTrail::VIEW_T& view, int32_t hueOffset) const;
    // Whether a direction change is drawn before point n: n = 0 and wherever int(n / 15 / 0.15)
    // grows (0, 3, 5, 7, 9, 12 and 14).
    static bool turnsAt(uint32_t n);

    Matrix mFrame;
    float mPitch = 0.0f;
    float mYaw = 0.0f;
    Vec3 mStartOffset;
    Vec3 mPoints[kPoints];
    float mWidthRoot = 0.0f;
    float mWidthTip = 0.0f;
    Color mRootColor{0xFFFFFFFFu};
    Color mTipColor{0xFFFFFFFFu};
    std::vector<std::unique_ptr<cEftElectPrim>> mBranches;
    cEftElectPrim* mpParent = nullptr;
    float mBranchPos = 0.0f;
    // The three branch points of the last spawn (1-24; only 1-15 branch).
    int32_t mBranchPoints[3] = {0, 0, 0};

private:
    const EFT_ELECT_T& param() const;
    Vec3 randomTurn() const;

    uint16_t mIndex;
};

// Kind 6: lightning. Each emission takes free bolts; every frame each bolt re-colours itself and
// follows its owner when bound; the bolts draw as camera-facing ribbons through the manager's
// shared bolt index buffer, at most 64 bolts a draw.
class tEftElect final : public tEftEmitBase {
public:
    tEftElect(const EFT_ELECT_T* param, cEftGroup* group);
    ~tEftElect() override;

    uint8_t getKind() const override { return EFT_KIND_ELECT; }
    const EFT_ELEMENT_T* getParam() const override { return mpParam; }
    const EFT_ELECT_T* getElectParam() const { return mpParam; }
    // -1 with a negative mGenLife, else mGenLife plus the largest fade-in, life and fade-out.
    int32_t getMaxDuration() const override;
    bool emitGeneration(cEftInsBase* instance) override;
    cEftPrimBase* getPrim(uint16_t index) override;
    void drawBody() override;

    // mPrimNum x 128: a bolt and three branches of 32 vertices per primitive.
    uint32_t getVertexBudget() const { return mVertexBudget; }
    // Live bolts in drawing order: each primitive, then its branches.
    void collectBolts(std::vector<const cEftElectPrim*>& out) const;
    // What the last drawBody drew: bolts and indexed draws (at most 64 bolts each).
    uint32_t getDrawnBolts() const { return mDrawnBolts; }
    uint32_t getDrawCalls() const { return mDrawCalls; }

private:
    const EFT_ELECT_T* mpParam;
    std::vector<std::unique_ptr<cEftElectPrim>> mPrims;
    uint32_t mVertexBudget;
    // Kept between frames, so a frame allocates nothing once it has grown.
    std::vector<const cEftElectPrim*> mDrawBolts;
    uint32_t mDrawnBolts = 0;
    uint32_t mDrawCalls = 0;
};

}  // namespace Vx
