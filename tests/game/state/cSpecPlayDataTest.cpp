/*
 * Checks spec play data end to end: the text of its save block, the collecting list, the tower's
 * floors, rewards, enemies and stage objects, and the wave rewards. The fixture builds a spec
 * whose item database knows Wood and Stone, and the tests drive the live tower through it or build
 * blocks and towers of their own. Results are read from public members, from the log and from what
 * the test world recorded as statistics and got items. Many tests run a table of cases against
 * shared state, so they reseed, clear or restart that state before each case.
 */
#include "state/cSpecPlayData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "character/sCharacter.h"
#include "file/cResourceCsvRandomReward.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/character/CharacterTestSupport.h"
#include "game/file/GameTableSupport.h"
#include "game/stage/StageTestSupport.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "stage/iBgObject.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cBackupSpecPlayData.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"

namespace yoha::test {
namespace {

// Column order of a reward table. The row built in rewardTable must follow it: category, code,
// count, rarity, flag.
const std::vector<std::string> kRewardHeader = {"Category", "Code", "Count", "Rarity", "Flag"};

// Fixture for all the tests here. It keeps the spec's database and two registered items at hand,
// so a test can compare a drawn reward by pointer as well as by its printed code.
class PlayDataTest : public SpecFixture {
protected:
    // The base set-up comes first because the rest works on what the fixture holds. The reward
    // callback is added before any test supplies a .csvrw table, and makeSpec must run before
    // getDb, which goes through mSpec.
    void SetUp() override {
        SpecFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvRandomReward());
        makeSpec();
        mDb = mSpec->getDb();
        mWood = mDb->registDatabase(makeDatabaseEntry(0, "Wood", 5));
        mStone = mDb->registDatabase(makeDatabaseEntry(0, "Stone", 2));
        mWorld.mbMsgLog = true;  // the got-item lines show what was added
    }

    cSpecPlayData& play() { return *mSpec->getPlayData(); }
    cPD_Amagaeshi& tower() { return play().mAmagaeshi; }

    // A reward table that always gives count of the item.
    void rewardTable(const std::string& path, const char* code, const char* count) {
        // A single row leaves the draw only one possible outcome, so tests can expect an exact
        // item and count despite the random selection.
        resident(path, csvTable(kRewardHeader, {{"Item", code, count, "a", "-"}}));
    }

    // The block's text read back into a fresh block.
    static void readBack(cBackupSpecPlayData& block, const std::string& body) {
        // The reader takes a list of blocks, so the single block is wrapped in a vector. It is
        // filled in place, which lets a caller seed members beforehand and see which ones the read
        // leaves alone.
        std::vector<cBackupSpecPlayData*> blocks = {&block};
        iBackupData::fromBody(blocks, "Test", body.data(), body.size());
    }
    // Wraps bare members in the same shape toBody writes, an array holding one object under
    // "SpecPlayData", so a case needs to spell out only the members it is about.
    static std::string bodyOf(const std::string& members) {
        return std::string(R"({"SpecPlayData":[{)") + members + "}]}";
    }

    // Turns the recorded got-item lines into text in the order they were added, code then "x" then
    // count: three Stone become "Stonex3". The record builds up over a test until mGetItems is
    // cleared.
    std::vector<std::string> added() const {
        std::vector<std::string> out;
        for (const TestWorld::GET_ITEM_T& line : mWorld.mGetItems) {
            out.push_back(line.mpItem->getDatabase()->mCodeText + "x" + std::to_string(line.mCount));
        }
        return out;
    }

    cSpecDb* mDb = nullptr;
    iDatabase* mWood = nullptr;
    iDatabase* mStone = nullptr;
};

// --- save block ---------------------------------------------------------------------------

TEST_F(PlayDataTest, FreshBlockTextAndRoundTrip) {
    cBackupSpecPlayData block;
    std::vector<cBackupSpecPlayData*> blocks = {&block};
    const std::string body = iBackupData::toBody(blocks);
    // Fragments of a fresh block's text. Each is searched for separately, so their order relative
    // to one another is not checked. They pin the defaults that are not plain zeros, such as flag
    // 0x2 and enemy counts 1 0 0, along with the layout of tabs and separators.
    const std::vector<std::string> lines = {
        "\t\"SpecPlayData\":[{\n",
        "\t\t\"Collecting\":[\n\t\t],\n",
        "\t\t\"mTrainingFlag\"\t: \"0x2\",\n",
        "\t\t\"TrainingEnemyCount\"\t: \"1 0 0\",\n",
        "\t\t\"Amagaeshi_LastClearTimes\"\t: \"0 0 0\",\n",
        "\t\t\"Hanasaka_RewardWave_Valid\"\t: \"1\",\n",
        "\t\t\"mHanasaka_HighScore\"\t: \"0\"\n",
    };
    for (const std::string& line : lines) EXPECT_TRUE(contains(body, line)) << line << "\nin\n" << body;

    // Every member away from its default, with ids as bare numbers.
    cBackupSpecPlayData changed;
    // Several values sit at the edge of their type: 4000000000 does not fit a signed 32-bit
    // number, 0x80000011 has the top bit set, and 65535 and 255 fill 16 and 8 bits. The fractions
    // 12.5 and 1234.5 are exact in binary, so rounding cannot blur the comparison.
    changed.mBattleDiffic = 0;
    changed.mPlayTimeSec = 4000000000u;
    changed.mPlayTimeDelta = 12.5f;
    changed.mTrainingFlag = 0x80000011u;
    changed.mTrainingEnemyCount[0] = 9;
    changed.mTrainingEnemyCount[2] = 255;
    changed.mKajiCount = 65535;
    changed.mTradeMoney = 123456;
    changed.mEngawaSeason = 0xF;
    // The ids are deliberately out of order, so a read that sorted them would fail the comparison
    // below.
    changed.mCollecting = {7, 4000000000u, 3};
    changed.mAmagaeshi_Floor = 42;
    changed.mAmagaeshi_ReachFloor = 299;
    changed.mAmagaeshi_RewardFloor = 143;
    changed.mAmagaeshi_Round = 2;
    changed.mAmagaeshi_ReachRound = 2;
    changed.mAmagaeshi_LastClearTimes[1] = 1234.5f;
    changed.mHanasaka_ReachWave = 33;
    changed.mHanasaka_RewardWave = 30;
    changed.mHanasaka_HighScore = 98765;
    std::vector<cBackupSpecPlayData*> changedBlocks = {&changed};
    const std::string changedBody = iBackupData::toBody(changedBlocks);
    // Ids stand one per line without quotes, unlike the scalar members, and the last has no comma.
    EXPECT_TRUE(contains(changedBody, "\t\t\t7,\n\t\t\t4000000000,\n\t\t\t3\n")) << changedBody;

    cBackupSpecPlayData back;
    // A leftover id shows that reading replaces the list: had it been appended to, 99 would still
    // be in front of 7.
    back.mCollecting = {99};
    readBack(back, changedBody);
    std::vector<cBackupSpecPlayData*> backBlocks = {&back};
    // Writing the read block again compares all the written members at once. The direct checks
    // after it cover the list and the reward wave, whose reading has rules of its own.
    EXPECT_EQ(iBackupData::toBody(backBlocks), changedBody);
    EXPECT_EQ(back.mCollecting, changed.mCollecting);
    EXPECT_EQ(back.mHanasaka_RewardWave, 30);
}

TEST_F(PlayDataTest, ReadingMarkersListsAndCounters) {
    struct Case {
        const char* name;
        const char* members;
        std::vector<uint32_t> collecting;
        uint8_t rewardWave;
        uint8_t counts[3];
        float times[3];
    };
    // Absent members behave differently. The collecting list is emptied even when the text lacks
    // it, while clear times and enemy counters keep what they had. The reward wave counts only
    // with its marker at 1. Short number lists fill from the front, so "1.5 2.5" leaves the third
    // time at 7, and surplus numbers are dropped, so "0x10 3 4 5" gives 16, 3, 4.
    const Case cases[] = {
        {"no validity marker", R"("mHanasaka_RewardWave":"20")", {}, 0, {1, 0, 0}, {5, 6, 7}},
        {"marker 1", R"("mHanasaka_RewardWave":"20","Hanasaka_RewardWave_Valid":"1")", {}, 20, {1, 0, 0}, {5, 6, 7}},
        {"marker 0", R"("mHanasaka_RewardWave":"20","Hanasaka_RewardWave_Valid":"0")", {}, 0, {1, 0, 0}, {5, 6, 7}},
        {"text in the list is skipped", R"("Collecting":[5,"6",7,{}])", {5, 7}, 0, {1, 0, 0}, {5, 6, 7}},
        {"list of another type", R"("Collecting":"5")", {}, 0, {1, 0, 0}, {5, 6, 7}},
        {"two clear times", R"("Amagaeshi_LastClearTimes":"1.5 2.5")", {}, 0, {1, 0, 0}, {1.5f, 2.5f, 7}},
        {"four counters", R"("TrainingEnemyCount":"0x10 3 4 5")", {}, 0, {16, 3, 4}, {5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cBackupSpecPlayData block;
        // These seeds differ from a fresh block's values, so a list that was cleared and times
        // that were kept can both be told from members that simply held their defaults.
        block.mCollecting = {1, 2};
        block.mAmagaeshi_LastClearTimes[0] = 5;
        block.mAmagaeshi_LastClearTimes[1] = 6;
        block.mAmagaeshi_LastClearTimes[2] = 7;
        readBack(block, bodyOf(c.members));
        EXPECT_EQ(block.mCollecting, c.collecting);
        EXPECT_EQ(block.mHanasaka_RewardWave, c.rewardWave);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(block.mTrainingEnemyCount[i], c.counts[i]) << i;
            EXPECT_FLOAT_EQ(block.mAmagaeshi_LastClearTimes[i], c.times[i]) << i;
        }
    }
    // The case with "6" in its list also has a non-number at index 1, so the log is restarted to
    // keep an earlier message from satisfying this check.
    restartLogger();
    cBackupSpecPlayData block;
    // The index in the message is the position in the JSON list, counted from 0.
    readBack(block, bodyOf(R"("Collecting":[1,"x"])"));
    EXPECT_TRUE(contains(logSinceMark(), "Collecting[1] is not a number")) << logSinceMark();
}

TEST_F(PlayDataTest, AddCollectingKeepsIdsOnceAndOffersTheCount) {
    play().addCollecting(30);
    play().addCollecting(10);
    play().addCollecting(30);
    EXPECT_EQ(play().mCollecting, (std::vector<uint32_t>{30, 10}));
    // The repeated 30 adds no id, yet the count is offered again, so three calls give three
    // offers: 1, 2, 2.
    EXPECT_EQ(mWorld.mStatistics,
              (std::vector<std::string>{"Stat_Collecting=1", "Stat_Collecting=2", "Stat_Collecting=2"}));
}

TEST_F(PlayDataTest, ApplyRestoresThePreviousFloorRule) {
    struct Case {
        uint8_t live;
        uint8_t saved;
        uint8_t previous;
    };
    // Applying a block makes the live floor the previous one only if the saved floor differs. From
    // 7 to 12 the previous floor becomes 7; from 7 to 7 it becomes 255.
    for (const Case& c : {Case{7, 7, 255}, Case{7, 12, 7}}) {
        SCOPED_TRACE(std::to_string(c.live) + " -> " + std::to_string(c.saved));
        tower().mAmagaeshi_Floor = c.live;
        // The seed 3 is expected in neither case, so both show that applyTo writes the previous
        // floor.
        tower().mPrevFloor = 3;
        cBackupSpecPlayData block;
        block.mAmagaeshi_Floor = c.saved;
        block.mHanasaka_HighScore = 77;
        block.applyTo(play());
        EXPECT_EQ(tower().mAmagaeshi_Floor, c.saved);
        EXPECT_EQ(tower().mPrevFloor, c.previous);
        EXPECT_EQ(play().mHanasaka.mHanasaka_HighScore, 77u);
    }
}

TEST_F(PlayDataTest, StatisticsReachTheAchievementManager) {
    // The tables must be resident before loadTables reads them. The floor statistic is capped at
    // 150 here, low enough for the second floor below to exceed it.
    resident(Vx::sAchieve::kStatPath,
             achieveStatTable({"Stat_AmagaeshiFloor,0,0,150,-", "Stat_Collecting,0,0,50,-"}));
    resident(Vx::sAchieve::kDataPath, achieveDataTable({}));
    Vx::sAchieve achieve;
    achieve.loadTables();
    sSpec::setWorld(nullptr);  // the default world forwards to the manager
    // The statistic combines round and floor as round * 100 + floor, so round 1 and floor 20 give
    // 120.
    tower().mAmagaeshi_Round = 1;
    tower().setFloor(20);
    EXPECT_EQ(findStat(achieve, "Stat_AmagaeshiFloor")->getInt(), 120);
    tower().mAmagaeshi_Round = 2;
    tower().setFloor(90);
    // 2 * 100 + 90 is 290. The tower keeps the full value, and only the statistic is held to 150.
    EXPECT_EQ(tower().mAmagaeshi_ReachFloor, 290);
    EXPECT_EQ(findStat(achieve, "Stat_AmagaeshiFloor")->getInt(), 150) << "held to the statistic's maximum";
    play().addCollecting(8);
    play().addCollecting(9);
    play().addCollecting(8);
    EXPECT_EQ(findStat(achieve, "Stat_Collecting")->getInt(), 2);
}

// --- tower --------------------------------------------------------------------------------

TEST_F(PlayDataTest, MoveFloorNamesStagesAndEntrances) {
    struct Case {
        uint8_t floor;
        const char* move;
        const char* stage;
        const char* entrance;
        uint8_t after;
    };
    // In these cases multiples of five lead to a Safe stage and other floors to a Battle one, with
    // the number taken from the tens: floor 14 gives 11 and floor 20 gives 21. Floors 0 and 99
    // have stages of their own. "Next" clears the entrance and "Prev" sets "Right"; any other
    // move, even an unknown one, keeps the floor and uses the entrance passed in. "Prev" from
    // floor 0 stays at 0.
    const Case cases[] = {
        {0, "Prev", "Amagaeshi_Entrance", "Right", 0},
        {4, "Next", "Amagaeshi_01_Safe", "", 5},
        {10, "Next", "Amagaeshi_11_Battle", "", 11},
        {98, "Next", "Amagaeshi_Deepest", "", 99},
        {15, "Prev", "Amagaeshi_11_Battle", "Right", 14},
        {20, "Teleport", "Amagaeshi_21_Safe", "Gate", 20},
        {21, "Elsewhere", "Amagaeshi_21_Battle", "Gate", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.move) + " from " + std::to_string(c.floor));
        tower().mAmagaeshi_Floor = c.floor;
        // Both strings start filled, so an expected empty entrance proves that it was cleared and
        // not merely left alone.
        std::string stage = "x";
        std::string entrance = "x";
        tower().moveFloor(c.move, "Gate", stage, entrance);
        EXPECT_EQ(stage, c.stage);
        EXPECT_EQ(entrance, c.entrance);
        EXPECT_EQ(tower().mAmagaeshi_Floor, c.after);
    }
}

TEST_F(PlayDataTest, FloorNamesShareFiveFloors) {
    // The floor is rounded down to a multiple of five before the name is hashed: 7 becomes 5 and
    // yields "Amagaeshi_005", while 4 becomes 0.
    EXPECT_EQ(tower().makeFloorName(7), tower().makeFloorName(5));
    EXPECT_EQ(tower().makeFloorName(5), Vx::hashString("Amagaeshi_005"));
    EXPECT_NE(tower().makeFloorName(7), tower().makeFloorName(10));
    EXPECT_EQ(tower().makeFloorName(4), Vx::hashString("Amagaeshi_000"));
    tower().mAmagaeshi_Round = 1;
    tower().mAmagaeshi_Floor = 3;
    // -1 asks for the current position, round included: 1 * 100 + 3 is 103, which rounds down to
    // 100.
    EXPECT_EQ(tower().makeFloorName(-1), tower().makeFloorName(100));
}

TEST_F(PlayDataTest, SetFloorKeepsPreviousAndRaisesTheReach) {
    tower().mAmagaeshi_Round = 1;
    // The tower already stands on floor 0, so this is no move and there is no previous floor to
    // remember.
    tower().setFloor(0);
    EXPECT_EQ(tower().mPrevFloor, cPD_Amagaeshi::kNoFloor);
    tower().setFloor(6);
    EXPECT_EQ(tower().mPrevFloor, 0);
    // Setting the same floor again must not overwrite the previous one with 6, because loadFloor
    // relies on it to release the floor that was left.
    tower().setFloor(6);
    EXPECT_EQ(tower().mPrevFloor, 0);
    EXPECT_EQ(tower().mAmagaeshi_ReachFloor, 106);
    // Going down records 6 as the previous floor but cannot lower the reach, since 102 is below
    // 106.
    tower().setFloor(2);
    EXPECT_EQ(tower().mPrevFloor, 6);
    EXPECT_EQ(tower().mAmagaeshi_ReachFloor, 106);
    // Each call offers the reach, not the floor just set, which is why the move down to 2 still
    // reports 106.
    EXPECT_EQ(mWorld.mStatistics, (std::vector<std::string>{"Stat_AmagaeshiFloor=100", "Stat_AmagaeshiFloor=106",
                                                            "Stat_AmagaeshiFloor=106", "Stat_AmagaeshiFloor=106"}));
}

TEST_F(PlayDataTest, SelectionRewardDrawsTheFloorsTable) {
    tower().mAmagaeshi_Round = 1;
    tower().mAmagaeshi_Floor = 2;
    mark();
    // The table number is round * 100 + floor + 1, here 100 + 2 + 1 = 103. A missing table is
    // logged and leaves the reward floor untouched.
    EXPECT_FALSE(tower().selectionReward());
    EXPECT_TRUE(contains(logSinceMark(),
                         "cPD_Amagaeshi::selectionReward: File not found (Param/Game/Amagaeshi/Reward103.csvrw)"))
        << logSinceMark();
    EXPECT_EQ(tower().mAmagaeshi_RewardFloor, 0);

    rewardTable("Param/Game/Amagaeshi/Reward103.csvrw", "Stone", "3");
    // A reward floor other than 0 or 103 shows that a successful draw stores the number of the
    // table it used.
    tower().mAmagaeshi_RewardFloor = 50;
    ASSERT_TRUE(tower().selectionReward());
    EXPECT_EQ(tower().mAmagaeshi_RewardFloor, 103);
    ASSERT_EQ(tower().mRewards.size(), 1u);
    EXPECT_EQ(tower().mRewards[0].mpDatabase, mStone);
    // Selecting only puts the reward in mRewards. The item is added when giveSelectedRewards runs,
    // which also empties the pending list so that it is not handed out twice.
    EXPECT_TRUE(added().empty());
    tower().giveSelectedRewards();
    EXPECT_EQ(added(), (std::vector<std::string>{"Stonex3"}));
    EXPECT_TRUE(tower().mRewards.empty());
}

TEST_F(PlayDataTest, SetupReadsNeedTravelAndFloorEnemies) {
    // Numbers may be decimal or hexadecimal, and an entry without a colon is skipped. "10:99"
    // loses to the earlier "10:0x20", which gives 32. Floor 300 is cut to a byte, 300 - 256 = 44,
    // and ":3" lands on floor 0.
    writeData(cPD_Amagaeshi::kDataPath,
              R"({"NeedTravel":["10:0x20","no colon","0x0B:-5","10:99","300:7",":3"]})");
    std::string floors = R"({"FloorEnemy":["Kappa,Oni/1/2","")";
    // Two lists are already in place, so this fills indices 2 to 99 and makes "Beyond" the entry
    // at index 100, just past the table.
    for (int floor = 2; floor < 100; ++floor) floors += R"(,"Tengu")";
    floors += R"(,"Beyond"]})";
    writeData(cPD_Amagaeshi::kFloorEnemyPath, floors);
    mark();
    tower().setup();
    // Byte floors; the first pair of a floor stays; an empty number reads 0.
    EXPECT_EQ(tower().mNeedTravel, (std::map<uint8_t, int16_t>{{0, 3}, {10, 32}, {11, -5}, {44, 7}}));
    ASSERT_EQ(tower().mFloorEnemy[0].size(), 2u);
    EXPECT_EQ(tower().mFloorEnemy[0][1].mName, "Oni");
    // Commas separate characters and slashes add colours, so "Oni/1/2" is one character with
    // colours 1 and 2.
    EXPECT_EQ(tower().mFloorEnemy[0][1].mColors, (std::vector<uint8_t>{1, 2}));
    EXPECT_TRUE(tower().mFloorEnemy[1].empty());
    ASSERT_EQ(tower().mFloorEnemy[99].size(), 1u);
    EXPECT_EQ(tower().mFloorEnemy[99][0].mName, "Tengu");
    EXPECT_EQ(logSinceMark(), "") << "a list beyond the hundredth floor is ignored quietly";
    // Both files are released once read.
    EXPECT_EQ(mFile->find(cPD_Amagaeshi::kDataPath), nullptr);
    EXPECT_EQ(mFile->find(cPD_Amagaeshi::kFloorEnemyPath), nullptr);
}

TEST_F(PlayDataTest, SetupOfFilesOfTheWrongShapeLeavesTheTablesEmpty) {
    struct Case {
        const char* name;
        const char* data;        // null: no file
        const char* floorEnemy;  // null: no file
        const char* log;         // expected in the log; empty: nothing logged
        bool needTravel;         // a NeedTravel entry is read
        bool floorEnemies;       // a FloorEnemy list is read
    };
    // The two files are judged separately, so a bad one does not stop the other from being read.
    // One entry that is not a string discards its whole list, even the valid "1:2" before it.
    // Absent members are accepted silently, whereas a missing file, a wrong root or a wrong list
    // type is logged. Text that is not JSON gets the same message as a root that is not an object.
    const Case cases[] = {
        {"both right", R"({"NeedTravel":["1:2"]})", R"({"FloorEnemy":["Kappa"]})", "", true, true},
        {"members absent", R"({"Other":1})", R"({})", "", false, false},
        {"no files", nullptr, nullptr,
         "cPD_Amagaeshi::setup: Resource Not Found Param/Game/Amagaeshi/Data.json", false, false},
        {"root an array", R"(["1:2"])", R"({"FloorEnemy":["Kappa"]})",
         "cPD_Amagaeshi::setup: The root is not an object (Param/Game/Amagaeshi/Data.json)", false, true},
        {"list a string", R"({"NeedTravel":"1:2"})", R"({"FloorEnemy":["Kappa"]})",
         "cPD_Amagaeshi::setup: \"NeedTravel\" is not an array (Param/Game/Amagaeshi/Data.json)", false,
         true},
        {"a number among the strings", R"({"NeedTravel":["1:2",3]})", R"({"FloorEnemy":["Kappa"]})",
         "cPD_Amagaeshi::setup: NeedTravel[1] is not a string (Param/Game/Amagaeshi/Data.json)", false, true},
        {"an object among the lists", R"({"NeedTravel":["1:2"]})", R"({"FloorEnemy":["Kappa",{}]})",
         "cPD_Amagaeshi::setup: FloorEnemy[1] is not a string (Param/Game/Amagaeshi/FloorEnemy.json)", true,
         false},
        {"root a string", R"({"NeedTravel":["1:2"]})", R"("Kappa")",
         "cPD_Amagaeshi::setup: The root is not an object (Param/Game/Amagaeshi/FloorEnemy.json)", true,
         false},
        {"not JSON", "NeedTravel 1:2", R"({"FloorEnemy":["Kappa"]})",
         "cPD_Amagaeshi::setup: The root is not an object (Param/Game/Amagaeshi/Data.json)", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restartLogger();
        // Files written by the previous case would still be there, and the cases with a null
        // member depend on finding none. Removing a file that does not exist is not an error.
        std::filesystem::remove(mDir / "dataWin" / cPD_Amagaeshi::kDataPath);
        std::filesystem::remove(mDir / "dataWin" / cPD_Amagaeshi::kFloorEnemyPath);
        if (c.data) writeData(cPD_Amagaeshi::kDataPath, c.data);
        if (c.floorEnemy) writeData(cPD_Amagaeshi::kFloorEnemyPath, c.floorEnemy);
        // Tables of an earlier set-up never survive.
        cPD_Amagaeshi fresh;
        // These entries stand for an earlier set-up. Index 7 lies beyond the one-element lists of
        // the cases, so only a reset of the whole table can empty it.
        fresh.mNeedTravel[50] = 1;
        fresh.mFloorEnemy[0] = chr_parseCharacterList("Old");
        fresh.mFloorEnemy[7] = chr_parseCharacterList("Old");
        fresh.setup();
        EXPECT_EQ(fresh.mNeedTravel.size(), c.needTravel ? 1u : 0u);
        EXPECT_EQ(fresh.mFloorEnemy[0].size(), c.floorEnemies ? 1u : 0u);
        EXPECT_TRUE(fresh.mFloorEnemy[7].empty());
        if (*c.log) {
            EXPECT_TRUE(contains(log(), c.log)) << log();
        } else {
            EXPECT_FALSE(contains(log(), "cPD_Amagaeshi::setup")) << log();
        }
    }
}

TEST_F(PlayDataTest, UpdateStageObjectsShowsTheFloorsObjects) {
    // The last letter of the floor's own Battle object picks the variant, B giving 1 and C giving
    // 2, and the letter after "Field" names the variant an object belongs to. With no such object
    // the variant is 0, which shows the A fields.
    struct Case {
        uint8_t floor;
        std::vector<std::string> hidden;  // the objects left forced off, in creation order
    };
    const Case cases[] = {
        // Battle_003C decides the variant (the last of the floor's objects): FieldC shows.
        {3, {"Battle_001B", "Battle", "FieldA_Tree", "FieldB", "Field", "Field_", "FieldAB"}},
        // No object of floor 7: variant 0 shows the FieldA objects.
        {7,
         {"Battle_003B", "Battle_003C", "Battle_001B", "Battle", "FieldC_Rock", "FieldB", "Field", "Field_"}},
        // Floor 1's own object gives variant 1: FieldB shows.
        {1,
         {"Battle_003B", "Battle_003C", "Battle", "FieldA_Tree", "FieldC_Rock", "Field", "Field_",
          "FieldAB"}},
    };
    // Order matters, since Battle_003C must come after Battle_003B to decide floor 3. The odd
    // names probe the matching: "Battle" has no floor number, "Field" and "Field_" have no variant
    // letter, "FieldAB" counts as an A field, and "battle_005" differs in case.
    const std::vector<std::string> names = {"Battle_003B", "Battle_003C", "Battle_001B", "Battle",
                                            "battle_005",  "FieldA_Tree", "FieldC_Rock", "FieldB",
                                            "Field",       "Field_",      "FieldAB",     "Rock"};
    tower().updateStageObjects();  // no stage manager: nothing to do
    sBg bg;
    tower().updateStageObjects();  // no stage: nothing to do
    for (const Case& c : cases) {
        SCOPED_TRACE("floor " + std::to_string(c.floor));
        // The database is declared before the stage that refers to it, so it is destroyed after
        // it.
        const std::unique_ptr<cBgDatabase> database = makeStageDatabase("Amagaeshi_01_Battle");
        tBg stage(*database);
        for (const std::string& name : names) {
            iBgObject* object = stage.addObject(std::make_unique<iBgObject>(name));
            // Every object starts forced off but one field of each variant, so both the
            // setting and the clearing show; another bit is never touched.
            if (name != "FieldA_Tree") object->setState(iBgObject::STATE_FORCED_OFF);
            object->setState(0x20);
        }
        bg.addTask(&stage);
        // The floor is assigned directly, without setFloor, because only the current floor matters
        // here.
        tower().mAmagaeshi_Floor = c.floor;
        tower().updateStageObjects();
        std::vector<std::string> hidden;
        for (const auto& object : stage.getObjects()) {
            EXPECT_TRUE(object->getState() & 0x20) << object->getName();
            if (object->isForcedOff()) hidden.push_back(object->getName());
        }
        // Objects neither of the tower's two kinds keep their state: "battle_005" and
        // "Rock" started forced off and stay so; the floor's own battle objects too.
        std::vector<std::string> expected = c.hidden;
        for (const char* kept : {"battle_005", "Rock"}) expected.push_back(kept);
        if (c.floor == 3) {
            expected.push_back("Battle_003B");
            expected.push_back("Battle_003C");
        }
        if (c.floor == 1) expected.push_back("Battle_001B");
        // One list is in creation order and the other was extended at its end, so both are sorted
        // and only their contents are compared.
        std::sort(hidden.begin(), hidden.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(hidden, expected);
        // The stage is local to this pass while the manager was given its address, so its tasks
        // are ended before the stage is destroyed.
        bg.killTasks();
    }
}

TEST_F(PlayDataTest, LoadFloorReadsAndReleasesTheFloorsEnemies) {
    // Kappa with one colour and Tengu with six are in the character database; Oni is not.
    const WriteData write = [this](const std::string& path, const std::string& bytes) {
        writeData(path, bytes);
    };
    // Tengu needs six colours because floor 4 asks for colour 5, counted from 0. The files must be
    // written before setupDatabase below.
    writeCharacterList(write, {writeCharacter(write, "Enemy", "Kappa", simpleCharacter("Kappa", 1)),
                               writeCharacter(write, "Enemy", "Tengu", simpleCharacter("Tengu", 6))});
    sCharacter characters;
    characters.setupDatabase();
    tower().mFloorEnemy[3] = chr_parseCharacterList("Kappa,Oni/1/2");
    tower().mFloorEnemy[4] = chr_parseCharacterList("Tengu/5");
    // The character archives the file manager holds once the requests are done.
    auto calls = [this] {
        // Reads are requests that finish later, so the file manager has to be idle before its
        // registrations mean anything. The archives are then asked for in a fixed order, which
        // keeps the result independent of the order of loading.
        mFile->waitIdle();
        std::vector<std::string> out;
        for (const char* archive : {"Kappa/Common", "Kappa/Color00", "Tengu/Common", "Tengu/Color05"}) {
            if (mFile->isRegistered(std::string("Character/") + archive + ".arc")) out.push_back(archive);
        }
        return out;
    };
    const std::string battle = "Amagaeshi_01_Battle";
    const std::string kind = "Omake_Amagaeshi";
    using Calls = std::vector<std::string>;

    // loadFloor is not told a floor. With true it reads the enemies of the current floor, and with
    // false it releases those of the previous one, so setFloor has to come first.
    tower().setFloor(3);
    mark();
    tower().loadFloor(battle, kind, true);
    // Kappa names no colour in the list and gets colour 0.
    EXPECT_EQ(calls(), (Calls{"Kappa/Common", "Kappa/Color00"}));
    EXPECT_TRUE(contains(logSinceMark(), "cPD_Amagaeshi::loadFloor: Character read failed (Oni)"))
        << logSinceMark();
    EXPECT_FALSE(contains(logSinceMark(), "Character read failed (Kappa)")) << logSinceMark();
    EXPECT_TRUE(contains(logSinceMark(), "sCharacter::readResource: Database not found (0x" +
                                             Vx::formatString("%x", Vx::hashString("Oni")) + ")"))
        << logSinceMark();
    // The floor is recorded as loaded although Oni could not be read, so Kappa's archives can
    // still be released later.
    EXPECT_EQ(tower().mLoadedFloors, (std::vector<uint8_t>{3}));
    tower().loadFloor(battle, kind, true);
    // A second read would have raised the reference count to 2, and a single release would then no
    // longer free the archives.
    EXPECT_EQ(characters.findDatabase(Vx::hashString("Kappa"))->mResource->getRefCount(), 1u)
        << "a loaded floor is not read again";

    // Stages that are not tower battle stages neither read nor release.
    struct Other {
        const char* name;
        const char* kind;
    };
    // Now floor 4 is current and floor 3 previous, so a wrong read would bring in Tengu and a
    // wrong release would drop Kappa. The stages below are tried in both directions; the last
    // differs only in the lower-case "battle".
    tower().setFloor(4);
    for (const Other& other :
         {Other{"Amagaeshi_01_Safe", "Omake_Amagaeshi"}, Other{"Amagaeshi_01_Battle", "Dungeon"},
          Other{"Amagaeshi_01_Battle", ""}, Other{"Amagaeshi_01_battle", "Omake_Amagaeshi"}}) {
        tower().loadFloor(other.name, other.kind, false);
        tower().loadFloor(other.name, other.kind, true);
        EXPECT_EQ(calls(), (Calls{"Kappa/Common", "Kappa/Color00"})) << other.name << " " << other.kind;
    }
    EXPECT_EQ(tower().mLoadedFloors, (std::vector<uint8_t>{3}));

    // Leaving the battle stage of floor 3 after the move to 4 releases floor 3, and entering
    // the next reads floor 4.
    tower().loadFloor(battle, kind, false);
    EXPECT_EQ(calls(), Calls{});
    EXPECT_TRUE(tower().mLoadedFloors.empty());
    // The deepest stage, which has no number in its name, counts as a battle stage too.
    tower().loadFloor("Amagaeshi_Deepest_Battle", kind, true);
    EXPECT_EQ(calls(), (Calls{"Tengu/Common", "Tengu/Color05"}));
    EXPECT_EQ(tower().mLoadedFloors, (std::vector<uint8_t>{4}));
    // The previous floor is still 3, but its record went with the release above, so leaving
    // releases nothing and floor 4 stays loaded.
    tower().loadFloor(battle, kind, false);
    EXPECT_EQ(calls(), (Calls{"Tengu/Common", "Tengu/Color05"}))
        << "the previous floor 3 is no longer loaded";

    // A floor past the hundredth has no list and is never recorded; nor is the previous one.
    tower().setFloor(120);
    tower().loadFloor(battle, kind, true);
    // This makes 120 the previous floor, so the release is also tried with an index outside the
    // enemy table.
    tower().setFloor(121);
    tower().loadFloor(battle, kind, false);
    EXPECT_EQ(calls(), (Calls{"Tengu/Common", "Tengu/Color05"}));
    EXPECT_EQ(tower().mLoadedFloors, (std::vector<uint8_t>{4}));
}

TEST_F(PlayDataTest, LoadFloorWithoutTheCharacterManagerLogsEveryEnemy) {
    // No sCharacter is created in this test, so each read fails. The tower starts on floor 0, so
    // the list is placed there and no setFloor is needed before loading.
    tower().mFloorEnemy[0] = chr_parseCharacterList("Kappa,Oni");
    mark();
    tower().loadFloor("Amagaeshi_01_Battle", "Omake_Amagaeshi", true);
    EXPECT_TRUE(contains(logSinceMark(), "Character read failed (Kappa)")) << logSinceMark();
    EXPECT_TRUE(contains(logSinceMark(), "Character read failed (Oni)")) << logSinceMark();
    // Even a floor with no successful read is recorded, and after the move to floor 1 leaving
    // removes the record without the manager.
    EXPECT_EQ(tower().mLoadedFloors, (std::vector<uint8_t>{0}));
    tower().setFloor(1);
    tower().loadFloor("Amagaeshi_01_Battle", "Omake_Amagaeshi", false);
    EXPECT_TRUE(tower().mLoadedFloors.empty());
}

TEST_F(PlayDataTest, SelectionRewardOfATableThatDrawsNothing) {
    // Round 0 and floor 0 select table 001, which has a header and no rows.
    resident("Param/Game/Amagaeshi/Reward001.csvrw", csvTable(kRewardHeader, {}));
    tower().mRewards = {{mWood, 2}};
    EXPECT_FALSE(tower().selectionReward());
    EXPECT_TRUE(tower().mRewards.empty()) << "the draw replaces what was pending";
    // Unlike a missing file, a table that exists but draws nothing still sets the reward floor.
    EXPECT_EQ(tower().mAmagaeshi_RewardFloor, 1);
    tower().giveSelectedRewards();
    EXPECT_TRUE(added().empty());
}

// --- waves --------------------------------------------------------------------------------

TEST_F(PlayDataTest, GiveRewardsEveryFifthWave) {
    // Each fifth wave has a different item or count, so the list of added items shows exactly
    // which tables were used.
    rewardTable("Param/Game/Hanasaka/Reward005.csvrw", "Wood", "1");
    rewardTable("Param/Game/Hanasaka/Reward010.csvrw", "Wood", "2");
    rewardTable("Param/Game/Hanasaka/Reward015.csvrw", "Stone", "3");
    rewardTable("Param/Game/Hanasaka/Reward255.csvrw", "Stone", "9");
    resident("Param/Game/Hanasaka/Reward040.csvrw", csvTable(kRewardHeader, {}));
    struct Case {
        uint8_t from;
        uint8_t reached;
        bool given;
        std::vector<std::string> items;
        uint8_t rewardWave;
    };
    // In these cases rewards cover the multiples of five above the first number, up to one past
    // the second: 0 and 4 reach wave 5, while 5 and 14 give 10 and 15 but not 5 again. The reward
    // wave ends at the last one given, or stays 0 if there was none. 255 is the largest value of a
    // byte, so the last case also needs the stepping to end without wrapping round.
    const Case cases[] = {
        {0, 4, true, {"Woodx1"}, 5},
        {5, 14, true, {"Woodx2", "Stonex3"}, 15},
        {10, 8, false, {}, 0},
        {15, 29, false, {}, 0},  // waves 20, 25 and 30 have no table
        {35, 40, false, {}, 0},  // wave 40's table draws nothing
        {250, 255, true, {"Stonex9"}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ", " + std::to_string(c.reached));
        // The record lives in the shared world, so it is cleared for each case. The wave data is
        // created anew, which is why its reward wave starts from 0 each time.
        mWorld.mGetItems.clear();
        cPD_Hanasaka waves;
        EXPECT_EQ(waves.giveRewards(c.from, c.reached), c.given);
        EXPECT_EQ(added(), c.items);
        EXPECT_EQ(waves.mHanasaka_RewardWave, c.rewardWave);
        EXPECT_EQ(waves.mRewarded, c.given ? 1 : 0);
    }
}

}  // namespace
}  // namespace yoha::test
