#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "StageTestSupport.h"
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

}  // namespace
}  // namespace yoha::test
