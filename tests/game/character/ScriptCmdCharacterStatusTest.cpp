// Command group 47 on the fixture characters: multipliers, gauges, presets, strike combos,
// drops, lives, ability containers with their buffs and callbacks, and HP notices.
#include <gtest/gtest.h>

#include "CharacterScriptWorld.h"
#include "character/cChrEnemy.h"
#include "character/ChrScriptState.h"
#include "character/iChrEx.h"
#include "character/tPlayer.h"
#include "combat/cAttack.h"
#include "framework/system/AchieveTestSupport.h"
#include "state/cSpecCharacter.h"
#include "system/Hash.h"
#include "system/sAchieve.h"

namespace yoha::test {
namespace {

// Runs one-line scripts of command group 47 against an enemy and the player, then compares the
// result registers with the C++ state the commands changed. Commands that create something (a
// drop, a part, a container, a buff) return a handle in register 6, and later scripts receive that
// handle in r11, so the steps inside a test depend on their order. Commands on lives take an index
// instead, with the main life at 0. Out-of-range indices and handles that no longer match anything
// are also tried, and must leave the state as it was.
class CharacterStatusCommandTest : public CharacterScriptWorld {
protected:
    void SetUp() override {
        CharacterScriptWorld::SetUp();
        mFox = enemy("Fox");
        // A fatal failure here makes GoogleTest skip the test body, so the tests can dereference
        // mFox without checking it again.
        ASSERT_NE(mFox, nullptr);
    }
    cChrStatus& status() { return *mFox->mStatus; }

    tCharacter* mFox = nullptr;
};

TEST_F(CharacterStatusCommandTest, MultipliersLevelAndShield) {
    on(47, mFox, "47.0 r10, #1.5");
    on(47, mFox, "47.1 r10, #2.5");
    on(47, mFox, "47.2 r10, #0.5");
    EXPECT_EQ(status().mAttackScale, 1.5f);
    EXPECT_EQ(status().mDamageScale, 2.5f);
    EXPECT_EQ(status().mDamageScaleEx, 0.5f);
    status().mLevel = 12;
    EXPECT_EQ(reg(on(47, mFox, "47.3 r10"), 6), 12u);

    // Shield: the maximum from the low 16 bits fills it; a rate is clamped to the maximum.
    on(47, mFox, "47.7 r10, #0x10064");
    EXPECT_EQ(status().mArmorMax, 100u);
    EXPECT_EQ(status().mArmor, 100.0f);
    // The rate multiplies the maximum: 0.25 of 100 is 25. A rate of 3.0 would give 300 and stops
    // at 100, and -1.0 stops at 0.
    on(47, mFox, "47.6 r10, #0.25");
    EXPECT_EQ(status().mArmor, 25.0f);
    on(47, mFox, "47.6 r10, #3.0");
    EXPECT_EQ(status().mArmor, 100.0f);
    on(47, mFox, "47.6 r10, #-1.0");
    EXPECT_EQ(status().mArmor, 0.0f);
}

TEST_F(CharacterStatusCommandTest, WpGaugeOnlyForThePlayer) {
    EXPECT_EQ(regFloat(on(47, mFox, "47.4 r10"), 6), 1.0) << "no gauge";
    // Nothing is asserted after this call; it only has to get through a character without a gauge.
    on(47, mFox, "47.5 r10, #-5.0, #1");

    tPlayer& hero = heroine();
    const float max = static_cast<float>(spec().calcWpMax());
    // The gauge must hold more than 10, or the subtraction of 10 below would reach the lower limit
    // and the exact difference could not be checked.
    ASSERT_GT(max, 10.0f);
    spec().mWp = max;
    hero.mWpIdleTime = 50.0f;
    // The last argument decides whether the idle time restarts: 0 leaves it at 50, while the later
    // call with 1 sets it to 0. The amount is added to the gauge, and the sum is held between 0
    // and the maximum.
    on(47, &hero, "47.5 r10, #-10.0, #0");
    EXPECT_EQ(spec().mWp, max - 10.0f);
    EXPECT_EQ(hero.mWpIdleTime, 50.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(regFloat(on(47, &hero, "47.4 r10"), 6)), (max - 10.0f) / max);
    on(47, &hero, "47.5 r10, #100000.0, #1");
    EXPECT_EQ(spec().mWp, max);
    EXPECT_EQ(hero.mWpIdleTime, 0.0f);
    on(47, &hero, "47.5 r10, #-100000.0, #0");
    EXPECT_EQ(spec().mWp, 0.0f);
}

TEST_F(CharacterStatusCommandTest, StrikeCombosUnlockAtTheSecondAndFourth) {
    writeData(Vx::sAchieve::kDataPath, achieveDataTable({"StrikeComboA,-,-,-", "StrikeComboB,-,-,-"}));
    // The table has to be read in before loadTables() runs, hence the synchronous read.
    ASSERT_GE(mFile->read(Vx::cPath(Vx::sAchieve::kDataPath), sync()), 0);
    Vx::sAchieve achieve;
    achieve.loadTables();
    Vx::iAchieveData* a = findData(achieve, "StrikeComboA");
    Vx::iAchieveData* b = findData(achieve, "StrikeComboB");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Row i is the state after call i + 1: A unlocks when the counter reaches 2 and stays
    // unlocked, B follows at 4.
    const bool expected[4][2] = {{false, false}, {true, false}, {true, false}, {true, true}};
    for (int i = 0; i < 4; ++i) {
        on(47, mFox, "47.10 r10");
        EXPECT_EQ(a->isUnlocked(), expected[i][0]) << i;
        EXPECT_EQ(b->isUnlocked(), expected[i][1]) << i;
    }
    EXPECT_EQ(reg(on(47, mFox, "47.9 r10"), 6), 4u);
    mFox->mScriptState.mStrikeCombo = 255;
    on(47, mFox, "47.10 r10");
    EXPECT_EQ(mFox->mScriptState.mStrikeCombo, 0u) << "8-bit counter";
}

TEST_F(CharacterStatusCommandTest, DropEntriesAndTheirFields) {
    const uint64_t drop = reg(on(47, mFox, "47.12 r10"), 6);
    ASSERT_EQ(status().mDrops.size(), 1u);
    const cSpecCharacterDropItem& entry = status().mDrops[0];
    EXPECT_EQ(drop, handle(&entry));
    EXPECT_EQ(entry.mCategory, 255u);
    EXPECT_EQ(entry.mTry, 1u);
    // The arguments are packed. 0x103 leaves category 3, its low byte; 12.34 percent becomes 123
    // per mille, the fraction dropped; 0x102 splits into 2 tries in the low byte and a count of 1
    // in the next.
    run(47, "47.13 r11, $0x103, $12.34, $0x102, \"Herb\"", {{11, drop}});
    EXPECT_EQ(entry.mCategory, 3u);
    EXPECT_EQ(entry.mName, Vx::hashString("Herb"));
    EXPECT_EQ(entry.mPermill, 123);
    EXPECT_EQ(entry.mTry, 2u);
    EXPECT_EQ(entry.mCount, 1u);
    // A handle that no character holds is only skipped.
    run(47, "47.13 r11, $1, $1.0, $1, \"Herb\"", {{11, drop + 1}});
    EXPECT_EQ(entry.mCategory, 3u);
}

TEST_F(CharacterStatusCommandTest, LivesPartsAndHp) {
    const uint64_t horn = reg(on(47, mFox, "47.15 r10, $2, \"Horn\""), 6);
    EXPECT_EQ(reg(on(47, mFox, "47.15 r10, $2, \"Horn\""), 6), horn) << "once per name and group";
    const uint64_t tail = reg(on(47, mFox, "47.15 r10, $1, \"Tail\""), 6);
    ASSERT_EQ(status().mLives.size(), 3u);
    // Lives are numbered in the order they were made, not by group: Horn of group 2 gets index 1,
    // Tail of group 1 gets index 2. The main life already holds index 0.
    EXPECT_EQ(handle(status().mLives[1]), horn);
    EXPECT_EQ(handle(status().mLives[2]), tail);
    EXPECT_GE(status().mGroups.size(), 3u);
    iChrLife& main = status().mMain;
    iChrLife& part = *status().mLives[1];

    // Maximum 0 becomes 1 and the life is filled to it.
    on(47, mFox, "47.29 r10, #1, #0");
    EXPECT_EQ(part.getHpMax(), 1u);
    EXPECT_EQ(part.getHp(), 1.0f);
    on(47, mFox, "47.29 r10, #0, #200");
    EXPECT_EQ(reg(on(47, mFox, "47.24 r10, #0"), 6), 200u);
    // A shared part reads and sets by the main life's maximum.
    on(47, mFox, "47.16 r10, #2");
    // Index 2 is Tail, now shared, so the rate works on the main life: 0.25 of 200 sets its HP to
    // 50, and reading Tail gives the same 50.
    on(47, mFox, "47.31 r10, #2, #0.25");
    EXPECT_EQ(main.getHp(), 50.0f);
    EXPECT_EQ(regFloat(on(47, mFox, "47.23 r10, #2"), 6), 50.0);
    EXPECT_EQ(regFloat(on(47, mFox, "47.25 r10, #0"), 6), 0.25);
    // The change of -10 is held in mPending. The 80 set next is an absolute value and reads back
    // as 80, not 70.
    on(47, mFox, "47.32 r10, #0, #-10.0");
    EXPECT_EQ(main.mPending, -10.0f);
    on(47, mFox, "47.30 r10, #0, #80.0");
    EXPECT_EQ(main.getHp(), 80.0f);

    on(47, mFox, "47.17 r10, #1, #0.5");
    on(47, mFox, "47.18 r10, #1, #-3");
    on(47, mFox, "47.33 r10, #1, #0.2");
    on(47, mFox, "47.34 r10, #1, #30.0");
    on(47, mFox, "47.36 r10, #1, #0");
    EXPECT_EQ(part.mDamageRate, 0.5f);
    // The signed argument -3 is stored as 125, which is 128 - 3.
    EXPECT_EQ(part.mHitPriority, 125u);
    // These two fields belong to the part type, not to iChrLife. The cast relies on index 1 having
    // been made by 47.15.
    EXPECT_EQ(static_cast<cChrLifeParts&>(part).mTransferRate, 0.2f);
    EXPECT_EQ(static_cast<cChrLifeParts&>(part).mBreakDamage, 30.0f);
    EXPECT_FALSE(part.takesHits());

    // Deplete, count, and revive everything with -1.
    on(47, mFox, "47.21 r10, #1");
    EXPECT_TRUE(part.isDead());
    EXPECT_EQ(reg(on(47, mFox, "47.19 r10, #1"), 3), 1u);
    // Three lives less the depleted Horn leave 2.
    EXPECT_EQ(reg(on(47, mFox, "47.20 r10"), 6), 2u);
    // Only the maximum is set here, so the 40 found in mArmor afterwards shows that reviving with
    // -1 refills the shield too.
    status().mArmorMax = 40;
    on(47, mFox, "47.22 r10, #-1");
    EXPECT_FALSE(part.isDead());
    EXPECT_EQ(main.getHp(), 200.0f);
    EXPECT_EQ(status().mArmor, 40.0f);

    // Indices past the lives: nothing changes, results are 0.
    EXPECT_EQ(reg(on(47, mFox, "47.24 r10, #9"), 6), 0u);
    EXPECT_EQ(reg(on(47, mFox, "47.19 r10, #9"), 3), 0u);
    on(47, mFox, "47.30 r10, #9, #1.0");
    EXPECT_EQ(main.getHp(), 200.0f);

    // Removes the parts and keeps the main life. This comes last because the reference to Horn
    // must not be used afterwards.
    on(47, mFox, "47.14 r10");
    EXPECT_EQ(status().mLives.size(), 1u);
}

TEST_F(CharacterStatusCommandTest, ContainersValuesAndBuffs) {
    cChrAbility& ability = *mFox->mAbility;
    EXPECT_EQ(reg(on(47, mFox, "47.41 r10, \"\""), 6), handle(&ability.mBase));
    // 47.41 only looks a name up and gives 0 when it is missing; 47.43 is the one that makes the
    // container. Deleting the unknown name "Day" below leaves the list alone.
    EXPECT_EQ(reg(on(47, mFox, "47.41 r10, \"Night\""), 6), 0u) << "not made";
    const uint64_t night = reg(on(47, mFox, "47.43 r10, \"Night\""), 6);
    ASSERT_EQ(ability.mNamed.size(), 1u);
    EXPECT_EQ(night, handle(ability.mNamed[0].get()));
    EXPECT_EQ(reg(on(47, mFox, "47.41 r10, \"Night\""), 6), night);
    on(47, mFox, "47.45 r10, \"Day\"");
    EXPECT_EQ(ability.mNamed.size(), 1u);

    cChrAbilityContents& c = *ability.mNamed[0];
    run(47, "47.46 r11, #30.0", {{11, night}});
    // Each flag word has a command that sets bits and one that clears them: 0x13 without 0x1 is
    // 0x12, and 0x30 without 0x10 is 0x20.
    run(47, "47.47 r11, #0x13", {{11, night}});
    run(47, "47.48 r11, #0x1", {{11, night}});
    run(47, "47.49 r11, #0x30", {{11, night}});
    run(47, "47.50 r11, #0x10", {{11, night}});
    EXPECT_EQ(c.mRemaining, 30.0f);
    EXPECT_EQ(c.mFlagsA, 0x12u);
    EXPECT_EQ(c.mFlagsB, 0x20u);

    // Five values, 0 to 4; 5 reads 0 and writes nothing.
    run(47, "47.55 r11, #4, #-7", {{11, night}});
    run(47, "47.55 r11, #5, #9", {{11, night}});
    // The register is unsigned and 64 bits wide, so the cast back to signed shows that the
    // negative value was sign-extended.
    EXPECT_EQ(static_cast<int64_t>(reg(run(47, "47.54 r11, #4", {{11, night}}), 6)), -7);
    EXPECT_EQ(reg(run(47, "47.54 r11, #5", {{11, night}}), 6), 0u);
    EXPECT_EQ(reg(run(47, "47.54 r11, #0", {{11, 0}}), 6), 0u);

    const uint64_t maxHp = reg(run(47, "47.51 r11, #2", {{11, night}}), 6);
    // 0x103 selects buff 3, its low byte. Buff 2 is then written as an integer and buff 3 as a
    // float, each through its own command.
    const uint64_t rate = reg(run(47, "47.51 r11, #0x103", {{11, night}}), 6);
    run(47, "47.56 r11, #25", {{11, maxHp}});
    run(47, "47.57 r11, #1.5", {{11, rate}});
    EXPECT_EQ(c.getBuff(2)->getInt(), 25);
    EXPECT_EQ(c.getBuff(3)->getFloat(), 1.5f);
    EXPECT_EQ(reg(run(47, "47.51 r11, #2", {{11, 0}}), 6), 0u);

    // The container deleted: its handle and its buffs' handles are refused.
    on(47, mFox, "47.45 r10, \"Night\"");
    EXPECT_TRUE(ability.mNamed.empty());
    run(47, "47.46 r11, #5.0", {{11, night}});
    run(47, "47.56 r11, #5", {{11, maxHp}});
    EXPECT_EQ(reg(run(47, "47.51 r11, #2", {{11, night}}), 6), 0u);
}

TEST_F(CharacterStatusCommandTest, CallbacksByContainerName) {
    tPlayer& hero = heroine();
    // Makes the named container on the character, then has 47.52 and 47.53 choose the update and
    // phase B callbacks from that name. The returned pointer stays valid only while the character
    // keeps the container.
    const auto callbackOf = [this](tCharacter& chr, const char* name) {
        const uint64_t c = reg(on(47, &chr, std::string("47.43 r10, \"") + name + "\""), 6);
        on(47, &chr, "47.52 r10, r11", reinterpret_cast<const void*>(c));
        on(47, &chr, "47.53 r10, r11", reinterpret_cast<const void*>(c));
        return reinterpret_cast<cChrAbilityContents*>(c);
    };
    // The oil answers true without a stage; so does a soilwork container of a character
    // that does not farm.
    for (const char* name : {"Tsubakigama_Oil", "YoruneFarm_SoilworkSkill"}) {
        cChrAbilityContents* c = callbackOf(*mFox, name);
        ASSERT_TRUE(c->mUpdateFunc) << name;
        ASSERT_TRUE(c->mPhaseBFunc) << name;
        EXPECT_TRUE(c->mUpdateFunc(*c)) << name;
    }
    cChrAbilityContents* defence = callbackOf(hero, "SetAttackFromPlayerDefense");
    EXPECT_TRUE(defence->mUpdateFunc);

    mark();
    cChrAbilityContents* unknown = callbackOf(*mFox, "Mystery");
    EXPECT_FALSE(unknown->mUpdateFunc);
    EXPECT_FALSE(unknown->mPhaseBFunc);
    // Two entries, because 47.52 and 47.53 both log this same text when the name has no callback.
    EXPECT_EQ(countInLog("chrAblCon_setUpdateCb: Not found (Fox:Mystery)"), 2u);

    // Another character's container is refused.
    const uint64_t foxOwn = reg(on(47, mFox, "47.43 r10, \"Tsubakigama_Oil\""), 6);
    // This name does have a callback, as the loop above showed. Emptying it first means that a
    // callback still empty after the player's call can only come from the ownership check.
    reinterpret_cast<cChrAbilityContents*>(foxOwn)->mUpdateFunc = nullptr;
    on(47, &hero, "47.52 r10, r11", reinterpret_cast<const void*>(foxOwn));
    EXPECT_FALSE(reinterpret_cast<cChrAbilityContents*>(foxOwn)->mUpdateFunc);
}

TEST_F(CharacterStatusCommandTest, HpNoticeUpdatesByNameAndRequestsTheAction) {
    on(47, mFox, "47.58 r10, $31, $2, $0, $0.5, \"Half\"");
    on(47, mFox, "47.58 r10, $32, $2, $0, $0.25, \"Half\"");
    ASSERT_NE(mFox->mNotice, nullptr);
    ASSERT_EQ(mFox->mNotice->mGroups.size(), 3u);
    ASSERT_EQ(mFox->mNotice->mGroups[2].size(), 1u) << "the same name updates";
    // The cast is valid because the entry was made by 47.58, which adds HP conditions. Its second
    // argument, 2, is the group index, which is why three groups exist.
    const auto& require = static_cast<const cChrNotice::cRequireHp&>(*mFox->mNotice->mGroups[2][0]);
    EXPECT_EQ(require.mAction, 32u);
    EXPECT_EQ(require.mThreshold, 0.25f);

    status().mMain.setHp(30.0f);
    mFox->mNotice->update(*mFox);
    EXPECT_NE(mFox->mActionRequest.mAction, 32) << "above the threshold";
    // update() has to run again after the HP changes, as it makes the comparison and files the
    // request. The action is 32, from the second call, so the replaced entry's 31 is gone.
    status().mMain.setHp(25.0f);
    mFox->mNotice->update(*mFox);
    EXPECT_EQ(mFox->mActionRequest.mKind, 3u);
    EXPECT_EQ(mFox->mActionRequest.mAction, 32);
}

// A preset keeps its joint after the script that named it is gone (AddressSanitizer reads it).
TEST_F(CharacterStatusCommandTest, PresetJointOutlivesTheScript) {
    on(47, mFox, "47.8 r10, \"Claw\", \"JointThatLivesInTheImage\", $0.0, $0.0, $0.0, $5.0");
    // Destroys the scripts, and with them the text the joint name was read from. The comparison
    // below therefore passes only if the preset owns its copy, and 46.5 then still finds the
    // preset by name and makes one collision.
    mScripts.clear();
    const CHR_SCRIPT_STATE_T& state = mFox->mScriptState;
    ASSERT_EQ(state.mHitPresets.size(), 1u);
    EXPECT_EQ(state.mHitPresets[0].mJoint, "JointThatLivesInTheImage");
    on(46, mFox, "46.5 r10, \"Claw\"");
    EXPECT_EQ(mFox->mAttack->getCollisions().size(), 1u);
}

}  // namespace
}  // namespace yoha::test
