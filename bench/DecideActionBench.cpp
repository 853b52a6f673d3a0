// One frame of action selection for 200 characters in four mixed states (idle with the stick
// held, airborne, stiff from a hit, attacking with a combo line waiting), each with an
// eight-entry input table: the frame's requests cleared, the action decided and the timers
// advanced. The baseline makes the same decisions in one plain function over plain structs
// holding the same flag words, timers and input words.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "character/cChrCmdCombo.h"
#include "character/cChrDamage.h"
#include "character/cChrInput.h"
#include "character/tCharacter.h"
#include "system/sTask.h"

namespace {

using C = tCharacter;

// The setups are dealt out by i % 4, so each has 50 characters.
constexpr int kCharacters = 200;
constexpr float kEps = 1e-5f;
// Action bits that still count as idle. In plainDecide, a bit outside this set takes away
// STATE_FLAG_DEFAULT and, without that flag, stops the choice of a move.
constexpr uint32_t kIdleBits = C::ACT_FLAG_STAND | C::ACT_FLAG_SIT | C::ACT_FLAG_FLOAT | C::ACT_FLAG_STEP |
                               C::ACT_FLAG_MOVE | C::ACT_FLAG_BACK_MOVE | C::ACT_FLAG_REENTER;
constexpr uint32_t kJump = 1u << 9;

// Eight entries none of which matches the frame's input, so every frame walks all of them:
// kinds 0-5 (the attack state only looks at kind 5), some with a direction.
std::vector<uint8_t> inputTable() {
    // Each entry takes 24 bytes: kind at 0, direction at 4, buttons at 8, required and forbidden
    // action bits at 12 and 16, and the action at 20. The two masks stay zero, which turns their
    // tests off. With the end mark the table is 8 * 24 + 2 = 194 bytes.
    std::vector<uint8_t> bytes;
    for (uint16_t i = 0; i < 8; ++i) {
        uint8_t raw[24] = {};
        const uint16_t kind = i % 6;
        // The pad word is 0x4 or 0, so a held stick passes this direction test and it is the
        // button test that rejects the entry.
        const uint32_t direction = (i & 1) ? 0x4u : 0u;
        // The buttons are bits 6 to 9, none of which is in 0x4.
        const uint32_t buttons = 1u << (6 + i % 4);
        const uint16_t action = static_cast<uint16_t>(100 + i);
        std::memcpy(raw + 0, &kind, 2);
        std::memcpy(raw + 4, &direction, 4);
        std::memcpy(raw + 8, &buttons, 4);
        std::memcpy(raw + 20, &action, 2);
        bytes.insert(bytes.end(), raw, raw + 24);
    }
    // Two equal bytes read as kind 0xFFFF in either byte order and end the walk.
    bytes.insert(bytes.end(), {0xFF, 0xFF});
    return bytes;
}

// The state a character is put back into before each frame, by kind.
struct Setup {
    uint32_t mAct;
    uint32_t mState;
    // Index into the stiff timers; 0 means that none is running.
    int32_t mStiffSlot;
    float mStiff;
    // -1 stands for no waiting combo action.
    int32_t mCombo;
};
// The stiff time is so long that one step only takes it from 1000000 to 999999, and it is set
// again before the next frame, so the character never recovers.
constexpr Setup kSetups[4] = {
    {C::ACT_FLAG_STAND, C::STATE_FLAG_DEFAULT, 0, 0.0f, -1},
    {C::ACT_FLAG_FLOAT | C::ACT_FLAG_JUMP, C::STATE_FLAG_FLOAT, 0, 0.0f, -1},
    {C::ACT_FLAG_DAMAGE, 0, 1, 1.0e6f, -1},
    {C::ACT_FLAG_ATTACK, 0, 0, 0.0f, 21},
};

struct World {
    // The table is complete before the characters take raw pointers into it, and it must not be
    // resized while they live.
    World() : mTasks(1), mTable(inputTable()) {
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<tCharacter>();
            c->setFrameDelta(1.0f);
            c->mInputTable = mTable.data();
            c->mInputTableEnd = mTable.data() + mTable.size();
            mCharacters.push_back(std::move(c));
        }
    }
    Vx::sTask mTasks;
    std::vector<uint8_t> mTable;
    std::vector<std::unique_ptr<tCharacter>> mCharacters;
};

void prepare(tCharacter& c, const Setup& s, uint32_t pad) {
    // Both words are cleared completely first, so nothing the last decision changed carries over
    // into this frame.
    c.clearFlag(1, ~0u);
    c.clearFlag(2, ~0u);
    c.setFlag(1, s.mAct);
    c.setFlag(2, s.mState);
    c.mStiffSlot = s.mStiffSlot;
    // Timer 1 is written for every setup; those with slot 0 just store zero there.
    c.mStiffTime[1] = s.mStiff;
    c.mCmdCombo->mAction = s.mCombo;
    // The same word is both held and freshly pressed, so the input counts as a new press whenever
    // the pad is on.
    c.mInput->mButtons = pad;
    c.mInput->mTrigger = pad;
    c.mInput->mStick = Vx::Vec2(pad ? 1.0f : 0.0f, 0.0f);
    c.mInput->mStrength = pad ? 1.0f : 0.0f;
}

void BM_DecideAction(benchmark::State& state) {
    World world;
    uint32_t frame = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < world.mCharacters.size(); ++i) {
            tCharacter& c = *world.mCharacters[i];
            // Neighbouring characters take turns. In even frames the odd ones hold the stick,
            // which are the airborne and attacking setups; in odd frames it is the idle and stiff
            // ones. Each setup is thus timed with and without input.
            prepare(c, kSetups[i % 4], ((frame + i) & 1) ? 0x4u : 0u);
            c.clearFrameRequests();
            // The results are summed so that the decisions cannot be optimised away. An undecided
            // frame adds -1, hence the signed type.
            sum += c.decideAction();
            c.updateTimers(1.0f);
        }
        ++frame;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DecideAction);

// The same words and timers in plain structs.
struct PlainCharacter {
    // The code below uses word 0 for character flags, 1 for action, 2 for state and 5 for sub
    // flags.
    uint32_t mFlags[8] = {};
    uint32_t mSysFlag = 0;
    int32_t mStiffSlot = 0;
    float mStiffTime[4] = {};
    float mDamageTime = 0.0f, mAirDamageTime = 0.0f;
    float mSinceDealt = 0.0f, mSinceTaken = 0.0f, mSinceGuard = 0.0f;
    float mAge = 0.0f, mDeadTime = 0.0f, mInvincible = 0.0f, mScriptTime = 0.0f;
    int32_t mComboCount = 0;
    float mComboTime = 0.0f;
    int32_t mJumpCount = 0, mChargeLevel = 0, mAction = 0, mLandAction = -1, mMultiJump = 1;
    float mActionTime = 0.0f, mYaw = 0.0f;
    // Bit 0 of the window lets an attack look at kind 5 entries; plainTable opens and closes it.
    uint8_t mButton2Window = 0, mAirRecoveryMode = 0, mDamageKind = 0;
    int32_t mSpatkAction = -1, mComboAction = -1;
    const uint8_t* mTable = nullptr;
    const uint8_t* mTableEnd = nullptr;
    uint32_t mWords[6] = {};  // buttons, trigger, release, repeat, recent, rapid
    float mStickX = 0.0f, mStrength = 0.0f;
    float mHoldTimeOld[12] = {};
};

// Copying the bytes avoids an unaligned read, since the table is a plain byte array.
uint32_t rd32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
uint16_t rd16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Goes through the whole table without stopping at a match, so the last matching entry wins; -1
// means none did. A match also decides whether the follow-up window is open afterwards.
int32_t plainTable(PlainCharacter& c, bool fromAttack) {
    const uint32_t act = c.mFlags[1], state = c.mFlags[2];
    // The time is cut to a whole number, so 2.9 still counts as early and 3.0 does not.
    const bool early = static_cast<int32_t>(c.mActionTime) < 3;
    if (!early) c.mButton2Window &= 0xFE;
    int32_t action = -1;
    bool matched = false, last5 = false;
    // The bound only promises the two bytes of a kind. The test below also stops at a tail too
    // short for a full entry. Here the end mark sits at byte 192 of 194, so it can still be read.
    for (const uint8_t* p = c.mTable; p + 2 <= c.mTableEnd; p += 24) {
        const uint16_t kind = rd16(p);
        if (kind == 0xFFFF || c.mTableEnd - p < 24) break;
        // Kinds 3 and 5 both read the recent word, and kind 4 the repeat word. A kind above 6 gets
        // an empty word, which only an entry without buttons can match.
        static constexpr uint32_t kWordOfKind[7] = {0, 1, 2, 4, 3, 4, 5};
        const uint32_t word = kind <= 6 ? c.mWords[kWordOfKind[kind]] : 0u;
        if (fromAttack) {
            // From an attack only kind 5 passes, and only with the window open and neither a combo
            // nor a throw in progress.
            if (kind != 5 || (state & C::STATE_FLAG_COMBO) || (act & C::ACT_FLAG_THROW) || !(c.mButton2Window & 1))
                continue;
        } else if ((act & C::ACT_FLAG_JUMP) && (kind != 5 || !early)) {
            // During a jump only kind 5 passes, and only in the early frames.
            continue;
        }
        const uint32_t direction = rd32(p + 4), buttons = rd32(p + 8);
        const uint32_t required = rd32(p + 12), forbidden = rd32(p + 16);
        // One shared direction bit is enough, and it is looked up in the held buttons for every
        // kind. The button test below needs all of its bits.
        if (direction && !(c.mWords[0] & direction)) continue;
        if ((word & buttons) != buttons) continue;
        // A release after a hold of 16 or more does not count. Only the lowest released bit is
        // checked, and the word must not be zero because __builtin_ctz has no defined result for
        // zero.
        if (kind == 2 && word) {
            const int bit = __builtin_ctz(word);
            if (bit < 12 && c.mHoldTimeOld[bit] >= 16.0f) continue;
        }
        if ((required && !(act & required)) || (forbidden && (act & forbidden))) continue;
        // The signed cast turns a stored 0xFFFF into -1.
        action = static_cast<int16_t>(rd16(p + 20));
        matched = true;
        last5 = kind == 5;
    }
    // A last match of kind 5 closes the window, a match of another kind opens it, and without a
    // match it stays as it was.
    if (matched) c.mButton2Window = last5 ? (c.mButton2Window & 0xFE) : (c.mButton2Window | 1);
    return action;
}

// The tests run in order of precedence and the first that applies returns, so moving one changes
// which action wins. -1 means no new action.
int32_t plainDecide(PlainCharacter& c) {
    uint32_t* f = c.mFlags;
    // The frame's requests.
    f[2] &= ~(C::STATE_FLAG_HIT_FRAME | C::STATE_FLAG_RESUME_STIFF);
    if (f[1] & ~kIdleBits) {
        f[2] &= ~C::STATE_FLAG_DEFAULT;
    } else {
        // While the damage state lasts, the charge level and the damage sub flag are kept even
        // though the action bits look idle.
        if (!(f[2] & C::STATE_FLAG_DAMAGE)) {
            f[5] &= ~C::SUB_FLAG_DAMAGE_STATE;
            c.mChargeLevel = 0;
        }
        f[2] = (f[2] & ~C::STATE_FLAG_ACTIVE) | C::STATE_FLAG_DEFAULT;
        if (!(f[2] & (C::STATE_FLAG_DAMAGE | C::STATE_FLAG_GUARD))) std::fill_n(c.mStiffTime, 4, 0.0f);
    }
    // The decision.
    if (f[5] & (C::SUB_FLAG_THROWING | C::SUB_FLAG_THROWN)) return -1;
    const bool dead = f[0] & C::CHR_FLAG_DEAD;
    const int32_t slot = c.mStiffSlot;
    // Slot 0 means no stiffness, and the upper bound keeps the index inside the four timers.
    if (slot > 0 && slot < 4 && c.mStiffTime[slot] > kEps) {
        c.mStiffTime[slot] -= 1.0f;
        if (c.mStiffTime[slot] < kEps) {
            c.mStiffTime[slot] = 0.0f;
            c.mStiffSlot = 0;
        }
    }
    if ((f[2] & C::STATE_FLAG_FALL) && !(f[1] & (C::ACT_FLAG_DAMAGE | C::ACT_FLAG_ATTACK))) return 12;
    if (dead || (f[2] & C::STATE_FLAG_DAMAGE)) return c.mDamageKind ? 40 : -1;
    if (f[2] & C::STATE_FLAG_GUARD) return (f[2] & C::STATE_FLAG_FLOAT) ? 22 : 21;
    // The airborne setup ends here with -1, because it has no damage bit, so it never reaches the
    // table.
    if (f[2] & C::STATE_FLAG_FLOAT) {
        const uint32_t act = f[1];
        if ((act & C::ACT_FLAG_DAMAGE) && (act & C::ACT_FLAG_FLOAT) && c.mAirRecoveryMode == 0) return 30;
        return -1;
    }
    if (f[2] & C::STATE_FLAG_TAKEON) return 13;
    const uint32_t act = f[1];
    // Every path in this branch returns, so an attacking character never gets as far as the moves
    // below.
    if ((act & C::ACT_FLAG_ATTACK) && !(act & (C::ACT_FLAG_DAMAGE | C::ACT_FLAG_TDOWN))) {
        if (c.mSpatkAction >= 0) return c.mSpatkAction;
        if (c.mComboAction >= 0 && c.mComboTime > 0.0f) return c.mComboAction;
        return plainTable(c, true);
    }
    if ((f[2] & C::STATE_FLAG_DEFAULT) || ((act & C::ACT_FLAG_STAND) && (act & C::ACT_FLAG_JUMP))) {
        f[2] &= ~(C::STATE_FLAG_CANCEL | C::STATE_FLAG_COMBO);
        // Without a match the decision goes on to the moves. The idle setup takes this way in
        // every frame.
        if (const int32_t a = plainTable(c, false); a != -1) return a;
    }
    // Moves.
    if (!(act & (C::ACT_FLAG_JUMP | C::ACT_FLAG_GUARD | C::ACT_FLAG_DAMAGE | C::ACT_FLAG_DOWN)) &&
        (c.mWords[1] & kJump) && c.mJumpCount < c.mMultiJump) {
        // The count grows with each jump and goes back to zero only further down, when the
        // character is free to move, so no more than mMultiJump jumps fit in between.
        ++c.mJumpCount;
        return 10;
    }
    if (act & C::ACT_FLAG_STEP) return -1;
    // The stiff setup stops here: its damage bit is not an idle bit and the default flag is gone.
    if (!(f[2] & C::STATE_FLAG_DEFAULT) && (act & ~kIdleBits)) return -1;
    c.mJumpCount = 0;
    if (c.mStrength < kEps) return 0;
    // Between -0.25 and 0.25 the facing stays as it was. The held stick gives 1.0, so the yaw
    // becomes -90 and the result is 2.
    if (c.mStickX <= -0.25f) c.mYaw = 90.0f;
    if (c.mStickX >= 0.25f) c.mYaw = -90.0f;
    return 2;
}

void plainTimers(PlainCharacter& c) {
    c.mAge += 1.0f;
    c.mSinceDealt += 1.0f;
    c.mSinceTaken += 1.0f;
    c.mSinceGuard += 1.0f;
    // The time is counted down inside the condition, so it only runs while there is a combo count.
    if (c.mComboCount != 0 && (c.mComboTime -= 1.0f) < kEps) c.mComboCount = 0, c.mComboTime = 0.0f;
    const uint32_t act = c.mFlags[1];
    if ((act & C::ACT_FLAG_DAMAGE) || ((act & C::ACT_FLAG_DOWN) && !(act & C::ACT_FLAG_WAKEUP))) {
        c.mDamageTime += 1.0f;
        if (act & C::ACT_FLAG_FLOAT) c.mAirDamageTime += 1.0f;
    } else if (c.mDamageTime >= kEps) {
        // Reached in the first frame after the damage ends; zeroing the time keeps it from running
        // again in the next one.
        c.mDamageTime = c.mAirDamageTime = 0.0f;
        std::fill_n(c.mStiffTime, 4, 0.0f);
    }
    if (c.mInvincible > kEps) c.mInvincible = std::max(0.0f, c.mInvincible - 1.0f);
    if (c.mScriptTime > kEps) c.mScriptTime = std::max(0.0f, c.mScriptTime - 1.0f);
}

void BM_DecideAction_Baseline(benchmark::State& state) {
    // Declared before the characters, which keep raw pointers into it.
    const std::vector<uint8_t> table = inputTable();
    std::vector<PlainCharacter> characters(kCharacters);
    for (PlainCharacter& c : characters) {
        c.mTable = table.data();
        c.mTableEnd = table.data() + table.size();
    }
    uint32_t frame = 0;
    int64_t sum = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < characters.size(); ++i) {
            PlainCharacter& c = characters[i];
            const Setup& s = kSetups[i % 4];
            const uint32_t pad = ((frame + i) & 1) ? 0x4u : 0u;
            // Plain assignments do here what prepare does through the character's methods, with
            // the same setups and the same alternating pad.
            c.mFlags[1] = s.mAct;
            c.mFlags[2] = s.mState;
            c.mStiffSlot = s.mStiffSlot;
            c.mStiffTime[1] = s.mStiff;
            c.mComboAction = s.mCombo;
            c.mWords[0] = c.mWords[1] = pad;
            c.mStickX = c.mStrength = pad ? 1.0f : 0.0f;
            sum += plainDecide(c);
            plainTimers(c);
        }
        ++frame;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DecideAction_Baseline);

}  // namespace
