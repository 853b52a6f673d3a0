/*
 * Places a camera above the world map that follows the screen's cursor and looks down at an angle
 * set by zoom and map zone. compute eases the look-at point, derives the angle from mZoom and
 * kSteepZones, sets the eye from both and lifts it clear of the ground. Without a world-map screen
 * the last view stays.
 */
#include "camera/cCameraComponentWorldMap.h"

#include <algorithm>
#include <cmath>

#include "flow/getGroundPoint.h"
#include "flow/sAction.h"
#include "flow/tScriptCmdWorldMap.h"

namespace {

constexpr float kDegree = 0.017453292f;

}  // namespace

cCameraComponentWorldMap::cCameraComponentWorldMap(tGameCamera* owner, const std::string& name,
                                                   const iCameraComponentData* block)
    : iCameraComponent(owner, name) {
    if (const iCameraComponentData* data = acceptBlock(block, iCameraComponentData::KIND_WORLD_MAP))
        mData = static_cast<const cCameraComponentWorldMapData&>(*data);
    mZoom.setValue(mData.mZoomLength);
}

void cCameraComponentWorldMap::reset() {
    // Must precede compute, which reads mZoom.mCurrent as the eye's distance.
    mZoom.setValue(mData.mZoomLength);
    compute(1.0f);
    mFov = mData.mFov;
}

void cCameraComponentWorldMap::update() {
    const float delta = getDelta();
    if (mWeight >= kMinWeight) compute(kRate * delta);
    // Stepped after compute, so a frame's view uses the length reached in the frame before.
    mZoom.update(delta);
    mPrevWeight = mWeight;
}

void cCameraComponentWorldMap::compute(float rate) {
    if (mPrevWeight < kMinWeight) rate = 1.0f;
    const sAction* action = sAction::getAction();
    const tScriptCmdWorldMap* screen = action ? action->getWorldMapTask() : nullptr;
    if (!screen) return;
    mLookAt += (screen->mCursor - mLookAt) * rate;

    const float flattest = mData.mLookAngle.mMax;
    float steep = 0.0f;
    float nearest = 0.0f;
    bool inZone = false;
    // The nearest zone wins; on a tie the later one.
    for (const STEEP_ZONE_T& zone : kSteepZones) {
        const float distance = std::hypot(mLookAt.x - zone.mX, mLookAt.z - zone.mZ);
        if (!(distance <= zone.mRadius)) continue;
        // The two zones' centres are about 1211 apart and their radii add up to 650, so this
        // choice matters only if zones that overlap are added.
        if (inZone && distance > nearest) continue;
        inZone = true;
        nearest = distance;
        // Halfway out of the first zone, at 200 of 400, the angle is midway between 65 and
        // mLookAngle.mMax.
        steep = distance / zone.mRadius * (flattest - zone.mAngle) + zone.mAngle;
    }

    const float length = mZoom.mCurrent;
    // A block without a zoom length is always fully zoomed out.
    const float share =
        mData.mZoomLength < 1e-5f ? 1.0f : std::clamp(length / mData.mZoomLength, 0.0f, 1.0f);
    const float byZoom = mData.mLookAngle.mMin + (flattest - mData.mLookAngle.mMin) * share;
    // A larger angle puts the eye higher, so max picks the steeper view; outside the zones steep
    // is 0 and the zoom decides.
    const float angle = std::max(steep, byZoom) * kDegree;
    mEye = mLookAt + Vx::Vec3(0.0f, std::sin(angle), -std::cos(angle)) * length;

    bool hit = false;
    const Vx::Vec3 ground = getGroundPoint(mEye, &hit);
    // Raising the eye leaves the look-at point in place, so the view gets steeper over high
    // ground.
    if (hit) mEye.y = std::max(mEye.y, ground.y + kGroundClearance);
}
