/*
 * Tests how system data turns into JSON text and back, for its two blocks: unlocked achievements
 * with statistics, and the set of demo keys already seen. Data flows from the live objects through
 * capture and toJson to text, then through parsing and apply back into the live objects, and the
 * tests enter that path at different points. The fixture owns the live side, an sSystem plus an
 * achievement manager that loadAchieve builds on demand. Tables have to be resident before that
 * load, and a store client has to be installed before it too.
 */
#include "state/cSystemData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "SpecTestSupport.h"
#include "framework/system/AchieveTestSupport.h"
#include "game/stage/StageTestSupport.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "state/cBackup_Achieve.h"
#include "state/cBackup_System.h"
#include "state/iSpecWorld.h"
#include "state/sSystem.h"
#include "support/FakeStoreClient.h"
#include "system/sAchieveSteam.h"
#include "system/sDrmSteam.h"

namespace yoha::test {
namespace {

using Keys = std::unordered_set<uint32_t>;

class SystemDataTest : public SpecFixture {
protected:
    void SetUp() override {
        SpecFixture::SetUp();
        // The tables go in here so that loadAchieve finds them later; the fixture holds no
        // achievement manager until a test asks for one.
        resident(Vx::sAchieve::kStatPath, standardStats());
        resident(Vx::sAchieve::kDataPath, standardDatas());
        mSystem = std::make_unique<sSystem>();
    }
    void TearDown() override {
        mSystem.reset();
        // The manager goes before the sDrmSteam that was built ahead of it, the reverse of the
        // order in loadAchieve.
        mAchieve.reset();
        mDrm.reset();
        SpecFixture::TearDown();
    }

    // A fresh achievement manager with the tables loaded (through the storefront client
    // when one is installed).
    Vx::sAchieve& loadAchieve() {
        // Both are dropped before new ones are built. Assigning a new object straight over the old
        // would have two managers alive at once, because make_unique runs before the old object is
        // deleted.
        mAchieve.reset();
        mDrm.reset();
        // Constructing sDrmSteam may print, so stdout is captured around it and the text thrown
        // away.
        testing::internal::CaptureStdout();
        mDrm = std::make_unique<Vx::sDrmSteam>();
        testing::internal::GetCapturedStdout();
        mAchieve = std::make_unique<Vx::sAchieveSteam>();
        mAchieve->loadTables();
        return *mAchieve;
    }
    // Another table in place of a resident one.
    void replace(const std::string& path, const std::string& bytes) {
        // The old table is released first, then the new one takes the same path. loadTables reads
        // the tables, so a test calls loadAchieve after this to see the new rows.
        mFile->releaseByPath(path);
        resident(path, bytes);
    }
    // The cast is unchecked and relies on block 0 being the achievement block and block 1 the
    // system block, the same order in which toJson writes them.
    cBackup_Achieve& achieveBlock(cSystemData& data) {
        return static_cast<cBackup_Achieve&>(*data.getBlocks()[0]);
    }
    cBackup_System& systemBlock(cSystemData& data) {
        return static_cast<cBackup_System&>(*data.getBlocks()[1]);
    }

    // Wraps the members of both blocks into a full body: an empty first argument and "Demo":[1] as
    // the second give {"Achieve":[{}],"Common":[{"Demo":[1]}],"_f":0}.
    static std::string body(const std::string& achieve, const std::string& common) {
        return "{\"Achieve\":[{" + achieve + "}],\"Common\":[{" + common + "}],\"_f\":0}";
    }
    // Builds the data from text alone. The live objects stay as they are until apply is called on
    // the result.
    static std::unique_ptr<cSystemData> parse(const std::string& text) {
        return std::make_unique<cSystemData>(text.data(), text.size());
    }

    std::unique_ptr<sSystem> mSystem;
    std::unique_ptr<Vx::sDrmSteam> mDrm;
    std::unique_ptr<Vx::sAchieveSteam> mAchieve;
};

// A demo key is the hash of the bare name, or of "Village:Opening" once a stage task is present.
// The situations are built up in turn: no sBg, an sBg without a stage, and an sBg with one.
TEST_F(SystemDataTest, DemoKeysFollowTheCurrentStage) {
    const uint32_t alone = Vx::hashString("Opening");
    EXPECT_EQ(sSystem::makeDemoKey("Opening"), alone) << "no stage manager";
    iSpecWorld world;
    {
        sBg bg;
        EXPECT_EQ(sSystem::makeDemoKey("Opening"), alone) << "no stage task";
        EXPECT_FALSE(world.hasStage());
        const std::unique_ptr<cBgDatabase> database = makeStageDatabase("Village");
        tBg stage(*database);
        EXPECT_EQ(stage.getId(), Vx::hashString("Village"));
        bg.addTask(&stage);
        EXPECT_TRUE(world.hasStage());
        EXPECT_EQ(sSystem::makeDemoKey("Opening"), Vx::hashString("Village:Opening"));
        EXPECT_NE(sSystem::makeDemoKey("Opening"), alone);
        // Killing marks the task as dying, and the world stops counting it as a stage at once,
        // though the object itself lives on as a local.
        bg.killTasks();
        EXPECT_FALSE(world.hasStage());
        EXPECT_EQ(stage.getState(), Vx::Task::STATE_DYING);
    }
}

TEST_F(SystemDataTest, SystemBlockWritesAndReadsItsDemoKeys) {
    cSystemData data;
    std::string text;
    // The argument 1 matches the one leading tab of the block. An empty set still writes its
    // brackets, and the trailing comma is there because "_f" follows in the full body.
    systemBlock(data).writeJson(text, 1);
    EXPECT_EQ(text, "\t\"Common\":[{\n\t\t\"Demo\":[\n\t\t]\n\t}],\n");

    struct Case {
        const char* what;
        std::string common;
        // Put into the block before reading, so that a kept set can be told from a cleared one.
        Keys before;
        Keys expected;
        // Null means the log is not checked for that row.
        const char* error;
    };
    // Numbers lose their fraction and wrap to 32 bits: 1.9 gives 1, -1 gives 4294967295, and
    // 4294967298, which is 2^32 + 2, gives 2. A missing Demo clears the 9, a Demo of the wrong
    // type keeps it, and elements that are not numbers are skipped one by one.
    const Case cases[] = {
        {"three numbers", "\"Demo\":[1,2,4000000000]", {9}, {1, 2, 4000000000u}, nullptr},
        {"truncated to the low 32 bits", "\"Demo\":[1.9,-1,4294967298]", {}, {1, 4294967295u, 2}, nullptr},
        {"no Demo member", "\"Other\":\"1\"", {9}, {}, nullptr},
        {"Demo not an array", "\"Demo\":\"12\"", {9}, {9}, "Demo is not an array"},
        {"Demo an object", "\"Demo\":{}", {9}, {9}, "Demo is not an array"},
        {"an element not a number", "\"Demo\":[\"7\",8,null]", {9}, {8}, "Demo[0] is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts the log anew so that a message from an earlier row cannot satisfy this row's
        // check.
        restartLogger();
        cSystemData parsed;
        systemBlock(parsed).mDemos = c.before;
        const std::string bytes = body("", c.common);
        picojson::value root;
        ASSERT_TRUE(picojson::parse(root, bytes).empty());
        // The block gets the root object and looks up its own "Common" member, which is why a root
        // without one can be tested below.
        systemBlock(parsed).readJson(root.get<picojson::object>());
        EXPECT_EQ(systemBlock(parsed).mDemos, c.expected);
        if (c.error) {
            EXPECT_TRUE(contains(log(), c.error)) << log();
        }
    }

    // A body without "Common" keeps the set, with the missing-object warning.
    restartLogger();
    cSystemData parsed;
    systemBlock(parsed).mDemos = {3};
    const std::string bytes = "{\"Achieve\":[{}],\"_f\":0}";
    picojson::value root;
    ASSERT_TRUE(picojson::parse(root, bytes).empty());
    systemBlock(parsed).readJson(root.get<picojson::object>());
    EXPECT_EQ(systemBlock(parsed).mDemos, Keys{3});
    EXPECT_TRUE(contains(log(), "iBackupData::findObject: Object not found (Common)"));
}

// apply takes a kind and touches the blocks of that kind: 1 leaves the demo set empty, 0 restores
// it.
TEST_F(SystemDataTest, SeenDemosRoundTripThroughASystemBody) {
    mSystem->getSeenDemos() = {sSystem::makeDemoKey("A"), 5, 4000000000u};
    cSystemData saved;
    saved.capture();
    const std::string text = saved.toJson();
    // Keys are written in ascending order. On which side of 4000000000 the hash of "A" falls is
    // left open, so the check stops after the 5.
    EXPECT_TRUE(contains(text, "\t\t\"Demo\":[\n\t\t\t5,\n\t\t\t")) << text;

    mSystem->getSeenDemos().clear();
    auto parsed = parse(text);
    parsed->apply(1);
    EXPECT_TRUE(mSystem->getSeenDemos().empty()) << "the system block is of kind 0";
    parsed->apply(0);
    EXPECT_EQ(mSystem->getSeenDemos(), (Keys{sSystem::makeDemoKey("A"), 5, 4000000000u}));
}

TEST_F(SystemDataTest, AchieveBlockCapturesSortedAndWritesItsLists) {
    Vx::sAchieve& achieve = loadAchieve();
    // Reaching 10 also unlocks Ach_Ten by its threshold, which is why two names are captured
    // although one is unlocked by hand.
    achieve.setStatInt(Vx::hashString("Stat_Up"), 10);
    findData(achieve, "Ach_Free")->unlock();
    mSystem->getSeenDemos() = {4000000000u, 5};

    cSystemData data;
    data.capture();
    EXPECT_EQ(achieveBlock(data).mUnlocked, (std::vector<std::string>{"Ach_Free", "Ach_Ten"}));
    // A statistic at 0 is written too, as Stat_Down shows, and a float gets six decimals. The demo
    // keys were given as 4000000000, 5 and come out ascending.
    EXPECT_EQ(data.toJson(),
              "{\n"
              "\t\"Achieve\":[{\n"
              "\t\t\"Unlock\":[\n"
              "\t\t\t\"Ach_Free\",\n"
              "\t\t\t\"Ach_Ten\"\n"
              "\t\t],\n"
              "\t\t\"Stat\":[\n"
              "\t\t\t\"Stat_Down:0\",\n"
              "\t\t\t\"Stat_Real:0.500000\",\n"
              "\t\t\t\"Stat_Up:10\"\n"
              "\t\t]\n"
              "\t}],\n"
              "\t\"Common\":[{\n"
              "\t\t\"Demo\":[\n"
              "\t\t\t5,\n"
              "\t\t\t4000000000\n"
              "\t\t]\n"
              "\t}],\n"
              "\t\"_f\":0\n"
              "}");

    // Sorted by name in byte order, not by the "name:value" text.
    replace(Vx::sAchieve::kStatPath, achieveStatTable({"S_b,3,0,9,-", "S,1,0,9,-", "S0,2,0,9,-"}));
    replace(Vx::sAchieve::kDataPath, achieveDataTable({"B,-,-,-", "A,-,-,-", "a,-,-,-"}));
    Vx::sAchieve& other = loadAchieve();
    // Unlocked out of order so that the sorting has something to do.
    for (const char* name : {"B", "a", "A"}) findData(other, name)->unlock();
    cSystemData sorted;
    sorted.capture();
    // Capitals have lower byte values than small letters, so B comes before a.
    EXPECT_EQ(achieveBlock(sorted).mUnlocked, (std::vector<std::string>{"A", "B", "a"}));
    // The bare name S sorts before S0. Comparing the full texts would put S0:2 first, since the
    // digit 0 (0x30) is below the colon (0x3A).
    EXPECT_EQ(achieveBlock(sorted).mStats, (std::vector<std::string>{"S:1", "S0:2", "S_b:3"}));
}

// The two lists are read independently: a broken Unlock keeps its old names while Stat is still
// replaced, and the reverse. An absent list becomes empty. A member of the wrong type elsewhere in
// the object rejects the whole block, so both lists stay.
TEST_F(SystemDataTest, AchieveBlockReadsItsListsAndSurvivesBadShapes) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> unlocked;
        std::vector<std::string> stats;
        const char* error;
    };
    const std::vector<std::string> keepU = {"Old"};
    const std::vector<std::string> keepS = {"Old:1"};
    const Case cases[] = {
        {"both lists", body("\"Unlock\":[\"A\",\"B\"],\"Stat\":[\"S:1\"]", ""), {"A", "B"}, {"S:1"}, nullptr},
        {"no Achieve member", "{\"Common\":[{}],\"_f\":0}", keepU, keepS, "Object not found (Achieve)"},
        {"lists absent", body("", ""), {}, {}, nullptr},
        {"Unlock not an array",
         body("\"Unlock\":\"A\",\"Stat\":[\"S:2\"]", ""),
         keepU,
         {"S:2"},
         "Unlock is not an array"},
        {"Stat an object",
         body("\"Unlock\":[\"A\"],\"Stat\":{\"S\":2}", ""),
         {"A"},
         keepS,
         "Stat is not an array"},
        {"elements not texts",
         body("\"Unlock\":[1,\"A\",[]],\"Stat\":[null,\"S:3\"]", ""),
         {"A"},
         {"S:3"},
         "Unlock[0] is not a text"},
        {"another member of the wrong type", body("\"Unlock\":[\"A\"],\"Other\":[1]", ""), keepU, keepS,
         "Achieve.Other is not a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restartLogger();
        cSystemData data;
        // Old contents separate the outcomes: a rejected list still holds Old, an absent one ends
        // up empty.
        achieveBlock(data).mUnlocked = keepU;
        achieveBlock(data).mStats = keepS;
        picojson::value root;
        ASSERT_TRUE(picojson::parse(root, c.text).empty()) << c.text;
        achieveBlock(data).readJson(root.get<picojson::object>());
        EXPECT_EQ(achieveBlock(data).mUnlocked, c.unlocked);
        EXPECT_EQ(achieveBlock(data).mStats, c.stats);
        if (c.error) {
            EXPECT_TRUE(contains(log(), c.error)) << log();
        }
    }
}

TEST_F(SystemDataTest, AchieveBlockApplyUnlocksAndRestoresQuietly) {
    FakeStoreClient client;
    // Installed before loadAchieve so that the manager loads through this client and reports to
    // it.
    ScopedStoreClient installed(client);
    Vx::sAchieve& achieve = loadAchieve();
    achieve.setStatInt(Vx::hashString("Stat_Down"), 40);
    // Drops the calls made so far, leaving the ones that apply makes.
    client.mCalls.clear();

    cSystemData data;
    achieveBlock(data).mUnlocked = {"Ach_Free", "Ach_Unknown"};
    achieveBlock(data).mStats = {
        "Stat_Up:150",     // above the maximum: the maximum, without unlocking by threshold
        "Stat_Down:30",    // may decrease
        "Stat_Real:2.25",  // a float statistic
        "Stat_Unknown:5",  // no such statistic
        "NoColon",         // skipped
        "Stat_Twice:x",    // unknown anyway
    };
    mark();
    data.apply(0);
    EXPECT_FALSE(findData(achieve, "Ach_Free")->isUnlocked()) << "the achievement block is of kind 1";
    data.apply(1);
    EXPECT_TRUE(findData(achieve, "Ach_Free")->isUnlocked());
    // 150 is cut to the maximum of 100. That is past the 10 at which setStatInt unlocks Ach_Ten,
    // yet the achievement stays locked here.
    EXPECT_EQ(findStat(achieve, "Stat_Up")->getInt(), 100);
    EXPECT_FALSE(findData(achieve, "Ach_Ten")->isUnlocked()) << "restoring never unlocks by threshold";
    EXPECT_EQ(findStat(achieve, "Stat_Down")->getInt(), 30);
    EXPECT_FLOAT_EQ(findStat(achieve, "Stat_Real")->getFloat(), 2.25f);
    EXPECT_FALSE(achieve.isSuspended());
    EXPECT_EQ(client.mCalls, (std::vector<std::string>{"SetAchievement Ach_Free", "StoreStats"}))
        << "only the unlock is reported";

    // A value below the current one of a statistic that may not go down keeps it; a value
    // that does not parse is skipped with a warning instead of restoring 0.
    achieveBlock(data).mUnlocked.clear();
    // Stat_Up:50 parses but lies below the current 100. The other three do not count as values,
    // including nan, which strtof would accept, so it needs its own refusal.
    achieveBlock(data).mStats = {"Stat_Up:50", "Stat_Down:junk", "Stat_Real:", "Stat_Real:nan"};
    data.apply(1);
    EXPECT_EQ(findStat(achieve, "Stat_Up")->getInt(), 100);
    EXPECT_EQ(findStat(achieve, "Stat_Down")->getInt(), 30);
    EXPECT_FLOAT_EQ(findStat(achieve, "Stat_Real")->getFloat(), 2.25f);
    EXPECT_TRUE(contains(logSinceMark(), "cBackup_Achieve::apply: Invalid value (Stat_Down:junk)"));
}

// The default world passes a statistic on by name to the achievement manager. With an unknown name
// or no manager, the call does nothing.
TEST_F(SystemDataTest, DefaultWorldRaisesStatistics) {
    replace(Vx::sAchieve::kStatPath, achieveStatTable({"Stat_Pray,0,0,99,-"}));
    Vx::sAchieve& achieve = loadAchieve();
    iSpecWorld world;
    world.offerStatistic("Stat_Pray", 3);
    world.offerStatistic("Stat_Unknown", 3);
    EXPECT_EQ(findStat(achieve, "Stat_Pray")->getInt(), 3);
    mAchieve.reset();
    world.offerStatistic("Stat_Pray", 4);  // no manager: nothing
}

}  // namespace
}  // namespace yoha::test
