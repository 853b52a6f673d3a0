// The action update of a character: which action a frame forces on it, how its script takes
// the action over, the per-action reset, death, and the frame's timers.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/cChrDatabase.h"
#include "character/cChrTeam.h"
#include "character/sCharacter.h"
#include "character/tCharacter.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "flow/iGame.h"
#include "flow/sAction.h"
#include "items/cEnchantDatabase.h"
#include "model/cModel.h"
#include "particle/sEffect.h"
#include "quest/iRTTicket.h"
#include "script/tScriptCmd.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecEvent.h"
#include "state/sSpec.h"
#include "system/Hash.h"
#include "system/sLogger.h"
#include "village/cEventMessage.h"

namespace {

// Stands for zero wherever timers, lengths and strengths are compared. The exact value has a use
// of its own: a stiffness pinned to it by decideAction fails the "greater than" test and stops
// counting down, and also fails the "less than" test of the air recovery, so it holds without
// running out.
constexpr float kEpsilon = 1e-5f;
constexpr float kFallGravity = -0.98f;
// Three quarters of kFallGravity (0.98 * 0.75 = 0.735), so a body hit in the air drops more slowly
// than one that merely falls.
constexpr float kDamageGravity = -0.735f;
// The action numbers the update gives on its own.
enum : int32_t {
    ACTION_IDLE = 0,
    ACTION_MOVE = 2,
    ACTION_TURN = 4,
    ACTION_JUMP = 10,
    ACTION_AIR_JUMP = 11,
    ACTION_FALL = 12,
    ACTION_LAND = 13,
    ACTION_LEDGE = 14,
    ACTION_GUARD = 21,
    ACTION_AIR_GUARD = 22,
    ACTION_DAMAGE_LIMIT = 26,
    ACTION_AIR_RECOVER = 30,
    ACTION_FLINCH = 40,
    ACTION_SIT_FLINCH = 43,
    ACTION_FLOAT = 45,
    ACTION_DEAD = 51,
    // Actions from this number up are played by the throw script taken from the partner's
    // database, and lower ones by the character's own script. updateAnmThrow loads that script and
    // applyActionRequest keeps the two apart.
    ACTION_BORROWED = 300,
};
// Action bits that say the character is busy: anything but standing, sitting, floating,
// stepping, moving, moving back and re-entry.
constexpr uint32_t kIdleActBits = tCharacter::ACT_FLAG_STAND | tCharacter::ACT_FLAG_SIT |
                                  tCharacter::ACT_FLAG_FLOAT | tCharacter::ACT_FLAG_STEP |
                                  tCharacter::ACT_FLAG_MOVE | tCharacter::ACT_FLAG_BACK_MOVE |
                                  tCharacter::ACT_FLAG_REENTER;
// The six action buttons of the input.
constexpr uint32_t kActionButtons = 0xFC0u;
// Bit 9 lies inside kActionButtons (bits 6 to 11), so a jump press also counts as the recent press
// that air recovery mode 1 asks for.
constexpr uint32_t kJumpButton = 1u << 9;
constexpr uint32_t kDownButton = 1u << 3;
// The heroine's enchantment that keeps her attacks armoured.
constexpr uint32_t kArmorEnchant = 0x69548E26u;
constexpr const char* kDeadFinishEffect = "Effect/Common/Character/DeadFinish.eft";
// An input table entry.
constexpr size_t kInputEntrySize = 24;
constexpr uint16_t kInputTableEnd = 0xFFFF;
// A press held this long or longer is no tap for a release entry.
constexpr float kTapFrames = 16.0f;
constexpr uint8_t kInputFlagExact = 1u << 1;
// Word controls of sAction that suspend command and move selection.
constexpr uint32_t kNoCommandControl = 1u << 3;
constexpr uint32_t kNoMoveControl = 1u << 2;

// Copies the bytes instead of casting the pointer, since the table is a plain byte array that
// promises no alignment. The value is read in the byte order of the machine.
uint16_t readU16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
uint32_t readU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Without a running sAction the answer is 0, so neither command nor move selection is suspended.
// The dynamic_cast accepts a null game and then gives null.
uint32_t controlFlags() {
    const auto* action = dynamic_cast<const sAction*>(iGame::get());
    return action ? action->mScene.mSceneFlags : 0u;
}

// Tells whether characters may move in z. When it is false, or no game exists, the callers flatten
// their results: the catch point and the probe direction get z = 0, and a turn needs a clear
// sideways push.
bool freeDepth() {
    const iGame* game = iGame::get();
    return game && game->mMoveMode != 0;
}

tBg* currentStage() {
    const sBg* stages = sBg::get();
    return stages ? stages->getCurrentTask() : nullptr;
}

// The special attack's first rule (tryAccept kind 0) without the call when none waits.
bool spatkWaiting(cChrCmdSpatk& spatk) {
    // Not a pure query: with an owner but no action waiting, mStep still goes back to 0. Call it
    // before any tryAccept of another kind, as all the callers here do.
    if (spatk.mpOwner && spatk.mAction < 0) {
        spatk.mStep = 0;
        return false;
    }
    return spatk.tryAccept(0);
}

// The input table ran to the end of its memory without an end marker: warned once per table.
[[gnu::noinline]] void warnCutInputTable(tCharacter& c) {
    // Remembers the table by its address, and just the last one warned about. A character that
    // switches between two cut tables is warned about again at each switch.
    if (c.mInputTableWarned == c.mInputTable) return;
    VX_WARNING("tCharacter::matchInputTable: The input table has no end before its memory ends (%s)",
               c.mName.c_str());
    c.mInputTableWarned = c.mInputTable;
}

// What an input table walk finds: the last entry that matched (kNoMatch for none) and whether
// the table ends with its marker inside its memory.
constexpr int32_t kNoMatch = INT32_MIN;
struct INPUT_MATCH_T {
    // The defaults describe "nothing matched, marker found", which is why the walks can return a
    // fresh or untouched value as soon as they meet the marker. kNoMatch differs from -1 because
    // an entry may itself carry -1 as its action.
    int32_t mAction = kNoMatch;
    bool mbKind5 = false;
    bool mbEnded = true;
};
enum class InputWalk : uint8_t { END, KIND5, ALL };

// One walk over an input table, written out per kind of walk: every character walks its table
// each frame.
struct InputTableWalker {
    const cChrInput& mInput;
    uint32_t mAct;
    const uint8_t* mBegin;
    const uint8_t* mEnd;

    // The whole entries that lie in the table's memory; without a known end the table is
    // trusted to end itself.
    size_t count() const { return mEnd ? static_cast<size_t>(mEnd - mBegin) / kInputEntrySize : SIZE_MAX; }
    // Past the whole entries follows the end marker, or the table is cut short.
    bool endsAt(const uint8_t* p) const {
        // The marker needs two readable bytes. A table of 50 bytes holds 50 / 24 = 2 whole entries
        // and leaves bytes 48 and 49 for the marker; one of 49 bytes leaves a single byte and
        // counts as cut short.
        return !mEnd || (static_cast<size_t>(mEnd - p) >= 2 && readU16(p) == kInputTableEnd);
    }

    INPUT_MATCH_T findEnd() const {
        const uint8_t* p = mBegin;
        size_t n = count();
        // Reading four entries ahead is allowed just with a known end. Without one, the marker may
        // sit in the first of the four and the other reads would go past the table, so that case
        // is left to the single steps below.
        if (mEnd) {
            // Four entries a step, all of them inside the memory: only whether the marker
            // comes matters, not where.
            for (; n >= 4; n -= 4, p += 4 * kInputEntrySize) {
                // The single | reads all four kinds and branches once per step. With 10 entries
                // this loop takes two steps and leaves 2 entries to the loop below.
                if ((readU16(p) == kInputTableEnd) | (readU16(p + kInputEntrySize) == kInputTableEnd) |
                    (readU16(p + 2 * kInputEntrySize) == kInputTableEnd) |
                    (readU16(p + 3 * kInputEntrySize) == kInputTableEnd))
                    return {};
            }
        }
        // Without a known end the count is SIZE_MAX, so in practice the marker is what stops this
        // loop.
        for (; n != 0; --n, p += kInputEntrySize) {
            if (readU16(p) == kInputTableEnd) return {};
        }
        INPUT_MATCH_T match;
        match.mbEnded = endsAt(p);
        return match;
    }

    // Reads each 24-byte entry as kind at 0, flags at 2, direction at 4, buttons at 8, required
    // action bits at 12, forbidden ones at 16 and the action at 20. A match does not stop the
    // walk: a later match replaces an earlier one, so the order of the entries is their priority,
    // lowest first.
    template <bool kOnlyKind5>
    INPUT_MATCH_T walk() const {
        // The input words by entry kind, read once for the walk; kinds past 6 read none.
        const uint32_t words[7] = {mInput.mButtons, mInput.mTrigger, mInput.mRelease, mInput.mRecent,
                                   mInput.mRepeat,  mInput.mRecent,  mInput.mRapid};
        INPUT_MATCH_T match;
        const uint8_t* p = mBegin;
        for (size_t n = count(); n != 0; --n, p += kInputEntrySize) {
            const uint16_t kind = readU16(p);
            uint32_t word;
            if (kOnlyKind5) {
                // The marker is itself a kind other than 5, so it has to be tested here before the
                // entry is skipped, or the walk would run past the end of the table.
                if (kind != 5) {
                    if (kind == kInputTableEnd) return match;
                    continue;
                }
                word = words[5];
            } else if (kind <= 6) {
                word = words[kind];
            } else {
                if (kind == kInputTableEnd) return match;
                // A kind above 6 sees no pressed buttons, so it can match just when it asks for
                // none.
                word = 0;
            }
            // The filters below have no effect of their own; the cheapest go first.
            const uint32_t buttons = readU32(p + 8);
            // All the entry's buttons must be in the word: for 0x240 a word of 0x200 is not
            // enough. An entry with no buttons passes this test for any word and is decided by the
            // filters in passes.
            if ((word & buttons) != buttons) continue;
            if (!passes(p, kind, word)) continue;
            // The sign matters: 0xFFFF becomes -1, which selectCommandAction takes as no action.
            // Such an entry late in the table therefore cancels a match made before it.
            match.mAction = static_cast<int16_t>(readU16(p + 20));
            match.mbKind5 = kind == 5;
        }
        match.mbEnded = endsAt(p);
        return match;
    }

    // The entry's remaining filters: direction, tap length and action bits.
    bool passes(const uint8_t* p, uint16_t kind, uint32_t word) const {
        const uint32_t direction = readU32(p + 4);
        // A direction of 0 accepts any stick position. Otherwise one shared bit is enough, unless
        // the exact flag asks for the same set: an entry for 0x3 passes with 0x1 held, but not
        // when it is exact.
        if (direction != 0) {
            const uint16_t flags = readU16(p + 2);
            const uint32_t current = mInput.mButtons;
            if ((flags & kInputFlagExact) ? (current & cChrInput::kDirectionBits) != direction
                                          : !(current & direction))
                return false;
        }
        // The release word can hold several buttons, but the hold time is checked for the lowest
        // one alone: 0x240 tests bit 6. A hold of 15.9 frames passes and one of 16 does not. The
        // bound on the bit keeps the index inside the hold times.
        if (kind == 2 && word != 0) {
            const uint32_t bit = static_cast<uint32_t>(std::countr_zero(word));
            if (bit < cChrInput::kBitCount && mInput.mHoldTimeOld[bit] >= kTapFrames) return false;
        }
        // The two masks work alike: one required bit is enough to pass, one forbidden bit is
        // enough to refuse, and a mask of 0 switches its test off.
        const uint32_t required = readU32(p + 12);
        const uint32_t forbidden = readU32(p + 16);
        if (required != 0 && !(mAct & required)) return false;
        if (forbidden != 0 && (mAct & forbidden)) return false;
        return true;
    }
};

// Reinterprets the bits and does not convert the number: the commands keep the two axis values of
// their input as raw words, and 0x3F800000 has to come out as 1.0, not as 1065353216.0.
float asFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof(f));
    return f;
}

}  // namespace

uint8_t tCharacter::getActionClass(int32_t action) {
    // The first class covers two separate ranges with the other two lying between them: 100 and
    // 200 give 16, 150 gives 32, 175 gives 48. Numbers outside, such as 51 or 240, give 0.
    // beginAction stores the result for the new action.
    if ((action >= 90 && action <= 119) || (action >= 180 && action <= 239)) return 16;
    if (action >= 120 && action <= 169) return 32;
    if (action >= 170 && action <= 179) return 48;
    return 0;
}

// --- Frame requests and decision -----------------------------------------------------------

void tCharacter::clearFrameRequests() {
    // The decision that follows reads the damage counters, the input's words and both commands,
    // each on a line of its own: asked for together here, their misses overlap instead of
    // coming one after another as the decision reaches them.
    __builtin_prefetch(&mDamageTimeLimit);
    __builtin_prefetch(&mInput->mButtons);
    __builtin_prefetch(&mCmdSpatk->mpOwner);
    __builtin_prefetch(&mCmdCombo->mpOwner);
    // Drops the bits that beginAction raised when an action started, so they last until the next
    // call here.
    mSysFlag &= ~SYS_FLAG_FRAME_REQUEST;
    clearFlag(2, STATE_FLAG_HIT_FRAME | STATE_FLAG_RESUME_STIFF);
    const uint32_t act = getFlagWord(1);
    // One bit outside kIdleActBits makes the character busy. It then loses the default state and
    // keeps its damage, stiffness and charge data, because the resets below are meant for a
    // neutral character.
    if (act & ~kIdleActBits) {
        clearFlag(2, STATE_FLAG_DEFAULT);
        return;
    }
    // A neutral character is neither damaged, in Tdown nor down.
    static_assert(!(kIdleActBits & (ACT_FLAG_DAMAGE | ACT_FLAG_TDOWN | ACT_FLAG_DOWN)));
    // Taken once, after the clearing above, and used by all tests below. A damage or guard state
    // that still waits for decideAction keeps its flags and the stiffness times, which would
    // otherwise be lost before the reaction is chosen.
    const uint32_t state = getFlagWord(2);
    if (!(state & STATE_FLAG_DAMAGE)) {
        clearFlag(5, SUB_FLAG_DAMAGE_STATE);
        mChargeLevel = 0;
        if (!(state & STATE_FLAG_GUARD)) clearFlag(3, SWITCH_FLAG_CHASE);
    }
    clearFlag(2, STATE_FLAG_ACTIVE);
    setFlag(2, STATE_FLAG_DEFAULT);
    if (!(state & (STATE_FLAG_DAMAGE | STATE_FLAG_GUARD)))
        std::fill(std::begin(mStiffTime), std::end(mStiffTime), 0.0f);
}

namespace {

using C = tCharacter;

// The steps that force an action on a character that is falling, dead, hit or guarding (fall,
// damage reaction, guard): the forced action, or kChoose when the decision goes on.
constexpr int32_t kChoose = INT32_MIN;

// The order sets the priority: a fall comes before a damage reaction and a reaction before a
// guard. The fall step clears the damage and guard flags, so a hit or guard waiting on a living
// character is dropped once the fall is recognised.
[[gnu::noinline]] int32_t decideFallHitGuard(tCharacter& c) {
    const uint32_t act = c.getFlagWord(1);
    if ((c.getFlagWord(2) & C::STATE_FLAG_FALL) && !(c.getFlagWord(3) & C::SWITCH_FLAG_FALL) &&
        !(c.getFlagWord(5) & C::SUB_FLAG_FLY) &&
        !(act & (C::ACT_FLAG_DAMAGE | C::ACT_FLAG_ATTACK | C::ACT_FLAG_ACT)) && c.mAction != 30 &&
        c.mAction != 31) {
        c.clearFlag(5, C::SUB_FLAG_THROW_BITS);
        c.clearFlag(2, C::STATE_FLAG_TAKEON | C::STATE_FLAG_DAMAGE | C::STATE_FLAG_GUARD);
        // A character already in the fall action goes on to the steps below, so the fall is not
        // started anew each frame.
        if (c.mAction != ACTION_FALL) return ACTION_FALL;
    }

    // A living character without a damage state has no reaction to choose (selectDamageAction
    // answers -1 at once).
    if ((c.getFlagWord(0) & C::CHR_FLAG_DEAD) || (c.getFlagWord(2) & C::STATE_FLAG_DAMAGE)) {
        if (const int32_t reaction = c.selectDamageAction(); reaction != -1) return reaction;
    }

    if (c.getFlagWord(2) & C::STATE_FLAG_GUARD) {
        // The change flag makes applyActionRequest run beginAction even if the guard action is
        // already playing, and clearing the guard flag means one guarded hit gives one guard
        // action.
        c.setFlag(0, C::CHR_FLAG_CHANGE_ANM);
        c.clearFlag(2, C::STATE_FLAG_DEFAULT | C::STATE_FLAG_GUARD);
        c.setFlag(2, C::STATE_FLAG_ACTIVE);
        return (c.getFlagWord(2) & C::STATE_FLAG_FLOAT) ? ACTION_AIR_GUARD : ACTION_GUARD;
    }

    return kChoose;
}

// The landing step: the landing action, or kChoose when the character lands into the command
// and move steps.
[[gnu::noinline]] int32_t decideLanding(tCharacter& c) {
    c.clearFlag(5, C::SUB_FLAG_DAMAGE_STATE);
    c.mJumpCount = 0;
    c.mChargeLevel = 0;
    // No press made in the air carries over the landing.
    if (!(c.getFlagWord(1) & C::ACT_FLAG_DAMAGE) && c.mInput) {
        // Both the remembered presses and their times are emptied. A character that lands while
        // damaged keeps them.
        c.mInput->mRecent = 0;
        std::fill(std::begin(c.mInput->mPressTime), std::end(c.mInput->mPressTime), 0.0f);
    }
    c.clearFlag(5, C::SUB_FLAG_THROW_BITS);
    c.clearFlag(2, C::STATE_FLAG_DEFAULT | C::STATE_FLAG_TAKEON);
    c.setFlag(2, C::STATE_FLAG_ACTIVE);
    // mLandAction chooses the landing: -1, set by beginAction for each new action, gives the
    // common one, -2 lets the command and move steps decide in the same frame, and any other value
    // that gets here is the action itself. A value of -3 does not get here, as decideAction skips
    // the landing for it.
    if (c.mLandAction == -1) return ACTION_LAND;
    if (c.mLandAction != -2) return c.mLandAction;
    return kChoose;
}

}  // namespace

// Every character decides each frame. Most are neither falling, dead, hit, guarding nor landing,
// and the steps for those lie out of line behind one test of their words; the steps most
// characters go through (throw and stiffness, air recovery and ledge, the command and move
// selection, the input table's walk) are built into the decision rather than called.
[[gnu::flatten]] int32_t tCharacter::decideAction() {
    // updateAnmThrow answers -1 at once outside a throw.
    if (getFlagWord(5) & (SUB_FLAG_THROWING | SUB_FLAG_THROWN)) {
        // A throw goes before everything else. An answer of -1 means it could not be carried out,
        // and the normal decision goes on in the same frame.
        if (const int32_t thrown = updateAnmThrow(); thrown != -1) return thrown;
    }

    const bool dead = (getFlagWord(0) & CHR_FLAG_DEAD) != 0;
    if (const int32_t slot = mStiffSlot; slot != 0) {
        bool ranOut = false;
        // Slots 1 to 3 count down, and slot 3 stands still for the dead. With 0.5 left and a frame
        // of 1.0 the time reaches -0.5, is set to 0 and counts as run out.
        if (slot > 0 && slot < 4 && !(slot == 3 && dead) && mStiffTime[slot] > kEpsilon) {
            mStiffTime[slot] -= getFrameDelta();
            if (mStiffTime[slot] < kEpsilon) {
                const uint32_t act = getFlagWord(1);
                const bool held =
                    (act & ACT_FLAG_TDOWN) || ((act & ACT_FLAG_DAMAGE) && (act & ACT_FLAG_FLOAT) &&
                                               (getFlagWord(4) & EX_FLAG_NO_EVADE));
                if (held) {
                    // In Tdown, or damaged in the air without evasion, the stiffness must not end
                    // yet. It stays at kEpsilon, which is no longer counted, until updateTimers
                    // clears it once the character has left the damage actions.
                    mStiffTime[slot] = kEpsilon;
                } else {
                    mStiffTime[slot] = 0.0f;
                    ranOut = true;
                    // A dead character keeps its slot and its damage sequence, though the time is
                    // still set to 0.
                    if (!dead) {
                        setFlag(2, STATE_FLAG_RESUME_STIFF);
                        mStiffSlot = 0;
                        mDamage->endSequence();
                    }
                }
            }
        }
        // A limit of 0 means none. The frame in which the stiffness runs out skips this test, so
        // the end of the stiffness wins over the forced action. mDamageTime is the total that
        // updateTimers adds up while the character is damaged or down.
        if (!ranOut && mDamageTimeLimit != 0 && mDamage->mDamageTime >= mDamageTimeLimit &&
            !(getFlagWord(1) & ACT_FLAG_TDOWN) && !dead)
            return ACTION_DAMAGE_LIMIT;
    }

    if (dead || (getFlagWord(2) & (STATE_FLAG_FALL | STATE_FLAG_DAMAGE | STATE_FLAG_GUARD))) {
        if (const int32_t forced = decideFallHitGuard(*this); forced != kChoose) return forced;
    }

    // This block returns in every case, so a floating character gets no landing, command or move
    // from this decision: it can recover, catch a ledge or carry on with its action.
    if (getFlagWord(2) & STATE_FLAG_FLOAT) {
        int32_t recover = -1;
        const uint32_t act = getFlagWord(1);
        const float stiff = mStiffTime[1];
        // Mode 0 recovers by itself as soon as the stiffness is gone, mode 1 waits for a recent
        // action button, and any other mode does not recover.
        const bool allowed =
            mAirRecoveryMode == 0 || (mAirRecoveryMode == 1 && mInput && (mInput->mRecent & kActionButtons));
        if (!dead && (act & ACT_FLAG_DAMAGE) && (act & ACT_FLAG_FLOAT) && !(act & ACT_FLAG_TDOWN) &&
            !(getFlagWord(4) & EX_FLAG_NO_EVADE) && stiff > -kEpsilon && stiff < kEpsilon && allowed) {
            // Resetting the count gives the character its jumps back after the recovery.
            mJumpCount = 0;
            recover = ACTION_AIR_RECOVER;
        }
        // A ledge beats a recovery found above, as its return comes first. The ray hit is read
        // just after findCatchPoint answered true.
        if (canGrabLedge()) {
            RAY_HIT_T hit;
            if (findCatchPoint(hit)) {
                mCatchPos = hit.mPosition;
                if (!freeDepth()) mCatchPos.z = 0.0f;
                mCatchNormal = hit.mNormal;
                return ACTION_LEDGE;
            }
        }
        return recover;
    }

    if ((getFlagWord(2) & STATE_FLAG_TAKEON) && mLandAction != -3) {
        if (const int32_t landing = decideLanding(*this); landing != kChoose) return landing;
    }

    // Commands go before moves, because selectMoveAction can answer idle or move for a neutral
    // character and would hide them. The test is against -1 since the idle action is number 0.
    if (const int32_t command = selectCommandAction(); command != -1) return command;
    if (const int32_t move = selectMoveAction(); move != -1) return move;

    // Read again because the steps above can change this word; selectJumpAction, for one, sets the
    // re-entry bit. Hit characters use slot 1 and guarding ones slot 2, and a special attack of
    // kind 4 may break out while that time still runs.
    const uint32_t act = getFlagWord(1);
    float stiff;
    if ((act & ACT_FLAG_DAMAGE) && !(act & ACT_FLAG_DOWN))
        stiff = mStiffTime[1];
    else if (act & ACT_FLAG_GUARD)
        stiff = mStiffTime[2];
    else
        return -1;
    if (stiff > kEpsilon && spatkWaiting(*mCmdSpatk) && mCmdSpatk->tryAccept(4)) {
        // Copied before startSpecialAttack, which may reset the command that holds it.
        const int32_t action = mCmdSpatk->mAction;
        startSpecialAttack();
        if (action != -1) return action;
    }
    return -1;
}

// --- Throws ------------------------------------------------------------------------------

[[gnu::noinline]] int32_t tCharacter::updateAnmThrow() {
    const uint32_t sub = getFlagWord(5);
    if (!(sub & (SUB_FLAG_THROWING | SUB_FLAG_THROWN))) return -1;
    bool ok = mThrowAction >= 0;
    // Only the thrown side needs the partner. The thrower's action comes from its own script, so
    // it passes with a valid number alone.
    if (ok && (sub & SUB_FLAG_THROWN)) {
        const sCharacter* characters = sCharacter::get();
        const tCharacter* partner = characters ? characters->findCharacter(mThrowPartner) : nullptr;
        if (!partner) {
            ok = false;
        } else if (mThrowAction >= ACTION_BORROWED) {
            const std::string path =
                partner->mDatabase ? partner->mDatabase->makeScriptPath(1) : std::string();
            // A script already loaded from the same path is kept, so repeated throws by the same
            // kind of partner do not load it again. Otherwise the old one is dropped before the
            // new one is built, and a failed load leaves none.
            if (!mThrowScript || mThrowScript->getName() != path) {
                mThrowScript.reset();
                auto script = std::make_unique<tScriptCmd>(path, nullptr);
                if (!script->isSetUp()) {
                    VX_ERROR("tCharacter::updateAnmThrow: script load failed (%s)", path.c_str());
                    ok = false;
                } else {
                    // The script comes from the partner's data but acts on this character. Owner
                    // and frame delta are set before its first updateA, which runs at once so that
                    // the script is ready for the action returned below.
                    script->setOwnerObject(this);
                    script->setFrameDelta(getFrameDelta());
                    mThrowScript = std::move(script);
                    mThrowScript->updateA();
                }
            }
        }
    }
    if (ok) {
        // A throw that works ends competing states: damage and fall flags go, so they cannot force
        // another action over it later, and the change flag has applyActionRequest start the
        // throw's action.
        setFlag(0, CHR_FLAG_CHANGE_ANM);
        clearFlag(2, STATE_FLAG_DEFAULT | STATE_FLAG_TAKEON | STATE_FLAG_DAMAGE | STATE_FLAG_FALL);
        setFlag(2, STATE_FLAG_ACTIVE);
        clearFlag(5, SUB_FLAG_THROW_BITS | SUB_FLAG_FLY);
        if (mVelocities[4]) mVelocities[4]->reset();
    } else {
        mThrowAction = -1;
    }
    // The request is used up whether it worked or not, so a failed throw is not tried again next
    // frame.
    clearFlag(5, SUB_FLAG_THROW_BITS);
    return mThrowAction;
}

// --- Damage ------------------------------------------------------------------------------

[[gnu::noinline]] int32_t tCharacter::selectDamageAction() {
    // finishDeath answers true for the living, who need the damage flag to go on. For the dead it
    // sets that flag once and the next line clears it again, so death gets one reaction and later
    // frames stop here.
    if (finishDeath() && !(getFlagWord(2) & STATE_FLAG_DAMAGE)) return -1;
    clearFlag(2, STATE_FLAG_DEFAULT | STATE_FLAG_DAMAGE | STATE_FLAG_GUARD);
    // Taken out and emptied before any return below, so a launch that the armour or the kind
    // swallows cannot act on the next hit.
    const cChrDamage::LAUNCH_T launch = mDamage->mLaunch;
    mDamage->mLaunch = cChrDamage::LAUNCH_T();
    const bool dead = (getFlagWord(0) & CHR_FLAG_DEAD) != 0;
    // The dead skip all of this: neither armour nor a kind without reaction may hold back the
    // death action, and finishDeath has already asked for the death voice.
    if (!dead) {
        if (mDamage->mKind == cChrDamage::KIND_NO_REACTION) return -1;
        if (isArmored(true)) {
            // The armour takes the hit without a reaction.
            clearFlag(4, EX_FLAG_LAUNCH);
            if (mVelocities[2]) mVelocities[2]->reset();
            return -1;
        }
        const int32_t voice = mChrEx ? mChrEx->getDamageVoice() : -1;
        if (voice >= 0) {
            if (mSpeak->canRequest(2))
                mSpeak->addData(std::make_unique<cChrSpeak::cData>(2, static_cast<int16_t>(voice)));
        } else {
            // Without a voice from mChrEx the damage level picks one: level 0 gives 3, level 1
            // gives 4, and level 2 or more stays at 5.
            mSpeak->requestVoice(static_cast<uint8_t>(std::min(mDamage->mLevel + 3, 5)));
        }
    }
    // The voice has been requested by now, but action, motion and the active state are left as
    // they are.
    if (mDamage->mKind == cChrDamage::KIND_TDOWN) return -1;
    clearFlag(2, STATE_FLAG_TAKEON);
    setFlag(2, STATE_FLAG_ACTIVE);
    clearFlag(5, SUB_FLAG_THROW_BITS | SUB_FLAG_FLY);
    // Must run before the kind is changed further down, as the motion of an untimed hit depends on
    // mKind and on the float state.
    startDamageMotion(launch);

    setFlag(0, CHR_FLAG_CHANGE_ANM);
    switch (mDamage->mKind) {
        case cChrDamage::KIND_SMASH:
            return 46;
        case cChrDamage::KIND_BOUND:
            return 47;
        case cChrDamage::KIND_FLOAT:
            return ACTION_FLOAT;
        case cChrDamage::KIND_STRIKE:
            return 48;
        case cChrDamage::KIND_VROLL:
            return 49;
        default:
            break;
    }
    if (dead) {
        // Death in the air becomes a launched float, so the body comes down first; on the ground
        // the death action plays at once.
        if ((getFlagWord(2) & STATE_FLAG_FLOAT) || (getFlagWord(1) & ACT_FLAG_FLOAT)) {
            mDamage->mKind = cChrDamage::KIND_FLOAT;
            setFlag(4, EX_FLAG_LAUNCH);
            return ACTION_FLOAT;
        }
        return ACTION_DEAD;
    }
    // Gives the hit point its own flinch: standing, point 0 gives 40, point 2 gives 42 and others
    // 41; sitting, point 2 gives 44 and others 43.
    const uint8_t point = mDamage->mPoint;
    if (getFlagWord(1) & ACT_FLAG_SIT) return point == 2 ? ACTION_SIT_FLINCH + 1 : ACTION_SIT_FLINCH;
    if (point == 0) return ACTION_FLINCH;
    return point == 2 ? ACTION_FLINCH + 2 : ACTION_FLINCH + 1;
}

// Sets the velocities for a hit in one of two ways. A launch with a time works out speed and
// gravity from time, distance and offset; without a time, the current velocities are adjusted by
// the damage kind. Missing velocities are skipped one by one.
void tCharacter::startDamageMotion(const cChrDamage::LAUNCH_T& launch) {
    cChrVelocity* move = mVelocities[0];
    cChrVelocity* gravity = mVelocities[1];
    cChrVelocity* knock = mVelocities[2];
    if (mVelocities[3]) mVelocities[3]->reset();
    if (launch.mTime > 0) {
        if (knock) knock->reset();
        const Vx::Vec3& pull = launch.mPull;
        // A pull point with NaN in any part counts as not given. A complete one sends the body to
        // that point through setupJumpTo and replaces the calculation below.
        if (!std::isnan(pull.x) && !std::isnan(pull.y) && !std::isnan(pull.z)) {
            setupJumpTo(pull, launch.mSpeed, static_cast<float>(launch.mTime), true);
            return;
        }
        const float time = static_cast<float>(launch.mTime);
        // The offset moves the top of the arc away from half time. Time 30 and offset 5 give a
        // rise of 20 frames and a fall of 10, while a distance of 60 gives a move speed of -2 per
        // frame.
        const float rise = time * 0.5f + static_cast<float>(launch.mOffset);
        if (move) move->mSpeed = -(launch.mDistance / time);
        if (!gravity) return;
        gravity->mSpeed = launch.mSpeed;
        if (!std::isnan(launch.mGravity)) {
            gravity->mAcceleration = launch.mGravity;
        } else if (std::fabs(rise) < kEpsilon) {
            // A rise of no time has no gravity to reach its top with.
            VX_WARNING("tCharacter::startDamageMotion: launch time %d with offset %d has no rise (%s)",
                       launch.mTime, launch.mOffset, mName.c_str());
            gravity->mAcceleration = kFallGravity;
            return;
        } else {
            // The gravity that brings the launch speed to 0 at the top: speed 12 over a rise of 20
            // frames gives -0.6.
            gravity->mAcceleration = -std::fabs(launch.mSpeed / rise);
        }
        if (launch.mOffset != 0) {
            const float fall = time - rise;
            if (std::fabs(fall) < kEpsilon) {
                VX_WARNING("tCharacter::startDamageMotion: launch time %d with offset %d leaves no fall (%s)",
                           launch.mTime, launch.mOffset, mName.c_str());
                gravity->mAcceleration = kFallGravity;
                mFallGravity = std::numeric_limits<float>::quiet_NaN();
            } else {
                // The fall has to cover the same height in its own time, so gravity grows with the
                // square of the ratio: -0.6 * 20 * 20 / (10 * 10) = -2.4. Both halves then span
                // 120 units. With offset 0 both halves are equal and mFallGravity is not touched.
                mFallGravity = gravity->mAcceleration * rise * rise / (fall * fall);
            }
        }
        return;
    }
    if (getFlagWord(2) & STATE_FLAG_FLOAT) {
        switch (mDamage->mKind) {
            case cChrDamage::KIND_SMASH:
            case cChrDamage::KIND_BOUND:
                if (gravity) gravity->mSpeed = launch.mSpeed - 20.0f;
                break;
            case cChrDamage::KIND_FLOAT:
                if (gravity) gravity->mSpeed = launch.mSpeed + 6.0f;
                break;
            case cChrDamage::KIND_STRIKE:
            case cChrDamage::KIND_VROLL:
                // This changes the present move speed, so repeated hits add up, while the vertical
                // speed is set anew from the launch each time.
                if (move) move->mSpeed -= 10.0f;
                if (gravity) gravity->mSpeed = launch.mSpeed + 6.0f;
                break;
            default:
                break;
        }
        if (gravity) gravity->mAcceleration = kDamageGravity;
    } else if ((getFlagWord(4) & EX_FLAG_LAUNCH) && gravity) {
        gravity->mAcceleration = kDamageGravity;
    }
    // Comes last on purpose: a launch drops the sideways speed, including the change that the kind
    // made above, and leaves the vertical motion.
    if (getFlagWord(4) & EX_FLAG_LAUNCH) {
        if (move) move->reset();
        if (knock) knock->reset();
    }
}

bool tCharacter::isArmored(bool honourNoSpArmor) const {
    // Callers that pass false ask about the armour itself, even while EX_FLAG_NO_SP_ARMOR suspends
    // it.
    if (honourNoSpArmor && (getFlagWord(4) & EX_FLAG_NO_SP_ARMOR)) return false;
    if (getFlagWord(5) & SUB_FLAG_ARMOR) return true;
    if (getFlagWord(kAbilityFlagWord) & cChrAbility::FLAG_B_SP_ARMOR) return true;
    if (mStatus && mStatus->mArmor >= kEpsilon) return true;
    // From here on the armour depends on an enchantment, which covers the player and just during
    // an attack action. The cheaper sources above hold for any character.
    if (!isPlayer() || !(getFlagWord(1) & ACT_FLAG_ATTACK)) return false;
    const sSpec* spec = sSpec::get();
    const cSpecCharacter* heroine = spec ? spec->getCharacter() : nullptr;
    if (!heroine) return false;
    for (const ACTIVE_ENCHANT_T& active : heroine->mActiveEnchants) {
        if (active.mpEntry && active.mpEntry->mCode == kArmorEnchant && active.mSubType == 0 &&
            active.mLevel != 0)
            return true;
    }
    return false;
}

// Takes one point more than each life holds, so 50 HP lose 51 and no rounding can leave a rest.
// The float action is asked for through mActionRequest and started by applyActionRequest, not
// here.
void tCharacter::forceDeath() {
    if (getFlagWord(0) & CHR_FLAG_DEAD) return;
    // A shared part kills through the main life.
    for (iChrLife* life : mStatus->mLives) life->addHp(-(life->getHp() + 1.0f));
    mActionRequest.mKind = 3;
    mActionRequest.mAction = ACTION_FLOAT;
    mDamage->mHitAngle = mAngle.y;
    // Gives gravity to a body that has none or is pulled upwards, so that it comes down. A
    // downward pull already in place is kept.
    if (cChrVelocity* gravity = mVelocities[1]; gravity && gravity->mAcceleration > -kEpsilon)
        gravity->mAcceleration = kFallGravity;
}

bool tCharacter::finishDeath() {
    if (!(getFlagWord(0) & CHR_FLAG_DEAD)) return true;
    // The effect, voice, messages and callbacks below happen once per death, however often
    // selectDamageAction asks. The mark is set first, so a callback that leads back here does not
    // repeat them.
    if (!(mSysFlag & SYS_FLAG_DEATH_DONE)) {
        mSysFlag |= SYS_FLAG_DEATH_DONE;
        // Death without a hit has no direction, so the character's own facing stands in for it,
        // and the damage flag makes selectDamageAction choose a death reaction.
        if (!(getFlagWord(2) & STATE_FLAG_DAMAGE)) {
            setFlag(2, STATE_FLAG_DAMAGE);
            mDamage->mHitAngle = mAngle.y;
        }
        updateAttachedFx(kDeadFinishEffect, "-", Vx::Vec3(), 0);
        mSpeak->requestVoice(cChrDatabase::VOICE_DEAD);
        if (sSpec* spec = sSpec::get()) {
            if (cSpecEvent* event = spec->getEvent()) {
                event->addEventMessage(
                    cEventMessageParam<unsigned int>(cEventMessage::KIND_DEFEAT, mNameHash));
                if (mTeam && (mTeam->getFlags() & cChrTeam::FLAG_OPPONENT_TEAM))
                    event->dispatchMessage(cRTTicketEnemyDestroy::cMessage(this));
            }
        }
        runUpdateCallbacks(0);
        if (mDamage->mKind == cChrDamage::KIND_NO_REACTION) return false;
    }
    // A guard state still waiting makes this false, which takes selectDamageAction past its early
    // return even without the damage flag.
    return !(getFlagWord(2) & STATE_FLAG_GUARD);
}

// Spawns an effect at a joint and keeps a record of it, so that beginAction can end it with the
// action. The caller's flags decide that: with FLAG_ACTION the effect ends at the next action,
// while the death effect passes 0 and stays.
bool tCharacter::updateAttachedFx(const char* path, const char* joint, const Vx::Vec3& offset,
                                  uint32_t flags) {
    ::sEffect* resources = ::sEffect::get();
    Vx::sEffect* effects = Vx::sEffect::get();
    const uint32_t hash = Vx::hashString(path);
    const Vx::cEftResChain* resource = resources ? resources->findResource(hash) : nullptr;
    Vx::cEftGroup* group =
        effects && resource
            ? effects->spawn(resource, Vx::cAttachmentRot(createJointAttachment(joint, offset), Vx::Vec3()))
            : nullptr;
    // Recorded even when nothing was spawned. The group id is then 0, which beginAction takes as
    // no group to fade out, and the return value tells the caller.
    EFFECT_T record;
    record.mNameHash = hash;
    record.mFlags = flags;
    record.mGroupId = group ? group->mId : 0;
    record.mAction = static_cast<int16_t>(mAction);
    // Locked just for the list itself; the spawn above runs outside the lock. beginAction takes
    // the same mutex when it walks and trims the list.
    std::lock_guard lock(mMutex);
    mEffects.push_back(record);
    return group != nullptr;
}

// --- The script's hand-over ----------------------------------------------------------------

bool tCharacter::applyActionRequest(const tScriptCmd* script) {
    const uint8_t kind = mActionRequest.mKind;
    // Kind 2 is granted to a neutral character on the ground, kind 3 to a living one, and other
    // kinds at once. A refused request is not cleared, so it is tried again at each call until it
    // fits or is replaced.
    if (kind != 0) {
        const uint32_t state = getFlagWord(2);
        bool may = true;
        if (kind == 2)
            may = (state & STATE_FLAG_DEFAULT) && !(state & (STATE_FLAG_ACTIVE | STATE_FLAG_FLOAT));
        else if (kind == 3)
            may = !(getFlagWord(0) & CHR_FLAG_DEAD);
        if (may) {
            setFlag(0, CHR_FLAG_CHANGE_ANM);
            mActionOld = mAction;
            mAction = static_cast<uint16_t>(mActionRequest.mAction);
            mActionRequest.mKind = 0;
        }
    }
    // When the action belongs to the other script the answer is false and CHR_FLAG_CHANGE_ANM
    // stays set, so the right script can still start it. A null script is neither of the two and
    // passes both tests.
    const bool own = script != nullptr && script == mScript.get();
    const bool borrowed = script != nullptr && script == mThrowScript.get();
    if (own && mAction >= ACTION_BORROWED) return false;
    if (borrowed && mAction < ACTION_BORROWED) return false;
    if (!(getFlagWord(0) & CHR_FLAG_CHANGE_ANM)) return false;
    beginAction();
    return true;
}

// Brings everything tied to the old action back to its defaults. mAction must already hold the new
// number, as the action class is worked out from it.
void tCharacter::beginAction() {
    // Has to come before the flags are cleared, since SUB_FLAG_FACE_MOVE is among them and tells
    // that the old action tilted the body.
    if (getFlagWord(5) & SUB_FLAG_FACE_MOVE) mAngle.x = 0.0f;
    clearFlag(0, CHR_FLAG_CHANGE_ANM);
    clearFlag(5, (1u << 3) | (1u << 4) | SUB_FLAG_ARMOR | SUB_FLAG_FACE_MOVE | (1u << 12));
    clearFlag(2, STATE_FLAG_HIT | STATE_FLAG_GUARD_HIT);
    // Switches last for one action, except the chase switch and the top eight bits, which carry
    // over.
    mFlags[3] &= SWITCH_FLAG_CHASE | 0xFF000000u;
    mSysFlag |= SYS_FLAG_FRAME_REQUEST;

    mMoveSpeedRate = 1.0f;
    // Back to the common landing; a script that wants another one has to set it again in each
    // action.
    mLandAction = -1;
    mActionTime = 0.0f;
    mMoveStateOverride = 0;
    mLookAtBlend = 4;
    mActionClass = getActionClass(mAction);

    mAttack->reset();
    if (mModel) {
        if (!(getFlagWord(5) & SUB_FLAG_KEEP_PARTS_ANM) && mModel->getPartsAnimationCount() > 0) {
            // The playing buffer becomes the one that fades out alone over 6 frames.
            Vx::cPartsAnimation& parts = *mModel->getPartsAnimation(0);
            if (parts.getCurrent().hasAnimation()) {
                // Stopped first because the flip below makes this buffer the current one, and it
                // must not bring its old animation back. The flip turns 0 into 1 and 1 into 0.
                parts.getPrevious().stop();
                parts.mCurrent = static_cast<uint8_t>((parts.mCurrent + 1) & 1);
                parts.mFadeDuration = 6.0f;
                parts.mFadeElapsed = 0.0f;
            }
        }
        if (Vx::cDynamicBoneManager* bones = mModel->getDynamicBoneManager()) bones->mbEnable = 1;
    }
    if (mMoveCurve) mMoveCurve->reset();
    {
        std::lock_guard lock(mMutex);
        Vx::sEffect* effects = Vx::sEffect::get();
        Vx::sAudio* audio = Vx::sAudio::get();
        for (EFFECT_T& record : mEffects) {
            if (!(record.mFlags & EFFECT_T::FLAG_ACTION) || (record.mFlags & EFFECT_T::FLAG_STOPPED))
                continue;
            if (effects && record.mGroupId != 0) {
                if (Vx::cEftGroup* group = effects->findGroup(record.mGroupId)) group->fadeOut();
            }
            if (audio && record.mChannel != 0) {
                // 1/15 of full volume a frame.
                if (Vx::cAudioChannel* channel = audio->findChannel(record.mChannel);
                    channel && channel->isLiveChannel())
                    channel->stop(15);
            }
            record.mFlags |= EFFECT_T::FLAG_STOPPED;
        }
        std::erase_if(mEffects,
                      [](const EFFECT_T& record) { return (record.mFlags & EFFECT_T::FLAG_ACTION) != 0; });
    }
    if (mFacial) mFacial->onActionStart();
    // The keep mark works for one change of action: it saves mActionMark this time and is used up
    // by the next line.
    if (!mActionMarkKeep) mActionMark = -1;
    mActionMarkKeep = 0;
    if (mChrEx) mChrEx->onActionStart();
}

// --- Timers --------------------------------------------------------------------------------

void tCharacter::updateTimers(float dt) {
    // In a frame without time nothing moves, not even the ends of combo and damage sequence that
    // are tested below.
    if (dt < kEpsilon) return;
    mAge += dt;
    mDamage->mSinceHitDealt += dt;
    mDamage->mSinceHitTaken += dt;
    mDamage->mSinceGuard += dt;
    if (mCombo != 0) {
        // The combo count lasts as long as its time. When that runs out both go to 0, so no
        // negative rest is carried into the next combo.
        mComboTime -= dt;
        if (mComboTime < kEpsilon) {
            mCombo = 0;
            mComboTime = 0.0f;
        }
    }
    const bool dead = (getFlagWord(0) & CHR_FLAG_DEAD) != 0;
    if (dead) mDeadTime += dt;
    const uint32_t act = getFlagWord(1);
    // Lying down counts as damage time until the character starts to get up. The air part is a
    // share of the total, not an addition to it.
    if ((act & ACT_FLAG_DAMAGE) || ((act & ACT_FLAG_DOWN) && !(act & ACT_FLAG_WAKEUP))) {
        mDamage->mDamageTime += dt;
        if (act & ACT_FLAG_FLOAT) mDamage->mAirDamageTime += dt;
    } else if (mDamage->mDamageTime >= kEpsilon && !dead) {
        setFlag(2, STATE_FLAG_RESUME_STIFF);
        mStiffSlot = 0;
        mDamage->endSequence();
        std::fill(std::begin(mStiffTime), std::end(mStiffTime), 0.0f);
    }
    for (float* countdown : {&mInvincibleTime, &mScriptTime}) {
        if (*countdown > kEpsilon) *countdown = std::max(0.0f, *countdown - dt);
    }
}

// --- Ledges --------------------------------------------------------------------------------

bool tCharacter::canGrabLedge() const {
    // The tests have no effect of their own: the words first, the calls after them.
    const uint32_t act = getFlagWord(1);
    if (!(act & ACT_FLAG_FLOAT) || !(act & ACT_FLAG_MOVE) || !(getFlagWord(2) & STATE_FLAG_FIELD))
        return false;
    if ((getFlagWord(0) & CHR_FLAG_DEAD) || mAction == ACTION_LEDGE || !isPlayer() || !currentStage())
        return false;
    if (!mInput || !(mInput->mButtons & cChrInput::kDirectionBits)) return false;
    // Vertical speed up to 5 passes, which takes in the top of a jump and the whole fall, where it
    // is negative. A body rising faster than that does not catch on.
    return mVelocities[1] && mVelocities[1]->mSpeed <= 5.0f;
}

// Looks for a ledge in three steps: free space above the character, a floor ahead between its
// centre and its reach, and room for the body on top. The hit may be filled even when a later step
// refuses, so use it just after a true answer.
[[gnu::noinline]] bool tCharacter::findCatchPoint(RAY_HIT_T& hit) const {
    const tBg* stage = currentStage();
    if (!stage) return false;
    const float h = static_cast<float>(mDatabase ? mDatabase->mHeight : 0);
    // The reach is half the height plus 15 above the centre: a height of 100 with the centre at 50
    // gives 115. Both rays use this level, the first ending there and the second starting there.
    const float top = mCenter.y + h * 0.5f + 15.0f;
    tBg::RAY_QUERY_T up;
    up.mOrigin = mPos;
    up.mDirection = Vx::Vec3(0.0f, 1.0f, 0.0f);
    up.mLength = top - mPos.y;
    up.mMask = 511;
    RAY_HIT_T ceiling;
    // A length below the ray's least would be an endless ray: nothing is above.
    if (up.mLength >= kEpsilon && stage->castRay(up, ceiling)) return false;

    Vx::Vec3 probe(mCenter.x, top, mCenter.z);
    if (mInput && (mInput->mButtons & cChrInput::kDirectionBits)) {
        Vx::Vec3 d = cChrInput::directionToWorld(mInput->mButtons);
        if (!freeDepth()) d.z = 0.0f;
        const float length = Vx::Vec3::length(d);
        if (length >= kEpsilon) {
            // Divided by the length so that the probe lies 50 units ahead for diagonals too.
            // Without a held direction it stays above the character's centre.
            probe.x += 50.0f * d.x / length;
            probe.z += 50.0f * d.z / length;
        }
    }
    tBg::RAY_QUERY_T down;
    down.mOrigin = probe;
    down.mDirection = Vx::Vec3(0.0f, -1.0f, 0.0f);
    // A length of 0 makes the ray endless, so it can also find floors far below. The next test
    // against the centre refuses those.
    down.mLength = 0.0f;
    down.mMask = 511;
    if (!stage->castRay(down, hit)) return false;
    if (mCenter.y > hit.mPosition.y) return false;
    constexpr float kHalfPi = 1.5707963f;
    // The floor may lean up to 60 degrees (1.0471976) from level, measured in the x-y plane: a
    // normal of (0, 1) differs by 0 and passes, (1, 0) differs by 90 degrees and fails. Written
    // with a negation so that NaN is refused as well.
    if (!(std::fabs(kHalfPi - std::atan2(hit.mNormal.y, hit.mNormal.x)) < 1.0471976f)) return false;
    // Stage grids list stage objects as their owners.
    if (const auto* object = static_cast<const iBgObject*>(hit.mpObject);
        object && (object->mAttribute & iBgObject::ATTR_NO_CLIMB))
        return false;

    // Where the centre of the body would be when standing on the ledge. The box below spans 25
    // units around this point and reaches to a point 50 units ahead at the same level, and an
    // object in either grid refuses the catch.
    const Vx::Vec3 p(hit.mPosition.x, hit.mPosition.y + h * 0.5f, hit.mPosition.z);
    const float r = mAngle.y * 3.14159265f / 180.0f;
    const Vx::Vec3 q(mCenter.x + 50.0f * std::sin(r), p.y, mCenter.z + 50.0f * std::cos(r));
    Vx::cResourceCollisionGrid::BOX_QUERY_T box;
    box.mBox.mMin =
        Vx::Vec3(std::min(p.x - 25.0f, q.x), std::min(p.y - 25.0f, q.y), std::min(p.z - 25.0f, q.z));
    box.mBox.mMax =
        Vx::Vec3(std::max(p.x + 25.0f, q.x), std::max(p.y + 25.0f, q.y), std::max(p.z + 25.0f, q.z));
    box.mDirection = Vx::Vec3(-std::sin(r), 0.0f, -std::cos(r));
    for (const Vx::cResourceCollisionGrid* grid :
         {stage->getStaticGrid(), static_cast<const Vx::cResourceCollisionGrid*>(stage->getDynamicGrid())}) {
        if (grid && grid->findOverlappingObject(box)) return false;
    }
    return true;
}

// --- Commands, moves and jumps -------------------------------------------------------------

[[gnu::noinline]] void tCharacter::startSpecialAttack() {
    // The input is copied and the handler called before the reset, because both read the command.
    // A line with FLAG_NO_CLEAR keeps the special attack and the combo waiting for further use.
    mCommandInput.mButtons = mCmdSpatk->mInput0;
    mCommandInput.mX = asFloat(mCmdSpatk->mInput6);
    mCommandInput.mY = asFloat(mCmdSpatk->mInput7);
    onSpecialAttack(*mCmdSpatk);
    if (!(mCmdSpatk->mEntry.mFlags & CMD_LINE_T::FLAG_NO_CLEAR)) {
        mCmdSpatk->reset();
        mCmdCombo->reset();
    }
}

int32_t tCharacter::selectCommandAction() {
    if (controlFlags() & kNoCommandControl) return -1;
    const uint32_t act = getFlagWord(1);
    const auto special = [this]() {
        // Copied before startSpecialAttack, which may reset the command; the lambda gives the
        // caller the action that was waiting.
        const int32_t action = mCmdSpatk->mAction;
        startSpecialAttack();
        return action;
    };
    const auto take = [this](int32_t action) {
        mCmdCombo->reset();
        clearFlag(2, STATE_FLAG_DEFAULT);
        setFlag(2, STATE_FLAG_ACTIVE);
        return action;
    };
    // An attacking character is settled in this block: first a special attack, then the combo's
    // next step, then the input table. The kinds given to tryAccept tell the situation: 1 and 3
    // from an attack, 2 from neutral, 5 from other actions.
    if ((act & ACT_FLAG_ATTACK) && !(act & (ACT_FLAG_DAMAGE | ACT_FLAG_TDOWN))) {
        if (spatkWaiting(*mCmdSpatk)) {
            if (!(act & (ACT_FLAG_SPATK | ACT_FLAG_EXATK)) && mCmdSpatk->tryAccept(1)) return special();
            // Reached from special attacks too, or when kind 1 refused. It marks the change as a
            // cancel, and the mark stays until the neutral branch below clears it.
            if (mCmdSpatk->tryAccept(3)) {
                const int32_t action = special();
                setFlag(2, STATE_FLAG_CANCEL);
                return action;
            }
        }
        if (comboChainPasses()) {
            setFlag(0, CHR_FLAG_CHANGE_ANM);
            setFlag(2, STATE_FLAG_COMBO);
            // The combo's input is saved before its reset, in the same way as startSpecialAttack
            // does for special attacks.
            mCommandInput.mButtons = mCmdCombo->mInput0;
            mCommandInput.mX = asFloat(mCmdCombo->mInput6);
            mCommandInput.mY = asFloat(mCmdCombo->mInput7);
            const int32_t action = mCmdCombo->mAction;
            mCmdCombo->reset();
            if (action != -1) {
                clearFlag(2, STATE_FLAG_DEFAULT);
                setFlag(2, STATE_FLAG_ACTIVE);
                return action;
            }
        }
        const int32_t action = matchInputTable(-1, true);
        return action == -1 ? -1 : take(action);
    }
    if ((getFlagWord(2) & STATE_FLAG_DEFAULT) || ((act & ACT_FLAG_STAND) && (act & ACT_FLAG_JUMP))) {
        clearFlag(2, STATE_FLAG_CANCEL | STATE_FLAG_COMBO);
        if (spatkWaiting(*mCmdSpatk) && mCmdSpatk->tryAccept(2)) return special();
        const int32_t action = matchInputTable(-1, false);
        return action == -1 ? -1 : take(action);
    }
    // A hit character gets no command here; decideAction has its own way out of stiffness with
    // kind 4.
    if (act & (ACT_FLAG_DAMAGE | ACT_FLAG_TDOWN)) return -1;
    if (spatkWaiting(*mCmdSpatk) && mCmdSpatk->tryAccept(5)) return special();
    return -1;
}

bool tCharacter::comboChainPasses() const {
    const cChrCmdCombo& combo = *mCmdCombo;
    const CMD_LINE_T* entry = combo.mpEntry;
    if (combo.mAction < 0 || !entry) return false;
    // A line's own conditions are checked if there is one for the entry. Without a line the time
    // window below decides alone.
    if (const iChrCmd::Line* line = combo.findLine(entry); line && !combo.check(*line, *this)) return false;
    if (mAttack->getState() < cAttack::STATE_ACTIVE) return false;
    const float elapsed = mAttack->getActiveTime();
    // On a combo line the ground and state bytes are the window of the attack's time.
    const auto from = static_cast<int8_t>(entry->mGround);
    const auto to = static_cast<int8_t>(entry->mState);
    // Despite their names, the first byte is the upper bound and the second the lower one: with 20
    // and 8 the chain passes from 8 up to just below 20. A negative first byte, such as 0xFF read
    // as -1, leaves the window open at the top.
    if (from >= 0 && !(static_cast<float>(from) > elapsed)) return false;
    if (!(static_cast<float>(to) <= elapsed)) return false;
    // Unless the entry says otherwise, the attack must also have ended some time ago.
    return (entry->mFlags & CMD_LINE_T::FLAG_COMBO_NO_WAIT_END) || mAttack->getTimeAfterEnd() >= kEpsilon;
}

int32_t tCharacter::matchInputTable(int32_t action, bool fromAttack) {
    if (!mInputTable || !mInput) return action;
    const uint32_t act = getFlagWord(1);
    if ((mSysFlag & SYS_FLAG_FRAME) && !(act & ACT_FLAG_ATTACK)) return action;
    // Whole frames count, so 2.9 is still early and 3.0 is not. From then on the button-2 window
    // is closed, even if no entry was tried.
    const bool early = static_cast<int32_t>(mActionTime) < 3;
    if (!early) mButton2Window &= static_cast<uint8_t>(~1u);
    const uint32_t state = getFlagWord(2);
    // Which kinds this walk may take: from an attack only kind 5 while the button-2 window is
    // open outside a combo and a throw; in a jump only kind 5 early in the action; else all.
    // When none may, the walk only looks for the table's end.
    InputWalk walk = InputWalk::ALL;
    if (fromAttack) {
        walk = !(state & STATE_FLAG_COMBO) && !(act & ACT_FLAG_THROW) && (mButton2Window & 1u)
                   ? InputWalk::KIND5
                   : InputWalk::END;
    } else if (act & ACT_FLAG_JUMP) {
        walk = early ? InputWalk::KIND5 : InputWalk::END;
    }
    const InputTableWalker walker{*mInput, act, mInputTable, mInputTableEnd};
    INPUT_MATCH_T match;
    switch (walk) {
        case InputWalk::END:
            match = walker.findEnd();
            break;
        case InputWalk::KIND5:
            match = walker.walk<true>();
            break;
        case InputWalk::ALL:
            match = walker.walk<false>();
            break;
    }
    if (!match.mbEnded) warnCutInputTable(*this);
    if (match.mAction != kNoMatch) {
        // Taking an entry of another kind opens the button-2 window, and a kind 5 entry closes it.
        // This is how a kind 5 press can still replace an attack in its first frames, once per
        // opening.
        action = match.mAction;
        if (match.mbKind5)
            mButton2Window &= static_cast<uint8_t>(~1u);
        else
            mButton2Window |= 1u;
    }
    return action;
}

int32_t tCharacter::selectMoveAction() {
    if (controlFlags() & kNoMoveControl) return -1;
    // A jump is tried first because it has its own rules and may start from actions, such as
    // attacks, that the tests below refuse.
    if (const int32_t jump = selectJumpAction(); jump >= 0) return jump;
    const uint32_t act = getFlagWord(1);
    const uint32_t state = getFlagWord(2);
    if (act & ACT_FLAG_STEP) return -1;
    if ((state & STATE_FLAG_FLOAT) && !(getFlagWord(5) & SUB_FLAG_FLY)) return -1;
    if (!(state & STATE_FLAG_DEFAULT) && (act & ~kIdleActBits)) return -1;
    // Getting here means standing on the ground or flying, so the jumps are available again.
    mJumpCount = 0;
    if (!mInput || mInput->mStrength < kEpsilon)
        return (getFlagWord(3) & SWITCH_FLAG_IDLE) ? -1 : ACTION_IDLE;
    if (!mDatabase || !(mDatabase->mFlag & cChrDatabase::FLAG_TURN_DISABLE)) {
        const Vx::Vec3 d = cChrInput::screenToWorld(mInput->mStick);
        // Without free depth a stick pushed almost straight into the screen has no clear side, so
        // below 0.25 the character moves on without a turn.
        if (freeDepth() || std::fabs(d.x) >= 0.25f) {
            const Vx::Vec3 back(mMatrix.r2.x, mMatrix.r2.y, mMatrix.r2.z);
            if (Vx::Vec3::dot(d, back) > 0.0f) return ACTION_TURN;
        }
    }
    // Turned just for the move. A turn returned above keeps the old yaw, so its action starts from
    // the facing the character had.
    mAngle.y = calcFacingYaw(mAngle.y, mInput->mStick, -1.0f);
    return ACTION_MOVE;
}

int32_t tCharacter::selectJumpAction() {
    const uint32_t act = getFlagWord(1);
    if (act & (ACT_FLAG_JUMP | ACT_FLAG_GUARD | ACT_FLAG_DAMAGE | ACT_FLAG_DOWN | ACT_FLAG_WAKEUP)) return -1;
    if (getFlagWord(3) & SWITCH_FLAG_JUMP) return -1;
    if (!mInput) return -1;
    // The refusals below change nothing, so the cheap press test goes first and the ability
    // union (a walk over the containers) is read only for a jump press.
    if (!((act & ACT_FLAG_ATTACK ? mInput->mRecent : mInput->mTrigger) & kJumpButton)) return -1;
    const uint32_t abilities = getFlagWord(kAbilityFlagWord);
    if (abilities & cChrAbility::FLAG_B_JUMP_NG) return -1;
    if (act & ACT_FLAG_ATTACK) {
        const cAttackData* data = mAttack->getCurrentData();
        // An attack can be left by a jump when it has connected, even against a guard, its data
        // allows the cancel and the delay has passed. During an attack the press is taken from the
        // recent ones, so it may come a little early.
        if (!(getFlagWord(2) & (STATE_FLAG_HIT | STATE_FLAG_GUARD_HIT)) || !data ||
            !(data->AttackF & cAttackData::ATTACK_F_JUMP_CANCEL) ||
            mAttack->getActiveTime() < static_cast<float>(data->mJCancelDelay))
            return -1;
    }
    // Keeps one jump from following another within 10 frames.
    if ((mAction == ACTION_JUMP || mAction == ACTION_AIR_JUMP) && mActionTime < 10.0f) return -1;
    // The limit counts jumps since the last reset: with mMultiJump at 2 the counts 0 and 1 may
    // jump and 2 may not. Without a database one jump is allowed.
    if (!(abilities & cChrAbility::FLAG_B_INFINITY_JUMP) &&
        mJumpCount >= (mDatabase ? mDatabase->mMultiJump : 1))
        return -1;
    // All refusals lie above this point, because from here on the state changes and the caller
    // gets an action.
    setFlag(2, STATE_FLAG_DEFAULT);
    setFlag(1, ACT_FLAG_REENTER);
    ++mJumpCount;
    if ((getFlagWord(2) & STATE_FLAG_FLOAT) || (act & (ACT_FLAG_FLOAT | ACT_FLAG_JUMP)))
        return ACTION_AIR_JUMP;
    // Down and jump on a floor that can be passed drops the character instead of lifting it. The
    // jump has been counted by then, so the drop uses one up.
    if (const auto* ground = static_cast<const iBgObject*>(mGroundObject);
        (mInput->mButtons & kDownButton) && mGroundKind != 0 && ground &&
        (ground->mAttribute & iBgObject::ATTR_THROUGH_DOWN)) {
        // The floor ray passes this floor: the character drops through it.
        mRideObject = ground;
        return ACTION_FALL;
    }
    return ACTION_JUMP;
}
