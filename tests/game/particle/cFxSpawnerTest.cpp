/*
 * Plays an effect and a sound with one call and checks the record that comes back. A spawner is
 * made from an effect key and a sound number; spawn reads the pitch range from the play record and
 * writes the group id and channel serial into it. The tests use those two values to look up the
 * live group and channel, which show where and how they were played.
 */
#include "particle/cFxSpawner.h"

#include <gtest/gtest.h>

#include <memory>

#include "audio/cAudioChannel.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "framework/effect/EffectTestSupport.h"
#include "game/sound/GameAudioSupport.h"
#include "particle/sEffect.h"
#include "system/APP_SETUP_T.h"

namespace {

namespace T = yoha::tools;
using yoha::test::GameAudioRig;

constexpr uint32_t kEffectHash = 0x5151u;

// The game's sound front end with two sounds in pool 0, and both effect managers (no GPU
// objects) with one effect.
class FxSpawnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mToolMode = Vx::gAppSetup.mbToolMode;
        Vx::gAppSetup.mbToolMode = true;
        mRig = std::make_unique<GameAudioRig>();
        mRig->setupPool(0, T::writeSoundDatabase(GameAudioRig::numbered(3)));
        mEffects = std::make_unique<Vx::sEffect>();
        mEffects->setSettings(1035, 0x10400000);
        mGame = std::make_unique<::sEffect>();
        mGame->addResource(kEffectHash, yoha::test::makeEffect({{Vx::EFT_KIND_RING, 0, 2, 20, 2}}));
    }
    void TearDown() override {
        // Reverse of the order in SetUp: the game's manager goes before the effect manager, and
        // the sound rig last.
        mGame.reset();
        mEffects.reset();
        mRig.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
    }
    // Searches the channels of pool 0 afresh on each call and gives null when none carries the
    // serial.
    Vx::cAudioChannel* channelOf(int32_t serial) const {
        for (Vx::cAudioChannel* channel : mRig->channelsOf(0)) {
            if (channel->getSerial() == serial) return channel;
        }
        return nullptr;
    }

    bool mToolMode = false;
    std::unique_ptr<GameAudioRig> mRig;
    std::unique_ptr<Vx::sEffect> mEffects;
    std::unique_ptr<::sEffect> mGame;
};

TEST_F(FxSpawnerTest, PlaysBothAtThePointWithThePitchRangeClamped) {
    // Both ends of each range clamp to the same value, so the pitch can be compared exactly: 2.5
    // to 3.0 lies wholly above the limit and becomes 2.0, and 0.001 is raised to 0.01.
    const struct {
        float low;
        float high;
        float expected;
    } cases[] = {{1.0f, 1.0f, 1.0f}, {2.5f, 3.0f, 2.0f}, {0.001f, 0.001f, 0.01f}};
    // Counts up by one per case, so the three cases use sounds 0, 1 and 2 of the pool.
    uint16_t sound = 0;
    for (const auto& c : cases) {
        // A sound of its own per play, so no play limit stops an earlier one.
        const cFxSpawner spawner(kEffectHash, sound++);
        FX_PLAY_T play;
        play.mPitch.set(c.low, c.high);
        play.mDistance = 1000.0f;
        spawner.spawn(Vx::Vec3(100, 0, 50), Vx::Vec3(1, 0, 0), play);
        const Vx::cEftGroup* group = mEffects->findGroup(play.mGroupId);
        ASSERT_NE(group, nullptr) << c.low;
        EXPECT_EQ(group->mAttachment.getPosition().x, 100.0f);
        EXPECT_TRUE(group->mAttachment.hasOffset()) << "away from the origin the point flag is set";
        Vx::cAudioChannel* channel = channelOf(play.mChannelSerial);
        ASSERT_NE(channel, nullptr) << c.low;
        EXPECT_EQ(channel->mPitch.mCurrent, c.expected) << c.low;
    }
}

TEST_F(FxSpawnerTest, TheOriginClearsThePointFlagAndMissingPartsLeaveTheirIds) {
    FX_PLAY_T play;
    // The squared length is 0.001 * 0.001 = 1e-6, under the limit of 1e-5, so this point counts as
    // the origin although it is not exactly zero.
    cFxSpawner{kEffectHash, 0}.spawn(Vx::Vec3(0.001f, 0, 0), Vx::Vec3(0, 0, 1), play);
    const Vx::cEftGroup* group = mEffects->findGroup(play.mGroupId);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(group->mAttachment.hasOffset()) << "squared length below 1e-5";
    EXPECT_NE(channelOf(play.mChannelSerial), nullptr) << "the sound is placed the same way";

    // An effect of no list entry: group 0, the sound still plays. No sound: the serial stays.
    FX_PLAY_T noEffect;
    cFxSpawner{0x1234u, 1}.spawn(Vx::Vec3(5, 5, 5), Vx::Vec3(1, 0, 0), noEffect);
    EXPECT_EQ(noEffect.mGroupId, 0u);
    EXPECT_NE(noEffect.mChannelSerial, 0);
    FX_PLAY_T noSound;
    // A marker value: finding 77 again shows that a spawner without a sound does not write the
    // serial at all, not even to 0.
    noSound.mChannelSerial = 77;
    cFxSpawner{kEffectHash, cFxSpawner::kNoSound}.spawn(Vx::Vec3(5, 5, 5), Vx::Vec3(1, 0, 0), noSound);
    EXPECT_NE(noSound.mGroupId, 0u);
    EXPECT_EQ(noSound.mChannelSerial, 77);
}

}  // namespace
