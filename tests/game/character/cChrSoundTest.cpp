/*
 * Checks the looping sounds a character owns: which fade when its action changes, how ended ones
 * leave the list, and how stopping works across threads. A loop started by playLoop refers to an
 * audio channel; update compares loops with the current action and drops those whose channel has
 * ended. The tests act as the script would, by binding the channel to the character and setting
 * the action and its new-action flag by hand.
 */
#include "character/cChrSound.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "ChrSoundWorld.h"
#include "character/tCharacter.h"

namespace yoha::test {
namespace {

class ChrSoundTest : public ChrSoundWorld {
protected:
    void SetUp() override {
        ChrSoundWorld::SetUp();
        mHum = addSound(0, "Hum");
        mBreath = addSound(0, "Breath");
        mPuppet = makePuppet();
        ASSERT_NE(mPuppet, nullptr);
    }
    // A loop bound to the character's position, as the scripts start them.
    Vx::cAudioChannel* bind(const cChrSound::cLoopSound* loop) {
        // The loop stores a handle, not the channel itself, so the channel is looked up again. A
        // refused loop comes back as null here, and the caller's assertion reports it.
        Vx::cAudioChannel* channel = loop ? mAudio->findChannel(loop->mChannel) : nullptr;
        if (channel) channel->setAttachment(Vx::cAttachment(&mPuppet->mMatrix, Vx::Vec3()), 100.0f, 1.0f, 0);
        return channel;
    }

    uint16_t mHum = 0;
    uint16_t mBreath = 0;
    tCharacter* mPuppet = nullptr;
};

TEST_F(ChrSoundTest, ANewActionFadesOlderBoundLoopsAndKeepsItsOwn) {
    cChrSound& sound = *mPuppet->mSound;
    mPuppet->mAction = 10;
    // Started under action 10 with a fade of 12 frames, which is used once the action changes.
    Vx::cAudioChannel* old = bind(sound.playLoop(*mPuppet, 12, mHum, 0, 0));
    Vx::cAudioChannel* kept =
        bind(sound.playLoop(*mPuppet, 12, mBreath, 0, cChrSound::OPTION_KEEP_ON_ACTION));
    ASSERT_NE(old, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(old->mpOwner, mPuppet);
    // Refused because the same sound is already looping; OPTION_ALLOW_SAME below lifts this.
    EXPECT_EQ(sound.playLoop(*mPuppet, 12, mHum, 0, 0), nullptr) << "the same sound is live";

    // The action changes; a loop started in this frame under it is the new action's own.
    mPuppet->mAction = 11;
    // The flag marks the frame in which a new action begins. The loops fade on this flag, not on
    // the changed number alone.
    mPuppet->mSysFlag |= tCharacter::SYS_FLAG_FRAME_REQUEST;
    Vx::cAudioChannel* fresh = bind(sound.playLoop(*mPuppet, 12, mHum, 0, cChrSound::OPTION_ALLOW_SAME));
    ASSERT_NE(fresh, nullptr);
    sound.update(*mPuppet);

    EXPECT_TRUE(old->isFadingOut());
    // A fade over 12 frames lowers the volume by 1/12, about 0.083, per frame.
    EXPECT_NEAR(old->mStopRate.load(), -1.0f / 12.0f, 1e-6f);
    EXPECT_FALSE(old->mFlags.load() & Vx::cAudioChannel::FLAG_LOOP);
    // The emitter no longer follows the character, so the dying sound does not travel with the new
    // action.
    EXPECT_FALSE(old->getEmitter()->mAttachment.hasTarget()) << "left where it was";
    EXPECT_FALSE(kept->isFadingOut());
    EXPECT_FALSE(fresh->isFadingOut());
    // A fading loop stays in the list until its channel has really ended, so old, kept and fresh
    // are counted.
    EXPECT_EQ(sound.getLoopCount(), 3u);

    // Without the new-action frame nothing fades; a fade of 0 frames stops at once.
    mPuppet->mSysFlag &= ~tCharacter::SYS_FLAG_FRAME_REQUEST;
    sound.update(*mPuppet);
    EXPECT_FALSE(fresh->isFadingOut());
    // mBreath is still looping from before, so this one needs the option as well.
    Vx::cAudioChannel* sudden = bind(sound.playLoop(*mPuppet, 0, mBreath, 0, cChrSound::OPTION_ALLOW_SAME));
    ASSERT_NE(sudden, nullptr);
    mPuppet->mAction = 12;
    mPuppet->mSysFlag |= tCharacter::SYS_FLAG_FRAME_REQUEST;
    sound.update(*mPuppet);
    EXPECT_FALSE(sudden->isLiveChannel());
}

TEST_F(ChrSoundTest, EndedLoopsLeaveAndStopAllStopsTheRest) {
    cChrSound& sound = *mPuppet->mSound;
    const cChrSound::cLoopSound* first = sound.playLoop(*mPuppet, 5, mHum, 0, 0);
    ASSERT_NE(first, nullptr);
    // Copied now, because the loop object may be gone after the next update and must not be read
    // then.
    const uint32_t serial = first->mSerial;
    Vx::cAudioChannel* channel = mAudio->findChannel(first->mChannel);
    ASSERT_NE(channel, nullptr);
    // The serial doubles as the channel's tag, which lets the test below search the channels
    // without a loop object.
    EXPECT_EQ(channel->mTag.load(), static_cast<int32_t>(serial));
    const cChrSound::cLoopSound* second = sound.playLoop(*mPuppet, 5, mBreath, 0, 0);
    ASSERT_NE(second, nullptr);
    const uint32_t secondSerial = second->mSerial;
    channel->stop(0);
    // The channel was stopped from outside; the update notices it and drops the loop.
    sound.update(*mPuppet);
    EXPECT_EQ(sound.getLoopCount(), 1u);
    EXPECT_EQ(sound.findLoop(serial), nullptr);

    // Vanishing has to stop the loops itself, since the character gets no further update here.
    mPuppet->vanish();
    EXPECT_EQ(sound.getLoopCount(), 0u);
    EXPECT_EQ(countTagged(static_cast<int32_t>(secondSerial)), 0u) << "the other loop's channel stopped";
}

TEST_F(ChrSoundTest, StopAllWaitsForTheLockHeldElsewhere) {
    cChrSound& sound = *mPuppet->mSound;
    ASSERT_NE(sound.playLoop(*mPuppet, 5, mHum, 0, 0), nullptr);
    std::unique_lock hold(sound.getMutex());
    std::thread other([&sound] { sound.stopAll(); });
    // The other thread cannot empty the list while this one holds the lock.
    EXPECT_EQ(sound.getLoopCount(), 1u);
    // Has to come before the join, or both threads would wait for each other.
    hold.unlock();
    other.join();
    EXPECT_EQ(sound.getLoopCount(), 0u);
}

}  // namespace
}  // namespace yoha::test
