// Ground contact: the probe under the character, landing and leaving the ground in phase C,
// placing a character on the ground and the take-on joints.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "character/cChrDatabase.h"
#include "character/cChrTeam.h"
#include "character/tCharacter.h"
#include "particle/sEffect.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kGravity = -0.98f;
// A ground this close below the feet (after this frame's fall) is landed on.
constexpr float kLandReach = 20.0f;
// Closer than this the feet snap to the ground; a larger drop is a ledge.
constexpr float kSnapReach = 40.0f;
// Frames on the ground before the point becomes the safe point.
constexpr float kSafeTime = 45.0f;
// The steepest ground (radians from level, in the x-y plane) that the feet snap to.
constexpr float kMaxSlope = 1.0471976f;
constexpr float kHalfPi = 1.5707964f;
// putOnGround's rays start this high and each further cast of mode 1 this far below a hit.
constexpr float kDropHeight = 10000000.0f;
constexpr float kLayerGap = 50.0f;
// Mode 1 and the floor ray through pass-through floors give up after this many layers.
constexpr int kMaxLayers = 64;
// How far under a passed floor its ray goes on.
constexpr float kPassGap = 0.01f;
// Ray masks: every surface kind, and the surfaces things are placed on.
constexpr uint16_t kGroundMask = 511;
constexpr uint16_t kPlaceMask = 255;

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// The strength and size factors of a weight class.
struct WEIGHT_FACTORS_T {
    float mStrength;
    float mSize;
};
constexpr WEIGHT_FACTORS_T kWeightFactors[4] = {{1.0f, 1.0f}, {1.15f, 1.4f}, {1.3f, 1.8f}, {1.0f, 3.0f}};

bool castDown(const tBg& stage, const Vx::Vec3& origin, float length, uint16_t mask, tCharacter::RAY_HIT_T& hit) {
    tBg::RAY_QUERY_T query;
    query.mOrigin = origin;
    query.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
    query.mLength = length;
    query.mMask = mask;
    return stage.castRay(query, hit);
}

}  // namespace

void tCharacter::resetGround() {
    mGroundPos = mGroundPosOld = mSafePos = Vx::Vec3();
    mGroundNormal = Vx::Vec3(0.0f, 1.0f, 0.0f);
    mGroundTime = -1.0f;
    mGroundKind = 0;
    mGroundObject = nullptr;
    mGroundBgObject = nullptr;
    mEffectReceiver = nullptr;
    mRideObject = nullptr;
    mpTouchedBgObjects[0] = mpTouchedBgObjects[1] = nullptr;
    mCatchPos = Vx::Vec3();
    mCatchNormal = Vx::Vec3();
    mFieldPush = Vx::Vec3();
    mFieldSlope = 0;
}

void tCharacter::probeGround() {
    mSysFlag &= ~SYS_FLAG_BARE_FEET;
    mSysFlag |= SYS_FLAG_GROUND_PROBED;
    mGroundPosOld = mGroundPos;
    mGroundPos = Vx::Vec3(kNoGround, kNoGround, kNoGround);
    mGroundKind = 0;
    mGroundNormal = Vx::Vec3(0.0f, 1.0f, 0.0f);
    bool found = false;

    if (const tBg* stage = currentStage()) {
        // The ceiling over the head bounds where the floor ray starts, so a floor above the
        // character is never taken for its ground. A character without height has no head
        // room to test (a zero length would be an endless ray).
        float top = mPos.y + mHeight;
        if (mHeight >= kEpsilon) {
            tBg::RAY_QUERY_T up;
            up.mOrigin = mPos;
            up.mDirection = Vx::Vec3(0.0f, 1.0f, 0.0f);
            up.mLength = mHeight;
            up.mMask = kGroundMask;
            RAY_HIT_T ceiling;
            if (stage->castRay(up, ceiling)) top = std::min(top, ceiling.mPosition.y);
        }
        // A floor the character passes through does not hide the floor below it: the ray goes
        // on from just under it.
        Vx::Vec3 origin(mPos.x, top, mPos.z);
        RAY_HIT_T floor;
        for (int layer = 0; layer < kMaxLayers && castDown(*stage, origin, 0.0f, kGroundMask, floor); ++layer) {
            if (!passesThrough(floor.mpObject)) {
                setGround(floor);
                break;
            }
            origin.y = floor.mPosition.y - kPassGap;
        }
        found = mGroundPos.y != kNoGround || mGroundPos.x != kNoGround || mGroundPos.z != kNoGround;

        const uint32_t act = getFlagWord(1);
        const bool downed = (act & ACT_FLAG_DAMAGE) && (act & ACT_FLAG_DOWN);
        const bool gentle = std::fabs(kHalfPi - std::atan2(mGroundNormal.y, mGroundNormal.x)) < kMaxSlope;
        if (found && !downed && !mAttach.hasTarget() && !(act & ACT_FLAG_FLOAT) && gentle &&
            std::fabs(mPos.y - mGroundPos.y) < kSnapReach)
            mPos.y = mGroundPos.y;
    } else {
        mGroundPos = Vx::Vec3(mPos.x, 0.0f, mPos.z);
    }

    if ((getFlagWord(3) & SWITCH_FLAG_TOE_HOLD) && !(getFlagWord(1) & ACT_FLAG_FLOAT) &&
        mGroundPos.y < mGroundPosOld.y - kSnapReach) {
        mPos = mPosOld;
        mGroundPos = mGroundPosOld;
    }

    if (mGroundTime >= kSafeTime) {
        mSafePos = mGroundPos;
        mGroundTime = 0.0f;
    } else if (found) {
        mGroundTime += getFrameDelta();
    } else {
        mGroundTime = 0.0f;
    }
}

void tCharacter::setGround(const RAY_HIT_T& hit) {
    if (!(hit.mDistance < FLT_MAX)) return;
    if (passesThrough(hit.mpObject)) return;
    // Stage grids list stage objects as their owners; a grid made without objects has none.
    const auto* object = static_cast<const iBgObject*>(hit.mpObject);
    mSysFlag |= SYS_FLAG_GROUND_PROBED;
    mGroundPos = hit.mPosition;
    mGroundNormal = hit.mNormal;
    mGroundObject = object;
    mGroundKind = object ? object->getBgMaterial() : static_cast<uint8_t>(iBgObject::BGMAT_UNKNOWN);
    mGroundBgObject = nullptr;
    if (const tBg* stage = currentStage()) {
        for (const std::unique_ptr<iBgObject>& candidate : stage->getObjects()) {
            if (candidate->isActive() && isInFootprint(*candidate)) {
                mGroundBgObject = candidate.get();
                mGroundKind = candidate->getBgMaterial();
                break;
            }
        }
    }
    mpTouchedBgObjects[0] = object;
    mpTouchedBgObjects[1] = mGroundBgObject;
}

bool tCharacter::passesThrough(const void* owner) const {
    if (!owner) return false;
    if (owner == mRideObject) return true;
    const auto* object = static_cast<const iBgObject*>(owner);
    const bool opponent = mTeam && (mTeam->getFlags() & cChrTeam::FLAG_OPPONENT_TEAM);
    if ((object->mAttribute & iBgObject::ATTR_THROUGH_ENEMY) && opponent) return true;
    return (object->mAttribute & iBgObject::ATTR_THROUGH_CRASHER) && (getFlagWord(1) & ACT_FLAG_DAMAGE) &&
           (getFlagWord(4) & EX_FLAG_CANCEL);
}

bool tCharacter::isInFootprint(const iBgObject& object) const {
    const float h = mPos.y + mHeight;
    if (h < object.mBaseHeight || h > object.mBaseHeight + 250.0f) return false;
    if (object.mKind == iBgObject::KIND_PLANE) {
        const Vx::Vec3* c = object.mCorners;
        for (int i = 0; i < 4; ++i) {
            const Vx::Vec3& a = c[i];
            const Vx::Vec3& b = c[(i + 1) % 4];
            if ((b.z - a.z) * (mPos.x - a.x) - (mPos.z - a.z) * (b.x - a.x) < 0.0f) return false;
        }
        return true;
    }
    if (object.mKind == iBgObject::KIND_SPHERE) {
        const float dx = mPos.x - object.mPosition.x;
        const float dz = mPos.z - object.mPosition.z;
        return std::sqrt(dx * dx + dz * dz) <= object.mRadius * 100.0f;
    }
    return true;
}

float tCharacter::getLowestJointHeight() const {
    float lowest = mCenter.y;
    if (!mModel) return lowest;
    for (const int32_t joint : mGroundJoints) {
        if (joint < 0 || static_cast<uint32_t>(joint) >= mModel->getJointCount()) continue;
        const auto& world = reinterpret_cast<const Vx::Matrix&>(mModel->getJoint(static_cast<uint32_t>(joint)).world);
        lowest = std::min(lowest, Vx::Matrix::multiply(world, mModel->getMatrix()).r3.y);
    }
    return lowest;
}

bool tCharacter::addTakeonJoint(const char* joint) {
    const int32_t index = mModel && joint ? mModel->findJointIndex(joint) : -1;
    if (index < 0) {
        VX_WARNING("chrMove_addTakeonJoint: Transform not found (%s:%s)", mName.c_str(), joint ? joint : "");
        return false;
    }
    mGroundJoints.push_back(index);
    return true;
}

bool chrMove_addTakeonJoint(tCharacter& character, const char* joint) {
    return character.addTakeonJoint(joint);
}

void tCharacter::updateGround() {
    const float dt = getFrameDelta();
    cChrVelocity& gravity = *mVelocities[1];
    if (mLandAction != -3 && !(getFlagWord(5) & SUB_FLAG_FLY) && !(mSysFlag & SYS_FLAG_NO_GROUND_STEP) &&
        !mAttach.hasTarget()) {
        bool grounded = false;
        if (gravity.mSpeed < kEpsilon) {
            const uint32_t act = getFlagWord(1);
            const bool byJoints =
                (act & ACT_FLAG_FLOAT) && ((act & ACT_FLAG_DAMAGE) || (getFlagWord(0) & CHR_FLAG_JOINT_TAKEON));
            const float y = byJoints ? getLowestJointHeight() : mPos.y;
            if (!(mSysFlag & SYS_FLAG_GROUND_PROBED)) probeGround();
            if ((y - mGroundPos.y) + dt * gravity.mSpeed < kLandReach) {
                const bool mayLand = mLandAction != -2 || !(act & ACT_FLAG_TDOWN);
                const bool airborne = (getFlagWord(2) & STATE_FLAG_FLOAT) ||
                                      ((getFlagWord(4) & EX_FLAG_THROW) && (getFlagWordOld(2) & STATE_FLAG_DAMAGE));
                if (mayLand && airborne) {
                    mPos.y = mGroundPos.y;
                    mRideObject = nullptr;
                    gravity.reset();
                    mVelocities[3]->reset();
                    clearFlag(2, STATE_FLAG_FLOAT | STATE_FLAG_FALL);
                    setFlag(2, STATE_FLAG_TAKEON);
                }
                grounded = true;
            }
        }
        if (!grounded) {
            const bool walkedOff = !(getFlagWord(1) & ACT_FLAG_FLOAT) && !(getFlagWord(2) & STATE_FLAG_FLOAT) &&
                                   !(getFlagWord(3) & SWITCH_FLAG_FALL) && !(getFlagWord(5) & SUB_FLAG_FLY);
            if (walkedOff) {
                ++mJumpCount;
                if (std::fabs(gravity.mAcceleration) < kEpsilon) gravity.mAcceleration = kGravity;
            }
            setFlag(2, STATE_FLAG_FLOAT);
        }
    }

    // The receivers (water, soil) mark where the character is: strongly at a landing or a
    // take-off, lightly when it stands or walks.
    const uint32_t state = getFlagWord(2);
    float strength = 1.0f;
    if ((state & STATE_FLAG_TAKEON) || ((state & STATE_FLAG_FLOAT) && !(getFlagWordOld(2) & STATE_FLAG_FLOAT)))
        strength = 40.0f;
    else if (Vx::Vec3::lengthSq(mPosDelta) >= kEpsilon)
        strength = 4.0f;
    const uint8_t weight = mDatabase ? mDatabase->getBodyWeight(mBody) : 0;
    const WEIGHT_FACTORS_T& f = kWeightFactors[std::min<uint8_t>(weight, 3)];
    const float half = mHeight * 0.5f;
    EFFECT_HIT_T hit;
    hit.mKind = 1;
    hit.mSize = f.mSize * 30.0f;
    hit.mStrength = strength * f.mStrength;
    hit.mAngle = std::atan2(-mPosDelta.z, mPosDelta.x);
    ::sEffect* effects = ::sEffect::get();
    mEffectReceiver = effects ? effects->sendHitToReceivers(hit, Vx::Vec3(mPos.x, mPos.y + half, mPos.z),
                                                            half + std::fabs(mPosDelta.y))
                              : nullptr;
}

void tCharacter::putOnGround(uint8_t mode) {
    const tBg* stage = currentStage();
    if (mode >= 3 || !stage) return;
    RAY_HIT_T hit;
    if (mode == 2) {
        // A span of no height would make the cast endless: nothing is in it.
        if (mHeight < kEpsilon) return;
        if (castDown(*stage, Vx::Vec3(mPos.x, mPos.y + mHeight, mPos.z), 2.0f * mHeight, kPlaceMask, hit)) {
            setPosition(hit.mPosition);
            setGround(hit);
        }
        return;
    }
    Vx::Vec3 origin(mPos.x, kDropHeight, mPos.z);
    for (int layer = 0; layer < kMaxLayers && castDown(*stage, origin, 0.0f, kPlaceMask, hit); ++layer) {
        // A point found from that high is rounded to whole units; a short cast from just above
        // it finds it exactly.
        RAY_HIT_T near;
        if (castDown(*stage, Vx::Vec3(mPos.x, hit.mPosition.y + 2.0f, mPos.z), 4.0f, kPlaceMask, near)) hit = near;
        setPosition(hit.mPosition);
        setGround(hit);
        if (mode == 0) return;
        origin.y = hit.mPosition.y - kLayerGap;
    }
}
