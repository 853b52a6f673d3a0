#include "system/sTimer.h"

#include <limits>
#include <utility>

#include "platform/Clock.h"

namespace Vx {

namespace {

constexpr float kMaxRawDelta = 0.05f;
constexpr int32_t kDefaultFps = 60;

}  // namespace

sTimer::Clock sTimer::stoppedClock() {
    Clock clock;
    clock.counter = [] { return int64_t{0}; };
    clock.frequency = [] { return int64_t{1000000000}; };
    clock.sleepMs = [](uint32_t) {};
    return clock;
}

sTimer::Clock sTimer::systemClock() {
    return Clock{&platform::getCounter, &platform::getCounterFrequency, &platform::sleepMs};
}

sTimer::sTimer() : sTimer(systemClock()) {}

sTimer::sTimer(Clock clock) : mClock(std::move(clock)) {
    mSpeed.setValue(1.0f);
}

// Converts with the timer's own clock, so an injected clock keeps its own frequency.
double sTimer::ticksToSeconds(int64_t ticks) const {
    return static_cast<double>(ticks) / static_cast<double>(mClock.frequency());
}

int32_t sTimer::pacingFps() const {
    return mFpsLimit > 0 ? mFpsLimit : kDefaultFps;
}

bool sTimer::hasPresented() const {
    return mFrameWorkTime >= std::numeric_limits<double>::min();
}

float sTimer::getRawDelta() {
    // A cached 0 counts as cached too, so that job threads asking during a frame only ever read.
    if (mRawDeltaCache >= 0.0f) return mRawDeltaCache;
    if (mWaitMode == 0 || !hasPresented()) return 1.0f / static_cast<float>(mBaseFps);
    float raw = static_cast<float>(ticksToSeconds(mDeadline - mPrevDeadline));
    if (raw > kMaxRawDelta) raw = kMaxRawDelta;
    mRawDeltaCache = raw;
    return raw;
}

float sTimer::getDeltaTime() {
    if (!hasPresented()) return 1.0f;
    if (mFixedDelta >= 0.0f) return mFixedDelta;
    if (mDeltaCache >= 0.0f) return mDeltaCache;
    const float x = getRawDelta() / (1.0f / static_cast<float>(mBaseFps)) * mSpeed.mCurrent;
    // Four decimals, so that frames of nearly equal length give equal deltas.
    mDeltaCache = static_cast<float>(static_cast<int>(x * 10000.0f + 0.5f)) * 0.0001f;
    return mDeltaCache;
}

void sTimer::frameBegin(float timeScale) {
    mSpeed.setValue(timeScale);
    const float d = getDeltaTime();
    mSpeed.update(timeScale != 0.0f ? d / timeScale : 0.0f);
    ++mFrameCount;
    mPrevTotalTime = mTotalTime;
    mTotalTime += d;
}

void sTimer::frameEnd(const std::function<bool()>& quitRequested) {
    const auto quitting = [&quitRequested] { return quitRequested && quitRequested(); };

    mRawDeltaCache = -1.0f;
    mDeltaCache = -1.0f;

    int64_t now = mClock.counter();
    if (!mbVsync && mWaitMode != 2 && !quitting()) {
        // Whole-millisecond sleeps while at least 2 ms remain, then a spin, so the next frame starts
        // close to its deadline without trusting the sleep to wake on time.
        do {
            now = mClock.counter();
            if (now >= mDeadline) break;
            const double remainingMs = ticksToSeconds(mDeadline - now) * 1000.0;
            if (remainingMs >= 2.0) mClock.sleepMs(static_cast<uint32_t>(static_cast<int>(remainingMs) - 1));
        } while (!quitting());
    }

    // Measured from the end of the wait, so a late frame does not shorten the next one.
    mWaitEnd = now;
    mPrevDeadline = mDeadline;
    const double period = static_cast<double>(mClock.frequency()) / static_cast<double>(pacingFps());
    mDeadline = static_cast<int64_t>(static_cast<double>(now) + period);
}

void sTimer::present(bool presentedWithVsync) {
    mFrameWorkTime = ticksToSeconds(mClock.counter() - mWaitEnd);
    mbVsync = presentedWithVsync ? 1 : 0;
}

}  // namespace Vx
