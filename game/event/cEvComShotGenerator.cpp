/*
 * Fires shots from an event object on a random frame schedule. Reading the JSON settings starts
 * the timer and draws the first interval; update then advances the timer, and on a due frame
 * checks the range, fires and draws the next interval. Firing finds the shot by name in the
 * stage's resource, gives it an owner, places it, may push its physics body, and records its id.
 * update prunes that id list, and the destructor uses it to take the remaining shots away.
 */
#include "event/cEvComShotGenerator.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "character/tCharacter.h"
#include "combat/cResourceShot.h"
#include "combat/cShotPhysics.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "event/cEventObject.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/cRandomPool.h"

namespace {

constexpr float kPi = 3.14159265358979f;

const char* rangeName(uint8_t range) {
    return range < cEvComShotGenerator::RANGE_COUNT ? cEvComShotGenerator::kRangeNames[range] : "";
}

}  // namespace

std::unique_ptr<iEventComponent> cEvComShotGenerator::make(cEventObject& object) {
    return std::make_unique<cEvComShotGenerator>(&object);
}

cEvComShotGenerator::cEvComShotGenerator(cEventObject* object) : iEventComponent(object) {}

// The shot list must stay empty here: with a copied one, both destructors would remove the same
// shots. With timer and interval 0 the copy is due on the step that leaves frame 0, unless
// settings are read into it first.
cEvComShotGenerator::cEvComShotGenerator(const cEvComShotGenerator& other)
    : iEventComponent(other),
      mResourceName(other.mResourceName),
      mPosition(other.mPosition),
      mAxis(other.mAxis),
      mAngleOffset(other.mAngleOffset),
      mPhysicsForce(other.mPhysicsForce),
      mIntervalRange(other.mIntervalRange),
      mBeginTime(other.mBeginTime),
      mActiveRange(other.mActiveRange),
      mShotOwLife(other.mShotOwLife),
      mRandom(other.mRandom) {}

cEvComShotGenerator::~cEvComShotGenerator() {
    killShots();
}

std::unique_ptr<iEventComponent> cEvComShotGenerator::clone() const {
    return std::unique_ptr<iEventComponent>(new cEvComShotGenerator(*this));
}

int32_t cEvComShotGenerator::randomInt(int32_t a, int32_t b) const {
    // Calling an empty std::function throws, so each of the three draws falls back to the Vx one
    // when no replacement is set.
    return mRandom.mInt ? mRandom.mInt(a, b) : Vx::randomInt(a, b);
}

float cEvComShotGenerator::randomFloat(float a, float b) const {
    return mRandom.mFloat ? mRandom.mFloat(a, b) : Vx::randomFloat(a, b);
}

Vx::Vec3 cEvComShotGenerator::randomDirection() const {
    return mRandom.mDirection ? mRandom.mDirection() : Vx::randomDirection();
}

void cEvComShotGenerator::update(float dt) {
    if (sShot* shots = sShot::get()) {
        // Drops the ids of shots that have ended, which keeps the list from growing.
        std::erase_if(mLiveShots, [shots](uint32_t id) { return shots->findById(id) == nullptr; });
    } else {
        mLiveShots.clear();
    }
    const float old = mTimer;
    mTimer = old + dt;
    const int32_t a = static_cast<int32_t>(old);
    const int32_t b = static_cast<int32_t>(mTimer);
    // Works on whole frames: with a dt of 0.5, going from 9.0 to 9.5 does nothing, and 9.5 to 10.0
    // tests frame 10 once.
    if (a >= b) return;
    // Due frames are multiples of the interval on the timer's own count, not frames since the last
    // shot: after firing at 10 with interval 5, a new interval of 7 is due at 14. Interval 0 is
    // due only on the step that leaves frame 0, and testing for it first avoids a modulo by zero.
    const bool due = mInterval == 0 ? a == 0 : b % mInterval == 0;
    if (!due) return;
    if (isInActiveRange()) fire();
    // Drawn even if the range check held the shot back, so a missed turn is not made up later.
    mInterval = static_cast<uint16_t>(randomInt(mIntervalRange.mMin, mIntervalRange.mMax));
}

Vx::Vec3 cEvComShotGenerator::getEventPosition() const {
    if (!mEventObject) return {};
    const Vx::cAttachment& at = mEventObject->mAttachment;
    // A bound attachment wins over the stored position.
    if (at.hasTarget() || !mEventObject->hasPosition()) return at.getPosition();
    return mEventObject->mPosition;
}

bool cEvComShotGenerator::isInActiveRange() const {
    if (mActiveRange == RANGE_UNLIMITED) return true;
    const iBgObject* owner = mEventObject ? mEventObject->getBgObject() : nullptr;
    // Only a culled owner needs the distance test; an event without a stage object may fire.
    if (!owner || !owner->hasState(iBgObject::STATE_CULLED)) return true;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCamera(0) : nullptr;
    // Without a camera nothing was culled against one either.
    if (!camera) return true;
    const Vx::Vec4* planes = camera->getFrustumPlanes();
    const Vx::Vec3 lookAt = camera->mTarget;
    const Vx::Vec3 d = getEventPosition() - lookAt;
    const float dist = Vx::Vec3::length(d);
    if (dist < 1e-5f) return true;
    // Picks the frustum plane on the turret's side by quarter turns in the x-y plane. y is
    // negated, so an offset of (0, -10) gives pi/2 and plane 1, while (10, 0) gives 0 and plane 3.
    // Plane 2 is the default because its quarter, around negative x, is where the angle jumps
    // between pi and -pi.
    const float angle = std::atan2(-d.y, d.x);
    int plane = 2;
    if (angle >= -kPi / 4 && angle < kPi / 4) {
        plane = 3;
    } else if (angle >= kPi / 4 && angle < 3 * kPi / 4) {
        plane = 1;
    } else if (angle >= -3 * kPi / 4 && angle < -kPi / 4) {
        plane = 0;
    }
    const Vx::Vec4& p = planes[plane];
    const float m = p.x * lookAt.x + p.y * lookAt.y + p.z * lookAt.z + p.w;
    // For a plane with a unit normal, m is the look-at point's distance to it. With m at 200, a
    // turret 500 away gives 2.5 and may fire, while one 700 away gives 3.5 and may not.
    return dist / m < kNearEdges;
}

void cEvComShotGenerator::getShotTransform(Vx::Vec3& position, Vx::Vec3& direction) const {
    const Vx::Matrix frame = mEventObject ? mEventObject->mAttachment.getMatrix() : Vx::Matrix();
    position = Vx::Vec3::transform(mPosition, frame);
    // A code past AxisNegZ gives a zero vector. Like an axis along z, it has no length left in the
    // x-y plane and ends in the +x fallback below, which avoids normalizing a zero vector.
    Vx::Vec3 axis = mAxis <= Vx::AxisNegZ ? frame.getAxis(static_cast<Vx::AxisCode>(mAxis)) : Vx::Vec3();
    axis.z = 0.0f;
    direction = Vx::Vec3::length(axis) < 1e-5f ? Vx::Vec3(1.0f, 0.0f, 0.0f) : Vx::Vec3::normalize(axis);
}

bool cEvComShotGenerator::fire() {
    const sBg* stages = sBg::get();
    const cResourceShot* resource = stages ? stages->getStageShot() : nullptr;
    const cResourceShotElem* element = resource ? resource->findShot(mResourceName.c_str()) : nullptr;
    sShot* shots = sShot::get();
    if (!element || !shots || !mEventObject) return false;
    // A shot is only made for an owner it can be given: one left unplaced in the live list
    // could never be taken away again.
    const iBgObject* ownerBg = mEventObject->getBgObject();
    const tCharacter* ownerCharacter = ownerBg ? nullptr : mEventObject->getCharacter();
    if (!ownerBg && !ownerCharacter) return false;
    iShot* shot = shots->createShot(element);
    if (!shot) return false;
    if (ownerBg) {
        shot->setOwnerBg(*ownerBg);
    } else {
        shot->setOwnerCharacter(*ownerCharacter);
    }
    Vx::Vec3 position;
    Vx::Vec3 direction;
    getShotTransform(position, direction);
    shot->setTransform(position, direction, randomFloat(mAngleOffset.mMin, mAngleOffset.mMax));
    shot->initialize();
    const cShotPhysics* physics = shot->getPhysics();
    if (btRigidBody* body = physics ? physics->getBody() : nullptr) {
        // One drawn force scales both the push and the spin.
        const float f = randomFloat(mPhysicsForce.mMin, mPhysicsForce.mMax);
        const Vx::Vec3 push = direction * f;
        const Vx::Vec3 turn = randomDirection() * f;
        body->applyCentralImpulse(btVector3(push.x, push.y, push.z));
        body->applyTorqueImpulse(btVector3(turn.x, turn.y, turn.z));
    }
    // Comes after initialize, so it overrides whatever life the shot has by then; a negative value
    // leaves that life alone.
    if (mShotOwLife >= 0) shot->mLife = mShotOwLife;
    // Kept by id rather than pointer, because the shot may be gone when the list is next used;
    // findById then returns null.
    mLiveShots.push_back(shot->getId());
    return true;
}

void cEvComShotGenerator::killShots() {
    if (sShot* shots = sShot::get()) {
        for (uint32_t id : mLiveShots) {
            if (iShot* shot = shots->findById(id)) shots->remove(shot);
        }
    }
    mLiveShots.clear();
}

// Values equal to the member initialisers are left out, so changing a default also changes what
// saved data without that key means.
void cEvComShotGenerator::writeInternal(std::string& out, uint8_t indent) const {
    Vx::jsonWriteString(out, "mResourceName", mResourceName, indent, ",");
    if (mPosition.x != 0.0f || mPosition.y != 0.0f || mPosition.z != 0.0f)
        Vx::jsonWriteVec3(out, "mPosition", mPosition, indent, ",");
    Vx::jsonWriteString(out, "mAxis", std::to_string(mAxis), indent, ",");
    if (mAngleOffset.mMin != 0.0f || mAngleOffset.mMax != 0.0f)
        Vx::jsonWriteRange(out, "mAngleOffset", mAngleOffset, indent, ",");
    if (mPhysicsForce.mMin != 0.0f || mPhysicsForce.mMax != 0.0f)
        Vx::jsonWriteRange(out, "mPhysicsForce", mPhysicsForce, indent, ",");
    Vx::jsonWriteString(out, "mIntervalRange",
                        std::to_string(mIntervalRange.mMin) + "," + std::to_string(mIntervalRange.mMax),
                        indent, ",");
    if (mBeginTime != 0) Vx::jsonWriteString(out, "mBeginTime", std::to_string(mBeginTime), indent, ",");
    if (mActiveRange != RANGE_NEAR)
        Vx::jsonWriteString(out, "ActiveRange", rangeName(mActiveRange), indent, ",");
    if (mShotOwLife != -1) Vx::jsonWriteString(out, "mShotOwLife", std::to_string(mShotOwLife), indent, ",");
}

void cEvComShotGenerator::readInternalChild(const picojson::object& object) {
    Vx::jsonGetString(mResourceName, object, "mResourceName");
    Vx::jsonGetVec3(mPosition, object, "mPosition");
    int32_t value = 0;
    if (Vx::jsonGetS32(value, object, "mAxis")) mAxis = static_cast<uint8_t>(value);
    Vx::jsonGetRangeFloat(mAngleOffset, object, "mAngleOffset");
    Vx::jsonGetRangeFloat(mPhysicsForce, object, "mPhysicsForce");
    Vx::jsonGetRangeU16(mIntervalRange, object, "mIntervalRange");
    if (Vx::jsonGetS32(value, object, "mBeginTime")) mBeginTime = static_cast<uint16_t>(value);
    std::string text;
    if (Vx::jsonGetString(text, object, "ActiveRange")) {
        for (uint8_t range = 0; range < RANGE_COUNT; ++range) {
            if (text == kRangeNames[range]) mActiveRange = range;
        }
    }
    if (Vx::jsonGetS32(value, object, "mShotOwLife")) mShotOwLife = static_cast<int16_t>(value);
    // Must follow the reads above, as both lines use the values just read. A begin time of 90 with
    // an interval of 60 is first due at 120, after 30 frames.
    mTimer = static_cast<float>(mBeginTime);
    mInterval = static_cast<uint16_t>(randomInt(mIntervalRange.mMin, mIntervalRange.mMax));
}
