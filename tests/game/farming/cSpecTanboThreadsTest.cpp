#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "farming/cSpecTanbo.h"
#include "farming/iSoilwork.h"

namespace {

// A step that is done on its second update.
class QuickStep : public iSoilwork {
public:
    QuickStep(uint8_t type, cSpecTanboSoil* soil) : iSoilwork(soil), mType(type) {}
    uint8_t getType() const override { return mType; }
    void update() override {
        if (mState == kStateRunning) mState = kStateFinished;
        iSoilwork::update();
    }

private:
    uint8_t mType;
};

// Scripts on job threads queue step types and look steps up while the main thread runs the
// paddy, which creates the queued steps and deletes the finished ones: no request is lost
// and the list never changes under a lookup.
TEST(TanboThreadsTest, JobThreadsQueueAndLookUpStepsWhileThePaddyRuns) {
    std::array<std::atomic<int>, iSoilwork::TYPE_COUNT> created{};
    iSoilwork::setCreateHook([&created](uint8_t type, cSpecTanboSoil* soil) -> iSoilwork* {
        if (type >= iSoilwork::TYPE_COUNT) return nullptr;
        created[type].fetch_add(1);
        return new QuickStep(type, soil);
    });
    {
        cSpecTanbo paddy;
        constexpr int kThreads = 4;
        constexpr int kRequests = 400;
        std::atomic<int> running{kThreads};
        std::atomic<int> found{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kRequests; ++i) {
                    const auto type = static_cast<uint8_t>(1 + (t + i) % 10);
                    paddy.requestSoilwork(type);
                    if (paddy.getSoilwork(type)) found.fetch_add(1);
                    (void)paddy.getSoilworkCount();
                }
                running.fetch_sub(1);
            });
        }
        int frames = 0;
        while (running.load() > 0 || paddy.getSoilworkCount() > 0) {
            paddy.update();
            ASSERT_LT(++frames, 1000000);
        }
        for (std::thread& thread : threads) thread.join();
        // Requests queued after the last frame's turn: two more frames create and finish them.
        for (int i = 0; i < 3; ++i) paddy.update();

        int total = 0;
        for (uint8_t type = 1; type < iSoilwork::TYPE_COUNT; ++type) {
            EXPECT_EQ(created[type].load(), kThreads * kRequests / 10) << int(type);
            total += created[type].load();
        }
        EXPECT_EQ(total, kThreads * kRequests);
        EXPECT_EQ(created[0].load(), 1) << "the new paddy's waiting step";
        EXPECT_EQ(paddy.getSoilworkCount(), 0u);
    }
    iSoilwork::setCreateHook(nullptr);
}

}  // namespace
