#include "state/cSpecPlayData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpecTestSupport.h"
#include "file/cResourceCsvRandomReward.h"
#include "game/file/GameTableSupport.h"
#include "items/cSpecDb.h"
#include "items/iDatabase.h"
#include "state/cBackupSpecPlayData.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/StringUtil.h"

namespace yoha::test {
namespace {

const std::vector<std::string> kRewardHeader = {"Category", "Code", "Count", "Rarity", "Flag"};

class PlayDataTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        mFile->addReadCallback(new cFileReadCbCsvRandomReward());
        makeSpec();
        mDb = mSpec->getDb();
        mWood = mDb->registDatabase(makeDatabaseEntry(0, "Wood", 5));
        mStone = mDb->registDatabase(makeDatabaseEntry(0, "Stone", 2));
    }

    cSpecPlayData& play() { return *mSpec->getPlayData(); }
    cPD_Amagaeshi& tower() { return play().mAmagaeshi; }

    // A reward table that always gives count of the item.
    void rewardTable(const std::string& path, const char* code, const char* count) {
        resident(path, csvTable(kRewardHeader, {{"Item", code, count, "a", "-"}}));
    }

    // The block's text read back into a fresh block.
    static void readBack(cBackupSpecPlayData& block, const std::string& body) {
        std::vector<cBackupSpecPlayData*> blocks = {&block};
        iBackupData::fromBody(blocks, "Test", body.data(), body.size());
    }
    static std::string bodyOf(const std::string& members) {
        return std::string(R"({"SpecPlayData":[{)") + members + "}]}";
    }

    std::vector<std::string> added() const {
        std::vector<std::string> out;
        for (const cSpecDb::ADD_ITEM_T& item : mDb->mAddedItems) {
            out.push_back(item.mpDatabase->mCodeText + "x" + std::to_string(item.mCount));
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
    changed.mBattleDiffic = 0;
    changed.mPlayTimeSec = 4000000000u;
    changed.mPlayTimeDelta = 12.5f;
    changed.mTrainingFlag = 0x80000011u;
    changed.mTrainingEnemyCount[0] = 9;
    changed.mTrainingEnemyCount[2] = 255;
    changed.mKajiCount = 65535;
    changed.mTradeMoney = 123456;
    changed.mEngawaSeason = 0xF;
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
    EXPECT_TRUE(contains(changedBody, "\t\t\t7,\n\t\t\t4000000000,\n\t\t\t3\n")) << changedBody;

    cBackupSpecPlayData back;
    back.mCollecting = {99};
    readBack(back, changedBody);
    std::vector<cBackupSpecPlayData*> backBlocks = {&back};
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
    restartLogger();
    cBackupSpecPlayData block;
    readBack(block, bodyOf(R"("Collecting":[1,"x"])"));
    EXPECT_TRUE(contains(logSinceMark(), "Collecting[1] is not a number")) << logSinceMark();
}

TEST_F(PlayDataTest, AddCollectingKeepsIdsOnceAndOffersTheCount) {
    play().addCollecting(30);
    play().addCollecting(10);
    play().addCollecting(30);
    EXPECT_EQ(play().mCollecting, (std::vector<uint32_t>{30, 10}));
    EXPECT_EQ(mWorld.mStatistics,
              (std::vector<std::string>{"Stat_Collecting=1", "Stat_Collecting=2", "Stat_Collecting=2"}));
}

TEST_F(PlayDataTest, ApplyRestoresThePreviousFloorRule) {
    struct Case {
        uint8_t live;
        uint8_t saved;
        uint8_t previous;
    };
    for (const Case& c : {Case{7, 7, 255}, Case{7, 12, 7}}) {
        SCOPED_TRACE(std::to_string(c.live) + " -> " + std::to_string(c.saved));
        tower().mAmagaeshi_Floor = c.live;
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

// --- tower --------------------------------------------------------------------------------

TEST_F(PlayDataTest, MoveFloorNamesStagesAndEntrances) {
    struct Case {
        uint8_t floor;
        const char* move;
        const char* stage;
        const char* entrance;
        uint8_t after;
    };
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
        std::string stage = "x";
        std::string entrance = "x";
        tower().moveFloor(c.move, "Gate", stage, entrance);
        EXPECT_EQ(stage, c.stage);
        EXPECT_EQ(entrance, c.entrance);
        EXPECT_EQ(tower().mAmagaeshi_Floor, c.after);
    }
}

TEST_F(PlayDataTest, FloorNamesShareFiveFloors) {
    EXPECT_EQ(tower().makeFloorName(7), tower().makeFloorName(5));
    EXPECT_EQ(tower().makeFloorName(5), Vx::hashString("Amagaeshi_005"));
    EXPECT_NE(tower().makeFloorName(7), tower().makeFloorName(10));
    EXPECT_EQ(tower().makeFloorName(4), Vx::hashString("Amagaeshi_000"));
    tower().mAmagaeshi_Round = 1;
    tower().mAmagaeshi_Floor = 3;
    EXPECT_EQ(tower().makeFloorName(-1), tower().makeFloorName(100));
}

TEST_F(PlayDataTest, SetFloorKeepsPreviousAndRaisesTheReach) {
    tower().mAmagaeshi_Round = 1;
    tower().setFloor(0);
    EXPECT_EQ(tower().mPrevFloor, cPD_Amagaeshi::kNoFloor);
    tower().setFloor(6);
    EXPECT_EQ(tower().mPrevFloor, 0);
    tower().setFloor(6);
    EXPECT_EQ(tower().mPrevFloor, 0);
    EXPECT_EQ(tower().mAmagaeshi_ReachFloor, 106);
    tower().setFloor(2);
    EXPECT_EQ(tower().mPrevFloor, 6);
    EXPECT_EQ(tower().mAmagaeshi_ReachFloor, 106);
    EXPECT_EQ(mWorld.mStatistics, (std::vector<std::string>{"Stat_AmagaeshiFloor=100", "Stat_AmagaeshiFloor=106",
                                                            "Stat_AmagaeshiFloor=106", "Stat_AmagaeshiFloor=106"}));
}

TEST_F(PlayDataTest, SelectionRewardDrawsTheFloorsTable) {
    tower().mAmagaeshi_Round = 1;
    tower().mAmagaeshi_Floor = 2;
    mark();
    EXPECT_FALSE(tower().selectionReward());
    EXPECT_TRUE(contains(logSinceMark(),
                         "cPD_Amagaeshi::selectionReward: File not found (Param/Game/Amagaeshi/Reward103.csvrw)"))
        << logSinceMark();
    EXPECT_EQ(tower().mAmagaeshi_RewardFloor, 0);

    rewardTable("Param/Game/Amagaeshi/Reward103.csvrw", "Stone", "3");
    tower().mAmagaeshi_RewardFloor = 50;
    ASSERT_TRUE(tower().selectionReward());
    EXPECT_EQ(tower().mAmagaeshi_RewardFloor, 103);
    ASSERT_EQ(tower().mRewards.size(), 1u);
    EXPECT_EQ(tower().mRewards[0].mpDatabase, mStone);
    EXPECT_TRUE(mDb->mAddedItems.empty());
    tower().giveSelectedRewards();
    EXPECT_EQ(added(), (std::vector<std::string>{"Stonex3"}));
    EXPECT_TRUE(tower().mRewards.empty());
}

// --- waves --------------------------------------------------------------------------------

TEST_F(PlayDataTest, GiveRewardsEveryFifthWave) {
    rewardTable("Param/Game/Hanasaka/Reward005.csvrw", "Wood", "1");
    rewardTable("Param/Game/Hanasaka/Reward010.csvrw", "Wood", "2");
    rewardTable("Param/Game/Hanasaka/Reward015.csvrw", "Stone", "3");
    rewardTable("Param/Game/Hanasaka/Reward255.csvrw", "Stone", "9");
    struct Case {
        uint8_t from;
        uint8_t reached;
        bool given;
        std::vector<std::string> items;
        uint8_t rewardWave;
    };
    const Case cases[] = {
        {0, 4, true, {"Woodx1"}, 5},
        {5, 14, true, {"Woodx2", "Stonex3"}, 15},
        {10, 8, false, {}, 0},
        {15, 29, false, {}, 0},  // waves 20, 25 and 30 have no table
        {250, 255, true, {"Stonex9"}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ", " + std::to_string(c.reached));
        mDb->mAddedItems.clear();
        cPD_Hanasaka waves;
        EXPECT_EQ(waves.giveRewards(c.from, c.reached), c.given);
        EXPECT_EQ(added(), c.items);
        EXPECT_EQ(waves.mHanasaka_RewardWave, c.rewardWave);
        EXPECT_EQ(waves.mRewarded, c.given ? 1 : 0);
    }
}

}  // namespace
}  // namespace yoha::test
