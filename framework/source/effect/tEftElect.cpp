/*
 * Grows random lightning bolts and draws them as indexed ribbons. The element creates its bolts
 * once, in its constructor, and each emission takes free ones through the base class's spawnOne.
 * Spawning lays out a bolt's points and makes its branches, which the root then owns, updates and
 * drops. At draw time the live bolts are gathered under the element's lock, written as ribbons
 * into transient vertices and drawn in batches. Branches are placed in their root's space, so a
 * root that moves carries them along.
 */
#include "effect/tEftElect.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/ScalarMath.h"
#include "math/cEasing.h"
#include "system/cPerformanceCounterBase.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"

namespace Vx {

namespace {

using namespace nEftTrail;

// Colours run over a bolt's life on this curve.
constexpr uint8_t kColorCurve = 2;
constexpr uint8_t kColorPower = 95;

}  // namespace

// ---- bolt

cEftElectPrim::~cEftElectPrim() = default;

const EFT_ELECT_T& cEftElectPrim::param() const {
    // The cast holds because bolts are bound only by tEftElect's constructor, and branches take
    // over their root's element.
    return *static_cast<tEftElect*>(mpElement)->getElectParam();
}

// Called by cEftPrimBase::spawn before it resets the texture animators, which take the mLength
// summed here.
void cEftElectPrim::initLife() {
    const EFT_ELECT_T& p = param();
    mBeginLength = static_cast<int16_t>(randomInt(p.mFadeInRange[0], p.mFadeInRange[1]));
    mLoopLength = static_cast<int16_t>(randomInt(p.mLifeRange[0], p.mLifeRange[1]));
    mFadeLength = static_cast<int16_t>(randomInt(p.mFadeOutRange[0], p.mFadeOutRange[1]));
    mLength = static_cast<int16_t>(mBeginLength + mLoopLength + mFadeLength);
}

bool cEftElectPrim::turnsAt(uint32_t n) {
    // int(n / 15 / 0.15) is int(4n / 9), in integers so that n = 9 lands exactly on 4.
    return n == 0 || (4 * n) / 9 > (4 * (n - 1)) / 9;
}

// b tilts the direction away from +Z and a swings the tilt around that axis. The result has unit
// length whatever the angles, so a turn never changes the length of a step. A roll of 0 gives +Z
// itself.
Vec3 cEftElectPrim::randomTurn() const {
    const float roll = param().mRoll;
    const float a = randomFloat(-roll, roll) * kDegToRad;
    const float b = randomFloat(-roll, roll) * kDegToRad;
    return {std::sin(a) * std::sin(b), -std::cos(a) * std::sin(b), std::cos(b)};
}

bool cEftElectPrim::spawn(cEftInsBase* instance) {
    if (!cEftPrimBase::spawn(instance)) return false;
    const EFT_ELECT_T& p = param();
    const float s = scaleOf(mpElement->getGroup());
    mBranches.clear();
    mWidthRoot = randomFloat(p.mWidthR[0], p.mWidthR[1]);
    mWidthTip = randomFloat(p.mWidthT[0], p.mWidthT[1]);
    mRootColor = Color(0xFFFFFFFFu);
    mTipColor = Color(0xFFFFFFFFu);
    // Only a root starts from the instance's matrix; a branch had its frame set by the root before
    // this call. Pitch and yaw are kept so that update can tilt an attached root the same way each
    // frame.
    if (isRoot()) {
        mFrame = instance->mMatrix;
        const float deg = static_cast<float>(p.mDeg);
        mPitch = randomFloat(-deg, deg);
        mYaw = randomFloat(-deg, deg);
        mFrame.rotatePitchYaw(Vec3(mPitch, mYaw, 0.0f));
    }
    mStartOffset = Vec3();
    // The bolt starts on a circle of this radius in its frame's XY plane, not at a random place
    // inside it.
    if (p.mRadius >= kTiny) {
        const float theta = randomFloat(0.0f, kTwoPi);
        mStartOffset = Vec3(std::sin(theta) * p.mRadius * s, std::cos(theta) * p.mRadius * s, 0.0f);
    }
    // Values of 16 and above match no point in the loop below, and equal values give a single
    // branch, so a root gets between zero and three branches.
    for (int32_t& point : mBranchPoints) point = randomInt(1, 24);
    // A branch gets only the share of the length that remains past its branch point: from point 9,
    // mBranchPos is 0.6 and 40% is left. For a root mBranchPos is 0.
    const float length = randomFloat(p.mDistGoal[0], p.mDistGoal[1]) * s * (1.0f - mBranchPos);
    const float step = length / static_cast<float>(kPoints);
    Vec3 position;
    Vec3 direction(0.0f, 0.0f, 1.0f);
    for (uint32_t n = 0; n < kPoints; ++n) {
        if (turnsAt(n)) direction = randomTurn();
        // The point is stored before the step, so point 0 sits at the origin and the last one lies
        // 15 steps, not 16, along the path.
        mPoints[n] = position;
        position += direction * step;
    }
    if (isRoot()) {
        for (uint32_t n = 1; n < kPoints; ++n) {
            if (std::find(std::begin(mBranchPoints), std::end(mBranchPoints), static_cast<int32_t>(n)) ==
                std::end(mBranchPoints)) {
                continue;
            }
            auto branch = std::make_unique<cEftElectPrim>(mIndex);
            branch->bind(mpElement);
            // Parent, position and frame must be set before spawn. Without a parent the branch
            // would count as a root, take the instance's matrix and grow branches of its own.
            branch->mpParent = this;
            branch->mBranchPos = static_cast<float>(n) / 15.0f;
            branch->mFrame = Matrix::fromDirection(AxisZ, randomTurn());
            // The root's start offset is added at draw time and is not part of mPoints, so it has
            // to go into the branch's origin here.
            const Vec3 at = mPoints[n] + mStartOffset;
            branch->mFrame.r3 = Vec4(at.x, at.y, at.z, 1.0f);
            branch->spawn(instance);
            mBranches.push_back(std::move(branch));
        }
    }
    return true;
}

void cEftElectPrim::update() {
    if (!isAlive()) return;
    const EFT_ELECT_T& p = param();
    if (isRoot() && mpIns && mpIns->isAttached()) {
        mFrame = mpIns->mMatrix;
        mFrame.rotatePitchYaw(Vec3(mPitch, mYaw, 0.0f));
    }
    // The colours use the total time as it stood before this frame's step, because the base update
    // that advances it runs further down.
    const float t = cEasing<float>::calcValue(static_cast<float>(mLength), mTotalTime, kColorCurve,
                                              decodeCurveParam(kColorPower, kColorCurve), 0.0f, 1.0f);
    lerpColor(Color(p.mRgbaR[0]), mRootColor, Color(p.mRgbaR[1]), t);
    lerpColor(Color(p.mRgbaT[0]), mTipColor, Color(p.mRgbaT[1]), t);
    // A branch starts in the colour its root's gradient has at the branch point, then runs to the
    // same tip colour.
    if (!isRoot()) mRootColor = mixColor(mRootColor, mTipColor, mBranchPos);
    cEftPrimBase::update();
    for (auto& branch : mBranches) branch->update();
    std::erase_if(mBranches, [](const std::unique_ptr<cEftElectPrim>& b) { return !b->isAlive(); });
}

Matrix cEftElectPrim::drawFrame() const {
    // One multiplication is enough, because only roots make branches and a parent is therefore
    // always a root.
    return mpParent ? mFrame * mpParent->mFrame : mFrame;
}

Vec3 cEftElectPrim::worldPoint(uint32_t i) const {
    const Vec3 local = isRoot() ? mPoints[i] + mStartOffset : mPoints[i];
    return Vec3::transform(local, drawFrame());
}

bool cEftElectPrim::writeRibbon(VTX_PCT_T* out, const VIEW_T& view, int32_t hueOffset) const {
    if (!isAlive()) return false;
    const EFT_ELECT_T& p = param();
    const Matrix frame = drawFrame();
    Vec3 world[kPoints];
    for (uint32_t i = 0; i < kPoints; ++i) {
        world[i] = Vec3::transform(isRoot() ? mPoints[i] + mStartOffset : mPoints[i], frame);
    }
    const float rootAlpha = std::clamp(static_cast<float>(mRootColor.a()) * mPhaseRate, 0.0f, 255.0f);
    const float tipAlpha = std::clamp(static_cast<float>(mTipColor.a()) * mPhaseRate, 0.0f, 255.0f);
    const float sizeU = p.mTexBase.mSize[0];
    const float sizeV = p.mTexBase.mSize[1];
    const float offsetV = mTexAnim[0].mUv[1];
    float u = mTexAnim[0].mUv[0];
    Vec3 side;
    for (uint32_t i = 0; i < kPoints; ++i) {
        const float s = static_cast<float>(i) / 16.0f;
        // Points 0 and 1 both take the first segment's direction; every later point takes the
        // segment that leads to it.
        const Vec3 d = i == 0 ? world[0] - world[1] : world[i - 1] - world[i];
        sideOf(d, view.mDirection, mWidthRoot + std::clamp(s, 0.0f, 1.0f) * (mWidthTip - mWidthRoot), side);
        Color c = mixColor(mRootColor, mTipColor, s);
        const float alpha = rootAlpha + (tipAlpha - rootAlpha) * s;
        // The root's first pair of vertices is fully transparent, so the bolt fades in from its
        // origin. A branch keeps its alpha there, as it begins on its root.
        c.setA(isRoot() && i == 0 ? 0 : static_cast<uint8_t>(alpha));
        if (hueOffset != 0) c = shiftHue(c, hueOffset);
        // The coordinate grows with the distance in world space, so the texture keeps its density
        // round bends. At a sizeU of 1, a segment 100 units long advances it by 1.
        if (i > 0) u += Vec3::distance(world[i], world[i - 1]) * sizeU * 0.01f;
        VTX_PCT_T& plus = out[2 * i];
        VTX_PCT_T& minus = out[2 * i + 1];
        writePosColor(plus.mPos, plus.mColor, world[i] + side, c);
        writePosColor(minus.mPos, minus.mColor, world[i] - side, c);
        plus.mUv[0] = minus.mUv[0] = u;
        plus.mUv[1] = sizeV + offsetV;
        minus.mUv[1] = offsetV;
    }
    return true;
}

// ---- element

tEftElect::tEftElect(const EFT_ELECT_T* param, cEftGroup* group)
    : tEftEmitBase(param, group), mpParam(param) {
    const uint32_t count = param->mPrimNum > 0 ? static_cast<uint32_t>(param->mPrimNum) : 0;
    mPrims.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // A bolt's index equals its place in mPrims. getPrim depends on this when spawnOne passes
        // it an index from the free ring.
        mPrims.push_back(std::make_unique<cEftElectPrim>(static_cast<uint16_t>(i)));
        mPrims.back()->bind(this);
    }
    mVertexBudget = count * 4 * cEftElectPrim::kVertices;
}

tEftElect::~tEftElect() = default;

int32_t tEftElect::getMaxDuration() const {
    const EFT_ELECT_T& p = *mpParam;
    if (p.mGenLife < 0) return -1;
    // The larger end is looked up because a range may be given in either order. A generation life
    // of 30 with ranges 2-4, 10-20 and 5-8 gives 62.
    auto most = [](const int16_t(&range)[2]) { return static_cast<int32_t>(std::max(range[0], range[1])); };
    return p.mGenLife + most(p.mFadeInRange) + most(p.mLifeRange) + most(p.mFadeOutRange);
}

bool tEftElect::emitGeneration(cEftInsBase* instance) {
    if (!tEftEmitBase::emitGeneration(instance)) return false;
    // When the free bolts run out the rest of the generation is dropped, not postponed.
    for (uint32_t i = 0; i < mpParam->mGenNum && mFreeCount > 0; ++i) spawnOne(instance);
    return true;
}

cEftPrimBase* tEftElect::getPrim(uint16_t index) {
    return index < mPrims.size() ? mPrims[index].get() : nullptr;
}

void tEftElect::collectBolts(std::vector<const cEftElectPrim*>& out) const {
    out.clear();
    for (const auto& prim : mPrims) {
        // Skipping a dead root also skips its branches, even those with life left: they are
        // neither updated nor drawn without it.
        if (!prim->isAlive()) continue;
        out.push_back(prim.get());
        for (const auto& branch : prim->mBranches) {
            if (branch->isAlive()) out.push_back(branch.get());
        }
    }
}

void tEftElect::drawBody() {
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);
    mDrawnBolts = 0;
    mDrawCalls = 0;
    const sEffect* effect = sEffect::get();
    if (!effect || !effect->getElectIndexBuffer()) return;
    // Held to the end of the draw, since mDrawBolts holds bare pointers to bolts that an update
    // could change and to branches it could delete.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    collectBolts(mDrawBolts);
    if (mDrawBolts.empty()) return;
    // Bolts draw no mask or flow layer: their vertices carry one coordinate.
    mpTexMask = nullptr;
    mpTexFlow = nullptr;
    setBillboardParams(false);
    const VIEW_T view = VIEW_T::current();
    const int32_t hue = hueOf(getGroup());
    const uint32_t total = static_cast<uint32_t>(mDrawBolts.size());
    // The shared index buffer covers 64 bolts: more draw in batches, each from its own vertices.
    for (uint32_t first = 0; first < total; first += sEffect::kElectBolts) {
        // With 64 bolts to a batch, 150 bolts go out as 64, 64 and 22.
        const uint32_t count = std::min(total - first, sEffect::kElectBolts);
        auto* vertices =
            static_cast<VTX_PCT_T*>(Zarnik::allocVertices(kFormatTex, count * cEftElectPrim::kVertices));
        uint32_t written = 0;
        for (uint32_t k = 0; k < count; ++k) {
            // The target advances by bolts written, not by k, so a refused bolt leaves no gap and
            // the index count below matches the vertices.
            if (mDrawBolts[first + k]->writeRibbon(vertices + written * cEftElectPrim::kVertices, view,
                                                   hue)) {
                ++written;
            }
        }
        // Unmapped even when no ribbon was written, which is why this stands before the continue.
        if (Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX))
            ring->unmap();
        if (written == 0) continue;
        Zarnik::bindIndexBuffer(effect->getElectIndexBuffer().get(), 0, false);
        Zarnik::drawIndexed(written * cEftElectPrim::kTriangles * 3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
        mDrawnBolts += written;
        ++mDrawCalls;
    }
}

}  // namespace Vx
