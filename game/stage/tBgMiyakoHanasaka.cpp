/*
 * Runs a timed score match fought in waves around a flower. Parameter and wave records are checked
 * and stored first; beginWave then sets up the platoon and the clock, and while mState is 2 each
 * update spawns enemies from the current record and counts the time down. A spawned enemy carries
 * a callback that turns its destruction into points and a higher multiplier, and finishWave adds a
 * bonus from kills and bloom. Scoring and the table of enemy kinds are guarded by the stage mutex,
 * which is locked again while already held and so must be recursive.
 */
#include "stage/tBgMiyakoHanasaka.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "character/cChrAbility.h"
#include "character/cChrPlatoon.h"
#include "character/iChrCreateParam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/iShot.h"
#include "combat/sItemObject.h"
#include "combat/sShot.h"
#include "hud/sHud.h"
#include "math/EasingPlay.h"
#include "model/cAnimation.h"
#include "model/cModel.h"
#include "platform/RecursiveMutex.h"
#include "stage/cBgSceneParam.h"
#include "state/cSpecDate.h"
#include "state/cSpecPlayData.h"
#include "state/iSpecWorld.h"
#include "state/sSpec.h"
#include "system/AngleLerp.h"
#include "system/Hash.h"
#include "system/StringUtil.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTimer.h"
#include "widget/tHudFont.h"

namespace {

constexpr float kEpsilon = 0.00001f;
// A direction component smaller than this counts as parallel to the box faces, which avoids
// dividing by almost nothing.
constexpr float kParallel = 0.00000001f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr uint32_t kNightKey = Vx::hashStringConst("Night");

// Little-endian fields of script data, whatever the machine's order.
class RecordReader {
public:
    // The reader does no bounds checks; callers compare the size with the record size before
    // making one.
    explicit RecordReader(const void* data) : mBytes(static_cast<const uint8_t*>(data)) {}
    uint32_t u32(size_t at) const {
        // The lowest address holds the lowest byte: 01 02 00 00 reads as 513.
        return static_cast<uint32_t>(mBytes[at]) | (static_cast<uint32_t>(mBytes[at + 1]) << 8) |
               (static_cast<uint32_t>(mBytes[at + 2]) << 16) | (static_cast<uint32_t>(mBytes[at + 3]) << 24);
    }
    uint16_t u16(size_t at) const {
        return static_cast<uint16_t>(mBytes[at] | (static_cast<uint16_t>(mBytes[at + 1]) << 8));
    }
    int16_t s16(size_t at) const { return static_cast<int16_t>(u16(at)); }
    float f32(size_t at) const {
        const uint32_t bits = u32(at);
        float value;
        // Copying the bytes reinterprets them as a float without breaking the aliasing rules.
        std::memcpy(&value, &bits, sizeof(value));
        // Only noted here and the value still returned, so a caller can read the whole record and
        // check once at the end.
        if (!std::isfinite(value)) mbAllFinite = false;
        return value;
    }
    // Whether every float read so far was a finite number.
    bool allFinite() const { return mbAllFinite; }

private:
    const uint8_t* mBytes;
    mutable bool mbAllFinite = true;
};

tCharacter* findMember(uint32_t id) {
    const sCharacter* characters = sCharacter::get();
    return characters ? characters->findCharacter(id) : nullptr;
}

// Every member that exists and is neither dying nor dead starts dying; the list stays.
void finishMembers(cChrPlatoon& platoon) {
    std::lock_guard lock(platoon.getMutex());
    for (const uint32_t id : platoon.mMembers) {
        // The list holds ids, and an id may no longer have a character behind it.
        tCharacter* member = findMember(id);
        if (member && member->getState() < Vx::Task::STATE_DYING) member->kill();
    }
}

// The sine and cosine of the yaw from the character's entry, worked out again when the yaw's
// bits are not those the entry holds them for.
const tCharacter::ORDER_YAW_T& orderYaw(tCharacter& character, float yaw) {
    tCharacter::ORDER_YAW_T& entry = character.mOrderYaw;
    // Comparing bits lets a NaN match itself and keeps 0.0 apart from -0.0, which a float
    // comparison would not.
    const uint32_t bits = std::bit_cast<uint32_t>(yaw);
    if (entry.mYawBits != bits) {
        entry.mYawBits = bits;
        entry.mSin = std::sin(yaw);
        entry.mCos = std::cos(yaw);
    }
    return entry;
}

}  // namespace

tBgMiyakoHanasaka::tBgMiyakoHanasaka(cBgDatabase& database) : tBgDungeon(database) {
    // The day clock moves the sky every frame, so the scene may not settle on its tables.
    if (cBgScene* scene = getScene()) scene->setRefreshMode(cBgScene::REFRESH_ALWAYS);
}

bool tBgMiyakoHanasaka::load() {
    tBgDungeon::load();
    return true;
}

// --- records -------------------------------------------------------------------------------

bool tBgMiyakoHanasaka::setParamRecord(const void* data, size_t size) {
    if (!data || size < kParamRecordSize) {
        VX_ERROR("tBgMiyakoHanasaka::setParamRecord: Record too short (%zu < %zu)", data ? size : 0,
                 kParamRecordSize);
        return false;
    }
    const RecordReader in(data);
    // Filled as a local and copied over at the end, so a rejected record leaves the parameters in
    // use as they were.
    PARAM_T param;
    param.mMatchSeconds = in.u16(0);
    param.mNightSeconds = in.u16(2);
    for (size_t i = 0; i < 5; ++i) param.mBonusRates[i] = in.f32(4 + i * 4);
    param.mDecayPerFrame = in.f32(24);
    param.mDecayBegin = in.f32(28);
    param.mDecayFull = in.f32(32);
    param.mBloomLoss = in.f32(36);
    // Each kind takes 8 bytes from offset 40, and the tiers begin at 64, which leaves room for
    // three kinds.
    for (size_t k = 0; k < kKindCount; ++k) {
        param.mKinds[k].mScore = in.u32(40 + k * 8);
        param.mKinds[k].mGain = in.f32(44 + k * 8);
    }
    for (size_t t = 0; t < kTierCount; ++t) {
        // Tiers are 24 bytes apart: tier 2 starts at 112, with its targets up to 127, the flower's
        // half width at 128 and its height at 132.
        const size_t base = 64 + t * 24;
        PARAM_T::TIER_T& tier = param.mTiers[t];
        for (size_t band = 0; band < 4; ++band) {
            tier.mTargets[band][0] = in.s16(base + band * 4);
            tier.mTargets[band][1] = in.s16(base + band * 4 + 2);
        }
        tier.mFlowerHalfWidth = in.f32(base + 16);
        tier.mFlowerHeight = in.f32(base + 20);
    }
    // Scores, rates and decays are multiplied into counts and frame numbers: a value that is not
    // a number would end as an undefined integer.
    if (!in.allFinite()) {
        VX_ERROR("tBgMiyakoHanasaka::setParamRecord: Record holds a value that is not a finite number");
        return false;
    }
    mParam = param;
    return true;
}

bool tBgMiyakoHanasaka::setWaveRecord(uint8_t mode, uint8_t index, const void* data, size_t size) {
    std::optional<WAVE_T>* slot = nullptr;
    // An unknown mode or an index out of range leaves the slot null and is refused before the data
    // is looked at.
    if (mode == 0 && index < kTierCount) slot = &mWaves0[index];
    if (mode == 1 && index < kWaveRecordsMode1) slot = &mWaves1[index];
    if (!slot) {
        VX_ERROR("tBgMiyakoHanasaka::setWaveRecord: No record %u of mode %u", static_cast<unsigned>(index),
                 static_cast<unsigned>(mode));
        return false;
    }
    if (!data || size < kWaveRecordSize) {
        VX_ERROR("tBgMiyakoHanasaka::setWaveRecord: Record too short (%zu < %zu)", data ? size : 0,
                 kWaveRecordSize);
        return false;
    }
    const RecordReader in(data);
    WAVE_T wave;
    wave.mValue = in.u32(0);
    for (size_t k = 0; k < kKindCount; ++k) {
        // Start times begin at offset 4, the day table at 16 and the night table at 40, so one
        // loop over the kinds fills all three.
        wave.mStartSeconds[k] = in.f32(4 + k * 4);
        wave.mDay[k] = {in.u32(16 + k * 8), in.f32(20 + k * 8)};
        wave.mNight[k] = {in.u32(40 + k * 8), in.f32(44 + k * 8)};
    }
    if (!in.allFinite()) {
        VX_ERROR("tBgMiyakoHanasaka::setWaveRecord: Record holds a value that is not a finite number");
        return false;
    }
    *slot = wave;
    return true;
}

const tBgMiyakoHanasaka::WAVE_T* tBgMiyakoHanasaka::getWaveRecord() const {
    const std::optional<WAVE_T>* slot = nullptr;
    // Waves past the last tier keep using the last record.
    if (mMode == 0) slot = &mWaves0[std::min<uint8_t>(mWaveNumber, kTierCount - 1)];
    // The first four waves share record 0, then the record changes every five: wave numbers 4 to 8
    // give 1, 9 to 13 give 2, up to the last record.
    if (mMode == 1) slot = &mWaves1[std::min<uint32_t>((mWaveNumber + 1u) / 5u, kWaveRecordsMode1 - 1u)];
    // Null when the mode has no records or when this record was never set; callers then spawn
    // nothing and report a value of 0.
    return slot && *slot ? &**slot : nullptr;
}

uint32_t tBgMiyakoHanasaka::getWaveValue() const {
    const WAVE_T* wave = getWaveRecord();
    return wave ? wave->mValue : 0;
}

uint8_t tBgMiyakoHanasaka::getTier() const {
    // Any mode other than 0 is played at the highest tier throughout.
    return mMode == 0 ? std::min<uint8_t>(mWaveNumber, kTierCount - 1) : kTierCount - 1;
}

// --- the frame -----------------------------------------------------------------------------

float tBgMiyakoHanasaka::getFrameRate() {
    const Vx::sTimer* timer = Vx::sTimer::get();
    return timer && timer->mBaseFps > 0 ? static_cast<float>(timer->mBaseFps) : 60.0f;
}

float tBgMiyakoHanasaka::getMatchFrames() const {
    // A match of no seconds would leave the clock nothing to divide by.
    if (!mParam || mParam->mMatchSeconds == 0) return kDefaultMatchFrames;
    return getFrameRate() * static_cast<float>(mParam->mMatchSeconds);
}

float tBgMiyakoHanasaka::getNightFrames() const {
    // With no parameters this is 0, and since the remaining time is never below 0, night then
    // never falls.
    return mParam ? getFrameRate() * static_cast<float>(mParam->mNightSeconds) : 0.0f;
}

void tBgMiyakoHanasaka::updateDayClock() {
    const float total = getMatchFrames();
    // Before the match starts the clock stands at its first moment.
    const float remaining = mState != 0 ? mRemaining : total;
    // The match maps to one full turn that starts at 15 degrees. Halfway through gives 195; at the
    // end 375 wraps back to 15.
    float angle = (1.0f - remaining / total) * 360.0f + 15.0f;
    if (angle >= 360.0f) angle -= 360.0f;

    constexpr uint8_t kSlots = cSpecDate::kTimeRangeCount;
    const auto& ranges = cSpecDate::sTimeRanges;
    uint8_t slot = 0;
    // An angle at or past the end of the last range belongs to slot 0, as does one that no range
    // claims. The search runs from the last range down and takes the first whose start has been
    // reached.
    if (angle < ranges[kSlots - 1].mMax) {
        for (int32_t n = kSlots - 1; n >= 0; --n) {
            if (ranges[n].mMin <= angle) {
                slot = static_cast<uint8_t>(n);
                break;
            }
        }
    }
    // The scene is touched only when the slot changes, so a running fade is not restarted every
    // frame.
    if (slot == mTimeSlot) return;

    cBgSceneParam* param = nullptr;
    if (const cBgScene* scene = getScene()) {
        for (const auto& entry : scene->getSceneParams()) {
            // The first parameter set that has rows is the one driven; the others are left alone.
            if (entry->mpRows && !entry->mpRows->empty()) {
                param = entry.get();
                break;
            }
        }
    }
    if (param) {
        const uint32_t hash = Vx::hashString(cSpecDate::kTimeRangeKeys[slot]);
        // The first slot is set on both ends, since there is no earlier sky to fade from.
        if (mTimeSlot == kSlotUnset) {
            param->mFromHash = hash;
            param->mToHash = hash;
        } else {
            float ahead = ranges[(slot + 1) % kSlots].mMin - angle;
            if (ahead < 0.0f) ahead += 360.0f;
            // Turns the degrees left until the next slot into frames, so the fade lasts the whole
            // slot unless capped. With 3600 frames in total the clock moves 0.1 degree a frame,
            // and 45 degrees ahead make 450 frames before the cap.
            const float frames = std::min(ahead / (360.0f / total), kMaxSkyFadeFrames);
            // The old target has to become the source before it is overwritten.
            param->mFromHash = param->mToHash;
            param->mToHash = hash;
            param->mFade.play(Vx::iEasing::Normal, frames, Vx::iEasing::Linear, 0.0f, 0.0f, 1.0f, true);
        }
    }
    mTimeSlot = slot;
}

uint32_t tBgMiyakoHanasaka::easeScore(uint32_t displayed, uint32_t score) {
    // A score that was reset pulls the display down at once; only rises are eased.
    if (displayed >= score) return score;
    // A twentieth of the gap each call: a gap of 1000 adds 50. A gap of 10 rounds down to 0, and
    // the minimum of 1 below keeps the display moving until it arrives.
    const uint32_t step = static_cast<uint32_t>(static_cast<double>(score - displayed) * 0.05);
    return displayed + std::max<uint32_t>(step, 1);
}

float tBgMiyakoHanasaka::decayMultiplier(float multiplier, float sinceKill, float perFrame, float begin,
                                         float full) {
    const float span = full - begin;
    // Equal times switch the decay on at full strength at once.
    float t = std::fabs(span) < kEpsilon ? (sinceKill >= begin ? 1.0f : 0.0f) : (sinceKill - begin) / span;
    t = std::clamp(t, 0.0f, 1.0f);
    // The decay eases in along a smooth curve. With begin 60 and full 120, 90 since the kill gives
    // t = 0.5 and half of perFrame is taken off. The result stays between 1 and the maximum, and
    // this is also where gains from kills are capped.
    return std::clamp(multiplier - (3.0f - 2.0f * t) * t * t * perFrame, 1.0f, kMultiplierMax);
}

uint32_t tBgMiyakoHanasaka::addCapped(uint32_t total, uint32_t points) {
    // Added in 64 bits so that the sum can't wrap before it is compared with the cap.
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(total) + points, kScoreCap));
}

void tBgMiyakoHanasaka::updateA() {
    updateDayClock();
    tBgDungeon::updateA();
    const float dt = getDeltaTime();
    if (mState == 2) updateWave(dt);
    mDisplayedScore = easeScore(mDisplayedScore, mMatchScore);
    if (mParam) {
        // Uses the time since the kill as it stood before this frame's step is added.
        mMultiplier = decayMultiplier(mMultiplier, mSinceKill, mParam->mDecayPerFrame, mParam->mDecayBegin,
                                      mParam->mDecayFull);
        mSinceKill += dt;
        // The shown multiplier closes a twentieth of its distance each frame, for rises and falls
        // alike.
        mDisplayedMultiplier += (mMultiplier - mDisplayedMultiplier) * 0.05f;
    }
}

void tBgMiyakoHanasaka::updateWave(float dt) {
    if (const WAVE_T* wave = getWaveRecord(); wave && mParam) {
        // Spawning uses the time before this frame's countdown; the test is repeated after it to
        // catch the change to night.
        const bool night = mRemaining < getNightFrames();
        const auto& table = night ? wave->mNight : wave->mDay;
        // Shared by all kinds of this frame so that the platoon is counted only when a spawn gets
        // that far, and again only after one succeeded.
        KIND_COUNTS_T counts;
        for (uint8_t kind = 0; kind < kKindCount; ++kind) {
            if (spawnEnemy(kind, *wave, table, counts))
                mSpawnTimers[kind] = 0.0f;
            else
                mSpawnTimers[kind] += dt;
        }
    }
    // Stopping at 0 also stops spawning, because spawnEnemy refuses once no time remains.
    mRemaining = std::max(mRemaining - dt, 0.0f);
    const bool night = mRemaining < getNightFrames();
    // Acts only on the change. Enemies that appear during the night get their eyes when they are
    // spawned.
    if (night != (mbNight != 0)) applyNight(night);
    mbNight = night ? 1 : 0;
}

void tBgMiyakoHanasaka::applyNight(bool night) {
    const sCharacter* characters = sCharacter::get();
    if (!characters) return;
    // Covers the whole enemy team and not just the platoon, so enemies spawned without a platoon
    // change too.
    for (tCharacter* member : characters->getTeam(kEnemyTeam).getMembers()) {
        if (!member) continue;
        if (night)
            member->startNightEyes();
        else if (member->mAbility)
            member->mAbility->removeContents(kNightKey);
    }
}

cChrPlatoon* tBgMiyakoHanasaka::findPlatoon() const {
    const sCharacter* characters = sCharacter::get();
    // The platoon is looked up by id each time instead of being held by pointer; id 0 means none
    // was made.
    return characters && mPlatoonId != 0 ? characters->findPlatoon(mPlatoonId) : nullptr;
}

tCharacter* tBgMiyakoHanasaka::spawnEnemy(uint8_t kind, const WAVE_T& wave,
                                          const WAVE_T::SPAWN_T (&table)[kKindCount]) {
    KIND_COUNTS_T counts;
    return spawnEnemy(kind, wave, table, counts);
}

tCharacter* tBgMiyakoHanasaka::spawnEnemy(uint8_t kind, const WAVE_T& wave,
                                          const WAVE_T::SPAWN_T (&table)[kKindCount], KIND_COUNTS_T& counts) {
    if (kind >= kKindCount || mRemaining < kEpsilon || !mParam) return nullptr;
    const float rate = getFrameRate();
    // Elapsed time in seconds, the unit of the start times. In a match of 120 seconds at 60 frames
    // a second, 6600 frames left give 120 - 110 = 10.
    const float elapsed = static_cast<float>(mParam->mMatchSeconds) - mRemaining / rate;
    if (wave.mStartSeconds[kind] > elapsed) return nullptr;
    // The interval is in seconds and the timer in frames: 2.5 seconds at 60 a second need a timer
    // of at least 150.
    if (rate * table[kind].mInterval > mSpawnTimers[kind]) return nullptr;
    sCharacter* characters = sCharacter::get();
    if (!characters) return nullptr;
    cChrPlatoon* platoon = findPlatoon();
    // The limit per kind applies only with a platoon, since its members are what is counted. The
    // count comes after the cheaper tests because it walks the teams.
    if (platoon) {
        if (!counts.mbCounted) {
            countPlatoonKinds(counts.mCounts);
            counts.mbCounted = true;
        }
        if (counts.mCounts[kind] >= table[kind].mMax) return nullptr;
    }

    float x;
    float y = kDropHeight;
    // Kind 1 always drops from above, at 250 to 700 to either side of the centre.
    if (kind == 1) {
        x = Vx::randomFloat(250.0f, 700.0f);
        if (Vx::randomInt(0, 99) < 50) x = -x;
    } else {
        const int32_t h = Vx::randomInt(0, 99);
        // One roll decides both way and side: below 35 drops on the left, 35 to 69 on the right,
        // 70 to 84 starts on the ground at the left edge, and the rest at the right edge.
        if (h < 70) {
            x = Vx::randomFloat(150.0f, 700.0f);
            if (h < 35) x = -x;
        } else {
            x = h < 85 ? -kSideX : kSideX;
            y = 0.0f;
        }
    }
    float angle = x < 0.0f ? -90.0f : 90.0f;
    // Kind 1 faces the opposite way to the others on the same side.
    if (kind == 1) angle = -angle;

    cChrCreateParamEnemy param(kEnemyTeam, kEnemyName);
    param.mColor = kEnemyColor;
    param.mPos = Vx::Vec3(x, y, 0.0f);
    param.mAngle = Vx::Vec3(0.0f, angle, 0.0f);
    tCharacter* enemy = characters->createCharacterInstance(param);
    if (!enemy) return nullptr;
    // The new enemy makes the shared counts stale, so the next kind has to count again.
    counts.mbCounted = false;

    // Recorded before the callback is attached, so that onEnemyDestroyed finds the right kind and
    // not the default 0.
    setSpawnKind(enemy->getId(), kind);

    tCharacter::UPDATE_CALLBACK_T callback;
    callback.mKind = 0;
    callback.mKey = kDestroyedCallbackKey;
    // The callback holds the bare stage pointer, which is why kill must take it off every enemy.
    callback.mCallback = [this](tCharacter& destroyed) { onEnemyDestroyed(destroyed); };
    enemy->addUpdateCallback(callback);

    // applyNight handles only the moment of change, so an enemy arriving later at night is dealt
    // with here.
    if (mRemaining < getNightFrames()) enemy->startNightEyes();
    if (platoon) platoon->addMember(*enemy, cChrPlatoon::MEMBER_PLATOON);
    return enemy;
}

void tBgMiyakoHanasaka::kill() {
    tBgDungeon::kill();
    cChrPlatoon* platoon = findPlatoon();
    if (platoon) {
        // The callbacks come off before killMembers below, so enemies removed along with the stage
        // earn no points.
        for (const uint32_t id : platoon->getMembers()) {
            if (tCharacter* member = findMember(id)) member->removeUpdateCallback(kDestroyedCallbackKey);
        }
    }
    // Enemies spawned while no platoon could be made carry the callback too; none may call
    // into a stage that is gone.
    if (const sCharacter* characters = sCharacter::get()) {
        for (tCharacter* member : characters->getTeam(kEnemyTeam).getMembers()) {
            if (member) member->removeUpdateCallback(kDestroyedCallbackKey);
        }
    }
    if (!platoon) return;
    platoon->mFlags &= ~cChrPlatoon::FLAG_KEEP_EMPTY;
    platoon->killMembers();
}

// --- match flow ----------------------------------------------------------------------------

void tBgMiyakoHanasaka::beginMatch() {
    {
        // The lock ends with this block, so the stage mutex is not held while members, shots and
        // items are finished.
        platform::ScopedLock lock(getStageMutex());
        mBloom = 100.0f;
        mMatchScore = 0;
        mDisplayedScore = 0;
        mMultiplier = 1.0f;
        mDisplayedMultiplier = 1.0f;
        mSinceKill = 0.0f;
    }
    if (cChrPlatoon* platoon = findPlatoon()) finishMembers(*platoon);
    if (sShot* shots = sShot::get()) shots->finishAll();
    if (sItemObject* items = sItemObject::get()) items->finishAll();
}

// Clears the kill counts of the whole run, which beginMatch leaves standing; the counts of a
// single wave belong to beginWave.
void tBgMiyakoHanasaka::resetRunCounters() {
    platform::ScopedLock lock(getStageMutex());
    mMatchScore = 0;
    mDisplayedScore = 0;
    std::fill(std::begin(mRunKills), std::end(mRunKills), 0u);
}

void tBgMiyakoHanasaka::beginWave() {
    // Later waves reuse the platoon while it can be found. If none can be made the wave still
    // runs, only without limits per kind.
    if (!findPlatoon()) {
        if (sCharacter* characters = sCharacter::get()) {
            if (cChrPlatoon* platoon = characters->createPlatoon()) {
                platoon->mFlags |= cChrPlatoon::FLAG_KEEP_EMPTY | cChrPlatoon::FLAG_AI_ACTIVE;
                mPlatoonId = platoon->mId;
            }
        }
    }
    platform::ScopedLock lock(getStageMutex());
    // Without parameters the clock is 0 and the wave spawns nothing.
    mRemaining = mParam ? getFrameRate() * static_cast<float>(mParam->mMatchSeconds) : 0.0f;
    mTotalScore = 0;
    mWaveBonus = 0;
    std::fill(std::begin(mWaveKills), std::end(mWaveKills), uint16_t{0});
    std::fill(std::begin(mSpawnTimers), std::end(mSpawnTimers), kSpawnTimerReady);
    // Kinds of characters that have gone are dropped.
    mSpawnKinds.keepIf([](uint32_t id) { return findMember(id) != nullptr; });
}

void tBgMiyakoHanasaka::finishWave() {
    {
        platform::ScopedLock lock(getStageMutex());
        double sum = 0.0;
        if (mParam) {
            // Each kill is worth three times its base score here, whatever the multiplier was: 10
            // kills at 100 give 3000.
            for (uint8_t k = 0; k < kKindCount; ++k)
                sum += static_cast<double>(mWaveKills[k]) * mParam->mKinds[k].mScore * 3.0;
            const float b = mBloom / 100.0f;
            const float steps = b / 0.2f;
            // Bloom is split into fifths: 65 gives 3.25 steps and band 3, below 20 is band 0, and
            // 80 or more is band 4.
            const size_t band = steps >= 4.0f ? 4 : (steps >= 1.0f ? static_cast<size_t>(steps) : 0);
            sum *= mParam->mBonusRates[band];
            // A full bloom doubles the bonus on top of the band's rate: 3000 at a rate of 1.5
            // becomes 4500, then 9000.
            if (b > 0.99999f) sum *= 2.0;
        }
        // Clamped before the cast, since converting a negative or too large double to an integer
        // is undefined.
        sum = std::clamp(sum, 0.0, static_cast<double>(kScoreCap));
        mWaveBonus = static_cast<uint32_t>(sum);
        mTotalScore = addCapped(mTotalScore, mWaveBonus);
        mMatchScore = addCapped(mMatchScore, mWaveBonus);
    }
    if (sSpec* spec = sSpec::get()) {
        if (cSpecPlayData* play = spec->getPlayData()) {
            uint8_t& reached = play->mHanasaka.mHanasaka_ReachWave;
            // Wave numbers start at 0, so the wave reached is one more. An earlier, better result
            // is kept.
            reached = static_cast<uint8_t>(
                std::min<uint32_t>(std::max<uint32_t>(reached, mWaveNumber + 1u), kReachWaveCap));
            sSpec::getWorld().offerStatistic(kHighScoreStat, reached);
        }
    }
    platform::ScopedLock lock(getStageMutex());
    mMultiplier = 1.0f;
    mDisplayedMultiplier = 1.0f;
    mSinceKill = 0.0f;
}

void tBgMiyakoHanasaka::addBloom(float amount) {
    platform::ScopedLock lock(getStageMutex());
    // Bloom is a percentage and stays between 0 and 100.
    mBloom = std::clamp(mBloom + amount, 0.0f, 100.0f);
    if (amount < 0.0f && mParam) {
        // A loss of bloom also costs a share of the multiplier: 3.0 with a loss of 0.5 falls to
        // 1.5, but never below 1.
        mMultiplier = std::max(mMultiplier - mMultiplier * mParam->mBloomLoss, 1.0f);
        mSinceKill = kSpawnTimerReady;
    }
}

void tBgMiyakoHanasaka::addScore(uint32_t points) {
    platform::ScopedLock lock(getStageMutex());
    mTotalScore = addCapped(mTotalScore, points);
    mMatchScore = addCapped(mMatchScore, points);
}

uint8_t tBgMiyakoHanasaka::getSpawnKind(const tCharacter& character) const {
    platform::ScopedLock lock(getStageMutex());
    const int32_t kind = mSpawnKinds.find(character.getId());
    // A character that was never recorded counts as kind 0, the same rule countPlatoonKinds
    // follows.
    return kind >= 0 ? static_cast<uint8_t>(kind) : 0;
}

void tBgMiyakoHanasaka::setSpawnKind(uint32_t characterId, uint8_t kind) {
    platform::ScopedLock lock(getStageMutex());
    // The kind is limited here because it is later used unchecked as an index into scores and kill
    // counts.
    mSpawnKinds.set(characterId, std::min<uint8_t>(kind, kKindCount - 1));
}

namespace {

size_t kindSlot(uint32_t id, size_t mask) {
    // The multiplication spreads neighbouring ids apart, and the slot comes from the upper half of
    // the product. The mask works only with a table size that is a power of two.
    return static_cast<size_t>((uint64_t{id} * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

int32_t tBgMiyakoHanasaka::cKindTable::find(uint32_t id) const {
    return finder().find(id);
}

int32_t tBgMiyakoHanasaka::cKindTable::FINDER_T::find(uint32_t id) const {
    if (!mSlots) return -1;
    // A slot holds id + 1 above the low 8 bits and the kind within them. The added 1 keeps id 0
    // with kind 0, stored as 256, distinct from an empty slot.
    const uint64_t key = uint64_t{id} + 1;
    // At most half full: an empty slot ends every probe.
    for (size_t i = kindSlot(id, mMask);; i = (i + 1) & mMask) {
        const uint64_t slot = mSlots[i];
        if (slot == 0) return -1;
        if ((slot >> 8) == key) return static_cast<int32_t>(slot & 0xFFu);
    }
}

void tBgMiyakoHanasaka::cKindTable::set(uint32_t id, uint8_t kind) {
    // Grows before the table would be more than half full, which the endless probe loops rely on:
    // 16 slots take 8 entries, and the next set doubles them to 32. Starting at 16 and doubling
    // keeps the size a power of two.
    if ((mCount + 1) * 2 > mSlots.size()) rebuild(std::max<size_t>(16, mSlots.size() * 2), nullptr);
    const size_t mask = mSlots.size() - 1;
    const uint64_t key = uint64_t{id} + 1;
    for (size_t i = kindSlot(id, mask);; i = (i + 1) & mask) {
        uint64_t& slot = mSlots[i];
        // Only an empty slot adds to the count; setting a known id again just replaces its kind.
        if (slot == 0) ++mCount;
        if (slot == 0 || (slot >> 8) == key) {
            slot = key << 8 | kind;
            return;
        }
    }
}

void tBgMiyakoHanasaka::cKindTable::keepIf(bool (*keep)(uint32_t id)) {
    // Entries are dropped by building the table anew at the same size, because emptying a slot in
    // place would cut the probe path to entries behind it.
    rebuild(mSlots.size(), keep);
}

void tBgMiyakoHanasaka::cKindTable::rebuild(size_t capacity, bool (*keep)(uint32_t id)) {
    std::vector<uint64_t> old(capacity, 0);
    // After the swap the local vector holds the old entries and the member is empty at the new
    // capacity, ready for set to fill.
    old.swap(mSlots);
    mCount = 0;
    for (const uint64_t slot : old) {
        // For an empty slot this id is meaningless; the test below rejects the slot before using
        // it.
        const auto id = static_cast<uint32_t>((slot >> 8) - 1);
        if (slot != 0 && (!keep || keep(id))) set(id, static_cast<uint8_t>(slot & 0xFFu));
    }
}

void tBgMiyakoHanasaka::countPlatoonKinds(uint32_t (&counts)[kKindCount]) const {
    // Cleared first, so the early return below leaves zeros and not what the caller had.
    std::fill(std::begin(counts), std::end(counts), 0u);
    const sCharacter* characters = sCharacter::get();
    const cChrPlatoon* platoon = findPlatoon();
    if (!characters || !platoon) return;
    // The members are the characters that carry the platoon's id: one pass over the team
    // lists' snapshots, with no lookup by id (and no manager lock) per member.
    // The platoon's id, the table and the tallies are held in locals: the compiler would
    // otherwise fetch them again for every member, as it cannot hoist what is read only on
    // some iterations.
    const uint32_t platoonId = platoon->mId;
    uint32_t tally[kKindCount] = {};
    // Held for the whole pass because the finder reads the table's slots directly, and a set from
    // elsewhere could replace them.
    platform::ScopedLock lock(getStageMutex());
    const cKindTable::FINDER_T finder = mSpawnKinds.finder();
    for (size_t team = 0; team < sCharacter::kTeamCount; ++team) {
        for (const tCharacter* member : characters->getTeam(team).view()) {
            if (!member || member->mPlatoonId != platoonId) continue;
            const int32_t kind = finder.find(member->getId());
            ++tally[kind >= 0 ? kind : 0];
        }
    }
    std::copy(std::begin(tally), std::end(tally), std::begin(counts));
}

void tBgMiyakoHanasaka::onEnemyDestroyed(tCharacter& enemy) {
    const uint8_t kind = getSpawnKind(enemy);
    uint32_t points = 0;
    {
        platform::ScopedLock lock(getStageMutex());
        if (mParam) {
            // The multiplier counts as it was before this kill: a score of 100 at 2.5 gives 250,
            // and the kind's gain helps only the next one.
            const double worth = static_cast<double>(mParam->mKinds[kind].mScore) * mMultiplier;
            points = static_cast<uint32_t>(std::clamp(worth, 0.0, static_cast<double>(kScoreCap)));
        }
        addScore(points);
        // Stops at 65535 instead of wrapping to 0, which would lose the wave's bonus.
        if (mWaveKills[kind] < UINT16_MAX) ++mWaveKills[kind];
        ++mRunKills[kind];
        if (mParam) mMultiplier += mParam->mKinds[kind].mGain;
        // Restarts the wait before the multiplier begins to decay.
        mSinceKill = 0.0f;
    }
    // The points effect is spawned after the lock is released, using the value worked out inside
    // it.
    if (sHud* hud = sHud::get()) {
        const Vx::Vec3& at = enemy.getPosition();
        sHud::SPAWN_ARGS_T args;
        args.mInts = {static_cast<int32_t>(points)};
        args.mFloats = {at.x, at.y, at.z};
        hud->spawnInternal(Vx::hashString(kDestroyScript), &args, kDestroyScriptGroup, false);
    }
}

void tBgMiyakoHanasaka::writeMultiplierText(Vx::tHudFont& font) const {
    char text[32];
    std::snprintf(text, sizeof(text), "%0.2f", static_cast<double>(mDisplayedMultiplier));
    font.setText(text);
}

void tBgMiyakoHanasaka::recordHighScore() const {
    sSpec* spec = sSpec::get();
    cSpecPlayData* play = spec ? spec->getPlayData() : nullptr;
    // Compares the real match score and not the eased one on display, which may still lag behind.
    if (play && mMatchScore > play->mHanasaka.mHanasaka_HighScore)
        play->mHanasaka.mHanasaka_HighScore = mMatchScore;
}

// --- arena ---------------------------------------------------------------------------------

uint8_t tBgMiyakoHanasaka::floorBand(float groundHeight) {
    // Tested from the top down, so a height of 450 is band 2 and anything under 200, negative
    // heights included, is band 0.
    if (groundHeight >= 600.0f) return 3;
    if (groundHeight >= 400.0f) return 2;
    if (groundHeight >= 200.0f) return 1;
    return 0;
}

void tBgMiyakoHanasaka::moveEnemy(tCharacter& enemy, float frames, float radius) {
    if (!mParam) return;
    const uint8_t tier = getTier();
    const uint8_t band = floorBand(enemy.mGroundHeight);
    // On the lowest floor of tier 3 the enemies spread over a wider ring: a radius of 200 becomes
    // 300.
    if (tier == 3 && band == 0) radius *= 1.5f;
    // One random angle serves twice, as the place on the ring around the target and as the yaw the
    // enemy ends with.
    const float g = Vx::randomFloat(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
    const auto& target = mParam->mTiers[tier].mTargets[band];
    const float sinG = std::sin(g);
    const float cosG = std::cos(g);
    const float x = static_cast<float>(target[0]) + sinG * radius;
    const float z = static_cast<float>(target[1]) + cosG * radius;
    const Vx::Vec3& at = enemy.getPosition();
    // A play stops an easing whose ends are equal. The set-ups are inlined: whole waves are
    // ordered at once.
    Vx::playEasing(enemy.getEasePosX(), Vx::iEasing::Normal, frames, Vx::iEasing::Parabolic, -1.0f, at.x, x,
                   false);
    Vx::playEasing(enemy.getEasePosZ(), Vx::iEasing::Normal, frames, Vx::iEasing::Parabolic, -1.0f, at.z, z,
                   false);
    // The character's angle is in degrees, while the trigonometry and the interpolation work in
    // radians.
    const float a = enemy.mAngle.y / kRadToDeg;
    const tCharacter::ORDER_YAW_T& yaw = orderYaw(enemy, a);
    const float from = Vx::lerpAngle(a, yaw.mSin, yaw.mCos, g, sinG, cosG) * kRadToDeg;
    const Vx::Vec3 start(enemy.mAngle.x, from, enemy.mAngle.z);
    const Vx::Vec3 end(enemy.mAngle.x, g * kRadToDeg, enemy.mAngle.z);
    Vx::playEasing(enemy.getEaseAngle(), Vx::iEasing::Normal, frames, Vx::iEasing::Parabolic, -1.0f, start, end,
                   false);
}

bool tBgMiyakoHanasaka::isShotHeadingForFlower(const iShot& shot) const {
    // The shot's last step gives the direction, and its largest collision radius widens the reach.
    return isHeadingForFlower(shot.mPrevPosition, shot.getPosition(), shot.getMaxCollisionRadius());
}

bool tBgMiyakoHanasaka::isHeadingForFlower(const Vx::Vec3& from, const Vx::Vec3& to, float radius) const {
    if (!mParam) return false;
    const PARAM_T::TIER_T& tier = mParam->mTiers[getTier()];
    const float h = tier.mFlowerHalfWidth;
    // The flower is a box centred on the origin in x and z, standing on height 0.
    const float lo[3] = {-h, 0.0f, -h};
    const float hi[3] = {h, tier.mFlowerHeight, h};
    const Vx::Vec3 move = to - from;
    const float distance = std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z);
    // Without movement there is no direction to follow, and the division below would fail.
    if (distance < kEpsilon) return false;
    const float origin[3] = {from.x, from.y, from.z};
    const float direction[3] = {move.x / distance, move.y / distance, move.z / distance};
    // The ray runs on past the move: how far ahead the box may lie is the reach test below.
    float entry = 0.0f;
    float exit = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(direction[axis]) < kParallel) {
            // A path parallel to these faces never crosses them, so it can hit only if it already
            // runs between them.
            if (!(origin[axis] > lo[axis] && origin[axis] < hi[axis])) return false;
            continue;
        }
        // Distances along the path to the two faces. From x = 200 moving straight towards a half
        // width of 50 they are 250 and 150, put in order by the swap.
        float t0 = (lo[axis] - origin[axis]) / direction[axis];
        float t1 = (hi[axis] - origin[axis]) / direction[axis];
        if (t0 > t1) std::swap(t0, t1);
        // Entry starts at 0, so a box that lies behind ends with its exit before its entry and is
        // rejected, while a start inside the box keeps 0.
        entry = std::max(entry, t0);
        exit = std::min(exit, t1);
        if (entry > exit) return false;
    }
    // The box must be within one more step plus the radius: a step of 30 and a radius of 10 reach
    // 40, so an entry at 150 is not a threat yet.
    return entry <= radius + distance;
}

void tBgMiyakoHanasaka::playFlowerAnimation(uint8_t index) {
    const cBgModel* flower = findModelByName(kFlowerModel);
    Vx::cModel* model = flower ? flower->getModel() : nullptr;
    Vx::cAnimation* player = model ? model->getAnimation() : nullptr;
    if (!player) return;
    Vx::cAnimation::PLAY_PARAM_T play;
    // These animations are addressed by the hash of their name and not by a small number.
    play.mId = static_cast<int32_t>(Vx::hashString(index == 0 ? "Anm_Idle" : "Anm_Open"));
    play.mSpeed = 1.0f;
    play.mBlend = 0.0f;
    // Index 1 plays the opening from its start, while index 2 joins the same animation at frame
    // 299.
    if (index == 2) play.mStartFrame = 299.0f;
    player->play(play);
}

void tBgMiyakoHanasaka::arrangeArena() {
    const uint8_t tier = getTier();
    for (const auto& object : getObjects()) {
        const std::string& name = object->getName();
        // Looks for "_L" followed by a digit and passes over other uses: in "Rock_Lamp_L2u" the
        // first match is skipped and the digit is 2.
        size_t at = name.find("_L");
        while (at != std::string::npos &&
               !(at + 2 < name.size() && name[at + 2] >= '0' && name[at + 2] <= '9'))
            at = name.find("_L", at + 1);
        // Objects without a tier mark keep the state they have.
        if (at == std::string::npos) continue;
        const uint8_t d = static_cast<uint8_t>(name[at + 2] - '0');
        // A trailing "u" means from this tier upwards, otherwise the tier must match exactly. At
        // tier 3 an object ending in "_L2u" shows and one ending in "_L2" is hidden.
        const bool hidden = name.back() == 'u' ? tier < d : d != tier;
        object->putState(iBgObject::STATE_FORCED_OFF, hidden);
    }
    // Mode 0 begins with the idle flower, other modes with the late part of the opening.
    playFlowerAnimation(mMode == 0 ? 0 : 2);
}
