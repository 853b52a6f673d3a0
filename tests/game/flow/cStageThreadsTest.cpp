#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "StageTestSupport.h"
#include "file/cFileFinalizeThread.h"
#include "flow/cStage.h"

namespace yoha::test {
namespace {

class cStageThreadsTest : public ActionStageFixture {};

// Scripts ask for moves from parallel jobs: of eight at once exactly one starts.
TEST_F(cStageThreadsTest, EightThreadsStartOneMove) {
    addStages();
    cStage& s = stage();
    sAction& game = action();
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&s] { s.playSystemEvent("Dungeon", "A"); });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(s.getEventTask()->getEventCount(), 1u);
    EXPECT_EQ(game.mScene.mSceneFlags, 0x20000u | 0x80000u);
}

// Builds land on the finalize thread and the load thread while loads replace each other and
// the process goes: every task is handed over, deleted by its build or by the stage, once.
TEST_F(cStageThreadsTest, LoadsReplacedAndTheProcessGoneMidBuild) {
    addStages();
    for (int round = 0; round < 4; ++round) {
        cStage& s = stage();
        s.load({"Dungeon", "A"});
        s.load({"Home", "-"});
        s.load({"Dungeon", "B"});
        if (round % 2 == 0) {
            s.mMove.mFlags = cStage::MOVE_T::FLAG_FIRST_AREA;
            s.enterArea({"Dungeon", "B"});
        }
        mAction.reset();
        mBg->killTasks();
        mTasks->updateFrame();
    }
    mFile->waitIdle();
    EXPECT_EQ(db("Dungeon").getReferenceCount(), 0);
    EXPECT_EQ(db("Home").getReferenceCount(), 0);
}

// A build queued on the finalize thread when its process goes lands after the next process
// made its stage: it leaves that stage's queue alone, so the new stage neither reports a
// build nor waits for one, and its own moves go on as usual.
TEST_F(cStageThreadsTest, ABuildOfAProcessGoneLeavesTheNextStageAlone) {
    addStages();
    // The finalize thread is held inside a batch so that the build waits for the next one.
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> go = release.get_future().share();
    mFile->addJob(0, [&started, go] {
        started.set_value();
        go.wait();
    });
    mFile->getFinalizeThread()->trigger();
    started.get_future().wait();

    stage().load({"Dungeon", "A"});
    EXPECT_TRUE(stage().isBuildQueued())
        << "the archives are new reads: the build waits for the finalize thread";
    mAction.reset();
    cStage& next = stage();
    release.set_value();
    mFile->waitIdle();
    EXPECT_FALSE(next.isBuildQueued());

    next.load({"Dungeon", "A"});
    next.mMove.mFlags = cStage::MOVE_T::FLAG_FIRST_AREA;
    next.enterArea({"Dungeon", "A"});
    ASSERT_NE(mBg->getCurrentTask(), nullptr);
    EXPECT_EQ(mBg->getCurrentTask()->getDatabase().mName, "Dungeon");
    EXPECT_FALSE(next.isBuildQueued());
}

}  // namespace
}  // namespace yoha::test
