/*
 * Runs the achievement manager against table files written for each test and, in some tests, a
 * fake store client. A test makes its tables resident, calls start() to build the connection and
 * the manager and load the tables, then changes statistics and checks values, unlocks, log text
 * and the client's recorded calls. Tables, client and preset client values must be in place before
 * start(), because loading reads them. A set value passes through the range limit and the
 * no-decrease rule, and the stored result is compared with the thresholds of the linked
 * achievements.
 */
#include "system/sAchieve.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/debugPrint.h"
#include "framework/file/FileTestSupport.h"
#include "framework/system/AchieveTestSupport.h"
#include "support/FakeStoreClient.h"
#include "system/APP_SETUP_T.h"
#include "system/sAchieveSteam.h"
#include "system/sDrmSteam.h"

namespace yoha::test {
namespace {

class AchieveTest : public FileFixture {
protected:
    AchieveTest() : FileFixture(1) {}

    // The manager goes before the connection it was built on, and both go before the base fixture
    // takes down the file system.
    void TearDown() override {
        mAchieve.reset();
        mDrm.reset();
        FileFixture::TearDown();
    }

    // Writes the file and reads it synchronously, so the table is in memory when this returns. A
    // failed assertion leaves just this helper, not the calling test.
    void resident(const std::string& path, const std::string& bytes) {
        writeData(path, bytes);
        ASSERT_GE(mFile->read(Vx::cPath(path.c_str()), sync()), 0) << path;
    }
    void residentStandardTables() {
        resident(Vx::sAchieve::kStatPath, standardStats());
        resident(Vx::sAchieve::kDataPath, standardDatas());
    }
    // The platform connection and the achievement manager as start-up makes them, with the
    // tables loaded. Returns the connection's start line without its line breaks.
    std::string start() {
        // The old objects go first because assigning a new unique_ptr value would build the new
        // object while the previous one still lives. This lets a test call start() repeatedly,
        // each time with fresh statistics and no unlocks carried over.
        mAchieve.reset();
        mDrm.reset();
        // The capture spans the connection's constructor alone, so the returned line holds nothing
        // printed while the tables load.
        testing::internal::CaptureStdout();
        mDrm = std::make_unique<Vx::sDrmSteam>();
        std::string line = testing::internal::GetCapturedStdout();
        while (!line.empty() && line.back() == '\n') line.pop_back();
        mAchieve = std::make_unique<Vx::sAchieveSteam>();
        mAchieve->loadTables();
        return line;
    }
    // The name must be in the tables last loaded: EXPECT reports a null result but does not stop
    // the function, and ASSERT cannot be used where a value is returned. Do not keep the reference
    // across start(), which replaces the manager it came from.
    Vx::iAchieveStat& stat(const char* name) {
        Vx::iAchieveStat* found = findStat(*mAchieve, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    Vx::iAchieveData& data(const char* name) {
        Vx::iAchieveData* found = findData(*mAchieve, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // The manager gets a hash, not the text, so a name that no loaded table holds can be passed as
    // well; one test below does that with no tables at all.
    void set(const char* name, int32_t value) { mAchieve->setStatInt(Vx::hashString(name), value); }

    // Declared before mAchieve so that implicit destruction, which runs in reverse order, also
    // removes the manager first.
    std::unique_ptr<Vx::sDrmSteam> mDrm;
    std::unique_ptr<Vx::sAchieveSteam> mAchieve;
};

TEST_F(AchieveTest, TablesBuildStatisticsAndAchievements) {
    // The cells are name, start, minimum, maximum and flags. Whole numbers give an int statistic
    // and may be hexadecimal, so 0x10 becomes 16 and 0x100 becomes 256; the row with decimal
    // points becomes a float statistic.
    resident(Vx::sAchieve::kStatPath,
             achieveStatTable({"Stat_Int,0x10,-1,0x100,-", "Stat_Real,0.5,-2.5,1000.0,ArrowDecrease",
                               "Stat_Both,1,0,9,Other,ArrowDecrease"}));
    // The cells are name, flags, threshold, statistic name, then six display names and six
    // comments. The line feed in Ach_Flags separates two flags inside one cell and does not end
    // the row.
    resident(Vx::sAchieve::kDataPath,
             achieveDataTable({"Ach_Int,-,010,Stat_Int,j,e,t,s,k,l,cj,ce,ct,cs,ck,cl",
                               "Ach_Real,Secret,2.5,Stat_Real", "Ach_Flags,Bogus\nSecret,-,-",
                               "Ach_Lost,-,5,Stat_Nope,jp"}));
    // Set before start(), since the unknown flag is logged while the tables load.
    mark();
    start();

    ASSERT_EQ(mAchieve->getStats().size(), 3u);
    std::vector<std::string> order;
    for (const auto& s : mAchieve->getStats()) order.push_back(s->mName);
    EXPECT_EQ(order, (std::vector<std::string>{"Stat_Int", "Stat_Real", "Stat_Both"}));

    // static_cast checks nothing, so the valueType() assertion has to come before any typed field
    // is read through this reference.
    auto& integer = static_cast<Vx::cAchieveStat<int>&>(stat("Stat_Int"));
    ASSERT_EQ(integer.valueType(), Vx::iAchieveStat::VALUE_INT);
    EXPECT_EQ(integer.mStart, 16);
    EXPECT_EQ(integer.mValue, 16);
    EXPECT_EQ(integer.mRange.mMin, -1);
    EXPECT_EQ(integer.mRange.mMax, 256);
    EXPECT_EQ(integer.mFlags, 0u);
    EXPECT_EQ(integer.toText(), "16");

    auto& real = static_cast<Vx::cAchieveStat<float>&>(stat("Stat_Real"));
    ASSERT_EQ(real.valueType(), Vx::iAchieveStat::VALUE_FLOAT);
    EXPECT_FLOAT_EQ(real.mValue, 0.5f);
    EXPECT_FLOAT_EQ(real.mRange.mMin, -2.5f);
    EXPECT_FLOAT_EQ(real.mRange.mMax, 1000.0f);
    EXPECT_TRUE(real.mayDecrease());
    EXPECT_EQ(real.toText(), "0.500000");
    // Flags are read from the fifth cell only.
    EXPECT_EQ(stat("Stat_Both").mFlags, 0u) << "a row's sixth cell is not part of the flags";

    std::vector<std::string> datas;
    for (const auto& d : mAchieve->getDatas()) datas.push_back(d->mName);
    EXPECT_EQ(datas, (std::vector<std::string>{"Ach_Int", "Ach_Real", "Ach_Flags", "Ach_Lost"}));

    auto& first = static_cast<Vx::cAchieveData<int>&>(data("Ach_Int"));
    ASSERT_EQ(first.valueType(), Vx::iAchieveStat::VALUE_INT);
    EXPECT_EQ(first.mThreshold, 8) << "base 0: a leading 0 is octal";
    // The link is a pointer to the very object in the statistics list, so a later change of the
    // statistic is seen by the achievement without a copy.
    EXPECT_EQ(first.mpStat, &integer);
    EXPECT_EQ(first.mRow, 0);
    EXPECT_EQ(first.mFlags, 0);
    // Twelve different texts make a swapped or shifted column show up; the first comment cell, cj,
    // has to land at index 0 and not follow on from the display names.
    const std::string names[] = {"j", "e", "t", "s", "k", "l"};
    const std::string comments[] = {"cj", "ce", "ct", "cs", "ck", "cl"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(first.mDisplayNames[i], names[i]);
        EXPECT_EQ(first.mComments[i], comments[i]);
    }
    EXPECT_FALSE(first.isUnlocked());

    auto& second = static_cast<Vx::cAchieveData<float>&>(data("Ach_Real"));
    ASSERT_EQ(second.valueType(), Vx::iAchieveStat::VALUE_FLOAT);
    EXPECT_FLOAT_EQ(second.mThreshold, 2.5f);
    EXPECT_EQ(second.mpStat, &real);
    EXPECT_EQ(second.mFlags, Vx::iAchieveData::FLAG_SECRET);
    EXPECT_EQ(second.mRow, 1);
    EXPECT_EQ(second.mDisplayNames[0], "") << "a short row reads empty texts";

    // The unknown name Bogus comes first in the list, is logged and skipped, and Secret after it
    // still counts.
    EXPECT_EQ(data("Ach_Flags").mFlags, Vx::iAchieveData::FLAG_SECRET);
    EXPECT_EQ(data("Ach_Flags").mpStat, nullptr) << "StatName \"-\"";
    EXPECT_TRUE(contains(logSinceMark(), "iAchieveData: Unknown flag (Bogus)"));
    EXPECT_EQ(data("Ach_Lost").mpStat, nullptr) << "an unknown statistic";
    EXPECT_EQ(data("Ach_Lost").mDisplayNames[0], "jp");
    EXPECT_EQ(data("Ach_Lost").mDisplayNames[1], "");
    EXPECT_EQ(data("Ach_Lost").mComments[0], "");
}

TEST_F(AchieveTest, FlagListsAndMissingColumnsAndTables) {
    // No tables: nothing, and nothing breaks.
    start();
    EXPECT_EQ(mAchieve->getStats().size(), 0u);
    EXPECT_EQ(mAchieve->getDatas().size(), 0u);
    set("Stat_Up", 5);

    // Only the achievement table, without its text columns: achievements without
    // statistics, whose texts stay empty rather than taking the row's first cells.
    resident(Vx::sAchieve::kDataPath, "Name,StatName,StatValue,Flag\rAch_A,Stat_Up,10,-\r");
    start();
    EXPECT_EQ(mAchieve->getStats().size(), 0u);
    ASSERT_EQ(mAchieve->getDatas().size(), 1u);
    EXPECT_EQ(data("Ach_A").mpStat, nullptr);
    for (const std::string& text : data("Ach_A").mDisplayNames) EXPECT_EQ(text, "");
    for (const std::string& text : data("Ach_A").mComments) EXPECT_EQ(text, "");

    // A comma list of statistic flags.
    resident(Vx::sAchieve::kStatPath,
             achieveStatTable({"Stat_L,0,0,9,Other\\1ArrowDecrease", "Stat_N,0,0,9,-"}));
    start();
    EXPECT_TRUE(stat("Stat_L").mayDecrease());
    EXPECT_FALSE(stat("Stat_N").mayDecrease());
}

// The set rule and the threshold unlocks, each case on freshly loaded tables.
TEST_F(AchieveTest, SetRuleAndThresholds) {
    residentStandardTables();
    struct Case {
        const char* what;
        const char* stat;
        // Set one after the other on the same statistic, so a later value meets the state the
        // earlier ones left.
        std::vector<int32_t> values;
        int32_t expected;
        bool tenUnlocked;
        const char* tenText;
    };
    // In the second row 150 is limited to 100, then 50 is refused because Stat_Up may not
    // decrease, so 100 stays. Stat_Down takes the same two values and ends at 50. Ach_Ten follows
    // Stat_Up, which is why its text stays at 0/10 in the Stat_Down rows, and its percentage stops
    // at 100.0 although 100/10 is ten times the threshold.
    const Case cases[] = {
        {"above the maximum stores it", "Stat_Up", {150}, 100, true, "100/10 (100.0%)"},
        {"a lower value is kept away", "Stat_Up", {150, 50}, 100, true, "100/10 (100.0%)"},
        {"may decrease", "Stat_Down", {150, 50}, 50, false, "0/10 (0.0%)"},
        {"below the minimum", "Stat_Down", {-5}, 0, false, "0/10 (0.0%)"},
        {"half way", "Stat_Up", {5}, 5, false, "5/10 (50.0%)"},
        {"at the threshold", "Stat_Up", {5, 10}, 10, true, "10/10 (100.0%)"},
        {"just below", "Stat_Up", {9}, 9, false, "9/10 (90.0%)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        for (int32_t value : c.values) set(c.stat, value);
        EXPECT_EQ(stat(c.stat).getInt(), c.expected);
        EXPECT_EQ(data("Ach_Ten").isUnlocked(), c.tenUnlocked);
        EXPECT_EQ(data("Ach_Ten").getProgressText(), c.tenText);
        // The name check matters for the row where Stat_Down ends at 50: that is past 20, but
        // Ach_Twenty hangs on Stat_Up and must stay locked.
        EXPECT_EQ(data("Ach_Twenty").isUnlocked(), c.expected >= 20 && std::string(c.stat) == "Stat_Up");
    }

    // A float statistic and its achievement.
    start();
    Vx::iAchieveStat& real = stat("Stat_Real");
    mAchieve->setStat(real, 1.5f);
    EXPECT_EQ(real.toText(), "1.500000");
    // The percentage is not 1.5/2.5 = 60%. Counted from the start value 0.5, which reset() brings
    // back below, it is (1.5 - 0.5) / (2.5 - 0.5) = 50%.
    EXPECT_EQ(data("Ach_Real").getProgressText(), "1.50/2.50 (50.0%)");
    // The step of 0.000001 is about eight float steps at 1.5, while EXPECT_FLOAT_EQ accepts four,
    // so storing the new value would fail the check.
    mAchieve->setStat(real, 1.500001f);
    EXPECT_FLOAT_EQ(real.getFloat(), 1.5f) << "a change below 1e-5 is none";
    set("Stat_Real", 3);
    EXPECT_FLOAT_EQ(real.getFloat(), 3.0f) << "setStatInt on a float statistic";
    EXPECT_TRUE(data("Ach_Real").isUnlocked());
    EXPECT_EQ(data("Ach_Free").getProgressText(), "----");
    // Without a statistic there is nothing to measure, so progress is either 0 or, once unlocked,
    // 1.
    EXPECT_FLOAT_EQ(data("Ach_Free").getProgress(), 0.0f);
    data("Ach_Free").unlock();
    EXPECT_FLOAT_EQ(data("Ach_Free").getProgress(), 1.0f);
    real.reset();
    EXPECT_FLOAT_EQ(real.getFloat(), 0.5f);

    // Suspended: the value is stored, but nothing unlocks.
    start();
    mAchieve->setSuspended(true);
    set("Stat_Up", 30);
    EXPECT_EQ(stat("Stat_Up").getInt(), 30);
    EXPECT_FALSE(data("Ach_Ten").isUnlocked());
    mAchieve->setSuspended(false);
    // Compares the value stored during the suspension with the thresholds again; 30 passes both 10
    // and 20.
    mAchieve->updateStat(stat("Stat_Up"));
    EXPECT_TRUE(data("Ach_Ten").isUnlocked());
    EXPECT_TRUE(data("Ach_Twenty").isUnlocked());
}

TEST_F(AchieveTest, UnlockStampsOnceAndLogsOnlyWhenDeveloping) {
    residentStandardTables();
    for (bool develop : {false, true}) {
        SCOPED_TRACE(develop);
        Vx::gAppSetup.mbDevelop = develop;
        start();
        // Marked after start(), so the log text compared below begins with the first unlock.
        mark();
        Vx::iAchieveData& free = data("Ach_Free");
        free.unlock();
        ASSERT_TRUE(free.isUnlocked());
        const Vx::TIME_STAMP_T first = free.mUnlockTime;
        // Lets the clock move on, so that a second stamp would differ from the first in the byte
        // comparison.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        free.unlock();
        EXPECT_EQ(std::memcmp(&first, &free.mUnlockTime, sizeof(first)), 0);
        const std::string log = logSinceMark();
        EXPECT_EQ(contains(log, "iAchieveData::unlock: Ach_Free"), develop);
        // The first and last match are the same when the text occurs once, and both are npos when
        // it does not occur, so one check serves both rounds.
        EXPECT_EQ(log.find("iAchieveData::unlock"), log.rfind("iAchieveData::unlock"));
    }
    Vx::gAppSetup.mbDevelop = false;
}

TEST_F(AchieveTest, StoreClientSeesEveryChange) {
    residentStandardTables();
    FakeStoreClient client;
    client.mIntStats["Stat_Up"] = 7;
    client.mIntStats["Stat_Down"] = 500;
    client.mAchievements.insert("Ach_Free");
    // Installed before start(), because the connection tries to start in its constructor. Declared
    // after client, so it is removed while the client still exists.
    ScopedStoreClient installed(client);

    EXPECT_EQ(start(), "SteamAPI_Init: Success");
    ASSERT_TRUE(mAchieve->hasUserStats());
    // Statistics come first, in table order, then achievements. A value the client holds is run
    // through the set rule and written back, so 500 returns as 100. Stat_Real has no preset value
    // and gets no SetStat, and the unlock of Ach_Free that came from the client is not sent back
    // to it.
    EXPECT_EQ(client.mCalls,
              (std::vector<std::string>{"GetStat Stat_Up", "SetStat Stat_Up=7", "GetStat Stat_Down",
                                        "SetStat Stat_Down=100", "GetStat Stat_Real",
                                        "GetAchievement Ach_Ten", "GetAchievement Ach_Twenty",
                                        "GetAchievement Ach_Real", "GetAchievement Ach_Free"}));
    EXPECT_EQ(stat("Stat_Up").getInt(), 7) << "the client's value by the set rule";
    EXPECT_EQ(stat("Stat_Down").getInt(), 100) << "limited to the range";
    EXPECT_TRUE(data("Ach_Free").isUnlocked()) << "unlocked by the client: stamped at load";
    EXPECT_FALSE(data("Ach_Ten").isUnlocked());

    client.mCalls.clear();
    set("Stat_Up", 10);
    set("Stat_Up", 10);
    data("Ach_Free").unlock();
    mAchieve->setStat(stat("Stat_Real"), 0.75f);
    // The first set to 10 reports the statistic, unlocks Ach_Ten and stores. The second set
    // changes nothing and Ach_Free is already unlocked, so neither makes a call. 0.75 stays below
    // the threshold 2.5 and is reported without a StoreStats.
    EXPECT_EQ(client.mCalls, (std::vector<std::string>{"SetStat Stat_Up=10", "SetAchievement Ach_Ten",
                                                       "StoreStats", "SetStat Stat_Real=0.75"}));
    EXPECT_EQ(client.mIntStats["Stat_Up"], 10);
    EXPECT_TRUE(client.mAchievements.count("Ach_Ten"));

    client.mCalls.clear();
    mAchieve->setSuspended(true);
    set("Stat_Up", 30);
    EXPECT_TRUE(client.mCalls.empty()) << "nothing is reported while suspended";
}

TEST_F(AchieveTest, WithoutAStartedClientNothingIsCalled) {
    residentStandardTables();
    EXPECT_EQ(start(), "SteamAPI_Init: Failure") << "no client installed";
    EXPECT_FALSE(mAchieve->hasUserStats());

    FakeStoreClient client;
    client.mbStarts = false;
    // A value that would show up as a GetStat call if the manager asked a client whose start had
    // failed.
    client.mIntStats["Stat_Up"] = 7;
    ScopedStoreClient installed(client);
    EXPECT_EQ(start(), "SteamAPI_Init: Failure") << "a client that refuses";
    EXPECT_FALSE(mAchieve->hasUserStats());
    set("Stat_Up", 20);
    data("Ach_Free").unlock();
    EXPECT_TRUE(data("Ach_Twenty").isUnlocked());
    EXPECT_EQ(stat("Stat_Up").getInt(), 20);
    EXPECT_TRUE(client.mCalls.empty());
}

}  // namespace
}  // namespace yoha::test
