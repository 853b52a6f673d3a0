/*
 * Drives sSpec, a singleton that gives access to the database, calendar, events, rice field,
 * villagers and play data, and checks how it moves them together. Tests put their tables in place
 * first, then build the instance with makeSpec(), since setup() is what reads those tables. From
 * there scenario changes go through applyScenario() and frame changes through update(). The clock
 * and play-time tests steer update() through the fixture's mWorld, which supplies the running
 * processes, the game delta and the action time scale.
 */
#include "state/sSpec.h"

#include <gtest/gtest.h>

#include <map>

#include "SpecTestSupport.h"
#include "farming/cSpecTanbo.h"
#include "state/cSpecCharacter.h"
#include "state/cSpecDate.h"
#include "state/cSpecEvent.h"
#include "state/cSpecPlayData.h"
#include "system/Hash.h"
#include "village/cSpecNpc.h"

namespace {

using yoha::test::contains;
using yoha::test::SpecFixture;

class sSpecTest : public SpecFixture {};

TEST_F(sSpecTest, ConstructionBuildsEveryPartAndPublishesTheInstance) {
    EXPECT_EQ(sSpec::get(), nullptr);
    sSpec& spec = makeSpec();
    EXPECT_EQ(sSpec::get(), &spec);
    EXPECT_EQ(spec.isSetUp(), 0);
    EXPECT_EQ(spec.getFlags(), 0u);
    EXPECT_NE(spec.getDb(), nullptr);
    EXPECT_NE(spec.getCharacter(), nullptr);
    EXPECT_NE(spec.getTanbo(), nullptr);
    EXPECT_NE(spec.getFood(), nullptr);
    EXPECT_NE(spec.getPlayData(), nullptr);
    const cSpecNpc* npc = spec.getNpc();
    // Each entry must know its own index straight after construction, before any table is read.
    // The place seed stays within 0 to 99, and the first five pets are of kind 0, the others of
    // kind 1.
    for (uint8_t i = 0; i < cSpecNpc::kPeopleCount; ++i) {
        EXPECT_EQ(npc->mPeoples[i].mIndex, i);
        EXPECT_LE(npc->mPeoples[i].mSchedulePlaceSeed, 99);
    }
    for (uint8_t i = 0; i < cSpecNpc::kPetCount; ++i) {
        EXPECT_EQ(npc->mPets[i].mIndex, i);
        EXPECT_EQ(npc->mPets[i].mKind, i < 5 ? 0 : 1);
        EXPECT_EQ(npc->mPets[i].mState, 0);
    }
    // Destroying the instance must also withdraw the published pointer, or get() would hand out a
    // dangling one.
    mSpec.reset();
    EXPECT_EQ(sSpec::get(), nullptr);
}

TEST_F(sSpecTest, SetupReadsTheTablesAndReturnsThePreviousFlag) {
    // Rows end in \r, while \n inside a cell separates several values of one column. The first row
    // uses the group names *Day and *Family; the second is deliberately uneven, with two values
    // for Bg, Pos, Anm and Per but a single Rot.
    resident("Param/Game/Schedule/Yohamon.csvns",
             "Name,Bg,Pos,Rot,Col,Anm,Per,Time,Member,Any,All,None,NotAll,Flag\r"
             "Idle,Home,0 0 0,0,0,1,100,*Day,*Family,101_A,-,102_B\n103_C,104_D,Idle\r"
             "Odd,Home\nField,0 0 0\n1 2 3,0,0,1\n2,50\n50,Morning\nNight,Dud,-,-,-,-,Sleepy\r");
    resident("Param/Game/Schedule/Dudavi.csvns", "Name,Bg\rA,Home\r");
    writeData("Param/Game/XpTable.json",
              R"({"LevelData":[{"mParameter":"150","mEnemyAttack":"1.5","mNutorient":"0.5"},)"
              R"({"mParameter":"300","mEnemyAttack":"2","mNutorient":"0.75"}]})");
    writeData(cPD_Amagaeshi::kDataPath, R"({"NeedTravel":["5:10"]})");
    // The position in the array selects the floor, so the second entry ends up in mFloorEnemy[1].
    writeData(cPD_Amagaeshi::kFloorEnemyPath, R"({"FloorEnemy":["","Kappa"]})");
    sSpec& spec = makeSpec();
    // Both flags are set before setup() to show that it clears just the game-start one and leaves
    // the other standing.
    spec.setFlags(sSpec::FLAG_INITIALIZED_GAME_START | sSpec::FLAG_EVENT_FLAG_FIX);
    EXPECT_EQ(spec.setup(), 0);
    EXPECT_EQ(spec.isSetUp(), 1);
    EXPECT_EQ(spec.getFlags(), sSpec::FLAG_EVENT_FLAG_FIX) << "InitializedGameStart cleared";

    const cSpecNpc* npc = spec.getNpc();
    // A table with few columns still yields a schedule, as for the second villager. The third has
    // no table at all: the pointer stays null and the miss is logged, yet setup() carries on, so
    // users of mpSchedule must allow for null.
    ASSERT_NE(npc->mPeoples[0].mpSchedule, nullptr);
    EXPECT_NE(npc->mPeoples[1].mpSchedule, nullptr);
    EXPECT_EQ(npc->mPeoples[2].mpSchedule, nullptr);
    const std::string text = log();
    EXPECT_TRUE(contains(text, "cSpecNpcPeople::setup: Resource Not Found Duvad"));
    EXPECT_FALSE(contains(text, "Resource Not Found Yohamon"));

    const auto& rows = npc->mPeoples[0].mpSchedule->getDatas();
    ASSERT_EQ(rows.size(), 2u);
    // Group names expand to bit sets: *Day to bits 0 to 3, *Family to bits 0 to 4.
    EXPECT_EQ(rows[0].mTimes, 0x0Fu);
    EXPECT_EQ(rows[0].mMembers, 0x1Fu);
    EXPECT_EQ(rows[0].mFlags, cResourceCsvNpcScheduleData::FLAG_IDLE);
    EXPECT_EQ(rows[0].mPlaces.size(), 1u);
    // Morning and Night give bits 1 and 5, so the mask is 0x22; the single member Dud gives bit 3.
    EXPECT_EQ(rows[1].mTimes, (1u << 1) | (1u << 5));
    EXPECT_EQ(rows[1].mMembers, 1u << 3);
    // One rotation against two of the other place values makes the pairing ambiguous, so the row
    // keeps its times and members but gets no places. The unknown flag name is likewise only
    // logged.
    EXPECT_TRUE(rows[1].mPlaces.empty());
    EXPECT_TRUE(contains(text, "Place count error. BgName:2, Position:2, Rotate:1, AnmNo:2, Percent:2"));
    EXPECT_TRUE(contains(text, "cResourceCsvNpcScheduleData: Unknown flag (Sleepy)"));
    // Names from all four condition columns (Any, All, None, NotAll) are watched, including both
    // halves of the cell split by \n.
    for (const char* name : {"101_A", "102_B", "103_C", "104_D"}) {
        EXPECT_TRUE(cSpecNpc::sWatchedVariables.count(Vx::hashString(name))) << name;
    }

    ASSERT_EQ(cSpecTanbo::getLevelTable().size(), 2u);
    EXPECT_EQ(cSpecTanbo::getLevelTable()[1].mParameter, 300);
    EXPECT_FLOAT_EQ(cSpecTanbo::getLevelTable()[1].mNutorient, 0.75f);

    const cPD_Amagaeshi& tower = spec.getPlayData()->mAmagaeshi;
    EXPECT_EQ(tower.mNeedTravel, (std::map<uint8_t, int16_t>{{5, 10}}));
    ASSERT_EQ(tower.mFloorEnemy[1].size(), 1u);
    EXPECT_EQ(tower.mFloorEnemy[1][0].mName, "Kappa");

    // The return value is the set-up state before the call: 0 the first time, 1 now.
    EXPECT_EQ(spec.setup(), 1);
    EXPECT_EQ(cSpecTanbo::getLevelTable().size(), 2u) << "the level table is replaced, not appended to";
}

TEST_F(sSpecTest, ScenarioNumbersMapToHarvestsPetsAndStages) {
    struct Case {
        uint16_t mScenario;
        uint16_t mHarvest;  // 0: unchanged
        uint8_t mStage;
    };
    // Neighbouring numbers pin the thresholds: 200 to 201 moves only the stage, 201 to 202 only
    // the harvest, 503 to 504 both. Past 899 the results stay at 9 and 13, even for 0xFFFF.
    const Case cases[] = {
        {0, 0, 0},   {200, 0, 0},  {201, 0, 1},  {202, 1, 1},   {303, 4, 3},     {503, 8, 7},
        {504, 9, 8}, {898, 9, 12}, {899, 9, 13}, {9999, 9, 13}, {0xFFFF, 9, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sSpec::getScenarioHarvestCount(c.mScenario), c.mHarvest) << c.mScenario;
        EXPECT_EQ(sSpec::getScenarioStage(c.mScenario), c.mStage) << c.mScenario;
    }
    const bool at600[cSpecNpc::kPetCount] = {true, true, true, true, false, true, true, true, true, false};
    for (uint8_t pet = 0; pet < cSpecNpc::kPetCount; ++pet) {
        EXPECT_EQ(sSpec::isPetAvailable(pet, 600), at600[pet]) << int(pet);
    }
    // An index beyond the ten pets listed above is refused however late the scenario.
    EXPECT_FALSE(sSpec::isPetAvailable(10, 9999));
}

TEST_F(sSpecTest, ApplyScenarioMovesThePartsAlong) {
    resident("Param/Game/EventFlag.csv",
             flagTable({"201_InasakuComplete,bool,0,1,-", "FreePlay,bool,0,1,-"}));
    sSpec& spec = makeSpec();
    spec.setup();
    cSpecTanbo* tanbo = spec.getTanbo();
    // A non-zero start value tells "left unchanged" apart from "reset to 0".
    tanbo->mHarvestCount = 4;
    spec.setFlags(sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_NPC_DEBUG_INFO);
    const uint32_t updates = spec.getNpc()->mScheduleUpdateCount;

    // Applying a scenario clears the event-disable flag, keeps the debug flag and refreshes the
    // villagers' schedules once.
    spec.applyScenario(201);
    EXPECT_EQ(tanbo->mHarvestCount, 4) << "201 leaves the harvest count";
    EXPECT_EQ(spec.getFlags(), sSpec::FLAG_NPC_DEBUG_INFO);
    EXPECT_FALSE(spec.getEvent()->getFlagByName("201_InasakuComplete"));
    EXPECT_EQ(spec.getNpc()->mScheduleUpdateCount, updates + 1);

    spec.applyScenario(600);
    EXPECT_EQ(tanbo->mHarvestCount, 9);
    EXPECT_TRUE(spec.getEvent()->getFlagByName("201_InasakuComplete"));
    for (uint8_t pet = 0; pet < cSpecNpc::kPetCount; ++pet) {
        EXPECT_EQ(spec.getNpc()->mPets[pet].mState, sSpec::isPetAvailable(pet, 600) ? 1 : 0);
    }
    // Going back in the story takes the pets away again: their state is recomputed from the
    // number, not only ever raised.
    spec.applyScenario(100);
    for (const cSpecNpcPet& pet : spec.getNpc()->mPets) EXPECT_EQ(pet.mState, 0);

    // In free play the harvest does not set the story flag.
    spec.getEvent()->setFlagByName("201_InasakuComplete", false);
    spec.getEvent()->setFlagByName("FreePlay", true);
    // The harvest count falls to 1 after the 9 set by scenario 600, so it is assigned, not kept at
    // its maximum.
    spec.applyScenario(202);
    EXPECT_EQ(tanbo->mHarvestCount, 1);
    EXPECT_FALSE(spec.getEvent()->getFlagByName("201_InasakuComplete"));
}

TEST_F(sSpecTest, AStoppedClockStillRunsTheRestOfTheFrame) {
    sSpec& spec = makeSpec();
    cSpecDate* date = spec.getDate();
    // A new calendar starts stopped, so a test that needs time to pass must clear FLAG_STOP
    // itself.
    ASSERT_TRUE(date->mFlags & cSpecDate::FLAG_STOP);
    date->mFlags |= cSpecDate::FLAG_NEW_DAY | cSpecDate::FLAG_SUNRISE;
    // The message is only pending here; update() makes it current.
    spec.getEvent()->addEventMessage(cEventMessage(3));
    const float hour = date->mDate.mTime;
    spec.update();
    EXPECT_EQ(date->mDate.mTime, hour);
    EXPECT_FALSE(date->mFlags & cSpecDate::FLAG_EVENT_BITS) << "event bits last one frame";
    EXPECT_DOUBLE_EQ(date->mWindClock, 1.0) << "the wind moves";
    EXPECT_EQ(spec.getEvent()->getCurrentEventMessages().size(), 1u) << "the event state moves";
    EXPECT_EQ(date->mFrameAdvance, 0.0);
}

TEST_F(sSpecTest, TheGameClockDrivesTheCalendarWhenAGameRuns) {
    sSpec& spec = makeSpec();
    cSpecDate* date = spec.getDate();
    date->mFlags &= ~cSpecDate::FLAG_STOP;
    mWorld.mbGameProcess = true;
    mWorld.mGameDelta = 0.0f;  // a time stop
    const float hour = date->mDate.mTime;
    spec.update();
    EXPECT_EQ(date->mDate.mTime, hour);
    mWorld.mGameDelta = 2.0f;
    spec.update();
    // A day of 24 hours takes 18000 units of game delta, so a delta of 2 adds 48 / 18000, about
    // 0.00267 hours. The tolerance covers float rounding in the subtraction.
    EXPECT_NEAR(date->mDate.mTime - hour, 2.0f * 24.0f / 18000.0f, 1e-6f);
}

TEST_F(sSpecTest, PlayTimeCountsRealTimeWhileTheActionProcessExists) {
    sSpec& spec = makeSpec();
    cSpecPlayData* play = spec.getPlayData();
    for (int i = 0; i < 100; ++i) spec.update();
    EXPECT_EQ(play->mPlayTimeSec, 0u) << "no action process, no play time";

    mWorld.mbActionProcess = true;
    // The delta is divided by the time scale to get back to real time: at 0.5 each update adds 2,
    // so 29 updates leave 58 and the 30th reaches 60, which becomes one second with nothing left
    // over.
    mWorld.mActionTimeScale = 0.5f;
    for (int i = 0; i < 29; ++i) spec.update();
    EXPECT_EQ(play->mPlayTimeSec, 0u);
    EXPECT_FLOAT_EQ(play->mPlayTimeDelta, 58.0f);
    spec.update();
    EXPECT_EQ(play->mPlayTimeSec, 1u);
    EXPECT_FLOAT_EQ(play->mPlayTimeDelta, 0.0f);

    // Dividing by 0 is avoided this way; each update then adds 1, and 60 of them make the next
    // second.
    mWorld.mActionTimeScale = 0.0f;  // a scale of 0 counts the plain delta
    for (int i = 0; i < 60; ++i) spec.update();
    EXPECT_EQ(play->mPlayTimeSec, 2u);
}

TEST_F(sSpecTest, FlagsWord) {
    sSpec& spec = makeSpec();
    spec.setFlags(sSpec::FLAG_EVENT_DISABLE | sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    spec.clearFlags(sSpec::FLAG_EVENT_DISABLE);
    EXPECT_EQ(spec.getFlags(), sSpec::FLAG_DAILY_EVENT_NO_CHECK);
    // One matching bit is enough: testFlags() asks for any of the given flags, not all of them.
    EXPECT_TRUE(spec.testFlags(sSpec::FLAG_DAILY_EVENT_NO_CHECK | sSpec::FLAG_NPC_DEBUG_INFO));
    EXPECT_FALSE(spec.testFlags(sSpec::FLAG_EVENT_FLAG_FIX));
}

}  // namespace
