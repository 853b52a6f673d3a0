/*
 * Calls the player's skill, guard, recovery and bonus methods directly, without a frame loop, and
 * checks the state they leave behind. Enchantments, WP and skill slots live in the character state
 * behind spec(), outside the heroine, so a test may set them before or after making her. Time
 * passes only through the frame counts handed to the update methods. The character state holds
 * plain pointers to enchantments and skills owned by the fixture, which fixes the order of
 * teardown. Tests that go through a table of enchantments clear the active ones on each pass,
 * since a new heroine alone would not remove them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "character/cChrAbility.h"
#include "character/cChrDamage.h"
#include "character/cChrInput.h"
#include "character/iChrEx.h"
#include "character/tPlayer.h"
#include "file/cPath.h"
#include "framework/system/AchieveTestSupport.h"
#include "combat/cAttack.h"
#include "combat/cAttackData.h"
#include "combat/iShot.h"
#include "combat/sShot.h"
#include "game/character/PlayerWorld.h"
#include "items/cEnchantDatabase.h"
#include "items/cSpecDb.h"
#include "items/iSkill.h"
#include "items/iSkillDatabase.h"
#include "stage/iBgObject.h"
#include "state/cSpecPlayData.h"
#include "system/Hash.h"
#include "system/iAchieveStat.h"
#include "system/sAchieve.h"

namespace {

using Vx::Vec2;
using Vx::Vec3;
using C = tCharacter;

// The player world with the enchantments and attack skills of the test's character state.
class PlayerSkillTest : public yoha::test::PlayerWorld {
protected:
    // The base goes first, because the character state it tears down still points at these skills
    // and enchantments. Clearing them earlier would leave it with dangling pointers.
    void TearDown() override {
        PlayerWorld::TearDown();
        mSkills.clear();
        mEnchants.clear();
    }
    // An active enchantment of the code (or of the code hash alone) at the level.
    void enchant(const char* code, int32_t level, uint32_t hash = 0) {
        // The vector owns the entry and the character state gets a plain pointer. That pointer
        // survives growth of the vector, because only the unique_ptr moves and not the entry.
        mEnchants.push_back(std::make_unique<cEnchantDatabase>(code, 0));
        // A hash of 0 keeps the code that the entry derived from its text; any other value
        // replaces it.
        if (hash) mEnchants.back()->mCode = hash;
        spec().mActiveEnchants.push_back({mEnchants.back().get(), level, 0, 0});
    }
    // An attack skill of the WP cost played as the action, put into the skill slot.
    cSkillAttack& skill(uint8_t slot, uint8_t cost, uint16_t action, uint8_t delay = 30,
                        const char* code = "Spin") {
        // Ownership is split: mSkillEntries keeps the database entry, mSkills the skill object,
        // and the slot only points at it. The returned reference stays valid after the moves,
        // since they move the owner and not the object.
        auto entry = std::make_unique<cSkillAttackDatabase>(code, 0);
        entry->mWp = cost;
        entry->mAnmNo = action;
        entry->mWpRecoverDelay = delay;
        auto object = std::make_unique<cSkillAttack>(entry.get(), static_cast<uint32_t>(mSkills.size()));
        object->mLevel = 0;
        cSkillAttack& made = *object;
        spec().mSkillAttacks[slot] = &made;
        mSkillEntries.push_back(std::move(entry));
        mSkills.push_back(std::move(object));
        return made;
    }
    // The difficulty outlives the heroine, so tests that turn easy on switch it back to normal (1)
    // at the end.
    void setEasy(bool easy) { mSpec->getPlayData()->mBattleDiffic = easy ? 0 : 1; }
    // Missing contents give -1, a value no test expects, so the check fails cleanly instead of
    // reading through null.
    static float buff(cChrAbilityContents* contents, uint8_t id) {
        return contents ? contents->getBuff(id)->getFloat() : -1.0f;
    }
    // Finds the first ability contents with the name, or null. The ability keeps ownership.
    static cChrAbilityContents* named(tCharacter& c, const char* name) {
        for (const auto& contents : c.mAbility->mNamed) {
            if (contents->mName == name) return contents.get();
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<cEnchantDatabase>> mEnchants;
    // Declared before mSkills, so destroyed after it: the skill objects were built with pointers
    // to these entries.
    std::vector<std::unique_ptr<cSkillAttackDatabase>> mSkillEntries;
    std::vector<std::unique_ptr<cSkillAttack>> mSkills;
};

TEST_F(PlayerSkillTest, SkillCostDoublesThenSaves) {
    struct CASE {
        int32_t mFullthrottle;
        int32_t mSaving;
        float mCost;
    };
    // The cost doubles first, then the saving takes its percentage: 20 with levels 3 and 50 goes
    // to 40 and then 20. The Fullthrottle level makes no difference, as 1 and 3 both double once,
    // and a saving above 100 stops at 0 instead of giving WP back.
    const CASE cases[] = {{0, 0, 20}, {1, 0, 40}, {0, 50, 10}, {3, 50, 20}, {0, 100, 0}, {1, 150, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mFullthrottle << " " << c.mSaving);
        spec().mActiveEnchants.clear();
        if (c.mFullthrottle) enchant("Fullthrottle", c.mFullthrottle);
        // This enchantment is matched by the given hash, not by the one made from its text.
        if (c.mSaving) enchant("CostSaving", c.mSaving, 0x35216607u);
        tPlayer& p = heroine();
        EXPECT_FLOAT_EQ(p.getSkillCost(20), c.mCost);
    }
}

TEST_F(PlayerSkillTest, SkillUsePaysWpThatEightFramesMayGiveBack) {
    tPlayer& p = heroine();
    ASSERT_NE(p.mStatus->mWp, nullptr);
    spec().mWp = 50.0f;
    skill(2, 20, 125, 40);
    p.mAction = 125;
    p.mPendingSkillSlot = 2;
    // Starting the action pays for the pending slot, 50 - 20 = 30, opens the refund and records
    // the use for the slot's clock.
    p.beginAction();
    EXPECT_FLOAT_EQ(spec().mWp, 30.0f);
    // The pending slot is used up here; left set, the next action would pay for it again.
    EXPECT_EQ(p.mPendingSkillSlot, tPlayer::kNoSkillSlot);
    EXPECT_EQ(p.mSkillUse[2].mAction, 125);
    EXPECT_EQ(p.mSkillUse[2].mDelay, 40);
    EXPECT_FLOAT_EQ(p.mSkillUse[2].mElapsed, 0.0f);
    EXPECT_FLOAT_EQ(p.mWpRefund, 20.0f);
    // Seven frames are still inside the window of eight. The refund then empties mWpRefund, so a
    // second call has nothing left to return.
    for (int i = 0; i < 7; ++i) p.updateWpRefund(1.0f);
    p.refundWp();
    EXPECT_FLOAT_EQ(spec().mWp, 50.0f) << "within the window the WP comes back";
    EXPECT_FLOAT_EQ(p.mWpRefund, 0.0f);

    p.mPendingSkillSlot = 2;
    p.beginAction();
    // The eighth frame closes the window, so this time the 20 WP stay spent.
    for (int i = 0; i < 8; ++i) p.updateWpRefund(1.0f);
    p.refundWp();
    EXPECT_FLOAT_EQ(spec().mWp, 30.0f) << "after eight frames nothing is given back";

    // The clocks run only once the skill's action has ended.
    p.updateSkillClocks(1.0f);
    EXPECT_FLOAT_EQ(p.mSkillUse[2].mElapsed, 0.0f);
    // While mAction is still the skill's 125 the clock stood at 0; any other action lets it run.
    p.mAction = 0;
    p.updateSkillClocks(5.0f);
    EXPECT_FLOAT_EQ(p.mSkillUse[2].mElapsed, 5.0f);
}

TEST_F(PlayerSkillTest, SkillUseThatCostsNothing) {
    struct CASE {
        const char* mWhat;
        uint16_t mSkillAction;
        bool mUnlimited;
    };
    // The first case plays action 125 while the slot's skill belongs to 126, so the pending slot
    // does not match. The second matches, but the unlimited gauge takes no payment.
    const CASE cases[] = {{"another action", 126, false}, {"GaugeUnlimited", 125, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mWhat);
        tPlayer& p = heroine();
        spec().mWp = 50.0f;
        skill(1, 20, c.mSkillAction);
        if (c.mUnlimited) p.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_GAUGE_UNLIMITED;
        p.mAction = 125;
        p.mPendingSkillSlot = 1;
        p.beginAction();
        EXPECT_FLOAT_EQ(spec().mWp, 50.0f);
        // -1 marks a slot without a recorded use, so neither case may start a recovery clock.
        EXPECT_EQ(p.mSkillUse[1].mAction, -1);
    }
}

TEST_F(PlayerSkillTest, SkillSlotNeedsTheWholeCost) {
    tPlayer& p = heroine();
    EXPECT_FALSE(p.canUseSkillSlot(0)) << "empty slot";
    skill(0, 20, 125);
    // The cost itself is enough: 19.9 is refused, exactly 20 is accepted.
    spec().mWp = 19.9f;
    EXPECT_FALSE(p.canUseSkillSlot(0));
    spec().mWp = 20.0f;
    EXPECT_TRUE(p.canUseSkillSlot(0));
    spec().mWp = 0.0f;
    // With the unlimited gauge the slot is usable even at 0 WP.
    p.mAbility->mBase.mFlagsB |= cChrAbility::FLAG_B_GAUGE_UNLIMITED;
    EXPECT_TRUE(p.canUseSkillSlot(0));
}

TEST_F(PlayerSkillTest, WatcherLivesUntilItsActionEndedAndItsShotsAreGone) {
    tPlayer& p = heroine();
    cSkillAttack& spin = skill(0, 10, 125);
    // The skill already sits in slot 0, yet the lookup finds nothing: it searches the inventory
    // and not the slots.
    EXPECT_EQ(p.getSkillWatcher(Vx::hashString("Spin")), nullptr) << "a skill she has not got";
    // The inventory owns the skill objects; hand this one over for the lookup.
    // The slot lets go of it first: the inventory is torn down before the character state.
    spec().mSkillAttacks[0] = nullptr;
    // Only the unique_ptr changes hands, so spin still refers to the same object. The emptied
    // element is popped afterwards to keep no null entry in mSkills.
    mSpec->getDb()->mSkills.push_back(std::move(mSkills.back()));
    mSkills.pop_back();
    cAttackSkillWatcher* watcher = p.getSkillWatcher(Vx::hashString("Spin"));
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(watcher->mSkill, &spin);
    EXPECT_EQ(p.getSkillWatcher(Vx::hashString("Spin")), watcher) << "the open watcher is reused";
    watcher->addShot(7);
    // Adding the same shot id twice keeps one entry.
    watcher->addShot(7);
    EXPECT_EQ(watcher->mShots, std::vector<uint32_t>{7});

    // An update drops the ids of shots that are no longer live, but the watcher itself stays
    // because its action has not ended.
    p.updateSkillWatchers();
    ASSERT_EQ(p.mSkillWatchers.size(), 1u) << "its action goes on";
    EXPECT_TRUE(p.mSkillWatchers[0].mShots.empty()) << "shot 7 is not live";
    // Starting the next action marks the open watchers as done.
    p.beginAction();
    EXPECT_EQ(p.mSkillWatchers[0].mDone, 1);
    // The lookup opens a second watcher here, as the first is finished.
    EXPECT_NE(p.getSkillWatcher(Vx::hashString("Spin")), &p.mSkillWatchers[0])
        << "a finished one is not reused";
    // Drops that second watcher, which is still open and would keep the list from becoming empty.
    p.mSkillWatchers.resize(1);
    p.updateSkillWatchers();
    EXPECT_TRUE(p.mSkillWatchers.empty());
}

TEST_F(PlayerSkillTest, TimedGuard) {
    addCamera(Vec3(0, 0, 500));
    struct CASE {
        const char* mWhat;
        uint32_t mButtons;
        float mHold;
        Vec2 mHit;
        bool mEasy;
        int32_t mEasyBlocking;
        bool mGuard;
    };
    constexpr uint32_t kGuard = 1u << 10, kRight = 1u << 0, kLeft = 1u << 1;
    // A hit travelling against the right stick's world direction comes from the right.
    const Vec3 right = cChrInput::directionToWorld(kRight);
    // Makes sure the stick maps to a real world direction; with a zero vector the directed cases
    // below would prove nothing.
    ASSERT_GT(right.x * right.x + right.z * right.z, 0.5f);
    // Hits are given as their direction of travel on the x and z axes, so one from the right
    // carries the negated right direction.
    const Vec2 fromRight(-right.x, -right.z), fromLeft(right.x, right.z);
    // The window includes its last frame: 10 guards, 11 does not. Easy and EasyBlocking 50 widen
    // it to 10 * 1.5 * 1.5 = 22.5, so 22 passes and 23 fails. The guard button together with a
    // direction is refused even where the stick alone would guard, and a hit crossing the stick at
    // a right angle is not countered.
    const CASE cases[] = {
        {"guard button just in time", kGuard, 10, Vec2(1, 0), false, 0, true},
        {"guard button a frame late", kGuard, 11, Vec2(1, 0), false, 0, false},
        {"easy with EasyBlocking 50", kGuard, 22, Vec2(1, 0), true, 50, true},
        {"easy with EasyBlocking 50, too late", kGuard, 23, Vec2(1, 0), true, 50, false},
        {"guard button with a direction", kGuard | kRight, 1, fromRight, false, 0, false},
        {"stick against the hit", kRight, 5, fromRight, false, 0, true},
        {"stick left against the hit", kLeft, 5, fromLeft, false, 0, true},
        {"stick toward the hit's way", kRight, 5, fromLeft, false, 0, false},
        {"stick across the hit", kRight, 5, Vec2(-right.z, right.x), false, 0, false},
        {"nothing held", 0, 0, Vec2(1, 0), false, 0, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mWhat);
        spec().mActiveEnchants.clear();
        if (c.mEasyBlocking) enchant("EasyBlocking", c.mEasyBlocking);
        setEasy(c.mEasy);
        tPlayer& p = heroine();
        p.mInput->mButtons = c.mButtons;
        // All hold times get the same value, so the case does not depend on which button's time is
        // read.
        for (float& hold : p.mInput->mHoldTime) hold = c.mHold;
        EXPECT_EQ(p.canBlock(c.mHit), c.mGuard);
    }
    setEasy(false);
}

TEST_F(PlayerSkillTest, AutoBlockingAndTheWindow) {
    tPlayer& p = heroine();
    enchant("AutoBlocking", 100);
    // Repeated fifty times, because a guard that works only by chance could pass a single try.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(p.acceptsAutoGuard(Vec2(1, 0))) << "level 100 always guards";
    spec().mActiveEnchants.clear();
    enchant("AutoBlocking", 0);
    for (int i = 0; i < 50; ++i)
        ASSERT_FALSE(p.acceptsAutoGuard(Vec2(1, 0))) << "level 0 only the timed guard";

    struct CASE {
        int32_t mEasyBlocking;
        bool mEasy;
        float mWindow;
    };
    // The factors multiply instead of adding up: 50 gives 10 * 1.5 = 15, easy alone 15 too, and
    // both 22.5 rather than 20.
    for (const CASE& c :
         {CASE{0, false, 10}, CASE{50, false, 15}, CASE{0, true, 15}, CASE{50, true, 22.5f}}) {
        spec().mActiveEnchants.clear();
        if (c.mEasyBlocking) enchant("EasyBlocking", c.mEasyBlocking);
        setEasy(c.mEasy);
        EXPECT_FLOAT_EQ(p.getGuardWindow(), c.mWindow);
    }
    setEasy(false);
}

TEST_F(PlayerSkillTest, HpRecoveryWaitsForCalm) {
    struct CASE {
        int32_t mLevel;
        bool mEasy;
        int mWait;  // frames in battle before recovery starts
    };
    // The wait grows with the level in steps: 180 for levels 1 and 6, 220 at 7, 260 at 12, 300 at
    // 16. Easy cuts it to three quarters, so 180 becomes 135 and 220 becomes 165.
    const CASE cases[] = {{6, false, 180},  {7, false, 220},  {6, true, 135}, {7, true, 165},
                          {12, false, 260}, {16, false, 300}, {1, false, 180}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.mLevel << (c.mEasy ? " easy" : ""));
        spec().mActiveEnchants.clear();
        enchant("HpRecover", c.mLevel);
        setEasy(c.mEasy);
        tPlayer& p = heroine();
        p.reset(0);
        ASSERT_NE(p.mHpAdd, nullptr);
        // A hit sets the wait back to the whole interval.
        p.setFlag(1, C::ACT_FLAG_DAMAGE);
        p.updateHpRecovery(1.0f);
        EXPECT_FLOAT_EQ(p.mHpRecoverTime, static_cast<float>(c.mWait));
        p.clearFlag(1, C::ACT_FLAG_DAMAGE);
        p.mInBattle = 1;
        int frames = 0;
        // The limit of 1000 ends the loop if recovery never starts; the count check below then
        // reports it.
        while (p.mHpAdd->getFloat() <= 0.0f && frames < 1000) {
            p.updateHpRecovery(1.0f);
            ++frames;
        }
        EXPECT_EQ(frames, c.mWait);
        const float max = static_cast<float>(p.getMainLife()->getHpMax());
        // A higher level waits longer and heals more slowly: level 6 adds 1/360 of the maximum,
        // level 12 adds 1/720. Easy raises the amount by half.
        EXPECT_FLOAT_EQ(p.mHpAdd->getFloat(), max / (c.mLevel * 60.0f) * (c.mEasy ? 1.5f : 1.0f));
        // Out of battle the wait runs at twice the speed.
        p.setFlag(1, C::ACT_FLAG_DAMAGE);
        // This second hit must also bring the recovery amount back to 0, or the loop below would
        // stop before its first update.
        p.updateHpRecovery(1.0f);
        p.clearFlag(1, C::ACT_FLAG_DAMAGE);
        p.mInBattle = 0;
        frames = 0;
        while (p.mHpAdd->getFloat() <= 0.0f && frames < 1000) {
            p.updateHpRecovery(1.0f);
            ++frames;
        }
        // At two steps a frame an odd wait rounds up: 135 takes 68 frames, 180 takes 90.
        EXPECT_EQ(frames, (c.mWait + 1) / 2);
    }
    setEasy(false);
}

TEST_F(PlayerSkillTest, HpRecoveryRestartsOnAttackOrDrainAndIsOffWithoutTheEnchantment) {
    enchant("HpRecover", 6);
    tPlayer& p = heroine();
    p.reset(0);
    p.mInBattle = 1;
    // Any value below the full 180 would do; it only has to differ so that the reset shows.
    p.mHpRecoverTime = 50.0f;
    p.setFlag(1, C::ACT_FLAG_ATTACK);
    p.updateHpRecovery(1.0f);
    EXPECT_FLOAT_EQ(p.mHpRecoverTime, 180.0f) << "an attack in battle";
    p.clearFlag(1, C::ACT_FLAG_ATTACK);
    p.mHpRecoverTime = 50.0f;
    // A negative value in buff 1 counts as a drain and restarts the wait without any hit or
    // attack.
    static_cast<cChrBuff<float>*>(p.mAbility->mBase.getBuff(1))->mValue = -2.0f;
    p.updateHpRecovery(1.0f);
    EXPECT_FLOAT_EQ(p.mHpRecoverTime, 180.0f) << "a drain";

    // Without the enchantment the update clears the recovery amount and leaves the wait at 300, as
    // the debug line shows.
    spec().mActiveEnchants.clear();
    p.updateHpRecovery(1.0f);
    EXPECT_FLOAT_EQ(p.mHpAdd->getFloat(), 0.0f);
    const std::vector<std::string> lines = p.getDebugLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2], "HpRecoverTime : 300\n");
    EXPECT_EQ(lines[0], "Move : Walk\n");
    EXPECT_EQ(lines[1], "Act : 0 Standard\n");
}

TEST_F(PlayerSkillTest, GutsOnEasyDifficulty) {
    setEasy(true);
    tPlayer& p = heroine();
    p.reset(0);
    ASSERT_NE(p.mGuts, nullptr);
    // The factor drops in a step below half life: 0.5 still gives 1, while 0.49 already gives
    // about 0.65. At 0.2 it is down to 0.25.
    for (const auto& [rate, value] :
         {std::pair{0.5f, 1.0f}, {0.49f, 0.649936f}, {0.2f, 0.25f}, {1.0f, 1.0f}}) {
        p.getMainLife()->setHpRate(rate);
        p.updateGuts();
        EXPECT_NEAR(buff(p.mGuts, 5), value, 1e-4f) << rate;
    }
    setEasy(false);
    // The difficulty is taken up by reset(), so the Guts contents are gone only after this call.
    p.reset(0);
    EXPECT_EQ(p.mGuts, nullptr) << "normal difficulty has none";
}

TEST_F(PlayerSkillTest, EnchantmentBonuses) {
    cAttackData block;
    DAMAGE_T lethal;
    lethal.mResult = DAMAGE_T::RESULT_LETHAL;
    lethal.mDamage = 30.0f;
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);

    // All five enchantments are active together, so each check also shows that an event grants its
    // own bonus beside the others.
    enchant("Revenge", 30);
    enchant("BlockingShield", 40);
    enchant("SoulSteal", 50);
    enchant("LifeSteal", 10);
    enchant("Mermaid", 20);
    tPlayer& p = heroine();

    p.onGuardSuccess();
    cChrAbilityContents* revenge = named(p, "Revenge");
    ASSERT_NE(revenge, nullptr);
    // Level 30 adds 30 percent to the factor, 1 + 0.3.
    EXPECT_FLOAT_EQ(buff(revenge, 4), 1.3f);
    EXPECT_FLOAT_EQ(revenge->mRemaining, 360.0f);
    // Both bits of 0x11 must be set; other flags are left open.
    EXPECT_EQ(revenge->mFlagsA & 0x11u, 0x11u);
    // The shield lowers its factor by the level instead: 1 - 0.4 = 0.6.
    EXPECT_FLOAT_EQ(buff(named(p, "BlockingShield"), 5), 0.6f);

    // Remembered because the life steal is added to the pending amount; only the difference, 10
    // percent of the maximum, is checked.
    const float pending = p.getMainLife()->mPending;
    p.onAttackLanded(block, *boar, lethal);
    EXPECT_FLOAT_EQ(buff(named(p, "SoulSteal"), 4), 1.5f);
    EXPECT_FLOAT_EQ(p.getMainLife()->mPending - pending,
                    0.1f * static_cast<float>(p.getMainLife()->getHpMax()));
    p.onAttackLanded(block, *boar, lethal);
    p.onAttackLanded(block, *boar, lethal);
    // Three defeats at level 50 give 1 + 3 * 0.5 = 2.5, collected in one entry.
    EXPECT_FLOAT_EQ(buff(named(p, "SoulSteal"), 4), 2.5f) << "each defeat adds 0.5, no cap";
    DAMAGE_T hit;
    hit.mDamage = 5.0f;
    p.onAttackLanded(block, *boar, hit);
    EXPECT_FLOAT_EQ(buff(named(p, "SoulSteal"), 4), 2.5f) << "a hit that does not defeat gives nothing";

    EXPECT_EQ(named(p, "Mermaid"), nullptr);
    p.updateWaterBonus();
    EXPECT_EQ(named(p, "Mermaid"), nullptr) << "not on water";
    // Stands in as the ground object only by its address. The pointer is cleared again further
    // down, before the later calls.
    const int water = 0;
    p.mGroundObject = &water;
    p.mGroundKind = iBgObject::BGMAT_WATER;
    p.updateWaterBonus();
    ASSERT_NE(named(p, "Mermaid"), nullptr);
    EXPECT_FLOAT_EQ(buff(named(p, "Mermaid"), 8), 1.2f);
    EXPECT_FLOAT_EQ(buff(named(p, "Mermaid"), 9), 1.2f);
    // Shortened to 3 so that the renewal shows: each update on water sets the time back to 60.
    named(p, "Mermaid")->mRemaining = 3.0f;
    p.updateWaterBonus();
    EXPECT_FLOAT_EQ(named(p, "Mermaid")->mRemaining, 60.0f);
    p.mGroundObject = nullptr;

    spec().mActiveEnchants.clear();
    // 1 - 1.5 would be negative, so the factor stops at 0. The new guard also replaces the 0.6
    // that the earlier one left.
    enchant("BlockingShield", 150);
    p.onGuardSuccess();
    EXPECT_FLOAT_EQ(buff(named(p, "BlockingShield"), 5), 0.0f);
}

namespace {
// Counts the guard notices that reach an attacker's extension.
class GuardedCountingEx : public iChrEx {
public:
    using iChrEx::iChrEx;
    void onGuarded() override { ++mGuarded; }
    int mGuarded = 0;
};
}  // namespace

TEST_F(PlayerSkillTest, AGuardTellsTheLastAttackersExtension) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    auto counting = std::make_unique<GuardedCountingEx>(*boar);
    // Taken before the move: the boar owns the extension afterwards, and the reference stays valid
    // because the object does not move.
    GuardedCountingEx& ex = *counting;
    boar->mChrEx = std::move(counting);
    tPlayer& p = heroine();

    p.onGuardSuccess();
    EXPECT_EQ(ex.mGuarded, 0) << "no attacker yet";
    // The attacker is found through the id in the second attack info, whatever the field is
    // called; until it is set, a guard notifies nobody.
    p.mAttackInfos[1]->mVictimId = boar->getId();
    p.onGuardSuccess();
    EXPECT_EQ(ex.mGuarded, 1);
}

TEST_F(PlayerSkillTest, TreasureMarkerByDistance) {
    struct CASE {
        float mDistance;
        int32_t mFrame;
        int8_t mRow;
    };
    // Each distance band has its own beat. Up to 1200 row 2 comes every 60 frames, up to 2400 row
    // 1 every 105, and beyond that row 0 every 150. The last band still answers at 3599 but not at
    // 3599.5. Off the beat the result is -1, and frame 0 counts as on it.
    const CASE cases[] = {{1200.0f, 60, 2},  {1200.0f, 59, -1}, {1200.5f, 105, 1}, {2400.0f, 210, 1},
                          {2400.0f, 60, -1}, {2400.5f, 150, 0}, {3599.0f, 300, 0}, {3599.5f, 150, -1},
                          {3600.0f, 0, -1},  {0.0f, 0, 2}};
    for (const CASE& c : cases)
        EXPECT_EQ(tPlayer::chooseTreasureMarker(c.mDistance, c.mFrame), c.mRow)
            << c.mDistance << " @" << c.mFrame;
    tPlayer& p = heroine();
    EXPECT_EQ(p.updateTreasureMarker(60), -1) << "no marker without the enchantment";
    enchant("TreasureMarker", 1);
    // The enchantment alone is not enough; without a stage the result stays -1.
    EXPECT_EQ(p.updateTreasureMarker(60), -1) << "no stage, no treasure";
}

TEST_F(PlayerSkillTest, HitEffectByKindAndLevel) {
    struct CASE {
        uint8_t mKind;
        uint8_t mLevel;
        const char* mEffect;
        uint32_t mSound;
    };
    // Kind picks the blow or the sword set and level the strength. Levels above 2 keep the
    // strongest one, as 3 and 7 show.
    const CASE cases[] = {
        {0, 0, "Effect/Common/HitBlowW.eft", 848}, {0, 1, "Effect/Common/HitBlowM.eft", 846},
        {0, 2, "Effect/Common/HitBlowS.eft", 847}, {1, 0, "Effect/Common/HitSwdW.eft", 856},
        {1, 1, "Effect/Common/HitSwdM.eft", 854},  {1, 2, "Effect/Common/HitSwdS.eft", 855},
        {1, 7, "Effect/Common/HitSwdS.eft", 855},  {0, 3, "Effect/Common/HitBlowS.eft", 847},
    };
    tPlayer& p = heroine();
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mKind) << " " << int(c.mLevel));
        cAttackData block;
        block.mLevel = c.mLevel;
        p.mAttack->start(&block, 0, 0.0f);
        p.setHitEffect(c.mKind);
        const cAttackData* own = p.mAttack->getCurrentData();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->mFx[0].mEffect, Vx::hashString(c.mEffect));
        EXPECT_EQ(own->mFx[0].mSound, c.mSound);
        // The block lives for one pass only, so the attack is ended before it goes out of scope.
        p.mAttack->start(nullptr, 0, 0.0f);
    }
}

}  // namespace

// The largest single hit is kept only where the statistic is listed; a listed one rises only,
// within its range.
TEST_F(PlayerSkillTest, DamageOnceStatisticFollowsTheLargestHitWhenListed) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    tPlayer& p = heroine();
    cAttackData block;
    DAMAGE_T hit;
    // Reuses one hit record, changing only its damage, and lands it through the same path as a
    // real attack.
    const auto land = [&](float amount) {
        hit.mDamage = amount;
        p.onAttackLanded(block, *boar, hit);
    };
    // Must simply do nothing, as no manager exists to record it.
    land(40.0f);  // no achievement manager
    {
        // Scoped, so that this manager is gone before the one with the loaded tables is made.
        Vx::sAchieve unlisted;  // a manager without the statistic
        land(40.0f);
        EXPECT_EQ(yoha::test::findStat(unlisted, "Stat_DamageOnce"), nullptr);
    }

    writeData(Vx::sAchieve::kStatPath,
              yoha::test::achieveStatTable({"Stat_Other,0,0,100,-", "Stat_DamageOnce,0,0,1000000,-"}));
    writeData(Vx::sAchieve::kDataPath, yoha::test::achieveDataTable({}));
    // Both tables have to be read before loadTables() is called on the manager.
    ASSERT_GE(mFile->read(Vx::cPath(Vx::sAchieve::kStatPath), sync()), 0);
    ASSERT_GE(mFile->read(Vx::cPath(Vx::sAchieve::kDataPath), sync()), 0);
    Vx::sAchieve achieve;
    achieve.loadTables();
    const Vx::iAchieveStat* stat = yoha::test::findStat(achieve, "Stat_DamageOnce");
    ASSERT_NE(stat, nullptr);
    land(123.7f);
    // The fraction is cut off, not rounded: 123.7 is kept as 123.
    EXPECT_EQ(stat->getInt(), 123);
    EXPECT_EQ(yoha::test::findStat(achieve, "Stat_Other")->getInt(), 0);
    land(50.0f);
    EXPECT_EQ(stat->getInt(), 123) << "a smaller hit leaves the record";
    // Larger than a 32-bit signed integer can hold, so the value has to be limited to the range
    // before it is converted.
    land(3.0e9f);
    EXPECT_EQ(stat->getInt(), 1000000) << "held to the range";
}

namespace {
// The smallest shot that can be created: it only has to carry an id and stand in the list of live
// shots.
class WatchedShot : public iShot {
public:
    using iShot::iShot;
    uint8_t getType() const override { return 0; }
};
}  // namespace

// A watcher whose action has ended stays, with its results unsent, while one of its shots is
// live, and goes with its messages on the first update after the shot has left the list.
TEST_F(PlayerSkillTest, WatcherWaitsForItsLiveShot) {
    // The watchers are not handed this list, yet their update checks shot ids against it, so it
    // must exist while they are updated.
    sShot shots;
    tPlayer& p = heroine();
    cSkillAttack& spin = skill(0, 10, 125);
    spec().mSkillAttacks[0] = nullptr;
    mSpec->getDb()->mSkills.push_back(std::move(mSkills.back()));
    mSkills.pop_back();
    cAttackSkillWatcher* watcher = p.getSkillWatcher(Vx::hashString("Spin"));
    ASSERT_NE(watcher, nullptr);
    ASSERT_EQ(watcher->mSkill, &spin);
    WatchedShot shot(shots.newId(), nullptr);
    shots.addShot(&shot);
    watcher->addShot(shot.getId());
    // Gives the watcher a result to report once it finishes.
    watcher->mResult |= cAttackSkillWatcher::RESULT_HIT;
    p.beginAction();
    ASSERT_EQ(p.mSkillWatchers[0].mDone, 1);

    // Repeated, because a finished watcher must survive every update while the shot is live, not
    // just the first.
    for (int frame = 0; frame < 3; ++frame) {
        p.updateSkillWatchers();
        ASSERT_EQ(p.mSkillWatchers.size(), 1u) << "the shot flies on";
        EXPECT_EQ(p.mSkillWatchers[0].mShots, std::vector<uint32_t>{shot.getId()});
    }
    // Only leaving the list matters here; the shot object itself still exists when the watcher is
    // dropped.
    shots.remove(&shot);
    p.updateSkillWatchers();
    EXPECT_TRUE(p.mSkillWatchers.empty());
}
