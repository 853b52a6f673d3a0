/*
 * Gives a shot a Bullet box body and judges how the shot's path bends. The constructor builds the
 * body from the physics block, and getTransform hands its frame back. Update derives a velocity
 * from the shot's current and previous positions, compares it with the one stored by the last
 * call, and passes the earlier speed and the angle between them to impact. Impact picks a sound
 * and decides whether the shot goes on.
 */
#include "combat/cShotPhysics.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "audio/cAudioChannel.h"
#include "collision/PhysicsMatrix.h"
#include "collision/sPhysics.h"
#include "combat/iShot.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "sound/sAudio.h"
#include "system/cRandomPool.h"

using Vx::Vec3;

namespace {

constexpr float kEpsilon = 0.00001f;
// Below this speed (units per frame) the body is at rest or starting to move.
constexpr float kRestSpeed = 1.0f;
// Turns below 10 degrees are rolling or sliding.
constexpr float kQuietTurn = 0.17453292f;
// A turn of 105 degrees is sharp at any speed; fast impacts need up to 30 degrees less.
constexpr float kSharpTurn = 1.8325957f;
constexpr float kSharpTurnFastLess = 0.5235988f;
constexpr float kSlowImpact = 5.0f;
// Added on top of kSlowImpact, so the fast end of the scale is reached at a speed of 35.
constexpr float kFastImpactRange = 30.0f;
constexpr float kHardImpact = 10.0f;

float axisFactor(uint8_t axes, uint8_t bit) {
    return (axes & (1u << bit)) ? 1.0f : 0.0f;
}

}  // namespace

// Any early return before the id is set leaves mpBody null and mBodyId 0; the other methods take
// that as a shot without physics.
cShotPhysics::cShotPhysics(iShot& shot) : mShot(shot) {
    const cResourceShotElem* element = shot.getElement();
    const cShotDataPhysics* data = element ? element->getPhysics() : nullptr;
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!data || !physics) return;
    // btBoxShape takes half extents, so an mSize.x of 10 makes a box 20 units wide.
    auto* shape = new btBoxShape(btVector3(data->mSize.x, data->mSize.y, data->mSize.z));
    mpBody = physics->createRigidBody(shape, shot.mMatrix, data->mMass, kGroup, kMask, false);
    if (!mpBody) return;
    mpBody->setRestitution(data->mRestitution);
    mpBody->setFriction(data->mFriction);
    // Must follow the creation: Bullet gives a body the world's gravity when it is added, which
    // would overwrite an earlier value.
    mpBody->setGravity(btVector3(0.0f, data->mGravity, 0.0f));
    mpBody->setDamping(data->mDampingLinear, data->mDampingAngle);
    // A factor of 0 stops movement along that axis: a mask of 5 gives (1, 0, 1), so the body
    // cannot fall. Rotation is not limited by this.
    mpBody->setLinearFactor(btVector3(axisFactor(data->mEnableAxis, 0), axisFactor(data->mEnableAxis, 1),
                                      axisFactor(data->mEnableAxis, 2)));
    mBodyId = Vx::sPhysics::getBodyId(*mpBody);
    physics->addDebris({&cShotPhysics::onStep, this});
}

cShotPhysics::~cShotPhysics() {
    // An id of 0 means no body was made, so there is nothing to remove.
    if (mBodyId == 0) return;
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mBodyId, this);
}

Vx::Matrix cShotPhysics::getTransform() const {
    return mpBody ? Vx::toMatrix(mpBody->getWorldTransform()) : mShot.mMatrix;
}

bool cShotPhysics::update(iShot& shot) {
    if (!mpBody) return true;
    const float t = shot.getFrameTime();
    const Vec3 u = mVelocity;
    // A frame time near zero yields no velocity instead of a division by zero. A move of 6 units
    // over a frame time of 2 gives 3 units per frame.
    mVelocity = std::fabs(t) < kEpsilon ? Vec3() : (shot.getPosition() - shot.mPrevPosition) * (1.0f / t);
    const float speedV = Vec3::length(mVelocity);
    const float speedU = Vec3::length(u);
    // Both speeds must reach the rest speed, which also keeps the normalising divisions below away
    // from zero.
    if (speedV < kRestSpeed || speedU < kRestSpeed) return true;
    // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
    const float cosine = std::clamp(Vec3::dot(u * (1.0f / speedU), mVelocity * (1.0f / speedV)), -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    const cResourceShotElem* element = shot.getElement();
    const cShotDataPhysics* data = element ? element->getPhysics() : nullptr;
    if (!data || data->Type != cShotDataPhysics::TYPE_ROCK) return true;
    // The speed before the turn is passed, so a bounce that loses most of its speed is still
    // judged by how fast it came in.
    return impact(speedU, angle);
}

bool cShotPhysics::impact(float speed, float angle) {
    // Maps speeds 5 to 35 onto 0 to 1. At speed 20, c is 0.5 and the sharp limit below drops from
    // 105 to 90 degrees; from 35 on it is 75.
    const float c = std::clamp((speed - kSlowImpact) / kFastImpactRange, 0.0f, 1.0f);
    if (angle < kQuietTurn) return true;
    const bool sharp = angle >= kSharpTurn - c * kSharpTurnFastLess;
    // Settled before any sound is considered, so a distant or silent impact ends the shot just the
    // same.
    const bool result = !sharp;

    const Vec3 position = mShot.getPosition();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::tCamera* camera = cameras ? cameras->findCameraByMask(0) : nullptr;
    // Without a camera there is no listener to be near.
    if (!camera || Vec3::length(camera->mPosition - position) >= kSilentDistance) return result;

    uint16_t sound = kSoundSharp;
    if (!sharp)
        sound = speed >= kHardImpact ? kSoundHard : (Vx::randomInt(0, 99) < 50 ? kSoundSoftB : kSoundSoftA);
    ::sAudio* audio = ::sAudio::get();
    Vx::cAudioChannel* channel = audio ? audio->play(0, sound) : nullptr;
    if (channel) {
        channel->setAttachment(Vx::cAttachment(position), kSoundDistance, FLT_MIN, 0);
        if (channel->isLiveChannel())
            channel->setPitch(std::clamp(Vx::randomFloat(0.95f, 1.05f), 0.01f, 2.0f));
    }
    return result;
}
