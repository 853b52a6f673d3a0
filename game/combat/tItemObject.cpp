/*
 * Takes a dropped pickup from its launch as a small tumbling box to its grant to the player.
 * launch creates the body and the trail, and onStep copies the body's transform into mMatrix. Each
 * update runs step, which tests contact, applies the state rules and, once the pickup flies,
 * steers it to the player. From then on the flight writes mMatrix and the body is switched off, so
 * the two never compete for it. The grant in pickUp happens once, on contact or when a flying
 * pickup is killed.
 */
#include "combat/tItemObject.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>

#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/PhysicsMatrix.h"
#include "collision/sPhysics.h"
#include "combat/cItemObjectDatabase.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "flow/sAction.h"
#include "graphics/cColorFade.h"
#include "graphics/sRenderer.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "math/ScalarMath.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

constexpr float kEpsilon = 0.00001f;
constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180.0f;
// Kill of a flying pickup grants it unless the scene holds one of these.
constexpr uint32_t kNoGrantFlags = 0x200000u | 0x400000u;
constexpr float kSoundDistance = 1200.0f;
constexpr int kActivationSleeping = 2;     // ISLAND_SLEEPING
constexpr int kActivationSwitchedOff = 5;  // DISABLE_SIMULATION
constexpr uint8_t kSoundCategory = 6;

const Vx::Vec3 kAxes[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

// Matrix::fromAxisAngle about the frame's axis A, term for term (so to the bit), without
// normalising the axis: a flying pickup turns two frames every step.
template <int A>
Vx::Matrix turnAbout(float angle) {
    constexpr float x = A == 0 ? 1.0f : 0.0f;
    constexpr float y = A == 1 ? 1.0f : 0.0f;
    constexpr float z = A == 2 ? 1.0f : 0.0f;
    float s = 0.0f;
    float c = 0.0f;
    Vx::sinCos(angle, &s, &c);
    const float c2 = 1.0f - c;
    const Vx::Vec3 v0{(c2 * y) * z, (c2 * z) * x, (c2 * x) * y};
    const Vx::Vec3 diag{(c2 * x) * x + c, (c2 * y) * y + c, (c2 * z) * z + c};
    const Vx::Vec3 plus{s * x + v0.x, s * y + v0.y, s * z + v0.z};
    const Vx::Vec3 minus{v0.x - s * x, v0.y - s * y, v0.z - s * z};
    // The rows are the turned axes. For A = 2 and 90 degrees, s is 1 and c is 0, so row 0 is (0,
    // 1, 0) and row 1 is (-1, 0, 0): x turns towards y.
    return {{diag.x, plus.z, minus.y, 0.0f},
            {minus.z, diag.y, plus.x, 0.0f},
            {plus.y, minus.x, diag.z, 0.0f},
            {0.0f, 0.0f, 0.0f, 1.0f}};
}

Vx::Matrix turnAbout(uint8_t axis, float angle) {
    switch (axis) {
        case 1:
            return turnAbout<1>(angle);
        case 2:
            return turnAbout<2>(angle);
        // Values other than 1 and 2 turn about x.
        default:
            return turnAbout<0>(angle);
    }
}

float random(float a, float b) {
    return Vx::randomFloat(a, b);
}

tCharacter* findPlayer() {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->getPlayer() : nullptr;
}

// The player's catch radius: 1.2 x the field radius of her database entry.
float playerReach(const tCharacter& player) {
    // Without a database entry the reach is 0, which touches treats as no contact.
    return 1.2f * (player.mDatabase ? static_cast<float>(player.mDatabase->mFieldRadius) : 0.0f);
}

// Looks through every team, as a platoon can still be found when its last members are dying; those
// no longer count.
bool hasMembers(const sCharacter& characters, uint32_t platoonId) {
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        const tCharacter* member = characters.getTeam(team).findIf([platoonId](const tCharacter* character) {
            return character->mPlatoonId == platoonId && character->getState() < Vx::Task::STATE_DYING;
        });
        if (member) return true;
    }
    return false;
}

float enchantRate(const cSpecCharacter* heroine, const char* name) {
    if (!heroine) return 0.0f;
    // Levels are percentages: level 25 gives 0.25.
    return static_cast<float>(heroine->getEnchantLevel(Vx::hashString(name), 0)) * 0.01f;
}

bool isScreenCovered() {
    const Vx::sRenderer* renderer = Vx::sRenderer::get();
    const Vx::cColorFade* fade = renderer ? renderer->getColorFade() : nullptr;
    return fade && fade->isVisible();
}

// The game's effect system finds the resource and the engine's spawns it. The id is written only
// when a group was made, so on failure the caller's value is unchanged.
void spawnEffect(const char* path, const Vx::cAttachmentRot& attachment, uint32_t* id) {
    const ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!game || !effects) return;
    const Vx::cEftResChain* resource = game->findResource(Vx::hashString(path));
    if (!resource) return;
    Vx::cEftGroup* group = effects->spawn(resource, attachment);
    if (group && id) *id = group->mId;
}

}  // namespace

tItemObject::tItemObject(const PICKUP_REQUEST_T& request, const Vx::Vec3& position, float getSize)
    : mKey(request.mKey), mItems(request.mItems), mKohaku(request.mKohaku) {
    // A random turn about the vertical, so pickups dropped together do not all face the same way.
    mMatrix = Vx::Matrix::fromAxisAngle(kAxes[1], random(-kPi, kPi));
    mMatrix.r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
    mSphere.mRadius = getSize;
    mSphere.mbEnabled = true;
    mSphere.mbActive = true;
    mSphere.mbProjectToPlane = false;
    // The sphere is attached through the address of mMatrix, so it follows the pickup in the
    // tumble and the flight alike.
    mSphere.mAttachment = Vx::cAttachment(&mMatrix, Vx::Vec3());
}

tItemObject::~tItemObject() {
    // The set must drop its pointer before the object is gone.
    if (mpSet) mpSet->forget(this);
    // Covers a pickup that goes without kill; kill sets the id to 0, so the body is not removed
    // twice.
    if (mBodyId != 0) {
        if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mBodyId, this);
    }
}

void tItemObject::launch() {
    spawnEffect(kLocusEffect, Vx::cAttachmentRot(&mMatrix, Vx::Vec3(), Vx::Vec3()), &mTrailId);

    Vx::sPhysics* physics = Vx::sPhysics::get();
    // Without physics or a body the pickup stays where it was placed, but it still ages, can be
    // caught and can fly.
    if (!physics) return;
    auto* shape = new btBoxShape(btVector3(kHalfExtent, kHalfExtent, kHalfExtent));
    mpBody = physics->createRigidBody(shape, mMatrix, kMass, kBodyGroup, kBodyMask, false);
    if (!mpBody) return;
    mBodyId = Vx::sPhysics::getBodyId(*mpBody);
    mpBody->setRestitution(kRestitution);
    // The pickups stay in the stage's plane.
    mpBody->setLinearFactor(btVector3(1.0f, 1.0f, 0.0f));

    const float speed = random(250.0f, 500.0f);
    const float elevation = random(0.0f, 60.0f) * kDegToRad;
    const float azimuth = random(-180.0f, 180.0f) * kDegToRad;
    // The elevation is measured from straight up: 0 gives (0, 1, 0), while 60 degrees with azimuth
    // 0 gives (-0.87, 0.5, 0). The y part never falls below 0.5, so the pickup always starts
    // upwards; the linear factor above cancels the z part.
    const btVector3 up(-std::cos(azimuth) * std::sin(elevation), std::cos(elevation),
                       std::sin(azimuth) * std::sin(elevation));
    mpBody->applyCentralImpulse(up * speed);
    const float yaw = random(0.0f, 2.0f * kPi);
    const float pitch = random(-0.5f * kPi, 0.5f * kPi);
    // A unit vector in a random direction. It is scaled by the same speed as the push, so a faster
    // launch also spins harder.
    const btVector3 twist(std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw));
    mpBody->applyTorqueImpulse(twist * speed);
    physics->addDebris({&tItemObject::onStep, this});
}

void tItemObject::onStep(void* object) {
    auto* self = static_cast<tItemObject*>(object);
    if (!self->mpBody) return;
    const int activation = self->mpBody->getActivationState();
    // A sleeping body has not moved, and a switched-off one belongs to a pickup in flight, whose
    // matrix must not be set back to the body's old place.
    if (activation == kActivationSleeping || activation == kActivationSwitchedOff) return;
    self->mMatrix = Vx::toMatrix(self->mpBody->getWorldTransform());
}

float tItemObject::getDeltaTime() {
    float t = Vx::Task::getDeltaTime();
    // The game clock's factor slows the pickup together with the rest of the game.
    if (const iGame* game = iGame::get()) t *= game->mTime.getClockFactor();
    return t;
}

void tItemObject::updateA() {
    step(getDeltaTime());
}

void tItemObject::step(float t) {
    // With time standing still nothing happens at all: no contact, no ageing and no change of
    // state.
    if (std::fabs(t) < kEpsilon) return;
    // The player is looked up once for the contact, the state rules, the flight and the grant.
    const sCharacter* characters = sCharacter::get();
    tCharacter* player = characters ? characters->getPlayer() : nullptr;
    // Contact counts for a lying pickup as well as a flying one, once it is old enough. It is
    // judged before the flight moves the pickup, so at the place the last step or the physics left
    // it.
    if (mAge >= kTouchAge && mState != STATE_COLLECTED && player && touches(*player)) {
        pickUp(player);
        mState = STATE_COLLECTED;
    }
    updateState(characters, player);
    if (mState == STATE_FLYING && player) flyToward(*player, t);
    // The age grows last, so the rules above see the age from before this step.
    mAge += t;
}

bool tItemObject::touches(const tCharacter& player) const {
    // The sphere-sphere rule of the collision shapes, without building a shape for the player's
    // reach each step: both live with a radius, the centres no farther apart than the radii.
    const float reach = playerReach(player);
    if (!mSphere.isLive() || reach < 1e-5f || mSphere.mRadius < 1e-5f) return false;
    const Vx::Vec3 at = mSphere.projected(mSphere.mAttachment.getPosition());
    const float d = Vx::collisionMath::distanceOf(player.getPosition(), at);
    // With a field radius of 50 the reach is 60; a sphere radius of 20 then gives contact up to
    // and including a distance of 80.
    return d <= reach + mSphere.mRadius;
}

void tItemObject::updateState() {
    const sCharacter* characters = sCharacter::get();
    updateState(characters, characters ? characters->getPlayer() : nullptr);
}

void tItemObject::updateState(const sCharacter* characters, const tCharacter* player) {
    // States only move forward: a pickup that already flies is not held back by its link again.
    if (mState >= STATE_FLYING) return;
    switch (mLinkMode) {
        case LINK_NONE:
            // Before kNearAge neither rule applies, so a fresh drop is seen for a while even next
            // to the player. After that, closeness starts the flight in any earlier state, while
            // the lifetime counts only for a lying pickup.
            if (mAge >= kNearAge) {
                if (mState == STATE_LYING && mAge >= kLyingLife) mState = STATE_FLYING;
                if (player &&
                    Vx::Vec3::distance(player->getPosition(), mMatrix.getTranslation()) < kNearDistance)
                    mState = STATE_FLYING;
            }
            break;
        case LINK_CHARACTER: {
            // A character gone from the teams, or on its way out, no longer holds its drops.
            const tCharacter* owner = characters ? characters->findCharacter(mLinkId) : nullptr;
            if (!owner || owner->getState() >= Vx::Task::STATE_DYING || owner->mRemove != 0)
                mState = STATE_FLYING;
            break;
        }
        case LINK_PLATOON:
            if (!characters || !characters->findPlatoon(mLinkId) || !hasMembers(*characters, mLinkId))
                mState = STATE_FLYING;
            break;
        default:
            break;
    }
    // The automatic start overrides the link, even while the owner lives. A negative time turns it
    // off.
    if (mAutoTime >= 0.0f && mAge >= mAutoTime) mState = STATE_FLYING;
}

void tItemObject::flyToPlayer(float t) {
    if (const tCharacter* player = findPlayer()) flyToward(*player, t);
}

void tItemObject::flyToward(const tCharacter& player, float t) {
    const Vx::Vec3 target = player.getPosition();
    // A turn limit of almost 0 marks a flight that has not begun. The block sets it to at least 5,
    // so it runs once, on the first call.
    if (mTurnSpeedMax < kEpsilon) {
        mFlight.play(1, random(90.0f, 150.0f), 3, -1.0f, 0.0f, 1.0f, true);
        mFlightStart = mMatrix.getTranslation();
        mTurnSpeed = 0.0f;
        mTurnSpeedMax = random(5.0f, 10.0f);
        mSpinSpeed = random(-16.0f, 16.0f);
        // The frame's z axis points from the player to the starting place, so the flight begins
        // exactly where the pickup is. If the two coincide there is no direction to take, and
        // straight up is used.
        Vx::Vec3 away = mFlightStart - target;
        away = Vx::Vec3::isNearlyZero(away) ? kAxes[1] : Vx::Vec3::normalize(away);
        mFlightFrame = Vx::Matrix::fromDirection(Vx::AxisZ, away);
        mFlightFrame.r3 = Vx::Vec4(0.0f, 0.0f, 0.0f, 1.0f);
        // The turn multiplies from the left, so it rolls the frame about its own z axis: the start
        // direction stays, and the roll picks the plane in which the path will curve.
        mFlightFrame = turnAbout<2>(random(-180.0f, 180.0f) * kDegToRad) * mFlightFrame;
        // Stops the simulation of the body; onStep sees this state and leaves mMatrix to the
        // flight.
        if (mpBody) mpBody->forceActivationState(kActivationSwitchedOff);
    }
    const Vx::Vec4 position = mMatrix.r3;
    mMatrix = turnAbout(mRotateAxis, mSpinSpeed * t * kDegToRad) * mMatrix;
    mMatrix.r3 = position;
    // Turning about the frame's own x axis swings its z axis round the player, which bends the
    // path into an arc.
    mFlightFrame = turnAbout<0>(mTurnSpeed * t * kDegToRad) * mFlightFrame;
    const Vx::Vec3 axis(mFlightFrame.r2.x, mFlightFrame.r2.y, mFlightFrame.r2.z);
    // The distance shrinks as the curve rises: from a start 400 away, a value of 0.25 leaves 300,
    // and 1 puts the pickup on the player. The target is read anew each step, so the flight
    // follows a moving player.
    const float reach = Vx::Vec3::distance(mFlightStart, target) * (1.0f - mFlight.mCurrent);
    const Vx::Vec3 at = target + axis * reach;
    mMatrix.r3 = Vx::Vec4(at.x, at.y, at.z, 1.0f);
    mFlight.update(t);
    // The turn speed starts at 0 and grows by 0.3 per unit of time, so a limit of 6 is reached
    // after 20.
    mTurnSpeed = std::min(mTurnSpeedMax, mTurnSpeed + 0.3f * t);
    // The spin heads for 10 from any start: a negative value slows, reverses and speeds up again,
    // while a start of 12 is cut to 10 at once.
    mSpinSpeed = std::min(10.0f, mSpinSpeed + 0.3f * t);
}

void tItemObject::pickUp() {
    if (!mbPicked) pickUp(findPlayer());
}

void tItemObject::pickUp(tCharacter* player) {
    if (mbPicked) return;
    sSpec* spec = sSpec::get();
    cSpecDb* db = spec ? spec->getDb() : nullptr;
    if (mKohaku != 0) {
        if (db) db->addKohaku(static_cast<int32_t>(mKohaku), true);
        const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
        const float hp = enchantRate(heroine, "KohakuHealHp");
        const float wp = enchantRate(heroine, "KohakuHealWp");
        // Kohaku restores life and WP only through these two enchantments; without them or without
        // a player it is just added to the count.
        if ((hp >= kEpsilon || wp >= kEpsilon) && player) {
            const float m = mKey == Vx::hashString("MagatamaM")   ? 2.0f
                            : mKey == Vx::hashString("MagatamaL") ? 3.0f
                                                                  : 1.0f;
            iChrLife* life = player->getMainLife();
            // At level 5 a MagatamaL heals 0.05 x 3 of the maximum, so 150 of 1000.
            if (hp >= kEpsilon && life) life->addHp(hp * m * static_cast<float>(life->getHpMax()));
            STATUS_WP_T* gauge = player->mStatus ? player->mStatus->mWp.get() : nullptr;
            if (wp >= kEpsilon && gauge) {
                const float top = gauge->getMax();
                // Worked out as a share of the gauge and capped at full: 100 of 200 with a rate of
                // 0.1 and a factor of 2 gives 0.5 + 0.2 = 0.7, so 140. The test of top avoids a
                // division by 0.
                const float ratio = top > 0.0f ? gauge->get() / top : 0.0f;
                gauge->set(top * std::min(1.0f, ratio + wp * m));
            }
        }
    }
    uint16_t sound = kGetSound;
    for (const PICKUP_REQUEST_T::ITEM_T& item : mItems) {
        if (!item.mpDatabase) continue;
        if (db) {
            cSpecDb::ITEM_ADD_T add;
            add.mpDatabase = item.mpDatabase;
            add.mCount = item.mCount;
            db->addItem(add);
        }
        // One sound plays for the whole pickup, and a single item of this category is enough to
        // change it.
        if (item.mpDatabase->getCategory() == kSoundCategory) sound = kGetSoundCategory6;
    }
    // Behind a visible colour fade the effect is left out and the sound plays without a place in
    // the field.
    const bool covered = isScreenCovered();
    // The joint attachment is only worth building when there is an effect system to take it.
    if (!covered && player && ::sEffect::get() && Vx::sEffect::get()) {
        spawnEffect(kGetEffect,
                    Vx::cAttachmentRot(player->createJointAttachment("-", Vx::Vec3()), Vx::Vec3()), nullptr);
    }
    if (::sAudio* audio = ::sAudio::get()) {
        Vx::cAudioChannel* channel = audio->play(0, sound);
        if (channel && !covered)
            channel->setAttachment(Vx::cAttachment(mMatrix.getTranslation()), kSoundDistance, 3.0f, 0);
    }
    // Set even when no database or player was there to receive anything, so later calls grant
    // nothing.
    mbPicked = 1;
}

void tItemObject::kill() {
    Vx::Task::kill();
    // Only a pickup already on its way to the player is granted here; one still lying is lost.
    // Without an action the flags are 0 and the grant goes ahead.
    if (mState == STATE_FLYING) {
        const sAction* action = sAction::getAction();
        const uint32_t flags = action ? action->mScene.mSceneFlags : 0u;
        if ((flags & kNoGrantFlags) == 0) pickUp();
    }
    if (mTrailId != 0) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) effects->fadeOutGroup(mTrailId, true);
        // Clearing the ids makes a second kill, and the destructor after it, skip what is already
        // released.
        mTrailId = 0;
    }
    if (mBodyId != 0) {
        if (Vx::sPhysics* physics = Vx::sPhysics::get()) physics->requestRemove(mBodyId, this);
        mBodyId = 0;
    }
    // onStep returns early on a null body, so a late call does not touch the one handed over for
    // removal.
    mpBody = nullptr;
}
