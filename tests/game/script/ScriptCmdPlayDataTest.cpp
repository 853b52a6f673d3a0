// Command groups 23 and 30 on a real game state: the kohaku and its HUD line, the play data's
// counters and training table, and the tower and flower-wave side modes with reward tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScriptCmdStateSupport.h"
#include "file/cResourceCsvRandomReward.h"
#include "game/file/GameTableSupport.h"
#include "game/stage/StageTestSupport.h"
#include "hud/HudScriptArgs.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "quest/cTravel.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "widget/sFont.h"
#include "widget/sHud.h"
#include "widget/tHudFont.h"

namespace yoha::test {
namespace {

// The column order the row in rewardTable follows: its five cells are matched to these names by
// position, so a change here needs the same change there.
const std::vector<std::string> kRewardHeader = {"Category", "Code", "Count", "Rarity", "Flag"};

// Gives each case a fresh game state with one registered item, "Stone", which is the code that the
// reward tables written by rewardTable hand out.
class PlayDataCommandTest : public StateScriptTest {
protected:
    // The order matters: the base sets up mFile, the reader for reward tables is added before a
    // case loads one, and mSpec can be asked for its database only once makeState has run. The
    // single event row is the story flag that TheFloorGate switches by name.
    void SetUp() override {
        StateScriptTest::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvRandomReward());
        makeState({"806_GameClear,bool,0,1,-"});
        mDb = mSpec->getDb();
        mStone = mDb->registDatabase(makeDatabaseEntry(0, "Stone", 2));
        mWorld.mbMsgLog = true;
    }
    cSpecPlayData& play() { return *mSpec->getPlayData(); }
    cPD_Amagaeshi& tower() { return play().mAmagaeshi; }
    // Puts a one-row reward table at the path, so a selection from it can only give "Stone" and
    // the count alone tells which table was used.
    void rewardTable(const std::string& path, const char* count) {
        resident(path, csvTable(kRewardHeader, {{"Item", "Stone", count, "a", "-"}}));
    }

    cSpecDb* mDb = nullptr;
    iDatabase* mStone = nullptr;
};

TEST_F(PlayDataCommandTest, KohakuIsCappedAndShownWithTheSignedGain) {
    // 23.0 masks these flags with its operand and gives the result in both r6 and r3: 0x6 and
    // 0x104 share only 0x4, hence the two 4s below.
    mSpec->setFlags(0x6);
    tScriptCmd& s = run(R"(
    23.0 #0x104
    4.1 r10, r6
    4.1 r11, r3
    23.2 #1500000000
    23.1
    4.1 r12, r6
    23.2 #-1           ; as unsigned: above the cap too
    23.1
    4.1 r13, r6
    23.2 #500
    23.3 #-20
    23.1
    4.1 r14, r6
    23.4
    4.1 r15, r6
    0.0
)");
    EXPECT_EQ(reg(s, 10), 4u);
    EXPECT_EQ(reg(s, 11), 4u);
    // 1500000000 is cut to the cap of 999999999. The -1 that follows reads as 4294967295 and is
    // cut the same way, so it does not become a small or negative amount.
    EXPECT_EQ(reg(s, 12), 999999999u);
    EXPECT_EQ(reg(s, 13), 999999999u);
    // 23.3 adds a signed amount to what 23.2 set: 500 - 20 = 480.
    EXPECT_EQ(reg(s, 14), 480u);
    EXPECT_EQ(reg(s, 15), 0u) << "not counted for the gain display";

    Vx::sHud hud;
    Vx::sFont fonts;
    auto* text = new Vx::tHudFont;
    const uint64_t widget = hudScript::handOut(text);
    // The amount and the gain are set directly, so the three lines below depend only on how 23.5
    // formats them. A gain of zero still carries a plus sign.
    mDb->mKohaku = 120;
    mDb->mKohakuGain = -20;
    run(" 23.5 r20\n 0.0\n", {{20, widget}});
    EXPECT_EQ(text->getText(), "~Kohaku~ 120 (-20)");
    mDb->mKohakuGain = 0;
    run(" 23.5 r20\n 0.0\n", {{20, widget}});
    EXPECT_EQ(text->getText(), "~Kohaku~ 120 (+0)");
    mDb->mKohakuGain = 35;
    // The handle is moved by 8 so that it matches no widget. The text keeps the "(+0)" of the run
    // before, where a write would have shown "(+35)".
    run(" 23.5 r20\n 0.0\n", {{20, widget + 8}});
    EXPECT_EQ(text->getText(), "~Kohaku~ 120 (+0)") << "no widget behind the handle";
    delete text;
}

TEST_F(PlayDataCommandTest, CountersStatisticsAndTheTrainingTable) {
    // The second argument is the season, 2. It decides which bit the script adds to mEngawaSeason:
    // 0x11 with bit 2 set is 0x15.
    setDate(0, 2, 1, 9.0f);
    mWorld.mStatistics.clear();
    play().mEngawaSeason = 0x11;  // bit 4 is not a season
    play().mTradeCount = 12;
    tScriptCmd& s = run(R"(
    30.1 #0x10007      ; kept as 16 bits
    30.0
    4.1 r10, r6
    30.3 #3
    30.2
    4.1 r11, r6
    30.4
    4.1 r12, r6
    30.5
    30.7 #0x30
    30.8 #0x2
    30.9 #0x101
    30.6 #0x120
    4.1 r13, r3
    30.11 #2, #9
    30.11 #3, #9       ; outside the table: nothing
    30.11 #-1, #9
    30.10 #2
    4.1 r14, r6
    30.10 #3
    4.1 r15, r6
    0.0
)",
                        {{15, 99}});
    EXPECT_EQ(reg(s, 10), 7u);
    EXPECT_EQ(reg(s, 11), 3u);
    EXPECT_EQ(reg(s, 12), 12u);
    EXPECT_EQ(play().mEngawaSeason, 0x15);
    // The season figure is 2 because bits 0 and 2 are set among the seasons; bit 4, preset above,
    // is left out of it.
    EXPECT_EQ(mWorld.mStatistics,
              (std::vector<std::string>{"Stat_Kaji=7", "Stat_Hataori=3", "Stat_EngawaSeason=2"}));
    // Traced from the starting value 2: or 0x30 gives 0x32, clearing 0x2 gives 0x30, and xor 0x101
    // gives 0x131. Testing that with 0x120 leaves 0x120 for r3.
    EXPECT_EQ(play().mTrainingFlag, 0x131u);  // 2, or 0x30, less 2, xor 0x101
    EXPECT_EQ(reg(s, 13), 0x120u & play().mTrainingFlag);
    // Only index 2 was written with 9. The writes to 3 and -1 must leave these neighbours alone,
    // and reading index 3 gives 0, which shows because r15 was preset to 99.
    EXPECT_EQ(play().mTrainingEnemyCount[0], 1);
    EXPECT_EQ(play().mTrainingEnemyCount[1], 0);
    EXPECT_EQ(play().mTrainingEnemyCount[2], 9);
    EXPECT_EQ(reg(s, 14), 9u);
    EXPECT_EQ(reg(s, 15), 0u);
}

TEST_F(PlayDataCommandTest, TowerFloorsRoundsAndClearTimes) {
    // The hour counts from the start of the calendar: one full day of 24 hours plus 6.0 makes 30,
    // the clear time expected in r15.
    setDate(0, 0, 1, 6.0f);  // game hour 30
    tScriptCmd& s = run(R"(
    30.17 #2
    30.14 #70
    30.13
    4.1 r10, r6
    30.15
    4.1 r11, r6
    30.12
    4.1 r12, r6
    30.17 #1
    30.16
    4.1 r13, r6
    30.18
    4.1 r14, r6
    30.25
    30.24
    4.1 r15, r6
    30.17 #3
    30.25
    30.24
    4.1 r16, r6
    30.27 #23
    30.26
    4.1 r17, r6
    0.0
)",
                        {{16, 99}});
    // Round and floor are joined as round x 100 + floor, so round 2 and floor 70 give 270, while
    // 30.12 gives the floor alone.
    EXPECT_EQ(reg(s, 10), 270u);
    EXPECT_EQ(reg(s, 11), 270u);
    EXPECT_EQ(reg(s, 12), 70u);
    EXPECT_EQ(reg(s, 13), 1u);
    EXPECT_EQ(reg(s, 14), 2u) << "the reached round stays";
    EXPECT_EQ(freg(s, 15), 30.0);
    // The clear time is stored under the round number itself, so round 1 lands in index 1. The
    // later try in round 3 stores nothing, and r16 goes from its preset 99 to 0.
    EXPECT_EQ(tower().mAmagaeshi_LastClearTimes[1], 30.0f);
    EXPECT_EQ(reg(s, 16), 0u) << "round 3 has no clear time";
    EXPECT_EQ(reg(s, 17), 23u);
}

TEST_F(PlayDataCommandTest, TheFloorGate) {
    // Each entry pairs a floor with the number of travel points it asks for. Floor 62 asks for
    // none, so only the floor 60 rule can close it.
    tower().mNeedTravel = {{4, 3}, {62, 0}};
    const struct {
        uint8_t mFloor;
        bool mbCleared;
        uint64_t mFlag;
    } cases[] = {
        {3, false, 1},   // no entry for the floor
        {4, false, 0},   // 0 travel points reached of 3
        {4, true, 1},    // the story is cleared
        {62, false, 0},  // enough reached, but not below floor 60
        {62, true, 1},
    };
    for (const auto& c : cases) {
        tower().mAmagaeshi_Floor = c.mFloor;
        mSpec->getEvent()->setFlagByName("806_GameClear", c.mbCleared);
        tScriptCmd& s = run(" 30.20\n 4.1 r10, r3\n 0.0\n");
        EXPECT_EQ(reg(s, 10), c.mFlag) << int(c.mFloor) << " " << c.mbCleared;
    }
}

TEST_F(PlayDataCommandTest, RewardsAreSelectedHandedOutAndTested) {
    tower().mAmagaeshi_Round = 1;
    tower().mAmagaeshi_Floor = 2;
    // r10 starts at 99 so that the 0 below is known to have been written by the failed selection.
    run(" 30.21\n 4.1 r10, r3\n 0.0\n", {{10, 99}});
    EXPECT_EQ(reg(*mScripts.back(), 10), 0u);
    EXPECT_TRUE(contains(log(), "cPD_Amagaeshi::selectionReward: File not found (Param/Game/Amagaeshi/Reward103.csvrw)"));

    rewardTable("Param/Game/Amagaeshi/Reward103.csvrw", "3");
    // A value unlike the expected one, to show that the selection writes it: round 1 x 100 + the
    // floor after 2 = 103, the same number as in the file name.
    tower().mAmagaeshi_RewardFloor = 50;
    run(" 30.21\n 4.1 r10, r3\n 0.0\n");
    EXPECT_EQ(reg(*mScripts.back(), 10), 1u);
    EXPECT_EQ(tower().mAmagaeshi_RewardFloor, 103);
    ASSERT_EQ(tower().mRewards.size(), 1u);
    // Selecting only fills mRewards; this second command moves the items out to the player and
    // empties the list.
    run(" 30.22\n 0.0\n");
    EXPECT_TRUE(tower().mRewards.empty());
    ASSERT_EQ(mWorld.mGetItems.size(), 1u);
    EXPECT_EQ(mWorld.mGetItems[0].mCount, 3);

    // The test of the fifth floor or wave above: files 10, 10 and 15 for 4, 5 and 9.
    rewardTable("Param/Game/Amagaeshi/Reward010.csvrw", "1");
    rewardTable("Param/Game/Hanasaka/Reward015.csvrw", "2");
    mark();
    // The first operand is rounded up to a multiple of five and raised by five: 4 and 5 give 10, 9
    // gives 15. Tower file 15 and wave file 10 were not written, so those two tests must log
    // nothing.
    run(" 30.23 #4, #3\n 30.23 #5, #2\n 30.30 #9, #4\n 30.30 #4, #4\n 30.23 #9, #1\n 0.0\n");
    const std::string lines = logSinceMark();
    EXPECT_TRUE(contains(lines, "Reward Test (Count:3) Floor:10")) << lines;
    EXPECT_TRUE(contains(lines, "Reward Test (Count:2) Floor:10")) << lines;
    EXPECT_TRUE(contains(lines, "Reward Test (Count:4) Wave:15")) << lines;
    EXPECT_FALSE(contains(lines, "Wave:10")) << "no table: silent";
    EXPECT_FALSE(contains(lines, "Floor:15"));
    EXPECT_TRUE(tower().mRewards.empty()) << "a test gives nothing";

    play().mHanasaka.mRewarded = 1;
    tScriptCmd& s = run(" 30.29\n 4.1 r10, r3\n 30.28\n 30.29\n 4.1 r11, r3\n 0.0\n");
    EXPECT_EQ(reg(s, 10), 1u);
    EXPECT_EQ(reg(s, 11), 0u);
}

TEST_F(PlayDataCommandTest, TheBattleAreaOfTheFloorIsPicked) {
    run(" 30.19\n 0.0\n");  // no stage manager: nothing
    sBg bg;
    const std::unique_ptr<cBgDatabase> database = makeStageDatabase("Amagaeshi_01_Battle");
    tBg stage(*database);
    for (const char* name : {"Battle_006A", "Battle_007B", "Battle_008A", "FieldA", "FieldB"})
        stage.addObject(std::make_unique<iBgObject>(name));
    bg.addTask(&stage);
    tower().mAmagaeshi_Floor = 7;
    EXPECT_EQ(tower().selectBattleArea()->getName(), "Battle_007B");
    // The direct call above is kept apart from the command: with each object switched on again,
    // what is off afterwards was switched off by 30.19.
    for (const auto& object : stage.getObjects()) object->clearState(iBgObject::STATE_FORCED_OFF);
    run(" 30.19\n 0.0\n");
    std::vector<std::string> shown;
    for (const auto& object : stage.getObjects()) {
        if (!object->isForcedOff()) shown.push_back(object->getName());
    }
    // Floor 7 selects the area numbered 007, and the B at the end of its name also decides which
    // of the two fields stays on.
    EXPECT_EQ(shown, (std::vector<std::string>{"Battle_007B", "FieldB"}));
    // The stage is a local declared after bg and is destroyed before it, so it has to leave bg's
    // tasks while it still exists.
    bg.killTasks();
}

// With no game state every group reads its operands and inline data and gives 0.
class NoStateCommandTest : public StateScriptTest {};

TEST_F(NoStateCommandTest, OperandsAreReadAndResultsAreZero) {
    // The result registers start at 9, so a 0 proves a write. The last move sits behind all the
    // operands: a command that took too few or too many words would leave the script reading in
    // the wrong place before r17 is set.
    tScriptCmd& s = run(R"(
    23.1
    4.1 r10, r6
    25.9
    4.1 r11, r6
    25.7 $3, $2, $0, $1
    4.1 r12, r3
    25.31 #1, #2, #9.0
    25.29 #0, #9.0, #90.0, #5, #0.25
    26.14 "Lamp"
    4.1 r13, r6
    26.16 #1, "Lamp"
    26.20 r20
    4.1 r14, r6
    30.13
    4.1 r15, r6
    30.20
    4.1 r16, r3
    30.23 #4, #2
    4.1 r17, #7
    0.0
)",
                        {{10, 9}, {11, 9}, {12, 9}, {13, 9}, {14, 9}, {15, 9}, {16, 9}});
    for (uint32_t r = 10; r <= 16; ++r) EXPECT_EQ(reg(s, r), 0u) << r;
    EXPECT_EQ(reg(s, 17), 7u) << "every operand and inline item was stepped over";
}

}  // namespace
}  // namespace yoha::test
