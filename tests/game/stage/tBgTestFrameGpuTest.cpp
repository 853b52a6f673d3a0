// The test stage through the frame loop on Mesa offscreen: the scheduler starts the stage, which
// hands its sea over as a task of its own; every frame the sea follows the camera and is drawn
// over the stage's black clear colour, and killing the stage takes the sea with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/stage/StageFrameGpuFixture.h"
#include "stage/tBgTest.h"
#include "stage/tSea.h"

namespace yoha::test {
namespace {

class TestStageFrameGpu : public StageFrameGpuFixture {
protected:
    // Pixels of rows [y0, y1) lighter than the black clear colour.
    static int lit(const std::vector<uint8_t>& bytes, int y0, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint8_t* p = &bytes[(static_cast<size_t>(y) * kSize + x) * 4];
                if (p[0] > 8 || p[1] > 8 || p[2] > 8) ++count;
            }
        }
        return count;
    }
};

TEST_F(TestStageFrameGpu, TheSeaIsDrawnEveryFrameForSixHundredFramesAndGoesWithTheStage) {
    tools::StageDefineDesc desc;
    desc.mMain = {{"TaskClass", "Test"}};
    auto* stage = dynamic_cast<tBgTest*>(startStage(desc));
    ASSERT_NE(stage, nullptr);
    tSea* sea = stage->getSea();
    ASSERT_NE(sea, nullptr) << "the packed sea program was found";

    // The camera looks down onto the plane of the sea: the whole picture is sea.
    for (int hundred = 1; hundred <= 6; ++hundred) {
        SCOPED_TRACE(hundred * 100);
        frames(100);
        EXPECT_EQ(sea->getState(), Vx::Task::STATE_LIVE);
        EXPECT_EQ(mRenderer->mClearColor, tBgTest::kClearColor);
        EXPECT_GT(lit(readFrame(), 0, kSize), kSize * kSize * 3 / 4);
    }
    EXPECT_GT(sea->mFlickerPhase, 0.0f);

    // Killed, the stage takes its sea along: the next frame draws nothing over the clear colour.
    stage->kill();
    frames(2);
    EXPECT_EQ(lit(readFrame(), 0, kSize), 0);
    EXPECT_TRUE(Vx::sTask::get()->getList(tBg::kTaskList).empty()) << "the stage and the sea were deleted";
    EXPECT_TRUE(played().empty()) << "no channel left playing";
}

}  // namespace
}  // namespace yoha::test
