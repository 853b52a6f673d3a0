/*
 * Tests what a beaten character pays out and how effects attached to a character end or hide. The
 * split tests feed amounts straight to the functions that cut amber into large, medium and small
 * pickups. The ChrRewardTest drop cases go through a character instead: amber is set on its main
 * status, a defeat is called or caused by a life loss, and the item objects are read back from the
 * sItemObject manager. That manager must exist with its kinds registered before anything drops,
 * which the fixture sees to. The effect tests set flags on a bare character and compare result
 * codes or the records left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CharacterWorld.h"
#include "character/ChrDefeatReward.h"
#include "character/cChrAbility.h"
#include "character/cChrStatus.h"
#include "combat/sItemObject.h"
#include "combat/tItemObject.h"
#include "file/cResourceCsvEnemyDrop.h"
#include "game/stage/StageTestSupport.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/cRandomPool.h"

namespace {

using C = tCharacter;
using E = tCharacter::EFFECT_T;

// "L36" for a large pickup of 36, and so on, in drop order.
std::vector<std::string> describe(const std::vector<AMBER_DROP_T>& drops) {
    std::vector<std::string> out;
    // The pickup names start with the eight letters of "Magatama", so index 8 is the size letter.
    // A name with fewer than nine characters would not fit this helper.
    for (const AMBER_DROP_T& drop : drops)
        out.push_back(std::string(1, drop.mName[8]) + std::to_string(drop.mAmount));
    return out;
}

TEST(ChrAmberSplitTest, SizesAndRests) {
    // The pool is not passed to the split, so a call can only reach it through shared state. It is
    // kept alive for the whole test.
    Vx::cRandomPool pool(1, 77);
    using V = std::vector<std::string>;
    // The large size is taken first, then the medium, though the mediums come first in the list:
    // 100 = 2 * 36 + 28, 28 = 2 * 12 + 4, and a rest below 5 falls as single pieces.
    EXPECT_EQ(describe(chr_splitAmber(100, 1000.0f, 0)),
              (V{"M12", "M12", "L36", "L36", "S1", "S1", "S1", "S1"}));
    // An exact multiple of the large size leaves no rest, so neither medium nor small pickups
    // appear.
    EXPECT_EQ(describe(chr_splitAmber(36, 1000.0f, 0)), (V{"L36"}));
    EXPECT_EQ(describe(chr_splitAmber(0, 1000.0f, 0)), V{});
    // v = 1250: L 44, M 15 from the 32-bit products.
    EXPECT_EQ(describe(chr_splitAmber(59, 1250.0f, 0)), (V{"M15", "L44"}));
    // Level value 20 makes L and M 0: everything goes to small pickups.
    EXPECT_EQ(describe(chr_splitAmber(3, 20.0f, 0)), (V{"S1", "S1", "S1"}));
    // Level value 50: L 1, M 0 (truncated): no medium, the large ones take it all.
    EXPECT_EQ(describe(chr_splitAmber(3, 50.0f, 0)), (V{"L1", "L1", "L1"}));
    // Mode bit 1 divides 10 or more by 10 first.
    EXPECT_EQ(describe(chr_splitAmber(360, 1000.0f, 2)), (V{"L36"}));
    // 9 stays 9: the rest of 5 or more goes to 2 to 5 small pieces.
    uint32_t sum = 0;
    for (const AMBER_DROP_T& drop : chr_splitAmber(9, 1000.0f, 2)) sum += drop.mAmount;
    // The piece count is random here, so only the total is fixed: whatever the cut, no amber may
    // be lost or added.
    EXPECT_EQ(sum, 9u);
}

TEST(ChrAmberSplitTest, RestOfFiveOrMoreSplitsIntoRandomPieces) {
    Vx::cRandomPool pool(1, 5);
    // Repeated because the piece count is drawn at random. The checks hold for any count from 2 to
    // 5 and do not require that each one turns up.
    for (int run = 0; run < 20; ++run) {
        // 20 at v 1000: one M of 12, then 8 in k pieces of 8 / k, the last with the remainder.
        const std::vector<AMBER_DROP_T> drops = chr_splitAmber(20, 1000.0f, 0);
        // One medium and at least two pieces. Stopping here also keeps drops[0] and the
        // subtraction below from working on an empty list.
        ASSERT_GE(drops.size(), 3u);
        EXPECT_EQ(describe({drops[0]})[0], "M12");
        const uint32_t k = static_cast<uint32_t>(drops.size() - 1);
        ASSERT_GE(k, 2u);
        ASSERT_LE(k, 5u);
        uint32_t sum = 0;
        for (size_t i = 1; i < drops.size(); ++i) {
            EXPECT_EQ(drops[i].mName, std::string("MagatamaS"));
            // With k = 3 the pieces are 2, 2 and 4 (8 / 3 = 2, the remainder 2 goes to the last);
            // with k = 5 they are 1, 1, 1, 1 and 4.
            EXPECT_EQ(drops[i].mAmount, 8 / k + (i == drops.size() - 1 ? 8 % k : 0));
            sum += drops[i].mAmount;
        }
        EXPECT_EQ(sum, 8u);
    }
}

// Plus and minus are percentages of the amount, and a nonzero one moves it by at least 1: 10
// percent of 1 is 0.1, yet 1 becomes 2 with plus and 0 with minus. Even an amount of 0 gains 1
// from a plus of 50.
TEST(ChrAmberSplitTest, Enchants) {
    const struct {
        int64_t mAmber;
        float mPlus;
        float mMinus;
        int64_t mResult;
    } cases[] = {
        {100, 0, 0, 100}, {100, 50, 0, 150}, {100, 0, 100, 0},
        {100, 0, 50, 50}, {1, 10, 0, 2},  // at least 1 more
        {1, 0, 10, 0},                    // at least 1 less
        {0, 50, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mAmber);
        EXPECT_EQ(chr_applyAmberEnchants(c.mAmber, c.mPlus, c.mMinus), c.mResult);
    }
}

class ChrRewardTest : public yoha::test::CharacterWorld {
protected:
    void SetUp() override {
        CharacterWorld::SetUp();
        // Makes a manager only when none exists yet. The code below goes through get(), so it
        // works with either one.
        if (!sItemObject::get()) mItems = std::make_unique<sItemObject>();
        for (const char* name : {"MagatamaL", "MagatamaM", "MagatamaS", "Material"}) {
            auto kind = std::make_unique<cItemObjectDatabase>();
            kind->mName = name;
            // The key is the hash of the name, so both must be set from the same string.
            kind->mKey = Vx::hashString(name);
            sItemObject::get()->addDatabase(std::move(kind), false);
        }
        // No item-object file here: set-up keeps the kinds above.
        sItemObject::get()->setup();
    }
    // Flattens the sets of all kinds into one list, so tests can count drops without knowing which
    // kind they landed in. The pointers are borrowed from the manager.
    static std::vector<tItemObject*> pickups() {
        std::vector<tItemObject*> out;
        for (const auto& set : sItemObject::get()->getSets()) {
            // Held in a local so that begin and end belong to one vector even if getObjects
            // returns a fresh copy.
            const std::vector<tItemObject*> held = set->getObjects();
            out.insert(out.end(), held.begin(), held.end());
        }
        return out;
    }
    void TearDown() override {
        // The items go first, while the characters and the rest of the world still exist.
        mItems.reset();
        CharacterWorld::TearDown();
    }
    // Stays null when SetUp found a manager already there; TearDown then has nothing to free here.
    std::unique_ptr<sItemObject> mItems;
};

// Starts from a group that fits the boar and changes one condition or argument per row, so a
// refusal can be put down to that one thing.
TEST_F(ChrRewardTest, DropGroupFilters) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    boar->mColor = 2;
    boar->mBody = 1;
    cResourceCsvEnemyDropData group;
    group.mKey = boar->mNameHash;
    // Colour and body are bit masks indexed by the character's value: colour 2 needs bit 2 (4),
    // body 1 needs bit 1 (2). The rows below that store 1 accept only value 0 and so miss.
    group.mColor = 1u << 2;
    group.mBody = 1u << 1;
    // Both ends count: 5 is accepted here and 10 at the end of the test, while 11 is refused.
    group.mLevel = Vx::cRangeValue<uint16_t>(5, 10);
    EXPECT_TRUE(chr_dropGroupApplies(group, *boar, 5, true, 0));
    const struct {
        const char* mName;
        void (*mChange)(cResourceCsvEnemyDropData&);
        uint16_t mLevel;
        bool mDay;
        uint32_t mStage;
    } misses[] = {
        {"name", [](cResourceCsvEnemyDropData& g) { g.mKey ^= 1; }, 5, true, 0},
        {"colour", [](cResourceCsvEnemyDropData& g) { g.mColor = 1; }, 5, true, 0},
        {"body", [](cResourceCsvEnemyDropData& g) { g.mBody = 1; }, 5, true, 0},
        {"level", [](cResourceCsvEnemyDropData&) {}, 11, true, 0},
        {"day only", [](cResourceCsvEnemyDropData& g) { g.mTime = cResourceCsvEnemyDropData::TIME_DAY; }, 5,
         false, 0},
        {"night only", [](cResourceCsvEnemyDropData& g) { g.mTime = cResourceCsvEnemyDropData::TIME_NIGHT; },
         5, true, 0},
        {"stage", [](cResourceCsvEnemyDropData& g) { g.mBgName = 99; }, 5, true, 98},
    };
    for (const auto& c : misses) {
        SCOPED_TRACE(c.mName);
        // Each row works on a copy, so its change does not carry over to the next.
        cResourceCsvEnemyDropData changed = group;
        c.mChange(changed);
        EXPECT_FALSE(chr_dropGroupApplies(changed, *boar, c.mLevel, c.mDay, c.mStage));
    }
    group.mBgName = 99;
    // Night passes too, since no time of day was set on this group. The first check passed on
    // stage 0 because the group named no stage then.
    EXPECT_TRUE(chr_dropGroupApplies(group, *boar, 10, false, 99));
}

TEST_F(ChrRewardTest, DefeatDropsAmberAroundTheCentre) {
    Vx::cRandomPool pool(1, 3);
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    // The circle of radius 30 spans y 20 to 80, but the ground at 40 lifts the lower limit to 40 +
    // 30 = 70. That gives the 70 to 80 window checked below, and z stays that of the centre.
    boar->mCenter = Vx::Vec3(100, 50, 7);
    boar->mGroundPos = Vx::Vec3(100, 40, 7);
    // No level table: L and M are 0, so 3 amber make three small pickups.
    boar->mStatus->mMain.mKohaku = 3;
    boar->dropDefeatRewards();
    const std::vector<tItemObject*> objects = pickups();
    ASSERT_EQ(objects.size(), 3u);
    for (const tItemObject* object : objects) {
        EXPECT_EQ(object->mpSet->mDatabase.mName, "MagatamaS");
        EXPECT_EQ(object->mKohaku, 1u);
        EXPECT_EQ(object->mLinkMode, tItemObject::LINK_CHARACTER);
        EXPECT_EQ(object->mLinkId, boar->mId);
        EXPECT_LT(object->mAutoTime, 0.0f);
        const Vx::Vec3 at(object->mMatrix.r3.x, object->mMatrix.r3.y, object->mMatrix.r3.z);
        const Vx::Vec3 d = at - boar->mCenter;
        EXPECT_FLOAT_EQ(d.z, 0.0f);
        // On the circle of 30 about the centre, raised to 30 above the ground where it dips lower.
        EXPECT_LE(std::fabs(d.x), 30.0f + 1e-3f);
        EXPECT_GE(at.y, 70.0f - 1e-4f);
        EXPECT_LE(at.y, 80.0f + 1e-4f);
    }
    // The player never drops anything.
    tCharacter* heroine = player("Yorune");
    heroine->mStatus->mMain.mKohaku = 3;
    heroine->dropDefeatRewards();
    // Still the boar's three: the heroine held the same amount and added none.
    EXPECT_EQ(pickups().size(), 3u);
}

// On the flower-wave stage amounts of 10 or more drop a tenth, and every drop waits 90 frames
// before it flies by itself; elsewhere the whole amount drops and nothing waits.
TEST_F(ChrRewardTest, FlowerWaveStageDropsATenthAndEveryDropWaits) {
    Vx::cRandomPool pool(1, 5);
    sBg stages;
    struct STAGE_CASE_T {
        const char* mName;
        uint32_t mAmber;
        float mAutoTime;
    };
    for (const STAGE_CASE_T& c : {STAGE_CASE_T{"Miyako_Hanasaka", 10, 90.0f}, STAGE_CASE_T{"Field", 100, -1.0f}}) {
        SCOPED_TRACE(c.mName);
        const std::unique_ptr<cBgDatabase> database = yoha::test::makeStageDatabase(c.mName);
        // Handed to the stage manager by raw pointer and not deleted here. killTasks runs at the
        // end of the pass, before the database the stage was built from goes out of scope.
        auto* stage = new tBg(*database);
        stages.addTask(stage);
        ASSERT_EQ(stages.getCurrentTask(), stage);
        tCharacter* boar = enemy("Boar");
        ASSERT_NE(boar, nullptr);
        boar->mStatus->mMain.mKohaku = 100;
        boar->dropDefeatRewards();
        // Without a level table the amber falls as small pickups cut at random, so the amounts are
        // summed instead of counting pickups.
        uint32_t amber = 0;
        const std::vector<tItemObject*> drops = pickups();
        ASSERT_FALSE(drops.empty());
        for (tItemObject* drop : drops) {
            amber += drop->mKohaku;
            EXPECT_EQ(drop->mAutoTime, c.mAutoTime);
        }
        EXPECT_EQ(amber, c.mAmber);
        // Clears the pickups, or the second pass would count the first pass's amber as well.
        sItemObject::get()->finishAll();
        stages.killTasks();
    }
}

TEST_F(ChrRewardTest, MainLifeDeathPaysOnce) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    boar->mStatus->mMain.mKohaku = 2;
    // The loss is meant to empty the main life; after the update that follows, the dead flag must
    // be set and the amber paid. 2 amber without a level table make two small pickups.
    boar->mStatus->mMain.addHp(-100000.0f);
    boar->mStatus->update();
    EXPECT_TRUE(boar->getFlagWord(0) & C::CHR_FLAG_DEAD);
    EXPECT_EQ(pickups().size(), 2u);
    // The life is still empty on this second update, so the payout must not depend on that alone.
    boar->mStatus->update();
    EXPECT_EQ(pickups().size(), 2u);
}

using ChrAttachedFxTest = yoha::test::CharacterWorld;

TEST_F(ChrAttachedFxTest, ConditionBits) {
    struct Mob : tCharacter {
    } mob;
    // Opaque and in action 5, the number also passed to updateAttachedFx, so neither transparency
    // nor a changed action decides a row.
    mob.mAlpha.setValue(1.0f);
    mob.mAction = 5;
    // Shows which flag each condition bit listens to. Attack, throw and float end the effect when
    // their flag is gone; damaged and dead end it when theirs appears. A set VISIBLE switch bit
    // hides, it does not show. mWord 99 is no flag word: it sends the mask to mSysFlag.
    const struct {
        const char* mName;
        uint32_t mCondition;
        uint32_t mWord;
        uint32_t mMask;
        uint32_t mResult;
    } cases[] = {
        {"0 same action", E::CONDITION_ACTION, 1, 0, 0},
        {"0 re-entered action", E::CONDITION_ACTION, 99, C::SYS_FLAG_FRAME_REQUEST, C::FX_RESULT_END},
        {"1 attack on", E::CONDITION_ATTACK, 1, C::ACT_FLAG_ATTACK, 0},
        {"1 attack off", E::CONDITION_ATTACK, 1, 0, C::FX_RESULT_END},
        {"2 throw on", E::CONDITION_THROW, 1, C::ACT_FLAG_TDOWN, 0},
        {"2 throw off", E::CONDITION_THROW, 1, 0, C::FX_RESULT_END},
        {"3 damage request", E::CONDITION_DAMAGE_ENDED, 2, C::STATE_FLAG_DAMAGE, 0},
        {"3 damage over", E::CONDITION_DAMAGE_ENDED, 1, 0, C::FX_RESULT_END},
        {"4 damaged", E::CONDITION_DAMAGE, 1, C::ACT_FLAG_DAMAGE, C::FX_RESULT_END},
        {"5 dead", E::CONDITION_DEAD, 0, C::CHR_FLAG_DEAD, C::FX_RESULT_END},
        {"6 landed", E::CONDITION_FLOAT, 1, 0, C::FX_RESULT_END},
        {"6 floating", E::CONDITION_FLOAT, 1, C::ACT_FLAG_FLOAT, 0},
        {"hidden", 0, 3, C::SWITCH_FLAG_VISIBLE, C::FX_RESULT_HIDE},
        {"8 shown while hidden", E::CONDITION_SHOW_HIDDEN, 3, C::SWITCH_FLAG_VISIBLE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // The rows only add flags, so all four words are emptied first to stop one case from
        // deciding the next.
        for (uint32_t word : {0u, 1u, 2u, 3u}) mob.clearFlag(word, 0xFFFFFFFFu);
        mob.mSysFlag = 0;
        if (c.mWord == 99) {
            mob.mSysFlag = c.mMask;
        } else if (c.mMask) {
            mob.setFlag(c.mWord, c.mMask);
        }
        EXPECT_EQ(C::updateAttachedFx(mob, c.mCondition, 5), c.mResult);
    }
    for (uint32_t word : {0u, 1u, 2u, 3u}) mob.clearFlag(word, 0xFFFFFFFFu);
    EXPECT_EQ(C::updateAttachedFx(mob, E::CONDITION_ACTION, 4), C::FX_RESULT_END) << "another action";
    mob.mAlpha.setValue(0.0f);
    EXPECT_EQ(C::updateAttachedFx(mob, 0, 5), C::FX_RESULT_HIDE) << "transparent";
}

TEST_F(ChrAttachedFxTest, StopFadesOnceAndRemoveKills) {
    struct Mob : tCharacter {
    } mob;
    mob.addAttachedFx({.mNameHash = 1});
    mob.addAttachedFx({.mNameHash = 2});
    mob.addAttachedFx({.mNameHash = 1, .mFlags = E::FLAG_ACTION});
    mob.stopAttachedFxByKey(1);
    ASSERT_EQ(mob.mEffects.size(), 3u) << "stopped records stay until pruned";
    EXPECT_TRUE(mob.mEffects[0].mFlags & E::FLAG_PRUNE);
    EXPECT_FALSE(mob.mEffects[1].mFlags & E::FLAG_PRUNE);
    // A second stop must leave a marked record as it is. The mark is added to the flags already
    // there, so FLAG_ACTION survives.
    mob.stopAttachedFxByKey(1);
    EXPECT_EQ(mob.mEffects[2].mFlags, E::FLAG_ACTION | E::FLAG_PRUNE);
    // Erases both records with key 1 at once, without waiting for a prune, and the one with key 2
    // moves to the front.
    mob.removeAttachedFxByKey(1);
    ASSERT_EQ(mob.mEffects.size(), 1u);
    EXPECT_EQ(mob.mEffects[0].mNameHash, 2u);
}

}  // namespace

namespace {

TEST_F(ChrRewardTest, AttackFollowsThePlayersDefence) {
    tCharacter* boar = enemy("Boar");
    ASSERT_NE(boar, nullptr);
    cChrAbilityContents contents("Defense", 1, boar);
    // The lookup is by name and gives an empty callable for an unknown one, so it has to be tested
    // before it is called.
    auto update = chr_findContentsUpdate("SetAttackFromPlayerDefense", *boar);
    ASSERT_TRUE(update);
    EXPECT_FALSE(chr_findContentsUpdate("NoSuchCallable", *boar));
    const uint16_t before = boar->mStatus->mAttack;
    // The result says whether the contents go on, not whether anything changed: without a player
    // it is true and the attack stays put.
    EXPECT_TRUE(update(contents));
    EXPECT_EQ(boar->mStatus->mAttack, before) << "no player";

    player("Yorune");
    contents.mUser[1] = 60000;  // the floor wins over a small defence
    EXPECT_TRUE(update(contents));
    EXPECT_EQ(boar->mStatus->mAttack, 60000);
    contents.mUser[0] = 70000;  // clamped
    EXPECT_TRUE(update(contents));
    // The attack stops at the largest 16-bit value; a plain conversion of 70000 would wrap to
    // 4464.
    EXPECT_EQ(boar->mStatus->mAttack, 65535);

    // Bit 22 of the scene flags ends the contents even though a player is present.
    mGame->mScene.mSceneFlags = 1u << 22;
    EXPECT_FALSE(update(contents)) << "the contents end";
}

}  // namespace
