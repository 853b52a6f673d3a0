#include "stage/iBgSoundEmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "game/stage/SceneEnvSupport.h"
#include "stage/cBgSound.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

// Sound 40 of the fixture's pool; 5000 lies past its end and never starts.
constexpr uint32_t kSound = 40;
constexpr uint32_t kMissingSound = 5000;

void expectNear(const Vx::Vec3& a, const Vx::Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1.0f);
    EXPECT_NEAR(a.y, b.y, 1.0f);
    EXPECT_NEAR(a.z, b.z, 1.0f);
}

class SoundEmitterTest : public SceneEnvFixture {
protected:
    void SetUp() override {
        SceneEnvFixture::SetUp();
        // Seeded draws: the ranges below hold for any seed, the fixed one keeps runs alike.
        mRandom = std::make_unique<Vx::cRandomPool>(1, 12345u);
        mStage = makeBareStage("Field");
    }
    void TearDown() override {
        mStage.reset();
        mRandom.reset();
        SceneEnvFixture::TearDown();
    }
    // Frames of update with the delta until the emitter's first try, counting the tries.
    int framesUntilTry(iBgSoundEmitter& emitter, tBg& stage, float dt, float countdown) {
        // A repeat of a sound just played would be refused by the engine's history.
        mSounds->forgetRecent();
        emitter.mCountdown = countdown;
        for (int frame = 1; frame <= 1000; ++frame) {
            const float before = emitter.mCountdown;
            emitter.update(stage, dt);
            if (emitter.mCountdown > before) return frame;
        }
        return -1;
    }
    // The channel the emitter's last try started.
    Vx::cAudioChannel* lastChannel() const {
        if (mStage->getSounds().empty()) return nullptr;
        return channel(mStage->getSounds().back()->mChannel);
    }

    std::unique_ptr<Vx::cRandomPool> mRandom;
    std::unique_ptr<tBg> mStage;
};

// The countdown runs by the frame delta; a new one is a whole number of frames of the interval,
// and a zero interval still waits one frame.
TEST_F(SoundEmitterTest, CountdownRunsByTheDeltaAndRestartsWithinTheInterval) {
    iBgSoundEmitter emitter(kSound, {240, 300});
    EXPECT_GE(emitter.mCountdown, 240.0f);
    EXPECT_LE(emitter.mCountdown, 300.0f);
    EXPECT_EQ(emitter.mCountdown, std::floor(emitter.mCountdown));

    EXPECT_EQ(framesUntilTry(emitter, *mStage, 1.0f, 250.0f), 250);
    EXPECT_EQ(framesUntilTry(emitter, *mStage, 2.0f, 250.0f), 125) << "twice as fast with delta 2";
    EXPECT_EQ(framesUntilTry(emitter, *mStage, 2.0f, 251.0f), 126) << "the rest below 0 is dropped";
    EXPECT_GE(emitter.mCountdown, 240.0f);
    EXPECT_LE(emitter.mCountdown, 300.0f);
    EXPECT_EQ(mStage->getSounds().size(), 3u) << "each try played";

    iBgSoundEmitter zero(kSound, {0, 0});
    EXPECT_EQ(zero.mCountdown, 1.0f);
    EXPECT_EQ(framesUntilTry(zero, *mStage, 1.0f, 0.5f), 1);
    EXPECT_EQ(zero.mCountdown, 1.0f) << "never every frame";
}

TEST_F(SoundEmitterTest, TimeConditions) {
    struct Case {
        int8_t time;
        bool daytime;
        uint8_t timeClass;
        bool allowed;
    };
    const Case cases[] = {
        {-1, false, 5, true}, {-1, true, 1, true}, {6, true, 2, true},  {6, false, 2, false},
        {7, false, 5, true},  {7, true, 5, false}, {8, true, 0, true},  {8, true, 3, true},
        {8, false, 4, true},  {8, true, 1, false}, {8, true, 2, false}, {8, false, 5, false},
        {2, true, 2, true},   {2, true, 1, false}, {5, false, 5, true}, {5, false, 4, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(iBgSoundEmitter::isTimeAllowed(c.time, c.daytime, c.timeClass), c.allowed)
            << "time " << int(c.time) << " day " << c.daytime << " class " << int(c.timeClass);
    }

    // The calendar's answer: a day emitter is silent at night and its try is lost.
    iBgSoundEmitter day(kSound, {10, 10});
    day.mTime = iBgSoundEmitter::TIME_DAY;
    setHour(kNightHour);
    EXPECT_FALSE(day.isTimeAllowed());
    EXPECT_EQ(framesUntilTry(day, *mStage, 1.0f, 1.0f), 1);
    EXPECT_TRUE(mStage->getSounds().empty());
    EXPECT_EQ(day.mCountdown, 10.0f) << "the next try waits a whole interval";
    setHour(kDayHour);
    EXPECT_TRUE(day.isTimeAllowed());
}

// The stage drops an emitter whose season is over before updating it; an emitter of any
// season stays.
TEST_F(SoundEmitterTest, StageDropsEmittersOutOfSeason) {
    mDate->mDate.mMonth = 1;
    auto summer = std::make_unique<iBgSoundEmitter>(kSound, Vx::cRangeValue<uint16_t>(100, 100));
    summer->mSeason = 1;
    auto always = std::make_unique<iBgSoundEmitter>(kSound, Vx::cRangeValue<uint16_t>(100, 100));
    const iBgSoundEmitter* kept = always.get();
    mStage->addEmitter(std::move(summer));
    mStage->addEmitter(std::move(always));
    mStage->updateA();
    ASSERT_EQ(mStage->getEmitters().size(), 2u);
    EXPECT_EQ(mStage->getEmitters()[1]->mCountdown, 99.0f) << "updated with the frame";

    mDate->mDate.mMonth = 2;
    mStage->updateA();
    ASSERT_EQ(mStage->getEmitters().size(), 1u);
    EXPECT_EQ(mStage->getEmitters()[0].get(), kept);
}

// Every started sound becomes a plain stage sound registered with the scene, with its volume
// and pitch drawn from the ranges (clamped to what a channel takes); a sound that does not
// start leaves nothing behind.
TEST_F(SoundEmitterTest, PlayedSoundsAreStageSoundsWithinTheirRanges) {
    struct Case {
        float volumeMin, volumeMax, pitchMin, pitchMax;
        float volumeLow, volumeHigh, pitchLow, pitchHigh;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.2f, 0.6f, 0.8f, 1.2f, 0.2f, 0.6f, 0.8f, 1.2f},
        {1.5f, 3.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.01f, 0.01f},
        {-1.0f, -0.5f, 2.5f, 4.0f, 0.0f, 0.0f, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.volumeMin) + ".." + std::to_string(c.volumeMax) + " pitch " +
                     std::to_string(c.pitchMin));
        iBgSoundEmitter emitter(kSound, {5, 5});
        emitter.mVolume = {c.volumeMin, c.volumeMax};
        emitter.mPitch = {c.pitchMin, c.pitchMax};
        for (int i = 0; i < 20; ++i) {
            const size_t before = mStage->getSounds().size();
            framesUntilTry(emitter, *mStage, 1.0f, 1.0f);
            mSounds->forgetRecent();
            ASSERT_EQ(mStage->getSounds().size(), before + 1);
            const cBgSound& record = *mStage->getSounds().back();
            EXPECT_FALSE(record.followsTime());
            Vx::cAudioChannel* played = lastChannel();
            ASSERT_NE(played, nullptr);
            EXPECT_EQ(played->getSoundId(), kSound);
            const std::vector<int32_t> keys = mStage->getScene()->getAudioKeys();
            EXPECT_NE(std::find(keys.begin(), keys.end(), record.mChannel), keys.end());
            EXPECT_GE(played->mVolume.mCurrent, c.volumeLow - 1e-6f);
            EXPECT_LE(played->mVolume.mCurrent, c.volumeHigh + 1e-6f);
            EXPECT_FALSE(played->mVolume.isActive()) << "set at once";
            EXPECT_GE(played->mPitch.mCurrent, c.pitchLow - 1e-6f);
            EXPECT_LE(played->mPitch.mCurrent, c.pitchHigh + 1e-6f);
        }
    }

    iBgSoundEmitter silent(kMissingSound, {5, 5});
    const size_t before = mStage->getSounds().size();
    EXPECT_EQ(framesUntilTry(silent, *mStage, 1.0f, 1.0f), 1);
    EXPECT_EQ(mStage->getSounds().size(), before) << "lost without a trace";
    EXPECT_EQ(silent.mCountdown, 5.0f);
}

// The cylinder's points lie between its radii from the vertical axis and between its heights
// above the centre; the sphere's within its radius of the centre. Both follow a bound centre.
TEST_F(SoundEmitterTest, CylinderAndSpherePlaceTheirSoundsWithinTheirVolumes) {
    cBgSoundEmitterCylinder cylinder(kSound, {3, 3}, Vx::cAttachment(Vx::Vec3()), {0.0f, 2000.0f},
                                     {1000.0f, 4000.0f});
    cylinder.mMaxDistance = 1000.0f;
    const Vx::Vec3 centre(0.0f, 2030.0f, 0.0f);
    cBgSoundEmitterSphere sphere(kSound, {3, 3}, Vx::cAttachment(centre), {0.0f, 1000.0f});
    float nearest = 1e9f, farthest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        framesUntilTry(cylinder, *mStage, 1.0f, 1.0f);
        mSounds->forgetRecent();
        const Vx::cAudioChannel* played = lastChannel();
        ASSERT_NE(played, nullptr);
        ASSERT_NE(played->getEmitter(), nullptr) << "placed in 3D";
        EXPECT_EQ(played->getEmitter()->mFullVolumeDistance, 1000.0f);
        const Vx::Vec3 p = played->getEmitter()->mAttachment.getPosition();
        const float axis = std::sqrt(p.x * p.x + p.z * p.z);
        EXPECT_GE(axis, 1000.0f - 0.5f);
        EXPECT_LE(axis, 4000.0f + 0.5f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LE(p.y, 2000.0f);
        nearest = std::min(nearest, axis);
        farthest = std::max(farthest, axis);

        framesUntilTry(sphere, *mStage, 1.0f, 1.0f);
        mSounds->forgetRecent();
        const Vx::cAudioChannel* bubble = lastChannel();
        ASSERT_NE(bubble, nullptr);
        ASSERT_NE(bubble->getEmitter(), nullptr);
        EXPECT_LE(Vx::Vec3::length(bubble->getEmitter()->mAttachment.getPosition() - centre), 1000.0f + 0.5f);
    }
    EXPECT_LT(nearest, 2000.0f) << "the radius is drawn, not fixed";
    EXPECT_GT(farthest, 3000.0f);

    // The extremes of the draws land on the volumes' edges.
    expectNear(cylinder.pointAt(0.0f, 0, 1.0f), Vx::Vec3(0.0f, 2000.0f, 1000.0f));
    const Vx::Vec3 side = cylinder.pointAt(1.0f, 0x40000000u, 0.0f);
    EXPECT_NEAR(side.x, 4000.0f, 1.0f);
    EXPECT_NEAR(side.z, 0.0f, 1.0f);
    expectNear(sphere.pointAt(1.0f, 0, 0), Vx::Vec3(1000.0f, 2030.0f, 0.0f));
    const Vx::Vec3 top = sphere.pointAt(1.0f, 0x40000000u, 0x40000000u);
    EXPECT_NEAR(top.y, 3030.0f, 1.0f);

    // A centre on a matrix follows it.
    Vx::Matrix moved;
    moved.r3 = Vx::Vec4(500.0f, 0.0f, -500.0f, 1.0f);
    cBgSoundEmitterCylinder bound(kSound, {3, 3}, Vx::cAttachment(&moved, Vx::Vec3()), {0.0f, 0.0f},
                                  {0.0f, 0.0f});
    expectNear(bound.pointAt(0.5f, 123u, 0.5f), Vx::Vec3(500.0f, 0.0f, -500.0f));
}

}  // namespace
}  // namespace yoha::test
