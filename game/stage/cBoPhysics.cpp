/*
 * Turns an object's physics settings into a Bullet box body and keeps the two in step. Settings
 * are read from JSON, createRigidBody builds the body from them and the owner's pose, and a body
 * with mass registers a callback through which the simulated pose comes back to the owner. The
 * per-frame update works the other way round: it derives velocity from the owner's position,
 * compares it with the last one to find impacts, and wakes a sleeping body. Angles go in through
 * rotationOf and come back through anglesOf, so both must use the same rotation order.
 */
#include "stage/cBoPhysics.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "audio/cAudioChannel.h"
#include "collision/PhysicsMatrix.h"
#include "collision/sPhysics.h"
#include "math/Quaternion.h"
#include "math/cAttachment.h"
#include "sound/sAudio.h"
#include "stage/BgObjectRotation.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/cRandomPool.h"

static_assert(sizeof(btScalar) == 4, "single-precision Bullet");

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// Objects on the stage with this id hash use the X, Y, Z rotation order; usesXyzOrder makes the
// choice.
const uint32_t kXyzStage = Vx::hashString("Omake_BakenasuA");

using bgRotation::rotationX;
using bgRotation::rotationY;
using bgRotation::rotationZ;

// A row of zero length comes back as it is, which avoids a division by zero.
Vx::Vec3 unit(const Vx::Vec4& row) {
    const Vx::Vec3 v(row.x, row.y, row.z);
    const float length = Vx::Vec3::length(v);
    return length > 0.0f ? v / length : v;
}

// Rounding can carry a sine slightly past 1, where asin would return NaN and spoil the owner's
// angles.
float safeAsin(float value) {
    return std::asin(std::clamp(value, -1.0f, 1.0f));
}

}  // namespace

cBoPhysics::cBoPhysics(const cBoPhysics& other, iBgObject* owner)
    : mpOwner(owner),
      mRestitution(other.mRestitution),
      mFriction(other.mFriction),
      mMass(other.mMass),
      mBoxScale(other.mBoxScale),
      mGravity(other.mGravity),
      mDampingLinear(other.mDampingLinear),
      mDampingAngle(other.mDampingAngle),
      mEnableAxis(other.mEnableAxis),
      mbHitCharacter(other.mbHitCharacter) {}

cBoPhysics::~cBoPhysics() {
    // The id is 0 until createRigidBody has made a body, so an object without one queues no
    // removal.
    if (mBodyId == 0) return;
    if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mBodyId, this);
}

void cBoPhysics::readJson(const picojson::object& object) {
    Vx::jsonGetFloat(mRestitution, object, "mRestitution");
    Vx::jsonGetFloat(mFriction, object, "mFriction");
    Vx::jsonGetFloat(mMass, object, "mMass");
    Vx::jsonGetVec3(mBoxScale, object, "mBoxScale");
    Vx::jsonGetFloat(mGravity, object, "mGravity");
    Vx::jsonGetFloat(mDampingLinear, object, "mDampingLinear");
    Vx::jsonGetFloat(mDampingAngle, object, "mDampingAngle");
    // The getter fills 32 bits, so the mask passes through a wider copy and keeps the low eight:
    // 263 would become 7. An absent key leaves the mask alone.
    uint32_t axes = mEnableAxis;
    if (Vx::jsonGetU32(axes, object, "mEnableAxis")) mEnableAxis = static_cast<uint8_t>(axes);
    Vx::jsonGetBool(mbHitCharacter, object, "mbHitCharacter");
}

void cBoPhysics::writeJson(std::string& out, uint8_t depth) const {
    Vx::cJsonWriteScope scope(out, "Physics", depth);
    const uint8_t line = depth + 1;
    // Each default tested here must match the member's initialiser in the header. If they differ,
    // a skipped value reads back as something else.
    if (mRestitution != 0.0f) Vx::jsonWriteFloat(out, "mRestitution", mRestitution, line, ",");
    if (mFriction != 0.5f) Vx::jsonWriteFloat(out, "mFriction", mFriction, line, ",");
    if (mMass != 0.0f) Vx::jsonWriteFloat(out, "mMass", mMass, line, ",");
    if (mBoxScale.x != 1.0f || mBoxScale.y != 1.0f || mBoxScale.z != 1.0f)
        Vx::jsonWriteVec3(out, "mBoxScale", mBoxScale, line, ",");
    if (mGravity != -980.0f) Vx::jsonWriteFloat(out, "mGravity", mGravity, line, ",");
    if (mDampingLinear != 0.0f) Vx::jsonWriteFloat(out, "mDampingLinear", mDampingLinear, line, ",");
    if (mDampingAngle != 0.0f) Vx::jsonWriteFloat(out, "mDampingAngle", mDampingAngle, line, ",");
    if (mEnableAxis != 7) Vx::jsonWriteU8(out, "mEnableAxis", mEnableAxis, line, ",");
    if (!mbHitCharacter) Vx::jsonWriteString(out, "mbHitCharacter", "0", line, ",");
    Vx::jsonWriteEndMember(out, line);
}

int32_t cBoPhysics::getMask() const {
    // 14 lacks bit 1, the static group, so static bodies do not ask to collide with each other.
    // Without characters the masks become 11 and 10.
    int32_t mask = hasMass() ? 15 : 14;
    if (!mbHitCharacter) mask &= ~kMaskCharacters;
    return mask;
}

bool cBoPhysics::usesXyzOrder() const {
    return mpOwner && mpOwner->mpStage && mpOwner->mpStage->getId() == kXyzStage;
}

Vx::Matrix cBoPhysics::rotationOf(const Vx::Vec3& degrees, bool xyz) {
    const Vx::Vec3 r = degrees * kDegToRad;
    if (xyz) return rotationX(r.x) * rotationY(r.y) * rotationZ(r.z);
    return Vx::Quaternion::toMatrix(Vx::Quaternion::fromEuler(r));
}

// When the middle angle nears 90 degrees either way (y in the xyz order, x in the other), both
// atan2 arguments shrink towards zero. The other two angles are then not unique, though together
// they still describe the rotation.
Vx::Vec3 cBoPhysics::anglesOf(const Vx::Matrix& rotation, bool xyz) {
    const Vx::Vec3 a = unit(rotation.r0), b = unit(rotation.r1), c = unit(rotation.r2);
    Vx::Vec3 angles;
    if (xyz) {
        // Rx Ry Rz: row 0 (cy cz, cy sz, -sy), column 2 (-sy, sx cy, cx cy).
        angles.y = safeAsin(-a.z);
        angles.z = std::atan2(a.y, a.x);
        angles.x = std::atan2(b.z, c.z);
    } else {
        // Rz Rx Ry: row 2 (cx sy, -sx, cx cy), column 1 (sz cx, cz cx, -sx).
        angles.x = safeAsin(-c.y);
        angles.y = std::atan2(c.x, c.z);
        angles.z = std::atan2(a.y, b.y);
    }
    return angles * kRadToDeg;
}

bool cBoPhysics::isImpact(const Vx::Vec3& u, const Vx::Vec3& v) {
    const float lu = Vx::Vec3::length(u), lv = Vx::Vec3::length(v);
    // Near rest the direction means little, so coming to a stop or starting from rest is no
    // impact. A full reversal is one: the cross product is 0, the dot product -1, and the angle
    // pi.
    if (lu < 1.0f || lv < 1.0f) return false;
    // atan2 of the cross and dot products keeps small angles exact where acos of a rounded
    // cosine loses them; a turn of exactly ten degrees must count.
    const Vx::Vec3 a = u / lu, b = v / lv;
    const float angle = std::atan2(Vx::Vec3::length(Vx::Vec3::cross(a, b)), Vx::Vec3::dot(a, b));
    return angle >= kImpactAngle - 1e-6f;
}

btRigidBody* cBoPhysics::createRigidBody() {
    if (mpBody || !mpOwner) return mpBody;
    Vx::sPhysics* physics = Vx::sPhysics::get();
    if (!physics) return nullptr;
    const Vx::Vec3 e = mpOwner->getHalfExtents();
    auto* shape = new btBoxShape(btVector3(e.x * mBoxScale.x, e.y * mBoxScale.y, e.z * mBoxScale.z));
    Vx::Matrix pose = rotationOf(mpOwner->mRotation, usesXyzOrder());
    // The body sits at the box's centre, not at the object's position. onPhysicsStep subtracts the
    // same unrotated offset, so the two must change together.
    const Vx::Vec3 origin = mpOwner->mPosition + mpOwner->getLocalCenter();
    pose.r3 = Vx::Vec4(origin.x, origin.y, origin.z, 1.0f);
    const sBg* stages = sBg::get();
    const bool current = stages && mpOwner->mpStage && stages->getCurrentTask() == mpOwner->mpStage;
    mpBody = physics->createRigidBody(shape, pose, mMass, getGroup(), getMask(), !current);
    if (!mpBody) return nullptr;
    mBodyId = Vx::sPhysics::getBodyId(*mpBody);
    mpBody->setRestitution(mRestitution);
    mpBody->setFriction(mFriction);
    // The body keeps its own gravity when it enters the world later.
    mpBody->setFlags(mpBody->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    mpBody->setGravity(btVector3(0.0f, mGravity, 0.0f));
    mpBody->setDamping(mDampingLinear, mDampingAngle);
    // Bits 1, 2 and 4 free movement along x, y and z; a mask of 5 locks y alone. Rotation is not
    // limited here.
    mpBody->setLinearFactor(btVector3((mEnableAxis & 1) ? 1.0f : 0.0f, (mEnableAxis & 2) ? 1.0f : 0.0f,
                                      (mEnableAxis & 4) ? 1.0f : 0.0f));
    // The callback keeps this component's raw address, so the component must stay in place while
    // it is registered.
    if (hasMass()) physics->addDebris({&cBoPhysics::onPhysicsStepCallback, this});
    return mpBody;
}

float cBoPhysics::getLinearSpeed() const {
    return mpBody ? mpBody->getLinearVelocity().length() : 0.0f;
}

void cBoPhysics::update() {
    if (!mpBody || !mpOwner) return;
    mbImpact = false;
    const Vx::Vec3 p = mpOwner->mPosition;
    const float dt = mpOwner->mpStage ? mpOwner->mpStage->getDeltaTime() : 1.0f;
    Vx::Vec3 v;
    // The first update and a frame time near zero leave v at zero. isImpact then rejects the pair
    // by speed, so a paused stage makes no impact, nor does the frame after it.
    if (mbHasPrevious && std::fabs(dt) >= 1e-5f) v = (p - mPrevPosition) / dt;
    const Vx::Vec3 u = mVelocity;
    mVelocity = v;
    mPrevPosition = p;
    if (isImpact(u, v)) {
        mbImpact = true;
        if (mpOwner->getBgMaterial() == iBgObject::BGMAT_STONE) {
            uint16_t sound = kSoundHard;
            // u is the velocity before the turn, so the speed going into the impact picks the
            // sound, not what remains after it.
            if (Vx::Vec3::length(u) < kHardSpeed)
                sound = Vx::randomInt(0, 99) < 50 ? kSoundSoftB : kSoundSoftA;
            ::sAudio* audio = ::sAudio::get();
            if (Vx::cAudioChannel* channel = audio ? audio->play(0, sound) : nullptr) {
                channel->setAttachment(Vx::cAttachment(p), kSoundDistance, FLT_MIN, 0);
                if (channel->isLiveChannel())
                    channel->setPitch(std::clamp(Vx::randomFloat(0.95f, 1.05f), 0.01f, 2.0f));
            }
        }
    }
    const int state = mpBody->getActivationState();
    if (state == ISLAND_SLEEPING || state == DISABLE_SIMULATION) {
        if (const Vx::sPhysics* physics = Vx::sPhysics::get()) {
            for (const Vx::Vec3& point : physics->getWakePoints()) {
                // Comparing squares saves a root: 1000000 stands for a radius of 1000 units around
                // the owner's position.
                if (Vx::Vec3::lengthSq(point - p) <= kWakeDistanceSq) {
                    mpBody->activate();
                    break;
                }
            }
        }
    }
    mbHasPrevious = true;
}

void cBoPhysics::onPhysicsStepCallback(void* component) {
    static_cast<cBoPhysics*>(component)->onPhysicsStep();
}

void cBoPhysics::onPhysicsStep() {
    if (!mpBody || !mpOwner) return;
    const int state = mpBody->getActivationState();
    if (state == ISLAND_SLEEPING || state == DISABLE_SIMULATION) return;
    // Matrix and extents are read before the new pose goes in, so updateCollision receives the
    // state from before this step.
    const Vx::Matrix previous = mpOwner->mMatrix;
    const Vx::Vec3 extents = mpOwner->getHalfExtents();
    const Vx::Matrix pose = Vx::toMatrix(mpBody->getWorldTransform());
    mpOwner->mRotation = anglesOf(pose, usesXyzOrder());
    mpOwner->mPosition = Vx::Vec3(pose.r3.x, pose.r3.y, pose.r3.z) - mpOwner->getLocalCenter();
    mpOwner->mbDirty = true;
    mpOwner->updateTransform();
    mpOwner->updateCollision(previous, extents);
}
