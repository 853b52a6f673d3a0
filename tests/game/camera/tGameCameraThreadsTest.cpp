/*
 * Stress test for concurrent use of one camera's temporary adjustments. Worker threads each own
 * one character id and repeatedly create, hand over, look up and release an adjustment, while
 * another thread keeps running the camera's two update phases. A shared counter collects
 * successful releases, and the totals are checked once all threads are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "camera/cCameraComponentFix.h"
#include "camera/tGameCamera.h"
#include "game/camera/CameraTestSupport.h"

namespace yoha::test {
namespace {

class GameCameraThreads : public CameraWorld {};

// Eight threads set, find and release adjustments (as event components do from phase-A
// jobs) while the camera updates and deletes the faded ones.
TEST_F(GameCameraThreads, AdjustmentsFromEightThreadsWhileTheCameraUpdates) {
    tGameCamera& camera = makeCamera();
    camera.addComponent(std::make_unique<cCameraComponentFix>(&camera, "Fix"));
    camera.setSelector(std::make_unique<cCameraComponentSelectorFix>());
    camera.reset();
    for (uint32_t id = 10; id < 18; ++id) addCharacter(2, id);

    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::atomic<bool> stop{false};
    std::atomic<int> released{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while earlier threads run.
        threads.emplace_back([&camera, &released, t] {
            // Ids 10 to 17 match the characters added above; no two workers share one, so none can
            // release another's adjustment.
            const int32_t id = 10 + t;
            for (int round = 0; round < kRounds; ++round) {
                auto adjust = iCameraTempAdjust::create(iCameraTempAdjust::KIND_CHARACTER, id);
                adjust->mFront = 10.0f * static_cast<float>(t);
                adjust->mUp = static_cast<float>(round % 7);
                adjust->fadeIn(static_cast<uint16_t>(1 + round % 3));
                camera.setTempAdjust(std::move(adjust));
                (void)camera.findTempAdjust(iCameraTempAdjust::KIND_CHARACTER, id);
                // The fade argument alternates between 0 and 1.
                if (camera.releaseTempAdjust(iCameraTempAdjust::KIND_CHARACTER, id,
                                             static_cast<uint16_t>(round % 2)))
                    released.fetch_add(1);
            }
        });
    }
    std::thread updater([&] {
        while (!stop.load()) {
            camera.updateA();
            camera.updateC();
        }
    });
    for (std::thread& thread : threads) thread.join();
    // Stopping only after the workers are joined keeps updates running throughout their rounds.
    stop.store(true);
    updater.join();
    // 8 * 200 = 1600, so a single failed release fails the test.
    EXPECT_EQ(released.load(), kThreads * kRounds);
    // Every adjustment was released: they all fade out.
    step(5);
    EXPECT_EQ(camera.getTempAdjustCount(), 0u);
}

}  // namespace
}  // namespace yoha::test
