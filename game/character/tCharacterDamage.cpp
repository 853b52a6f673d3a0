// The character's side of a hit: the resolution of its own attack, the hit rules, the damage
// state it is left in and the counters of hits given and taken.
#include <algorithm>
#include <cmath>

#include "audio/cAudioChannel.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/iCollision.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/cResourceAttack.h"
#include "combat/iAttacker.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "model/cAnimation.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

using Vx::Vec2;
using Vx::Vec3;

namespace {

// Carries a hit from the attacking character to its target and records the outcome on both.
// resolveAttackHits bounds the attack with a sphere, filters characters by distance and by
// canBeHitBy, and passes each life group to hitTarget, which applies the damage before countHit
// updates the counters; shots and stage objects follow. damageTdown is a second way in, for
// throws: it looks an attack up by name and skips the volume tests. The target's mDamage is the
// shared record, and setDamageState must write its kind before setStiffTime reads it.
constexpr float kEpsilon = 0.00001f;
constexpr float kSqrt3 = 1.7320508f;
constexpr float kPi = 3.14159265f;
constexpr float kRadToDeg = 57.295776f;
constexpr float kDegToRad = 0.017453292f;
// The player-invulnerable bit of the in-game process's scene word.
constexpr uint32_t kScenePlayerInvulnerable = 0x80000u;

using C = tCharacter;

// Either flag is enough. The hit rules, the air counters and the choice of damage kind all ask
// here, so they agree on who is in the air.
bool isAirborne(const tCharacter& c) {
    return (c.getFlagWord(2) & C::STATE_FLAG_FLOAT) || (c.getFlagWord(1) & C::ACT_FLAG_FLOAT);
}

// A character without a team gets 255, which keeps it out of the rules for team 0.
uint8_t teamIndex(const tCharacter& c) {
    return c.mTeam ? c.mTeam->getIndex() : 255;
}

// Without a current action no scene bit is set, so the scene's invulnerability rule does not
// apply.
uint32_t sceneFlags() {
    const sAction* action = sAction::getAction();
    return action ? action->mScene.mSceneFlags : 0u;
}

// The world-space box of every hit volume of the attack, as a sphere: the box's centre and
// sqrt(3) times its largest half extent plus the largest volume's radius.
bool attackSphere(const cAttack& attack, Vec3& centre, float& radius) {
    const auto& volumes = attack.getCollisions();
    if (volumes.empty()) return false;
    // The box starts inside out, so the first point replaces both corners.
    Vec3 lo(1e30f, 1e30f, 1e30f);
    Vec3 hi(-1e30f, -1e30f, -1e30f);
    float largest = 0.0f;
    for (const auto& volume : volumes) {
        const Vx::iCollision& shape = volume->getCollision();
        for (const Vec3& p : {shape.getStartPosition(), shape.getEndPosition()}) {
            lo = Vec3(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vec3(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
        largest = std::max(largest, shape.getBoundingRadius());
    }
    centre = (lo + hi) * 0.5f;
    const Vec3 half = (hi - lo) * 0.5f;
    // A box's half diagonal is at most sqrt(3) times its largest half extent, so the sphere
    // encloses the box. Points (0,0,0) and (4,2,0) with radius 1 give half extents 2, 1, 0 and a
    // radius of about 4.46, while the corners lie 2.24 from the centre.
    radius = kSqrt3 * std::max({half.x, half.y, half.z}) + largest;
    return true;
}

}  // namespace

// Gives two results: the return value is the attack figure times buff 8, and rate is multiplied in
// place by the status scale and buff 4. The caller must set rate beforehand: 1.5 with a scale of 2
// and a buff of 1.2 becomes 3.6.
float chr_getAttackPower(const tCharacter& character, uint8_t attribute, float& rate) {
    (void)attribute;
    const float attackRate = character.mAbility ? character.mAbility->getBuffValue(4) : 1.0f;
    const float offenseRate = character.mAbility ? character.mAbility->getBuffValue(8) : 1.0f;
    rate *= (character.mStatus ? character.mStatus->mAttackScale : 1.0f) * attackRate;
    return static_cast<float>(character.getAttack()) * offenseRate;
}

void tCharacter::resolveAttackHits() {
    if ((getFlagWord(0) & CHR_FLAG_NO_ACTIVE) || (mSysFlag & SYS_FLAG_NOT_HITTABLE)) return;
    // An attack without volumes stops here, so it reaches neither characters, shots nor stage
    // objects.
    if (!mAttack || !(mAttack->getFlags() & cAttack::FLAG_ACTIVE) || mAttack->getCollisions().empty()) return;
    if (getFlagWord(3) & SWITCH_FLAG_DISP) return;
    const cAttackData* data = mAttack->getCurrentData();
    if (!data) return;
    Vec3 centre;
    float radius = 0.0f;
    if (!attackSphere(*mAttack, centre, radius)) return;

    if (const sCharacter* characters = sCharacter::get()) {
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
            // The published list stays valid for the frame step, also when a hit's handlers
            // take characters off their teams.
            for (tCharacter* target : characters->getTeam(team).view()) {
                // The three tests only read, so the cheap distance reject goes first: most
                // characters are far from any attack, and the rules fold the ability union.
                if (!target->isWithinReach(centre, radius)) continue;
                if (!target->canBeHitBy(data, this)) continue;
                // canBeHitBy does not cover this ability bit, so a true answer from it alone does
                // not mean that a direct attack lands.
                if (target->getFlagWord(kAbilityFlagWord) & ABILITY_B_NO_DAMAGE_DIRECT) continue;
                // Each life group is tried separately, so one pass can land on several groups of
                // the same target.
                for (size_t g = 0; g < target->mStatus->mGroups.size(); ++g)
                    hitTarget(centre, radius, *target, *target->mStatus->mGroups[g]);
            }
        }
    }

    sShot* shots = sShot::get();
    // The shot list is copied and walked only if this attack has a mSousaiLevel or some shot can
    // take damage.
    if (shots && (data->mSousaiLevel != 0 || shots->hasDamageTakers())) {
        std::vector<iShot*> walk;
        // The loop runs over a copy of the list, so a shot that adds or removes others while
        // taking the attack does not upset the iteration.
        shots->copyShots(walk);
        cAttackerCharacter attacker(*this, *mAttack);
        for (iShot* shot : walk) {
            if (shot->getState() >= Vx::Task::STATE_DYING || !shot->isOpenTo(*data)) continue;
            shot->takeAttack(attacker);
        }
    }

    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    // Stage objects are tested for the player's attacks and for crash attacks. Other characters'
    // ordinary attacks pass them by.
    if (stage && (isPlayer() || (data->AttributeF & cAttackData::ATTRIBUTE_F_CRASH))) {
        for (const auto& object : stage->getObjects()) {
            iBgObject::EVENT_HIT_T hit;
            // A touch shallower than kEpsilon is not registered as a hit.
            if (object->hitTestEvent(*mAttack, hit) && hit.mDepth >= kEpsilon)
                mAttack->registerHit(hit.mpObject);
        }
    }
}

// Changes nothing, so it can be asked repeatedly. The attacker may be null: it then counts as
// neither this character nor a team mate. Distance and contact are left to isWithinReach and
// hitTarget.
bool tCharacter::canBeHitBy(const cAttackData* data, const tCharacter* attacker) const {
    if (!data) return false;
    const uint32_t attackF = data->AttackF;
    const uint32_t attributeF = data->AttributeF;
    const uint32_t ability = getFlagWord(kAbilityFlagWord);
    if (attackF & cAttackData::ATTACK_F_HIT_ONLY_SHOT) return false;
    // The suicide bit lifts just this test. The character is also on its own team, so the attack
    // still needs the comrade or all-team bit, or a matching ability, to get through the team
    // rules below.
    if (attacker == this && !(attributeF & cAttackData::ATTRIBUTE_F_SUICIDE)) return false;
    // Team pointers are compared, so two characters without a team count as team mates.
    const bool sameTeam = attacker && attacker->mTeam == mTeam;
    // The all-team bit on the attack, or the matching ability on the target, skips this whole
    // block, including the player-team limit at its end.
    if (!(attributeF & cAttackData::ATTRIBUTE_F_ALL_TEAM) &&
        !(ability & cChrAbility::FLAG_B_DAMAGE_ALL_TEAM)) {
        // A comrade attack hits team mates and nobody else. Without that bit the rule turns round,
        // and a team mate is hit only if its ability allows it.
        if (attributeF & cAttackData::ATTRIBUTE_F_COMRADE) {
            if (!sameTeam) return false;
        } else if (sameTeam && !(ability & cChrAbility::FLAG_B_DAMAGE_SELF_TEAM)) {
            return false;
        }
        if ((attributeF & cAttackData::ATTRIBUTE_F_PLAYER_TEAM) && teamIndex(*this) != 0) return false;
    }
    if ((getFlagWord(0) & CHR_FLAG_NO_ACTIVE) || (mSysFlag & SYS_FLAG_NOT_HITTABLE)) return false;
    // An age of exactly 2 is still refused.
    if (mAge <= 2.0f) return false;
    const uint32_t switches = getFlagWord(3);
    if (switches & SWITCH_FLAG_DISP) return false;
    if (teamIndex(*this) == 0 && (sceneFlags() & kScenePlayerInvulnerable)) return false;
    // A remainder of up to kEpsilon counts as run out, so a rounding leftover does not keep the
    // character invincible.
    if (mInvincibleTime > kEpsilon) return false;
    if (ability & cChrAbility::FLAG_B_NO_DAMAGE) return false;
    if (switches & (SWITCH_FLAG_DAMAGE | SWITCH_FLAG_CHASE)) return false;
    if ((switches & SWITCH_FLAG_DAMAGE_SELF_TEAM) && sameTeam) return false;
    const bool airborne = isAirborne(*this);
    const uint32_t act = getFlagWord(1);
    // The stance rules combine, so each set bit narrows the targets. A crouching character avoids
    // a high attack, and one lying down is hit only with ATTACK_F_HIT_DOWN.
    if ((attackF & cAttackData::ATTACK_F_AIR) && !airborne) return false;
    if ((attackF & cAttackData::ATTACK_F_HIGH) && (act & ACT_FLAG_SIT)) return false;
    if ((attackF & cAttackData::ATTACK_F_GROUND) && airborne) return false;
    if ((act & ACT_FLAG_DOWN) && !(attackF & cAttackData::ATTACK_F_HIT_DOWN)) return false;
    // Being dead does not in itself prevent a hit; the attack has to carry ATTACK_F_NO_HIT_DIE.
    if ((getFlagWord(0) & CHR_FLAG_DEAD) && (attackF & cAttackData::ATTACK_F_NO_HIT_DIE)) return false;
    return true;
}

// Returns false if no life in the group was touched, and then neither registers nor counts
// anything. The steps after the contact test depend on their order.
bool tCharacter::hitTarget(const Vec3& centre, float radius, tCharacter& target, const cChrLifeGroup& group) {
    const cAttackData* data = mAttack ? mAttack->getCurrentData() : nullptr;
    if (!data) return false;
    Vec3 contact;
    Vec3 normal;
    iChrLife* life = mAttack->testHurtGroup(centre, radius, target, group, contact, normal);
    if (!life) return false;
    Vec3 direction;
    if (data->AttributeF & cAttackData::ATTRIBUTE_F_CRASH) {
        // A crash attack pushes along the character's own movement. If the squared movement is
        // below kEpsilon, about 0.003 in length, there is no usable direction and the negated
        // third matrix row serves instead.
        const Vec3 v = mPosDelta;
        direction = Vec3::lengthSq(v) < kEpsilon ? -Vec3(mMatrix.r2.x, mMatrix.r2.y, mMatrix.r2.z)
                                                 : Vec3::normalize(v);
    } else {
        direction = mAttack->getHitDirection(mMatrix, contact);
    }
    mAttack->registerHit(&group);
    cAttackerCharacter attacker(*this, *mAttack);
    // Has to come before countHit, which reads the attacker's mLastDamage and the target's state
    // flags.
    attacker.applyHit(target, life, contact, direction);
    countHit(this, attacker, data, target);
    target.afterHitTaken(life, this, data, contact, direction);
    return true;
}

// attacking may be null; the target's counters are then still updated and just the attacker's side
// is skipped.
void tCharacter::countHit(tCharacter* attacking, iAttacker& attacker, const cAttackData* data,
                          tCharacter& target) {
    if (!data) return;
    // Hits with this bit are credited to the player whoever made them, or to nobody if there is no
    // player.
    if (data->AttributeF & cAttackData::ATTRIBUTE_F_PLAYER_POWER) {
        const sCharacter* characters = sCharacter::get();
        attacking = characters ? characters->getPlayer() : nullptr;
    }
    cChrDamage& taken = *target.mDamage;
    const uint32_t state = target.getFlagWord(2);
    // An attack with no power can put the target in its damage state without adding to the hit
    // counts.
    if ((state & STATE_FLAG_DAMAGE) && data->mPower > 0) {
        taken.mHitCount =
            static_cast<uint16_t>(std::min<uint32_t>(taken.mHitCount + 1u, cChrDamage::kMaxHits));
        if (attacking) attacking->addHitCounts(1, attacker.mLastDamage);
        taken.mTotal = std::clamp(taken.mTotal + attacker.mLastDamage, 0.0f, cChrDamage::kMaxTotal);
        if (isAirborne(target)) {
            if (attacking)
                attacking->mAirHitCount =
                    std::min<uint32_t>(attacking->mAirHitCount + 1u, cChrDamage::kMaxHits);
            taken.mAirHitCount =
                static_cast<uint16_t>(std::min<uint32_t>(taken.mAirHitCount + 1u, cChrDamage::kMaxHits));
        }
    }
    // A guarded hit ends the run of hits on both sides. It comes after the counting above, so if
    // both states are set the guard wins. The damage totals are kept.
    if (state & STATE_FLAG_GUARD) {
        if (attacking) {
            attacking->mAirHitCount = 0;
            // Subtracting the maximum clears any count, since addHitCounts stops at zero.
            attacking->addHitCounts(-static_cast<int32_t>(cChrDamage::kMaxHits), 0.0f);
        }
        taken.mHitCount = taken.mAirHitCount = 0;
    }
}

// hits may be negative. Every call restarts mComboTime at 180, including one that clears the
// counts after a guard.
void tCharacter::addHitCounts(int32_t hits, float damage) {
    const auto add = [hits](uint32_t value) {
        return static_cast<uint32_t>(
            std::clamp<int64_t>(static_cast<int64_t>(value) + hits, 0, cChrDamage::kMaxHits));
    };
    mHitCount = add(mHitCount);
    mCombo = add(mCombo);
    mDamageDealt = std::clamp(mDamageDealt + damage, 0.0f, cChrDamage::kMaxTotal);
    mComboTime = 180.0f;
}

// Runs on the thrown character and finds the thrower through mThrowPartner. A return of 0 can mean
// that the thrower, the named attack or the main life was missing, as well as no damage.
float tCharacter::damageTdown(const char* name, int16_t hits) {
    const sCharacter* characters = sCharacter::get();
    tCharacter* thrower =
        characters && mThrowPartner != 0 ? characters->findCharacter(mThrowPartner) : nullptr;
    if (!thrower || !thrower->mAttackResource || !thrower->mAttack) return 0.0f;
    const cResourceAttackElem* element = thrower->mAttackResource->findAttack(name ? name : "");
    if (!element) {
        VX_ERROR("tCharacter::damageTdown: Attack resource not found (%s:%s)", thrower->getName().c_str(),
                 name ? name : "");
        return 0.0f;
    }
    const cAttackData& data = element->getData();
    iChrLife* life = getMainLife();
    if (!life) return 0.0f;
    cAttackerCharacter attacker(*thrower, *thrower->mAttack);
    // The attacker object is built on the thrower's current attack, so the named attack's data has
    // to be put in before the damage is calculated.
    attacker.mpBlockOverride = &data;
    DAMAGE_T damage;
    damage.mAttacker = &attacker;
    damage.mAttackerTeam = attacker.getTeam();
    damage.mAttackerFlags = thrower->getFlagWord(2);
    attacker.calcDamage(data, damage, *this, *life);
    // Decided before delivery, while the life still has its old hit points and so that
    // deliverDamage receives the flag.
    if (isLethalHit(*life, damage.mDamage)) damage.mResult |= DAMAGE_T::RESULT_LETHAL;
    const float yaw = mAngle.y * kDegToRad;
    // The direction is the thrown character's own facing on the ground plane: a yaw of 90 degrees
    // gives (1, 0, 0).
    attacker.deliverDamage(data, *this, *life, damage, mPos, Vec3(std::sin(yaw), 0.0f, std::cos(yaw)));
    // Set after delivery, so this kind is the one that remains.
    mDamage->mKind = cChrDamage::KIND_TDOWN;
    // With zero hits the thrower's damage total and combo time are left alone too, because
    // addHitCounts is not called.
    if (hits != 0) {
        const auto add = [hits](uint16_t value) {
            return static_cast<uint16_t>(std::clamp<int32_t>(value + hits, 0, cChrDamage::kMaxHits));
        };
        mDamage->mHitCount = add(mDamage->mHitCount);
        if (isAirborne(*this)) mDamage->mAirHitCount = add(mDamage->mAirHitCount);
        thrower->addHitCounts(hits, damage.mDamage);
    }
    return damage.mDamage;
}

// Returns data only for an active attack with the ATEMI attribute. Null therefore does not mean
// that the character is not attacking.
const cAttackData* tCharacter::getActiveAttack() const {
    if (!mAttack || !(mAttack->getFlags() & cAttack::FLAG_ACTIVE)) return nullptr;
    const cAttackData* data = mAttack->getCurrentData();
    return data && (data->AttributeF & cAttackData::ATTRIBUTE_F_ATEMI) ? data : nullptr;
}

// Compares with the hit points as they stand, so it must be asked before the damage is taken off.
// A life or character already dead gives false, so the same death is not reported twice.
bool tCharacter::isLethalHit(const iChrLife& life, float amount) const {
    if ((getFlagWord(0) & CHR_FLAG_DEAD) || life.isDead()) return false;
    const uint32_t survive = cChrAbility::FLAG_B_UNDEAD | cChrAbility::FLAG_B_LIFE_REMAIN;
    // The two survival abilities prevent a lethal result unless mDeathAllowed is nonzero.
    if ((getFlagWord(kAbilityFlagWord) & survive) && mStatus->mDeathAllowed == 0) return false;
    // Damage equal to the remaining hit points kills: 30 against 30 is lethal.
    return life.getHp() <= amount;
}

// Reaction bits are only added, so any that damage already carries stay set.
void tCharacter::setDamageState(DAMAGE_T& damage, const cAttackData& data) {
    cChrDamage& state = *mDamage;
    state.mLevel = data.mLevel;
    state.mPoint = data.mPoint;
    state.mAttribute = damage.mAttribute;
    state.mElement = data.Element;
    const uint32_t attributeF = data.AttributeF;
    if (attributeF & cAttackData::ATTRIBUTE_F_SHOT) damage.mReaction |= DAMAGE_T::REACTION_SHOT;
    if (damage.mAttacker && damage.mAttacker->getKind() == iAttacker::KIND_EVCOM)
        damage.mReaction |= DAMAGE_T::REACTION_EVCOM;
    if (attributeF & cAttackData::ATTRIBUTE_F_EX) damage.mReaction |= DAMAGE_T::REACTION_EX;
    if (data.AttackF & cAttackData::ATTACK_F_NO_EVADE) damage.mReaction |= DAMAGE_T::REACTION_NO_EVADE;
    if (data.AttackF & cAttackData::ATTACK_F_NO_SP_ARMOR) damage.mReaction |= DAMAGE_T::REACTION_NO_SP_ARMOR;
    if (attributeF & cAttackData::ATTRIBUTE_F_CRASHER) damage.mReaction |= DAMAGE_T::REACTION_CRASHER;
    if (attributeF & cAttackData::ATTRIBUTE_F_BLOCKING) damage.mReaction |= DAMAGE_T::REACTION_BLOCKING;
    // Tests the crasher bit in the character's own flag word 4, not in the reaction just built
    // from this attack.
    if ((attributeF & cAttackData::ATTRIBUTE_F_REBOUND) && (getFlagWord(4) & DAMAGE_T::REACTION_CRASHER))
        setFlag(5, SUB_FLAG_DAMAGE_STATE);

    uint8_t kind = cChrDamage::KIND_NONE;
    // Tested first, so this value in the air field also suppresses the reaction of a target
    // standing on the ground.
    if (data.mDamageStateAir == cChrDamage::KIND_NO_REACTION) {
        kind = cChrDamage::KIND_NO_REACTION;
    } else if (isAirborne(*this)) {
        switch (data.mDamageStateAir) {
            case cChrDamage::KIND_SMASH:
                kind = cChrDamage::KIND_SMASH;
                break;
            case cChrDamage::KIND_BOUND:
                kind =
                    state.mKind == cChrDamage::KIND_BOUND ? cChrDamage::KIND_FLOAT : cChrDamage::KIND_BOUND;
                break;
            case cChrDamage::KIND_STRIKE:
            case cChrDamage::KIND_VROLL:
                kind = cChrDamage::KIND_VROLL;
                break;
            default:
                kind = cChrDamage::KIND_FLOAT;
                break;
        }
    } else if (getFlagWord(kAbilityFlagWord) & cChrAbility::FLAG_B_DAMAGE_FLOAT_NG) {
        kind = cChrDamage::KIND_NONE;
    } else if (getFlagWord(1) & ACT_FLAG_DOWN) {
        kind = cChrDamage::KIND_FLOAT;
    } else {
        const uint8_t land = data.mDamageStateLand;
        // The range test relies on the order of the KIND_ values; one added between smash and
        // vroll would be accepted here as well.
        kind = land >= cChrDamage::KIND_SMASH && land <= cChrDamage::KIND_VROLL
                   ? land
                   : uint8_t{cChrDamage::KIND_NONE};
    }
    state.mKind = kind;
    // Has to follow the choice of kind, which may differ from what the attack data asked for.
    if (cChrDamage::launches(kind)) damage.mReaction |= DAMAGE_T::REACTION_LAUNCH;
}

// Kind 1 sets the time for damage and kind 2 for a guard. Kinds 0 and 3 merely become the pending
// slot and leave their time as it was.
void tCharacter::setStiffTime(const cAttackData& data, uint8_t kind) {
    static constexpr int kDamageStiff[3] = {15, 20, 25};
    static constexpr int kGuardStiff[3] = {12, 16, 21};
    if (kind >= 4) return;
    mStiffSlotPending = kind;
    // Levels above 2 share the last table entry, which also keeps the index inside the tables.
    const int level = std::min<int>(data.mLevel, 2);
    int value = 0;
    if (kind == 1) {
        // Reads the kind that setDamageState stored for this hit. A launching kind takes its time
        // from mAirStiffUkemi alone, without the level's share; otherwise mStiffDamage 4 at level
        // 1 gives 24.
        value = cChrDamage::launches(mDamage->mKind) ? data.mAirStiffUkemi
                                                     : data.mStiffDamage + kDamageStiff[level];
    } else if (kind == 2) {
        value = data.mStiffGuard + kGuardStiff[level];
    } else {
        return;
    }
    // The data can hold negative corrections: -30 at level 2 gives -5, which is stored as 0.
    mStiffTime[kind] = static_cast<float>(std::max(value, 0));
}

void tCharacter::setHitDirection(const cAttackData& data, DAMAGE_T& damage, const Vec2& direction) {
    float yaw = mAngle.y;
    if (getFlagWord(1) & ACT_FLAG_TURN) {
        // Early in the turn the character still faces its old way.
        const Vx::cAnimation* track = mModel ? mModel->getAnimation() : nullptr;
        const float length = track ? track->getLength() : 0.0f;
        // Frame 10 of 40 is a quarter of the way, so half a turn is added. The length test comes
        // first to avoid dividing by zero.
        if (length > kEpsilon && track->mFrame / length < 0.5f) yaw += 180.0f;
    }
    const float rad = yaw * kDegToRad;
    bool back = (damage.mResult & DAMAGE_T::RESULT_BACK) != 0;
    if (!(data.AttackF & cAttackData::ATTACK_F_NO_BACK_DAMAGE)) {
        // True when direction points against the facing (sin, cos). At yaw 0 the direction (0, -1)
        // gives 1 and counts as back, while an exact side hit gives 0 and does not.
        back = -std::sin(rad) * direction.x - std::cos(rad) * direction.y > 0.0f;
        if (back)
            damage.mResult |= DAMAGE_T::RESULT_BACK;
        else
            damage.mResult &= ~DAMAGE_T::RESULT_BACK;
    }
    // Yaw enters only through the half turn for a back hit. At yaw 0, directions (0, 1) and (0,
    // -1) both give 0, and (1, 0) gives 90 degrees. The loops below bring the result above -180
    // and up to 180.
    float angle = std::atan2(direction.y, -direction.x) - kPi * 0.5f + (back ? kPi : 0.0f);
    while (angle > kPi) angle -= 2.0f * kPi;
    while (angle <= -kPi) angle += 2.0f * kPi;
    mDamage->mHitAngle = angle * kRadToDeg;
}

// The effect and the sound are independent: a missing effect resource does not stop the sound.
// Each one started gets its own record in mEffects, tagged with the current action.
void tCharacter::spawnFxOnCharacter(const FX_REF_T& reference) {
    if (reference.mEffect != 0) {
        const ::sEffect* resources = ::sEffect::get();
        Vx::sEffect* effects = Vx::sEffect::get();
        const Vx::cEftResChain* resource = resources ? resources->findResource(reference.mEffect) : nullptr;
        if (effects && resource) {
            const Vx::cEftGroup* group =
                effects->spawn(resource, Vx::cAttachmentRot(createJointAttachment("-", Vec3()), Vec3()));
            if (group) {
                EFFECT_T record;
                record.mNameHash = reference.mEffect;
                record.mGroupId = group->mId;
                record.mAction = static_cast<int16_t>(mAction);
                record.mCondition = EFFECT_T::CONDITION_DAMAGE_ENDED;
                // Held just for the push and released at the end of this block, before the sound
                // part takes the same mutex.
                std::lock_guard lock(mMutex);
                mEffects.push_back(record);
            }
        }
    }
    const int32_t id = reference.findSound();
    sAudio* audio = sAudio::get();
    // A negative id means there is no sound to play, and it must be caught before the cast to 16
    // bits.
    if (id < 0 || !audio) return;
    Vx::cAudioChannel* channel = audio->play(reference.mPool, static_cast<uint16_t>(id), 0, 0);
    if (!channel) return;
    channel->setAttachment(createJointAttachment("-", Vec3()), 1200.0f, 1.17549435e-38f, 0);
    if (channel->isLiveChannel()) channel->setPitch(std::clamp(Vx::randomFloat(0.9f, 1.1f), 0.01f, 2.0f));
    std::lock_guard lock(mMutex);
    EFFECT_T record;
    // The record keeps the channel's serial, not its pointer.
    record.mChannel = channel->getSerial();
    record.mAction = static_cast<int16_t>(mAction);
    mEffects.push_back(record);
}

void tCharacter::onHitGiven(tCharacter& target, iChrLife* life, DAMAGE_T& damage, const Vec3& contact,
                            const Vec3& direction) {
    (void)target;
    (void)life;
    (void)damage;
    (void)contact;
    (void)direction;
}

void tCharacter::onHitTaken(iChrLife* life, DAMAGE_T& damage, const Vec3& contact, const Vec3& direction) {
    (void)life;
    (void)damage;
    (void)contact;
    (void)direction;
}

// Called by hitTarget as its last step, when the damage has been applied and the counters updated.
// The body here does nothing.
void tCharacter::afterHitTaken(iChrLife* life, tCharacter* attacking, const cAttackData* data,
                               const Vec3& contact, const Vec3& direction) {
    (void)life;
    (void)attacking;
    (void)data;
    (void)contact;
    (void)direction;
}
