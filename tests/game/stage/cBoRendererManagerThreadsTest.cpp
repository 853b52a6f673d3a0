/*
 * Races eight threads, which add 2400 stage objects to a renderer manager, against a main thread
 * that keeps calling update(), then checks that the queue is empty and that each of the 40 model
 * hashes has one batch.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "game/stage/StageTestSupport.h"
#include "stage/cBgObjectModel.h"
#include "stage/cBoRendererManager.h"
#include "stage/tBg.h"

namespace {

// Model objects of job threads queue themselves while the stage's update takes the queue:
// every object's key ends up with a batch, each made once.
TEST(cBoRendererManagerThreads, EightThreadsQueueWhileUpdating) {
    const auto database = yoha::test::makeStageDatabase("Field");
    tBg stage(*database);
    cBoRendererManager& manager = *stage.getRendererManager();
    constexpr int kThreads = 8;
    constexpr int kEach = 300;
    constexpr uint32_t kKeys = 40;
    std::vector<std::unique_ptr<cBgObjectModel>> objects;
    for (int i = 0; i < kThreads * kEach; ++i) {
        auto object = std::make_unique<cBgObjectModel>();
        // i % 40 gives the hashes 1000 to 40000, 60 objects each, and every thread's 300 objects
        // touch all of them.
        object->mModelHash = 1000u * (1u + static_cast<uint32_t>(i) % kKeys);
        objects.push_back(std::move(object));
    }
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) manager.addObject(objects[static_cast<size_t>(t * kEach + i)].get());
            done.fetch_add(1);
        });
    }
    while (done.load() < kThreads) manager.update();
    for (std::thread& thread : threads) thread.join();
    // Takes what was queued after the loop's last update() had run.
    manager.update();
    EXPECT_EQ(manager.getPendingCount(), 0u);
    ASSERT_EQ(manager.getBatches().size(), kKeys);
    // Batches are found under hash + 1, as 1001 for 1000.
    for (uint32_t k = 1; k <= kKeys; ++k) EXPECT_NE(manager.findBatch(1000u * k + 1u), nullptr) << k;
}

}  // namespace
