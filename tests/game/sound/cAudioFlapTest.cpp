#include "sound/cAudioFlap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "GameAudioSupport.h"
#include "audio/cAudioChannel.h"
#include "device/Model.h"
#include "model/cModel.h"
#include "model/cModelWriter.h"
#include "support/ModelFixtures.h"
#include "system/sTimer.h"

namespace {

using yoha::test::GameAudioRig;
namespace T = yoha::tools;

// A model with a "Wing" joint that the test turns about z by hand, the front end's pool 0
// with two flap sounds, and a timer whose frame counter the test sets.
struct FlapRig : GameAudioRig {
    FlapRig() {
        setupPool(0, T::writeSoundDatabase({{"Audio/Se/flap0.wav", "SE"}, {"Audio/Se/flap1.wav", "SE"}}));
        T::MDL_DESC_T desc;
        desc.joints.push_back(yoha::test::joint("Root"));
        desc.joints.push_back(yoha::test::joint("Wing", 0));
        const std::vector<uint8_t> image = T::writeModel(desc);
        model = std::make_shared<Vx::cModel>(std::make_shared<Zarnik::CModelData>(image.data(), image.size()),
                                             nullptr);
        wing = model->findJoint("Wing");
        flap.mpModel = model.get();
        flap.mpJoint = wing;
        flap.mIds = {0, 1};
        flap.mFrameKey = 3;
    }
    // Turns the joint by degrees and runs one frame: the flap's update, then the engine's.
    void turn(float degrees) {
        angle += degrees * std::numbers::pi_v<float> / 180.0f;
        const float c = std::cos(angle), s = std::sin(angle);
        wing->world = {{{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        ++timer.mFrameCount;
        flap.update(1.0f);
        frame();
    }
    // How many channels the flap has started so far.
    size_t played() const { return started; }

    Vx::sTimer timer;
    std::shared_ptr<Vx::cModel> model;
    Zarnik::JOINT_INSTANCE_T* wing = nullptr;
    float angle = 0.0f;
    size_t started = 0;
    std::unique_ptr<cAudioFlap> owned = std::make_unique<cAudioFlap>();
    cAudioFlap& flap = *owned;
};

TEST(AudioFlap, PlaysOnEveryOtherFastTurnAndReArmsWhenSlow) {
    FlapRig rig;
    EXPECT_FLOAT_EQ(rig.flap.mDistance, 800.0f);
    EXPECT_EQ(rig.flap.mEveryNth, 2);
    rig.turn(0.0f);  // the first axis: nothing to compare with
    std::vector<size_t> counts;
    // Five crossings: each fast for three frames, then slow (19 degrees) for two.
    for (int crossing = 0; crossing < 5; ++crossing) {
        for (int i = 0; i < 3; ++i) rig.turn(25.0f);
        counts.push_back(rig.flap.mSerials.size());
        EXPECT_EQ(rig.flap.mState, 1);
        rig.turn(19.0f);
        EXPECT_EQ(rig.flap.mState, 0) << "re-armed below 20 degrees a frame";
        rig.turn(5.0f);
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 1, 2, 2, 3})) << "the first, third and fifth crossing";
    EXPECT_EQ(rig.flap.mCount, 5);
    for (const int32_t serial : rig.flap.mSerials) {
        Vx::cAudioChannel* channel = rig.audio->findChannel(serial);
        ASSERT_NE(channel, nullptr);
        EXPECT_GE(channel->mPitch.mCurrent, 0.9f);
        EXPECT_LE(channel->mPitch.mCurrent, 1.1f);
        const Vx::nAudio::EMITTER_T* emitter = channel->getEmitter();
        ASSERT_NE(emitter, nullptr);
        EXPECT_FLOAT_EQ(emitter->mFullVolumeDistance, 800.0f);
        EXPECT_FLOAT_EQ(emitter->mDopplerScaler, 5.0f);
        EXPECT_EQ(emitter->mAttachment.getTargetMatrix(), &rig.model->getMatrix());
    }
}

TEST(AudioFlap, NothingWithoutJointIdsOrTime) {
    FlapRig rig;
    rig.turn(0.0f);
    rig.flap.update(0.0f);  // no time: the axis is not taken
    rig.flap.mIds.clear();
    rig.turn(25.0f);
    rig.flap.mIds = {0};
    rig.flap.mpJoint = nullptr;
    rig.turn(25.0f);
    EXPECT_TRUE(rig.flap.mSerials.empty());
    EXPECT_EQ(rig.flap.mCount, 0);
}

TEST(AudioFlap, DropsEndedSoundsOnItsFrameAndStopsTheRestWhenDestroyed) {
    FlapRig rig;
    rig.timer.mFrameCount = 90;  // the flap's frames (3 mod 8): 91, 99, ...
    rig.turn(0.0f);
    rig.turn(25.0f);
    ASSERT_EQ(rig.flap.mSerials.size(), 1u);
    const int32_t first = rig.flap.mSerials[0];
    rig.audio->stop(first, 0);
    rig.turn(0.0f);
    rig.turn(0.0f);  // re-armed
    rig.turn(25.0f);
    rig.turn(0.0f);
    rig.turn(0.0f);
    rig.turn(25.0f);
    ASSERT_EQ(rig.flap.mSerials.size(), 2u) << "the ended one is kept until the flap's frame";
    ASSERT_EQ(rig.timer.mFrameCount, 98u);
    rig.turn(0.0f);
    ASSERT_EQ(rig.flap.mSerials.size(), 1u);
    const int32_t second = rig.flap.mSerials[0];
    EXPECT_NE(second, first);
    EXPECT_NE(rig.audio->findChannel(second), nullptr);

    rig.owned.reset();
    EXPECT_EQ(rig.audio->findChannel(second), nullptr) << "stopped at once";
}

}  // namespace
