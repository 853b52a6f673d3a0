#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "game/stage/StageTestSupport.h"

#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "stage/cBgObjectBox.h"
#include "stage/cBoFlagChecker.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/sTask.h"

namespace yoha::test {
namespace {

constexpr int kObjects = 600;

// The state words of a stage of boxes after frames of tBg::updateB on that many job threads,
// while another thread forces every third object off and on again and leaves it off. A camera
// sees the start of the row; every object in view asks the occluder (beside the row) about it.
std::vector<uint32_t> runFrames(uint32_t processors) {
    const auto database = makeStageDatabase("Field");
    Vx::sTask tasks(processors);
    Vx::sCamera cameras(1280, 720);
    Vx::tCamera camera(0);
    camera.mPosition = Vx::Vec3(0, 0, -500);
    camera.mTarget = Vx::Vec3(0, 0, 0);
    camera.updateMatrices();
    std::vector<uint32_t> states;
    {
        tBg stage(*database);
        auto wall = std::make_unique<cBgObjectBox>();
        wall->mAttribute = iBgObject::ATTR_OCCLUDER;
        wall->mPosition = Vx::Vec3(-2000, 0, -250);
        wall->mScale = Vx::Vec3(5, 5, 0.1f);
        stage.registerObject(tBg::kRegistrationOccluder, stage.addObject(std::move(wall)));
        for (int i = 0; i < kObjects; ++i) {
            auto box = std::make_unique<cBgObjectBox>();
            box->mPosition = Vx::Vec3(static_cast<float>(i) * 50.0f, 0, 0);
            if (i % 2 == 0) {
                auto checker = std::make_unique<cBoFlagChecker>();
                checker->mLists[cBoFlagChecker::GROUP_BG][cBoFlagChecker::LIST_ON_ANY] = {
                    Vx::hashString("Open")};
                box->mFlagCheckers.push_back(std::move(checker));
            }
            if (i % 5 == 0) box->mAttribute = iBgObject::ATTR_HIDE;
            stage.addObject(std::move(box));
        }
        std::atomic<bool> done{false};
        std::thread switcher([&] {
            for (int round = 0; !done.load() || round < 3; ++round) {
                for (int i = 0; i < kObjects; i += 3) {
                    stage.getObjects()[i + 1]->setState(iBgObject::STATE_FORCED_OFF);
                    stage.getObjects()[i + 1]->clearState(iBgObject::STATE_FORCED_OFF);
                }
            }
            for (int i = 0; i < kObjects; i += 3)
                stage.getObjects()[i + 1]->setState(iBgObject::STATE_FORCED_OFF);
        });
        for (int frame = 0; frame < 20; ++frame) stage.updateB();
        done = true;
        switcher.join();
        stage.updateB();
        for (size_t i = 1; i < stage.getObjects().size(); ++i)
            states.push_back(stage.getObjects()[i]->getState());
    }
    return states;
}

TEST(iBgObjectThreadsTest, OneAndEightJobThreadsGiveTheSameStates) {
    const std::vector<uint32_t> one = runFrames(1);
    const std::vector<uint32_t> eight = runFrames(8);
    ASSERT_EQ(one.size(), eight.size());
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i], eight[i]) << "object " << i;
        EXPECT_EQ((one[i] & iBgObject::STATE_FORCED_OFF) != 0, i % 3 == 0) << "object " << i;
        EXPECT_EQ((one[i] & iBgObject::STATE_ACTIVE) != 0, i % 3 != 0 && i % 2 != 0) << "object " << i;
    }
    // The camera culls most of the row and sees the start of it.
    const auto culled =
        std::count_if(one.begin(), one.end(), [](uint32_t s) { return s & iBgObject::STATE_CULLED; });
    EXPECT_GT(culled, 0);
    EXPECT_LT(culled, static_cast<long>(one.size()));
}

}  // namespace
}  // namespace yoha::test
