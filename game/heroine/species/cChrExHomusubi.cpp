/*
 * Makes a boss shed flying pieces as its life falls, some of which turn into spiders where they
 * land. Each updateA makes sure of the boss's own platoon, moves the pieces and then compares life
 * rates to shed new ones. A landing piece calls back into the boss, which creates the spider and
 * adds it to that platoon, and updateB kills the platoon's members once the boss is dead. The
 * flight values come from one record shared by the bosses and guarded by a lock; until it is set,
 * no damage sheds anything.
 */
#include "heroine/species/cChrExHomusubi.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrPlatoon.h"
#include "character/cChrSpeak.h"
#include "character/cChrTarget.h"
#include "character/iChrCreateParam.h"
#include "character/iChrLife.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/cAttachment.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// Per piece kind: flight effect and sound, landing effect and sound, the landing sound's
// distance of full volume.
struct PIECE_KIND_T {
    uint32_t mFlightEffect;
    uint16_t mFlightSound;
    uint32_t mLandEffect;
    uint16_t mLandSound;
    float mLandDistance;
};
constexpr PIECE_KIND_T kPieceKinds[2] = {{0x311D0641u, 229, 0x1EBD914Bu, 228, 800.0f},
                                         {0x555F1D25u, 227, 0x3AC7BBD8u, 226, 1500.0f}};

// The record every boss of the kind shares. Scripts set it between frames; pieces read it on
// job threads, so it is copied under the lock.
std::mutex gPieceParamLock;
std::optional<cChrExHomusubi::PIECE_PARAM_T> gPieceParam;

// Null when a manager or the resource is missing. Callers take that as no effect and carry on.
Vx::cEftGroup* spawnEffect(uint32_t hash, const Vx::cAttachmentRot& attachment) {
    const ::sEffect* game = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    if (!game || !effects) return nullptr;
    const Vx::cEftResChain* resource = game->findResource(hash);
    return resource ? effects->spawn(resource, attachment) : nullptr;
}

}  // namespace

// --- the boss's platoon ---

cLocalPlatoon::~cLocalPlatoon() {
    release();
}

// The platoon is held by id, with 0 for none, and looked up at each use, so one that no longer
// exists gives null instead of a stale pointer.
cChrPlatoon* cLocalPlatoon::find() const {
    const sCharacter* characters = sCharacter::get();
    return characters && mPlatoonId != 0 ? characters->findPlatoon(mPlatoonId) : nullptr;
}

void cLocalPlatoon::ensure() {
    if (mPlatoonId != 0) return;
    sCharacter* characters = sCharacter::get();
    cChrPlatoon* platoon = characters ? characters->createPlatoon() : nullptr;
    // The id stays 0 after a failure, so the next updateA tries again.
    if (!platoon) return;
    {
        std::lock_guard lock(platoon->getMutex());
        platoon->mFlags |= cChrPlatoon::FLAG_KEEP_EMPTY | cChrPlatoon::FLAG_AI_ACTIVE;
    }
    mPlatoonId = platoon->mId;
}

void cLocalPlatoon::release() {
    if (cChrPlatoon* platoon = find()) {
        {
            std::lock_guard lock(platoon->getMutex());
            platoon->mFlags &= ~cChrPlatoon::FLAG_KEEP_EMPTY;
        }
        platoon->killMembers();
    }
    // With the id back at 0 a second release does nothing, which lets both the boss's destructor
    // and this object's own call it, and ensure may create a new platoon after a reset.
    mPlatoonId = 0;
}

// --- the shared piece record ---

bool cChrExHomusubi::setPieceParam(std::span<const uint8_t> record) {
    if (record.size() < PIECE_PARAM_T::kBytes) {
        VX_WARNING("cChrExHomusubi::setPieceParam: record of %zu bytes, %zu needed", record.size(),
                   PIECE_PARAM_T::kBytes);
        return false;
    }
    float values[4];
    // Copied because the script's bytes need not be aligned for floats. The size check above must
    // come first.
    std::memcpy(values, record.data(), sizeof(values));
    for (const float value : values) {
        if (!std::isfinite(value)) {
            VX_WARNING("cChrExHomusubi::setPieceParam: record with a value that is not a number");
            return false;
        }
    }
    // Reached only after all four values have passed, so a bad record leaves the previous one in
    // force.
    setPieceParam(PIECE_PARAM_T{values[0], values[1], values[2], values[3]});
    return true;
}

void cChrExHomusubi::setPieceParam(const PIECE_PARAM_T& param) {
    std::lock_guard lock(gPieceParamLock);
    gPieceParam = param;
}

void cChrExHomusubi::clearPieceParam() {
    std::lock_guard lock(gPieceParamLock);
    gPieceParam.reset();
}

// Returns a copy, so the caller works on a consistent record after the lock is gone.
std::optional<cChrExHomusubi::PIECE_PARAM_T> cChrExHomusubi::getPieceParam() {
    std::lock_guard lock(gPieceParamLock);
    return gPieceParam;
}

// --- the boss ---

cChrExHomusubi::cChrExHomusubi(tCharacter& owner) : iChrEx(owner) {}

cChrExHomusubi::~cChrExHomusubi() {
    mPieces.clear();
    mLocalPlatoon.release();
}

void cChrExHomusubi::reset() {
    mLastHpRate = 1.0f;
    mSpawnCount = 0;
    mScriptCounter = 0;
    mLocalPlatoon.release();
    mPieces.clear();
}

void cChrExHomusubi::updateA() {
    // Must come before the pieces: one that lands in this pass may create a spider, which needs
    // the platoon to join.
    mLocalPlatoon.ensure();
    // Pieces are shed only after this pass, so mPieces does not grow while it is being walked. A
    // new piece first moves in the next frame.
    std::erase_if(mPieces, [this](const std::unique_ptr<cPiece>& piece) { return !piece->update(*this); });

    // Leaving here keeps mLastHpRate, so life lost without the flag is counted at the next flagged
    // frame.
    if (!(mOwner.getFlagWordOld(2) & tCharacter::STATE_FLAG_DAMAGE)) return;
    const float oldRate = mLastHpRate;
    const iChrLife* life = mOwner.getMainLife();
    // Without a life object both rates are equal and nothing is shed.
    const float newRate = life ? life->getHpRate() : oldRate;
    mLastHpRate = newRate;
    const Vx::Vec3 point = mOwner.mAttackInfos[1] ? mOwner.mAttackInfos[1]->mContact : mOwner.mCenter;
    shedPieces(oldRate, newRate, point);
}

void cChrExHomusubi::shedPieces(float oldRate, float newRate, const Vx::Vec3& point) {
    // Single precision on purpose: 1.0f / 0.05f cuts to 20, and the shedding steps count so.
    const bool small = std::trunc(newRate / kShedStepSmall) < std::trunc(oldRate / kShedStepSmall);
    const bool large = std::trunc(newRate / kShedStepLarge) < std::trunc(oldRate / kShedStepLarge);
    if (!small && !large) return;
    // No record, no flight: nothing is shed until a script sets one.
    const std::optional<PIECE_PARAM_T> param = getPieceParam();
    // updateA has already stored the new rate, so a step crossed without a record is not made up
    // for later.
    if (!param) return;
    if (small) {
        // Pieces live behind unique_ptr because their effects and sounds hold the address of
        // mMatrix, which must not move when the vector grows or erases.
        for (int i = 0; i < 3; ++i) mPieces.push_back(std::make_unique<cPiece>(PIECE_SCATTER, point, *param));
    }
    if (large) mPieces.push_back(std::make_unique<cPiece>(PIECE_SPAWN, point, *param));
}

void cChrExHomusubi::updateB() {
    // Tested on every update while the boss is dead, so the count below avoids killing an empty
    // platoon again and again.
    if (!(mOwner.getFlagWord(0) & tCharacter::CHR_FLAG_DEAD)) return;
    cChrPlatoon* platoon = mLocalPlatoon.find();
    if (platoon && platoon->getLiveMemberCount() > 0) platoon->killMembers();
}

tCharacter* cChrExHomusubi::spawnDiduvizo(const Vx::Vec3& point) {
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    if (!characters->findDatabase(Vx::hashString(kSpiderName))) {
        VX_WARNING("cChrExHomusubi::spawnDiduvizo: no \"%s\" in the character database", kSpiderName);
        return nullptr;
    }

    // The spider's yaw depends on which side of the landing point the boss's target stands; 90
    // also serves when there is no target.
    float yaw = 90.0f;
    if (const tCharacter* target = mOwner.mTarget ? mOwner.mTarget->getCharacter() : nullptr) {
        if (target->mCenter.x > point.x) yaw = -90.0f;
    }
    cChrCreateParamEnemy param(mOwner.mTeam ? mOwner.mTeam->getIndex() : 1, kSpiderName);
    param.mColor = 1;
    param.mBody = static_cast<uint8_t>(Vx::randomInt(1, 3));
    param.mPos = point;
    param.mAngle = Vx::Vec3(0.0f, yaw, 0.0f);
    param.mAction = kSpiderAction;
    param.mGround = 2;
    param.mStatus.mFlags = 0;
    param.mStatus.mLevelMode = 1;
    param.mStatus.mLevel = static_cast<int16_t>(mOwner.mStatus ? mOwner.mStatus->mLevel : 0);
    param.mStatus.mHp = 50;
    param.mStatus.mArmor = 0;
    tCharacter* spider = characters->createCharacterInstance(param);
    if (!spider) return nullptr;

    spider->mAirRecoveryMode = 2;
    if (spider->mStatus) spider->mStatus->mDeathAllowed = 1;
    // The spider takes over the boss's limit regions, key by key.
    for (const auto& [key, region] : mOwner.getLimitRegions()) spider->getLimitRegion(key) = region;
    // Membership is what lets a landing piece count the spiders against mDiduvizoMax, and what
    // lets updateB and release kill them.
    if (cChrPlatoon* platoon = mLocalPlatoon.find()) platoon->addMember(*spider, 0);

    cChrSpeak* speak = mOwner.getSpeak();
    if (!(mOwner.getFlagWord(1) & tCharacter::ACT_FLAG_DAMAGE) && speak && speak->canRequest(4)) {
        // The lowest bit of the count alternates two voice lines: kSpiderVoice, kSpiderVoice + 1,
        // then the first again. The count rises with each spider created, even if the line was not
        // spoken.
        speak->addData(
            std::make_unique<cChrSpeak::cData>(4, static_cast<int16_t>(kSpiderVoice + (mSpawnCount & 1))));
    }
    ++mSpawnCount;
    return spider;
}

// --- a piece ---

cChrExHomusubi::cPiece::cPiece(uint8_t kind, const Vx::Vec3& point, const PIECE_PARAM_T& param)
    : mKind(kind), mParam(param) {
    Vx::Vec3 start = point;
    if (kind == PIECE_SPAWN) {
        // Spawning pieces stay in the play plane, so that their spiders land on it.
        start.z = 0.0f;
        mVelocity.x = Vx::randomFloat(-param.mSpeed, param.mSpeed);
        mVelocity.z = 0.0f;
    } else {
        // Unsigned, so that adding the offset below wraps instead of overflowing. The offset is
        // just under a quarter of the 32-bit range, which makes the pair a sine and cosine of one
        // random heading when the phase covers a full turn.
        const auto phase = static_cast<uint32_t>(Vx::randomInt(INT32_MIN, INT32_MAX));
        mVelocity.x = Vx::fastSin(phase) * param.mSpeed;
        mVelocity.z = Vx::fastSin(phase + 0x3FFFFFFFu) * param.mSpeed;
    }
    mVelocity.y = Vx::randomFloat(param.mSpeedYMin, param.mSpeedYMax);
    // The position must be in the matrix before the effect and the sound are attached to it.
    mMatrix.r3 = Vx::Vec4(start.x, start.y, start.z, 1.0f);

    const PIECE_KIND_T& table = kPieceKinds[kind & 1];
    if (Vx::cEftGroup* group =
            spawnEffect(table.mFlightEffect, Vx::cAttachmentRot(&mMatrix, Vx::Vec3(), Vx::Vec3())))
        mEffectId = group->mId;
    ::sAudio* audio = ::sAudio::get();
    if (Vx::cAudioChannel* channel = audio ? audio->play(0, table.mFlightSound, 4, 0) : nullptr) {
        mSoundKey = static_cast<uint32_t>(channel->getSerial());
        channel->setAttachment(Vx::cAttachment(&mMatrix, Vx::Vec3()), 500.0f, 3.0f, 0);
    }
}

cChrExHomusubi::cPiece::~cPiece() {
    if (mSoundKey != 0) {
        if (Vx::sAudio* engine = Vx::sAudio::get()) {
            // The sound follows the piece's matrix, which goes with the piece.
            if (Vx::cAudioChannel* channel = engine->findChannel(static_cast<int32_t>(mSoundKey))) {
                channel->detach();
                if (channel->isLiveChannel()) engine->stop(static_cast<int32_t>(mSoundKey), 10, 1);
            }
        }
    }
    if (mEffectId != 0) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) {
            if (Vx::cEftGroup* group = effects->findGroup(mEffectId)) {
                // Detached before the fade, because a group still fading could otherwise read the
                // matrix of a deleted piece.
                group->detach();
                group->fadeOut();
            }
        }
    }
}

bool cChrExHomusubi::cPiece::update(cChrExHomusubi& boss) {
    tCharacter& owner = boss.getOwner();
    const float dt = owner.getFrameDelta();
    // Gravity follows the shared record even in mid-flight, and the piece's own copy serves once
    // the record is cleared. The launch speeds were fixed in the constructor.
    const float gravity = getPieceParam().value_or(mParam).mGravity;
    const Vx::Vec3 from = mMatrix.getTranslation();
    // Moves with the velocity from before this frame's gravity: with dt 1, speed 10 and gravity -1
    // the piece rises 10, and the speed then becomes 9.
    const Vx::Vec3 to = from + Vx::Vec3(mVelocity.x, mVelocity.y, mVelocity.z) * dt;
    mVelocity.y += dt * gravity;
    mMatrix.r3 = Vx::Vec4(to.x, to.y, to.z, 1.0f);

    bool landed = false;
    float ground = 0.0f;
    const sBg* stages = sBg::get();
    if (const tBg* stage = stages ? stages->getCurrentTask() : nullptr) {
        tBg::RAY_QUERY_T query;
        // Cast from the old position, so a fast fall cannot skip the floor: from 30 to -10 over a
        // floor at 0, the ray still hits 0 and the piece lands there.
        query.mOrigin = from;
        query.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
        query.mLength = 0.0f;
        query.mMask = kGroundMask;
        Vx::cResourceCollisionGrid::RAY_RESULT_T hit;
        if (stage->castRay(query, hit) && hit.mPosition.y + kLandHeight >= to.y) {
            landed = true;
            ground = hit.mPosition.y;
        }
    } else if (to.y <= kLandHeight) {
        landed = true;
    }

    if (!landed) {
        mFlightTime += dt;
        // A piece whose time runs out is dropped without a landing effect, a sound or a spider.
        return mFlightTime < kPieceLifeFrames;
    }

    const Vx::Vec3 rest(to.x, ground, to.z);
    mMatrix.r3 = Vx::Vec4(rest.x, rest.y, rest.z, 1.0f);
    const PIECE_KIND_T& table = kPieceKinds[mKind & 1];
    // Effect and sound are attached to the fixed point, not to mMatrix, since the piece is deleted
    // right after this update.
    spawnEffect(table.mLandEffect, Vx::cAttachmentRot(rest, Vx::Vec3()));
    if (::sAudio* audio = ::sAudio::get()) {
        if (Vx::cAudioChannel* channel = audio->play(0, table.mLandSound))
            channel->setAttachment(Vx::cAttachment(rest), table.mLandDistance, 3.0f, 0);
    }

    if (mKind == PIECE_SPAWN && !(owner.getFlagWord(0) & tCharacter::CHR_FLAG_DEAD)) {
        const cChrPlatoon* platoon = boss.mLocalPlatoon.find();
        // Without a platoon there is nothing to count, so the limit does not apply.
        if (!platoon || platoon->getMemberCount() < boss.mDiduvizoMax) boss.spawnDiduvizo(rest);
    }
    // Tells updateA to erase the piece, whose destructor then ends the flight effect and sound.
    return false;
}
