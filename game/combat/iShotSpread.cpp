// The shot's children and debris: spread blocks spawn child shots of the same shot file around
// the parent in fans, rings, pairs and random bursts; the debris block throws rigid-body pieces.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "audio/cAudioChannel.h"
#include "character/cChrDatabase.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/iShot.h"
#include "combat/sPhysics.h"
#include "combat/sShot.h"
#include "combat/tPhysicsObject.h"
#include "effect/sEffect.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "particle/sEffect.h"
#include "quest/iRTTicket.h"
#include "sound/sAudio.h"
#include "stage/iBgObject.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"

using Vx::Quaternion;
using Vx::Vec3;

namespace {

constexpr float kEpsilon = 0.00001f;
// A phase of 2^32 units is a full turn.
constexpr double kPhaseToRadians = 6.283185307179586 / 4294967296.0;
// Axis codes 0 to 2 bind a spread's child to its parent; this value and above leave it unbound.
constexpr uint8_t kAttachNone = 3;
constexpr const char* kModelSuffix = ".zkmdl";
constexpr uint8_t kDebrisFadeDuration = 60;

// Matched against DirType from the spread data, so reordering these changes what existing data
// does. Values of 7 and above match none, and spawnSpread then returns without spawning.
enum : uint8_t {
    DIR_STANDARD = 0,
    DIR_UP,
    DIR_DOWN,
    DIR_FRONT,
    DIR_AIM,
    DIR_RANDOM,
    DIR_SOUSAI_OBJECT,
};

Vec3 rowOf(const Vx::Vec4& row) {
    return {row.x, row.y, row.z};
}

// Leaves out r3, so an offset turns with the frame but is not moved; callers add the position
// themselves. For p = (0, 0, 2) the result is twice r2.
Vec3 turnByRows(const Vx::Matrix& m, const Vec3& p) {
    return rowOf(m.r0) * p.x + rowOf(m.r1) * p.y + rowOf(m.r2) * p.z;
}

Vx::tCamera* activeCamera() {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    return cameras ? cameras->findCameraByMask(0) : nullptr;
}

uint8_t viewMode() {
    const iGame* game = iGame::get();
    return game ? game->mPlayMode : 1;
}

// A uniform phase over the whole signed 32-bit range, as an angle in radians.
float randomPhase() {
    const int32_t phase =
        sAction::getRandomInt(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // A phase of 2^30 gives a quarter turn, about 1.571. The product is formed in double because
    // float cannot hold every 32-bit integer exactly.
    return static_cast<float>(static_cast<double>(phase) * kPhaseToRadians);
}

// The shortest arc carrying a onto b; a equal to b takes the arc from +x instead, and opposite
// vectors (whose arc has no axis) turn half round about an axis across b.
Quaternion baseRotation(const Vec3& a, const Vec3& b) {
    if (a.x == b.x && a.y == b.y && a.z == b.z) return Quaternion::fromArc(Vec3(1.0f, 0.0f, 0.0f), b);
    // The cross product is also tiny for nearly equal vectors, so the sign of the dot product is
    // needed to pick out the opposite ones.
    if (Vec3::lengthSq(Vec3::cross(a, b)) < kEpsilon * kEpsilon && Vec3::dot(a, b) < 0.0f) {
        Vec3 across = Vec3::cross(b, Vec3(0.0f, 1.0f, 0.0f));
        // When b lies along y the first cross product vanishes, so x is used instead; b cannot be
        // parallel to both.
        if (Vec3::lengthSq(across) < kEpsilon) across = Vec3::cross(b, Vec3(1.0f, 0.0f, 0.0f));
        return Quaternion::fromAxisAngle(Vec3::normalize(across), 3.14159265f);
    }
    return Quaternion::fromArc(a, b);
}

// q applied to (0, 0, 1).
Vec3 turnedZ(const Quaternion& q) {
    return {2.0f * (q.x * q.z + q.y * q.w), 2.0f * (q.y * q.z - q.x * q.w),
            1.0f - 2.0f * q.x * q.x - 2.0f * q.y * q.y};
}

// Whoever broke the shot, when it is still there: a character of the team lists, or the
// stage object of that index on the current stage when it is the destroyer's stage.
struct DESTROYER_FOUND_T {
    tCharacter* mpCharacter = nullptr;
    iBgObject* mpObject = nullptr;
    bool found() const { return mpCharacter || mpObject; }
};

// For a stage object mId is the stage id and mSubId the object's index; a temporary cShotOwnerBg
// does the lookup, including its check of the current stage. A destroyer that has gone leaves both
// pointers null.
DESTROYER_FOUND_T findDestroyer(const iShot::DESTROYER_T& destroyer) {
    DESTROYER_FOUND_T out;
    if (destroyer.mKind == iShot::DESTROYER_CHARACTER) {
        if (const sCharacter* characters = sCharacter::get())
            out.mpCharacter = characters->findCharacter(destroyer.mId);
    } else if (destroyer.mKind == iShot::DESTROYER_BG) {
        out.mpObject = cShotOwnerBg(destroyer.mId, static_cast<int16_t>(destroyer.mSubId)).getBgObject();
    }
    return out;
}

// Stays silent unless the reference is for pool 0, names a sound and that sound has an entry in
// the pool.
void playBeginSound(const FX_REF_T& fx, const Vec3& at) {
    ::sAudio* audio = ::sAudio::get();
    if (!audio || fx.mPool != 0) return;
    const int32_t id = fx.findSound();
    if (id < 0 || !audio->getPool(0).getEntry(static_cast<uint16_t>(id))) return;
    if (Vx::cAudioChannel* channel = audio->play(0, static_cast<uint16_t>(id)))
        channel->setAttachment(Vx::cAttachment(at), iShot::kImpactSoundDistance, FLT_MIN, 0);
}

// The model path of a spread or debris block for the shot's owner kind and colour.
std::string ownerModelPath(const iShot& shot, const std::string& path, bool relative) {
    // A relative path needs the database for the shot's mOwnerKey; without one the result is
    // empty, which spawnDebris treats as no model.
    if (!relative) return path;
    const sCharacter* characters = sCharacter::get();
    const cChrDatabase* database = characters ? characters->findDatabase(shot.mOwnerKey) : nullptr;
    return database ? database->makeModelPath(shot.mOwnerVariant, path) : std::string();
}

}  // namespace

// DirType picks the vectors a and b, these give one direction shared by the whole burst, and the
// loop then places up to mGenerate children that differ in position and roll. number selects block
// 0 or 1. Missing data, an unknown DirType or an unknown shot name ends the call before any
// effect, sound or timer change.
void iShot::spawnSpread(uint32_t number) {
    if (!mpElement || number > 1) return;
    const cShotDataSpread* spread = mpElement->getSpread(number);
    if (!spread) return;
    if ((spread->SpreadF & cShotDataSpread::SPREAD_F_SCREEN_IN) && isOffScreen()) return;

    // Aiming at a target or destroyer that cannot be found keeps this default, so the shot's own
    // forward vector is used.
    Vec3 a = getForward();
    Vec3 b(0.0f, 0.0f, -1.0f);
    bool randomDirection = false;
    switch (spread->DirType) {
        case DIR_STANDARD:
            break;
        case DIR_UP:
            a = Vec3(0.0f, 1.0f, 0.0f);
            break;
        case DIR_DOWN:
            a = Vec3(0.0f, -1.0f, 0.0f);
            break;
        case DIR_FRONT: {
            const Vx::tCamera* camera = activeCamera();
            const uint8_t mode = viewMode();
            // Without a camera there is no view to face: the rule of the other modes.
            if (!camera || mode > 2) {
                a = Vec3(-1.0f, 0.0f, 0.0f);
                break;
            }
            const Vec3 v = camera->getDirection();
            if (mode == 0) {
                a = -camera->getUp();
                b = -v;
            } else if (mode == 1) {
                a = -camera->getRight();
                b = -v;
            } else {
                // Here a is already -v, so b has to be a different vector: equal ones would fall
                // into the special case of baseRotation.
                a = -v;
                b = camera->getUp();
            }
            break;
        }
        case DIR_AIM: {
            Vec3 target;
            if (mTarget.getPosition(target)) {
                const Vec3 to = target - getPosition();
                const float length = Vec3::length(to);
                // A target practically at the shot's position gives no usable direction, so up
                // replaces a division by nearly zero.
                a = length < kEpsilon ? Vec3(0.0f, 1.0f, 0.0f) : to * (1.0f / length);
            }
            break;
        }
        case DIR_RANDOM:
            randomDirection = true;
            break;
        case DIR_SOUSAI_OBJECT: {
            const DESTROYER_FOUND_T found = findDestroyer(mDestroyer);
            if (found.mpCharacter)
                a = -rowOf(found.mpCharacter->mMatrix.r2);
            else if (found.mpObject)
                a = rowOf(found.mpObject->mMatrix.r2);
            break;
        }
        default:
            return;
    }

    const cResourceShot* resource = mpElement->getResource();
    const cResourceShotElem* child = resource ? resource->findShot(spread->mResourceName.c_str()) : nullptr;
    if (!child) return;

    Vec3 direction;
    if (randomDirection) {
        const float p = randomPhase();
        const float q = randomPhase();
        // The vector has unit length for any p and q, since its squares sum to cos²p + sin²p. It
        // is drawn once, before the loop, so the children share it.
        direction = Vec3(std::cos(p), std::sin(p) * std::sin(q), -std::sin(p) * std::cos(q));
    } else {
        // For DIR_UP, a is (0, 1, 0) and b is (0, 0, -1). The arc is a quarter turn about -x,
        // which also carries +z to (0, 1, 0), so the children head up.
        direction = turnedZ(baseRotation(a, b));
    }

    const bool sousaiOwner = (spread->SpreadF & cShotDataSpread::SPREAD_F_SOUSAI_OWNER) != 0;
    sShot* shots = sShot::get();
    const Vec3 origin = getPosition();
    // This part turns with the shot, whereas the random displacement added to it below is along
    // world x and y.
    const Vec3 offset = turnByRows(mMatrix, spread->mPosition);
    float angle = static_cast<float>(spread->mAngle);
    iShot* last = nullptr;
    for (uint32_t n = 0; n < spread->mGenerate; ++n) {
        iShot* shot = shots ? shots->createShot(child) : nullptr;
        // Skipping here also skips the angle step, so the next child made takes this roll and the
        // fan has no gap.
        if (!shot) continue;
        shot->mParentId = getId();
        shot->mOwnerKey = mOwnerKey;
        shot->mOwnerVariant = mOwnerVariant;
        shot->mOwnPower = mOwnPower;
        shot->mPowerRate = mPowerRate;

        if (!sousaiOwner) {
            // The kind tells which class getObject returned, which is what makes the casts below
            // valid. If the owner has gone, no owner is set and the child has just the copied key,
            // variant and power.
            if (const iShotOwner* owner = getOwner(); owner && owner->getObject()) {
                if (owner->getKind() == iShotOwner::KIND_CHARACTER)
                    shot->setOwnerCharacter(*static_cast<const tCharacter*>(owner->getObject()));
                else
                    shot->setOwnerBg(*static_cast<const iBgObject*>(owner->getObject()));
            }
            shot->mTarget = mTarget;
        } else {
            // The child changes sides: the destroyer becomes its owner, and the first target point
            // of this shot's owner character becomes its target.
            const DESTROYER_FOUND_T found = findDestroyer(mDestroyer);
            if (found.mpCharacter)
                shot->setOwnerCharacter(*found.mpCharacter);
            else if (found.mpObject)
                shot->setOwnerBg(*found.mpObject);
            const tCharacter* victim = getOwnerCharacter();
            if (victim && !victim->mTargetPoints.empty()) {
                shot->mTarget.mKind = cAttackTarget::KIND_CHARACTER;
                shot->mTarget.mpTarget = &victim->mTargetPoints.front();
            }
        }

        float radius = spread->mRadius;
        if (spread->mRadiusRandom != 0) {
            // mRadiusRandom is a percentage of the radius: a radius of 2 with 50 gives a spread of
            // 1, so the result lies between 1 and 3.
            const float spreadBy = radius * static_cast<float>(spread->mRadiusRandom) * 0.01f;
            radius += Vx::randomFloat(-spreadBy, spreadBy);
        }
        Vec3 around;
        // With the flag the child goes to one side or the other along x; otherwise it lands
        // anywhere on a circle of that radius.
        if (spread->SpreadF & cShotDataSpread::SPREAD_F_RADIUS_HORIZON) {
            around = Vec3(Vx::randomInt(0, 99) < 50 ? -radius : radius, 0.0f, 0.0f);
        } else {
            const float phase = randomPhase();
            around = Vec3(radius * std::sin(phase), radius * std::cos(phase), 0.0f);
        }
        const float limit = static_cast<float>(spread->mAngleRandom);
        // The random part is added to a copy and does not build up in angle. With mAngle 10,
        // mAngleAdd 30 and mAngleRandom 5, the first three children roll within 5 of 10, 40 and
        // 70.
        const float roll = angle + Vx::randomFloat(-limit, limit);

        shot->setTransform(origin + around + offset, direction, roll);
        shot->initialize();
        if (spread->mAttachAxis < kAttachNone) {
            shot->attach(Vx::cAttachment(&mMatrix, spread->mAttachOffset), spread->mAttachAxis, 0.0f);
            // Once this shot is no longer found or has passed STATE_LIVE, iShotOwner::isAlive
            // turns false for the child's owner. A child without an owner is attached but has no
            // such tie.
            if (iShotOwner* owner = shot->getOwner()) owner->mAttachedShotId = getId();
        }
        if (mpSpreadTimers) {
            SPREAD_TIMER_T& timer = (*mpSpreadTimers)[number];
            // The sum is formed in 32 bits and capped, so the count stays at 65535 instead of
            // wrapping to 0.
            timer.mCount = static_cast<uint16_t>(std::min<uint32_t>(timer.mCount + 1u, 65535u));
        }
        angle += spread->mAngleAdd;
        last = shot;
    }

    // From here on the steps run even when no child was made; the effect then faces along this
    // shot's forward vector instead of the last child's.
    const ::sEffect* gameEffect = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (gameEffect && effects) {
        if (const Vx::cEftResChain* chain = gameEffect->findResource(spread->mFxBegin.mEffect))
            effects->spawnToward(chain, Vx::cAttachment(origin), last ? last->getForward() : getForward());
    }
    playBeginSound(spread->mFxBegin, origin);
    if (sousaiOwner) {
        const sSpec* spec = sSpec::get();
        if (cSpecEvent* events = spec ? spec->getEvent() : nullptr)
            events->dispatchMessage(cRTTicketAction::cMessage(1, 1));
    }
    // The age is cut to a whole number, and going through a signed 64-bit value gives a negative
    // age a defined result, modulo 2^32.
    if (mpSpreadTimers)
        (*mpSpreadTimers)[number].mLastAge = static_cast<uint32_t>(static_cast<int64_t>(mAge));
}

// Finds or creates the physics object for the model path, then fills one request describing the
// whole burst of pieces. The request carries no owner, target or parent id, unlike the children of
// spawnSpread.
void iShot::spawnDebris() {
    const cShotDataDebris* debris = mpElement ? mpElement->getDebris() : nullptr;
    if (!debris) return;
    if ((debris->SpreadF & cShotDataSpread::SPREAD_F_SCREEN_IN) && isOffScreen()) return;
    std::string path = ownerModelPath(*this, debris->mPath, debris->mbPathRelative);
    const size_t suffix = std::char_traits<char>::length(kModelSuffix);
    // The length test comes first because a shorter path would make the subtraction wrap and
    // compare throw. Its 6 is the length of kModelSuffix, so the two must change together. For
    // example, "a/b.zkmdl" becomes "/a/b.zkmdl".
    if (path.size() > 6 && path.compare(path.size() - suffix, suffix, kModelSuffix) == 0) path = "/" + path;
    ::sPhysics* physics = ::sPhysics::get();
    // An empty path names no model; asking for it would only log a miss.
    if (path.empty() || !physics) return;
    tPhysicsObject* object = physics->findOrCreateObject(path);
    if (!object) return;

    tPhysicsObject::SPAWN_T request;
    request.mHalfExtents = debris->mSize;
    request.mMass = debris->mMass;
    const Vx::cRangeValue<uint8_t>& count = debris->mSpawnCount;
    // Equal bounds give a fixed count without drawing a random number.
    request.mCount =
        count.mMin == count.mMax ? count.mMin : static_cast<uint8_t>(Vx::randomInt(count.mMin, count.mMax));
    const Vec3 centre = getPosition() + turnByRows(mMatrix, debris->mSpawnPosition);
    // The NaN fourth component turns each piece at random.
    request.mMatrix.r3 = Vx::Vec4(centre.x, centre.y, centre.z, std::numeric_limits<float>::quiet_NaN());
    request.mScatterRadius = debris->mSpawnRadius;
    request.mImpulse = debris->mSpawnForce;
    request.mSpin.set(debris->mSpawnTorqueScale, debris->mSpawnTorqueScale);
    request.mScale = debris->mSpawnScale;
    request.mFadeStart = static_cast<uint16_t>(debris->mEraseTime);
    request.mFadeDuration = kDebrisFadeDuration;
    request.mbFlat = debris->mbNoClipSide ? 1 : 0;
    tPhysicsObject::PIECE_T::createRigidbody(object, request);
}
