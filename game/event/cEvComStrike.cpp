/*
 * Lets characters knock a physics stage object away. A hit is sorted into a kind by the attack's
 * data, and the kind decides the launch angle, the impulse, the effect and whether there is a hit
 * stop. The hit also enables the event's sibling attack component and makes the attacker its
 * owner; update then keeps that flag on only while the object moves fast enough. An event without
 * that component can still be launched.
 */
#include "event/cEvComStrike.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "event/cEvComAttack.h"
#include "event/cEventObject.h"
#include "flow/iGame.h"
#include "particle/cFxSpawner.h"
#include "stage/cBoPhysics.h"
#include "stage/iBgObject.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"

namespace {

constexpr float kDegToRad = 0.017453292519943295f;

const cFxSpawner& hitEffect(uint8_t kind) {
    // Built once, on first use, with one row per kind. The index is not checked, so kind must be
    // below KIND_COUNT.
    static const cFxSpawner table[cEvComStrike::KIND_COUNT] = {
        {Vx::hashString(cEvComStrike::kEffectPaths[0]), cEvComStrike::kSounds[0]},
        {Vx::hashString(cEvComStrike::kEffectPaths[1]), cEvComStrike::kSounds[1]},
        {Vx::hashString(cEvComStrike::kEffectPaths[2]), cEvComStrike::kSounds[2]},
    };
    return table[kind];
}

}  // namespace

std::unique_ptr<iEventComponent> cEvComStrike::make(cEventObject& object) {
    return std::make_unique<cEvComStrike>(&object);
}

uint8_t cEvComStrike::getStrikeKind(const cAttackData& data) {
    // Tested before the power, so a strike state with power 0 is still strong.
    if (data.mDamageStateLand == kDamageStrike || data.mDamageStateAir == kDamageStrike) return KIND_STRONG;
    return data.mPower != 0 ? KIND_WEAK : KIND_GUARD;
}

float cEvComStrike::getLaunchAngle(uint8_t kind, const cAttackData& data) const {
    const bool launching = data.mDamageStateLand >= kDamageSmash && data.mDamageStateLand <= kDamageVRoll;
    if (kind != KIND_WEAK || !launching) return mAngle;
    // With the default of 65, a weak launching hit goes to 20, which is steeper, for an air speed
    // of 0 or more, and to 110, below the horizontal, for a negative one. The clamps keep the
    // result between straight up and straight down: 30 would give 0.
    return data.mAirSpeed >= 0.0f ? std::max(mAngle - kLaunchAdjust, 0.0f)
                                  : std::min(mAngle + kLaunchAdjust, 180.0f);
}

void cEvComStrike::update(float dt) {
    (void)dt;
    auto* attack =
        mEventObject ? dynamic_cast<cEvComAttack*>(mEventObject->findComponent(TYPE_ATTACK)) : nullptr;
    if (!attack) return;
    if (attack->getOwnerSpeed() >= kHurtSpeed) {
        attack->mAttackFlags |= cEvComAttack::STATE_ENABLED;
    } else {
        attack->mAttackFlags &= ~cEvComAttack::STATE_ENABLED;
    }
}

void cEvComStrike::onHit(const cAttack& attack, iBgObject::EVENT_HIT_T& hit) {
    // acceptsHit lets every attack through, so those of other owners are dropped here.
    if (attack.getOwnerKind() != cAttack::OWNER_CHARACTER) return;
    const sCharacter* characters = sCharacter::get();
    tCharacter* attacker = characters ? characters->findCharacter(attack.getOwnerId()) : nullptr;
    iBgObject* object = hit.mpObject;
    const cAttackData* data = attack.getCurrentData();
    if (!attacker || !object || !data) return;
    const uint8_t kind = getStrikeKind(*data);

    // The attack's leading volume is where it struck.
    const auto& volumes = attack.getCollisions();
    const Vx::Vec3 position = volumes.empty() ? object->mPosition : volumes.front()->mPosition;
    const Vx::Vec3 v = position - attacker->getPosition();
    // An attacker at almost the same spot counts as being on the left, so the object goes right.
    const bool attackerOnRight = Vx::Vec3::lengthSq(v) >= 1e-5f && v.x < 0.0f;

    const float theta = getLaunchAngle(kind, *data) * kDegToRad;
    const float phi = attackerOnRight ? 0.0f : 180.0f * kDegToRad;
    // The attacker's side sets the sign of x: at 65 degrees u is about (0.91, 0.42, 0) with the
    // attacker on the left and (-0.91, 0.42, 0) on the right.
    const Vx::Vec3 u(-std::cos(phi) * std::sin(theta), std::cos(theta), std::sin(phi) * std::sin(theta));

    if (auto* hazard =
            mEventObject ? dynamic_cast<cEvComAttack*>(mEventObject->findComponent(TYPE_ATTACK)) : nullptr) {
        // Enabled at once; the next update decides again by speed.
        hazard->mAttackFlags |= cEvComAttack::STATE_ENABLED;
        hazard->mAttack.setOwner(cAttack::OWNER_CHARACTER, attacker->mId);
    }

    btRigidBody* body = object->mpPhysics ? object->mpPhysics->mpBody : nullptr;
    if (kind != KIND_GUARD && body) {
        // A strong hit ignores the power, while a weak one scales with it: power 50 and the base
        // of 1000 give 500.
        const float force = kind == KIND_STRONG ? mForceStrike : data->mPower * 0.01f * mForceBase;
        const Vx::Vec3 push = u * force;
        const Vx::Vec3 turn = Vx::randomDirection() * force;
        body->applyCentralImpulse(btVector3(push.x, push.y, push.z));
        body->applyTorqueImpulse(btVector3(turn.x, turn.y, turn.z));
        // In Bullet an impulse does not wake a sleeping body, so without this an object at rest
        // could stay put.
        body->activate(true);
    }

    FX_PLAY_T play;
    play.mDistance = 1000.0f;
    play.mPitch.set(1.0f, 1.0f);
    hitEffect(kind).spawn(position, u, play);

    if (kind != KIND_GUARD) {
        if (iGame* game = iGame::get()) game->mTime.requestHitStop(data->mHitStop, 0.0f, data, attacker);
    }
}

void cEvComStrike::writeInternal(std::string& out, uint8_t indent) const {
    // These literals must match the initialisers in the class, or a value left out here reads back
    // as a different one.
    if (mForceBase != 1000.0f) Vx::jsonWriteFloat(out, "mForceBase", mForceBase, indent, ",");
    if (mForceStrike != 10000.0f) Vx::jsonWriteFloat(out, "mForceStrike", mForceStrike, indent, ",");
    if (mAngle != 65.0f) Vx::jsonWriteFloat(out, "mAngle", mAngle, indent, ",");
}

void cEvComStrike::readInternalChild(const picojson::object& object) {
    Vx::jsonGetFloat(mForceBase, object, "mForceBase");
    Vx::jsonGetFloat(mForceStrike, object, "mForceStrike");
    Vx::jsonGetFloat(mAngle, object, "mAngle");
}
