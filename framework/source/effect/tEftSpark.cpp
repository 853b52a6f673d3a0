/*
 * Simulates sparks and draws an element's live ones together as lines or ribbons. The element
 * builds its pool of sparks once, and a generation takes free ones from it. A spawned spark gets a
 * random launch, lengths, widths and a trail; its updates add new heads to that trail and then
 * change the velocity for the next move. The draw holds the element's lock while it sizes the
 * transient buffers from the live count, then fills vertices and indices in two passes over the
 * same list, whose order and point counts must agree.
 */
#include "effect/tEftSpark.h"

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

}  // namespace

// ---- spark

const EFT_SPARK_T& cEftSparkPrim::param() const {
    // The cast relies on the spark being bound to a tEftSpark, which that element's constructor
    // does for its whole pool.
    return *static_cast<tEftSpark*>(mpElement)->getSparkParam();
}

// The lengths and their sum are narrowed to 16 bits, so the three together must stay within 32767.
// The sum is the time over which update() runs the colours.
void cEftSparkPrim::initLife() {
    const EFT_SPARK_T& p = param();
    mBeginLength = static_cast<int16_t>(randomInt(p.mFadeInRange[0], p.mFadeInRange[1]));
    mLoopLength = static_cast<int16_t>(randomInt(p.mLifeRange[0], p.mLifeRange[1]));
    mFadeLength = static_cast<int16_t>(randomInt(p.mFadeOutRange[0], p.mFadeOutRange[1]));
    mLength = static_cast<int16_t>(mBeginLength + mLoopLength + mFadeLength);
}

bool cEftSparkPrim::spawn(cEftInsBase* instance) {
    if (!cEftPrimBase::spawn(instance)) return false;
    const EFT_SPARK_T& p = param();
    const float s = scaleOf(mpElement->getGroup());
    const uint32_t ring = static_cast<tEftSpark*>(mpElement)->getRingCount();
    mTailColor = Color(0xFFFFFFFFu);
    mHeadColor = Color(0xFFFFFFFFu);
    // The angle c tilts the launch away from the emission axis and a turns it around that axis. At
    // c = 0 the spark flies along local +Z, at 90 degrees straight outwards. The ring position
    // below uses the same a, so a tilted spark leaves from its own side of the ring.
    const float c = randomFloat(p.mDeg[0], p.mDeg[1]) * kDegToRad;
    const float a = randomFloat(0.0f, 360.0f) * kDegToRad;
    const Matrix& m = instance->mMatrix;
    const Vec3 launch =
        Vec3::transformNormal(Vec3(std::sin(a) * std::sin(c), -std::cos(a) * std::sin(c), std::cos(c)), m);
    mAccel = launch * (p.mAccel * s);
    mVelocity = launch * (randomFloat(p.mSpd[0], p.mSpd[1]) * s);
    mGravSpeed = p.mYSpd * s;
    mWidthHead = randomFloat(p.mWidthR[0], p.mWidthR[1]);
    mWidthTail = randomFloat(p.mWidthT[0], p.mWidthT[1]);
    // Clamped to what the ring and budgets hold, whatever the order of the two values.
    mPointCount = static_cast<uint8_t>(
        std::clamp<int32_t>(randomInt(p.mLocus[0], p.mLocus[1]), 0, static_cast<int32_t>(ring)));
    // Sparks are reused from the pool, so the ring is made at the first spawn and kept for later
    // ones.
    if (!mTrail.isMade()) mTrail.make(ring);
    const Vec3 onRing =
        Vec3::transformNormal(Vec3(p.mRadius * std::sin(a), -p.mRadius * std::cos(a), 0.0f), m) * s;
    mTrail.at(0) = instance->getPosition() + onRing;
    mTrail.collapse(mPointCount);
    // Type 1 mirrors the launch about the axis; every other type pulls along world up.
    if (p.mGravType == 1) {
        // The part across the axis is the launch's negated and the part along it is the same, so
        // this pull bends the spark back towards the axis.
        mGravDir = Vec3::transformNormal(
            Vec3(-std::sin(c) * std::sin(a), std::sin(c) * std::cos(a), std::cos(c)), m);
    } else {
        mGravDir = Vec3(0.0f, 1.0f, 0.0f);
    }
    return true;
}

// The move uses the velocity left by the previous update; acceleration and gravity are added
// afterwards and act from the next move on. The base update comes last, after the colours and the
// frame count have been worked out from the current clock.
void cEftSparkPrim::update() {
    if (!isAlive()) return;
    const EFT_SPARK_T& p = param();
    const float d = mpElement->getFrameDelta();
    const float t = cEasing<float>::calcValue(static_cast<float>(mLength), mTotalTime, iEasing::Linear,
                                              decodeCurveParam(1, iEasing::Linear), 0.0f, 1.0f);
    lerpColor(Color(p.mRgbaR[0]), mTailColor, Color(p.mRgbaR[1]), t);
    lerpColor(Color(p.mRgbaT[0]), mHeadColor, Color(p.mRgbaT[1]), t);
    // One trail point for each whole frame the spark's clock crosses, spread along the move.
    const int32_t crossed = static_cast<int32_t>(mTotalTime + d) - static_cast<int32_t>(mTotalTime);
    if (crossed > 0) {
        // Splits the move evenly: at clock 2.0 a delta of 2.5 crosses 2 frames, so two points are
        // added, 1.25 times the velocity apart, and the head travels the full 2.5.
        const Vec3 step = mVelocity * (d / static_cast<float>(crossed));
        for (int32_t k = 0; k < crossed; ++k) {
            // Copied before stepBack(), because at(0) means the new head's slot afterwards.
            const Vec3 newest = mTrail.at(0);
            mTrail.stepBack();
            mTrail.at(0) = newest + step;
        }
    }
    const sEffect* effect = sEffect::get();
    if (effect && effect->addParticleForce && mpElement->getBaseParam()->mFieldRate != 0.0f) {
        Vec3 shift;
        effect->addParticleForce(shift, mpElement, mTotalTime);
        // The force shifts the drawn trail as a whole, not just its head, so the trail drifts
        // without being bent by it.
        for (uint32_t j = 0; j < mPointCount; ++j) mTrail.at(j) += shift;
    }
    mVelocity += mAccel * d;
    // Uses the gravity speed from before the increase below, so the first update pulls with the
    // record's mYSpd times the scale.
    mVelocity += mGravDir * (mGravSpeed * d);
    mGravSpeed += p.mGrav;
    cEftPrimBase::update();
}

float cEftSparkPrim::halfWidthAt(uint32_t j) const {
    const float count = static_cast<float>(std::max<uint32_t>(mPointCount, 1));
    if ((param().mFlag & EFT_SPARK_F_TENT_WIDTH) != 0) {
        // With 10 points, j = 2 gives f = 0.4 and g = 40, j = 5 gives g = 100, and j = 8 gives f =
        // 1.6 and again g = 40. The width thus starts at mWidthHead, reaches mWidthTail in the
        // middle and turns back.
        const float f = 2.0f * static_cast<float>(j) / count;
        const float g = (f > 1.0f ? 2.0f - f : f) * 100.0f;
        return cEasing<float>::calcValue(100.0f, g, iEasing::Parabolic, -1.0f, mWidthHead, mWidthTail);
    }
    // Divides by the count and not by the last index, so the final point stops short of
    // mWidthTail: with 10 points it is 0.9 of the way there.
    return mWidthHead + (mWidthTail - mWidthHead) * std::clamp(static_cast<float>(j) / count, 0.0f, 1.0f);
}

// ---- element

tEftSpark::tEftSpark(const EFT_SPARK_T* param, cEftGroup* group)
    : tEftEmitBase(param, group),
      mpParam(param),
      mPrimCount(param->mPrimNum > 0 ? static_cast<uint32_t>(param->mPrimNum) : 0),
      mRingCount(std::max<uint32_t>(param->mLocus[1], 1)) {
    mPrims.reserve(mPrimCount);
    // The index given to a spark is its place in the pool, which getPrim() looks up.
    for (uint32_t i = 0; i < mPrimCount; ++i) {
        mPrims.push_back(std::make_unique<cEftSparkPrim>(static_cast<uint16_t>(i)));
        mPrims.back()->bind(this);
    }
}

tEftSpark::~tEftSpark() = default;

// Adds the longest possible spark to the generator's life, or returns -1 for an endless generator.
// A life of 60 with ranges 2-5, 20-30 and 10-8 gives 60 + 5 + 30 + 10 = 105; taking the larger
// value makes the order within a range irrelevant.
int32_t tEftSpark::getMaxDuration() const {
    const EFT_SPARK_T& p = *mpParam;
    if (p.mGenLife < 0) return -1;
    auto most = [](const int16_t(&range)[2]) { return static_cast<int32_t>(std::max(range[0], range[1])); };
    return p.mGenLife + most(p.mFadeInRange) + most(p.mLifeRange) + most(p.mFadeOutRange);
}

bool tEftSpark::emitGeneration(cEftInsBase* instance) {
    if (!tEftEmitBase::emitGeneration(instance)) return false;
    // When the pool runs out, the rest of the generation is dropped and the call still succeeds.
    for (uint32_t i = 0; i < mpParam->mGenNum && mFreeCount > 0; ++i) spawnOne(instance);
    return true;
}

cEftPrimBase* tEftSpark::getPrim(uint16_t index) {
    return index < mPrims.size() ? mPrims[index].get() : nullptr;
}

bool tEftSpark::isLineSpark() const {
    return std::fabs(mpParam->mWidthT[1]) + std::fabs(mpParam->mWidthR[1]) < kTiny;
}

// Has to agree with drawsRibbons(), which sizes the buffers: only VERTEX_LINE writes one vertex
// per point. The order of the values counts too, since drawBody() takes kinds up to VERTEX_PLAIN
// as having no texture coordinate.
tEftSpark::EVertexKind tEftSpark::vertexKind() const {
    const uint32_t base = mpParam->mTexBase.mHash;
    if (base == 0) return isLineSpark() ? VERTEX_LINE : VERTEX_PLAIN;
    return base <= 2 ? VERTEX_SCREEN : VERTEX_TEX;
}

uint32_t tEftSpark::getVertexBudget(uint32_t sparks) const {
    return (drawsRibbons() ? 2 * mRingCount : mRingCount) * sparks;
}

// A ring of 8 points has 7 gaps: 14 indices as lines, 42 as ribbons with two triangles a gap. A
// ring of 1 has none, which drawBody() uses to leave early.
uint32_t tEftSpark::getIndexBudget(uint32_t sparks) const {
    return (drawsRibbons() ? 3 : 1) * (2 * mRingCount - 2) * sparks;
}

uint32_t tEftSpark::writeVertices(void* out, EVertexKind kind, const VIEW_T& view) const {
    const EFT_SPARK_T& p = *mpParam;
    const int32_t hue = hueOf(getGroup());
    const bool evenU = (p.mFlag & EFT_SPARK_F_EVEN_U) != 0;
    uint32_t written = 0;
    for (const cEftPrimBase* base : mLive) {
        const auto* prim = static_cast<const cEftSparkPrim*>(base);
        const uint32_t count = prim->mPointCount;
        const Color head = drawColor(prim->mHeadColor, hue, prim->mPhaseRate);
        const Color tail = drawColor(prim->mTailColor, hue, prim->mPhaseRate);
        // A young spark has not yet filled its trail, so the even step is spread over its age: at
        // time 4 with 10 points it is 0.25, and later it settles at 0.1.
        const float span = std::min(prim->mTotalTime, static_cast<float>(count));
        const float evenStep = span >= kTiny ? 1.0f / span : 0.0f;
        float u = prim->mTexAnim[0].mUv[0];
        Vec3 side;
        for (uint32_t j = 0; j < count; ++j) {
            const Vec3& point = prim->mTrail.at(j);
            const Color c = mixColor(head, tail, static_cast<float>(j) / static_cast<float>(count));
            if (kind == VERTEX_LINE) {
                auto& v = static_cast<VTX_PC_T*>(out)[written++];
                writePosColor(v.mPos, v.mColor, point, c);
                continue;
            }
            // Both cases point towards the head, the first point borrowing the gap behind it, so
            // the two edges of the ribbon do not swap sides after the head.
            const Vec3 d = j == 0 ? prim->mTrail.at(0) - prim->mTrail.at(1) : prim->mTrail.at(j - 1) - point;
            sideOf(d, view.mDirection, prim->halfWidthAt(j), side);
            if (j > 0) {
                // Without the even option, u follows the length of the trail: 100 units of
                // distance advance it by one mSize[0].
                u += (evenU ? evenStep : Vec3::distance(point, prim->mTrail.at(j - 1)) * 0.01f) *
                     p.mTexBase.mSize[0];
            }
            // The +side vertex comes first and the -side one second; writeIndices() counts on this
            // pairing.
            const Vec3 ends[2] = {point + side, point - side};
            for (int n = 0; n < 2; ++n) {
                if (kind == VERTEX_PLAIN) {
                    auto& v = static_cast<VTX_PC_T*>(out)[written++];
                    writePosColor(v.mPos, v.mColor, ends[n], c);
                    continue;
                }
                auto& v = static_cast<VTX_PCT_T*>(out)[written++];
                writePosColor(v.mPos, v.mColor, ends[n], c);
                if (kind == VERTEX_SCREEN) {
                    const Vec2 screen = view.toScreen(ends[n]);
                    v.mUv[0] = screen.x;
                    v.mUv[1] = screen.y;
                } else {
                    v.mUv[0] = u;
                    v.mUv[1] = prim->mTexAnim[0].mUv[1] + (n == 0 ? p.mTexBase.mSize[1] : 0.0f);
                }
            }
        }
    }
    return written;
}

uint32_t tEftSpark::writeIndices(void* out, bool lines, bool wide) const {
    uint32_t written = 0;
    uint32_t first = 0;
    for (const cEftPrimBase* base : mLive) {
        const uint32_t count = static_cast<const cEftSparkPrim*>(base)->mPointCount;
        // Written as k + 1 < count because count - 1 would wrap round for an empty trail.
        for (uint32_t k = 0; k + 1 < count; ++k) {
            if (lines) {
                putIndex(out, written++, first + k, wide);
                putIndex(out, written++, first + k + 1, wide);
                continue;
            }
            // The first gap of a ribbon gives 0, 2, 1 and 1, 2, 3, the next 2, 4, 3 and 3, 4, 5,
            // so neighbouring gaps share their vertices.
            const uint32_t c = first + 2 * k;
            for (const uint32_t i : {c, c + 2, c + 1, c + 1, c + 2, c + 3}) putIndex(out, written++, i, wide);
        }
        // Advances by what writeVertices() wrote for this spark, even if it is too short for a
        // segment; otherwise later sparks would point at the wrong vertices.
        first += lines ? count : 2 * count;
    }
    return written;
}

void tEftSpark::drawBody() {
    sTask* tasks = sTask::get();
    std::optional<cScopedPerformance> timing;
    if (tasks && getList() < sTask::kListCount) timing.emplace(tasks->getTotInfo(getList()).mDraw);
    // Held to the end of the draw so that the live count, the budgets and both passes see the same
    // list.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const auto live = static_cast<uint32_t>(mLive.size());
    if (live == 0 || getIndexBudget(live) == 0) return;
    const uint32_t budget = getVertexBudget(live);
    if (!fitsDrawLimit(budget, "spark", mbOverDrawLimitWarned)) return;
    Zarnik::CTransientRing* vertexRing = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX);
    Zarnik::CTransientRing* indexRing = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_INDEX);
    if (!vertexRing || !indexRing) return;
    const EVertexKind kind = vertexKind();
    // Sparks draw no mask or flow layer: the vertices carry one coordinate at most.
    mpTexMask = nullptr;
    mpTexFlow = nullptr;
    setBillboardParams(kind <= VERTEX_PLAIN);
    void* vertices = Zarnik::allocVertices(kind <= VERTEX_PLAIN ? kFormatPlain : kFormatTex, budget);
    writeVertices(vertices, kind, VIEW_T::current());
    vertexRing->unmap();
    const bool lines = kind == VERTEX_LINE;
    // 16-bit indices reach 65535, so exactly 65536 vertices still fit them.
    const bool wide = budget > 65536;
    void* indices = Zarnik::allocIndices(getIndexBudget(live), wide);
    // The budget assumes full trails; the draw takes the count really written, which is smaller
    // when sparks have fewer points than the ring holds.
    const uint32_t count = writeIndices(indices, lines, wide);
    indexRing->unmap();
    if (count > 0)
        Zarnik::drawIndexed(count, lines ? Zarnik::TOPOLOGY_LINE_LIST : Zarnik::TOPOLOGY_TRIANGLE_LIST);
}

}  // namespace Vx
