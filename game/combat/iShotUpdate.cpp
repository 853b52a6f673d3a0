// The shot's frame: the phase A and B updates, the live and finishing steps, the straight
// movement with ground following, field contact with bouncing and sticking, and kicks.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "audio/cAudioChannel.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionPlane.h"
#include "collision/cCollisionSphere.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "effect/sEffect.h"
#include "flow/iGame.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "script/tScriptCmd.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/sTimer.h"

using Vx::Quaternion;
using Vx::Vec3;

namespace {

// One threshold for times, speeds, lengths and squared lengths alike; anything below it counts as
// zero, which also guards the divisions by a length.
constexpr float kEpsilon = 0.00001f;
// Within 60 degrees of straight up, in the x-y plane.
constexpr float kHalfPi = 1.5707964f;
constexpr float kFloorAngle = 1.0471976f;
// The plane y = 0 stands in for the field this far along the ray.
constexpr float kGroundPlaneReach = 1000000.0f;
// A bouncing shot plays its contact effect every time it is at least this fast.
constexpr float kBounceEffectSpeed = 5.0f;
// Wake strength is the speed held to this limit, so a speed of 35 is offered as 20.
constexpr float kMaxWake = 20.0f;
constexpr float kWakeRadiusScale = 1.5f;

// Points are row vectors: r0 to r2 are the axes and r3 is the translation.
Vec3 transformPoint(const Vx::Matrix& m, const Vec3& p) {
    return {p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x,
            p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y,
            p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z + m.r3.z};
}

// As transformPoint but without r3, so it turns an offset without moving it to the matrix's
// position.
Vec3 turnByRows(const Vx::Matrix& m, const Vec3& p) {
    return {p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x, p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y,
            p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z};
}

Vx::tCamera* activeCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findCameraByMask(0) : nullptr;
}

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

bool hasNaN(const Vec3& v) {
    return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z);
}

// Spawns the effect at the point turned toward the direction, when the game's effect list
// holds it.
void spawnEffectToward(uint32_t effect, const Vec3& at, const Vec3& direction) {
    const ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!game || !effects) return;
    if (const Vx::cEftResChain* resource = game->findResource(effect))
        effects->spawnToward(resource, Vx::cAttachment(at), direction);
}

// Plays the sound of the reference from game pool 0 and ties it to the point.
void playImpactSound(const FX_REF_T& fx, const Vec3& at) {
    ::sAudio* audio = ::sAudio::get();
    if (!audio || fx.mPool != 0) return;
    const int32_t id = fx.findSound();
    // A negative id means the reference names no sound.
    if (id < 0) return;
    if (Vx::cAudioChannel* channel = audio->play(0, static_cast<uint16_t>(id)))
        channel->setAttachment(Vx::cAttachment(at), iShot::kImpactSoundDistance, FLT_MIN, 0);
}

void offerToReceivers(const EFFECT_HIT_T& hit, const Vec3& at) {
    if (::sEffect* game = ::sEffect::get()) game->sendHitToReceivers(hit, at, iShot::kReceiverRange);
}

}  // namespace

// Only the three axis rows are replaced; the position in r3 stays. Call it after a change of
// mRotation, since the matrix does not follow by itself.
void iShot::applyRotation() {
    const Vx::Matrix rotation = Quaternion::toMatrix(mRotation);
    mMatrix.r0 = rotation.r0;
    mMatrix.r1 = rotation.r1;
    mMatrix.r2 = rotation.r2;
}

// A frame without time only validates the target. Otherwise the state step runs first, then the
// script, and then, for a shot still live, the spreads and the ageing.
void iShot::updateA() {
    mTarget.validate();
    const float t = getFrameDelta();
    if (t < kEpsilon) return;
    mStateWord &= ~static_cast<uint32_t>(STATE_SLOWED);
    if (mFinish == FINISH_LIVE)
        updateAlive();
    else if (mFinish == FINISH_FINISHING)
        updateEnding();
    if (tScriptCmd* script = getScript()) {
        script->setFrameDelta(t);
        runScript();
    }
    // Tested again because the state step or the script may have ended the shot; a finishing shot
    // therefore no longer ages.
    if (mFinish != FINISH_LIVE) return;
    if (mStateWord & STATE_SPREAD_REQUEST) {
        spawnSpread(0);
        spawnSpread(1);
        mStateWord &= ~static_cast<uint32_t>(STATE_SPREAD_REQUEST);
    }
    // The age moves on after the state step, so updateAlive and move see the age at the start of
    // the frame, which is 0 on the first one.
    mAge += t;
    if (!mpElement) return;
    const std::array<SPREAD_TIMER_T, 2>* timers = getSpreadTimers();
    for (uint32_t i = 0; i < 2; ++i) {
        const cShotDataSpread* spread = mpElement->getSpread(i);
        if (!spread || !timers || (spread->SpreadF & cShotDataSpread::SPREAD_F_TIME_LOOP) == 0) continue;
        // A period of 0 has no multiples to cross; a negative one counts as its 16-bit pattern.
        const uint32_t period = static_cast<uint16_t>(spread->mTime);
        if (period == 0) continue;
        const uint32_t age = static_cast<uint32_t>(static_cast<int64_t>(mAge));
        // Whole periods are compared, not remainders, so a long frame cannot step over a multiple.
        // With a period of 30, going from 59 to 60 gives 1 < 2 and spawns; going from 25 to 95
        // gives 0 < 3 and still spawns once.
        if ((*timers)[i].mLastAge / period < age / period) spawnSpread(i);
    }
}

// Also runs from updateEnding while the finishing timer lasts. Each end condition returns early
// only if endNow gives true; otherwise the frame goes on as usual.
void iShot::updateAlive() {
    if (!mpElement) return;
    const cShotDataBasic& basic = mpElement->getBasic();
    const cShotDataMove* move = mpElement->getMove();
    const float t = getFrameDelta();

    // A negative life never runs out. Both sides are cut to whole numbers, so a life of 60 still
    // holds at age 60.9 and ends at 61.
    if (mLife >= 0 && static_cast<int32_t>(mLife) < static_cast<int32_t>(mAge)) {
        mStateWord |= STATE_END_LIFE;
        if (endNow()) return;
    }
    if ((basic.Flag & cShotDataBasic::FLAG_END_ANM_CHANGE) && getOwner()) {
        const tCharacter* character = getOwnerCharacter();
        // An owner whose character is gone counts as having changed its action.
        const bool changed =
            !character || static_cast<const cShotOwnerCharacter*>(getOwner())->mAction != character->mAction;
        if (changed && endNow()) return;
    }
    if (mUpdateHook && mUpdateHook(this) == 1 && endNow()) return;

    const auto& volumes = mAttack.getCollisions();
    if ((mStateWord & STATE_RADIUS_GROWS) && move) {
        // The box is rebuilt from a point at the origin, so it always contains the shot's own
        // position. A sphere of radius 1 at offset z = 5 gives a z range of 0 to 6, not 4 to 6.
        mBounds.set(Vec3(), Vec3());
        for (size_t i = 0; i < mSegments.size() && i < volumes.size(); ++i) {
            // Segments and attack volumes run in parallel by i, while mIndex picks the sphere of
            // the move data, so the two indices must not be mixed up.
            const uint8_t index = mSegments[i].mIndex;
            if (index >= move->Collisions.size()) continue;
            const cShotDataMove::COLLISION_T& sphere = move->Collisions[index];
            float radius = 0.0f;
            Vx::iCollision& shape = volumes[i]->getCollision();
            if (shape.getType() == Vx::iCollision::TYPE_SPHERE) {
                auto& s = static_cast<Vx::cCollisionSphere&>(shape);
                // A negative mRadiusAdd shrinks the sphere, and the clamp stops it at 0: radius 1
                // with -0.5 over a time of 3 ends at 0, not -0.5.
                s.mRadius = std::max(0.0f, s.mRadius + t * sphere.mRadiusAdd);
                radius = s.mRadius;
            } else if (shape.getType() == Vx::iCollision::TYPE_CAPSULE) {
                auto& c = static_cast<Vx::cCollisionCapsule&>(shape);
                c.mRadius = std::max(0.0f, c.mRadius + t * sphere.mRadiusAdd);
                radius = c.mRadius;
            }
            const Vec3 r(radius, radius, radius);
            const Vec3 lo = sphere.mOffset - r;
            const Vec3 hi = sphere.mOffset + r;
            mBounds.set({std::min(mBounds.mMin.x, lo.x), std::min(mBounds.mMin.y, lo.y),
                         std::min(mBounds.mMin.z, lo.z)},
                        {std::max(mBounds.mMax.x, hi.x), std::max(mBounds.mMax.y, hi.y),
                         std::max(mBounds.mMax.z, hi.z)});
        }
    }

    // The order matters: the field step tests the motion just made and may push the shot back or
    // stop it, and the segments have to be updated from that corrected position before the volumes
    // are placed on them.
    moveStep();
    updateField();
    updateSegments();

    for (size_t i = 0; i < mSegments.size() && i < volumes.size(); ++i) {
        Vx::iCollision& shape = volumes[i]->getCollision();
        if (shape.getType() == Vx::iCollision::TYPE_SPHERE) {
            shape.mAttachment = Vx::cAttachment(mSegments[i].mStart);
        } else if (shape.getType() == Vx::iCollision::TYPE_CAPSULE) {
            auto& capsule = static_cast<Vx::cCollisionCapsule&>(shape);
            // The capsule spans the whole segment. With followSegments that is the path from the
            // last point to the present one, so a fast shot does not jump over a target.
            capsule.mAttachment = Vx::cAttachment(mSegments[i].mStart);
            capsule.mAttachment2 = Vx::cAttachment(mSegments[i].mEnd);
        }
    }

    bool ended = false;
    if ((basic.Flag & cShotDataBasic::FLAG_CLIP_DISABLE) == 0 && !mSegments.empty()) {
        const Vx::sTimer* timer = Vx::sTimer::get();
        const uint64_t frame = timer ? timer->mFrameCount : 0;
        // Shots with even and odd ids are tested on opposite frames: id 4 on frames 7 and 9, id 5
        // on frames 8 and 10.
        if ((frame & 1u) != (getId() & 1u)) {
            if (isOffScreen()) {
                // A shot that has not yet been on screen is given until kOffScreenAge, so one
                // fired from outside the view can still fly into it.
                if ((mStateWord & STATE_SEEN) || mAge >= kOffScreenAge) {
                    mStateWord |= STATE_END_OFF_SCREEN;
                    ended = true;
                }
            } else {
                mStateWord |= STATE_SEEN;
            }
        }
    }
    // A physics update that returns false ends the shot in the same way as a field contact.
    if (cShotPhysics* physics = getPhysics(); physics && !physics->update(*this)) {
        mStateWord |= STATE_END_FIELD;
        ended = true;
    }
    if (basic.Flag & cShotDataBasic::FLAG_END_PLAYER_PLANE) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* player = characters ? characters->getPlayer() : nullptr;
        const Vx::tCamera* camera = activeCamera();
        // Without a camera there is no view to build the plane across.
        if (player && camera) {
            Vx::cCollisionPlane plane;
            // The plane passes through the player and its normal points against the camera's
            // direction; the first volume that touches it ends the shot.
            plane.setPlane(Vx::cAttachment(player->getPosition()), Vx::Vec2(0.0f, 0.0f),
                           -camera->getDirection());
            for (const auto& volume : volumes) {
                Vx::iCollision::HIT_T hit;
                if (volume->getCollision().test(plane, &hit)) {
                    mStateWord |= STATE_END_PLAYER_PLANE;
                    ended = true;
                    break;
                }
            }
        }
    }
    // The checks above only record their reasons, so several can be set in one frame before the
    // single call that ends the shot.
    if (ended && endNow()) return;
    if (cShotDrawModel* model = getDrawModel()) model->update(*this);
}

// Needs mpElement, which updateEnding checks first. An off-screen end skips the effect, the sound
// and the force, but can still spawn spreads and debris.
void iShot::runEndActions() {
    const cShotDataBasic& basic = mpElement->getBasic();
    const Vec3 position = getPosition();
    if ((mStateWord & STATE_END_OFF_SCREEN) == 0) {
        spawnEffectToward(basic.mFxEnd.mEffect, position, getForward());
        playImpactSound(basic.mFxEnd, position);
        // x is the size and y the strength of the push offered to the effect receivers; a force
        // near zero offers nothing.
        const Vx::Vec2& force = basic.mForceEnd;
        if (force.x * force.x + force.y * force.y >= kEpsilon) {
            EFFECT_HIT_T hit;
            hit.mKind = 0;
            hit.mSize = force.x;
            hit.mStrength = force.y;
            offerToReceivers(hit, position);
        }
    }
    // Bits 1 to 5 of the state word are matched directly against SpreadF, so the end reasons and
    // the spread flags must keep the same bit positions.
    const uint32_t reasons = mStateWord & 0x3Eu;
    for (uint32_t i = 0; i < 2; ++i) {
        const cShotDataSpread* spread = mpElement->getSpread(i);
        if (spread && (spread->SpreadF & reasons) != 0) spawnSpread(i);
    }
    const cShotDataDebris* debris = mpElement->getDebris();
    if (debris && (debris->SpreadF & reasons) != 0) spawnDebris();
}

// The first call runs the end actions and the end hook, and the flag keeps later calls from
// repeating them. The timer then counts down: from 2 with frames of 1, the first call still
// updates the shot and the second finishes it.
void iShot::updateEnding() {
    if ((mStateWord & STATE_END_ACTIONS_RUN) == 0) {
        // A shot that flew to a NaN position ends without showing anything there.
        if (mpElement && !hasNaN(getPosition())) runEndActions();
        // The hook is called even when the end actions were skipped, and is cleared so that it
        // runs once.
        if (mEndHook) {
            mEndHook(this);
            mEndHook = nullptr;
        }
        mStateWord |= STATE_END_ACTIONS_RUN;
    }
    mFinishTimer -= getFrameDelta();
    if (mFinishTimer >= kEpsilon)
        updateAlive();
    else
        mFinish = FINISH_FINISHED;
}

// The attack half of the frame. It relies on updateA having placed the collision volumes.
void iShot::updateB() {
    mAimPosition = getPosition();
    if (iShotOwner* owner = getOwner(); owner && !owner->isAlive()) {
        // A shot bound to its owner goes with it, and the return keeps it from attacking
        // afterwards. Other shots only let go of the dead owner and fly on.
        if (mStateWord & STATE_BOUND_TO_OWNER) {
            if (sShot* shots = sShot::get())
                shots->remove(this);
            else
                finish();
            return;
        }
        releaseOwner();
    }
    const float t = getFrameDelta();
    if (t < kEpsilon) return;
    // A finishing shot goes on hitting until its timer runs out.
    if (mFinish != FINISH_LIVE && !(mFinish == FINISH_FINISHING && mFinishTimer > kEpsilon)) return;
    mAttack.update(t);
    mAttack.refreshCollisions();
    updateHits();
    // Field contacts found in phase A take effect only here, after the hits, so a shot that
    // reaches a wall can still strike something in that frame.
    if (mStateWord & STATE_END_FIELD) mFinish = FINISH_FINISHING;
}

// Gives the ground height under the previous position, 0 without a stage, or NaN when nothing is
// found. Callers must test with isnan, since NaN fails ordinary comparisons.
float iShot::findGround() const {
    const tBg* stage = currentStage();
    if (!stage) return 0.0f;
    const Vec3 top = transformPoint(mMatrix, mBounds.mMax);
    tBg::RAY_QUERY_T query;
    query.mOrigin = Vec3(mPrevPosition.x, top.y, mPrevPosition.z);
    query.mDirection = Vec3(0.0f, -1.0f, 0.0f);
    // The ray starts at the top of the box and is twice the box's height long. For an unturned
    // shot at y = 5 with bounds from -1 to 1, it runs from 6 down to 2.
    query.mLength = 2.0f * (mBounds.mMax.y - mBounds.mMin.y);
    query.mMask = kFieldRayMask;
    query.mbPositionFilter = 1;
    query.mbObjects = 0;
    tBg::RAY_RESULT_T result;
    stage->castRay(query, result);
    if (result.mDistance < Vx::cResourceCollisionGrid::kNoHit && result.mDistance < query.mLength)
        return result.mPosition.y;
    return std::numeric_limits<float>::quiet_NaN();
}

void iShot::offerWake(float speed) const {
    const float radius = getMaxCollisionRadius();
    if (radius < kEpsilon) return;
    const float wake = std::clamp(speed, 0.0f, kMaxWake);
    if (wake < kEpsilon) return;
    const float length = Vec3::length(mVelocity);
    const Vec3 unit = length < kEpsilon ? Vec3() : mVelocity * (1.0f / length);
    EFFECT_HIT_T hit;
    hit.mSize = kWakeRadiusScale * radius;
    hit.mStrength = wake;
    // Above 0.9 the travel is within about 26 degrees of vertical and has no useful heading, so
    // kind 2 is sent without an angle. Otherwise the angle lies in the x-z plane with z negated: a
    // velocity of (0, 0, -3) gives a quarter turn.
    if (std::fabs(unit.y) > 0.9f) {
        hit.mKind = 2;
    } else {
        hit.mKind = 1;
        hit.mAngle = std::atan2(-mVelocity.z, mVelocity.x);
    }
    offerToReceivers(hit, getPosition());
}

// With a nonzero flag the position is left alone here, but speed, length and acceleration still
// advance. The previous position is stored before the stuck test, so a stuck shot shows no step.
void iShot::move(uint8_t flag) {
    mPrevPosition = getPosition();
    if (mStateWord & STATE_STUCK) return;
    const float t = getFrameDelta();
    const cShotDataMove* data = mpElement ? mpElement->getMove() : nullptr;
    float s = 0.0f;
    if (const cShotPhysics* physics = getPhysics(); physics && physics->hasBody()) {
        mMatrix = physics->getTransform();
        // A physics body moves the shot itself, so its speed is measured from the step: 3 units in
        // a time of 0.5 is 6.
        s = t < kEpsilon ? 0.0f : Vec3::length(getPosition() - mPrevPosition) / t;
    } else {
        // The position advances with the velocity from before this frame's acceleration and
        // gravity.
        if (flag == 0) setPosition(getPosition() + mVelocity * t);
        s = Vec3::length(mVelocity);
        mLength += t * s;
        if (data) {
            float accel = data->mAccel;
            // The second acceleration applies from the frame whose end reaches the shift time:
            // with 30, a shot aged 29.5 switches in a frame of 1. A shift time of 0 turns it off.
            if (data->mShiftAccelTime != 0 && static_cast<int32_t>(static_cast<uint16_t>(
                                                  static_cast<int32_t>(t + mAge))) >= data->mShiftAccelTime)
                accel = data->mShiftAccel;
            // A shot at rest has no direction to accelerate along, so only gravity can start it
            // moving.
            if (s >= kEpsilon) {
                const float d = t * accel;
                const float lo = data->mLimitSpeed.mMin;
                const float hi = data->mLimitSpeed.mMax;
                // A lower limit of -1000 or less turns both limits off. Otherwise the speed is
                // held between them and the direction is kept: speed 10 with a change of -2 and a
                // lower limit of 9 becomes 9, a factor of 0.9.
                if (lo > -1000.0f) {
                    const float speed = lo > s + d ? lo : std::min(hi, s + d);
                    mVelocity = mVelocity * (speed / s);
                } else {
                    // The acceleration keeps the sense of the forward axis, so a shot slowed
                    // through 0 goes on backwards instead of turning round every update.
                    Vec3 unit = mVelocity * (1.0f / s);
                    if (flag == 0 && Vec3::dot(unit, getForward()) < 0.0f) unit = -unit;
                    mVelocity = mVelocity + unit * d;
                }
            }
            // Gravity comes after the limits, so it can carry the speed past them until the next
            // update.
            mVelocity.y += t * data->mGravity;
        }
        // The ground is looked up every frame until a lookup has been made at a nonzero age, and
        // after that once per 1.0 of age.
        if (mpElement && (mpElement->getBasic().Flag & cShotDataBasic::FLAG_MOVE_GROUND) &&
            (mGroundCheckAge < kEpsilon || mAge - mGroundCheckAge >= 1.0f)) {
            const float ground = findGround();
            if (std::isnan(ground)) {
                // No ground below ends the shot, but only through updateB.
                mStateWord |= STATE_END_FIELD;
            } else if (std::isnan(mGroundHeight)) {
                // Without an earlier height to compare with, the shot simply drops onto the ground
                // it found.
                mMatrix.r3.y = ground;
            } else if (std::fabs(mGroundHeight - ground) / std::max(t, 1.0f) >= kGroundStepLimit) {
                mStateWord |= STATE_END_FIELD;
            } else {
                mMatrix.r3.y = ground;
            }
            mGroundHeight = ground;
            mGroundCheckAge = mAge;
        }
    }
    // Shots that are not 3D are held in the plane z = 0, on their first frame and whenever they
    // have speed.
    if (flag == 0 && !is3D() && (mAge < kEpsilon || s >= kEpsilon)) mMatrix.r3.z = 0.0f;
    updateMovedMatrix();
    offerWake(s);
}

void iShot::updateMovedMatrix() {
    Vx::Matrix* moved = getMovedMatrix();
    if (!moved) return;
    const Vec3 position = getPosition();
    const Vec3 step = position - mPrevPosition;
    const float length = Vec3::length(step);
    // Without a step there is no direction to build axes from, so the last ones stay and only the
    // position is refreshed.
    if (length >= kEpsilon) {
        const Vx::Matrix frame = Vx::Matrix::fromDirection(Vx::AxisZ, step * (1.0f / length));
        moved->r0 = frame.r0;
        moved->r1 = frame.r1;
        moved->r2 = frame.r2;
    }
    moved->r3 = Vx::Vec4(position.x, position.y, position.z, 1.0f);
}

// Needs mpElement. The element's own third effect decides whether anything plays, but the one
// played comes from the current attack data.
void iShot::playContactEffect(const Vec3& hit, const Vec3& normal, float speed) {
    const cAttackData* current = mAttack.getCurrentData();
    const FX_REF_T& own = mpElement->getAttack().mFx[2];
    if (!current || (own.mEffect == 0 && own.mSound == 0)) return;
    const cShotDataMove* move = mpElement->getMove();
    const bool bouncing = move && move->mFieldReflect >= kEpsilon && speed >= kBounceEffectSpeed;
    const int32_t contactTime = static_cast<int32_t>(mFieldHitTime);
    const uint8_t interval = current->mIntervalField;
    // A negative mFieldFxTime means nothing has played yet. Afterwards an interval of 10 with the
    // last effect at 4 allows the next at 14, while an interval of 0 allows no repeat until the
    // time is reset, as kick does.
    if (!bouncing && mFieldFxTime >= 0 && !(interval != 0 && contactTime - mFieldFxTime >= interval)) return;
    const FX_REF_T& fx = current->mFx[2];
    spawnEffectToward(fx.mEffect, hit, normal);
    playImpactSound(fx, hit);
    mFieldFxTime = contactTime;
}

void iShot::updateField() {
    if ((getPhysics() && getPhysics()->hasBody()) || !mpElement) return;
    // The speed the shot met the field with, before a bounce or sticking changes it.
    const float speed = Vec3::length(mVelocity);
    Vec3 hit;
    Vec3 normal;
    if (!testField(hit, normal)) {
        // The contact time measures unbroken contact only; the hit count is kept across gaps.
        mFieldHitTime = 0.0f;
        return;
    }
    playContactEffect(hit, normal, speed);
    // The count stops at 255 instead of wrapping to 0, which would put it below the limit again.
    mFieldHitCount = static_cast<uint8_t>(std::min(mFieldHitCount + 1, 255));
    mFieldHitTime += getFrameDelta();
    const cShotDataMove* move = mpElement->getMove();
    // A limit of 3 ends the shot on the third frame of contact; 0 means no limit.
    if (move && move->mFieldHitCount != 0 && mFieldHitCount >= move->mFieldHitCount)
        mStateWord |= STATE_END_FIELD;
}

void iShot::getFieldMotion(Vec3& motion, Vec3& direction) const {
    motion = mVelocity * getFrameDelta();
    // A laser is tested along its beam, which has a direction even when the shot does not move.
    if (getType() == cShotDataBasic::TYPE_LASER) {
        direction = getForward();
    } else {
        const float length = Vec3::length(mVelocity);
        direction = length < kEpsilon ? Vec3() : mVelocity * (1.0f / length);
    }
}

// With both flags the shot sticks to any surface, with one only to its own kind. The angle ignores
// z: (1, 1) is 45 degrees from up and counts as floor, while (1, 0) at 90 degrees and a ceiling
// both count as wall.
bool iShot::stickByFlags(const Vec3& surface) {
    const uint32_t flags = mpElement->getBasic().Flag;
    const bool floorFix = (flags & cShotDataBasic::FLAG_FLOOR_FIX) != 0;
    const bool wallFix = (flags & cShotDataBasic::FLAG_WALL_FIX) != 0;
    const bool floor = std::fabs(kHalfPi - std::atan2(surface.y, surface.x)) < kFloorAngle;
    const bool stick = floorFix && wallFix ? true : floorFix ? floor : wallFix ? !floor : false;
    if (stick) {
        mVelocity = Vec3();
        mStateWord |= STATE_STUCK;
    }
    return stick;
}

bool iShot::testGroundPlane(Vec3& hit) const {
    Vec3 motion;
    Vec3 direction;
    getFieldMotion(motion, direction);
    if (std::fabs(direction.y) < kEpsilon) return false;
    const float d = -mPrevPosition.y / direction.y;
    // A negative distance means the plane lies behind the shot. The negated form also rejects NaN.
    if (!(d >= 0.0f && d < kGroundPlaneReach)) return false;
    hit = mPrevPosition + direction * d;
    const Vec3 position = getPosition();
    // A laser touches when the hit point is no farther away than its tip; another shot, when it is
    // within one frame's motion of the hit point.
    if (getType() == cShotDataBasic::TYPE_LASER)
        return Vec3::lengthSq(position - hit) <= Vec3::lengthSq(position - getTipPosition());
    return Vec3::length(position - hit) <= Vec3::length(motion);
}

// On contact it also changes the shot. Without reflection a ray finds the surface and the shot is
// set back onto it; with reflection a capsule is pushed out of the field and the velocity is
// mirrored.
bool iShot::testField(Vec3& hit, Vec3& normal) {
    if (!mpElement || (mpElement->getBasic().Flag & cShotDataBasic::FLAG_FIELD_DISABLE)) return false;
    const cShotDataMove* move = mpElement->getMove();
    const bool laser = getType() == cShotDataBasic::TYPE_LASER;
    Vec3 motion;
    Vec3 direction;
    getFieldMotion(motion, direction);
    if (Vec3::lengthSq(motion) < kEpsilon && !laser) return false;
    const bool inGame = iGame::get() != nullptr;
    const tBg* stage = currentStage();
    const Vec3 position = getPosition();

    if (!move || move->mFieldReflect < kEpsilon) {
        if (inGame) {
            if (!stage) return false;
            tBg::RAY_QUERY_T query;
            query.mOrigin = mPrevPosition;
            query.mDirection = direction;
            query.mLength = laser ? Vec3::length(position - getTipPosition()) : Vec3::length(motion);
            query.mMask = kFieldRayMask;
            query.mbPositionFilter = 1;
            query.mbObjects = 0;
            tBg::RAY_RESULT_T result;
            if (!stage->castRay(query, result) || query.mLength < result.mDistance) return false;
            hit = result.mPosition;
            normal = result.mNormal;
        } else {
            if (!testGroundPlane(hit)) return false;
            normal = Vec3(0.0f, 1.0f, 0.0f);
        }
        if (laser) {
            // A laser stays in place and its beam is cut at the surface. Another shot moves back
            // to the surface, so the distance it overshot is taken off its travelled length.
            mLength = Vec3::length(position - hit);
        } else {
            mLength -= Vec3::length(position - hit);
            setPosition(hit);
        }
        stickByFlags(normal);
        return true;
    }

    Vec3 push;
    if (inGame) {
        if (!stage) return false;
        Vx::cResourceCollisionGrid::CAPSULE_QUERY_T query;
        // The capsule is centred on the start of the motion, then grown to cover the whole step.
        // With radius and half length 1, a motion of (3, -2, 0) gives radius 4 and half length 3.
        Vec3 centre = position - motion;
        if (Vec3::lengthSq(move->mBoundingCenter) > 0.0f)
            centre = centre + turnByRows(mMatrix, move->mBoundingCenter);
        float radius = move->mBoundingSize.x;
        float halfLength = move->mBoundingSize.y;
        // Without a bounding size in the data, the largest collision radius serves for both
        // measures.
        if (radius == 0.0f && halfLength == 0.0f) radius = halfLength = getMaxCollisionRadius();
        query.mCapsule.mCenter = centre;
        query.mCapsule.mRadius = radius + std::max(std::fabs(motion.x), std::fabs(motion.z));
        query.mCapsule.mHalfLength = halfLength + std::fabs(motion.y);
        query.mDirection = direction;
        query.mbKeepDepth = false;
        if (const Vx::cResourceCollisionGrid* grid = stage->getStaticGrid())
            push = push + grid->pushCapsule(query).mPush;
        if (const Vx::cResourceCollisionGrid* grid = stage->getDynamicGrid())
            push = push + grid->pushCapsule(query).mPush;
        if (Vec3::length(push) < kEpsilon) return false;
    } else {
        if (!testGroundPlane(hit)) return false;
        push = Vec3(0.0f, hit.y - position.y, 0.0f);
    }
    const float pushLength = Vec3::length(push);
    // A shot already on the plane is pushed by nothing and has no direction to bounce along.
    if (pushLength < kEpsilon) return false;
    setPosition(position + push);
    mLength -= pushLength;
    // Here the hit is the shot's corrected position, not a point on the surface.
    hit = getPosition();
    normal = push * (1.0f / pushLength);
    const float speed = Vec3::length(mVelocity);
    // Mirrors the velocity about the normal, then scales the speed: (3, -4, 0) on a floor becomes
    // (3, 4, 0), and a reflection of 0.5 makes it (1.5, 2, 0).
    const Vec3 reflected = mVelocity - normal * (2.0f * Vec3::dot(mVelocity, normal));
    const float reflectedLength = Vec3::length(reflected);
    mVelocity =
        reflectedLength < kEpsilon ? Vec3() : reflected * (speed * move->mFieldReflect / reflectedLength);
    const float newSpeed = Vec3::length(mVelocity);
    // After a bounce the new direction of travel is judged in place of the normal: (0.6, 0.8, 0)
    // is about 37 degrees from up and counts as floor.
    stickByFlags(newSpeed < kEpsilon ? Vec3() : mVelocity * (1.0f / newSpeed));
    return true;
}

// Returns true when a fire attack leaves the flight as it is, and false when the shot was sent off
// anew.
bool iShot::kick(const cAttack& attack, const Vec3& direction, const Vx::Vec2& speeds) {
    const cAttackData* data = attack.getCurrentData();
    if (data && data->Element == cAttackData::ELEMENT_FIRE) {
        const std::array<SPREAD_TIMER_T, 2>* timers = getSpreadTimers();
        // Only requests the spreads, and only while the first timer's count is 0; updateA spawns
        // them.
        if (timers && (*timers)[0].mCount == 0) mStateWord |= STATE_SPREAD_REQUEST;
        return true;
    }
    mStateWord &= ~static_cast<uint32_t>(STATE_STUCK);
    mFieldHitCount = 0;
    mFieldHitTime = 0.0f;
    mFieldFxTime = -1;
    // Only the side of the kick matters, and an x of exactly 0 goes left. Speeds (8, 3) with a
    // direction x of -0.2 give the velocity (-8, 3, 0).
    const float sign = direction.x > 0.0f ? 1.0f : -1.0f;
    mVelocity = Vec3(sign * speeds.x, speeds.y, 0.0f);
    mRotation = orientationOf(Vec3(sign, 0.0f, 0.0f));
    applyRotation();
    return false;
}

void iShot::followSegments() {
    const cShotDataMove* move = mpElement ? mpElement->getMove() : nullptr;
    if (!move) return;
    for (SEGMENT_T& segment : mSegments) {
        // The old end becomes the new start, so each segment covers the last step. If the index
        // has no sphere the end stays too, and the segment shrinks to a point.
        segment.mStart = segment.mEnd;
        if (segment.mIndex < move->Collisions.size())
            segment.mEnd = transformPoint(mMatrix, move->Collisions[segment.mIndex].mOffset);
    }
}

// Without segments the box comes back inverted, with its minimum above its maximum. The radii are
// those of the move data, not the ones updateAlive has grown.
Vx::cRangeValue<Vec3> iShot::getSegmentBox() const {
    constexpr float kMax = std::numeric_limits<float>::max();
    Vec3 lo(kMax, kMax, kMax);
    Vec3 hi(-kMax, -kMax, -kMax);
    const cShotDataMove* move = mpElement ? mpElement->getMove() : nullptr;
    for (const SEGMENT_T& segment : mSegments) {
        const float r = move && segment.mIndex < move->Collisions.size()
                            ? move->Collisions[segment.mIndex].mRadius
                            : 0.0f;
        for (const Vec3& p : {segment.mStart, segment.mEnd}) {
            lo = Vec3(std::min(lo.x, p.x - r), std::min(lo.y, p.y - r), std::min(lo.z, p.z - r));
            hi = Vec3(std::max(hi.x, p.x + r), std::max(hi.y, p.y + r), std::max(hi.z, p.z + r));
        }
    }
    return {lo, hi};
}

void iShot::placeOnAttachment(const Vx::cAttachment& attachment, uint8_t axis, float roll) {
    const Vec3 d = attachment.getRotation().getAxis(static_cast<Vx::AxisCode>(axis));
    const float length = Vec3::length(d);
    const Vec3 unit = length < kEpsilon ? Vec3(0.0f, 0.0f, 1.0f) : d * (1.0f / length);
    mRotation = Quaternion::fromArc(unit, Vec3(0.0f, 0.0f, -1.0f));
    // The roll has to come before applyRotation, which copies the finished rotation into the
    // matrix.
    applyRoll(d, roll);
    applyRotation();
    setPosition(attachment.getPosition());
}
