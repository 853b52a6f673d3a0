/*
 * Runs the system save through a simulated restart: state is changed in one run, saved and
 * drained, then a new save manager reads it and a second run is built on top. Seen demos are back
 * as soon as that run starts, whereas achievements and statistics wait for apply(). After a
 * restart readSystemData() has to precede startRun(), because loadSystemData() takes over what the
 * save manager read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_set>

#include "GameSaveTestSupport.h"
#include "framework/system/AchieveTestSupport.h"
#include "state/cSystemData.h"
#include "state/sSystem.h"
#include "system/sAchieve.h"

namespace yoha::test {
namespace {

class SystemSaveTest : public GameSaveFixture {
protected:
    void SetUp() override {
        GameSaveFixture::SetUp();
        // startRun() loads these tables, so they have to be resident first.
        resident(Vx::sAchieve::kStatPath, standardStats());
        resident(Vx::sAchieve::kDataPath, standardDatas());
    }
    void TearDown() override {
        mSystem.reset();
        mAchieve.reset();
        GameSaveFixture::TearDown();
    }

    // The achievement manager and the system state as a new run makes them: the tables
    // loaded, the system file as the save manager read it at start-up.
    void startRun() {
        mSystem.reset();
        mAchieve.reset();
        mAchieve = std::make_unique<Vx::sAchieve>();
        mAchieve->loadTables();
        mSystem = std::make_unique<sSystem>();
        mSystem->loadSystemData();
    }

    std::unique_ptr<Vx::sAchieve> mAchieve;
    std::unique_ptr<sSystem> mSystem;
};

TEST_F(SystemSaveTest, SystemStateSurvivesARestart) {
    startRun();
    EXPECT_FALSE(mSystem->hasSystemData()) << "nothing was read";
    findData(*mAchieve, "Ach_Free")->unlock();
    mAchieve->setStatInt(Vx::hashString("Stat_Up"), 7);
    mSystem->getSeenDemos() = {sSystem::makeDemoKey("Opening"), sSystem::makeDemoKey("Ending")};
    // A copy, because startRun() later destroys the mSystem that owns the set.
    const std::unordered_set<uint32_t> seen = mSystem->getSeenDemos();

    mSave->saveSystemData(false, 0.0f);
    drain();
    ASSERT_TRUE(saveExists("system"));

    restartSave();
    mSave->readSystemData();
    startRun();
    ASSERT_TRUE(mSystem->hasSystemData());
    EXPECT_EQ(mSystem->getSeenDemos(), seen) << "the system block is applied at start-up";
    EXPECT_FALSE(findData(*mAchieve, "Ach_Free")->isUnlocked())
        << "achievements wait for the common resources";

    // Puts in the saved unlock and the statistic's 7, which the new run didn't show before.
    mSystem->getSystemData()->apply(1);
    EXPECT_TRUE(findData(*mAchieve, "Ach_Free")->isUnlocked());
    EXPECT_EQ(findStat(*mAchieve, "Stat_Up")->getInt(), 7);
    EXPECT_FALSE(findData(*mAchieve, "Ach_Ten")->isUnlocked());

    // Without a system file the set stays empty and nothing is kept.
    std::filesystem::remove(savePath("system"));
    // mSystem still holds the previous run; startRun() replaces it, so an empty set shows that
    // nothing carried over.
    restartSave();
    mSave->readSystemData();
    startRun();
    EXPECT_FALSE(mSystem->hasSystemData());
    EXPECT_TRUE(mSystem->getSeenDemos().empty());
}

}  // namespace
}  // namespace yoha::test
