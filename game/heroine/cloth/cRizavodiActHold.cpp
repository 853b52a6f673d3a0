/*
 * Runs the hold on whatever the cloth's tip has caught, a creature or an object of the stage. At
 * most one component is active at a time: a turn that moves the heroine past the hit, or a smash
 * or throw that swings the held creature around her. The start methods put a component in place,
 * and the hold's hooks pass each step on to it. For hooks in the stage, updateB starts and steps
 * the hook, and finish or the destructor lets it go. Lastly, decideTakedown reads the buttons and
 * queues a takedown with the throw manager.
 */
#include "heroine/cloth/cRizavodiActHold.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "character/tChrPostProcess.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftZanplu.h"
#include "heroine/cloth/ClothFx.h"
#include "heroine/cloth/cChrRizavodi.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/iRizavodiHit.h"
#include "math/Matrix.h"
#include "math/SegmentPlane.h"
#include "stage/cBoHook.h"
#include "stage/iBgObject.h"
#include "system/Hash.h"

using Vx::Vec3;

namespace {

constexpr float kPi = 3.14159265f;
// Both limits are compared with a running angle that is not wrapped: the first is a full turn and
// 45 degrees, the second one and three quarter turns.
constexpr float kStrikeAngle = 7.0685835f;  // 2.25 pi
constexpr float kDoneAngle = 10.995574f;    // 3.5 pi
constexpr const char* kRemoveEffect = "Effect/Common/Character/Yorune/RizavodiRemoveEnemy.eft";
constexpr uint16_t kRemoveSound = 622;
constexpr const char* kTurnTrailEffect = "Effect/Common/Character/Yorune/RizavodiTurnLocusH.eft";

// The turn's trail on the heroine, its slash trails drawn between her hand (the tip's anchor)
// and the tip. The group id is read back from her effect records by the path's hash: another
// thread may add records of its own in between.
void spawnTurnTrail(tCharacter& owner, const cRizavodiTopEx& tip) {
    if (!owner.updateAttachedFx(kTurnTrailEffect, "-", Vec3(), tCharacter::EFFECT_T::FLAG_PRUNE)) return;
    const uint32_t hash = Vx::hashString(kTurnTrailEffect);
    uint32_t id = 0;
    {
        std::lock_guard lock(owner.mMutex);
        // Searched from the back of the list, so that with several records of the same effect the
        // last one is taken and not the trail of an earlier turn. The lock is needed because other
        // threads may change the list.
        for (auto it = owner.mEffects.rbegin(); it != owner.mEffects.rend() && id == 0; ++it) {
            if (it->mNameHash == hash) id = it->mGroupId;
        }
    }
    Vx::sEffect* effects = Vx::sEffect::get();
    Vx::cEftGroup* group = effects && id != 0 ? effects->findGroup(id) : nullptr;
    if (!group) return;
    std::vector<Vx::cEftZanpluPrim> trails(2);
    trails[0].mPoint = tip.mAnchorAttachment;
    trails[1].mPoint = Vx::cAttachment(&tip.mFrame, Vec3());
    // The head positions all start at the point's present place, so the trail begins with no
    // length and does not streak in from a default position.
    for (Vx::cEftZanpluPrim& trail : trails) trail.mHead = trail.mPrevHead = trail.mHead2 = trail.mPoint.getPosition();
    for (Vx::tEftBase* element : group->getElements()) {
        if (element->getKind() == Vx::EFT_KIND_ZANPLU) static_cast<Vx::tEftZanplu*>(element)->createPrims(trails);
    }
}

// atan2(-dy/r, dx/r) + pi/2 of the offset, kept below pi.
float swingAngleOf(const Vec3& offset) {
    const float r = Vec3::length(offset);
    // Gives the angle a for which (sin a, cos a) points along the offset, so placeCreature in the
    // smash starts where the creature already is. Up is 0, right is 90 degrees and left is -90. A
    // zero offset gives 90 degrees and avoids the division.
    float a = r > 0.0f ? std::atan2(-offset.y / r, offset.x / r) + kPi * 0.5f : kPi * 0.5f;
    if (a >= kPi) a -= 2.0f * kPi;
    return a;
}

void queueThrow(cChrThrowManager::THROW_REQUEST_T request) {
    // Without a character manager or its post process the request is dropped and nothing is
    // reported.
    const sCharacter* characters = sCharacter::get();
    if (tChrPostProcess* post = characters ? characters->getPostProcess() : nullptr)
        post->mThrowManager.request(std::move(request));
}

tCharacter* findCharacter(uint32_t id) {
    // Creatures are looked up by id and not kept by pointer, so one that has gone comes back as
    // null. Id 0 means none.
    const sCharacter* characters = sCharacter::get();
    return characters && id ? characters->findCharacter(id) : nullptr;
}

}  // namespace

// --- components ---

cRizavodiActHold::iComponent::iComponent(cRizavodiActHold& hold)
    : mHold(&hold), mSelf(std::make_shared<iComponent*>(this)) {}

cRizavodiActHold::iComponent::~iComponent() {
    *mSelf = nullptr;
    // The shared cell is emptied first, so a callback that is still around finds null and does
    // nothing. The entry is then removed from the creature, if it still exists.
    if (tCharacter* creature = findCharacter(mCreatureId)) creature->removeUpdateCallback(kCallbackKey);
}

void cRizavodiActHold::iComponent::installCallback(tCharacter& creature) {
    mCreatureId = creature.getId();
    tCharacter::UPDATE_CALLBACK_T entry;
    entry.mKind = 1;
    // The entry is used up by one run, so the smash and the throw install it again on each active
    // preUpdate. When they stop doing so, the creature is no longer placed.
    entry.mFlags = tCharacter::UPDATE_CALLBACK_T::FLAG_ONCE;
    entry.mKey = kCallbackKey;
    // The callback holds a weak reference to the cell and not the component, since the creature
    // may outlive it. It moves the creature only if the cell exists and still points to a
    // component.
    std::weak_ptr<iComponent*> self = mSelf;
    entry.mCallback = [self](tCharacter& character) {
        const std::shared_ptr<iComponent*> alive = self.lock();
        if (alive && *alive) (*alive)->placeCreature(character);
    };
    creature.addUpdateCallback(entry);
}

// Turn.
cRizavodiActHold::cComTurn::cComTurn(cRizavodiActHold& hold, float durationCurve, float durationLine)
    : iComponent(hold) {
    // The tip and the hit are used without a check here, because startTurn has tested both before
    // it builds this component.
    const cRizavodiTopEx& tip = *hold.getTip();
    const iRizavodiHit& hit = *hold.getHit();
    tCharacter& owner = hold.getOwner();
    const Vec3 anchor = tip.mAnchorAttachment.getPosition();
    // How much of the cloth's length lies between the hand and the hit: 0 right at the hand, 1 at
    // full length. It sets how far past the hit the turn ends and how strongly it first swings
    // back.
    const float t = tip.mLength > 0.0f ? Vec3::distance(anchor, hit.mPosition) / tip.mLength : 0.0f;
    Vec3 dir = tip.mStretchDirection;
    float lean = std::atan2(-dir.y, dir.x) + kPi * 0.5f;
    if (lean >= kPi) lean -= 2.0f * kPi;

    const Vec3 r0(owner.mMatrix.r0.x, owner.mMatrix.r0.y, owner.mMatrix.r0.z);
    const Vec3 r1(owner.mMatrix.r1.x, owner.mMatrix.r1.y, owner.mMatrix.r1.z);
    // mM0 and mM1 are the start and end tangents of the curve in updateMove. The end point mP1
    // lies beyond the hit along the cloth: 400 past it for a near hit, 300 at full length.
    mM0 = (r0 + (r1 - r0) * 0.333f) * 1000.0f;
    mM1 = r0 * -1000.0f;
    mP0 = owner.getPosition();
    const float h = 400.0f - 100.0f * t;
    mP1 = Vec3(hit.mPosition.x + h * dir.x, hit.mPosition.y + h * dir.y, 0.0f);

    if (cloth_hasStageCollision()) {
        // The rays start at the heroine's centre while mP0 and mP1 are positions, so this offset
        // converts between the two. It is added to find the ray's length and taken off again from
        // the struck points.
        Vec3 delta = owner.mCenter - owner.getPosition();
        delta.z = 0.0f;
        const Vec3 from(owner.mCenter.x, owner.mCenter.y, 0.0f);
        Vec3 struck;
        const bool blocked = cloth_castRay(from, dir, Vec3::distance(owner.mCenter, mP1 + delta), struck);
        // Lean is 0 for a cloth straight up and half a turn for straight down. A steep throw
        // downward, 120 degrees or more, that meets a surface becomes a straight line to that
        // surface instead of a curve.
        if (blocked && std::fabs(lean) >= 2.0f * kPi / 3.0f) {
            mMode = 1;
            mP1 = struck - delta;
            mP1.z = 0.0f;
        } else if (blocked && std::fabs(lean) <= kPi / 6.0f) {
            // A cloth within 30 degrees of straight up has no room to pass the hit from below, so
            // the end point moves to the side of it, on the side the cloth leans to. The new path
            // is then tested for walls as well.
            mP1 = hit.mPosition + Vec3(dir.x >= 0.0f ? h : -h, 0.0f, 0.0f);
            mP1.z = 0.0f;
            const Vec3 to = mP1 - from;
            const float planned = Vec3::length(to);
            if (planned > 1e-5f) {
                // Replacing dir here also changes the pull on the start tangent further down,
                // which then works against the new path and not the cloth.
                dir = to / planned;
                Vec3 second;
                Vx::Vec4 plane;
                if (cloth_castRay(from, dir, planned, second, nullptr, &plane)) {
                    // Onto the struck surface's plane, along the planned path.
                    float u = 0.0f;
                    if (Vx::intersectSegmentPlane(plane, from, mP1, u))
                        mP1 = from + (mP1 - from) * u - delta;
                    else
                        mP1 = second - delta;
                }
            }
        }
        if (mMode == 0) {
            const float height = owner.mHeight;
            // Looks from the heroine's height above the end point down to it. A floor found in
            // between lifts the end point to 50 above that floor.
            const auto floorProbe = [&]() {
                Vec3 at;
                if (cloth_castRay(mP1 + Vec3(0.0f, height, 0.0f), Vec3(0.0f, -1.0f, 0.0f), height, at))
                    mP1.y = at.y + 50.0f;
            };
            // Makes room for the whole body: with a height of 100 and a ceiling 80 above the end
            // point, it comes down by 20.
            const auto ceilingProbe = [&]() {
                Vec3 at;
                if (cloth_castRay(mP1, Vec3(0.0f, 1.0f, 0.0f), height, at)) mP1.y = at.y - height;
            };
            // The probe that runs last has the final word where the gap is too low for both. Going
            // downward that is the floor, going upward the ceiling, so she does not end inside the
            // surface she is heading for.
            if (std::fabs(lean) >= kPi * 0.5f) {
                ceilingProbe();
                floorProbe();
            } else {
                floorProbe();
                ceilingProbe();
            }
        }
    }
    // Adds a swing back against the cloth, stronger the nearer the hit is: at a quarter of the
    // length it is 750, at full length nothing.
    mM0 = mM0 - dir * ((1.0f - t) * 1000.0f);
    mProgress.play(1, mMode == 0 ? durationCurve : durationLine, mMode == 0 ? 0 : 1, 2.0f, 0.0f, 1.0f, true);
    mProgress.update(owner.getFrameDelta());
    spawnTurnTrail(owner, tip);
}

void cRizavodiActHold::cComTurn::updateMove() {
    const iRizavodiHit* hit = mHold->getHit();
    if (!hit) return;
    tCharacter& owner = mHold->getOwner();
    mProgress.update(owner.getFrameDelta());
    const float e = mProgress.mCurrent;
    Vec3 position;
    if (mMode == 0) {
        const float e2 = e * e;
        const float e3 = e2 * e;
        // A cubic Hermite curve: at 0 it is exactly mP0 and at 1 exactly mP1, whatever the
        // tangents are. Halfway it is the mean of the two points plus an eighth of mM0 less an
        // eighth of mM1.
        position = mP0 * (2.0f * e3 - 3.0f * e2 + 1.0f) + mM0 * (e3 - 2.0f * e2 + e) +
                   mP1 * (3.0f * e2 - 2.0f * e3) + mM1 * (e3 - e2);
        position.z = std::min(position.z, 50.0f);
    } else {
        position = mP0 + (mP1 - mP0) * e;
    }
    owner.setPosition(position);
    // Keeps her turned to the hit as she passes it. A hit straight toward +X gives -90 degrees.
    owner.mAngle.y =
        std::atan2(-(hit->mPosition.z - position.z), hit->mPosition.x - position.x) * 57.2957764f - 90.0f;
}

// Smash.
cRizavodiActHold::cComSmash::cComSmash(cRizavodiActHold& hold) : iComponent(hold) {
    tCharacter& owner = hold.getOwner();
    const tCharacter* creature = hold.getHeldCharacter();
    mCentre = owner.getPosition();
    const Vec3 offset = creature ? creature->getPosition() - mCentre : Vec3(0.0f, 1.0f, 0.0f);
    mRadius = Vec3::length(offset);
    // Starting the angle and the radius from the creature's present place keeps it from jumping on
    // the first step.
    mAngle.setValue(swingAngleOf(offset));
    if (cRizavodiTopEx* tip = hold.getTip()) tip->mBow = -1.0f;
}

void cRizavodiActHold::cComSmash::play(float duration, uint8_t kind, float param, float endAngle) {
    // Starts from the current angle, so the end angle is an absolute value and not an amount to
    // turn. It has to reach past the limits at the top of the file for the swing to count as a
    // strike or as done.
    mAngle.playFromCurrent(1, duration, kind, param, endAngle, false);
}

uint8_t cRizavodiActHold::cComSmash::getState() const {
    // Reads 0 once the angle has passed the done limit, whatever mState holds. The stored state is
    // not changed by this.
    return std::fabs(mAngle.mCurrent) >= kDoneAngle ? 0 : mState;
}

void cRizavodiActHold::cComSmash::preUpdate() {
    if (mState != 1) return;
    tCharacter* creature = mHold->getHeldCharacter();
    if (!creature) return;
    const tCharacter& owner = mHold->getOwner();
    const float dt = owner.getFrameDelta();
    // The centre trails the heroine by closing a tenth of the gap per frame unit: 50 away, it
    // moves 5. This softens the swing when she moves.
    mCentre = mCentre + (owner.getPosition() - mCentre) * (0.1f * dt);
    const float before = mAngle.mCurrent;
    // The angle runs on the creature's time, whereas the centre and the radius run on the
    // heroine's. If the creature is slowed, the swing slows with it.
    mAngle.update(creature->getFrameDelta());
    installCallback(*creature);
    const float turned = std::fabs(mAngle.mCurrent - before);
    // The radius grows with the speed of the turn, up to 30 per frame unit at 16 degrees or more
    // in a step; 8 degrees give 15. This also lets it out again after a wall has shortened it.
    mRadius = std::min(mMaxRadius, mRadius + std::min(turned / 0.2792527f, 1.0f) * 30.0f * dt);
}

void cRizavodiActHold::cComSmash::placeCreature(tCharacter& creature) {
    const float a = mAngle.mCurrent;
    const Vec3 d(std::sin(a), std::cos(a), 0.0f);
    bool cut = false;
    if (cloth_hasStageCollision()) {
        Vec3 at;
        // The creature is stopped at the wall by shortening the radius itself, so the next step
        // goes on from the shorter swing and does not snap back out.
        if (cloth_castRay(mCentre, d, mRadius, at)) {
            mRadius = Vec3::distance(mCentre, at);
            cut = true;
        }
    } else {
        float u = 0.0f;
        const Vec3 end = mCentre + d * mRadius;
        // Without a stage to test against, the plane at height 0 serves as the ground. With the
        // centre at 100 and a radius of 200 straight down, u is 0.5 and the radius becomes 100.
        if (Vx::intersectSegmentPlane(Vx::Vec4(0.0f, 1.0f, 0.0f, 0.0f), mCentre, end, u) && u < 1.0f) {
            mRadius *= u;
            cut = true;
        }
    }
    creature.setPosition(Vec3(mCentre.x + mRadius * d.x, mCentre.y + mRadius * d.y, 0.0f));
    // Touching a surface earlier in the swing just shortens it. From a full turn and 45 degrees
    // on, contact ends the smash: state 2 stops preUpdate, so the creature is no longer placed.
    if (cut && std::fabs(a) >= kStrikeAngle) mState = 2;
}

// Throw.
cRizavodiActHold::cComThrow::cComThrow(cRizavodiActHold& hold, float targetRadius)
    : iComponent(hold), mTargetRadius(targetRadius) {
    const tCharacter& owner = hold.getOwner();
    const tCharacter* creature = hold.getHeldCharacter();
    mCentre = owner.getPosition() + Vec3(0.0f, owner.mHeight * 0.5f, 0.0f);
    const Vec3 at = creature ? creature->getPosition() : mCentre;
    // The height difference from the middle of the heroine's body is kept apart, because the throw
    // swings level and lets this offset fade out on its way.
    mHeightOffset = at.y - mCentre.y;
    const Vec3 offset = at - mCentre;
    mStartRadius = Vec3::length(offset);
    mAngle.setValue(swingAngleOf(offset));
    if (cRizavodiTopEx* tip = hold.getTip()) tip->mBow = -1.0f;
}

void cRizavodiActHold::cComThrow::play(float duration, uint8_t kind, float param, float endAngle) {
    mAngle.playFromCurrent(1, duration, kind, param, endAngle, false);
}

uint8_t cRizavodiActHold::cComThrow::getState() const {
    return std::fabs(mAngle.mCurrent) >= kDoneAngle ? 0 : mState;
}

void cRizavodiActHold::cComThrow::preUpdate() {
    if (mState == 0 || mState == 2) return;
    // The end of the angle's run is noticed on the step after it, so the creature is still placed
    // once at the final angle. This step then returns before the callback is installed, and later
    // ones return at the top.
    if (mState == 1 && !mAngle.isActive()) mState = 2;
    const tCharacter& owner = mHold->getOwner();
    mCentre = owner.getPosition() + Vec3(0.0f, owner.mHeight * 0.5f, 0.0f);
    mAngle.update(owner.getFrameDelta());
    if (mState != 1) return;
    if (tCharacter* creature = mHold->getHeldCharacter()) installCallback(*creature);
}

void cRizavodiActHold::cComThrow::placeCreature(tCharacter& creature) {
    const float a = mAngle.mCurrent;
    // A duration near zero counts as finished, which avoids the division. With a start radius of
    // 100, a target of 300 and a height offset of 40, halfway gives a radius of 200 and an offset
    // of 20.
    const float u = mAngle.mDuration < 1e-5f ? 1.0f : std::min(mAngle.mTime / mAngle.mDuration, 1.0f);
    const float r = mStartRadius + (mTargetRadius - mStartRadius) * u;
    Vec3 point(mCentre.x + r * std::sin(a), mCentre.y + mHeightOffset * (1.0f - u),
               mCentre.z + r * std::cos(a));
    const Vec3 way = point - mCentre;
    const float length = Vec3::length(way);
    Vec3 at;
    // When a wall lies between the centre and the new point, the creature is set 1 short of it,
    // and never behind the centre. Unlike in the smash, the radius itself is left alone.
    if (length > 1e-5f && cloth_castRay(mCentre, way / length, length, at))
        point = mCentre + way / length * std::max(Vec3::distance(mCentre, at) - 1.0f, 0.0f);
    creature.setPosition(point);
}

// --- the hold ---

cRizavodiActHold::cRizavodiActHold(cChrRizavodi& rizavodi, uint32_t hitId) : iRizavodiAct(rizavodi, hitId) {}

cRizavodiActHold::~cRizavodiActHold() {
    // The component goes first, as it refers back to this hold. The hook is then let go if finish
    // has not already done so.
    mComponent.reset();
    releaseHook();
}

bool cRizavodiActHold::isOtherAction(uint16_t action) const {
    // The takedown actions 150 to 169 are the same range that decideTakedown accepts, so starting
    // one keeps the cloth on its target. Change the two together, or onActionStart will call the
    // cloth back in the middle of a takedown.
    return !(action == 123 || action == 124 || (action >= 150 && action <= 169));
}

const iBgObject* cRizavodiActHold::findFieldObject() const {
    iRizavodiHit* hit = getHit();
    if (!hit || hit->isCharacter()) return nullptr;
    // Confirmed on the current stage first: an object that went with its stage is never read.
    auto* field = static_cast<cRizavodiHitField*>(hit);
    return field->update() ? field->mOwner : nullptr;
}

iBoHookHold* cRizavodiActHold::findHookHold() const {
    const iBgObject* object = findFieldObject();
    return object && object->mpHook ? object->mpHook->mpHold.get() : nullptr;
}

void cRizavodiActHold::releaseHook() {
    if (!mbHookHeld) return;
    // Cleared before the lookup, so the hold counts as released even when the object has gone with
    // its stage and there is nothing left to call.
    mbHookHeld = false;
    if (iBoHookHold* hook = findHookHold()) {
        hook->release(getOwner());
        hook->reset();
        hook->mHeldTime = 0.0f;
    }
}

void cRizavodiActHold::finish(const Vx::Vec2& param) {
    (void)param;
    // The component is destroyed before the heroine is turned and before the hit is looked at, so
    // this part also happens when there is no hit.
    mComponent.reset();
    tCharacter& owner = getOwner();
    bool plusX;
    if (!(owner.getFlagWord(2) & tCharacter::STATE_FLAG_FIELD)) {
        plusX = owner.checkCameraFacing();
    } else {
        const Vec3 m = owner.mPosDelta;
        // In the field state the side comes from her last movement: +X when she moved that way or
        // hardly at all, otherwise -X. In other states her facing to the camera decides.
        plusX = m.x * m.x + m.z * m.z < 1e-5f || m.x >= 0.0f;
    }
    owner.mAngle.y = cloth_sideYaw(plusX);
    const iRizavodiHit* hit = getHit();
    if (!hit) return;
    const cRizavodiTopEx* tip = getTip();
    cloth_spawnEffect(kRemoveEffect, hit->mPosition, -tip->mStretchDirection);
    cloth_playSound(kRemoveSound, hit->mPosition, 1000.0f);
    if (iBoHookHold* hook = findHookHold()) {
        hook->release(owner);
        hook->reset();
        hook->mHeldTime = 0.0f;
    }
    // Tells the destructor, which runs soon after in finishAction, that the hook has been let go
    // and must not be released again.
    mbHookHeld = false;
}

void cRizavodiActHold::updateB() {
    iRizavodiAct::updateB();
    if (iBoHookHold* hook = findHookHold()) {
        tCharacter& owner = getOwner();
        // A held time of zero marks a hook that has not been started yet. The release paths set it
        // back to zero, so the next hold starts it afresh.
        if (hook->mHeldTime < 1e-5f) hook->start(owner);
        hook->step(owner);
        hook->mHeldTime += owner.getFrameDelta();
        mbHookHeld = true;
    }
    if (mComponent) mComponent->updateB();
}

void cRizavodiActHold::preUpdate() {
    if (mComponent) mComponent->preUpdate();
}

void cRizavodiActHold::updateMove() {
    if (mComponent) mComponent->updateMove();
}

bool cRizavodiActHold::startTurn(float durationCurve, float durationLine) {
    // The running component ends even when the turn can't start, so after a false return the hold
    // has none. The smash and the throw work the same way.
    mComponent.reset();
    if (!getTip() || !getHit()) return false;
    mComponent = std::make_unique<cComTurn>(*this, durationCurve, durationLine);
    return true;
}

bool cRizavodiActHold::startSmash() {
    mComponent.reset();
    if (!getHeldCharacter()) return false;
    mComponent = std::make_unique<cComSmash>(*this);
    return true;
}

bool cRizavodiActHold::startThrow(float targetRadius) {
    mComponent.reset();
    if (!getHeldCharacter()) return false;
    mComponent = std::make_unique<cComThrow>(*this, targetRadius);
    return true;
}

// --- takedowns ---

bool cRizavodiActHold::takedownBlocked(const std::string& skillName, uint32_t skillFlags, tCharacter* target,
                                       bool& reacts) const {
    // Returns true when the takedown is refused. When it is allowed, reacts tells whether the
    // target plays its own thrown action; the caller sets it to true beforehand, and it is only
    // ever lowered here.
    if (!target) return true;
    // This skill passes on a marked target ahead of the other checks, so neither weight nor armor
    // stops it and the target still reacts.
    if (skillName == "Hikitsunagi" && target->mActionMark >= 0) return false;
    if (target->mAbility) {
        // A target can be closed to a single skill by a named ability whose key is the hash of
        // this prefix and the skill's name.
        const uint32_t key = Vx::hashString(("RizavodiTdown_" + skillName).c_str());
        for (const auto& contents : target->mAbility->mNamed) {
            if (contents && contents->mKey == key) return true;
        }
    }
    const uint8_t weight = target->mDatabase ? target->mDatabase->getBodyWeight(target->mBody) : 0;
    const bool heavy = weight == 2 || weight == 3;
    const bool noThrow =
        target->mAbility && (target->mAbility->getFlagsB() & cChrAbility::FLAG_B_NO_DAMAGE_THROW);
    // Heavy targets and those that can't be thrown refuse the takedown unless the skill ignores
    // this. Even then they take it without reacting.
    if (heavy || (target->getFlagWord(3) & tCharacter::SWITCH_FLAG_TDOWN) || noThrow) {
        reacts = false;
        return (skillFlags & SKILL_IGNORE_THROW) == 0;
    }
    if (!target->isArmored(false)) return false;
    // Stun sits between Down and Wakeup in the action word.
    const bool stunned = (target->getFlagWord(1) & (1u << 15)) != 0;
    const bool blocking = (target->getFlagWord(1) & tCharacter::ACT_FLAG_DAMAGE) &&
                          (target->getFlagWord(4) & DAMAGE_T::REACTION_BLOCKING);
    // Armor does not count while the target is stunned or blocking, so the takedown goes through
    // with its reaction.
    if (stunned || blocking) return false;
    reacts = false;
    // A skill with the debuff flag also gets through armor when the target's body has a debuff lag
    // set, but without a reaction.
    if (skillFlags & SKILL_DEBUFF) {
        const cChrDatabase* database = target->mDatabase;
        if (database && target->mBody < database->mBodies.size() &&
            database->mBodies[target->mBody].mDebuffLag != 0)
            return false;
    }
    return (skillFlags & SKILL_IGNORE_ARMOR) == 0;
}

uint8_t cRizavodiActHold::decideTakedown() {
    tCharacter& owner = getOwner();
    const cChrInput* input = owner.mInput.get();
    const uint32_t held = input ? input->mButtons : 0;
    // With bit 10 no longer held, no takedown is considered and the result depends on what is
    // held. It is 1 for a stage object without a hook or without a turn position, and for a
    // creature already being thrown by this heroine; otherwise it is 2.
    if (!(held & (1u << 10))) {
        const iRizavodiHit* hit = getHit();
        if (!hit) return 2;
        if (!hit->isCharacter()) {
            const iBgObject* object = findFieldObject();
            if (!object || !object->mpHook || std::isnan(object->mpHook->mTurnPosition.x)) return 1;
            return 2;
        }
        const tCharacter* creature = getHeldCharacter();
        if (creature && (creature->getFlagWord(1) & tCharacter::ACT_FLAG_THROW) &&
            creature->mThrowPartner == owner.getId())
            return 1;
        return 2;
    }
    // Directions pressed in this very frame count along with the held ones.
    const uint32_t directions = (held | (input ? input->mTrigger : 0)) & 15u;
    if ((owner.getFlagWord(cChrRizavodi::kUserFlagWord) & cChrRizavodi::USER_FLAG_BEGIN_LEVER) ||
        directions == 0)
        return 0;
    uint8_t cls;
    // Up and down are tested before the sides, so a diagonal such as up and right, 5, chooses the
    // upward takedown.
    if (directions & 4u) {
        cls = TAKEDOWN_UP;
    } else if (directions & 8u) {
        cls = TAKEDOWN_DOWN;
    } else {
        Vx::Vec2 v = cChrInput::directionToVector(directions);
        // The pad vector has y pointing down, hence the sign change. A press toward the way she
        // faces is forward, and the other way is back, so left and right swap when she turns.
        const Vec3 pressed(v.x, -v.y, 0.0f);
        const Vec3 facing(-owner.mMatrix.r2.x, -owner.mMatrix.r2.y, -owner.mMatrix.r2.z);
        cls = Vec3::dot(pressed, facing) > 0.0f ? TAKEDOWN_FORWARD : TAKEDOWN_BACK;
    }
    if (!owner.isPlayer()) return 0;
    cChrRizavodi::TAKEDOWN_SKILL_T skill;
    if (!mRizavodi->mTakedownSkillFunc || !mRizavodi->mTakedownSkillFunc(cls, skill)) return 0;
    tCharacter* creature = getHeldCharacter();
    bool reacts = true;
    // A missing creature counts as blocked, so from here on the creature is not null.
    if (takedownBlocked(skill.mName, skill.mFlags, creature, reacts)) return 1;
    const int16_t action = skill.mAction;
    if (action < 150 || action >= 170) return 0;
    cChrThrowManager::THROW_REQUEST_T request;
    request.mThrowerId = owner.getId();
    request.mThrownId = creature->getId();
    request.mThrowerAction = action;
    // A reacting target plays the action 151 above the thrower's: 150 goes with 301, 169 with 320.
    // For one that does not react, -1 is sent.
    request.mThrownAction = reacts ? static_cast<int16_t>(action + 151) : int16_t(-1);
    request.ThrowF = kThrowFlags;
    request.mUserValue = cls;
    cChrRizavodi* rizavodi = mRizavodi;
    request.mCallback = [rizavodi, skill, cls](const cChrThrowManager::THROW_REQUEST_T& record) {
        // Run by the throw manager, which may do so after this hold has gone: only the
        // component (which lives as long as the heroine) is reached.
        if (rizavodi->mOwner->isPlayer() && rizavodi->mSpendTakedownFunc)
            rizavodi->mSpendTakedownFunc(cls, skill);
        if (skill.mName == "Hikitsunagi") {
            // The target is looked up again by id at the time of the callback, as it may have gone
            // since the request was queued.
            if (tCharacter* target = findCharacter(record.mThrownId)) target->mActionMarkKeep = 1;
        }
    };
    queueThrow(std::move(request));
    // The result is 0 here too, the same as when no takedown was chosen, so the caller can't tell
    // from it that one was queued.
    return 0;
}
