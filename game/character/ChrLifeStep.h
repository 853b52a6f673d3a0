#pragma once
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrStatus.h"
#include "character/iChrLife.h"
#include "character/tCharacter.h"
#include "math/Vector.h"

// What every life of a character reads of it in one frame's step. The status reads it once a
// frame for all its lives: the ability union and the buffs fold over every named container.
struct LIFE_STEP_T {
    float mDelta = 1.0f;
    // The timer's frames (1 without a timer).
    float mFrames = 1.0f;
    // Flag words 0 (character), 1 (action) and 2 (state).
    uint32_t mChrFlags = 0;
    uint32_t mActFlags = 0;
    uint32_t mStateFlags = 0;
    uint32_t mAbilityA = 0;
    uint32_t mAbilityB = 0;
    // Buffs 0 and 1 (regeneration rates the main life adds).
    float mBuff0 = 0.0f;
    float mBuff1 = 0.0f;
    // Frames since the character last took a hit (regeneration waits for it).
    float mSinceHitTaken = 0.0f;
    // The character's centre, where a life without volumes of its own sits.
    Vx::Vec3 mCenter;
    bool mPlayer = false;
    // LifeRecover without damage this frame.
    bool mFill = false;
    // The character has hit volumes (a part sits at the mean of its own).
    bool mHasHitVolumes = false;

    static LIFE_STEP_T read(const tCharacter& character);
};

// What the status's own steps after its lives read of the frame.
struct STATUS_FRAME_T {
    float mDelta = 1.0f;
    // The timer's frames, read only when some life needed more than the quiet step (always
    // so with mFill); 1 otherwise.
    float mFrames = 1.0f;
    bool mFill = false;
};

// The general walk: the lives from the part at index first on (the main life alone when first
// is past the parts), each by the quiet step when it qualifies and in full otherwise, on one
// read of the frame. The lives before first have had the quiet step, which writes nothing the
// frame's read reads. Fills in frame.
void stepStatusLivesFrom(cChrStatus& status, tCharacter& character, size_t first, STATUS_FRAME_T& frame);

namespace chr_life_step {

inline constexpr float kEpsilon = 1e-5f;
inline constexpr uint32_t kHurtActs =
    tCharacter::ACT_FLAG_GUARD | tCharacter::ACT_FLAG_DAMAGE | tCharacter::ACT_FLAG_DOWN;
inline constexpr uint32_t kHeldActs = kHurtActs | tCharacter::ACT_FLAG_THROW | tCharacter::ACT_FLAG_TDOWN;

// What the quiet step of a life needs of the frame, the same for every life of one status.
struct QUIET_T {
    // 1 while the HP rounding applies; else minus infinity, so that the rounding never wins.
    // RecoverNg (no regeneration at all) is minus infinity with gains of 0: the pending change
    // then stays as it is, as the full step leaves it.
    float mRoundTo = 1.0f;
    // What regeneration gives the main life and a part, summed in the full step's order. The
    // quiet step takes neither below 0 (see isQuietLife).
    float mGainMain = 0.0f;
    float mGainPart = 0.0f;

    bool gainsAreNotNegative() const { return mGainMain >= 0.0f && mGainPart >= 0.0f; }
};

// Whether a life's frame changes nothing but its position: a living life of its own HP with no
// change pending from the frame (damage only: a heal starts the gauge), no delayed gauge, no
// share for the main life, and a regeneration that leaves nothing to apply. The frame must
// bring no fill and no damage state, and gains of 0 or more (gainsAreNotNegative). Reads only
// the life's first line and its HP; writes nothing. Any gauge or share that is not a plain
// zero, and a life at less than kEpsilon HP, go to the full step, which then decides exactly.
//
// A heal pending from the frame needs no test of its own: the regeneration adds 0 or more to
// it, so that the change is then at least kEpsilon and the life is not quiet.
template <bool kParts>
[[gnu::always_inline]] inline bool isQuietLife(const iChrLife& life, const QUIET_T& quiet) {
    uint32_t blockers = (life.mFlags & (iChrLife::FLAG_DEAD | iChrLife::FLAG_SHARED)) |
                        std::bit_cast<uint32_t>(life.mGaugeHp);
    if constexpr (kParts) blockers |= std::bit_cast<uint32_t>(life.mTransferRate) << 1;
    const float* const hpSlot = life.mpHp;
    if (blockers != 0 || !hpSlot) return false;
    const float start = life.mPending;
    const float level = *hpSlot + start;
    if (!(level >= kEpsilon)) return false;
    // A living life is never left between 0 and 1 HP.
    const float round = quiet.mRoundTo - level;
    const float gain = kParts ? quiet.mGainPart : quiet.mGainMain;
    const float pending = start + (round > gain ? round : gain);
    return std::fabs(pending) < kEpsilon;
}

// What the full step writes of a quiet life, but its position.
[[gnu::always_inline]] inline void settleQuietLife(iChrLife& life) {
    life.mFlags &= ~iChrLife::FLAG_GAUGE_SET;
    life.mPending = 0.0f;
}

}  // namespace chr_life_step

// Steps the status's lives by the quiet step as long as they take it: the parts in creation
// order, then the main life (a part's death charges the main life before it steps). Answers 0
// when every life took it (delta is then the frame's delta), else the index of the life the
// general walk goes on from (the number of lives for the main life).
//
// Most frames of most characters change no life but its position: the quiet step serves them
// when the frame brings no fill and no damage state. This reads what the quiet step needs and
// takes it while it can, inline in the status's update and with no call in the way; the first
// life it does not serve hands the rest over to the general walk, as do buffs (their values are
// calls), LifeRecover (it may fill), parts among hit volumes (placed at the mean of their own)
// and a regeneration below 0.
[[gnu::always_inline]] inline size_t stepStatusLivesQuietly(cChrStatus& status, tCharacter& character,
                                                           float& delta) {
    using namespace chr_life_step;
    using C = tCharacter;
    const cChrAbility& abilities = *status.mpAbility;
    uint32_t abilityA = 0;
    uint32_t abilityB = 0;
    bool buffs = false;
    const auto fold = [&](const cChrAbilityContents& contents) {
        if (!contents.mEnabled) return;
        abilityA |= contents.mFlagsA;
        abilityB |= contents.mFlagsB;
        buffs |= !contents.mBuffs.empty();
    };
    fold(abilities.mBase);
    for (const auto& contents : abilities.mNamed) fold(*contents);
    const uint32_t act = character.getFlagWord(1);
    const uint32_t state = character.getFlagWord(2);
    // The lives list holds the main life and then the parts in creation order (getParts
    // appends to both lists and makes the first parts in the slots, clearParts cuts both), so
    // while every part fits the slots, part j is slot j and the walk needs no list.
    const size_t count = status.mLives.size();
    const size_t parts = count - 1;
    // The branch hints here and for regeneration favour the longest quiet frames, of
    // regenerating characters with parts; the others skip that work and lose a taken branch.
    if (buffs || (abilityB & cChrAbility::FLAG_B_LIFE_RECOVER) || (state & C::STATE_FLAG_DAMAGE) ||
        parts > cChrStatus::kInlineParts || (__builtin_expect(parts != 0, 1) && !character.mHitList.empty()))
        return 1;
    const float frameDelta = character.getFrameDelta();
    // Regeneration, the same for every life; without buffs the main life gains what a part does.
    const bool due = __builtin_expect(!(act & kHeldActs) && status.mRegenMode != 0 &&
                                          character.mDamage->mSinceHitTaken > status.mRegenDelay,
                                      1);
    const bool recover = !(abilityB & cChrAbility::FLAG_B_RECOVER_NG);
    QUIET_T quiet;
    quiet.mRoundTo = recover && !(abilityA & cChrAbilityContents::FLAG_NO_HP_ROUND)
                         ? 1.0f
                         : -std::numeric_limits<float>::infinity();
    quiet.mGainPart = recover && due ? frameDelta * status.mRegenRate : 0.0f;
    quiet.mGainMain = quiet.mGainPart;
    if (!(quiet.mGainPart >= 0.0f)) [[unlikely]]
        return 1;
    const Vx::Vec3 center = character.mCenter;
    for (size_t j = 0; j < parts; ++j) {
        cChrLifeParts& part = status.mPartSlots[j].mPart;
        if (!isQuietLife<true>(part, quiet)) return j + 1;
        settleQuietLife(part);
        part.mPosition = center;
    }
    if (!isQuietLife<false>(status.mMain, quiet)) return count;
    settleQuietLife(status.mMain);
    status.mMain.mPosition = center;
    delta = frameDelta;
    return 0;
}
