/*
 * Tests animation playback on small models built in memory, from the player's own state up to the
 * finished joint matrices. The fixture loads three linear animations with distinct value ranges,
 * so a joint's translation tells which animation and frame produced it. A play request sets up a
 * player; a model update then advances its frame, uses up blend time and writes the pose. Later
 * tests add the captured pose, part slots laid over the main animation, hooks between them and
 * root motion, and the last one compares the result with the device layer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "device/Animation.h"
#include "framework/model/ModelInstanceSupport.h"
#include "model/cAnimation.h"
#include "model/cModel.h"

namespace {

using Vx::cAnimation;
using Play = Vx::cAnimation::PLAY_PARAM_T;

constexpr int32_t kWalk = 1;  // 30 frames at 60 fps, loop start 10: Arm:t = frame
constexpr int32_t kRun = 2;   // 30 frames at 30 fps (60 player frames): Arm:t = 100 + frame
constexpr int32_t kWave = 3;  // 30 frames at 60 fps: Y:t = 200 + frame

// The defaults give a looping play at normal speed from frame 0 without a blend. The keep-if-same
// and fixed-frame flags are left as the struct sets them, so a test that needs one sets it on the
// returned copy.
Play request(int32_t id, float speed = 1.0f, uint8_t loop = 1, float blend = 0.0f, float start = 0.0f) {
    Play p;
    p.mId = id;
    p.mSpeed = speed;
    p.mbLoop = loop;
    p.mBlend = blend;
    p.mStartFrame = start;
    return p;
}

class AnimationPlayback : public yoha::test::ModelInstanceFixture {
protected:
    void SetUp() override {
        // The base fixture goes first because loadAnimation writes and reads through its file
        // manager.
        ModelInstanceFixture::SetUp();
        mWalk = loadAnimation("Anm/Walk.zkanm", ramp("Arm:t", 30, 60.0f, 0.0f, 30.0f, 10));
        // The values rise by 2 per key, and one key at 30 fps lasts 2 player frames, so the value
        // still grows by 1 per player frame: frame 1 gives 101.
        mRun = loadAnimation("Anm/Run.zkanm", ramp("Arm:t", 30, 30.0f, 100.0f, 160.0f));
        mWave = loadAnimation("Anm/Wave.zkanm", ramp("Y:t", 30, 60.0f, 200.0f, 230.0f));
        ASSERT_NE(mWalk, nullptr);
        ASSERT_NE(mRun, nullptr);
        ASSERT_NE(mWave, nullptr);
    }
    // Builds a fresh model with the three animations registered under their ids. The loaded file
    // contents are shared between models, while players and poses belong to the one returned.
    std::shared_ptr<Vx::cModel> animatedModel() {
        auto model = makeModel(skeleton());
        EXPECT_TRUE(model->addAnimationData(kWalk, mWalk));
        EXPECT_TRUE(model->addAnimationData(kRun, mRun));
        EXPECT_TRUE(model->addAnimationData(kWave, mWave));
        return model;
    }
    Vx::cFileContents* mWalk = nullptr;
    Vx::cFileContents* mRun = nullptr;
    Vx::cFileContents* mWave = nullptr;
};

TEST_F(AnimationPlayback, PlayerRules) {
    // run drives a new player and may check values on the way; check then looks at the state it
    // leaves.
    struct Case {
        const char* name;
        std::function<void(cAnimation&)> run;
        std::function<void(const cAnimation&)> check;
    };
    const std::vector<Case> cases = {
        {"an unregistered id changes nothing",
         [](cAnimation& a) {
             a.play(request(kWalk, 1.0f, 1, 0.0f, 5.0f));
             EXPECT_FALSE(a.play(request(99)));
         },
         [](const cAnimation& a) {
             EXPECT_EQ(a.mId, kWalk);
             // Still -1: the refused play must not push the walk into the previous id either.
             EXPECT_EQ(a.mPrevId, -1);
             EXPECT_FLOAT_EQ(a.mFrame, 5.0f);
         }},
        {"keep if same keeps the frame, otherwise the play restarts at the start frame",
         [](cAnimation& a) {
             a.play(request(kWalk));
             a.update(3.0f);
             Play keep = request(kWalk);
             keep.mbKeepIfSame = 1;
             EXPECT_TRUE(a.play(keep));
             EXPECT_FLOAT_EQ(a.mFrame, 3.0f);
             EXPECT_EQ(a.mPrevId, -1);
             EXPECT_TRUE(a.play(request(kWalk, 1.0f, 1, 0.0f, 2.0f)));
         },
         [](const cAnimation& a) {
             EXPECT_FLOAT_EQ(a.mFrame, 2.0f);
             // Restarting the same animation counts as a real change, so the walk becomes its own
             // predecessor and the start state goes back to 1.
             EXPECT_EQ(a.mPrevId, kWalk);
             EXPECT_EQ(a.mStartState, 1);
         }},
        {"a blend on the first play neither blends nor captures; the next one does",
         [](cAnimation& a) {
             // The first play has no earlier pose to fade from, so its requested 10 frames are
             // dropped to a duration of 0.
             a.play(request(kWalk, 1.0f, 1, 10.0f));
             EXPECT_EQ(a.mbCapture, 0);
             EXPECT_FLOAT_EQ(a.mBlendDuration, 0.0f);
             a.play(request(kRun, 1.0f, 1, 10.0f));
         },
         [](const cAnimation& a) {
             EXPECT_EQ(a.mbCapture, 1);
             EXPECT_FLOAT_EQ(a.mBlendDuration, 10.0f);
             EXPECT_FLOAT_EQ(a.mBlendRemaining, 10.0f);
         }},
        {"a loop wraps to the loop start for one update",
         [](cAnimation& a) {
             a.play(request(kWalk));
             // One step takes 29.5 to 30.5, which is 0.5 past the length of 30. The excess is
             // carried over to the loop start: 10 + 0.5 = 10.5.
             a.mFrame = 29.5f;
             a.update(1.0f);
             EXPECT_FLOAT_EQ(a.mFrame, 10.5f);
             EXPECT_EQ(a.mbLooped, 1);
             a.update(1.0f);
         },
         [](const cAnimation& a) {
             EXPECT_FLOAT_EQ(a.mFrame, 11.5f);
             EXPECT_EQ(a.mbLooped, 0);
         }},
        {"backwards from the length stops at 0 without loop; speed 1 starts it again",
         [](cAnimation& a) {
             // With a negative speed the default start frame of 0 means the far end, so the play
             // begins at 30. From there 30 - 29 = 1, and 1 - 2 is held at 0 and stops the player.
             a.play(request(kWalk, -1.0f, 0));
             EXPECT_FLOAT_EQ(a.mFrame, 30.0f);
             a.update(29.0f);
             EXPECT_FLOAT_EQ(a.mFrame, 1.0f);
             a.update(2.0f);
             EXPECT_FLOAT_EQ(a.mFrame, 0.0f);
             EXPECT_EQ(a.mbPlaying, 0);
             a.setSpeed(1.0f);
         },
         [](const cAnimation& a) {
             EXPECT_EQ(a.mbPlaying, 1);
             EXPECT_FLOAT_EQ(a.mSpeed.mCurrent, 1.0f);
         }},
        {"speed 1 does not restart a player stopped at its end; speed -1 does",
         [](cAnimation& a) {
             a.play(request(kWalk, 1.0f, 0));
             // Frame 31 is held at the length, 30. Speed 1 has no frames left in its direction,
             // while speed -1 can move away from the end.
             a.update(31.0f);
             EXPECT_FLOAT_EQ(a.mFrame, 30.0f);
             EXPECT_EQ(a.mbPlaying, 0);
             a.setSpeed(1.0f);
             EXPECT_EQ(a.mbPlaying, 0);
             a.setSpeed(-1.0f);
         },
         [](const cAnimation& a) { EXPECT_EQ(a.mbPlaying, 1); }},
        {"a fixed frame does not move",
         [](cAnimation& a) {
             Play p = request(kWalk, 1.0f, 1, 0.0f, 5.0f);
             p.mbFixedFrame = 1;
             a.play(p);
             a.update(3.0f);
         },
         [](const cAnimation& a) { EXPECT_FLOAT_EQ(a.mFrame, 5.0f); }},
        {"the start state counts the updates after a play",
         [](cAnimation& a) {
             a.play(request(kWalk));
             EXPECT_EQ(a.mStartState, 1);
             a.update(1.0f);
             EXPECT_EQ(a.mStartState, 2);
             a.update(1.0f);
         },
         [](const cAnimation& a) { EXPECT_EQ(a.mStartState, 3); }},
        {"blend time is consumed at the speed's absolute value",
         [](cAnimation& a) {
             // This play is here just so that the next one has something to blend from. One update
             // at speed -2 then takes 1 x 2 from the 10 blend frames and leaves 8.
             a.play(request(kWalk));
             a.play(request(kRun, -2.0f, 1, 10.0f, 5.0f));
             a.update(1.0f);
         },
         [](const cAnimation& a) { EXPECT_FLOAT_EQ(a.mBlendRemaining, 8.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model for each case, since a player keeps its ids, frame and blend state between
        // plays.
        auto model = animatedModel();
        cAnimation* player = model->createAnimation();
        c.run(*player);
        c.check(*player);
    }
}

TEST_F(AnimationPlayback, LengthBlendRateAndData) {
    auto model = animatedModel();
    cAnimation* player = model->createAnimation();
    EXPECT_FLOAT_EQ(player->getLength(), 0.0f);  // nothing to play
    EXPECT_EQ(player->getCurrentData(), nullptr);
    player->play(request(kRun));
    EXPECT_FLOAT_EQ(player->getLength(), 60.0f);  // 30 frames at 30 fps
    EXPECT_NE(player->getCurrentData(), nullptr);

    // With curve 0 the rate is the remaining share of the blend, 2 / 8 = 0.25. Curve 3 puts the
    // same quarter, as 25 of 100, through the easing function.
    player->mBlendDuration = 8.0f;
    player->mBlendRemaining = 2.0f;
    player->mBlendCurve = 0;
    EXPECT_FLOAT_EQ(player->getBlendRate(), 0.25f);
    player->mBlendCurve = 3;
    EXPECT_FLOAT_EQ(player->getBlendRate(),
                    Vx::cEasing<float>::calcValue(100.0f, 25.0f, 3, -1.0f, 0.0f, 1.0f));
    // The remaining time is still 2 here, so a zero duration has to be caught before the division.
    player->mBlendDuration = 0.0f;
    EXPECT_FLOAT_EQ(player->getBlendRate(), 0.0f);
}

TEST_F(AnimationPlayback, BlendedPlayFadesTheCapturedPoseOut) {
    auto model = animatedModel();
    cAnimation* player = model->createAnimation();
    bool bound = false;
    model->setRootMotionCallback([&bound](Vx::cModel&, const Vx::Vec3&) { bound = true; });
    player->play(request(kWalk));
    for (int i = 0; i < 3; ++i) model->update(Vx::Matrix::identity, 1.0f);
    // Element 8 belongs to the translation driven by the Arm:t track. The ramp gives its three
    // floats the same value, so one of them is enough to check.
    EXPECT_FLOAT_EQ(local(*model, "Arm")[8], 3.0f);

    player->play(request(kRun, 1.0f, 1, 4.0f));
    player->mBlendCurve = 0;
    // The frame and the blend time both move before the pose is mixed. The first update has run at
    // 101 and 3 of 4 blend frames left, so 101 + (3 - 101) x 0.75 = 27.5. The captured 3 stays
    // fixed while the run goes on, and the fourth update shows the run alone.
    const float expected[] = {101.0f + (3.0f - 101.0f) * 0.75f, 102.0f + (3.0f - 102.0f) * 0.5f,
                              103.0f + (3.0f - 103.0f) * 0.25f, 104.0f};
    for (float e : expected) {
        model->update(Vx::Matrix::identity, 1.0f);
        EXPECT_NEAR(local(*model, "Arm")[8], e, 1e-4f);
    }
    // The snapshot holds a slot for each value of the model, not just for the joint that moves
    // here.
    EXPECT_EQ(model->mpBlendSnapshot->size(), model->getValueCount());
}

TEST_F(AnimationPlayback, BlendKeepsTheNewRootTranslation) {
    auto model = animatedModel();
    cAnimation* player = model->createAnimation();
    std::vector<float> deltas;
    model->setRootMotionCallback([&deltas](Vx::cModel&, const Vx::Vec3& d) { deltas.push_back(d.x); });
    player->play(request(kWalk));
    model->update(Vx::Matrix::identity, 1.0f);
    // If the root translation were blended on a linear curve, the first two updates would give 201
    // x 0.1 = 20.1 and 202 x 0.2 = 40.4, and the delta would be 20.3 instead of 1.
    player->play(request(kWave, 1.0f, 1, 10.0f));
    for (int i = 0; i < 3; ++i) model->update(Vx::Matrix::identity, 1.0f);
    // Root motion sees the wave's own translation (201, 202, 203), not one blended toward
    // the captured 0: no hook in the first update after the play, then 202 - 201.
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_NEAR(deltas[0], 1.0f, 1e-4f);
    EXPECT_NEAR(deltas[1], 1.0f, 1e-4f);
}

TEST_F(AnimationPlayback, PartsSlots) {
    // Weight 0: the slot's players do not move.
    {
        auto model = animatedModel();
        model->createAnimation()->play(request(kWalk));
        Vx::cPartsAnimation* slot = model->addPartsAnimation();
        slot->mWeight = 0.0f;
        slot->getCurrent().play(request(kRun, 1.0f, 1, 0.0f, 4.0f));
        for (int i = 0; i < 3; ++i) model->update(Vx::Matrix::identity, 1.0f);
        EXPECT_FLOAT_EQ(slot->getCurrent().mFrame, 4.0f);
        EXPECT_FLOAT_EQ(local(*model, "Arm")[8], 3.0f);  // the main animation alone
    }
    // Current and previous: the current one at the slot weight, the previous one over it by
    // weight x its blend rate.
    {
        auto model = animatedModel();
        // The main animation moves Y alone, so whatever shows up on Arm comes from the slot.
        model->createAnimation()->play(request(kWave));
        Vx::cPartsAnimation* slot = model->addPartsAnimation();
        slot->getCurrent().play(request(kWalk));
        model->update(Vx::Matrix::identity, 1.0f);  // walk frame 1
        // Switching the index by hand turns the walking player into the previous one, and the next
        // calls reach the slot's other player.
        slot->mCurrent = 1;
        slot->getCurrent().play(request(kRun));
        // Played twice because a player's first play drops its blend. The fade then has 3 of 4
        // frames left after one update, giving 101 + (2 - 101) x 0.75 = 26.75.
        slot->getCurrent().play(request(kRun, 1.0f, 1, 4.0f));
        slot->getCurrent().mBlendCurve = 0;
        model->update(Vx::Matrix::identity, 1.0f);  // run frame 1, walk frame 2, rate 0.75
        EXPECT_NEAR(local(*model, "Arm")[8], 101.0f + (2.0f - 101.0f) * 0.75f, 1e-4f);
    }
    // A fade-out of duration 0 stops the previous player at once.
    {
        auto model = animatedModel();
        model->createAnimation()->play(request(kWave));
        Vx::cPartsAnimation* slot = model->addPartsAnimation();
        slot->getCurrent().play(request(kRun));
        // The other player has played nothing, so its blend duration is 0 and the running one is
        // cut off before it can write a pose.
        slot->mCurrent = 1;
        model->update(Vx::Matrix::identity, 1.0f);
        EXPECT_EQ(slot->getPrevious().mId, -1);
        EXPECT_EQ(slot->getPrevious().mPrevId, kRun);
        EXPECT_FLOAT_EQ(local(*model, "Arm")[8], 0.0f);  // nothing blended
    }
}

TEST_F(AnimationPlayback, HooksRunAroundTheSlots) {
    auto model = animatedModel();
    model->createAnimation()->play(request(kWave));
    model->addPartsAnimation()->getCurrent().play(request(kWalk));
    model->addPartsAnimation()->getCurrent().play(request(kRun));
    std::vector<std::string> calls;
    // The part hook runs just before slot 1 is applied, so it sees the walk of slot 0 at 1. The
    // other hook runs after both slots and sees the run at 101.
    model->mPartHookSlot = 1;
    model->mPartHook = [&calls](Vx::cModel& m) {
        calls.push_back("part " + std::to_string(int(local(m, "Arm")[8])));
    };
    model->mAfterAnimationHook = [&calls](Vx::cModel& m) {
        calls.push_back("after " + std::to_string(int(local(m, "Arm")[8])));
    };
    model->update(Vx::Matrix::identity, 1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"part 1", "after 101"}));
}

TEST_F(AnimationPlayback, UpdatedModelMatchesTheDeviceLayerFrameByFrame) {
    auto model = animatedModel();
    cAnimation* player = model->createAnimation();
    player->play(request(kWalk));
    Zarnik::CModel reference(model->getModelData());
    const auto walk = player->getCurrentData();
    for (int i = 0; i < 120; ++i) {
        model->update(Vx::Matrix::identity, 1.0f);
        // The player's frame is read after the update because the model advances it before
        // applying the pose. The 60 is the player's frame rate, the unit in which mFrame counts.
        walk->apply(reference, player->mFrame, 60.0f);
        reference.computeJointTransforms();
        for (uint32_t j = 0; j < model->getJointCount(); ++j) {
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    ASSERT_FLOAT_EQ(model->getJoint(j).world.m[r][c], reference.getJoint(j).world.m[r][c])
                        << "frame " << i << " joint " << j;
                }
            }
        }
    }
    // 120 frames of a 30-frame loop restarting at 10: 30, then five laps of 20 and 10 more.
    EXPECT_FLOAT_EQ(player->mFrame, 20.0f);
}

}  // namespace
