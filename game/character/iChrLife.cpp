#include "character/iChrLife.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <type_traits>

#include "character/ChrLifeStep.h"
#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrStatus.h"
#include "character/iChrCollision.h"
#include "character/tCharacter.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "math/cAttachment.h"
#include "sound/sAudio.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "system/sTimer.h"

namespace {

constexpr float kEpsilon = 1e-5f;
// Above this the rate counts as full.
constexpr float kFullRate = 0.99999f;
// The heroine's enchantments that bear on healing and dying, by code hash.
constexpr uint32_t kNoHealEnchant = 0x6E24CC1Au;
constexpr uint32_t kReviveEnchant = 0x1BA24F49u;
constexpr const char* kHealPlusEnchant = "HealPlus";
constexpr const char* kReviveEffect = "Effect/Common/Character/Revive.eft";
constexpr uint16_t kReviveSound = 525;
constexpr float kReviveSoundDistance = 1200.0f;
constexpr float kReviveInvincibleTime = 150.0f;
constexpr int32_t kReviveHitStopFrames = 15;
constexpr int16_t kReviveAction = 30;
// The in-game scene flag that keeps the player alive.
constexpr uint32_t kSceneNoPlayerDeath = 0x20000u;
// The gauge of the player and of armoured characters waits this long before it follows.
constexpr float kGaugeWait = 30.0f;
constexpr float kGaugeFollow = 0.1f;
// Fill gives a thirtieth of the maximum per frame.
constexpr float kFillFrames = 30.0f;

using C = tCharacter;

cSpecCharacter* heroine() {
    const sSpec* spec = sSpec::get();
    return spec ? spec->getCharacter() : nullptr;
}

float timerFrames() {
    Vx::sTimer* timer = Vx::sTimer::get();
    return timer ? timer->getDeltaTime() : 1.0f;
}

bool playerMayNotDie() {
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    return action && (action->mScene.mSceneFlags & kSceneNoPlayerDeath);
}

// The lock that guards HP and pending changes of the status's lives; a life without a
// status has no other thread to fear.
std::unique_lock<std::mutex> lockLives(cChrStatus* status) {
    return status ? std::unique_lock<std::mutex>(status->mLock) : std::unique_lock<std::mutex>();
}

}  // namespace

iChrLife::iChrLife(cChrStatus* owner) : mpOwner(owner) {}

tCharacter* iChrLife::getCharacter() const {
    return mpOwner ? mpOwner->mpOwner : nullptr;
}

Vx::Matrix iChrLife::getMatrix() const {
    const tCharacter* character = getCharacter();
    return character ? character->mMatrix : Vx::Matrix();
}

void iChrLife::updatePosition(tCharacter& character) {
    mPosition = character.mCenter;
}

iChrLife& iChrLife::getHpOwner() {
    return (mFlags & FLAG_SHARED) && mpOwner && this != &mpOwner->mMain ? mpOwner->mMain : *this;
}

const iChrLife& iChrLife::getHpOwner() const {
    return (mFlags & FLAG_SHARED) && mpOwner && this != &mpOwner->mMain ? mpOwner->mMain : *this;
}

void iChrLife::initialize() {
    const tCharacter* character = getCharacter();
    cSpecCharacter* player = character && character->isPlayer() ? heroine() : nullptr;
    if (player) {
        mpHp = &player->mHp;
        mpHpMax = nullptr;
        mHpMaxFunc = [player] { return player->calcHpMax(); };
        mFlags &= ~FLAG_OWNS_STORAGE;
    } else {
        // A player without a parameter record keeps storage of her own.
        mHp = 100.0f;
        mHpMax = 100;
        mpHp = &mHp;
        mpHpMax = &mHpMax;
        mHpMaxFunc = [this] { return mpHpMax ? *mpHpMax : 0u; };
        mFlags |= FLAG_OWNS_STORAGE;
    }
    reset();
}

void iChrLife::reset() {
    mFlags = (mFlags & FLAG_OWNS_STORAGE) | FLAG_TAKES_HITS | FLAG_TAKES_HITS_2 | FLAG_SCRIPT_7;
    mPending = 0.0f;
    mGaugeHp = 0.0f;
    mGaugeWait = 0.0f;
    mPosition = Vx::Vec3();
    mKohaku = 0;
    mDamageRate = 1.0f;
    if (mFlags & FLAG_OWNS_STORAGE) {
        const float max = mpHpMax ? static_cast<float>(*mpHpMax) : 0.0f;
        if (mpHp) *mpHp = max;
        mHpCap = max;
    } else {
        mHpCap = mpHp ? *mpHp : 0.0f;
    }
}

uint32_t iChrLife::getHpMax() const {
    const iChrLife& life = getHpOwner();
    if (life.mHpMaxFunc) return life.mHpMaxFunc();
    return life.mpHpMax ? *life.mpHpMax : 0u;
}

float iChrLife::getHp() const {
    const iChrLife& life = getHpOwner();
    return life.mpHp ? *life.mpHp : 0.0f;
}

float iChrLife::getHpRate() const {
    const uint32_t max = getHpMax();
    if (max == 0) return 0.0f;
    const float rate = getHp() / static_cast<float>(max);
    return rate > kFullRate ? 1.0f : rate;
}

void iChrLife::setHp(float value) {
    if (std::isnan(value)) {
        VX_WARNING("iChrLife::setHp: HP that is not a number is refused");
        return;
    }
    const auto lock = lockLives(mpOwner);
    setHpLocked(value);
}

void iChrLife::setHpLocked(float value) {
    iChrLife& life = getHpOwner();
    if (!life.mpHp) return;
    const bool recoverable = mpOwner && mpOwner->mRegenMode != 0;
    const float cap = recoverable ? life.mHpCap : static_cast<float>(getHpMax());
    *life.mpHp = value < 0.0f ? 0.0f : std::min(value, cap);
}

void iChrLife::setHpRate(float rate) {
    if (std::isnan(rate)) {
        VX_WARNING("iChrLife::setHpRate: a rate that is not a number is refused");
        return;
    }
    setHp(static_cast<float>(getHpMax()) * rate);
}

void iChrLife::addHp(float delta) {
    if (!std::isfinite(delta)) {
        VX_WARNING("iChrLife::addHp: an HP change that is not a finite number is refused");
        return;
    }
    const auto lock = lockLives(mpOwner);
    getHpOwner().mPending += delta;
}

void iChrLife::setHpCap(float value) {
    if (std::isnan(value)) return;
    mHpCap = value < 0.0f ? 0.0f : std::min(value, static_cast<float>(getHpMax()));
}

void iChrLife::revive() {
    const float max = mHpMaxFunc ? static_cast<float>(mHpMaxFunc()) : 0.0f;
    if (mpHp) *mpHp = max;
    mHpCap = max;
    mFlags &= ~FLAG_DEAD;
    applyToParts();
}

namespace {

// Every volume of both lists bound to the life (null binds the main life) whose shape is
// enabled.
template <class Fn>
void forEachVolumeOf(const iChrLife& life, Fn&& fn) {
    tCharacter* character = life.getCharacter();
    if (!character) return;
    const iChrLife* main = life.mpOwner ? &life.mpOwner->mMain : nullptr;
    const auto visit = [&](iChrCollision* volume) {
        if (!volume) return;
        const iChrLife* owner = volume->mpLife ? volume->mpLife : main;
        if (owner != &life || !volume->getShape().mbEnabled) return;
        fn(*volume);
    };
    for (const auto& volume : character->mHitList) visit(volume.get());
    for (const CHR_FIELD_VOLUME_T& body : character->mFieldVolumes) visit(body.mpVolume.get());
}

}  // namespace

void iChrLife::applyToParts() {
    forEachVolumeOf(*this, [](iChrCollision& volume) { volume.getShape().mbActive = true; });
}

void iChrLife::withdrawFromParts() {
    forEachVolumeOf(*this, [](iChrCollision& volume) { volume.getShape().mbActive = false; });
}

namespace {

// The ability unions and buffs 0 and 1 (both summed) over the enabled containers.
struct ABILITY_FOLD_T {
    uint32_t mFlagsA = 0;
    uint32_t mFlagsB = 0;
    float mBuff0 = 0.0f;
    float mBuff1 = 0.0f;
};

// Buffs 0 and 1 of a container added to the sums so far, one by one. Out of line: most
// containers have no buffs, and the call would cost the frame's walk its registers.
[[gnu::noinline]] ABILITY_FOLD_T addBuffs(const cChrAbilityContents& contents, ABILITY_FOLD_T fold) {
    for (const auto& buff : contents.mBuffs) {
        if (buff->mId == 0)
            fold.mBuff0 += buff->getFloat();
        else if (buff->mId == 1)
            fold.mBuff1 += buff->getFloat();
    }
    return fold;
}

// One walk over the containers, in the order getFlagsA, getFlagsB and getBuffValue fold them.
inline ABILITY_FOLD_T foldAbility(const cChrAbility& ability) {
    static_assert(kBuffIds[0].mCombine == CHR_BUFF_ID_T::COMBINE_ADD &&
                  kBuffIds[1].mCombine == CHR_BUFF_ID_T::COMBINE_ADD);
    ABILITY_FOLD_T fold;
    const auto add = [&fold](const cChrAbilityContents& contents) {
        if (!contents.mEnabled) return;
        fold.mFlagsA |= contents.mFlagsA;
        fold.mFlagsB |= contents.mFlagsB;
        if (!contents.mBuffs.empty()) fold = addBuffs(contents, fold);
    };
    add(ability.mBase);
    for (const auto& contents : ability.mNamed) add(*contents);
    return fold;
}

// LifeRecover without damage this frame.
inline bool fillsThisFrame(uint32_t abilityB, uint32_t act, uint32_t state, float buff1) {
    return (abilityB & cChrAbility::FLAG_B_LIFE_RECOVER) && !(act & C::ACT_FLAG_DAMAGE) &&
           !(state & (C::STATE_FLAG_DAMAGE | C::STATE_FLAG_COMBO)) && buff1 > -kEpsilon;
}

}  // namespace

LIFE_STEP_T LIFE_STEP_T::read(const tCharacter& character) {
    LIFE_STEP_T step;
    step.mDelta = character.getFrameDelta();
    step.mFrames = timerFrames();
    step.mChrFlags = character.getFlagWord(0);
    step.mActFlags = character.getFlagWord(1);
    step.mStateFlags = character.getFlagWord(2);
    const ABILITY_FOLD_T ability = foldAbility(*character.mAbility);
    step.mAbilityA = ability.mFlagsA;
    step.mAbilityB = ability.mFlagsB;
    step.mBuff0 = ability.mBuff0;
    step.mBuff1 = ability.mBuff1;
    step.mSinceHitTaken = character.mDamage->mSinceHitTaken;
    step.mCenter = character.mCenter;
    step.mHasHitVolumes = !character.mHitList.empty();
    step.mPlayer = character.isPlayer();
    step.mFill = fillsThisFrame(step.mAbilityB, step.mActFlags, step.mStateFlags, step.mBuff1);
    return step;
}

void iChrLife::update(tCharacter& character, bool fill) {
    LIFE_STEP_T step = LIFE_STEP_T::read(character);
    step.mFill = fill;
    update(character, step);
}

namespace {

// The mean of the part's enabled, active hit volumes; the centre without any. Inline so the
// status's step places its parts without a call.
inline void placePart(cChrLifeParts& part, const tCharacter& character, Vx::Vec3 center,
                      bool hasVolumes) {
    if (!hasVolumes) {
        part.mPosition = center;
        return;
    }
    Vx::Vec3 sum;
    uint8_t count = 0;
    for (const auto& volume : character.mHitList) {
        if (!volume || volume->mpLife != &part || !volume->isEnabled() || !volume->getShape().mbActive)
            continue;
        sum += volume->mWorldPosition;
        ++count;
    }
    part.mPosition = count == 0 ? center : sum * (1.0f / static_cast<float>(count));
}

using chr_life_step::kHeldActs;
using chr_life_step::kHurtActs;

// What the status's regeneration gives this frame: the same for every life of one status.
struct REGEN_T {
    // Recoverable mode: HP is capped by mHpCap, which the fill raises.
    bool mRecoverable = false;
    bool mDue = false;
    float mAmount = 0.0f;
};

REGEN_T readRegen(const cChrStatus* owner, uint32_t act, float sinceHitTaken, float delta) {
    REGEN_T regen;
    regen.mRecoverable = owner && owner->mRegenMode != 0;
    regen.mDue = !(act & kHeldActs) && regen.mRecoverable && sinceHitTaken > owner->mRegenDelay;
    if (regen.mDue) regen.mAmount = delta * owner->mRegenRate;
    return regen;
}

REGEN_T readRegen(const cChrStatus* owner, const LIFE_STEP_T& step) {
    return readRegen(owner, step.mActFlags, step.mSinceHitTaken, step.mDelta);
}

// The player's heal enchantments and the revive enchantment on a pending change.
float applyPlayerEnchantments(iChrLife& life, tCharacter& character, float pending, float hp) {
    cSpecCharacter* record = heroine();
    if (!record) return pending;
    if (pending >= kEpsilon) {
        pending *= 1.0f + static_cast<float>(record->getEnchantLevel(kHealPlusEnchant)) / 100.0f;
        if (record->getEnchantLevel(kNoHealEnchant) > 0) pending = 0.0f;
    }
    const int32_t revive = record->getEnchantLevel(kReviveEnchant);
    cChrStatus* const owner = life.mpOwner;
    if (owner && owner->mReviveUsed == 0 && revive > 0 && hp + pending < kEpsilon) {
        pending = static_cast<float>(life.getHpMax()) * static_cast<float>(revive) * 0.01f - hp;
        owner->mReviveUsed = 1;
        character.mActionRequest.mKind = 3;
        character.mActionRequest.mAction = kReviveAction;
        character.mInvincibleTime = kReviveInvincibleTime;
        const float height = character.mHeight;
        character.updateAttachedFx(kReviveEffect, "", Vx::Vec3(0.0f, height * 0.5f, 0.0f), 0);
        if (::sAudio* audio = ::sAudio::get()) {
            if (Vx::cAudioChannel* channel = audio->play(0, kReviveSound)) {
                channel->setAttachment(Vx::cAttachment(character.mCenter), kReviveSoundDistance,
                                       1.17549435e-38f, 0);
            }
        }
        if (iGame* game = iGame::get())
            game->mTime.requestHitStop(kReviveHitStopFrames, 0.0f, nullptr, &character);
    }
    return pending;
}

// One life's step. With kExact, Life is the life's own class (the status's main life, held by
// value, and the parts it makes), so its overrides are called without dispatch. The pending
// change and the HP are carried in locals: nothing the step calls before the HP write reads
// or writes either of this life's.
template <class Life, bool kExact>
void stepLife(Life& life, tCharacter& character, const LIFE_STEP_T& step, const REGEN_T& regen) {
    const float pendingAtStart = life.mPending;
    float pending = pendingAtStart;
    const uint32_t act = step.mActFlags;
    const uint32_t abilityB = step.mAbilityB;
    const bool shared = (life.mFlags & iChrLife::FLAG_SHARED) != 0;
    // The HP storage (the main life's for a shared part) is bound at setup, never by a step.
    float* const hpSlot = life.getHpOwner().mpHp;
    const float hp = hpSlot ? *hpSlot : 0.0f;
    bool isParts;
    if constexpr (kExact)
        isParts = life.Life::isParts();
    else
        isParts = life.isParts();

    // Regeneration and fill.
    if (!life.isDead() && !(abilityB & cChrAbility::FLAG_B_RECOVER_NG)) {
        if (hp + pending >= kEpsilon) {
            const float delta = step.mDelta;
            float e = 0.0f;
            if (!isParts) e = delta * step.mBuff1;
            if (!(act & kHurtActs)) {
                if (!isParts) e += delta * step.mBuff0;
                if (regen.mDue) e += regen.mAmount;
            }
            // A living life is never left between 0 and 1 HP.
            const float round = 1.0f - (hp + pending);
            if (round > e && !(step.mAbilityA & cChrAbilityContents::FLAG_NO_HP_ROUND)) e = round;
            pending += e;
        }
        if (step.mFill) {
            const float t = static_cast<float>(life.getHpMax()) / kFillFrames * step.mFrames;
            if (regen.mRecoverable) life.setHpCap(life.mHpCap + t);
            pending += t;
        }
    }

    // The delayed gauge.
    if (!shared) {
        uint32_t flags = life.mFlags & ~iChrLife::FLAG_GAUGE_SET;
        if ((step.mStateFlags & C::STATE_FLAG_DAMAGE) || pendingAtStart >= kEpsilon) {
            if (pendingAtStart >= kEpsilon)
                life.mGaugeHp = life.mGaugeHp >= kEpsilon ? std::min(life.mGaugeHp, hp) : hp;
            else
                life.mGaugeHp = std::max(life.mGaugeHp, hp);
            life.mGaugeWait = 0.0f;
            flags |= iChrLife::FLAG_GAUGE_SET;
        } else if (life.mGaugeHp >= kEpsilon && !((act & C::ACT_FLAG_DAMAGE) && !(act & C::ACT_FLAG_DOWN))) {
            const float frames = step.mFrames;
            life.mGaugeWait += frames;
            const bool waits = step.mPlayer || (abilityB & cChrAbility::FLAG_B_SP_ARMOR);
            if (!waits || life.mGaugeWait >= kGaugeWait) {
                life.mGaugeHp += (hp - life.mGaugeHp) * frames * kGaugeFollow;
                if (std::fabs(life.mGaugeHp - hp) < 1.0f) life.mGaugeHp = 0.0f;
            }
        }
        life.mFlags = flags;
    }

    if (!(step.mChrFlags & C::CHR_FLAG_DEAD) && !shared && std::fabs(pending) >= kEpsilon) {
        if (step.mPlayer) pending = applyPlayerEnchantments(life, character, pending, hp);
        life.mPending = pending;
        // The cap keeps HP at 0 or above, so one write is enough.
        life.setHp(hp + pending);
        if ((hpSlot ? *hpSlot : 0.0f) < kEpsilon) {
            const bool survives =
                (step.mPlayer && playerMayNotDie()) || (abilityB & cChrAbility::FLAG_B_LIFE_REMAIN) ||
                ((abilityB & cChrAbility::FLAG_B_UNDEAD) && life.mpOwner && life.mpOwner->mDeathAllowed == 0);
            if (survives) {
                if (regen.mRecoverable) life.setHpCap(1.0f);
                life.setHp(1.0f);
            } else {
                if constexpr (kExact)
                    life.Life::onDeath(character);
                else
                    life.onDeath(character);
                life.mFlags |= iChrLife::FLAG_KILLED;
            }
        }
    } else {
        life.mPending = pending;
    }

    if constexpr (kExact)
        life.Life::afterUpdate();
    else
        life.afterUpdate();
    life.mPending = 0.0f;
    if (!life.isDead()) {
        if constexpr (kExact && std::is_same_v<Life, cChrLifeParts>)
            placePart(life, character, step.mCenter, step.mHasHitVolumes);
        else if constexpr (kExact)
            life.mPosition = step.mCenter;
        else
            life.updatePosition(character);
    }
}

}  // namespace

void iChrLife::update(tCharacter& character, const LIFE_STEP_T& step) {
    stepLife<iChrLife, false>(*this, character, step, readRegen(mpOwner, step));
}

namespace {

chr_life_step::QUIET_T readQuiet(uint32_t abilityA, uint32_t abilityB, float buff0, float buff1, uint32_t act,
                                 float delta, const REGEN_T& regen) {
    chr_life_step::QUIET_T quiet;
    if (abilityB & cChrAbility::FLAG_B_RECOVER_NG) {
        quiet.mRoundTo = -std::numeric_limits<float>::infinity();
        return quiet;
    }
    if (abilityA & cChrAbilityContents::FLAG_NO_HP_ROUND) quiet.mRoundTo = -std::numeric_limits<float>::infinity();
    float main = delta * buff1;
    float part = 0.0f;
    if (!(act & kHurtActs)) {
        main += delta * buff0;
        if (regen.mDue) {
            main += regen.mAmount;
            part += regen.mAmount;
        }
    }
    quiet.mGainMain = main;
    quiet.mGainPart = part;
    return quiet;
}

// The full step of one of the status's lives, out of line: the quiet step serves most frames,
// and the full one inlined beside it would crowd the caller's registers.
template <class Life>
[[gnu::noinline]] void stepLifeFully(Life& life, tCharacter& character, const LIFE_STEP_T& step,
                                    const REGEN_T& regen) {
    stepLife<Life, true>(life, character, step, regen);
}

// The quiet step of a life in the general walk; false (nothing written) when it does not
// qualify.
template <class Life>
bool stepQuietly(Life& life, const tCharacter& character, const chr_life_step::QUIET_T& quiet,
                 const LIFE_STEP_T& step) {
    constexpr bool kParts = std::is_same_v<Life, cChrLifeParts>;
    if (!chr_life_step::isQuietLife<kParts>(life, quiet)) return false;
    chr_life_step::settleQuietLife(life);
    if constexpr (kParts)
        placePart(life, character, step.mCenter, step.mHasHitVolumes);
    else
        life.mPosition = step.mCenter;
    return true;
}

}  // namespace

// The caller has stepped the lives before first by the quiet step, which writes nothing the
// frame's read reads, so the frame read here is the one read before them; and a full step
// follows at once, so the timer and the player test are read before the first full step.
[[gnu::noinline]] void stepStatusLivesFrom(cChrStatus& status, tCharacter& character, size_t first,
                                          STATUS_FRAME_T& frame) {
    const LIFE_STEP_T step = LIFE_STEP_T::read(character);
    // The status's own lives all answer to it.
    const REGEN_T regen = readRegen(&status, step);
    const chr_life_step::QUIET_T quiet = readQuiet(step.mAbilityA, step.mAbilityB, step.mBuff0, step.mBuff1,
                                                   step.mActFlags, step.mDelta, regen);
    const bool mayBeQuiet =
        !step.mFill && !(step.mStateFlags & C::STATE_FLAG_DAMAGE) && quiet.gainsAreNotNegative();
    iChrLife* const* const lives = status.mLives.data();
    const size_t count = status.mLives.size();
    for (size_t i = first; i < count; ++i) {
        auto& part = static_cast<cChrLifeParts&>(*lives[i]);
        if (!(mayBeQuiet && stepQuietly(part, character, quiet, step))) stepLifeFully(part, character, step, regen);
    }
    if (!(mayBeQuiet && stepQuietly(status.mMain, character, quiet, step)))
        stepLifeFully(status.mMain, character, step, regen);
    frame.mDelta = step.mDelta;
    frame.mFrames = step.mFrames;
    frame.mFill = step.mFill;
}

void iChrLife::dieAtZero() {
    mFlags |= FLAG_DEAD;
    iChrLife& life = getHpOwner();
    if (life.mpHp) *life.mpHp = 0.0f;
}

void cChrLifeCore::onDeath(tCharacter& character) {
    dieAtZero();
    if (!character.isPlayer()) character.dropDefeatRewards();
    character.setFlag(0, C::CHR_FLAG_DEAD);
}

void cChrLifeParts::onDeath(tCharacter& character) {
    dieAtZero();
    const int32_t index = mpOwner ? mpOwner->findLifeIndex(this) : -1;
    character.sendScriptMessage(1, 3, {character.getId(), index < 0 ? 255u : static_cast<uint32_t>(index)});
    withdrawFromParts();
    if (mpOwner) mpOwner->mMain.addHp(-mBreakDamage);
}

void cChrLifeParts::afterUpdate() {
    if (!mpOwner) return;
    if (mFlags & FLAG_SHARED) {
        // A shared part's changes went to the main life already; what is left here is its own.
        if (std::fabs(mPending) >= kEpsilon) mpOwner->mMain.addHp(mPending);
    } else if (std::fabs(mTransferRate) >= kEpsilon) {
        mpOwner->mMain.addHp(mTransferRate * mPending);
    }
}

void cChrLifeParts::updatePosition(tCharacter& character) {
    placePart(*this, character, character.mCenter, true);
}
