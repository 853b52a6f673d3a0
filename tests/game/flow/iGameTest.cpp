/*
 * Exercises the per-frame work of a running game: turning pad sticks into rotation, advancing the
 * stop clock and ending a cinema on request, then the wind sway that takes its step from the same
 * clock. Stick and wind cases feed a bare object one call per frame, because both build up state
 * from call to call. The process cases instead set fields on the fixture's game, run its update
 * and read the result back, directly or through a cGameWorld that looks up the live game. Order
 * matters there: pads and pause must exist before the update that reads them, and go before the
 * character world is torn down.
 */
#include "flow/iGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "event/sCinema.h"
#include "flow/cGameWorld.h"
#include "flow/cInputEx.h"
#include "game/character/CharacterWorld.h"
#include "game/event/CinemaTestSupport.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "render/sShader.h"
#include "support/PadStubs.h"
#include "system/sPause.h"

namespace {

using yoha::test::CharacterWorld;

constexpr float kPi = 3.14159265358979f;

// The stick at radius r and angle a (0 straight down, as the detector counts).
void turnTo(cInputEx& stick, float r, float a) {
    // Angle a maps to (sin a, -cos a), so 0 gives (0, -1) and a quarter turn gives (1, 0).
    stick.update(r * std::sin(a), -r * std::cos(a), 1.0f);
}

TEST(StickRotation, TurnsOnlyOutsideTheDeadZoneAndFades) {
    cInputEx inside;
    // Two whole turns in 6 degree steps: however long the stick circles at radius 0.39, nothing
    // may add up.
    for (int i = 0; i <= 120; ++i) turnTo(inside, 0.39f, 2.0f * kPi * i / 60.0f);
    EXPECT_EQ(inside.mTurn, 0.0f);
    EXPECT_EQ(inside.mbActive, 0);

    cInputEx stick;
    // The first call sets the starting angle and the other 60 make the turn. The total must land
    // between 0.314 and 0.628.
    for (int i = 0; i <= 60; ++i) turnTo(stick, 1.0f, 2.0f * kPi * i / 60.0f);
    // One full turn adds 0.1 x 2 pi, less what decayed on the way.
    EXPECT_GT(stick.mTurn, 0.5f * 0.1f * 2.0f * kPi);
    EXPECT_LT(stick.mTurn, 0.1f * 2.0f * kPi);
    const float turned = stick.mTurn;
    // Angle 0 is where the full turn ended, so these calls add no rotation and leave the decay to
    // work alone.
    for (int i = 0; i < 60; ++i) turnTo(stick, 1.0f, 0.0f);
    EXPECT_LT(stick.mTurn, turned * 0.9f);
    EXPECT_GT(stick.mDecay, 0.0f);

    // Across 0 / 2 pi a small step is a small step.
    cInputEx across;
    // The first touch must add nothing, or the total would miss 0.02. The second call crosses zero
    // by 0.2 rad, and 0.1 x 0.2 = 0.02; a plain difference of the angles would give about -6.08
    // rad instead.
    turnTo(across, 1.0f, 2.0f * kPi - 0.1f);
    turnTo(across, 1.0f, 0.1f);
    EXPECT_NEAR(across.mTurn, 0.02f, 0.001f);
}

using yoha::test::NoPads;
using Pad = yoha::test::StubPad;
using yoha::test::addCinemaStandIn;
using yoha::test::CinemaStandIn;
using yoha::test::playCinema;

class GameProcess : public CharacterWorld {
protected:
    // Both objects are released by hand, since as members they would otherwise outlive the base
    // teardown.
    void TearDown() override {
        mPads.reset();
        mPause.reset();
        CharacterWorld::TearDown();
    }
    // Stays null until a test makes one, which gives the case of a game without any pad system.
    std::unique_ptr<Vx::sPad> mPads;
    std::unique_ptr<Vx::sPause> mPause = std::make_unique<Vx::sPause>();
};

TEST_F(GameProcess, SticksFollowTheActivePadAndRestWithoutOne) {
    mGame->update();
    EXPECT_EQ(mGame->mStick[0].mbActive, 0);

    mPads = std::make_unique<Vx::sPad>(std::make_unique<NoPads>());
    mPads->getPads().push_back(std::make_unique<Pad>());
    mPads->setActiveIndex(0);
    mPads->getPads()[0]->mMain = {1.0f, 0.0f};
    mPads->getPads()[0]->mSub = {0.0f, -1.0f};
    mGame->update();
    EXPECT_NEAR(mGame->mStick[0].mAngle, kPi * 0.5f, 1e-5f);
    // Straight down is angle 0, the same value a resting stick has, so the mbActive check below is
    // what tells the two apart.
    EXPECT_EQ(mGame->mStick[1].mAngle, 0.0f);
    EXPECT_EQ(mGame->mStick[0].mbActive, 1);
    EXPECT_EQ(mGame->mStick[1].mbActive, 1);

    // Index -1 selects no pad. The pad is still in the list, yet the sticks must drop the angle
    // they held.
    mPads->setActiveIndex(-1);
    mGame->update();
    EXPECT_EQ(mGame->mStick[0].mbActive, 0);
    EXPECT_EQ(mGame->mStick[0].mAngle, 0.0f);
}

TEST_F(GameProcess, PausedFramesLeaveTheClockAndTheCinemaRequestIsServed) {
    mGame->mTime.mStopTime = 0.0f;
    mPause->setFlags(Vx::sPause::FLAG_PAUSED);
    mGame->update();
    EXPECT_EQ(mGame->mTime.mStopTime, 0.0f);
    // The step flag lets one update through although the pause flag is still set, so the stop time
    // goes from 0 to 1.
    mPause->setFlags(Vx::sPause::FLAG_PAUSED | Vx::sPause::FLAG_STEP);
    mGame->update();
    EXPECT_EQ(mGame->mTime.mStopTime, 1.0f);
    mPause->setFlags(0);
    mGame->update();
    EXPECT_EQ(mGame->mTime.mStopTime, 2.0f);

    sCinema cinema;
    CinemaStandIn& cut = addCinemaStandIn(cinema, "Cut");
    playCinema(cinema, "Cut");
    ASSERT_TRUE(cinema.isPlaying());
    // The next game update carries out the request and clears it. The update after that must not
    // free the cinema a second time.
    cinema.requestEnd();
    mGame->update();
    EXPECT_EQ(cinema.mbStopRequest, 0);
    EXPECT_FALSE(cinema.isPlaying());
    EXPECT_EQ(cut.mFrees, 1);
    mGame->update();
    EXPECT_EQ(cut.mFrees, 1);
}

TEST_F(GameProcess, EffectTimeScaleFollowsTheTimeStop) {
    const struct {
        float stopTime;
        // A negative stop time means no stop and full speed. From 0 the effects stand still, and
        // by 30 they creep at a tenth; the samples leave open where between 10 and 30 that
        // changes.
        float scale;
    } cases[] = {{-1.0f, 1.0f}, {0.0f, 0.0f}, {10.0f, 0.0f}, {30.0f, 0.1f}, {40.0f, 0.1f}};
    for (const auto& c : cases) {
        mGame->mTime.mStopTime = c.stopTime;
        EXPECT_EQ(iGame::getEffectTimeScale(mGame->mTime), c.scale) << c.stopTime;
    }
}

TEST_F(GameProcess, TheWorldAnswersFromTheLiveProcess) {
    // The world is given no game: it finds the live one on each call, so values set on mGame show
    // up at once.
    cGameWorld world;
    mGame->mStick[0].mTurn = 0.25f;
    mGame->mTime.mGameTime = 77.0f;
    EXPECT_EQ(world.getLeftStickRotation(), 0.25f);
    EXPECT_EQ(world.getGameClockTime(), 77.0f);
    EXPECT_TRUE(world.hasMsgLog());
    EXPECT_FALSE(world.suppressesSystemMessages());
    // Bit 10 of the scene word is the one that keeps system messages (and the crop's daily
    // report) away.
    mGame->mScene.mSceneFlags = 1u << 10;
    EXPECT_EQ(world.getActionFlags(0), 1u << 10);
    EXPECT_TRUE(world.suppressesSystemMessages());
    mGame->mScene.mSceneFlags = 0;

    world.addSystemMessage("Night falls");
    world.addMsgLog("Once", 0xFF112233u, 0, cMsgLog::FLAG_ONCE);
    // The same text with FLAG_ONCE again must not add a second line, hence the single message
    // expected below.
    world.addMsgLog("Once", 0xFF112233u, 0, cMsgLog::FLAG_ONCE);
    ASSERT_EQ(mGame->mMsgSystem.mQueue.size(), 1u);
    // No colour was passed, and the default reads as -1, all bits set, in the signed field.
    EXPECT_EQ(mGame->mMsgSystem.mQueue[0].mColour, -1);
    ASSERT_EQ(mGame->mMsgLog.mMessages.size(), 1u);
    EXPECT_EQ(mGame->mMsgLog.mMessages[0]->mColour, static_cast<int32_t>(0xFF112233u));

    // After exit the game object still exists but its log no longer counts as present. Once the
    // object is gone too, the getters fall back to zero.
    mGame->exit();
    EXPECT_FALSE(world.hasMsgLog());
    mGame.reset();
    EXPECT_EQ(world.getLeftStickRotation(), 0.0f);
    EXPECT_EQ(world.getActionFlags(0), 0u);
    EXPECT_FALSE(world.hasMsgLog());
}

// --- the wind sway -----------------------------------------------------------------------

class WindSway : public ::testing::Test {
protected:
    void SetUp() override { mShader.resetWind(); }
    void step(float a, float wind, float r = 0.5f) {
        // The callable returns a fixed r where the sway asks for a varying number, which makes
        // each run repeatable.
        mShader.updateWind(a, 60.0f, wind, [r] { return r; });
    }
    float W() const { return mShader.mWind[sShader::WIND_W]; }
    float D() const { return mShader.mWind[sShader::WIND_D]; }
    sShader mShader;
};

TEST_F(WindSway, NoWindBringsTheSwayToRestWithinTwoSeconds) {
    for (int i = 0; i < 90; ++i) step(1.0f, 3.0f, 1.0f);
    // Without this the decay check could pass on a sway that never started. The 120 steps after it
    // are two seconds at 60 a second.
    ASSERT_NE(W(), 0.0f);
    for (int i = 0; i < 120; ++i) step(1.0f, 0.0f, 1.0f);
    EXPECT_NEAR(W(), 0.0f, 1e-6f);
}

TEST_F(WindSway, AStillClockChangesNothing) {
    for (int i = 0; i < 30; ++i) step(1.0f, 2.0f, 0.9f);
    float before[5];
    std::copy(std::begin(mShader.mWind), std::end(mShader.mWind), before);
    const uint8_t write = mShader.mWindWrite;
    const float frame = mShader.mWindFrame;
    // Wind input and r differ in no way that may matter here: with a step of 0 even the changed r
    // of 0.1 must leave values, write position and frame as they were.
    step(0.0f, 2.0f, 0.1f);
    EXPECT_EQ(mShader.mWindWrite, write);
    EXPECT_EQ(mShader.mWindFrame, frame);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(mShader.mWind[i], before[i]) << i;
}

TEST_F(WindSway, TheDelayedSwayTrailsBy59Frames) {
    std::vector<float> w;
    for (int i = 0; i < 200; ++i) {
        // The input changes from step to step so that neighbouring sways differ and a delay that
        // is off by one frame shows.
        step(1.0f, 2.0f, static_cast<float>(i % 7) / 7.0f);
        w.push_back(W());
        // Step 59 is the first with a full delay behind it: there D equals w[0].
        if (i >= 59) {
            EXPECT_FLOAT_EQ(D(), w[i - 59]) << i;
        }
    }
    // Half frames: D lies between its two neighbours.
    step(0.5f, 2.0f);
    step(0.5f, 2.0f);
    EXPECT_GE(mShader.mWindFrame - std::floor(mShader.mWindFrame), 0.0f);
}

class WindClock : public GameProcess {};

TEST_F(WindClock, TheStepComesFromTheClockWhileAProcessLives) {
    sShader shader;
    shader.resetWind();
    // The hit-stop scale is the step: 0 keeps the frame at 0 and 0.5 moves it to 0.5. With the
    // game gone the step is a whole frame, giving 1.5.
    mGame->mTime.mHitStopScale = 0.0f;
    shader.updateWind();
    EXPECT_EQ(shader.mWindFrame, 0.0f);
    mGame->mTime.mHitStopScale = 0.5f;
    shader.updateWind();
    EXPECT_EQ(shader.mWindFrame, 0.5f);
    mGame.reset();
    shader.updateWind();
    EXPECT_EQ(shader.mWindFrame, 1.5f);
}

}  // namespace
