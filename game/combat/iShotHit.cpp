// The shot's side of hit delivery: attacks against the shot, the shot's own hit pass and the
// clipping of beams at what they hit.
#include <algorithm>
#include <cmath>
#include <vector>

#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cAttackTarget.h"
#include "combat/iAttacker.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "flow/iGame.h"
#include "script/tScriptCmd.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"

using Vx::Vec2;
using Vx::Vec3;

namespace {

// Shared threshold for times, speeds and depths. Where it is held against a squared velocity it
// means a speed below about 0.0032 counts as standing still.
constexpr float kEpsilon = 0.00001f;
constexpr float kSqrt3 = 1.7320508f;

// Tests the task state only. A shot whose mFinish has left FINISH_LIVE is not dying by this test
// until its task state moves too.
bool isDying(const Vx::Task& task) {
    return task.getState() >= Vx::Task::STATE_DYING;
}

// When a shot is the thing being hit, its first volume alone stands for it. The result is null for
// an attack without volumes, so callers check it before testing.
const Vx::iCollision* firstVolume(const iShot& shot) {
    const auto& volumes = shot.mAttack.getCollisions();
    return volumes.empty() ? nullptr : &volumes.front()->getCollision();
}

}  // namespace

// The target is dropped unless one branch proves it usable, so a null pointer or another kind ends
// in clear(). Both branches read through mpTarget, which must still point to an existing object
// here.
void cAttackTarget::validate() {
    bool keep = false;
    if (mpTarget && mKind == KIND_CHARACTER) {
        const auto* point = static_cast<const CHR_TARGET_POINT_T*>(mpTarget);
        const tCharacter* character = point->mpCharacter;
        constexpr uint32_t kNeeded = CHR_TARGET_POINT_T::FLAG_IN_USE | CHR_TARGET_POINT_T::FLAG_LIVE;
        // Comparing the masked flags with kNeeded demands both bits; a plain non-zero test would
        // accept a point that is in use but not live.
        keep = character && character->getState() <= Vx::Task::STATE_LIVE && character->mbTargetable &&
               (point->mFlags & kNeeded) == kNeeded && (point->mFlags & CHR_TARGET_POINT_T::FLAG_HIDDEN) == 0;
    } else if (mpTarget && mKind == KIND_SHOT) {
        const auto* shot = static_cast<const iShot*>(mpTarget);
        // A finishing shot stays a target while finish time remains. One destroyed in takeAttack
        // has its timer set to zero and is dropped here.
        keep = shot->getState() <= Vx::Task::STATE_LIVE &&
               (shot->mFinish == iShot::FINISH_LIVE || shot->mFinishTimer >= kEpsilon);
    }
    if (!keep) clear();
}

// The kind is checked before the cast because static_cast verifies nothing at run time.
tCharacter* iShot::getOwnerCharacter() const {
    const iShotOwner* owner = mpOwner.get();
    return owner && owner->getKind() == iShotOwner::KIND_CHARACTER
               ? static_cast<const cShotOwnerCharacter*>(owner)->getCharacter()
               : nullptr;
}

bool iShot::isOpenTo(const cAttackData& data) const {
    // A shot that has begun finishing can't be hit again, which keeps it from being destroyed
    // twice.
    if (mFinish != FINISH_LIVE || !mpElement) return false;
    const cAttackData* own = mAttack.getCurrentData();
    // A missing own block counts as level 0, and the comparison is strict: level 3 outclasses
    // level 2, but 2 against 2 does not.
    const bool outclassed = data.mSousaiLevel > (own ? own->mSousaiLevel : 0);
    return outclassed || (mpElement->getBasic().Flag & cShotDataBasic::FLAG_RECEIVE_DAMAGE) != 0;
}

// The rule checks come first and the collision test last; up to that point nothing on either side
// is changed, so every false return leaves the shot as it was. True means contact, even when the
// shot survives it.
bool iShot::takeAttack(iAttacker& attacker) {
    cAttack& attack = attacker.getAttack();
    const cAttackData* data = attack.getCurrentData();
    if (!data || !mpElement) return false;
    const cAttackData* own = mAttack.getCurrentData();
    const uint32_t flags = mpElement->getBasic().Flag;

    if ((flags & cShotDataBasic::FLAG_DAMAGE_ALL_TEAM) == 0 &&
        (data->AttributeF & cAttackData::ATTRIBUTE_F_ALL_TEAM) == 0) {
        const bool sameTeam = mpTeam == attacker.getTeam();
        // The comrade attribute turns the rule round: without it a shot of the attacker's team is
        // passed over, with it only such a shot can be hit. Two null teams compare as the same
        // team.
        if (sameTeam != ((data->AttributeF & cAttackData::ATTRIBUTE_F_COMRADE) != 0)) return false;
        if ((data->AttributeF & cAttackData::ATTRIBUTE_F_PLAYER_TEAM) &&
            (!mpTeam || (mpTeam->getFlags() & cChrTeam::FLAG_PLAYER_TEAM) == 0))
            return false;
    }
    if (!isOpenTo(*data)) return false;
    const bool outclassed = data->mSousaiLevel > (own ? own->mSousaiLevel : 0);
    // The shot's own address is the key both here and in registerHit below, so the two must keep
    // using the same pointer for the hit limits to work.
    if (!attack.canHit(this)) return false;
    const Vx::iCollision* volume = firstVolume(*this);
    Vx::iCollision::HIT_T hit;
    if (!volume || !attack.testCollision(*volume, &hit)) return false;

    Vec2 d = attacker.getDirectionTo(mMatrix.getTranslation());
    // Outside 3D movement only the side counts: an x of 0.3 becomes (1, 0), while 0 or less
    // becomes (-1, 0). The reversal follows, so it flips the final side.
    if (!iGame::is3DMoveNow()) d = d.x >= kEpsilon ? Vec2(1.0f, 0.0f) : Vec2(-1.0f, 0.0f);
    if (data->AttackF & cAttackData::ATTACK_F_DIR_REVERSE) d = -d;
    const Vec3 direction(d.x, d.y, 0.0f);
    const Vec3 contact = hit.mPosition;
    attack.registerHit(this);

    bool destroyed = outclassed;
    // Clash strength is worn down by the attack level: 5 against 2 leaves 3 and the shot survives,
    // while 3 against 5 stops at 0 and destroys it. The comparison prevents the unsigned value
    // from wrapping. A strength already at 0 skips this, so such a shot falls only when
    // outclassed.
    if (!outclassed && mClashStrength != 0) {
        const uint8_t level = attack.getAttackLevel();
        mClashStrength = mClashStrength > level ? static_cast<uint8_t>(mClashStrength - level) : 0;
        if (mClashStrength > 0)
            data->mFx[0].play(contact, direction);
        else
            destroyed = true;
    }
    if (destroyed) {
        mFinish = FINISH_FINISHING;
        mStateWord |= STATE_END_CLASH;
        // A zero timer leaves no finish time, so cAttackTarget::validate lets go of this shot at
        // once.
        mFinishTimer = 0.0f;
        if (own) own->mFx[3].play(contact, direction);
        if (tCharacter* character = attacker.getCharacter()) {
            // The destroyer is kept as ids, not a pointer, so the record can outlive the character
            // or object.
            mDestroyer = {DESTROYER_CHARACTER, character->mId, 0};
            if (iGame* game = iGame::get()) game->mTime.requestHitStop(3, 0.0f, character, nullptr);
        } else if (const iBgObject* object = attacker.getStageOwner()) {
            mDestroyer = {DESTROYER_BG, object->mpStage ? object->mpStage->getId() : 0u,
                          static_cast<uint16_t>(object->mIndex)};
        } else {
            mDestroyer = {DESTROYER_NONE, 0, 0};
        }
    }

    // Sent after the destruction is settled, so the handler already sees the resulting mFinish and
    // mDestroyer.
    if ((flags & cShotDataBasic::FLAG_RECEIVE_DAMAGE) && mpScript) {
        SHOT_HIT_MESSAGE_T message;
        message.mTargetId = mpScript->getMessageId();
        message.mSubKind = SHOT_HIT_MESSAGE_T::SUB_ATTACKED;
        message.mpAttack = &attack;
        message.mContact = contact;
        message.mDirection = direction;
        sendScriptMessage(message);
    }

    // The attacking shot can be used up too: with mVanishCombo 3 it finishes once its total hits
    // reach three. The kind check is what makes the cast below valid.
    if (attacker.getKind() == iAttacker::KIND_SHOT && data->mVanishCombo != 0 &&
        attack.getTotalHits() >= data->mVanishCombo) {
        static_cast<cAttackerShot&>(attacker).getShot().finishByAttack();
        data->mFx[3].play(contact, direction);
    }
    return true;
}

void iShot::updateHits() {
    const cAttackData* data = mAttack.getCurrentData();
    if (!data || !mpElement || (mAttack.getFlags() & cAttack::FLAG_ACTIVE) == 0) return;
    const uint32_t flags = mpElement->getBasic().Flag;
    if (data->mPower == 0 && (flags & cShotDataBasic::FLAG_POWER0_ATTACK) == 0) return;
    // Some shots hit only while fast enough, judged by the distance really covered: 2 units in a
    // frame time of 0.5 is speed 4, which fails an mAttackSpeed of 5. The frame time is checked
    // first because it is the divisor.
    if (const cShotDataMove* move = mpElement->getMove(); move && move->mAttackSpeed >= kEpsilon) {
        const float dt = getFrameTime();
        if (dt < kEpsilon) return;
        if (Vec3::length(mMatrix.getTranslation() - mPrevPosition) / dt < move->mAttackSpeed) return;
    }
    tCharacter* ownerCharacter = getOwnerCharacter();
    cAttackerShot attacker(*this);

    // A handler run by a hit may make or finish shots: the walk keeps to the list as it was
    // and passes over shots that have died since.
    // A block without a clash level touches only shots that take damage: when none is
    // listed, no shot can be hit and the walk is skipped.
    sShot* shots = sShot::get();
    if (shots && (data->mSousaiLevel != 0 || shots->hasDamageTakers())) {
        // The walk's copy is kept between frames, so the pass allocates nothing once warm.
        shots->copyShots(mHitWalk);
        for (iShot* other : mHitWalk) {
            if (other == this || isDying(*other)) continue;
            // Shots neither outclassed by the block nor taking damage pass at once, before the
            // attacker is asked anything.
            if (!other->isOpenTo(*data)) continue;
            // Spares the shot that spawned this one; a parent id of 0 means there is none.
            if (mParentId != 0 && other->getId() == mParentId) continue;
            if (mpOwner && other->getOwner() && mpOwner->isSame(*other->getOwner())) continue;
            if (!other->takeAttack(attacker)) continue;
            // takeAttack may run a script that ends this shot, so the pass stops before using its
            // attack again.
            if (isDying(*this)) return;
            const cAttackData* now = mAttack.getCurrentData();
            if ((flags & cShotDataBasic::FLAG_PIERCE) || (now && now->mVanishCombo == 1) ||
                Vec3::lengthSq(mVelocity) < kEpsilon)
                continue;
            Vx::iCollision::HIT_T hit;
            const Vx::iCollision* volume = firstVolume(*other);
            // takeAttack keeps its contact to itself, so the test is repeated to learn where to
            // cut the beam.
            if (volume && mAttack.testCollision(*volume, &hit)) clipBeam(hit);
        }
    }

    if (const sCharacter* characters = sCharacter::get()) {
        for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
            const std::vector<tCharacter*>& members = characters->getTeam(team).getMembers();
            // By index: a handler may take a character off its team.
            for (size_t i = 0; i < members.size(); ++i) {
                tCharacter& target = *members[i];
                // The clip runs its own test against field volumes, so a beam can be stopped by a
                // character even when no life group was hit.
                if (hitCharacter(target, ownerCharacter)) clipBeamToCharacter(target);
                if (isDying(*this)) return;
            }
        }
    }

    const sBg* stages = sBg::get();
    if (const tBg* stage = stages ? stages->getCurrentTask() : nullptr) {
        for (const auto& object : stage->getObjects()) {
            iBgObject::EVENT_HIT_T hit;
            // A touch without real depth is not registered. Stage objects don't shorten the beam
            // here.
            if (object->hitTestEvent(mAttack, hit) && hit.mDepth >= kEpsilon)
                mAttack.registerHit(hit.mpObject);
        }
    }
}

bool iShot::hitCharacter(tCharacter& target, tCharacter* ownerCharacter) {
    const cAttackData* data = mAttack.getCurrentData();
    if (!data || !mpElement) return false;
    if (!target.canBeHitBy(data, ownerCharacter) || (target.getFlagWord(tCharacter::kAbilityFlagWord) & tCharacter::ABILITY_B_NO_DAMAGE_SHOT))
        return false;
    const Vx::cRangeValue<Vec3> box = getBounds();
    const Vec3 centre = (box.mMin + box.mMax) * 0.5f;
    const Vec3 half = (box.mMax - box.mMin) * 0.5f;
    // Sphere around the bounds, from the longest half side: halves of 1, 2 and 4 give about 6.93,
    // more than the true half diagonal of about 4.58. It may be too large but never too small, so
    // the reach test drops no box that touches.
    const float radius = kSqrt3 * std::max({half.x, half.y, half.z});
    if (!target.isWithinReach(centre, radius)) return true;

    const uint32_t flags = mpElement->getBasic().Flag;
    cAttackerShot attacker(*this);
    for (size_t g = 0; g < target.mStatus->mGroups.size(); ++g) {
        const cChrLifeGroup& group = *target.mStatus->mGroups[g];
        Vec3 contact;
        Vec3 direction;
        iChrLife* life = mAttack.testHurtGroup(centre, radius, target, group, contact, direction);
        if (!life) continue;
        // Without a direction offset a moving shot pushes along its frame's z row; a standing one
        // keeps the direction found by testHurtGroup.
        if (Vec3::lengthSq(data->mDirectionOffset) == 0.0f) {
            if (Vec3::lengthSq(mVelocity) != 0.0f) {
                const Vx::Matrix& frame = getFrame();
                direction = Vec3(frame.r2.x, frame.r2.y, frame.r2.z);
            }
        } else {
            direction = mAttack.getHitDirection(getFrame(), contact);
        }
        // Registered before the power check, so a block without power still uses up its hit on
        // this group.
        mAttack.registerHit(&group);
        uint8_t defeated = 0;
        if (data->mPower != 0) {
            attacker.applyHit(target, life, contact, direction, &defeated);
            tCharacter::countHit(ownerCharacter, attacker, data, target);
            target.afterHitTaken(life, ownerCharacter, data, contact, direction);
        }
        if (mpScript) {
            SHOT_HIT_MESSAGE_T message;
            message.mTargetId = mpScript->getMessageId();
            message.mSubKind = SHOT_HIT_MESSAGE_T::SUB_CHARACTER;
            message.mpCharacter = &target;
            message.mpAttack = &mAttack;
            message.mContact = contact;
            message.mDirection = direction;
            sendScriptMessage(message);
        }
        // FLAG_FINISH_PIERCE lets the shot go on only through targets it defeats. With zero power,
        // defeated stays 0 and the shot finishes.
        if ((data->mVanishCombo != 0 && mAttack.getTotalHits() >= data->mVanishCombo) ||
            ((flags & cShotDataBasic::FLAG_FINISH_PIERCE) && !defeated))
            finishByAttack();
        // Once the shot is finishing, the character's remaining life groups are left untouched.
        if (mFinish != FINISH_LIVE || isDying(*this)) break;
    }
    return true;
}

void iShot::clipBeamToCharacter(const tCharacter& target) {
    const cAttackData* data = mAttack.getCurrentData();
    if (!mpElement || (mpElement->getBasic().Flag & cShotDataBasic::FLAG_PIERCE)) return;
    if ((data && data->mVanishCombo == 1) || Vec3::lengthSq(mVelocity) < kEpsilon) return;
    Vx::iCollision::HIT_T best;
    // Starting below zero lets the first contact replace it; if there is none, the depth check
    // after the loop fails and the beam keeps its length.
    best.mDepth = -1.0f;
    for (const CHR_FIELD_VOLUME_T& field : target.mFieldVolumes) {
        if (!field.mpVolume) continue;
        // A volume without a record clips by default; one with a record needs the flag.
        if (field.mbHasRecord && (field.mRecordFlags & CHR_FIELD_VOLUME_T::FLAG_CLIPS_SHOTS) == 0) continue;
        Vx::iCollision::HIT_T hit;
        if (mAttack.testCollision(field.mpVolume->getShape(), &hit) && hit.mDepth > best.mDepth) best = hit;
    }
    if (best.mDepth >= kEpsilon) clipBeam(best);
}

void iShot::clipBeam(const Vx::iCollision::HIT_T& contact) {
    if (mSegments.empty() || !mpElement) return;
    SEGMENT_T& segment = mSegments.front();
    const cShotDataMove* move = mpElement->getMove();
    const float radius =
        move && segment.mIndex < move->Collisions.size() ? move->Collisions[segment.mIndex].mRadius : 0.0f;
    // Pulls the end back by the radius so the sphere's edge, not its centre, meets the contact: 10
    // units away with radius 2 gives a length of 8 along the segment.
    const float l = Vec3::length(contact.mPosition - segment.mStart) - radius;
    const Vec3 span = segment.mEnd - segment.mStart;
    // A segment of almost no length has no direction to normalize, so x stands in.
    const Vec3 unit = Vec3::lengthSq(span) < kEpsilon ? Vec3(1.0f, 0.0f, 0.0f) : Vec3::normalize(span);
    const Vec3 oldEnd = segment.mEnd;
    segment.mEnd = segment.mStart + unit * l;
    // The shot's position moves with the cut end, in both matrices, so getFrame and getPosition
    // agree.
    mMatrix.r3 = Vx::Vec4(segment.mEnd.x, segment.mEnd.y, segment.mEnd.z, 1.0f);
    if (Vx::Matrix* moved = getMovedMatrix()) moved->r3 = mMatrix.r3;
    // A laser's length is the cut length itself. Other kinds lose what the end moved: length 20
    // with the end drawn back from 12 to 8 leaves 16.
    if (mpElement->getBasic().Type == cShotDataBasic::TYPE_LASER)
        mLength = l;
    else
        mLength -= Vec3::length(segment.mEnd - oldEnd);
}
