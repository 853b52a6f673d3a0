/*
 * Implements a water surface that keeps its own record of disturbances beside the waves they
 * cause. Each disturbance is stored first and then passed on as a local hit, with a mutex guarding
 * the record so that threads can add while an owner reads or takes it. For drawing it hands out
 * the live height target, or a lazily made flat one until that exists.
 */
#include "particle/tWaterBump.h"

#include <mutex>

#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "graphics/sTexture.h"

namespace {

constexpr int32_t kHeightFamily = 2;  // four 16-bit floats
constexpr int32_t kLinearFilter = 7;
constexpr int32_t kClamp = 1;

}  // namespace

tWaterBump::tWaterBump(Vx::Task* owner, HitFilter filter) : iWater(owner, std::move(filter)) {
    mSegments = kSegments;
}

tWaterBump::tWaterBump(Vx::Task* parent) : tWaterBump(parent, [] { return true; }) {
    setPausable(true);
}

tWaterBump::tWaterBump(const iWater& source, HitFilter filter) : iWater(source, std::move(filter)) {}

tWaterBump::~tWaterBump() = default;

void tWaterBump::setEnvironmentTexture(const std::string& path) {
    mTextureIds[TEXTURE_ENV] = Vx::sTexture::nameToId(path);
}

void tWaterBump::setMaskTexture(const std::string& path) {
    mTextureIds[TEXTURE_MASK] = Vx::sTexture::nameToId(path);
}

void tWaterBump::addDisturbance(uint32_t kind, float a, float b, float c, uint8_t flag, float x, float z) {
    {
        std::lock_guard lock(mHitMutex);
        // Dropping the oldest first keeps the list at 1024 at most: a full list falls to 1023
        // before the new record goes in.
        if (mDisturbances.size() >= kMaxDisturbances) mDisturbances.erase(mDisturbances.begin());
        mDisturbances.push_back(DISTURBANCE_T{kind, {a, b, c}, flag, x, z});
    }
    // The hit takes the same lock, so it goes in after the record.
    EFFECT_HIT_T hit;
    hit.mKind = kind;
    hit.mSize = a;
    hit.mStrength = b;
    hit.mAngle = c;
    hit.mForce = flag;
    // The record keeps x and z as given, while the hit takes them doubled, so -0.5..0.5 becomes
    // -1..1 and 0.25 becomes 0.5. The lock is free between the two steps, so with several threads
    // the hits may arrive in another order than the records.
    receiveLocal(hit, x * 2.0f, z * 2.0f);
}

std::vector<tWaterBump::DISTURBANCE_T> tWaterBump::takeDisturbances() {
    std::lock_guard lock(mHitMutex);
    std::vector<DISTURBANCE_T> out;
    // Swapping with an empty vector empties the record in one step under the lock, so no
    // disturbance is returned twice or lost between copying and clearing.
    out.swap(mDisturbances);
    return out;
}

std::vector<tWaterBump::DISTURBANCE_T> tWaterBump::getDisturbances() const {
    std::lock_guard lock(mHitMutex);
    return mDisturbances;
}

Zarnik::CRenderTarget* tWaterBump::getCurrentHeightMap() {
    if (Zarnik::CRenderTarget* live = getDrawnHeightTarget()) return live;
    std::shared_ptr<Zarnik::CRenderTarget>& map = mFlatMap;
    if (!map) {
        if (!Zarnik::hasGpuContext()) return nullptr;
        map = Zarnik::createRenderTarget(kFlatMapSide, kFlatMapSide, kHeightFamily, kLinearFilter, kClamp,
                                         kClamp);
        // A failed creation leaves mFlatMap null, so the next call tries again.
        if (!map) return nullptr;
        // Flat water: height 0 everywhere; the renderer's targets are bound again afterwards.
        Zarnik::CRenderTarget* color = Zarnik::getCurrentState().colorTarget;
        // Both bound targets are read before the flat map is bound, as binding replaces them. The
        // caller may be in the middle of drawing to them.
        Zarnik::CDepthTarget* depth = Zarnik::getCurrentState().depthTarget;
        Zarnik::setRenderTarget(map.get(), nullptr);
        static constexpr float kFlat[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        Zarnik::clearRenderTarget(kFlat);
        Zarnik::setRenderTarget(color, depth);
    }
    return map.get();
}
