#include "system/sTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Vx::sTimer;

constexpr int64_t kSecond = 1'000'000'000;
constexpr int64_t kMs = kSecond / 1000;

// A counter that moves only when told to: by a fixed step on every read (so a spin ends) and by the
// requested time on every sleep, scaled to model sleeps that wake early or late.
struct FakeClock {
    int64_t now = 5 * kSecond;
    int64_t readStep = 0;
    double sleepScale = 1.0;
    int64_t lastRead = 0;
    struct Sleep {
        int64_t lastRead;  // the counter value the wait computed its sleep from
        int64_t at;
        uint32_t ms;
    };
    std::vector<Sleep> sleeps;

    sTimer::Clock clock() {
        return sTimer::Clock{[this] {
                                 lastRead = now;
                                 now += readStep;
                                 return lastRead;
                             },
                             [] { return kSecond; },
                             [this](uint32_t ms) {
                                 sleeps.push_back({lastRead, now, ms});
                                 now += static_cast<int64_t>(static_cast<double>(ms) * kMs * sleepScale);
                             }};
    }
};

// The tail of one frame: its work, the present and the pacing.
void endFrame(sTimer& timer, FakeClock& fake, int64_t workTicks, bool vsync = false) {
    fake.now += workTicks;
    timer.present(vsync);
    timer.frameEnd();
}

TEST(sTimer, StartsAtOneBaseFrame) {
    FakeClock fake;
    sTimer timer(fake.clock());
    EXPECT_EQ(sTimer::get(), &timer);
    EXPECT_EQ(timer.mBaseFps, 60);
    EXPECT_EQ(timer.mFpsLimit, 60);
    EXPECT_EQ(timer.mWaitMode, 1);
    EXPECT_EQ(timer.mSpeed.mCurrent, 1.0f);
    EXPECT_EQ(timer.mSpeed.mParam, 2.0f);
    EXPECT_FALSE(timer.mSpeed.isActive());

    // Until something has been presented, long frames, speed and a fixed delta change nothing.
    timer.mFixedDelta = 0.0f;
    for (int i = 0; i < 3; ++i) {
        fake.now += 200 * kMs;
        timer.frameEnd();
        timer.frameBegin(2.0f);
        EXPECT_EQ(timer.getDeltaTime(), 1.0f);
        EXPECT_EQ(timer.getRawDelta(), 1.0f / 60.0f);
        EXPECT_EQ(timer.mRawDeltaCache, -1.0f);  // not cached
    }
}

TEST(sTimer, GlobalInstanceClearedOnDestruction) {
    {
        sTimer timer;
        EXPECT_EQ(sTimer::get(), &timer);
        EXPECT_EQ(timer.getDeltaTime(), 1.0f);
    }
    EXPECT_EQ(sTimer::get(), nullptr);
}

struct DeltaCase {
    const char* name;
    uint8_t waitMode;
    int64_t frameTicks;
    float speed;
    float fixedDelta;
    float raw;
    float delta;
};

TEST(sTimer, DeltaOfAMeasuredFrame) {
    const DeltaCase cases[] = {
        {"0.2 s frame is capped", 1, 200 * kMs, 1.0f, -1.0f, 0.05f, 3.0f},
        {"capped frame at double speed", 1, 200 * kMs, 2.0f, -1.0f, 0.05f, 6.0f},
        {"1/30 s frame", 1, kSecond / 30, 1.0f, -1.0f, 1.0f / 30.0f, 2.0f},
        {"1/30 s frame at half speed", 1, kSecond / 30, 0.5f, -1.0f, 1.0f / 30.0f, 1.0f},
        {"no pacing wait", 2, kSecond / 30, 1.0f, -1.0f, 1.0f / 30.0f, 2.0f},
        {"fixed step ignores the frame", 0, 200 * kMs, 1.0f, -1.0f, 1.0f / 60.0f, 1.0f},
        {"fixed step at half speed", 0, kSecond / 30, 0.5f, -1.0f, 1.0f / 60.0f, 0.5f},
        {"fixed delta of 0", 1, kSecond / 30, 1.0f, 0.0f, 1.0f / 30.0f, 0.0f},
        {"fixed delta", 1, kSecond / 30, 1.0f, 0.25f, 1.0f / 30.0f, 0.25f},
    };
    for (const DeltaCase& c : cases) {
        FakeClock fake;
        sTimer timer(fake.clock());
        timer.mWaitMode = c.waitMode;
        timer.mFixedDelta = c.fixedDelta;
        timer.frameEnd();
        // Every frame overruns the 1/60 s limit, so no wait happens and the deadlines lie one
        // frame apart.
        endFrame(timer, fake, c.frameTicks);
        EXPECT_TRUE(fake.sleeps.empty()) << c.name;

        timer.frameBegin(c.speed);
        EXPECT_FLOAT_EQ(timer.getRawDelta(), c.raw) << c.name;
        EXPECT_FLOAT_EQ(timer.getDeltaTime(), c.delta) << c.name;
        EXPECT_EQ(timer.mSpeed.mCurrent, c.speed) << c.name;
        EXPECT_FLOAT_EQ(timer.mTotalTime, c.delta) << c.name;
    }
}

TEST(sTimer, DeltaIsCachedUntilFrameEnd) {
    FakeClock fake;
    sTimer timer(fake.clock());
    timer.frameEnd();
    endFrame(timer, fake, kSecond / 30);
    timer.frameBegin(1.0f);
    EXPECT_FLOAT_EQ(timer.getDeltaTime(), 2.0f);

    // Later changes within the frame do not move it.
    timer.mSpeed.mCurrent = 3.0f;
    timer.mPrevDeadline -= kSecond;
    EXPECT_FLOAT_EQ(timer.getDeltaTime(), 2.0f);
    EXPECT_FLOAT_EQ(timer.getRawDelta(), 1.0f / 30.0f);

    fake.readStep = 10'000;  // this frame waits: let the spin see time pass
    timer.frameEnd();
    EXPECT_EQ(timer.mDeltaCache, -1.0f);
    EXPECT_EQ(timer.mRawDeltaCache, -1.0f);
}

TEST(sTimer, FrameBeginCountsFramesAndTime) {
    FakeClock fake;
    sTimer timer(fake.clock());
    timer.frameBegin(1.0f);  // nothing presented yet: one base frame
    EXPECT_EQ(timer.mFrameCount, 1u);
    EXPECT_EQ(timer.mTotalTime, 1.0f);
    EXPECT_EQ(timer.mPrevTotalTime, 0.0f);

    timer.frameEnd();
    for (int i = 0; i < 2; ++i) {
        endFrame(timer, fake, kSecond / 30);
        timer.frameBegin(0.5f);
    }
    EXPECT_EQ(timer.mFrameCount, 3u);
    EXPECT_FLOAT_EQ(timer.mPrevTotalTime, 2.0f);
    EXPECT_FLOAT_EQ(timer.mTotalTime, 3.0f);
    EXPECT_EQ(timer.mSpeed.mStart, 0.5f);
    EXPECT_EQ(timer.mSpeed.mEnd, 0.5f);
    EXPECT_FALSE(timer.mSpeed.isActive());
}

TEST(sTimer, PresentRecordsWorkTimeAndVsync) {
    FakeClock fake;
    sTimer timer(fake.clock());
    timer.frameEnd();
    fake.now += 5 * kMs;
    timer.present(true);
    EXPECT_DOUBLE_EQ(timer.mFrameWorkTime, 0.005);
    EXPECT_EQ(timer.mbVsync, 1);
    timer.present(false);
    EXPECT_EQ(timer.mbVsync, 0);
}

TEST(sTimer, NextDeadlineIsOneLimitPeriodAfterTheWait) {
    struct {
        int16_t limit;
        int64_t period;
    } cases[] = {
        {30, 33'333'333},
        {60, 16'666'666},
        {144, 6'944'444},
        // A limit of 0 or less would divide by zero or go backwards: it counts as 60.
        {0, 16'666'666},
        {-5, 16'666'666},
    };
    for (const auto& c : cases) {
        FakeClock fake;
        fake.readStep = 10'000;
        sTimer timer(fake.clock());
        timer.mFpsLimit = c.limit;
        timer.frameEnd();
        EXPECT_EQ(timer.mDeadline - timer.mWaitEnd, c.period) << c.limit;
        for (int i = 0; i < 3; ++i) {
            const int64_t deadline = timer.mDeadline;
            endFrame(timer, fake, 2 * kMs);
            // The wait ends on the deadline (within one read of the spin) and the next one follows.
            EXPECT_GE(timer.mWaitEnd, deadline) << c.limit;
            EXPECT_LE(timer.mWaitEnd, deadline + fake.readStep) << c.limit;
            EXPECT_EQ(timer.mPrevDeadline, deadline) << c.limit;
            EXPECT_EQ(timer.mDeadline - timer.mWaitEnd, c.period) << c.limit;
        }
    }
}

TEST(sTimer, PacingSleepsWholeMillisecondsThenSpins) {
    // Sleeps that wake on time, early, at once, or late.
    for (double scale : {1.0, 0.5, 0.0, 1.5}) {
        FakeClock fake;
        fake.readStep = 20'000;
        fake.sleepScale = scale;
        sTimer timer(fake.clock());
        timer.frameEnd();
        const int64_t deadline = timer.mDeadline;
        endFrame(timer, fake, 3 * kMs);

        ASSERT_FALSE(fake.sleeps.empty()) << scale;
        for (const FakeClock::Sleep& s : fake.sleeps) {
            const double remainingMs = static_cast<double>(deadline - s.lastRead) / kMs;
            EXPECT_GE(remainingMs, 2.0) << scale;
            EXPECT_EQ(s.ms, static_cast<uint32_t>(static_cast<int>(remainingMs) - 1)) << scale;
        }
        if (scale <= 1.0) {
            EXPECT_LT(fake.sleeps.back().at + fake.sleeps.back().ms * kMs * scale, deadline);
            EXPECT_GE(timer.mWaitEnd, deadline) << scale;
            EXPECT_LE(timer.mWaitEnd, deadline + fake.readStep) << scale;
        } else {
            // Overslept: the next frame gets its full period from the late wake-up.
            EXPECT_GT(timer.mWaitEnd, deadline + fake.readStep);
        }
        EXPECT_EQ(timer.mDeadline - timer.mWaitEnd, 16'666'666) << scale;
    }
}

TEST(sTimer, LateFrameStartsTheNextPeriodFromItsOwnEnd) {
    FakeClock fake;
    sTimer timer(fake.clock());
    timer.frameEnd();
    endFrame(timer, fake, 25 * kMs);
    EXPECT_TRUE(fake.sleeps.empty());
    EXPECT_EQ(timer.mWaitEnd, fake.now);
    EXPECT_EQ(timer.mDeadline, fake.now + 16'666'666);
}

TEST(sTimer, NoWaitWithVsyncWaitMode2OrQuit) {
    enum How { Vsync, WaitMode2, QuitBefore, QuitDuring };
    for (How how : {Vsync, WaitMode2, QuitBefore, QuitDuring}) {
        FakeClock fake;
        fake.readStep = 10'000;
        sTimer timer(fake.clock());
        timer.frameEnd();
        const int64_t deadline = timer.mDeadline;
        if (how == WaitMode2) timer.mWaitMode = 2;
        fake.now += 2 * kMs;
        timer.present(how == Vsync);

        int quitChecks = 0;
        timer.frameEnd([&] {
            ++quitChecks;
            return how == QuitBefore || (how == QuitDuring && quitChecks > 1);
        });
        if (how == QuitDuring) {
            // One pass of the wait: a sleep, then the quit ends it.
            EXPECT_EQ(fake.sleeps.size(), 1u);
        } else {
            EXPECT_TRUE(fake.sleeps.empty()) << how;
        }
        EXPECT_LT(timer.mWaitEnd, deadline) << how;
        // The deadline still moves on from the frame's end.
        EXPECT_EQ(timer.mPrevDeadline, deadline) << how;
        EXPECT_EQ(timer.mDeadline, timer.mWaitEnd + 16'666'666) << how;
    }
}

}  // namespace

namespace {

TEST(sTimer, PacesOnThePlatformClock) {
    sTimer timer;
    timer.mFpsLimit = 200;  // 5 ms frames
    timer.frameEnd();
    const int64_t first = timer.mDeadline;
    timer.frameEnd();
    EXPECT_GE(timer.mWaitEnd, first);
    EXPECT_LT(timer.mWaitEnd - first, 50 * kMs);  // a generous bound for a loaded machine
}

}  // namespace
