#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "AppFixture.h"
#include "device/Device.h"
#include "file/sFile.h"
#include "flow/sRootProcess.h"
#include "system/APP_SETUP_T.h"
#include "system/sConfig.h"
#include "system/sProcess.h"
#include "system/sTimer.h"

namespace {

using yoha::test::AppFixture;
using yoha::test::CountingProcess;
using yoha::test::FakeClock;

constexpr int64_t kMs = FakeClock::kMs;
constexpr int64_t kSecond = FakeClock::kSecond;

// The application on the fake clock, with the root process replaced by a counting one.
class FrameLoopGpu : public AppFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(start(true));
        sRootProcess::get()->finish();
        mProcess = new CountingProcess();
        mProcess->mpClock = &mClock;
        Vx::sProcess::get()->push(mProcess);
        // The processes change only with the file manager idle: let the start-up reads end.
        // A frame can start a read of its own, and a loaded machine may not finish it before
        // the process update looks, so give the begin a few frames.
        for (int i = 0; i < 50 && mProcess->getState() != Vx::iProcess::STATE_RUNNING; ++i) {
            Vx::sFile::get()->waitIdle();
            mApp->frame();  // the root process leaves, the counting one begins
        }
        ASSERT_EQ(Vx::sProcess::get()->getProcesses().size(), 1u);
        ASSERT_EQ(mProcess->getState(), Vx::iProcess::STATE_RUNNING);
    }
    void TearDown() override {
        Vx::gAppSetup.mbDevelop = false;
        AppFixture::TearDown();
    }

    CountingProcess* mProcess = nullptr;
};

TEST_F(FrameLoopGpu, AnInactiveWindowSkipsTheUpdateBlockButDrawsAndPaces) {
    struct Case {
        bool active;
        bool bgExec;
        bool updates;
    };
    const Case cases[] = {
        {true, false, true}, {true, true, true}, {false, true, true}, {false, false, false}};
    Vx::sTimer* timer = Vx::sTimer::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " bgExec " << c.bgExec);
        mApp->setActive(c.active);
        Vx::sConfig::get()->mbBgExec = c.bgExec;
        const uint64_t frames = timer->mFrameCount;
        const int updates = mProcess->mUpdates;
        const int64_t deadline = timer->mDeadline;
        mApp->frame();
        EXPECT_EQ(timer->mFrameCount, frames + (c.updates ? 1 : 0));
        EXPECT_EQ(mProcess->mUpdates, updates + (c.updates ? 1 : 0));
        // Pacing ran either way: the wait ended at the old deadline or later.
        EXPECT_GE(timer->mWaitEnd, deadline);
        EXPECT_GT(timer->mDeadline, deadline);
    }
}

TEST_F(FrameLoopGpu, TheFrameSpeedIsClampedToFourOnlyWithARunningProcess) {
    struct Case {
        bool develop;
        float debugScale;
        float processScale;
        bool running;
        float speed;
    };
    const Case cases[] = {
        {false, 1.0f, 10.0f, true, 4.0f},  {false, 1.0f, 0.5f, true, 0.5f},
        {false, 1.0f, 10.0f, false, 1.0f}, {true, 10.0f, 1.0f, true, 4.0f},
        {true, 10.0f, 1.0f, false, 10.0f}, {true, 0.5f, 3.0f, true, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "develop " << c.develop << " debug " << c.debugScale << " process "
                                        << c.processScale << " running " << c.running);
        Vx::gAppSetup.mbDevelop = c.develop;
        mApp->mDebugTimeScale = c.debugScale;
        mProcess->mTimeScale = c.processScale;
        // A process waiting for a child is not running.
        mProcess->setState(c.running ? Vx::iProcess::STATE_RUNNING : Vx::iProcess::STATE_CALLING);
        mApp->frame();
        EXPECT_FLOAT_EQ(Vx::sTimer::get()->mSpeed.mCurrent, c.speed);
    }
}

TEST_F(FrameLoopGpu, PacingSleepsWholeMillisecondsSpinsTheRestAndMeasuresFromTheWaitsEnd) {
    struct Case {
        const char* name;
        int64_t work;
        int16_t fpsLimit;
        uint8_t waitMode;
        bool vsync;
        bool sleeps;
    };
    const Case cases[] = {
        {"short frame", 5 * kMs, 60, 1, false, true},  {"overrun", 30 * kMs, 60, 1, false, false},
        {"wait mode 2", 5 * kMs, 60, 2, false, false}, {"vertical sync", 5 * kMs, 60, 1, true, false},
        {"limit 30", 5 * kMs, 30, 1, false, true},     {"limit 0 paces at 60", 5 * kMs, 0, 1, false, true},
    };
    Vx::sTimer* timer = Vx::sTimer::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        timer->mFpsLimit = c.fpsLimit;
        timer->mWaitMode = c.waitMode;
        Vx::sConfig::get()->mbVsync = c.vsync;
        mProcess->mWorkTicks = c.work;
        mApp->frame();  // settles the deadline at this limit
        const int64_t deadline = timer->mDeadline;
        mClock.sleeps.clear();
        mApp->frame();

        EXPECT_EQ(!mClock.sleeps.empty(), c.sleeps);
        for (uint32_t ms : mClock.sleeps) EXPECT_GE(ms, 1u);
        if (c.sleeps) {
            // The sleeps stop 1-2 ms short and the spin ends on the deadline itself.
            EXPECT_GE(timer->mWaitEnd, deadline);
            EXPECT_LT(timer->mWaitEnd, deadline + kMs);
        } else {
            EXPECT_EQ(timer->mbVsync, c.vsync ? 1 : 0);
        }
        // The next budget starts where the wait ended, so an overrun does not shorten it.
        const double period = static_cast<double>(kSecond) / (c.fpsLimit > 0 ? c.fpsLimit : 60);
        EXPECT_EQ(timer->mDeadline, static_cast<int64_t>(static_cast<double>(timer->mWaitEnd) + period));
        EXPECT_EQ(timer->mPrevDeadline, deadline);
    }
}

TEST_F(FrameLoopGpu, TheQuitFlagEndsThePacingWaitAtOnce) {
    mProcess->mWorkTicks = kMs;
    mApp->frame();
    Zarnik::setQuitFlag();
    mClock.sleeps.clear();
    const int64_t deadline = Vx::sTimer::get()->mDeadline;
    mApp->frame();
    EXPECT_TRUE(mClock.sleeps.empty());
    EXPECT_LT(Vx::sTimer::get()->mWaitEnd, deadline);
    EXPECT_FALSE(mApp->isLoopRunning());
}

using PacingGpu = AppFixture;

// Not a timed assertion: the figures of real pacing at 60 frames a second are printed.
TEST_F(PacingGpu, AccuracyAtSixty) {
    ASSERT_TRUE(start());
    Vx::sTimer::get()->mFpsLimit = 60;
    constexpr int kFrames = 600;
    std::vector<double> periods;
    periods.reserve(kFrames);
    mApp->frame();
    auto last = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        mApp->frame();
        const auto now = std::chrono::steady_clock::now();
        periods.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    std::sort(periods.begin(), periods.end());
    const double median = periods[kFrames / 2];
    const double p99 = periods[kFrames * 99 / 100];
    std::printf("pacing at 60: median %.3f ms, 99th percentile %.3f ms over %d frames\n", median, p99,
                kFrames);
    EXPECT_EQ(periods.size(), static_cast<size_t>(kFrames));
}

}  // namespace
