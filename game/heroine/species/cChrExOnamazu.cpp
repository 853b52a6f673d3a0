/*
 * Runs the catfish boss's water balls, falling rocks, summoned fish and placement along the
 * stage's x axis. updateA keeps the platoon in being, ages the balls and reacts to death, while
 * the other operations act when called. Each ball slot is free while its time is negative:
 * spawnWaterBall fills a slot, and fireWaterBall, old age, a reset or destruction empties it
 * through clear. Shots of both kinds go through fireShot, and the x limits from getStageRange
 * bound walking, reappearing and rock falls alike.
 */
#include "heroine/species/cChrExOnamazu.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <mutex>

#include "audio/cAudioChannel.h"
#include "character/cChrPlatoon.h"
#include "character/cChrTeam.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cResourceShot.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "math/cAttachment.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "sound/sAudio.h"
#include "stage/cBgDatabase.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace {

// Marks an empty history entry, since every real number could be a rock's x.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

const Vx::cEftResChain* findEffect(const char* path) {
    // The global sEffect finds the resource; the separate Vx::sEffect spawns groups from it.
    const ::sEffect* game = ::sEffect::get();
    return game ? game->findResource(Vx::hashString(path)) : nullptr;
}

// A point of the sphere of radius r about the centre, from two random phases.
Vx::Vec3 randomOnSphere(const Vx::Vec3& centre, float r) {
    // The phases are 32-bit angles in which 0x3FFFFFFF is about a quarter turn, so fastSin of the
    // shifted phase gives the cosine and overflow just wraps round. The first phase is the angle
    // from the x axis, the second the turn about it; as both are drawn evenly, points gather
    // towards the two x poles.
    const auto a = static_cast<uint32_t>(Vx::randomInt(INT32_MIN, INT32_MAX));
    const auto b = static_cast<uint32_t>(Vx::randomInt(INT32_MIN, INT32_MAX));
    const float sinA = Vx::fastSin(a);
    const float cosA = Vx::fastSin(a + 0x3FFFFFFFu);
    const float sinB = Vx::fastSin(b);
    const float cosB = Vx::fastSin(b + 0x3FFFFFFFu);
    return centre + Vx::Vec3(cosA, sinA * sinB, -(sinA * cosB)) * r;
}

}  // namespace

// --- water balls and the rock ring ---

void cChrExOnamazu::cWaterBall::clear() {
    // Clearing a free slot is harmless: its id is 0, so no effect is looked up.
    if (mEffectId != 0) {
        if (Vx::sEffect* effects = Vx::sEffect::get()) {
            if (Vx::cEftGroup* group = effects->findGroup(mEffectId)) group->fadeOut();
        }
    }
    mPosition = Vx::Vec3();
    mEffectId = 0;
    mBallTime = -1.0f;
}

void cChrExOnamazu::ROCK_HISTORY_T::clear() {
    for (float& entry : mEntries) entry = kNaN;
}

void cChrExOnamazu::ROCK_HISTORY_T::push(float x) {
    // The index moves before the write, so it names the newest entry. From 0, the first rock goes
    // to entry 1, the second to 0, and the third replaces the first.
    mWriteIndex = static_cast<uint8_t>(mWriteIndex + 1 >= kCapacity ? 0 : mWriteIndex + 1);
    mEntries[mWriteIndex] = x;
}

// --- the boss ---

cChrExOnamazu::cChrExOnamazu(tCharacter& owner) : iChrEx(owner) {}

cChrExOnamazu::~cChrExOnamazu() {
    mPlatoon.release();
    clearWaterBalls();
}

// mScriptCounter is not touched, so its count carries on across a reset.
void cChrExOnamazu::reset() {
    mGuarded = 0;
    clearWaterBalls();
    mPlatoon.release();
    // The write index stays: only the entries are forgotten.
    mRockHistory.clear();
}

void cChrExOnamazu::clearWaterBalls() {
    for (cWaterBall& ball : mWaterBalls) ball.clear();
}

size_t cChrExOnamazu::countWaterBalls() const {
    size_t count = 0;
    for (const cWaterBall& ball : mWaterBalls) count += ball.isFree() ? 0 : 1;
    return count;
}

void cChrExOnamazu::updateA() {
    // Comes before the death check, which looks the platoon up.
    mPlatoon.ensure();
    const bool dead = (mOwner.getFlagWord(0) & tCharacter::CHR_FLAG_DEAD) != 0;
    if (dead) {
        cChrPlatoon* platoon = mPlatoon.find();
        // Checked on each update while the boss is dead, so fish that turn up alive later are
        // killed too.
        if (platoon && platoon->getLiveMemberCount() > 0) platoon->killMembers();
    }
    const float dt = mOwner.getFrameDelta();
    for (cWaterBall& ball : mWaterBalls) {
        if (ball.isFree()) continue;
        ball.mBallTime += dt;
        // A ball's age grows by the frame delta; at a delta of 1 it fades after 240 updates.
        if (ball.mBallTime >= kWaterBallLife) ball.clear();
    }
    if (mOwner.mModel) {
        // Bit 0 is written both ways on each update, so it follows the boss back if it is no
        // longer dead.
        if (Vx::cModel::MESH_DRAW_T* eyes = mOwner.mModel->findMaterial(kEyeMaterial))
            eyes->mFlags = dead ? (eyes->mFlags | 1u) : (eyes->mFlags & ~1u);
    }
}

std::optional<Vx::cRangeValue<float>> cChrExOnamazu::getStageRange() {
    const sBg* stages = sBg::get();
    const tBg* stage = stages ? stages->getCurrentTask() : nullptr;
    if (!stage) return std::nullopt;
    const cBgDatabase& database = stage->getDatabase();
    static const struct {
        uint32_t mHash;
        float mMin;
        float mMax;
    } kRanges[] = {{Vx::hashString("Sui_Main_1_Boss"), 650.0f, 2700.0f},
                   {Vx::hashString("Sui_Main_2_Boss"), 200.0f, 2100.0f}};
    for (const auto& range : kRanges) {
        // A stage matches by its own name, its home base or its repair hash, so areas that refer
        // to a boss stage share its limits.
        if (database.mNameHash == range.mHash || database.mHomeBaseHash == range.mHash ||
            database.mRepairHash == range.mHash)
            return Vx::cRangeValue<float>(range.mMin, range.mMax);
    }
    return std::nullopt;
}

bool cChrExOnamazu::canAdvance() const {
    if (const std::optional<Vx::cRangeValue<float>> range = getStageRange()) {
        const float x = mOwner.getPosition().x;
        // Only the end being faced blocks. At x = 2700 in the first range the boss may not go on
        // towards greater x, but may once it has turned round.
        if (mOwner.checkCameraFacing()) {
            if (x >= range->mMax) return false;
        } else if (x <= range->mMin) {
            return false;
        }
    }
    // onGuarded raises the flag and onActionStart lowers it, so a guarded attack blocks only until
    // the next action starts.
    return mGuarded == 0;
}

bool cChrExOnamazu::appearAhead(float lead) {
    const sCharacter* characters = sCharacter::get();
    const tCharacter* target = nullptr;
    if (characters) {
        // A boss played by the player aims at the first member of team 1; otherwise the target is
        // the player.
        if (mOwner.isPlayer()) {
            const cChrTeam::Members& members = characters->getTeam(1).view();
            target = members.empty() ? nullptr : members.front();
        } else {
            target = characters->getPlayer();
        }
    }
    // Without a target the boss does not move, and the answer is its own facing.
    if (!target) return mOwner.checkCameraFacing();

    const float run =
        std::sqrt(target->mPosDelta.x * target->mPosDelta.x + target->mPosDelta.z * target->mPosDelta.z);
    // The lead grows by 30 times the target's horizontal step: a step of (3, 0, 4) has length 5
    // and adds 150, so a lead of 400 becomes 550.
    const float distance = lead + 30.0f * run;
    const std::optional<Vx::cRangeValue<float>> range = getStageRange();
    const bool ahead = target->checkCameraFacing();
    float x = 0.0f;
    if (ahead) {
        x = target->getPosition().x + distance;
        // The stage end wins over the lead: a target at 2500 with a distance of 550 asks for 3050
        // and gets 2700, only 200 ahead.
        if (range && x > range->mMax) x = range->mMax;
        mOwner.mAngle.y = -90.0f;
    } else {
        x = target->getPosition().x - distance;
        if (range && x < range->mMin) x = range->mMin;
        mOwner.mAngle.y = 90.0f;
    }
    Vx::Vec3 position = mOwner.getPosition();
    position.x = x;
    mOwner.setPosition(position);
    return ahead;
}

void cChrExOnamazu::spawnWaterBall(const Vx::Vec3& offset, float radius, const char* joint) {
    const Vx::Vec3 centre = Vx::Vec3::transform(offset, mOwner.getJointMatrix(joint ? joint : ""));
    cWaterBall* slot = nullptr;
    for (cWaterBall& ball : mWaterBalls) {
        if (ball.isFree()) {
            slot = &ball;
            break;
        }
    }
    // With all eight slots taken, no ball is made.
    if (!slot) return;
    const Vx::Vec3 position = randomOnSphere(centre, radius);

    Vx::sEffect* effects = Vx::sEffect::get();
    const Vx::cEftResChain* resource = findEffect(kWaterBallEffect);
    Vx::cEftGroup* group =
        effects && resource ? effects->spawn(resource, Vx::cAttachmentRot(position, Vx::Vec3())) : nullptr;
    // The slot is written only after the effect exists, so a failed spawn leaves it free. A
    // missing sound does not stop the ball.
    if (!group) return;
    if (::sAudio* audio = ::sAudio::get()) {
        if (Vx::cAudioChannel* channel = audio->play(0, kWaterBallSound))
            channel->setAttachment(Vx::cAttachment(position), FLT_MAX, FLT_MIN, 0);
    }
    slot->mPosition = position;
    slot->mEffectId = group->mId;
    slot->mBallTime = 0.0f;
}

iShot* cChrExOnamazu::fireShot(const char* name, const Vx::Vec3& position, const Vx::Vec3& direction) {
    const cResourceShotElem* element = mOwner.mShotResource ? mOwner.mShotResource->findShot(name) : nullptr;
    sShot* shots = sShot::get();
    iShot* shot = element && shots ? shots->createShot(element) : nullptr;
    if (!shot) return nullptr;
    // Owner and placement are set before initialize starts the shot.
    shot->setOwnerCharacter(mOwner);
    shot->setTransform(position, direction, 0.0f);
    shot->initialize();
    mOwner.mLastShotId = shot->getId();
    return shot;
}

void cChrExOnamazu::fireWaterBall() {
    cWaterBall* slot = nullptr;
    for (cWaterBall& ball : mWaterBalls) {
        // Takes the lowest used slot, which need not hold the oldest ball: once slot 0 has been
        // fired and refilled, it goes again before slot 1.
        if (!ball.isFree()) {
            slot = &ball;
            break;
        }
    }
    if (!slot) return;
    if (const iShot* shot = fireShot("WaterBall", slot->mPosition, Vx::Vec3(1.0f, 0.0f, 0.0f))) {
        const Vx::Matrix& frame = shot->getFrame();
        Vx::sEffect* effects = Vx::sEffect::get();
        if (const Vx::cEftResChain* muzzle = effects ? findEffect(kMuzzleEffect) : nullptr)
            effects->spawnToward(muzzle, Vx::cAttachment(slot->mPosition),
                                 Vx::Vec3(frame.r2.x, frame.r2.y, frame.r2.z));
    }
    // Must stay last, as clear zeroes the position that the shot and the muzzle effect use.
    slot->clear();
}

void cChrExOnamazu::spawnRockFall(float spread, float gap) {
    const std::optional<Vx::cRangeValue<float>> range = getStageRange();
    const Vx::Vec3 base = mOwner.getPosition();
    for (int attempt = 0; attempt < kRockAttempts; ++attempt) {
        Vx::Vec3 start(base.x + Vx::randomFloat(-spread, spread), kRockHeight, base.z);
        // Clamped before the gap test, so the test sees the x where the rock will really fall;
        // draws beyond an end all land on that end.
        if (range) start.x = std::clamp(start.x, range->mMin, range->mMax);

        bool rejected = false;
        for (uint8_t k = 0; k < ROCK_HISTORY_T::kCapacity && !rejected; ++k) {
            const float last =
                mRockHistory.mEntries[(mRockHistory.mWriteIndex + k) % ROCK_HISTORY_T::kCapacity];
            // With a gap of 200 and a last rock at 900, a draw of 1050 is refused and 1150 passes.
            // A spread that is small against the gap can refuse all 16 draws: with a spread of 50,
            // a boss that stands still gets no second rock until the history is cleared.
            rejected = !std::isnan(last) && std::fabs(last - start.x) < gap;
        }
        if (rejected) continue;

        // Recorded before firing, so the place counts even if no shot could be made.
        mRockHistory.push(start.x);
        fireShot("RockFall", start, Vx::Vec3(0.0f, -1.0f, 0.0f));
        return;
    }
    VX_LOG("cChrExOnamazu::spawnRockFall: failed");
}

void cChrExOnamazu::summonAyu() {
    cChrPlatoon* platoon = mPlatoon.find();
    sCharacter* characters = sCharacter::get();
    if (!platoon || !characters) return;
    uint32_t members = 0;
    {
        // The lock covers only the count; the fish are made after it is released.
        std::lock_guard lock(platoon->getMutex());
        members = platoon->getMemberCount();
    }
    if (members >= kFishMax) return;
    if (!characters->findDatabase(Vx::hashString(kFishName))) {
        VX_WARNING("cChrExOnamazu::summonAyu: no \"%s\" in the character database", kFishName);
        return;
    }
    // Tops the platoon up: three members leave two turns. A fish that fails to appear is not
    // retried in this call.
    for (uint32_t i = members; i < kFishMax; ++i) {
        const float r = Vx::randomFloat(50.0f, 250.0f);
        const Vx::Vec3 position = randomOnSphere(mOwner.mCenter, r);
        cChrCreateParamEnemy param(mOwner.mTeam ? mOwner.mTeam->getIndex() : 1, kFishName);
        param.mColor = 0;
        param.mBody = 0;
        param.mPos = position;
        // 150 is the middle of the 50 to 250 draw, so either heading is equally likely, with the
        // outer fish at -90.
        param.mAngle = Vx::Vec3(0.0f, r > 150.0f ? -90.0f : 90.0f, 0.0f);
        param.mAction = kFishAction;
        param.mGround = 3;
        param.mStatus.mFlags = 0;
        param.mStatus.mLevelMode = 1;
        param.mStatus.mLevel = static_cast<int16_t>(mOwner.mStatus ? mOwner.mStatus->mLevel : 0);
        param.mStatus.mHp = 200;
        param.mStatus.mArmor = 0;
        tCharacter* fish = characters->createCharacterInstance(param);
        if (!fish) continue;
        fish->mAirRecoveryMode = 2;
        if (fish->mStatus) fish->mStatus->mDeathAllowed = 1;
        // The fish take over the boss's limit regions, key by key.
        for (const auto& [key, region] : mOwner.getLimitRegions()) fish->getLimitRegion(key) = region;
        // Looked up afresh for each fish; if the platoon is gone, the fish stays without one.
        if (cChrPlatoon* own = mPlatoon.find()) own->addMember(*fish, 0);
    }
}
