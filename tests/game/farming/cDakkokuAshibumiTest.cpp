/*
 * Drives the treadle thresher frame by frame and checks the numbers it leaves behind. `update`
 * reads the heroine's work input, moves the drum angle and pedal phase by the current speed, and
 * then changes the speed; progress and the volume of the loop sound are derived from that speed.
 * `animate` turns the stored phase and angle into frames of her treading, its layer, the rice and
 * the machine's drum, and starts the footsteps. The tests set the machine's fields directly, so
 * `animate` can be checked without running `update`.
 */
#include "farming/cDakkokuAshibumi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "HarvestFixture.h"
#include "audio/cAudioChannel.h"
#include "audio/iAudioField.h"
#include "audio/sAudio.h"
#include "model/CharacterPreset.h"
#include "model/cAnimation.h"
#include "model/cModel.h"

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
    // Key 0 means that the machine started no sound, so it is not looked up. The result can also
    // be null when the engine no longer knows the key.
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
        // At a delta time of 1 the first case needs 0.2 / 0.01 = 20 frames up and 0.2 / 0.02 = 10
        // down. The quotient is rounded because a float result can fall just under the whole
        // number, and a plain cast would then lose a frame.
        const int upFrames = static_cast<int>(std::lround(c.mMaximum / (c.mAcceleration * t)));
        const int downFrames = static_cast<int>(std::lround(c.mMaximum / (c.mDeceleration * t)));
        const auto up = tread(machine, 1, upFrames + 5);
        EXPECT_LT(up[upFrames - 2], c.mMaximum) << c.mMaximum;
        EXPECT_NEAR(up[upFrames - 1], c.mMaximum, 1e-5f) << "maximum / acceleration frames";
        EXPECT_FLOAT_EQ(up.back(), c.mMaximum) << "and no further";
        // Input 2 neither raises nor lowers the speed, so the values are compared exactly. The run
        // down after it thus still starts from the maximum, which `downFrames` relies on.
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
    // At speed 1 and a game delta of 2 an update adds 2 radians. The drum goes from 2 pi - 1 to 2
    // pi + 1, which wraps to 1; the pedal goes from 4 pi - 3 to 4 pi - 1 and wraps to 1 only with
    // the second update. The speed stays at 1 in between, because that is the maximum and she
    // still treads.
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
    // The rate is (speed - minimum) / (maximum - minimum), held between 0 and 1, and a frame adds
    // delta x rate / frames per unit. Half way: (0.3 - 0.1) / (0.5 - 0.1) = 0.5, then 2 x 0.5 /
    // 100 = 0.01. The last three rows have unusable divisors: an empty speed range gives rate 0,
    // and zero or NaN frames per unit add nothing although the rate is 1.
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
    // At a delta time of 1, one frame of acceleration 0.1 against a maximum of 0.4 gives a quarter
    // of the volume. The ten frames that follow would pass the maximum and are capped at it, which
    // gives the full volume.
    const float quarter = channel->calcVolume();
    tread(*machine, 1, 10);
    const float full = channel->calcVolume();
    ASSERT_GT(full, 0.0f);
    EXPECT_NEAR(quarter / full, 0.25f, 1e-5f);
    // Input 2 does not slow the drum, so it is the zero maximum that silences the loop here; the
    // volume has to be 0 and not the result of a division by zero.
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

// Her treading animation, its parts layer, the rice on her and the machine's drum follow the
// pedal and the drum; footsteps sound where her foot stands.
class DakkokuAshibumiAnimationTest : public DakkokuAshibumiTest {
protected:
    static constexpr int32_t kRollKey = 7;
    static constexpr int32_t kIneSetKey = 8;

    // Builds what `animate` looks for: the two animation names hashed to their keys, the main
    // animation and parts layer 0 playing under those keys, and rice attached with the kind the
    // machine seeks. Where the id or the kind does not match, the frames of that part are left
    // alone, which a later test uses.
    void SetUp() override {
        DakkokuAshibumiTest::SetUp();
        setAnimationFrame(0.0f);
        Vx::cModel& model = *mHeroine.mModel;
        model.mpAnimationNames = std::make_unique<std::unordered_map<uint32_t, int32_t>>();
        (*model.mpAnimationNames)[Vx::hashString(cDakkokuAshibumi::kRollAnimation)] = kRollKey;
        (*model.mpAnimationNames)[Vx::hashString(cDakkokuAshibumi::kIneSetAnimation)] = kIneSetKey;
        model.getAnimation()->mId = kRollKey;
        model.addPartsAnimation()->getCurrent().mId = kIneSetKey;
        mRice = makeModel();
        mMachine = makeModel();
        mHeroine.mAttached.push_back({cDakkokuAshibumi::kRiceAttachKind, 0, mRice});
    }
    static std::shared_ptr<Vx::cModel> makeModel() {
        const std::vector<uint8_t> image = tools::writeModel(tools::characterModel());
        auto model = std::make_shared<Vx::cModel>(
            std::make_shared<Zarnik::CModelData>(image.data(), image.size()), nullptr);
        model->createAnimation();
        return model;
    }
    Vx::cAnimation& roll() { return *mHeroine.mModel->getAnimation(); }
    Vx::cAnimation& ineSet() { return mHeroine.mModel->getPartsAnimation(0)->getCurrent(); }
    // The footsteps playing now, with where each was placed.
    std::vector<std::pair<uint16_t, Vx::Vec3>> steps() const {
        std::vector<std::pair<uint16_t, Vx::Vec3>> out;
        for (const Vx::cAudioChannel* channel : mSounds->engine->getChannels()) {
            const uint16_t id = channel->getSoundId();
            if ((id == cDakkokuAshibumi::kStepSound || id == cDakkokuAshibumi::kToeSound) &&
                channel->getEmitter())
                out.emplace_back(id, channel->getEmitter()->mAttachment.getPosition());
        }
        return out;
    }

    std::shared_ptr<Vx::cModel> mRice;
    std::shared_ptr<Vx::cModel> mMachine;
};

TEST_F(DakkokuAshibumiAnimationTest, FramesFollowPhaseAndAngleAndFootstepsMarkTheStrokes) {
    const float rollRate = cDakkokuAshibumi::kRollFramesPerRadian;
    // A footstep sounds when the Roll frame passes 0, 30, 60 or 90: 1311 at 0 and 60, 1312 at 30
    // and 90. Going from 29 to 31 passes 30 and gives 1312. A jump back from 118.5 to 0.5 is the
    // wrap and counts as passing 0, while resting at 0 is silent. Phases are written as frame /
    // rate so that the rows can be read in frames.
    const struct {
        const char* mName;
        float mPrevFrame;  // the Roll frame before
        float mPhase;
        float mAngle;
        std::vector<uint16_t> mSteps;
    } cases[] = {
        {"from rest to the first frame", 0.0f, 0.0f, 0.0f, {}},
        {"across 0 from below", -1.0f, 0.05f, 0.1f, {1311}},
        {"across 30", 29.0f, 31.0f / rollRate, 3.0f, {1312}},
        {"across 60", 59.5f, 60.5f / rollRate, 6.0f, {1311}},
        {"across 90", 89.0f, 92.0f / rollRate, 1.0f, {1312}},
        {"between strokes", 40.0f, 45.0f / rollRate, 2.0f, {}},
        {"the wrap", 118.5f, 0.5f / rollRate, 6.28f, {1311}},
        {"the end of the cycle", 100.0f, 4.0f * kPi - 0.001f, 2.0f * kPi - 0.001f, {}},
    };
    for (const auto& c : cases) {
        // A fresh engine keeps footsteps of earlier rows out of the count. The old one is
        // destroyed first, because the assignment alone would build the new one while the old
        // still lives.
        mSounds.reset();
        mSounds = std::make_unique<PlayedSounds>(1320);
        cDakkokuAshibumi machine;
        machine.mSpeed = 0.1f;
        machine.mPedalPhase = c.mPhase;
        machine.mDrumAngle = c.mAngle;
        roll().mFrame = c.mPrevFrame;
        ineSet().mFrame = 40.0f;
        mRice->getAnimation()->mFrame = 35.0f;
        machine.animate(&mHeroine, mMachine.get());

        const float frame = c.mPhase * rollRate;
        EXPECT_FLOAT_EQ(roll().mFrame, frame) << c.mName;
        EXPECT_GE(roll().mFrame, 0.0f);
        EXPECT_LT(roll().mFrame, 119.0f);
        EXPECT_FLOAT_EQ(mMachine->getAnimation()->mFrame, c.mAngle * cDakkokuAshibumi::kDrumFramesPerRadian);
        EXPECT_LT(mMachine->getAnimation()->mFrame, 59.0f);
        // The layer and the rice run at fixed offsets from Roll: at Roll frame 31 they stand at 62
        // and 61.
        EXPECT_FLOAT_EQ(ineSet().mFrame, frame + 31.0f) << c.mName;
        EXPECT_FLOAT_EQ(mRice->getAnimation()->mFrame, frame + 30.0f) << c.mName;

        const auto played = steps();
        ASSERT_EQ(played.size(), c.mSteps.size()) << c.mName;
        const Vx::Vec3 foot = mHeroine.getJointMatrix("L_Foot").getTranslation();
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(played[i].first, c.mSteps[i]) << c.mName;
            EXPECT_EQ(played[i].second, foot) << c.mName;
        }
        for (const Vx::cAudioChannel* channel : mSounds->engine->getChannels()) {
            if (channel->getSoundId() == cDakkokuAshibumi::kStepSound) {
                EXPECT_EQ(channel->getEmitter()->mFullVolumeDistance, 500.0f);
            }
        }
    }
}

TEST_F(DakkokuAshibumiAnimationTest, EarlyLayerAndRiceFramesAndOtherAnimationsAreLeftAlone) {
    cDakkokuAshibumi machine;
    machine.mPedalPhase = 2.0f;
    roll().mFrame = 5.0f;
    // This value and the rice's lie 0.1 under the frame where following begins, whereas Roll has
    // no such threshold here and takes its frame from the phase at once.
    ineSet().mFrame = 30.9f;
    mRice->getAnimation()->mFrame = 29.9f;
    machine.animate(&mHeroine, nullptr);
    EXPECT_FLOAT_EQ(ineSet().mFrame, 30.9f) << "IneSet below 31";
    EXPECT_FLOAT_EQ(mRice->getAnimation()->mFrame, 29.9f) << "rice below 30";
    EXPECT_FLOAT_EQ(roll().mFrame, 2.0f * cDakkokuAshibumi::kRollFramesPerRadian);

    // Another main or layer animation: her frames stay; the rice of another kind too.
    roll().mId = 3;
    roll().mFrame = 12.0f;
    ineSet().mId = 3;
    // This frame and the rice's are above their thresholds this time, so only the foreign
    // animation ids and the other attachment kind can keep them in place.
    ineSet().mFrame = 50.0f;
    mHeroine.mAttached.front().mKind = 15;
    mRice->getAnimation()->mFrame = 40.0f;
    machine.animate(&mHeroine, nullptr);
    EXPECT_FLOAT_EQ(roll().mFrame, 12.0f);
    EXPECT_FLOAT_EQ(ineSet().mFrame, 50.0f);
    EXPECT_FLOAT_EQ(mRice->getAnimation()->mFrame, 40.0f);
    EXPECT_TRUE(steps().empty());
}

TEST_F(DakkokuAshibumiAnimationTest, HerTreadingEasesToAStandOverSixtyFramesWhenTheDrumStops) {
    cDakkokuAshibumi machine;
    machine.mSpeed = 0.2f;
    machine.animate(&mHeroine, nullptr);
    EXPECT_FLOAT_EQ(roll().mSpeed.mCurrent, 0.01f) << "turning: full playback";

    machine.mSpeed = 0.0f;
    const float t = mHeroine.getDeltaTime();
    ASSERT_GT(t, 0.0f);
    // Sixty units of her time turned into calls: 60 calls at a delta time of 1, 30 at 2. Rounding
    // up and the three spare calls make sure that the ease has run out.
    const int frames = static_cast<int>(std::ceil(60.0f / t));
    std::vector<float> speeds;
    for (int i = 0; i < frames + 3; ++i) {
        machine.animate(&mHeroine, nullptr);
        speeds.push_back(roll().mSpeed.mCurrent);
    }
    EXPECT_FLOAT_EQ(speeds.front(), 0.01f) << "the ease starts from where it was";
    for (size_t i = 1; i < speeds.size(); ++i) EXPECT_LE(speeds[i], speeds[i - 1]) << i;
    EXPECT_GT(speeds[frames / 2], 0.0f);
    EXPECT_NEAR(speeds.back(), 0.0f, 1e-6f) << "at a stand after 60 frames";

    // Turning again eases back.
    machine.mSpeed = 0.2f;
    for (int i = 0; i < frames + 3; ++i) machine.animate(&mHeroine, nullptr);
    EXPECT_NEAR(roll().mSpeed.mCurrent, 0.01f, 1e-6f);
}

}  // namespace
}  // namespace yoha::test
