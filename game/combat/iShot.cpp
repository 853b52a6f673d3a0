/*
 * Carries one shot from placement through start-up and drawing to its release. An owner and
 * setTransform come first, because initialize reads the owner's action and places collision,
 * effects and sound from the matrix. The follow sound and effect group are held by key and looked
 * up again at each use, so either may end before the shot does. Ending has two stages:
 * requestFinish only marks the shot, while finish frees what it holds. Scripts may call back into
 * the shot while they run, so a run counter and a retired list keep a replaced script alive until
 * the outermost run returns.
 */
#include "combat/iShot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrTeam.h"
#include "character/tCharacter.h"
#include "collision/cCollisionCapsule.h"
#include "collision/cCollisionSphere.h"
#include "collision/sCollision.h"
#include "combat/sShot.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftBase.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "script/tScriptCmd.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Task.h"
#include "system/cPerformanceCounterBase.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"

using Vx::Quaternion;
using Vx::Vec3;

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;
// Slash-trail kinds fade their elements out instead of ending them.
constexpr uint8_t kTrailKinds[] = {12, 13};

// a then b: the rotation that turns by b first, then by a.
Quaternion multiply(const Quaternion& a, const Quaternion& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Lengths under 0.00001 return the fallback, which avoids dividing by almost zero. The fallback is
// returned as given, so callers pass a unit vector.
Vec3 normalizeOr(const Vec3& v, const Vec3& fallback) {
    const float length = Vec3::length(v);
    return length < 0.00001f ? fallback : v * (1.0f / length);
}

uint8_t getViewMode() {
    const iGame* game = iGame::get();
    // Without a game object the mode reads as 1, the mode for which applyRoll takes negative Y as
    // its up vector.
    return game ? game->mPlayMode : 1;
}

// Treats the point as a row vector, with r3 as the translation: with unrotated axes and r3 at (10,
// 0, 0), the point (1, 2, 3) becomes (11, 2, 3).
Vec3 transformPoint(const Vx::Matrix& m, const Vec3& p) {
    return {p.x * m.r0.x + p.y * m.r1.x + p.z * m.r2.x + m.r3.x,
            p.x * m.r0.y + p.y * m.r1.y + p.z * m.r2.y + m.r3.y,
            p.x * m.r0.z + p.y * m.r1.z + p.z * m.r2.z + m.r3.z};
}

Vec3 minOf(const Vec3& a, const Vec3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

Vec3 maxOf(const Vec3& a, const Vec3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

Vx::tCamera* activeCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findCameraByMask(0) : nullptr;
}

}  // namespace

// mKind alone picks the type the pointer is cast to, so the two must be set together. On false,
// out is left untouched.
bool cAttackTarget::getPosition(Vec3& out) const {
    if (!mpTarget) return false;
    switch (mKind) {
        case KIND_CHARACTER:
            out = static_cast<const CHR_TARGET_POINT_T*>(mpTarget)->mPosition;
            return true;
        case KIND_SHOT:
            out = static_cast<const iShot*>(mpTarget)->getAimPosition();
            return true;
        default:
            return false;
    }
}

iShot::iShot(uint32_t id, const cResourceShotElem* element)
    : mAttack(cAttack::OWNER_SHOT, id),
      mGroundHeight(std::numeric_limits<float>::quiet_NaN()),
      mpElement(element),
      mId(id) {
    mAttack.reset();
    // Allocated only for elements that ask for it; later code tests the pointer instead of the
    // flag.
    if (element && (element->getBasic().Flag & cShotDataBasic::FLAG_MOVED_MATRIX))
        mpMovedMatrix = std::make_unique<Vx::Matrix>();
}

iShot::~iShot() {
    // The follow sound holds the address of mMatrix and the effect callback holds this, so both
    // must be let go before the memory goes. After finish the keys are already 0 and this does
    // nothing.
    releaseFollowers();
}

void iShot::attach(const Vx::cAttachment&, uint8_t, float) {}

bool iShot::is3D() const {
    // The element's flag wins over the play mode, so one shot can move in 3D while the game itself
    // is in another mode.
    if (mpElement && (mpElement->getBasic().Flag & cShotDataBasic::FLAG_MOVE_3D)) return true;
    return getViewMode() == iGame::kPlayMode3D;
}

void iShot::setOwnerCharacter(const tCharacter& character) {
    // Stores the action the character has at this moment; initialize passes that value to the
    // attack, even if the character has moved on since.
    mpOwner =
        std::make_unique<cShotOwnerCharacter>(character.mId, cShotOwnerCharacter::kNoPart, character.mAction);
    mpTeam = character.mTeam;
    const tCharacter* lockOn = character.mpLockOnCharacter;
    if (lockOn && !lockOn->mTargetPoints.empty()) {
        mTarget.mKind = cAttackTarget::KIND_CHARACTER;
        // Keeps the point's address, not a copy, so getPosition reads where the point is at the
        // time of the call.
        mTarget.mpTarget = &lockOn->mTargetPoints.front();
    }
    // A shot with a parent keeps the key and variant it already has. For the others the variant is
    // the low four bits of the colour: 0x23 gives 3.
    if (mParentId == 0) {
        mOwnerKey = character.mNameHash;
        mOwnerVariant = static_cast<uint8_t>(character.mColor & 0x0F);
    }
}

void iShot::setOwnerBg(const iBgObject& object) {
    const tBg* stage = object.mpStage;
    // An object without its own stage is booked under the current one, and under id 0 when there
    // is none.
    if (!stage) {
        const sBg* stages = sBg::get();
        stage = stages ? stages->getCurrentTask() : nullptr;
    }
    mpOwner = std::make_unique<cShotOwnerBg>(stage ? stage->getId() : 0u, object.mIndex);
}

Quaternion iShot::orientationOf(const Vec3& direction) const {
    // A zero direction counts as positive Z, so there is always a unit vector to build a rotation
    // from.
    const Vec3 d = normalizeOr(direction, Vec3(0.0f, 0.0f, 1.0f));
    if (!is3D()) return Quaternion::fromArc(d, Vec3(0.0f, 0.0f, -1.0f));
    return Quaternion::fromMatrix(Vx::Matrix::fromDirection(Vx::AxisZ, d));
}

// An aim angle of 0 turns aiming off, 1 to 179 limits how far the target may lie from the given
// direction, and 180 or more accepts it anywhere. With 30 and a target 45 degrees off, the result
// is false and setTransform keeps the given direction.
bool iShot::aimAtTarget(const Vec3& position, const Vec3& direction, Quaternion& out) const {
    const cShotDataMove* move = mpElement ? mpElement->getMove() : nullptr;
    if (!move || move->mAimAngle == 0) return false;
    Vec3 target;
    if (!mTarget.getPosition(target)) return false;
    const Vec3 toTarget = target - position;
    const Vec3 aim = Vec3::length(toTarget) < 0.00001f ? Vec3(0.0f, 1.0f, 0.0f) : Vec3::normalize(toTarget);
    if (move->mAimAngle < 180) {
        // A zero direction takes the aim itself, which makes the angle 0 and lets the target pass.
        const Vec3 d = normalizeOr(direction, aim);
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN;
        // a NaN would fail the comparison below and accept the target.
        const float angle = std::acos(std::clamp(Vec3::dot(d, aim), -1.0f, 1.0f)) * kRadToDeg;
        if (angle > static_cast<float>(move->mAimAngle)) return false;
    }
    out = orientationOf(aim);
    return true;
}

void iShot::applyRoll(const Vec3& direction, float angle) {
    if (std::fabs(angle) < 0.00001f) return;
    const Vec3 up = getViewMode() == 1 ? Vec3(0.0f, -1.0f, 0.0f) : Vec3(0.0f, 0.0f, 1.0f);
    // The axis is perpendicular to the direction, so this tips the heading rather than spinning
    // the shot about it. Direction (1, 0, 0) with up (0, 0, 1) turns about (0, -1, 0).
    const Quaternion roll = Quaternion::fromAxisAngle(Vec3::cross(direction, up), angle * kDegToRad);
    mRotation = multiply(roll, mRotation);
}

void iShot::applyAngleOffset(const Vx::cRangeValue<float>& range) {
    // Absolute values are summed so that a symmetric range is not taken for an empty one: -5 to 5
    // gives 10, where a plain sum would give 0. Returning here also uses up no random number.
    if (std::fabs(range.mMin) + std::fabs(range.mMax) < 0.00001f) return;
    // Without an active camera there is no view to turn about.
    const Vx::tCamera* camera = activeCamera();
    if (!camera) return;
    if (getViewMode() == iGame::kPlayMode3D) {
        // Pitch and yaw are drawn separately from the same range, and pitch is applied first. The
        // other modes draw once and turn about the view direction, which keeps the change within
        // the screen plane.
        const float g = sAction::getRandomFloat(range.mMin, range.mMax);
        const float h = sAction::getRandomFloat(range.mMin, range.mMax);
        const Quaternion pitch = Quaternion::fromAxisAngle(camera->getRight(), g * kDegToRad);
        const Quaternion yaw = Quaternion::fromAxisAngle(camera->getUp(), h * kDegToRad);
        mRotation = multiply(yaw, multiply(pitch, mRotation));
    } else {
        const float g = sAction::getRandomFloat(range.mMin, range.mMax);
        mRotation = multiply(Quaternion::fromAxisAngle(camera->getDirection(), g * kDegToRad), mRotation);
    }
}

// The order matters: aim, roll and random offset each change mRotation, the matrix is built from
// the result, and the velocity is read from the matrix. A turn added after the matrix is built
// would not affect the flight.
void iShot::setTransform(const Vec3& position, const Vec3& direction, float roll) {
    mPrevPosition = position;
    if (!is3D()) {
        // Outside 3D the start point is moved onto the collision plane, while aiming below still
        // measures from the position passed in.
        if (const Vx::sCollision* collision = Vx::sCollision::get())
            mPrevPosition = collision->projectToPlane(position);
    }
    Quaternion aimed;
    mRotation = aimAtTarget(position, direction, aimed) ? aimed : orientationOf(direction);
    applyRoll(direction, roll);
    const cShotDataMove* move = mpElement ? mpElement->getMove() : nullptr;
    if (move) applyAngleOffset(move->mAngleOffset);
    const Vx::Matrix rotation = Quaternion::toMatrix(mRotation);
    mMatrix.r0 = rotation.r0;
    mMatrix.r1 = rotation.r1;
    mMatrix.r2 = rotation.r2;
    mMatrix.r3 = Vx::Vec4(mPrevPosition.x, mPrevPosition.y, mPrevPosition.z, 1.0f);
    if (mpMovedMatrix) *mpMovedMatrix = mMatrix;
    mAimPosition = mPrevPosition;
    const Vec3 forward(mMatrix.r2.x, mMatrix.r2.y, mMatrix.r2.z);
    mVelocity = forward * (move ? move->mSpeed : 0.0f);
    // Rise is added after the heading is applied, so it acts along world Y whichever way the shot
    // points: speed 10 along (1, 0, 0) with rise 2 gives (10, 2, 0).
    if (move) mVelocity.y += move->mRise;
    // NaN equals no number, so a height found at an earlier place cannot pass for the ground at
    // this one.
    mGroundHeight = std::numeric_limits<float>::quiet_NaN();
    mGroundCheckAge = 0.0f;
}

// Turns a placed shot into a running one. Without an element it returns early and mbStarted is not
// set.
void iShot::initialize() {
    if (!mpElement) return;
    const cShotDataBasic& basic = mpElement->getBasic();
    const cShotDataMove* move = mpElement->getMove();

    mLife = basic.mLifeRandom >= 1
                ? static_cast<int16_t>(sAction::getRandomInt(basic.mLife, basic.mLifeRandom))
                : basic.mLife;
    mClashStrength = basic.mHpMax;

    uint16_t ownerValue = 0;
    // hasTeam guards the cast: an owner without a team is not read as a character and passes 0 to
    // the attack.
    if (mpOwner && mpOwner->hasTeam()) ownerValue = static_cast<const cShotOwnerCharacter&>(*mpOwner).mAction;
    mAttack.start(&mpElement->getAttack(), ownerValue, 0.0f);

    // The box starts with no size at the shot's origin, so it always contains the origin. A sphere
    // at (0, 0, 5) with radius 2 stretches it to (-2, -2, 0) and (2, 2, 7), in the shot's own
    // space.
    mBounds.set(Vec3(), Vec3());
    if (move) {
        for (size_t k = 0; k < move->Collisions.size(); ++k) {
            const cShotDataMove::COLLISION_T& sphere = move->Collisions[k];
            const Vec3 point = transformPoint(mMatrix, sphere.mOffset);
            // Both ends start at the same point, so the capsule added next is at first a plain
            // sphere.
            mSegments.push_back({static_cast<uint8_t>(k), point, point});
            mAttack.addCollisionCapsule(Vx::cAttachment(point), Vx::cAttachment(point), sphere.mRadius);
            // One sphere with a changing radius is enough to make getMaxCollisionRadius measure
            // the live volumes instead of the element's data.
            if (std::fabs(sphere.mRadiusAdd) >= 0.00001f) mStateWord |= STATE_RADIUS_GROWS;
            const Vec3 r(sphere.mRadius, sphere.mRadius, sphere.mRadius);
            mBounds.set(minOf(mBounds.mMin, sphere.mOffset - r), maxOf(mBounds.mMax, sphere.mOffset + r));
        }
    }

    const Vx::Matrix& frame = getFrame();
    const Vec3 muzzle = frame.getTranslation();
    const Vec3 forward(frame.r2.x, frame.r2.y, frame.r2.z);
    // The flag doubles the distance for the muzzle sound as well as the follow sound.
    const float distance =
        (basic.Flag & cShotDataBasic::FLAG_COORD_SOUND_DECAY_X2) ? kSoundDistance * 2.0f : kSoundDistance;
    ::sEffect* gameEffect = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (gameEffect && effects) {
        if (const Vx::cEftResChain* resource = gameEffect->findResource(basic.mFxMuzzle.mEffect))
            effects->spawnToward(resource, Vx::cAttachment(muzzle), forward);
    }
    playMuzzleSound(muzzle, distance);
    if (gameEffect && effects) {
        if (const Vx::cEftResChain* resource = gameEffect->findResource(basic.mFxCoord.mEffect)) {
            // The attachment is given the frame's address, which lets the effect move with the
            // shot, whereas the muzzle effect above gets a fixed point.
            const Vx::cAttachmentRot attachment(&frame, Vec3(), Vec3());
            if (Vx::cEftGroup* group = effects->spawn(resource, attachment)) {
                // The callback captures the bare shot pointer, so the group must not call it once
                // the shot is gone; releaseFollowers detaches the group by the id kept here.
                group->onElementUpdate = [this](Vx::tEftBase* element) { onEffectElement(element); };
                group->mOnElementUpdateOwner = reinterpret_cast<uint64_t>(this);
                mFollowGroupId = group->mId;
            }
        }
    }
    playFollowSound(distance);

    // Squaring lets either component trigger the push, whatever its sign. It is sent once, from
    // the starting position.
    const float forceSquared =
        basic.mForceBegin.x * basic.mForceBegin.x + basic.mForceBegin.y * basic.mForceBegin.y;
    if (forceSquared >= 0.00001f && gameEffect) {
        EFFECT_HIT_T hit;
        hit.mKind = 0;
        hit.mSize = basic.mForceBegin.x;
        hit.mStrength = basic.mForceBegin.y;
        gameEffect->sendHitToReceivers(hit, mMatrix.getTranslation(), kBeginForceRange);
    }

    if (mClashStrength != 0 && basic.Type == cShotDataBasic::TYPE_MISSILE) mStateWord |= STATE_MISSILE_CLASH;
    if (const cShotDataDraw* draw = mpElement->getDraw(); draw && draw->Type == cShotDataDraw::TYPE_MODEL)
        mpDrawModel = std::make_unique<cShotDrawModel>(*this);
    if (mpElement->getSpread(0) || mpElement->getSpread(1))
        mpSpreadTimers = std::make_unique<std::array<SPREAD_TIMER_T, 2>>();

    if (const cShotDataScript* script = mpElement->getScript()) {
        mpScript = std::make_unique<tScriptCmd>(script->mPath, nullptr);
        if (mpScript->isSetUp()) {
            // Message id, owner and frame time are set before the first run, which happens right
            // here and not on the next update.
            mpScript->setMessageId(2);
            mpScript->setOwnerObject(this);
            mpScript->setFrameDelta(getFrameTime());
            runScript();
        } else {
            VX_ERROR("iShot::initialize: Script create failed. (%s)", script->mPath.c_str());
            mpScript.reset();
        }
    }

    if (mpElement->getPhysics()) mpPhysics = std::make_unique<cShotPhysics>(*this);

    if (basic.Flag & cShotDataBasic::FLAG_SINGLE) {
        // The shot passes itself so that it is spared when the element's other live shots are
        // finished.
        if (sShot* shots = sShot::get()) shots->finishOtherLive(mpElement, this);
    }
    // Must stay last: the release store lets a thread that reads the flag with acquire see
    // everything set up above.
    mbStarted.store(true, std::memory_order_release);
}

void iShot::draw() {
    const iGame* game = iGame::get();
    if (game && game->mbHideShots) return;
    if (const Vx::sEffect* effects = Vx::sEffect::get();
        effects && (effects->mFlags & (Vx::sEffect::FLAG_HIDE_A | Vx::sEffect::FLAG_HIDE_B)))
        return;
    if (!mpElement) return;
    // A finished shot whose timer has run out is skipped only when it has no end effect, spread or
    // debris.
    if (mFinish != FINISH_LIVE && mFinishTimer < 0.00001f && mpElement->getBasic().mFxEnd.mEffect == 0 &&
        !mpElement->getSpread(0) && !mpElement->getSpread(1) && !mpElement->getDebris())
        return;
    const cShotDataDraw* block = mpElement->getDraw();
    if (block) {
        if (sShot* shots = sShot::get()) {
            // The batches are shared between shots, so the lookup and both changes to the batch
            // happen under one lock.
            Vx::cScopedLock lock(shots);
            auto& batches = shots->getBatches();
            if (const auto found = batches.find(block->Type); found != batches.end() && found->second) {
                found->second->mShots.push_back(this);
                ++found->second->mDrawCount;
                return;
            }
        }
    }
    // Without a draw model the callback would draw nothing: such shots (most bullets) keep
    // their entries out of the model layers' lists.
    Vx::sRenderer* renderer = Vx::sRenderer::get();
    if (!renderer || !block || !mpDrawModel) return;
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const uint32_t mask = cameras ? cameras->getCameraMask() : 1u;
    // The team index shifts the priority, giving each team its own value; a shot without a team
    // sorts like index 0.
    const uint16_t priority = static_cast<uint16_t>(kDrawPriority + (mpTeam ? mpTeam->getIndex() : 0));
    for (const uint8_t layer : {uint8_t{2}, uint8_t{3}, Vx::sRenderer::kShadowLayer})
        renderer->addDraw(layer, priority, mask, &iShot::drawModelCallback, this);
}

void iShot::drawModelCallback(void* object) {
    auto* shot = static_cast<iShot*>(object);
    // Tested again because the call comes after draw has queued it, and finish may have dropped
    // the model in between.
    if (!shot->mpElement || !shot->mpElement->getDraw() || !shot->mpDrawModel) return;
    Vx::sTask* tasks = Vx::sTask::get();
    // The optional lives to the end of the function, so the measured time covers the draw below. A
    // shot outside the valid task lists is drawn without timing.
    std::optional<Vx::cScopedPerformance> timing;
    if (tasks && shot->getList() < Vx::sTask::kListCount)
        timing.emplace(tasks->getTotInfo(shot->getList()).mDraw);
    shot->mpDrawModel->draw();
}

void iShot::playMuzzleSound(const Vec3& position, float distance) {
    ::sAudio* audio = ::sAudio::get();
    const int32_t id = mpElement->getBasic().mFxMuzzle.findSound();
    if (!audio || id < 0) return;
    const Vx::cAudioDatabase* entry = audio->getPool(0).getEntry(static_cast<uint16_t>(id));
    if (!entry) return;
    // No key is kept for this channel, so nothing here could stop a looping sound later.
    if (entry->mbLoop) {
        VX_ERROR("iShot::initialize: Muzzle sound can't loop");
        return;
    }
    if (Vx::cAudioChannel* channel = audio->play(0, static_cast<uint16_t>(id)))
        channel->setAttachment(Vx::cAttachment(position), distance, 3.0f, 0);
}

void iShot::playFollowSound(float distance) {
    ::sAudio* audio = ::sAudio::get();
    const int32_t id = mpElement->getBasic().mFxCoord.findSound();
    if (!audio || id < 0 || !audio->getPool(0).getEntry(static_cast<uint16_t>(id))) return;
    Vx::cAudioChannel* channel = audio->play(0, static_cast<uint16_t>(id));
    if (!channel) return;
    // The serial, not the channel pointer, is kept, and 0 stands for no sound.
    mFollowSoundKey = static_cast<uint32_t>(channel->getSerial());
    channel->setAttachment(Vx::cAttachment(&mMatrix, Vec3()), distance, 3.0f, 0);
}

// Can be called repeatedly, since each key is cleared once handled. A key whose sound or group has
// already ended finds nothing and is simply dropped.
void iShot::releaseFollowers() {
    if (mFollowSoundKey != 0) {
        if (Vx::sAudio* engine = Vx::sAudio::get()) {
            if (Vx::cAudioChannel* channel = engine->findChannel(static_cast<int32_t>(mFollowSoundKey))) {
                channel->detach();
                const Vx::cAudioDatabase* entry = channel->getEntry();
                // Only a looping sound has to be stopped; a one-shot sound plays out where it was
                // detached.
                if (entry && entry->mbLoop && channel->isLiveChannel())
                    engine->stop(static_cast<int32_t>(mFollowSoundKey), 10);
            }
        }
        mFollowSoundKey = 0;
    }
    if (mFollowGroupId != 0) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) {
            if (Vx::cEftGroup* group = effects->findGroup(mFollowGroupId)) {
                group->detach();
                const bool detachOnly =
                    mpElement && (mpElement->getBasic().Flag & cShotDataBasic::FLAG_END_EFFECT_DETACH_ONLY);
                // With the detach-only flag the group runs on by itself; otherwise it fades.
                if (!detachOnly) group->fadeOut();
            }
        }
        mFollowGroupId = 0;
    }
}

void iShot::finish() {
    Vx::Task::kill();
    // The hook runs before anything is released, so it can still read the owner, script and
    // physics.
    if (mEndHook) mEndHook(this);
    // Followers go before the matrices, because the effect group was given a frame's address.
    releaseFollowers();
    mpPhysics.reset();
    // A handler of the script may be what finishes the shot: the script must outlive its run.
    if (mScriptRuns == 0)
        mpScript.reset();
    else if (mpScript)
        mRetiredScripts.push_back(std::move(mpScript));
    mpSpreadTimers.reset();
    mpDrawModel.reset();
    mpOwner.reset();
    mpMovedMatrix.reset();
}

void iShot::sendScriptMessage(const Vx::TASK_MESSAGE_T& message) {
    if (!mpScript) return;
    // The plain pointer is taken first because a handler may call finish or setScript and empty
    // mpScript during the call. In that case the script moves to the retired list, the count drops
    // from 1 to 0 on return, and only then is it destroyed. In a nested run the count falls from 2
    // to 1 and the list is kept.
    tScriptCmd* script = mpScript.get();
    ++mScriptRuns;
    Vx::Task::sendMessage(script, message);
    if (--mScriptRuns == 0) mRetiredScripts.clear();
}

void iShot::runScript() {
    if (!mpScript) return;
    tScriptCmd* script = mpScript.get();
    ++mScriptRuns;
    script->updateA();
    if (--mScriptRuns == 0) mRetiredScripts.clear();
}

void iShot::setScript(std::unique_ptr<tScriptCmd> script) {
    // Outside a run the old script is destroyed at once by the assignment below.
    if (mScriptRuns > 0 && mpScript) mRetiredScripts.push_back(std::move(mpScript));
    mpScript = std::move(script);
}

// Frees nothing. Reasons are combined by OR, so a second request adds its bit to the first, and
// the age jumps to the full life.
void iShot::requestFinish(uint32_t reason) {
    mFinish = FINISH_FINISHING;
    mStateWord |= reason;
    mAge = static_cast<float>(mLife);
}

void iShot::releaseOwner() {
    if (mStateWord & STATE_BOUND_TO_OWNER) requestFinish(STATE_END_LIFE);
    if (mpOwner) {
        // The owner gets its last call before it is dropped, and a bound shot is already marked as
        // finishing by then.
        mpOwner->applyPower(*this);
        mpOwner.reset();
    }
}

void iShot::onEffectElement(Vx::tEftBase* element) {
    Vx::cEftGroup* group = element ? element->getGroup() : nullptr;
    if (!group) return;
    const uint32_t flags = mpElement ? mpElement->getBasic().Flag : 0u;
    const bool detachOnly = (flags & cShotDataBasic::FLAG_END_EFFECT_DETACH_ONLY) != 0;
    if (getState() <= STATE_LIVE) {
        // With frame time at zero the element is told to skip its update, so the effect stands
        // still with the shot, unless the group has the 0x80 bit.
        if ((group->mHeader.mWatchF & 0x80u) == 0 && getFrameTime() < 0.00001f)
            element->setRequest(Vx::tEftBase::REQUEST_SKIP_UPDATE);
        // While the shot is live its elements are left alone; once it is finishing, those below
        // phase 3 are asked to end or fade.
        if (detachOnly || mFinish == FINISH_LIVE || element->getPhase() >= 3) return;
        const uint8_t kind = element->getKind();
        const bool trail =
            std::find(std::begin(kTrailKinds), std::end(kTrailKinds), kind) != std::end(kTrailKinds);
        element->setRequest(trail || (flags & cShotDataBasic::FLAG_END_EFFECT_FADE)
                                ? Vx::tEftBase::REQUEST_FADE_OUT
                                : Vx::tEftBase::REQUEST_END);
        return;
    }
    // Past the live states the whole group is released rather than one element at a time.
    group->detach();
    if (!detachOnly) group->mRequest |= Vx::cEftGroup::REQUEST_FADE_OUT;
}

// The factors multiply: a delta of 1, a time scale of 0.5, a clock factor of 1 and the slowed
// state give 0.125. A missing timer counts as a delta of 1, and other missing objects change
// nothing.
float iShot::getFrameTime() const {
    Vx::sTimer* timer = Vx::sTimer::get();
    float t = timer ? timer->getDeltaTime() : 1.0f;
    if (const Vx::sTask* tasks = Vx::sTask::get()) t *= tasks->getTimeScale();
    if (const iGame* game = iGame::get()) t *= game->mTime.getClockFactor();
    if (mStateWord & STATE_SLOWED) t *= 0.25f;
    return t;
}

float iShot::getMaxCollisionRadius() const {
    if (!(mStateWord & STATE_RADIUS_GROWS)) {
        const cShotDataMove* move = mpElement ? mpElement->getMove() : nullptr;
        return move ? move->getMaxRadius() : 0.0f;
    }
    float radius = 0.0f;
    for (const auto& volume : mAttack.getCollisions()) {
        const Vx::iCollision& shape = volume->getCollision();
        if (shape.getType() == Vx::iCollision::TYPE_SPHERE) {
            radius = std::max(radius, static_cast<const Vx::cCollisionSphere&>(shape).mRadius);
        } else if (shape.getType() == Vx::iCollision::TYPE_CAPSULE) {
            radius = std::max(radius, static_cast<const Vx::cCollisionCapsule&>(shape).mRadius);
        } else {
            // Other shapes are logged and add nothing to the radius.
            VX_ERROR("iShot::getMaxCollisionRadius: Collision Type Error %d",
                     static_cast<int>(shape.getType()));
        }
    }
    return radius;
}

Vx::cRangeValue<Vec3> iShot::getBounds() const {
    const Vec3 a = transformPoint(mMatrix, mBounds.mMin);
    const Vec3 b = transformPoint(mMatrix, mBounds.mMax);
    return {minOf(a, b), maxOf(a, b)};
}

// Only the first segment's start point is tested. A shot without segments, or a scene without an
// active camera, never counts as off screen.
bool iShot::isOffScreen() const {
    if (mSegments.empty()) return false;
    const Vx::tCamera* camera = activeCamera();
    if (!camera) return false;
    const cShotDataMove* move = mpElement ? mpElement->getMove() : nullptr;
    const uint8_t index = mSegments.front().mIndex;
    // An index with no matching sphere falls back to radius 0, which tests the bare point.
    const float radius = move && index < move->Collisions.size() ? move->Collisions[index].mRadius : 0.0f;
    return camera->cullSphere(mSegments.front().mStart, radius);
}
