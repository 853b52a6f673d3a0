#include "farming/cDakkokuAshibumi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "HarvestFixture.h"
#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"

namespace yoha::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The treadle thresher with the heroine (threshing) as player, on the null audio output.
class DakkokuAshibumiTest : public HarvestFixture {
protected:
    void SetUp() override {
        HarvestFixture::SetUp();
        mHeroine.mAct = 7;
    }
    static void setParameters(cDakkokuAshibumi& machine, float acceleration, float deceleration,
                              float maximum, float framesPerUnit, float minimum) {
        machine.mAcceleration = acceleration;
        machine.mDeceleration = deceleration;
        machine.mMaxSpeed = maximum;
        machine.mFramesPerUnit = framesPerUnit;
        machine.mMinSpeed = minimum;
    }
    // Frames with her work input; returns the speed after each.
    std::vector<float> tread(cDakkokuAshibumi& machine, uint8_t input, int frames) {
        mHeroine.mWorkInput = input;
        std::vector<float> speeds;
        for (int i = 0; i < frames; ++i) {
            machine.update(&mHeroine, nullptr);
            speeds.push_back(machine.mSpeed);
        }
        return speeds;
    }
    Vx::cAudioChannel* loop(const cDakkokuAshibumi& machine) {
        return machine.getLoopKey() ? mSounds->engine->findChannel(machine.getLoopKey()) : nullptr;
    }
};

TEST_F(DakkokuAshibumiTest, TheDrumSpeedsUpWhileSheTreadsAndRunsDownWhileNot) {
    // Her delta time (the timer's frame time through her speed) paces the speed.
    const float t = mHeroine.getDeltaTime();
    ASSERT_GT(t, 0.0f);
    const struct {
        float mAcceleration;
        float mDeceleration;
        float mMaximum;
    } cases[] = {{0.01f, 0.02f, 0.2f}, {0.05f, 0.01f, 0.5f}, {0.004f, 0.008f, 0.1f}};
    for (const auto& c : cases) {
        cDakkokuAshibumi machine;
        setParameters(machine, c.mAcceleration, c.mDeceleration, c.mMaximum, 60.0f, 0.0f);
        const int upFrames = static_cast<int>(std::lround(c.mMaximum / (c.mAcceleration * t)));
        const int downFrames = static_cast<int>(std::lround(c.mMaximum / (c.mDeceleration * t)));
        const auto up = tread(machine, 1, upFrames + 5);
        EXPECT_LT(up[upFrames - 2], c.mMaximum) << c.mMaximum;
        EXPECT_NEAR(up[upFrames - 1], c.mMaximum, 1e-5f) << "maximum / acceleration frames";
        EXPECT_FLOAT_EQ(up.back(), c.mMaximum) << "and no further";
        EXPECT_EQ(tread(machine, 2, 3).back(), up.back()) << "pouring leaves it";
        const auto down = tread(machine, 0, downFrames + 5);
        EXPECT_GT(down[downFrames - 2], 0.0f);
        EXPECT_NEAR(down[downFrames - 1], 0.0f, 1e-5f) << "maximum / deceleration frames";
        EXPECT_EQ(down.back(), 0.0f) << "never below";
    }
    // No heroine: the speed stays.
    cDakkokuAshibumi machine;
    machine.mSpeed = 0.1f;
    machine.mDeceleration = 1.0f;
    machine.update(nullptr, nullptr);
    EXPECT_FLOAT_EQ(machine.mSpeed, 0.1f);
}

TEST_F(DakkokuAshibumiTest, DrumAndPedalTurnByTheClockAtLastFramesSpeed) {
    cDakkokuAshibumi machine;
    setParameters(machine, 0.5f, 0.5f, 1.0f, 60.0f, 0.0f);
    mWorld.mGameDelta = 2.0f;
    machine.mSpeed = 0.5f;
    mHeroine.mWorkInput = 1;
    machine.update(&mHeroine, nullptr);
    EXPECT_FLOAT_EQ(machine.mDrumAngle, 1.0f) << "2 x 0.5, before the speed rose";
    EXPECT_FLOAT_EQ(machine.mPedalPhase, 1.0f);
    EXPECT_FLOAT_EQ(machine.mSpeed, std::min(1.0f, 0.5f + 0.5f * mHeroine.getDeltaTime()));
    machine.mSpeed = 1.0f;
    // The drum wraps at 2 pi, the pedal at 4 pi.
    machine.mDrumAngle = 2.0f * kPi - 1.0f;
    machine.mPedalPhase = 4.0f * kPi - 3.0f;
    machine.update(&mHeroine, nullptr);
    EXPECT_NEAR(machine.mDrumAngle, 1.0f, 1e-5f);
    EXPECT_NEAR(machine.mPedalPhase, 4.0f * kPi - 1.0f, 1e-5f);
    machine.update(&mHeroine, nullptr);
    EXPECT_NEAR(machine.mPedalPhase, 1.0f, 1e-4f);
}

TEST_F(DakkokuAshibumiTest, ProgressGrowsWithTheSpeedAboveTheMinimum) {
    const struct {
        const char* mName;
        float mMinimum;
        float mMaximum;
        float mFramesPerUnit;
        float mSpeed;
        float mRate;
        float mAdded;  // with a frame time of 2
    } cases[] = {
        {"at rest", 0.1f, 0.5f, 100.0f, 0.0f, 0.0f, 0.0f},
        {"at the minimum", 0.1f, 0.5f, 100.0f, 0.1f, 0.0f, 0.0f},
        {"half way", 0.1f, 0.5f, 100.0f, 0.3f, 0.5f, 0.01f},
        {"at the maximum", 0.1f, 0.5f, 100.0f, 0.5f, 1.0f, 0.02f},
        {"past the maximum", 0.1f, 0.5f, 100.0f, 0.9f, 1.0f, 0.02f},
        {"maximum = minimum", 0.3f, 0.3f, 100.0f, 0.5f, 0.0f, 0.0f},
        {"no frames per unit", 0.1f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f},
        {"frames per unit no number", 0.1f, 0.5f, std::nanf(""), 0.5f, 1.0f, 0.0f},
    };
    mWorld.mGameDelta = 2.0f;
    for (const auto& c : cases) {
        cDakkokuAshibumi machine;
        setParameters(machine, 0.0f, 0.0f, c.mMaximum, c.mFramesPerUnit, c.mMinimum);
        machine.mSpeed = c.mSpeed;
        EXPECT_FLOAT_EQ(machine.getSpeedRate(), c.mRate) << c.mName;
        EXPECT_FLOAT_EQ(machine.addProgress(0.25f), 0.25f + c.mAdded) << c.mName;
        EXPECT_FLOAT_EQ(machine.mProgress, 0.25f + c.mAdded) << c.mName;
    }
}

TEST_F(DakkokuAshibumiTest, TheLoopSoundFollowsTheSpeedAndEndsWithTheMachine) {
    auto machine = std::make_unique<cDakkokuAshibumi>();
    Vx::cAudioChannel* channel = loop(*machine);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getSoundId(), cDakkokuAshibumi::kLoopSound);
    EXPECT_NE(channel->getEmitter(), nullptr) << "placed at her joint";
    setParameters(*machine, 0.1f, 0.1f, 0.4f, 60.0f, 0.0f);
    // calcVolume carries the category's volume too: the ratios tell the channel's own.
    tread(*machine, 1, 1);
    const float quarter = channel->calcVolume();
    tread(*machine, 1, 10);
    const float full = channel->calcVolume();
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(quarter / full, 0.25f, 1e-5f);
    machine->mMaxSpeed = 0.0f;
    tread(*machine, 2, 1);
    EXPECT_FLOAT_EQ(channel->calcVolume(), 0.0f) << "no maximum";
    const int32_t key = machine->getLoopKey();
    machine.reset();
    const Vx::cAudioChannel* after = mSounds->engine->findChannel(key);
    EXPECT_TRUE(!after || !after->isLiveChannel());

    // No player, no sound.
    mCharacters->getTeam(0).remove(&mHeroine);
    mCharacters->getTeam(0).remove(&mPlayer);
    cDakkokuAshibumi silent;
    EXPECT_EQ(silent.getLoopKey(), 0);
}

}  // namespace
}  // namespace yoha::test
