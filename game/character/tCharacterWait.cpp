// What character scripts wait on and ask: the frame's wait registers, the wait conditions,
// the flag words by index, the move state and the frame's effect slots.
#include <cmath>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "event/cDemoTalk.h"
#include "flow/sAction.h"
#include "model/cAnimation.h"
#include "system/Hash.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = 1e-5f;
// Flag word indices of the current attack's data.
constexpr uint32_t kAttackFWord = 8;
constexpr uint32_t kAttributeFWord = 9;
constexpr uint32_t kThrowFWord = 10;
// sAction controls under which no event starts.
constexpr uint32_t kNoEventControls = (1u << 1) | (1u << 19);

const sAction* actionProcess() {
    return dynamic_cast<const sAction*>(iGame::get());
}

// Whether the player is still short of the frame; kinds 2 and 3.
bool shortOfFrame(const Vx::cAnimation& player, float frame, float dt) {
    const float current = player.mFrame;
    const float length = player.getLength();
    const bool running = player.mbPlaying != 0;
    // Forward play. A stopped clip that ends within one step of the frame, or before it, will not
    // get closer, so the wait is over. Otherwise, with frame 30 and dt 1, a current frame of 28.5
    // is still short (30 > 29.5) and 29 is not.
    if (player.mSpeed.mCurrent >= 0.0f) {
        if (length <= frame + dt && !running) return false;
        return frame > dt + current;
    }
    // Reverse play mirrors this with 0 as the end: for frame 10 and dt 1, the wait holds while the
    // current frame is above 11.
    if (frame - dt <= 0.0f && !running) return false;
    return frame < current - dt;
}

}  // namespace

// Null and empty text both give 0 without being hashed.
uint32_t chr_hashName(const char* text) {
    return text && *text ? Vx::hashString(text) : 0u;
}

cChrAbilityContents* cChrAbility::getContentsByName(const char* name) {
    return getContents(name ? name : "", chr_hashName(name));
}

// The attack words are read from the current attack's data and cannot be changed through
// setOtherFlag, which accepts the ability word alone. A missing ability, attack or attack data
// reads as 0.
uint32_t tCharacter::getOtherFlagWord(uint32_t word) const {
    if (word == kAbilityFlagWord) return mAbility ? mAbility->getFlagsB() : 0u;
    if (word >= kAttackFWord && word <= kThrowFWord) {
        const cAttackData* data = mAttack ? mAttack->getCurrentData() : nullptr;
        if (!data) return 0u;
        return word == kAttackFWord      ? data->AttackF
               : word == kAttributeFWord ? data->AttributeF
                                         : data->ThrowF;
    }
    return 0u;
}

void tCharacter::setOtherFlag(uint32_t word, uint32_t mask, bool set) {
    if (word != kAbilityFlagWord || !mAbility) return;
    if (set)
        mAbility->mBase.mFlagsB |= mask;
    else
        mAbility->mBase.mFlagsB &= ~mask;
}

// The first marker to reach an empty register claims it and gets true. The same marker then gets
// false, while a different one gets true without taking the register over. A negative index warns
// and returns true.
bool tCharacter::checkScriptWait(int32_t index, const void* marker) {
    if (index < 0) {
        VX_WARNING("tCharacter::checkScriptWait: Register index unknown (%s)", mName.c_str());
        return true;
    }
    const auto slot = static_cast<size_t>(index);
    // Registers grow on demand: index 3 on an empty list creates registers 0 to 3, all null.
    if (mFrameSlots.size() <= slot) mFrameSlots.resize(slot + 1, nullptr);
    void*& entry = mFrameSlots[slot];
    if (!entry) {
        entry = const_cast<void*>(marker);
        return true;
    }
    return entry != marker;
}

// True means the condition still holds and the script goes on waiting. Kinds without a case, such
// as 14, return false and so do not hold the script.
bool tCharacter::testWait(uint8_t kind, uint8_t track, float value) {
    const float dt = getFrameDelta();
    const uint32_t state = getFlagWord(2);
    switch (kind) {
        case 0:
            // Looks one step ahead: with value 10 and dt 1, an age of 8.5 still waits and an age
            // of 9 does not.
            return value > mAge + dt;
        case 1:
            return value > mActionTime + dt;
        case 2:
        case 3:
        case 4: {
            const Vx::cAnimation* player = getAnimationTrack(track, false);
            // A track with no animation ends the wait at once, since it has no frame to reach.
            if (!player || !player->hasAnimation()) return false;
            if (kind == 4) return player->mbPlaying != 0;
            // Kind 3 gives the frame as a share of the clip's length: 0.5 of a 60-frame clip is
            // frame 30.
            const float frame = kind == 3 ? value * player->getLength() : value;
            return shortOfFrame(*player, frame, dt);
        }
        case 5:
            return !(state & STATE_FLAG_DEFAULT);
        case 6: {
            const uint8_t attack = mAttack->getState();
            // A hit or a guarded hit ends this wait even while the attack is still waiting or
            // active.
            return !(state & (STATE_FLAG_HIT | STATE_FLAG_GUARD_HIT)) &&
                   (attack == cAttack::STATE_WAIT || attack == cAttack::STATE_ACTIVE);
        }
        case 7:
        case 8:
        case 9:
            // Kinds 7, 8 and 9 map to entries 1, 2 and 3.
            return mStiffTime[kind - 6] > kEpsilon;
        case 10:
        case 11: {
            const cChrVelocity* gravity = mVelocities[1];
            // Gravity speed alone keeps both kinds waiting, whatever the flags say. Past that, the
            // character needs vertical motion and the FLOAT flag, and kind 10 also ends once FALL
            // is set.
            if (gravity && gravity->mSpeed > kEpsilon) return true;
            if (!hasVerticalMotion()) return false;
            if (kind == 10) return (state & STATE_FLAG_FLOAT) && !(state & STATE_FLAG_FALL);
            return (state & STATE_FLAG_FLOAT) != 0;
        }
        case 12:
            // Any one of these sources of movement keeps the wait going. A curve counts only from
            // four points upward.
            return mEasePosX.isActive() || mEasePosY.isActive() || mEasePosZ.isActive() ||
                   (mMoveTarget && mMoveTarget->isActive()) ||
                   (mMoveCurve && mMoveCurve->getPointCount() >= 4);
        case 13: {
            const Vx::Vec3* point = mMoveTarget ? mMoveTarget->getCurrentPoint() : nullptr;
            // value is the distance at which the character counts as arrived; without a current
            // point the wait ends.
            return point && Vx::Vec3::length(*point - mPos) > value;
        }
        case 15:
            return mEaseYaw.isActive();
        case 16:
            return (state & STATE_FLAG_SCREEN_OUT) != 0;
        case 17:
            return !(state & STATE_FLAG_SCREEN_OUT);
        case 18: {
            const sCharacter* characters = sCharacter::get();
            const tCharacter* player = characters ? characters->getPlayer() : nullptr;
            if (!player || player == this) return false;
            Vx::Vec3 toward = mCenter - player->mCenter;
            const float length = Vx::Vec3::length(toward);
            toward = length < kEpsilon ? Vx::Vec3(0.0f, 1.0f, 0.0f) : toward * (1.0f / length);
            const Vx::Vec3 back(player->mMatrix.r2.x, player->mMatrix.r2.y, player->mMatrix.r2.z);
            // value is a cosine: if the player's r2 axis has unit length, 0.5 accepts directions
            // within 60 degrees of it.
            return Vx::Vec3::dot(back, toward) > value;
        }
        case 19: {
            if (getFlagWord(5) & SUB_FLAG_TALK_WAIT) return true;
            const sAction* action = actionProcess();
            const cDemoTalk* talk = action ? action->mDemo.mTalk.get() : nullptr;
            // Besides the talk flag, a running demo talk holds the wait only if it names this
            // character.
            return talk && talk->isRunning() && talk->namesCharacter(mNameHash);
        }
        default:
            return false;
    }
}

bool tCharacter::hasVerticalMotion() const {
    // Magnitudes are added so that opposite signs do not cancel: speed 2 with acceleration -2
    // counts as 4, and acceleration alone counts before any speed has built up.
    if (const cChrVelocity* gravity = mVelocities[1];
        gravity && std::fabs(gravity->mSpeed) + std::fabs(gravity->mAcceleration) >= kEpsilon)
        return true;
    // Another kind of velocity in this entry casts to null and counts as no vertical motion, as
    // does a level direction.
    const auto* direction = dynamic_cast<const cChrVelocityDirection*>(mVelocities[4]);
    return direction && std::fabs(direction->mSpeed) + std::fabs(direction->mAcceleration) >= kEpsilon &&
           std::fabs(direction->mDirection.y) >= kEpsilon;
}

// The order sets the priority: a nonzero override wins, then floating without the FLY flag gives
// 0, then turning (2) outranks moving to a target (1).
uint8_t tCharacter::getMoveState() const {
    if (mMoveStateOverride != 0) return mMoveStateOverride;
    if ((getFlagWord(1) & ACT_FLAG_FLOAT) && !(getFlagWord(5) & SUB_FLAG_FLY)) return 0;
    if (mEaseYaw.isActive()) return 2;
    if (mMoveTarget && mMoveTarget->isActive()) return 1;
    return 0;
}

bool tCharacter::canStartEvent() const {
    // The character itself must be in its default state and not floating. Without an sAction there
    // are no scene flags to forbid the event.
    if (!(getFlagWord(2) & STATE_FLAG_DEFAULT) || (getFlagWord(1) & ACT_FLAG_FLOAT)) return false;
    const sAction* action = actionProcess();
    return !action || !(action->mScene.mSceneFlags & kNoEventControls);
}

void tCharacter::addFrameEffect(uint32_t group) {
    // Takes the first slot holding 0, which marks a free one. When all slots are taken, the group
    // is dropped without notice.
    for (uint32_t& slot : mFootEffects) {
        if (slot == 0) {
            slot = group;
            return;
        }
    }
}
