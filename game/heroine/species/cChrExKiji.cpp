/*
 * Moves the bird by easing its position over a number of frames, and runs its wing sounds and
 * hover wobble. It can fly above its target, where findHoverTarget decides and flyOverTarget
 * starts the move, or to a free point: choosePoint has to succeed first, since isPointAhead and
 * flyToPoint read the mPoint it stores. updateA only computes the wobble; applyHover adds it to
 * the position.
 */
#include "heroine/species/cChrExKiji.h"

#include <algorithm>
#include <cmath>

#include "character/cChrAi.h"
#include "character/cChrDatabase.h"
#include "character/cChrTarget.h"
#include "character/tCharacter.h"
#include "heroine/species/ChrExHelpers.h"
#include "model/cModel.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
// The flap's set-up once the wing exists.
constexpr float kFlapDistance = 800.0f;
constexpr float kFlapThreshold = 0.34906584f;
constexpr uint8_t kFlapEveryNth = 3;

// Without a database entry the height counts as 0, so points built from it lose that part of their
// rise.
float heightOf(const tCharacter& character) {
    return character.mDatabase ? static_cast<float>(character.mDatabase->mHeight) : 0.0f;
}
}  // namespace

cChrExKiji::cChrExKiji(tCharacter& owner) : iChrEx(owner) {
    mFlap.mFrameKey = static_cast<int32_t>(owner.getId());
}

cChrExKiji::~cChrExKiji() = default;

void cChrExKiji::updateA() {
    // The model is compared by address: a copy of its shared pointer every frame and bird would
    // cost two atomic counts.
    Vx::cModel* model = mOwner.mModel.get();
    // A model loaded anew has its own joints: the wing is looked up again.
    if (mFlap.mpModel != model) {
        // The old joint must not reach mFlap.update, so both pointers go before the new lookup. A
        // model without the wing joint leaves them null: the flap isn't updated and the search
        // runs again on the next call.
        mFlap.mpModel = nullptr;
        mFlap.mpJoint = nullptr;
    }
    if (!mFlap.mpJoint && model) {
        if (const Zarnik::JOINT_INSTANCE_T* joint = model->findJoint(kFlapJoint)) {
            mFlap.mpModel = model;
            mFlap.mpJoint = joint;
            mFlap.mIds.assign(std::begin(kFlapSounds), std::end(kFlapSounds));
            mFlap.mDistance = kFlapDistance;
            mFlap.mThreshold = kFlapThreshold;
            mFlap.mEveryNth = kFlapEveryNth;
        }
    }
    if (mFlap.mpJoint) mFlap.update(mOwner.getFrameDelta());
    mHover.update(mOwner);
}

cChrExKiji::HOVER_TARGET_T cChrExKiji::findHoverTarget() const {
    HOVER_TARGET_T none;
    tCharacter* target = mOwner.mTarget ? mOwner.mTarget->getCharacter() : nullptr;
    if (!target) return none;
    const Vx::Vec3& own = mOwner.getPosition();
    const Vx::Vec3& at = target->getPosition();
    const float dx = at.x - own.x;
    const float dz = at.z - own.z;
    if (std::sqrt(dx * dx + dz * dz) > kHoverReach || std::fabs(at.y - own.y) > kHoverReachUp) return none;
    const Vx::Vec3 point(at.x, at.y + heightOf(*target) + kHoverHeight, at.z);
    tBg::RAY_RESULT_T hit;
    if (chrEx_castRay(at, Vx::Vec3(0.0f, 1.0f, 0.0f), hit) &&
        point.y - heightOf(mOwner) * 0.5f > hit.mPosition.y)
        return none;
    return {target, point};
}

void cChrExKiji::easePositionTo(const Vx::Vec3& target, float frames) {
    Vx::cEasing<float>* const eases[3] = {&mOwner.getEasePosX(), &mOwner.getEasePosY(), &mOwner.getEasePosZ()};
    // The three axes share one duration and start from the current position, so they arrive
    // together.
    const Vx::Vec3& from = mOwner.getPosition();
    const float starts[3] = {from.x, from.y, from.z};
    const float ends[3] = {target.x, target.y, target.z};
    for (int axis = 0; axis < 3; ++axis)
        eases[axis]->play(Vx::iEasing::Normal, frames, Vx::iEasing::Parabolic, -1.0f, starts[axis],
                          ends[axis], false);
}

float cChrExKiji::flyOverTarget(int32_t minFrames, int32_t maxFrames) {
    const HOVER_TARGET_T hover = findHoverTarget();
    if (!hover.mpTarget) return 0.0f;
    const Vx::Vec3& own = mOwner.getPosition();
    const Vx::Vec3& at = hover.mpTarget->getPosition();
    const float dx = at.x - own.x;
    const float dz = at.z - own.z;
    // With 60 and 120 frames, a target 650 away gives t = 0.5 and 90 frames; within 300 it is 60,
    // and at the 1000 limit 120.
    const float t = std::clamp((std::sqrt(dx * dx + dz * dz) - kNearFlight) / kFlightSpan, 0.0f, 1.0f);
    const float duration = static_cast<float>(minFrames) + static_cast<float>(maxFrames - minFrames) * t;
    easePositionTo(hover.mPoint, duration);
    return duration;
}

bool cChrExKiji::choosePoint(uint8_t mode, float distance) {
    Vx::Vec3 point;
    if (mode == BASE_HOME) {
        if (!mOwner.mAi) return false;
        point = mOwner.mAi->mHome;
    } else if (mode == BASE_TARGET) {
        tCharacter* base = mOwner.mTarget ? mOwner.mTarget->getCharacter() : nullptr;
        // Without a current target the nearest one serves as the base.
        if (!base) base = mOwner.findNearestTarget(mOwner.mCenter, nullptr);
        if (!base) return false;
        point = base->mGroundPos;
        point.y += heightOf(*base) * 0.5f;
    } else {
        return false;
    }
    // The side is taken along the world's x axis, whichever way the bird faces.
    point.x += chrEx_randomInt(0, 99) < 50 ? -distance : distance;
    // The extra rise grows from 0 at a distance of 200 to 200 at 600: a distance of 400 adds 100.
    point.y += heightOf(mOwner) * 0.5f + std::clamp((distance - 200.0f) / 400.0f, 0.0f, 1.0f) * 200.0f;
    const float u = chrEx_randomFloat(-180.0f, 180.0f) * kDegreesToRadians;
    const float v = chrEx_randomFloat(0.0f, 90.0f) * kDegreesToRadians;
    const float w = chrEx_randomFloat(1.0f, 100.0f);
    // The spread shifts the point by at most 100 sideways or upward. As v stops at 90 degrees it
    // doesn't lower the point, and z remains that of the base.
    point.x += -std::cos(u) * std::sin(v) * w;
    point.y += std::cos(v) * w;
    tBg::RAY_RESULT_T hit;
    // mPoint is stored only after the way from the centre is found free, so a failed choice leaves
    // the earlier point in place.
    if (chrEx_castSegment(mOwner.mCenter, point, hit)) return false;
    mPoint = point;
    return true;
}

bool cChrExKiji::isPointAhead() const {
    const Vx::Vec3 d = mPoint - mOwner.mCenter;
    const Vx::Matrix& m = mOwner.mMatrix;
    // Only the sign matters, so d isn't normalised; a point exactly level with the bird's side
    // counts as ahead.
    return -(d.x * m.r2.x + d.y * m.r2.y + d.z * m.r2.z) >= 0.0f;
}

float cChrExKiji::flyToPoint() {
    const Vx::Vec3 d = mPoint - mOwner.mCenter;
    // At 600 units t is 0.5, which makes 120 frames.
    const float t = std::clamp((Vx::Vec3::length(d) - 200.0f) / 800.0f, 0.0f, 1.0f);
    const float duration = t * 120.0f + 60.0f;
    // d is measured from the centre but added to the position, because the eases drive the
    // position. The centre then lands on mPoint as long as its offset from the position stays the
    // same.
    easePositionTo(mOwner.getPosition() + d, duration);
    return duration;
}
