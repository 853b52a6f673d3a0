/*
 * Times 1,000 frames of a player's per-frame bookkeeping (hunger, guts, timers, health recovery,
 * skill watchers and enchantment lookups) against the same kind of arithmetic on plain structs.
 * The rig fills a character's enchantment list and ties a player to that character's data, so the
 * data has to outlive the player. Both loops search lists of forty entries with the same codes in
 * the same order, and change to one list has to be made to the other. State carries over from one
 * iteration to the next, so the timers start from zero only once.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrAbility.h"
#include "character/cChrInput.h"
#include "character/cChrStatus.h"
#include "character/tPlayer.h"
#include "items/cEnchantDatabase.h"
#include "state/cSpecCharacter.h"
#include "state/sSpec.h"
#include "system/Hash.h"

namespace {

// One benchmark iteration is this many frames; the item count multiplies by it, so the reported
// rate is frames per second.
constexpr int kFrames = 1000;
constexpr int kEnchants = 40;

// The eight codes one frame looks up; the hashes are taken once, as the rules keep them.
const uint32_t kLookups[8] = {Vx::hashStringConst("HpRecover"),    Vx::hashStringConst("HpRecover"),
                              Vx::hashStringConst("Mermaid"),      Vx::hashStringConst("TreasureMarker"),
                              Vx::hashStringConst("AutoBlocking"), Vx::hashStringConst("EasyBlocking"),
                              Vx::hashStringConst("Fullthrottle"), 0x35216607u};

// A heroine whose active enchantment list is full: forty filler entries with the codes the
// frame reads at the end, so every lookup scans the list.
struct PlayerRig {
    PlayerRig() {
        mSpec = std::make_unique<sSpec>();
        cSpecCharacter& heroine = *mSpec->getCharacter();
        // Entries 0 to 35 are fillers and 36 to 39 hold HpRecover, Mermaid, EasyBlocking and
        // Fullthrottle, in that order. The baseline builds its list with the same expression.
        for (int i = 0; i < kEnchants; ++i) {
            const std::string code = i < kEnchants - 4 ? "Filler" + std::to_string(i)
                                                       : std::string(i == kEnchants - 4   ? "HpRecover"
                                                                     : i == kEnchants - 3 ? "Mermaid"
                                                                     : i == kEnchants - 2 ? "EasyBlocking"
                                                                                          : "Fullthrottle");
            mEntries.push_back(std::make_unique<cEnchantDatabase>(code, 0));
            // The list gets a raw pointer while mEntries keeps ownership. The entries are separate
            // heap objects, so growth of mEntries does not move them.
            heroine.mActiveEnchants.push_back({mEntries.back().get(), 6, 0, 0});
        }
        mPlayer = std::make_unique<tPlayer>();
        tPlayer& p = *mPlayer;
        p.mPlayerNo = 0;
        p.mStatus->mWp = std::make_unique<STATUS_WP_T>();
        // Points into the character owned by mSpec, so the player must not be used after mSpec is
        // gone.
        p.mStatus->mWp->mpValue = &heroine.mWp;
        p.reset(0);
        p.setFlag(2, tCharacter::STATE_FLAG_DEFAULT);
        p.mInput->mStrength = 1.0f;
        p.mInBattle = 1;
        p.mSkillWatchers.resize(2);
    }
    // The player goes first because its status points into the spec's character; the enchantment
    // entries, which that character's list points to, are freed last, as members after this body.
    ~PlayerRig() {
        mPlayer.reset();
        mSpec.reset();
    }

    std::vector<std::unique_ptr<cEnchantDatabase>> mEntries;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<tPlayer> mPlayer;
};

void BM_PlayerUpdate(benchmark::State& state) {
    PlayerRig rig;
    tPlayer& p = *rig.mPlayer;
    for (auto _ : state) {
        int32_t sum = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            // Phase A additions.
            p.updateHunger();
            p.updateGuts();
            p.updateWpRefund(1.0f);
            p.updateWaterBonus();
            // The levels are summed and the sum is handed to DoNotOptimize below, so the lookups
            // cannot be dropped as unused.
            sum += p.getEnchantLevel(kLookups[3]) + p.getEnchantLevel(kLookups[4]) +
                   p.getEnchantLevel(kLookups[5]) + p.getEnchantLevel(kLookups[6]) + p.getEnchantLevel(kLookups[7]);
            // Timers.
            p.updateMoveKind(1.0f);
            p.updateSkillClocks(1.0f);
            p.updateHpRecovery(1.0f);
            // Phase B additions.
            p.updateSkillWatchers();
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(p.mHpRecoverTime);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PlayerUpdate);

// The same arithmetic and the same scans of the enchantment list over plain structs.
struct PlainEnchant {
    uint32_t mCode;
    int32_t mLevel;
    uint8_t mDisabled;
};
struct PlainSkillUse {
    int16_t mAction = -1;
    float mElapsed = 3600.0f;
};
struct PlainWatcher {
    uint8_t mDone = 0;
    std::vector<uint32_t> mShots;
};
struct PlainPlayer {
    std::vector<PlainEnchant> mEnchants;
    PlainSkillUse mSkillUse[8];
    std::vector<PlainWatcher> mWatchers = std::vector<PlainWatcher>(2);
    uint8_t mMoveKind = 0;
    uint8_t mHungryEnabled = 0;
    float mRunTime = 0.0f, mRunIdleTime = 1000.0f, mWpIdleTime = 0.0f, mWpRefund = 0.0f, mWpRefundTime = 0.0f;
    float mHpRecoverTime = 0.0f, mHpAdd = 0.0f, mGuts = 1.0f, mHpRate = 1.0f, mHpSub = 0.0f, mHungry = 1.0f;
    uint32_t mFlags = 0;

    // Returns the level of the first enabled entry with the code, or 0 if there is none. A hit on
    // HpRecover compares 37 entries; a code that is not in the list, such as TreasureMarker,
    // compares all 40.
    int32_t level(uint32_t code) const {
        for (const PlainEnchant& e : mEnchants) {
            if (e.mCode == code && !e.mDisabled) return e.mLevel;
        }
        return 0;
    }
};

void BM_PlayerUpdate_Baseline(benchmark::State& state) {
    PlainPlayer p;
    for (int i = 0; i < kEnchants; ++i) {
        const std::string code = i < kEnchants - 4 ? "Filler" + std::to_string(i)
                                                   : std::string(i == kEnchants - 4   ? "HpRecover"
                                                                 : i == kEnchants - 3 ? "Mermaid"
                                                                 : i == kEnchants - 2 ? "EasyBlocking"
                                                                                      : "Fullthrottle");
        p.mEnchants.push_back({Vx::hashString(code), 6, 0});
    }
    for (auto _ : state) {
        int32_t sum = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            // The level is looked up only once hunger has run out; mHungry stays at 1 here, so the
            // left test decides.
            p.mHungryEnabled = p.mHungry >= 1e-5f || p.level(kLookups[0]) > 0;
            // Full from half health up. Below that it ramps from 0.25 at a quarter of health or
            // less towards 0.6666: a rate of 0.375 gives 0.25 + 0.4166 * 0.5 = 0.4583.
            p.mGuts = p.mHpRate >= 0.5f ? 1.0f : 0.25f + 0.4166f * std::clamp((p.mHpRate - 0.25f) * 4.0f, 0.0f, 1.0f);
            if (p.mWpRefundTime >= 1e-5f) {
                p.mWpRefundTime = std::max(0.0f, p.mWpRefundTime - 1.0f);
                if (p.mWpRefundTime < 1e-5f) p.mWpRefund = 0.0f;
            }
            sum += p.level(kLookups[2]);
            sum += p.level(kLookups[3]) + p.level(kLookups[4]) + p.level(kLookups[5]) + p.level(kLookups[6]) +
                   p.level(kLookups[7]);
            p.mRunIdleTime = 0.0f;
            p.mRunTime += 1.0f;
            // The run time is not reset between iterations, so the kind is 1 for the first 89
            // frames and 2 from the 90th on.
            p.mMoveKind = p.mRunTime < 90.0f ? 1 : 2;
            for (PlainSkillUse& use : p.mSkillUse) {
                // Capped at 3600, which is also the starting value, so the clocks stay there while
                // the addition and the comparison still run.
                if (use.mAction != 0) use.mElapsed = std::min(3600.0f, use.mElapsed + 1.0f);
            }
            p.mWpIdleTime += 1.0f;
            const int32_t l = p.level(kLookups[1]);
            // The tiers are tested from the highest level down, so the first match wins. Level 6
            // gives 180, and level 0 gives 0, which skips the recovery step.
            const float interval = l >= 16 ? 300.0f : l >= 12 ? 260.0f : l >= 7 ? 220.0f : l >= 1 ? 180.0f : 0.0f;
            if (interval > 0.0f) {
                float t = interval;
                // The wait counts down only while flag bit 0 is clear and neither amount is
                // negative; otherwise it starts again at the full interval.
                if (!(p.mFlags & 1u) && p.mHpSub > -1e-5f && p.mHpAdd > -1e-5f) t = p.mHpRecoverTime - 1.0f;
                p.mHpRecoverTime = t;
                // At level 6 a finished wait adds 100 / 360, about 0.278, per frame. The interval
                // test above rules out level 0, so there is no division by zero.
                p.mHpAdd = t < 1e-5f ? 100.0f / (static_cast<float>(l) * 60.0f) : 0.0f;
            }
            // A watcher leaves only when it is done and has no shots left. Neither of the two is
            // ever marked done, so each frame tests both and removes none.
            std::erase_if(p.mWatchers, [](PlainWatcher& w) { return w.mDone == 1 && w.mShots.empty(); });
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(p.mHpRecoverTime);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_PlayerUpdate_Baseline);

}  // namespace
