// The character's movement step: velocities, move target and curve, ride events, the fall
// reset, turns and limit regions; and the operations that set movements up.

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>

#include "character/cChrAbility.h"
#include "character/cChrDatabase.h"
#include "character/tCharacter.h"
#include "event/cEvComMove.h"
#include "event/cEventObject.h"
#include "event/sEvent.h"
#include "flow/sAction.h"
#include "math/ScalarMath.h"
#include "stage/cBgArea.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/StringUtil.h"
#include "system/sLogger.h"

// Marks a lambda of the movement step holding work only some characters have in a frame: it
// runs out of line, so that the path every walking character takes stays short.
#define YOHA_RARE __attribute__((noinline, cold))

namespace {

constexpr float kEpsilon = 1e-5f;
constexpr float kRadToDeg = 57.295776f;
constexpr float kDegreeToRad = 0.017453292f;
constexpr float kGravity = -0.98f;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
// Below the stage's lower bound by more than this a character goes back to safe ground.
constexpr float kFallResetDepth = 1000.0f;

const tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// The main animation player's key; -1 without a model or player.
uint32_t mainAnimationKey(const Vx::cModel* model) {
    const Vx::cAnimation* main = model ? const_cast<Vx::cModel*>(model)->getAnimation() : nullptr;
    return main ? static_cast<uint32_t>(main->mId) : 0xFFFFFFFFu;
}

// Scripts suspend the fall reset through bit 0 of the action process's script flag word.
bool isFallResetSuspended() {
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    return action && (action->mDemo.mFlags & cActionDemo::FLAG_ACTIVE);
}

// This frame's movement of the event's mover; zero for an id naming no live event, an event
// without a mover, or a mover without a movement.
Vx::Vec3 rideMovement(const sEvent& events, uint32_t id) {
    const cEventObject* event = id != 0 ? events.findObject(id) : nullptr;
    const auto* mover =
        event ? dynamic_cast<const cEvComMove*>(event->findComponent(iEventComponent::TYPE_MOVE)) : nullptr;
    if (!mover || !mover->mpController || !mover->mpController->mMovement) return {};
    return *mover->mpController->mMovement;
}

// Degrees into [-180, 180] by one turn.
float shortestTurn(float delta) {
    if (delta > 180.0f) return delta - 360.0f;
    if (delta < -180.0f) return delta + 360.0f;
    return delta;
}

// The move target's frame toward its current point, which the caller makes sure it has: the
// point is passed once it is under the feet or behind (the direction to it turned against the
// last one), else the walk speed is set and the character turns toward it.
[[gnu::always_inline]] inline void stepTowardPoint(cChrMoveTarget& target, tCharacter& character,
                                                   const Vx::Vec3& position) {
    const Vx::Vec3 d = *target.getCurrentPoint() - position;
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    const Vx::Vec2 n = length >= kEpsilon ? Vx::Vec2(d.x / length, d.z / length) : Vx::Vec2(d.x, d.z);
    Vx::Vec2& previous = target.mPrevDirection;
    if (previous.x * previous.x + previous.y * previous.y < kEpsilon) previous = n;
    if (Vx::Vec3::lengthSq(d) < kEpsilon || previous.x * n.x + previous.y * n.y <= 0.0f) {
        previous = Vx::Vec2();
        target.setIndex(static_cast<uint8_t>(target.getIndex() + 1));
        return;
    }
    if (target.mbSteeringOff) return;
    target.applySpeed(character);
    const float dt = character.getFrameDelta();
    const float t = Vx::wrapAngleDeg(character.mAngle.y);
    float u = std::atan2(-n.y, n.x) * kRadToDeg - 90.0f;
    if (std::fabs(t - u) >= 180.0f) u += u > t ? -360.0f : 360.0f;
    const float k = std::min(dt * target.mTurnBlend, 1.0f);
    const float v = t + (u - t) * k;
    if (target.mTurnLimit < 0.0f) {
        character.mAngle.y = v;
    } else {
        const float limit = target.mTurnLimit * dt;
        character.mAngle.y = t + std::clamp(v - t, -limit, limit);
    }
}

// chr_moveAlongAngle with its level case inline (in the air, or on ground facing straight up),
// which the movement step takes almost every frame; slopes go through the full form.
[[gnu::always_inline]] inline void moveAlongYaw(Vx::Vec3& displacement, const tCharacter& character, float speed,
                                                 float yaw) {
    const Vx::Vec3& normal = character.mGroundNormal;
    if (!(character.getFlagWord(2) & tCharacter::STATE_FLAG_FLOAT) &&
        !(normal.x == 0.0f && normal.y == 1.0f && normal.z == 0.0f)) [[unlikely]] {
        // Through a copy, so that the caller's sum never has to live in memory.
        Vx::Vec3 sum = displacement;
        chr_moveAlongAngle(sum, character, speed, yaw);
        displacement = sum;
        return;
    }
    const float rad = yaw * kDegreeToRad;
    displacement.x -= std::sin(rad) * speed;
    displacement.z -= std::cos(rad) * speed;
}

// The ability's buff value, without the call while no container holds a buff: the fold then
// answers its starting value, 0 for an adding id and 1 for a multiplying one.
float buffValue(const cChrAbility& ability, uint8_t id) {
    if (ability.mNamed.empty() && ability.mBase.mBuffs.empty())
        return kBuffIds[id].mCombine == CHR_BUFF_ID_T::COMBINE_ADD ? 0.0f : 1.0f;
    return ability.getBuffValue(id);
}

// The move target's frame at the character's position: a step toward its current point, and
// the finish once it has none.
[[gnu::always_inline]] inline void stepMoveTarget(cChrMoveTarget& target, tCharacter& character,
                                                  const Vx::Vec3& position) {
    if (!target.isActive()) return;
    if (target.getCurrentPoint()) stepTowardPoint(target, character, position);
    if (target.getCurrentPoint()) [[likely]]
        return;
    target.finish(character);
}

}  // namespace

// --- Move target ------------------------------------------------------------------------------
// Its frame step lives beside the movement step, which calls it every frame and inlines it.

float cChrMoveTarget::getSpeed(const tCharacter& character) const {
    float speed = mSpeed;
    if (speed < kEpsilon) {
        const cChrDatabase* database = character.mDatabase;
        speed = database && mSpeedIndex < 3 ? database->mMoveSpeed[mSpeedIndex] : 0.0f;
    }
    return speed * mSpeedRate;
}

void cChrMoveTarget::applySpeed(tCharacter& character) const {
    // Component 0, the locomotion, taken directly: the movement step calls this every frame.
    cChrVelocity& velocity = character.mVelocity0;
    velocity.mSpeed = getSpeed(character);
    velocity.mAcceleration = 0.0f;
}

void cChrMoveTarget::clampStep(Vx::Vec3& displacement, const tCharacter& character) const {
    const Vx::Vec3* const point = getCurrentPoint();
    if (!point) return;
    const float step = std::sqrt(displacement.x * displacement.x + displacement.z * displacement.z);
    if (step < kEpsilon) return;
    const Vx::Vec3& position = character.getPosition();
    const float dx = point->x - position.x;
    const float dz = point->z - position.z;
    if (std::sqrt(dx * dx + dz * dz) <= step) {
        displacement.x = dx;
        displacement.z = dz;
    }
}

void cChrMoveTarget::update(tCharacter& character) {
    stepMoveTarget(*this, character, character.getPosition());
}

void cChrMoveTarget::finish(tCharacter& character) {
    if (mEndAction >= 0) {
        character.mActionRequest.mKind = 1;
        character.mActionRequest.mAction = mEndAction;
    }
    if (mEndName != 0) character.mRequestName = mEndName;
    if (cChrVelocity* velocity = character.getVelocity(0)) velocity->reset();
    if (!std::isnan(mFinalYaw)) {
        CHR_TURN_REQUEST_T turn = chrMove_initTurnRequest(mFinalYaw);
        turn.mRate = mFinalTurnTime;
        character.startTurn(turn);
    }
    reset();
}

// --- Movement step ----------------------------------------------------------------------------

cChrVelocity* tCharacter::getVelocity(uint8_t index) const {
    if (index >= std::size(mVelocities)) {
        VX_WARNING("tCharacter::getVelocity: No velocity %u (%s)", static_cast<unsigned>(index), mName.c_str());
        return nullptr;
    }
    return mVelocities[index];
}

float tCharacter::getMoveSpeed(uint8_t index) const {
    if (!mDatabase || index >= std::size(mDatabase->mMoveSpeed)) return 0.0f;
    return mDatabase->mMoveSpeed[index] * mMoveSpeedRate;
}

void tCharacter::updatePosition() {
    const float dt = getFrameDelta();
    // Only easings handed out for playing can run; the rest are not looked at.
    if (mEasesInUse & (EASE_ANGLE | EASE_TILT)) [[unlikely]] {
        [this, dt]() YOHA_RARE {
            if ((mEasesInUse & EASE_ANGLE) && mEaseAngle.isActive()) {
                mEaseAngle.update(dt);
                mAngle = mEaseAngle.mCurrent;
            }
            if (mEasesInUse & EASE_TILT) mEaseTilt.update(dt);
        }();
    }
    mSnapY = 0.0f;

    // The animation changed earlier in this phase: a start or end of the animations of roles 1
    // and 2 moves the height to or from the base point.
    if (mModel) {
        const uint32_t key = mainAnimationKey(mModel.get());
        if (key != mAnmKeyLast) [[unlikely]] {
            [this, key]() YOHA_RARE {
                const Vx::Vec3 base = Vx::Vec3::transform(mBaseOffset, getBaseMatrix());
                const auto isRoleKey = [this](uint32_t k) { return k == mAnmKeys[1] || k == mAnmKeys[2]; };
                if (isRoleKey(key)) {
                    mSnapY = base.y - mPos.y;
                    mPos.y += mSnapY;
                } else if ((getFlagWord(1) & ACT_FLAG_FLOAT) && !(getFlagWord(1) & ACT_FLAG_DAMAGE) &&
                           isRoleKey(mAnmKeyLast)) {
                    mSnapY = -(base.y - mPos.y);
                    mPos.y += mSnapY;
                }
            }();
        }
    }

    Vx::Vec3 d;
    // In table order; each component is stepped as its own kind, inline. The plain kinds move
    // along the character's yaw and the angle kind along its own.
    const auto step = [this, &d, dt](auto& velocity) {
        if (velocity.isIdle()) return;
        using Kind = std::remove_reference_t<decltype(velocity)>;
        if constexpr (std::is_same_v<Kind, cChrVelocity>) {
            moveAlongYaw(d, *this, velocity.mSpeed, mAngle.y);
        } else if constexpr (std::is_same_v<Kind, cChrVelocityAngle>) {
            moveAlongYaw(d, *this, velocity.mSpeed, velocity.mAngle);
        } else {
            velocity.Kind::apply(d, *this);
        }
        velocity.Kind::advance(dt);
    };
    step(mVelocity0);
    step(mVelocity1);
    // Components 2 to 4 are mostly at rest with both values zero, which one look settles.
    if (((std::bit_cast<uint32_t>(mVelocity2.mSpeed) | std::bit_cast<uint32_t>(mVelocity2.mAcceleration) |
          std::bit_cast<uint32_t>(mVelocity3.mSpeed) | std::bit_cast<uint32_t>(mVelocity3.mAcceleration) |
          std::bit_cast<uint32_t>(mVelocity4.mSpeed) | std::bit_cast<uint32_t>(mVelocity4.mAcceleration))
         << 1) != 0) [[unlikely]] {
        step(mVelocity2);
        step(mVelocity3);
        step(mVelocity4);
    }
    d.x *= buffValue(*mAbility, cChrAbility::kBuffHorizonMoveRate);
    d = d * dt;
    mMoveTargetData.clampStep(d, *this);

    if (!(getFlagWord(3) & SWITCH_FLAG_EVENT_MOVE) && !mRideEvents.empty()) [[unlikely]] {
        // By value: a sum the cold call could reach would live in memory on every path.
        d = [this](Vx::Vec3 sum) YOHA_RARE {
            if (sEvent* events = sEvent::get()) {
                Vx::cScopedLock lock(events);
                for (const uint32_t id : mRideEvents) sum = sum + rideMovement(*events, id);
            }
            return sum;
        }(d);
    }
    // The new position stays in registers for the move target's step below: read back from
    // the character, its parts would wait on the stores just made.
    Vx::Vec3 position = mPos + d;
    mPos = position;

    if (const tBg* stage = currentStage()) {
        const cBgArea* area = stage->getArea();
        const float lower = area ? area->mWholeRange.mMin.y : 0.0f;
        if (position.y < lower - kFallResetDepth) [[unlikely]] {
            [this]() YOHA_RARE {
                if (isFallResetSuspended()) return;
                mPos = mSafePos;
                mVelocity1.mSpeed = 0.0f;
            }();
            position = mPos;
        }
    }

    if (mEasesInUse & (EASE_POS_X | EASE_POS_Y | EASE_POS_Z)) [[unlikely]] {
        [this, dt]() YOHA_RARE {
            const uint8_t eases = mEasesInUse;
            const auto ease = [dt](Vx::cEasing<float>& easing, float& axis) {
                if (!easing.isActive()) return;
                easing.update(dt);
                axis = easing.mCurrent;
            };
            if (eases & EASE_POS_X) ease(mEasePosX, mPos.x);
            if (eases & EASE_POS_Y) ease(mEasePosY, mPos.y);
            if (eases & EASE_POS_Z) ease(mEasePosZ, mPos.z);
        }();
        position = mPos;
    }

    stepMoveTarget(mMoveTargetData, *this, position);
    if (mMoveCurve) [[unlikely]]
        mMoveCurve->update(*this);
    if (!mJointRolls.empty()) [[unlikely]] {
        [this]() YOHA_RARE {
            std::erase_if(mJointRolls,
                          [](const std::unique_ptr<cChrJointRoll>& roll) { return !roll->update(); });
        }();
    }

    const uint32_t sub = getFlagWord(5);
    if (sub & (SUB_FLAG_FACE_MOVE | SUB_FLAG_PITCH_TO_TARGET | SUB_FLAG_YAW_TO_TARGET)) [[unlikely]] {
        [this, sub]() YOHA_RARE {
            if (sub & SUB_FLAG_FACE_MOVE) {
                const Vx::Vec3 angles = calcLookAngles(mPosOld, mPos, Vx::Vec2(mTurnRate, mTurnRate));
                mAngle.x = angles.x;
                mAngle.y = angles.y;
            }
            if (sub & (SUB_FLAG_PITCH_TO_TARGET | SUB_FLAG_YAW_TO_TARGET)) {
                const Vx::Vec3 target = mTarget->getTargetPoint();
                if (!Vx::isNanVec3(target.x, target.y, target.z)) {
                    const Vx::Vec3 from(mPos.x, mPos.y + mHeight * 0.5f, mPos.z);
                    if (Vx::Vec3::distance(from, target) >= 50.0f) {
                        const Vx::Vec2 factors((sub & SUB_FLAG_PITCH_TO_TARGET) ? mTurnRate : 0.0f,
                                               (sub & SUB_FLAG_YAW_TO_TARGET) ? mTurnRate : 0.0f);
                        const Vx::Vec3 angles = calcLookAngles(from, target, factors);
                        mAngle.x = angles.x;
                        mAngle.y = angles.y;
                    }
                }
            }
        }();
    }
    if ((getFlagWord(1) & ACT_FLAG_TURN) && mEaseYaw.isActive()) [[unlikely]] {
        mEaseYaw.update(dt);
        mAngle.y = mEaseYaw.mCurrent;
    }
    moveHook();
    // The count is checked here too, so that a character without callbacks makes no call.
    if (mUpdateCallbackCount.load(std::memory_order_acquire) != 0) [[unlikely]]
        runUpdateCallbacks(1);

    if (mbHasLimitRegions) [[unlikely]] {
        [this]() YOHA_RARE {
            Vx::cRangeValue<Vx::Vec3> box = cChrLimitRegion::openBox();
            for (const auto& [name, region] : mLimitRegions) cChrLimitRegion::mergeInto(region, box);
            for (int axis = 0; axis < 3; ++axis) {
                float& value = (&mPos.x)[axis];
                const float low = (&box.mMin.x)[axis];
                const float high = (&box.mMax.x)[axis];
                if (!std::isnan(low)) value = std::max(value, low);
                if (!std::isnan(high)) value = std::min(value, high);
            }
        }();
    }
}

void tCharacter::updateMove() {
    mPosDelta = mPos - mPosOld;
    if (getFlagWord(2) & STATE_FLAG_FLOAT) {
        if (mPosDelta.y <= 0.0f) {
            setFlag(2, STATE_FLAG_FALL);
            if (!std::isnan(mFallGravity)) {
                mVelocities[1]->mAcceleration = mFallGravity;
                mFallGravity = kNan;
            }
        } else {
            clearFlag(2, STATE_FLAG_FALL);
        }
    }
    updateMatrix();
    if (!(mSysFlag & SYS_FLAG_EVENT_CONTACT)) mCenterOld = mCenter;
    const tBg* stage = currentStage();
    const bool bare = (mSysFlag & SYS_FLAG_BARE_FEET) || (stage && stage->isNoShoes(*this));
    mSysFlag = bare ? (mSysFlag | SYS_FLAG_BARE_FEET_NOW) : (mSysFlag & ~SYS_FLAG_BARE_FEET_NOW);
    applyFootWear();
}

Vx::Vec3 tCharacter::calcLookAngles(const Vx::Vec3& from, const Vx::Vec3& to, const Vx::Vec2& factors) const {
    const Vx::Vec3 d = to - from;
    const float lengthSq = Vx::Vec3::lengthSq(d);
    if (lengthSq < kEpsilon) return mAngle;
    const Vx::Vec3 n = d * (1.0f / std::sqrt(lengthSq));
    Vx::Vec3 angles = mAngle;
    if (factors.y >= kEpsilon) {
        const float target = Vx::wrapAngleDeg(std::atan2(-n.z, n.x) * kRadToDeg - 90.0f);
        if (factors.y > 0.99999f) {
            angles.y = target;
        } else {
            angles.y += shortestTurn(target - Vx::wrapAngleDeg(angles.y)) * factors.y;
        }
    }
    if (factors.x >= kEpsilon) {
        const float target = 90.0f - std::atan2(std::sqrt(n.z * n.z + n.x * n.x), n.y) * kRadToDeg;
        if (factors.x > 0.99999f) {
            angles.x = target;
        } else {
            angles.x += shortestTurn(Vx::wrapAngleDeg(target) - Vx::wrapAngleDeg(angles.x)) * factors.x;
        }
    }
    return angles;
}

void tCharacter::setupJumpTo(const Vx::Vec3& target, float gravity, float time, bool flat) {
    const float dx = target.x - mCenter.x;
    const float dz = flat ? 0.0f : target.z - mCenter.z;
    auto& direction = static_cast<cChrVelocityDirection&>(*mVelocities[4]);
    direction.setupMove(Vx::Vec3(dx, 0.0f, dz), std::sqrt(dx * dx + dz * dz), time, false);
    cChrVelocity& vertical = *mVelocities[1];
    vertical.mAcceleration = gravity;
    if (!(time >= kEpsilon)) {
        VX_WARNING("tCharacter::setupJumpTo: time %g is too short; no vertical speed (%s)",
                   static_cast<double>(time), mName.c_str());
        vertical.mSpeed = 0.0f;
        return;
    }
    vertical.mSpeed = (target.y - mCenter.y - time * 0.5f * time * gravity) / time;
}

void tCharacter::jumpToward(const Vx::Vec3& target, float time) {
    const iGame* game = iGame::get();
    const float depth = !game || game->mMoveMode != 0 ? mCenter.z : 0.0f;
    const float dx = target.x - mCenter.x;
    const float dz = target.z - depth;
    auto& direction = static_cast<cChrVelocityDirection&>(*mVelocities[4]);
    direction.setupMove(Vx::Vec3(dx, 0.0f, dz), std::sqrt(dx * dx + dz * dz), time, false);
    cChrVelocity& vertical = *mVelocities[1];
    if (!(time >= kEpsilon)) {
        VX_WARNING("tCharacter::jumpToward: time %g is too short; no vertical speed (%s)",
                   static_cast<double>(time), mName.c_str());
        vertical.mSpeed = 0.0f;
        vertical.mAcceleration = kGravity;
        return;
    }
    const float h = target.y - mCenter.y;
    const float e = std::fabs(h) / time;
    if (h > 0.0f) {
        vertical.mSpeed = 2.0f * e;
        vertical.mAcceleration = -std::fabs(2.0f * e / time);
    } else {
        vertical.mSpeed = -e;
        vertical.mAcceleration = kGravity;
    }
}

void tCharacter::startInputMove(uint8_t speedIndex) {
    mVelocities[3]->reset();
    mVelocities[4]->reset();
    if (!(getFlagWord(5) & SUB_FLAG_FLY) && mVelocities[1]->isIdle()) mVelocities[1]->mAcceleration = kGravity;
    const uint32_t bits = mInput->mButtons & cChrInput::kDirectionBits;
    if (!bits) return;
    const iGame* game = iGame::get();
    // On a side-view stage up or down alone starts nothing.
    if (game && game->mMoveMode == 0 && !(bits & 0x3u)) return;
    mAngle.y = calcFacingYaw(mAngle.y, mInput->mStick, -1.0f);
    auto& angle = static_cast<cChrVelocityAngle&>(*mVelocities[3]);
    angle.mSpeed = getMoveSpeed(speedIndex);
    angle.mAngle = mAngle.y;
}

void tCharacter::resetMove(bool withTarget) {
    for (const auto& velocity : mVelocities) velocity->reset();
    mEasePosX.setValue(0.0f);
    mEasePosY.setValue(0.0f);
    mEasePosZ.setValue(0.0f);
    mEaseAngle.setValue(Vx::Vec3());
    mEaseTilt.setValue(0.0f);
    if (!withTarget) return;
    mMoveTarget->reset();
    mEaseYaw.setValue(mEaseYaw.mEnd);
    if (mMoveCurve) mMoveCurve->reset();
}

// --- Frame callbacks ---------------------------------------------------------------------------

void tCharacter::addUpdateCallback(const UPDATE_CALLBACK_T& entry) {
    std::lock_guard lock(mMutex);
    const bool present = std::any_of(mUpdateCallbacks.begin(), mUpdateCallbacks.end(),
                                     [&entry](const UPDATE_CALLBACK_T& e) { return e.mKey == entry.mKey; });
    if (!present) mUpdateCallbacks.push_back(entry);
    mUpdateCallbackCount.store(static_cast<uint32_t>(mUpdateCallbacks.size()), std::memory_order_release);
}

void tCharacter::removeUpdateCallback(uint32_t key) {
    std::lock_guard lock(mMutex);
    std::erase_if(mUpdateCallbacks, [key](const UPDATE_CALLBACK_T& e) { return e.mKey == key; });
    mUpdateCallbackCount.store(static_cast<uint32_t>(mUpdateCallbacks.size()), std::memory_order_release);
}

void tCharacter::runUpdateCallbacks(uint8_t kind) {
    if (mUpdateCallbackCount.load(std::memory_order_acquire) == 0) return;
    std::lock_guard lock(mMutex);
    for (size_t i = 0; i < mUpdateCallbacks.size();) {
        UPDATE_CALLBACK_T& entry = mUpdateCallbacks[i];
        if (entry.mKind != kind) {
            ++i;
            continue;
        }
        if (entry.mCallback) entry.mCallback(*this);
        if (entry.mFlags & UPDATE_CALLBACK_T::FLAG_ONCE) {
            mUpdateCallbacks.erase(mUpdateCallbacks.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    mUpdateCallbackCount.store(static_cast<uint32_t>(mUpdateCallbacks.size()), std::memory_order_release);
}
