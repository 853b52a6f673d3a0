// The title's home stage built on another thread while the title goes: the build either hands
// its task to the title, which deletes it unclaimed, or finds no title and deletes it itself;
// it never writes into a title that is gone.
#include <gtest/gtest.h>

#include <thread>

#include "FlowTestSupport.h"
#include "flow/sTitle.h"
#include "stage/tBg.h"

namespace yoha::test {
namespace {

class TitleThreadsTest : public FlowFixture {};

TEST_F(TitleThreadsTest, TheHomeBuildRacesTheTitleGoingAway) {
    addHome().readResource();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto* title = new sTitle();
        std::thread build(&sTitle::buildHomeTask);
        if (round % 2) std::this_thread::yield();
        delete title;
        build.join();
        EXPECT_EQ(sTitle::get(), nullptr);
    }
    // With the title alive the task arrives, marked as built behind the title.
    sTitle title;
    std::thread build(&sTitle::buildHomeTask);
    build.join();
    tBg* task = title.takeHomeTask();
    ASSERT_NE(task, nullptr);
    EXPECT_NE(task->getStageState() & tBg::STATE_TITLE_HOME, 0);
    delete task;
}

}  // namespace
}  // namespace yoha::test
