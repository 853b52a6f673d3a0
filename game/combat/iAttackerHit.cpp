// One hit through the damage pipeline: counters and throws, the lethal test, the damage state,
// guard or knock-back, the hooks, delivery and the hit stop.
#include <algorithm>
#include <cmath>
#include <limits>

#include "character/cChrDatabase.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tPlayer.h"
#include "character/tChrPostProcess.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/iAttacker.h"
#include "farming/cSpecTanbo.h"
#include "flow/sAction.h"
#include "graphics/tCamera.h"
#include "hud/sHud.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "items/cSpecDb.h"
#include "quest/iRTTicket.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/iAchieveData.h"
#include "system/sAchieve.h"
#include "system/sLogger.h"

using Vx::Vec2;
using Vx::Vec3;

namespace {

// Carries one landed attack through to its target. applyHit collects direction, amount, flags and
// effects in a DAMAGE_T record. A counter or a throw ends the hit early; otherwise the guard or
// the knock-back branch adds to the record, the hooks run, and the hit stop follows delivery.
// Flags for words 2 and 4 are staged in the record, because deliverDamage clears those words
// before writing them. HP is taken there too, so a counter, a throw and a normal hit each pass
// through it once.
constexpr float kEpsilon = 0.00001f;
constexpr float kDegToRad = 0.017453292f;
// The in-game process's scene bit that keeps the damage numbers off.
constexpr uint32_t kSceneNoDamageNumbers = 0x200u;
constexpr uint32_t kStrikeHash = Vx::hashStringConst("Strike");
constexpr uint32_t kDamageMoneyHash = Vx::hashStringConst("DamageMoney");
constexpr uint32_t kArmorBreakHash = Vx::hashStringConst("ArmorBreak");
constexpr const char* kDamageNumberScript = "Script/hud/Damage.vxs";

using C = tCharacter;

bool isAirborne(const tCharacter& c) {
    return (c.getFlagWord(2) & C::STATE_FLAG_FLOAT) || (c.getFlagWord(1) & C::ACT_FLAG_FLOAT);
}

uint8_t teamIndex(const tCharacter& c) {
    return c.mTeam ? c.mTeam->getIndex() : 255;
}

tCharacter* findPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

cSpecCharacter* heroineSpec() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getCharacter(0) : nullptr;
}

void requestHitStop(int32_t frames, const void* a, const void* b) {
    if (frames < 0) return;
    if (iGame* game = iGame::get()) game->mTime.requestHitStop(frames, 0.0f, a, b);
}

bool acceptsThrows(const tCharacter& c) {
    return !(c.getFlagWord(3) & C::SWITCH_FLAG_TDOWN) &&
           !(c.getFlagWord(C::kAbilityFlagWord) & cChrAbility::FLAG_B_NO_DAMAGE_THROW);
}

// Stores ids, actions and the attack's flag words in a request to the throw manager rather than
// moving anyone here. tryThrow passes -1 for a side whose action it dropped.
void queueThrow(const tCharacter& thrower, const tCharacter& thrown, int16_t throwerAction,
                int16_t thrownAction, const cAttackData& data) {
    const sCharacter* characters = sCharacter::get();
    tChrPostProcess* post = characters ? characters->getPostProcess() : nullptr;
    if (!post) return;
    cChrThrowManager::THROW_REQUEST_T request;
    request.mThrowerId = thrower.getId();
    request.mThrownId = thrown.getId();
    request.mThrowerAction = throwerAction;
    request.mThrownAction = thrownAction;
    request.AttackF = data.AttackF;
    request.AttributeF = data.AttributeF;
    request.ThrowF = data.ThrowF;
    post->mThrowManager.request(request);
}

// T guards the hit: in its Guard or AutoGuard state, or the heroine's automatic guard.
bool isGuardedBy(const cAttackData& data, const tCharacter& target, const DAMAGE_T& damage) {
    if (data.AttackF & cAttackData::ATTACK_F_NO_GUARD) return false;
    const uint32_t act = target.getFlagWord(1);
    if (act & (C::ACT_FLAG_GUARD | C::ACT_FLAG_AUTO_GUARD)) return true;
    if (!target.isPlayer()) return false;
    constexpr uint32_t kFree = C::ACT_FLAG_STAND | C::ACT_FLAG_SIT | C::ACT_FLAG_FLOAT | C::ACT_FLAG_MOVE |
                               C::ACT_FLAG_BACK_MOVE | C::ACT_FLAG_REENTER;
    // Free means that word 1 has no bit outside kFree: standing while moving passes, one other
    // action bit fails unless bit 4 of word 5 is set.
    const bool free = (act & ~kFree) == 0 || (target.getFlagWord(5) & (1u << 4));
    // Uses damage.mHitDir, so the direction has to be filled in before this is asked.
    return free && !(target.getFlagWord(3) & C::SWITCH_FLAG_GUARD) && target.acceptsAutoGuard(damage.mHitDir);
}

void takeEffects(DAMAGE_T& damage, const cAttackData& data) {
    // These point into the attack block, which must outlive the record. deliverDamage plays slots
    // 0 and 1 at the contact and slot 2 on the character.
    damage.mFx[0] = &data.mFx[0];
    damage.mFx[1] = &data.mFxHitSub;
    damage.mFx[2] = &data.mFxHitFix;
}

// A counter of the target's running Atemi attack; true when it took the hit.
bool tryAtemi(tCharacter& attacking, const cAttackData& data, tCharacter& target, DAMAGE_T& damage) {
    const cAttackData* counter = target.getActiveAttack();
    // Stored even if the counter is refused below; deliverDamage looks at it together with
    // RESULT_THROW.
    damage.mCounterData = counter;
    if (!counter) return false;
    // The attacker's thrown action; negative means the counter runs without throwing, and the shot
    // and throw-acceptance checks then do not apply.
    int16_t k = counter->mTdownNo;
    if (data.AttackF & cAttackData::ATTACK_F_NO_ATEMI) return false;
    // A throw can be countered here when it is also a grapple.
    if ((data.AttributeF & cAttackData::ATTRIBUTE_F_THROW) &&
        !(data.AttributeF & cAttackData::ATTRIBUTE_F_GRAPPLE))
        return false;
    if (k >= 0 && !(counter->ThrowF & cAttackData::THROW_F_ATEMI_OK_SHOT) &&
        (data.AttributeF & cAttackData::ATTRIBUTE_F_SHOT))
        return false;
    if (!(counter->ThrowF & cAttackData::THROW_F_ATEMI_OK_EX) &&
        (data.AttributeF & cAttackData::ATTRIBUTE_F_EX))
        return false;
    if ((counter->ThrowF & cAttackData::THROW_F_ATEMI_NG_BACK) && (damage.mResult & DAMAGE_T::RESULT_BACK))
        return false;
    // An attacker that refuses throws stops the counter, unless THROW_F_ABS_SELF lets the target's
    // side run alone with k at -1.
    if (k >= 0 && !acceptsThrows(attacking)) {
        if (!(counter->ThrowF & cAttackData::THROW_F_ABS_SELF)) return false;
        k = -1;
    }
    // The countered hit costs the target nothing: deliverDamage gets 0 for it.
    damage.mDamage = damage.mDamage2 = 0.0f;
    if (k >= 0) {
        const float yaw = target.mAngle.y * kDegToRad;
        attacking.setHitDirection(*counter, damage, Vec2(-std::sin(yaw), -std::cos(yaw)));
    }
    // The roles swap here: the attacker takes the damage state, stiffness and effects of the
    // target's counter block.
    attacking.setDamageState(damage, *counter);
    attacking.setStiffTime(*counter, 1);
    takeEffects(damage, *counter);
    requestHitStop(counter->mHitStop, &target, &attacking);
    queueThrow(target, attacking, counter->mThrowNo, k, *counter);
    // RESULT_THROW steers deliverDamage into its counter branch; with k below 0 the bit is cleared
    // and the ordinary branch records the hit.
    if (k >= 0)
        damage.mResult |= DAMAGE_T::RESULT_THROW;
    else
        damage.mResult &= ~DAMAGE_T::RESULT_THROW;
    return true;
}

// 0 a normal hit, 1 thrown, 2 the hit is cancelled.
int tryThrow(tCharacter& attacking, const cAttackData& data, tCharacter& target, DAMAGE_T& damage) {
    if (!(data.AttributeF & cAttackData::ATTRIBUTE_F_THROW)) return 0;
    int16_t n = data.mThrowNo;
    int16_t k = data.mTdownNo;
    const bool guarded = isGuardedBy(data, target, damage);
    const bool ok = acceptsThrows(target);
    const bool absSelf = (data.ThrowF & cAttackData::THROW_F_ABS_SELF) != 0;
    const bool absTarget = (data.ThrowF & cAttackData::THROW_F_ABS_TARGET) != 0;
    // Refused by the target with neither override. Without a thrown action, or for a grapple that
    // was guarded or has FAIL_BLOW, the hit goes on as a normal one; otherwise 2 makes applyHit
    // drop it undelivered.
    if (!ok && !absSelf && !absTarget) {
        if (k < 0 || ((data.AttributeF & cAttackData::ATTRIBUTE_F_GRAPPLE) &&
                      ((data.ThrowF & cAttackData::THROW_F_FAIL_BLOW) || guarded)))
            return 0;
        return 2;
    }
    damage.mAttackerFlags |= C::STATE_FLAG_HIT | C::STATE_FLAG_HIT_FRAME;
    // With a single override one side acts alone: ABS_SELF drops the target's action, ABS_TARGET
    // the attacker's. With both, the two actions are kept.
    if (!ok && !(absSelf && absTarget)) {
        if (absSelf) k = -1;
        if (absTarget) n = -1;
    }
    // Queued before the test on k, so the thrower's request stands even when the target takes a
    // normal hit instead.
    queueThrow(attacking, target, n, k, data);
    if (k < 0) return 0;
    // A power throw keeps the amount from calcDamage; any other delivers 0.
    if (data.ThrowF & cAttackData::THROW_F_POWER)
        damage.mTargetFlags |= C::STATE_FLAG_DAMAGE;
    else
        damage.mDamage = damage.mDamage2 = 0.0f;
    if (data.ThrowF & cAttackData::THROW_F_GRAPPLE_NO_FX)
        damage.mFx[0] = damage.mFx[1] = damage.mFx[2] = nullptr;
    target.setHitDirection(data, damage, damage.mHitDir);
    target.setDamageState(damage, data);
    target.setStiffTime(data, 1);
    requestHitStop(data.mHitStop, &attacking, &target);
    return 1;
}

// A hit that was not guarded: knock-back, launch and camera shake.
void applyDamageMotion(tCharacter* attacking, const cAttackData& data, tCharacter& target, DAMAGE_T& damage) {
    damage.mAttackerFlags |= C::STATE_FLAG_HIT | C::STATE_FLAG_HIT_FRAME;
    damage.mTargetFlags |= C::STATE_FLAG_DAMAGE;
    takeEffects(damage, data);
    if (attacking) attacking->mDamage->mSinceHitDealt = 0.0f;
    target.mDamage->mSinceHitTaken = 0.0f;
    // Reads the kind the target holds after applyHit's setDamageState, so that call must come
    // first.
    const bool launches = cChrDamage::launches(target.mDamage->mKind);
    const bool back = (damage.mResult & DAMAGE_T::RESULT_BACK) != 0;
    if ((data.AttackF & cAttackData::ATTACK_F_NO_CHASE) && launches) target.setFlag(3, C::SWITCH_FLAG_CHASE);
    if (launches && data.mAirTime != 0) {
        cChrDamage::LAUNCH_T launch;
        launch.mTime = static_cast<int16_t>(data.mAirTime);
        launch.mOffset = data.mAirTimeOffset;
        launch.mDistance = static_cast<float>(data.mAirDistance);
        launch.mSpeed = data.mAirSpeed;
        const Vec3& pull = data.mAirPullOffset;
        const bool hasPull = !std::isnan(pull.x) && !std::isnan(pull.y) && !std::isnan(pull.z) &&
                             (pull.x != 0.0f || pull.y != 0.0f || pull.z != 0.0f);
        if (hasPull && attacking) {
            Vec3 p = attacking->getPosition();
            p.y += pull.y;
            const Vec3 d = target.getPosition() - attacking->getPosition();
            const float flat = std::sqrt(d.x * d.x + d.z * d.z);
            // Attacker at the origin, target at x 3 and z 4, pull.z 10: flat is 5 and the point
            // moves to x 6, z 8. Without horizontal distance there is no direction to follow, and
            // the check avoids dividing by 0.
            if (flat >= kEpsilon) {
                p.x += d.x / flat * pull.z;
                p.z += d.z / flat * pull.z;
            }
            launch.mPull = p;
        }
        if (back) launch.mDistance = -launch.mDistance;
        if (data.AttackF & cAttackData::ATTACK_F_DOWN_HIT_Y_REV) {
            Vec3 d = damage.mAttacker ? target.getPosition() - damage.mAttackerPos : Vec3();
            if (data.AttackF & cAttackData::ATTACK_F_DIR_REVERSE) d.y = -d.y;
            const float flat = std::sqrt(d.x * d.x + d.z * d.z);
            // -0.2617994 is -15 degrees. A target 2 below and 5 away lies at about -22 degrees and
            // has its launch speed reversed; 1 below is about -11 and does not.
            if (std::atan2(d.y, flat) < -0.2617994f) launch.mSpeed = -launch.mSpeed;
        }
        // Comes after the reversal, so a speed turned negative is not scaled.
        if (launch.mSpeed > 0.0f && target.mDatabase) launch.mSpeed *= target.mDatabase->mAerialSpeedRate;
        target.mDamage->mLaunch = launch;
    }
    // The bounce is given as (speed, change per frame) with the change upward; the character
    // falls back by it.
    if (target.mDamage->mKind == cChrDamage::KIND_BOUND)
        target.mDamage->mBoundMotion = Vec2(data.MoveBound.x, -data.MoveBound.y);
    target.setStiffTime(data, 1);
    target.mStiffTime[3] = static_cast<float>(std::max<int>(data.mStiffDown, 0));
    // A dead target is pushed even when its kind asks for no reaction.
    if ((target.getFlagWord(0) & C::CHR_FLAG_DEAD) || target.mDamage->mKind != cChrDamage::KIND_NO_REACTION) {
        // Speed and its change flip together on a back hit, so a braking push still brakes: 10
        // with -0.5 becomes -10 with 0.5.
        target.mVelocity2.setSpeed(back ? -damage.mMoveDamage.x : damage.mMoveDamage.x);
        target.mVelocity2.setAcceleration(back ? -damage.mMoveDamage.y : damage.mMoveDamage.y);
    }
    if (data.mCameraShakeTime > 0 &&
        (!(data.AttackF & cAttackData::ATTACK_F_HIT_STOP_ONLY_PLAYER) || target.isPlayer())) {
        if (Vx::tCamera* camera = target.getCamera())
            camera->startShake(data.mCameraShakeTime, Vec3(data.mCameraShake, data.mCameraShake, 0.0f), 2.0f);
    }
}

}  // namespace

// Returns false just for a throw that was refused outright; a missing block or life also ends with
// true, though nothing is delivered. lethal may be null, and it stays 0 on the counter and throw
// paths.
bool iAttacker::applyHit(tCharacter& target, iChrLife* life, const Vec3& contact, const Vec3& direction,
                         uint8_t* lethal) {
    if (lethal) *lethal = 0;
    const cAttackData* block = getBlock();
    if (!block || !life) return true;
    const cAttackData& data = *block;
    tCharacter* attacking = getCharacter();

    DAMAGE_T damage;
    damage.mAttacker = this;
    damage.mAttackerTeam = getTeam();
    damage.mAttackerFlags = attacking ? attacking->getFlagWord(2) : 0u;
    // Of the target's word 2 these bits survive when deliverDamage rewrites the word; the hit stop
    // test at the end relies on SCREEN_OUT being among them.
    damage.mTargetFlags =
        target.getFlagWord(2) & (C::STATE_FLAG_FLOAT | C::STATE_FLAG_TAKEON | C::STATE_FLAG_FIELD |
                                 C::STATE_FLAG_SCREEN_OUT | C::STATE_FLAG_SCREEN_IN | C::STATE_FLAG_FAR);
    damage.mMoveDamage = data.MoveDamage;
    takeEffects(damage, data);
    damage.mAttackerPos = getPosition();
    const float yaw = target.mAngle.y * kDegToRad;
    damage.mHitDir = getKnockDirection(target.getPosition(), Vec2(std::sin(yaw), std::cos(yaw)), &data);

    // Must precede calcDamage, which reads the back-hit bit from the record passed here.
    target.setHitDirection(data, damage, damage.mHitDir);
    calcDamage(data, damage, target, *life);

    if (attacking) {
        // The counter is tried before the throw, so a grapple can be countered before it is
        // queued.
        if (tryAtemi(*attacking, data, target, damage)) {
            deliverDamage(data, target, *life, damage, contact, direction);
            return true;
        }
        const int thrown = tryThrow(*attacking, data, target, damage);
        if (thrown == 1) {
            deliverDamage(data, target, *life, damage, contact, direction);
            return true;
        }
        if (thrown == 2) return false;
    }

    if (target.isLethalHit(*life, damage.mDamage)) damage.mResult |= DAMAGE_T::RESULT_LETHAL;
    if (lethal) *lethal = (damage.mResult & DAMAGE_T::RESULT_LETHAL) ? 1 : 0;
    target.setDamageState(damage, data);

    const uint8_t attackerWeight =
        attacking && attacking->mDatabase ? attacking->mDatabase->getBodyWeight(attacking->mBody) : 0;
    const uint8_t targetWeight = target.mDatabase ? target.mDatabase->getBodyWeight(target.mBody) : 0;
    // A crashing attacker lighter than the target bounces off: a speed of 8 becomes -2, with a
    // fixed second motion on top. Equal weights do not bounce.
    if (attacking && (data.AttributeF & cAttackData::ATTRIBUTE_F_CRASH) &&
        !(attacking->getFlagWord(3) & C::SWITCH_FLAG_PUSH_BACK) && attackerWeight < targetWeight) {
        attacking->setFlag(5, C::SUB_FLAG_DAMAGE_STATE);
        attacking->mVelocity0.mSpeed *= -0.25f;
        attacking->mVelocity1.setSpeed(20.0f);
        attacking->mVelocity1.setAcceleration(-0.98f);
    } else if (attacking) {
        const bool shot = (data.AttributeF & cAttackData::ATTRIBUTE_F_SHOT) != 0;
        const bool sync = (data.AttackF & cAttackData::ATTACK_F_CHANGE_AERIAL_SYNC) != 0;
        const uint8_t kind = target.mDamage->mKind;
        // A hit that is not a shot adjusts the airborne attacker unless the sync flag is set; a
        // shot needs the flag. Outside smash and bound, an attacker whose speed is -10 or lower is
        // left alone.
        if ((shot ? sync : !sync) && (attacking->getFlagWord(1) & C::ACT_FLAG_FLOAT) &&
            !(attacking->getFlagWord(5) & C::SUB_FLAG_FLY) && isAirborne(target) &&
            (kind == cChrDamage::KIND_SMASH || kind == cChrDamage::KIND_BOUND ||
             attacking->mVelocity1.mSpeed > -10.0f)) {
            attacking->mVelocity1.setSpeed(data.MoveFloat.x);
            attacking->mVelocity1.setAcceleration(data.MoveFloat.y);
        }
    }

    if (isGuardedBy(data, target, damage)) {
        damage.mAttackerFlags |= C::STATE_FLAG_GUARD_HIT;
        damage.mTargetFlags |= C::STATE_FLAG_GUARD | C::STATE_FLAG_GUARD_HIT;
        // Guard has its own effect in slot 0; the hit's other two are dropped.
        damage.mFx[0] = &data.mFx[1];
        damage.mFx[1] = damage.mFx[2] = nullptr;
        target.mDamage->mSinceGuard = 0.0f;
        // A KEZURI block with mPowerGuard 10 leaves 20 of 200; others deal 0 through a guard.
        damage.mDamage = (data.AttributeF & cAttackData::ATTRIBUTE_F_KEZURI)
                             ? damage.mDamage * static_cast<float>(data.mPowerGuard) * 0.01f
                             : 0.0f;
        target.setStiffTime(data, 2);
        if ((target.getFlagWord(0) & C::CHR_FLAG_DEAD) ||
            target.mDamage->mKind != cChrDamage::KIND_NO_REACTION) {
            target.mVelocity2.setSpeed(data.MoveGuard.x);
            target.mVelocity2.setAcceleration(data.MoveGuard.y);
        }
        if (damage.mResult & DAMAGE_T::RESULT_BACK) {
            // Turned around and wrapped to at most 180: 30 becomes 210 and then -150.
            float angle = target.mDamage->mHitAngle + 180.0f;
            while (angle > 180.0f) angle -= 360.0f;
            target.mDamage->mHitAngle = angle;
        }
        if (isAirborne(target)) {
            target.mVelocity1.setSpeed(10.0f);
            target.mVelocity1.setAcceleration(-0.75f);
        }
    } else {
        applyDamageMotion(attacking, data, target, damage);
    }

    // The hooks come before delivery, so deliverDamage has not yet taken this hit's HP from the
    // life they are handed.
    if (attacking) attacking->onHitGiven(target, life, damage, contact, direction);
    target.onHitTaken(life, damage, contact, direction);
    if (target.mChrEx) target.mChrEx->onDamage(life, damage, contact, direction);
    deliverDamage(data, target, *life, damage, contact, direction);

    int32_t frames = data.mHitStop;
    // A killing hit stops for at least 4, 6 or 8 frames by level, so level 1 with a stop of 3 gets
    // 6; a negative stop stays off.
    if (frames >= 0 && (damage.mResult & DAMAGE_T::RESULT_LETHAL)) {
        static constexpr int32_t kLethalStop[3] = {4, 6, 8};
        frames = std::max(frames, kLethalStop[std::min<int>(data.mLevel, 2)]);
    }
    const bool stop =
        frames >= 0 && !(target.getFlagWord(2) & C::STATE_FLAG_SCREEN_OUT) &&
        !((data.AttackF & cAttackData::ATTACK_F_HIT_STOP_ONLY_PLAYER) && !target.isPlayer()) &&
        !((data.AttributeF & cAttackData::ATTRIBUTE_F_ALL_TEAM) && target.mTeam == damage.mAttackerTeam);
    if (stop) requestHitStop(frames, attacking, &target);
    return true;
}

// The shared last step of a counter, a throw and a normal hit. After HP it settles armour, recoil,
// attack infos, flag words, effects and messages, in that order, so the later parts work from the
// final amount.
void iAttacker::deliverDamage(const cAttackData& data, tCharacter& target, iChrLife& life, DAMAGE_T& damage,
                              const Vec3& contact, const Vec3& direction) {
    tCharacter* attacking = getCharacter();
    // Armour break and recoil go by the credited character, the player for a PLAYER_POWER block,
    // while flags and attack infos stay with the attacker.
    tCharacter* credited =
        (data.AttributeF & cAttackData::ATTRIBUTE_F_PLAYER_POWER) ? findPlayer() : attacking;
    cSpecCharacter* heroine = heroineSpec();
    const sSpec* spec = sSpec::get();

    // Checked again because guard, throw and the hooks come after calcDamage's own check; max
    // alone would let NaN through.
    if (!std::isfinite(damage.mDamage)) {
        VX_WARNING("iAttacker::deliverDamage: a damage that is not a finite number is taken as 0");
        damage.mDamage = 0.0f;
    }
    damage.mDamage = std::max(damage.mDamage, 0.0f);

    // Amber paid instead of HP.
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (target.isPlayer() && damage.mDamage >= kEpsilon && db && db->getKohaku() > 0 && heroine) {
        const int32_t chance = heroine->getEnchantLevel(kDamageMoneyHash);
        // A chance of 30 wins on rolls 0 to 29.
        if (chance > 0 && Vx::randomInt(0, 99) < chance) {
            const cSpecTanbo* tanbo = spec->getTanbo();
            const float level = tanbo ? tanbo->calcIneLevel() : 0.0f;
            const float value =
                cSpecTanbo::getLevelNutorient(static_cast<uint32_t>(std::max(0.0f, (level + 1.0f) * 10.0f)));
            const iChrLife* main = target.getMainLife();
            const float max = main ? static_cast<float>(main->getHpMax()) : 0.0f;
            // The price follows the hit's share of maximum HP: 50 of 200 at a value of 1200 costs
            // 1200 * 0.25 * 0.3333, cut to 99. Without a known maximum the full share is charged.
            const float share = max > 0.0f ? std::clamp(damage.mDamage / max, 0.0f, 1.0f) : 1.0f;
            db->addKohaku(-static_cast<int32_t>(value * share * 0.3333f), true);
            // Zeroed before addHp, which also leaves out the vibration and the damage number.
            damage.mDamage = 0.0f;
        }
    }

    life.addHp(-damage.mDamage);
    if (damage.mAttackerTeam) damage.mAttackerTeam->mDamageTotal += damage.mDamage;

    cChrStatus& status = *target.mStatus;
    // Armour wears by mArmorAttack and not by the damage dealt, so a hit of 0 can still wear it.
    if (status.mArmor >= kEpsilon) {
        const uint8_t element = std::min<uint8_t>(data.Element, 3);
        // An element percentage of 150 and armour attack 20 give 30; a resist value of 50 then
        // halves it.
        float a = static_cast<float>(status.mDamagePercents[cChrStatus::DAMAGE_ELEMENT_NONE + element]) *
                  0.01f * static_cast<float>(data.mArmorAttack);
        const CHR_BODY_T* body = target.mDatabase && target.mBody < target.mDatabase->mBodies.size()
                                     ? &target.mDatabase->mBodies[target.mBody]
                                     : nullptr;
        if (body) {
            const bool shot = (data.AttributeF & cAttackData::ATTRIBUTE_F_SHOT) != 0;
            a *= static_cast<float>(body->mArmorResist[shot ? 1 : 0]) * 0.01f;
        }
        if (a >= kEpsilon && credited && credited->isPlayer() && heroine) {
            const int32_t boost = heroine->getEnchantLevel(kArmorBreakHash);
            if (boost != 0) a *= 1.0f + static_cast<float>(boost) * 0.01f;
        }
        status.mArmor = std::clamp(status.mArmor - a, 0.0f, static_cast<float>(status.mArmorMax));
        if (status.mArmor >= kEpsilon) {
            damage.mReaction |= DAMAGE_T::REACTION_ARMOR;
        } else {
            status.mArmorBreakTime = target.mAge;
            damage.mResult |= DAMAGE_T::RESULT_ARMOR_BROKEN;
        }
    }

    if (data.mPowerSelf != 0 && credited) {
        // Recoil of 20 percent on a hit for 150 costs 30 HP; a negative setting gives h below 0
        // and does nothing.
        const float h = static_cast<float>(data.mPowerSelf) * 0.01f * damage.mDamage;
        if (h >= kEpsilon) {
            damage.mAttackerFlags |= 0x80u;
            credited->mDamage->mKind = cChrDamage::KIND_NONE;
            if (iChrLife* own = credited->getMainLife()) own->addHp(-h);
        }
    }

    mLastDamage = 0.0f;
    const bool thrown = (damage.mResult & DAMAGE_T::RESULT_THROW) != 0;
    const int16_t action = static_cast<int16_t>(getAttack().getOwnerValue());
    // A counter is recorded the other way round: entry 0 holds an attack given and entry 1 one
    // taken, so here the target fills its 0 and the attacker its 1.
    if (thrown && damage.mCounterData) {
        const cAttackData& counter = *damage.mCounterData;
        const auto fill = [&](cAttackInfo& info, uint32_t victim) {
            info.mState = 1;
            info.mVictimId = victim;
            info.mpLife = &life;
            info.mAction = static_cast<int16_t>(target.mAction);
            info.AttackF = counter.AttackF;
            info.AttributeF = counter.AttributeF;
            info.ThrowF = counter.ThrowF;
            info.mContact = contact;
            info.mDirection = direction;
        };
        if (attacking) fill(*attacking->mAttackInfos[1], target.getId());
        fill(*target.mAttackInfos[0], attacking ? attacking->getId() : 0u);
    } else {
        const auto fill = [&](cAttackInfo& info, uint32_t victim) {
            info.mState = 1;
            info.mVictimId = victim;
            info.mpLife = &life;
            info.mAction = action;
            info.AttackF = data.AttackF;
            info.AttributeF = data.AttributeF;
            info.ThrowF = data.ThrowF;
            info.mContact = contact;
            info.mDirection = direction;
        };
        if (attacking) fill(*attacking->mAttackInfos[0], target.getId());
        fill(*target.mAttackInfos[1], attacking ? attacking->getId() : 0u);
        cChrDamage& taken = *target.mDamage;
        // max keeps the strongest value, so a later weak hit cannot lower it; calcDamage uses
        // these rates when this character crashes into another.
        if (data.mCrashPower != 0)
            taken.mCrashRate =
                std::max(taken.mCrashRate, 1.0f + static_cast<float>(data.mCrashPower) * 0.01f);
        if (data.mCrashComboPower != 0)
            taken.mCrashComboRate =
                std::max(taken.mCrashComboRate, 1.0f + static_cast<float>(data.mCrashComboPower) * 0.01f);
        mLastDamage = damage.mDamage;
        if (attacking && (attacking->getFlagWord(4) & DAMAGE_T::REACTION_CRASHER)) {
            cChrDamage& own = *attacking->mDamage;
            // The count stops at 255, and from 5 on each further hit asks for the unlock again.
            if (own.mStrikeCount < 255) ++own.mStrikeCount;
            if (own.mStrikeCount >= 5) {
                if (Vx::sAchieve* achieve = Vx::sAchieve::get()) {
                    if (Vx::iAchieveData* entry = achieve->findData(kStrikeHash)) entry->unlock();
                }
            }
        }
        if (damage.mResult & DAMAGE_T::RESULT_LETHAL) {
            taken.mKillAttribute = damage.mAttribute;
            if (getKind() == KIND_EVCOM) taken.mKillFlags |= 1u;
        }
    }

    if (attacking && getKind() != KIND_SHOT) {
        // If the attacker has since moved to another action, its word 2 is not replaced and a
        // landed hit marks just the hit frame.
        if (action == static_cast<int16_t>(attacking->mAction) &&
            !(data.AttributeF & cAttackData::ATTRIBUTE_F_SHOT)) {
            attacking->clearFlag(2, 0xFFFFFFFFu);
            attacking->setFlag(2, damage.mAttackerFlags);
        } else if (damage.mAttackerFlags & C::STATE_FLAG_HIT) {
            attacking->setFlag(2, C::STATE_FLAG_HIT_FRAME);
        }
        if (thrown) {
            attacking->clearFlag(4, 0xFFFFFFFFu);
            attacking->setFlag(4, damage.mReaction);
        }
    }
    // An automatic guard that held keeps its running word 2 and gains one flag instead of being
    // overwritten.
    if ((target.getFlagWord(1) & C::ACT_FLAG_AUTO_GUARD) && (damage.mTargetFlags & C::STATE_FLAG_GUARD)) {
        target.setFlag(2, C::STATE_FLAG_GUARD_HIT);
    } else {
        if (!thrown) {
            target.clearFlag(4, 0xFFFFFFFFu);
            target.setFlag(4, damage.mReaction);
        }
        target.clearFlag(2, 0xFFFFFFFFu);
        target.setFlag(2, damage.mTargetFlags);
    }
    // In a counter the attacker is the one thrown, so it gets the damage flag instead of the
    // target.
    if (thrown) {
        if (attacking) attacking->setFlag(2, C::STATE_FLAG_DAMAGE);
    } else if (damage.mAttackerFlags & C::STATE_FLAG_HIT) {
        target.setFlag(2, C::STATE_FLAG_DAMAGE);
    }

    if (damage.mFx[0]) damage.mFx[0]->play(contact, direction);
    if (damage.mFx[1]) damage.mFx[1]->play(contact, direction);
    if (damage.mFx[2] && !damage.mFx[2]->isEmpty()) target.spawnFxOnCharacter(*damage.mFx[2]);

    if (target.isPlayer() && target.mPlayerNo < 8 && damage.mDamage >= kEpsilon) {
        const uint8_t level = std::min<uint8_t>(target.mDamage->mLevel, 2);
        if (Vx::sPad* pads = Vx::sPad::get()) {
            if (Vx::iPadObject* pad = pads->getActivePad()) pad->vibrate(0, 6 * (level + 1));
        }
        if (data.mCameraShakeTime >= 0) {
            static constexpr int32_t kFrames[3] = {30, 40, 50};
            static constexpr float kAmplitude[3] = {3.0f, 5.0f, 10.0f};
            if (Vx::tCamera* camera = target.getCamera())
                camera->startShake(kFrames[level], Vec3(kAmplitude[level], kAmplitude[level], 0.0f), 2.0f);
        }
    }

    // Larger floats do not fit an int32_t and the cast would be undefined, so they become
    // INT32_MAX.
    const int32_t whole = damage.mDamage < 2147483520.0f ? static_cast<int32_t>(damage.mDamage) : INT32_MAX;
    const sAction* game = sAction::getAction();
    const uint32_t scene = game ? game->mScene.mSceneFlags : 0u;
    // A hit below 1 was cut to 0 and shows no number.
    if (whole > 0 && !(scene & kSceneNoDamageNumbers)) {
        if (sHud* hud = sHud::get()) {
            sHud::SPAWN_ARGS_T args;
            args.mInts = {whole, damage.mEffect, damage.mCritical};
            args.mFloats = {contact.x, contact.y, contact.z};
            hud->spawnInternal(Vx::hashString(kDamageNumberScript), &args, 2, false);
        }
    }

    if (teamIndex(target) == 2) {
        if (cSpecEvent* events = spec ? spec->getEvent() : nullptr) {
            events->dispatchMessage(cRTTicketEnemyDamage::cMessage(&target, whole));
            if ((data.AttributeF & cAttackData::ATTRIBUTE_F_CRASH) &&
                (damage.mResult & DAMAGE_T::RESULT_LETHAL))
                events->dispatchMessage(cRTTicketAction::cMessage(2, 1));
        }
    }

    // The player's rewards of a landed hit: skill experience, defeat bonuses, statistics.
    if (attacking && attacking->isPlayer()) {
        // Comes last, so the reward code finds HP, armour and flags already updated.
        if (auto* player = dynamic_cast<tPlayer*>(attacking)) player->onAttackLanded(data, target, damage);
    }
}
