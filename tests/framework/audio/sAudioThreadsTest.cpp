// Jobs of the engine's task list play, find, fade and stop sounds while the channels of
// the same list update beside them and the mixing thread refills the streams.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/cAudioChannelStream.h"

namespace {

using yoha::test::AudioRig;
using C = Vx::cAudioChannel;
using P = Vx::cAudioPlayParam;

constexpr uint8_t kAudioList = 8;

// One job: a few plays a frame, then every sound it started is looked up again and now and
// then faded, stopped at once or stopped with a fade.
class PlayerJob : public Vx::Task {
public:
    PlayerJob(Vx::sAudio& audio, Vx::cAudioPool& pool, std::vector<uint16_t> sounds, uint32_t seed)
        : mAudio(audio), mPool(pool), mSounds(std::move(sounds)), mRandom(seed) {}

    void updateA() override {
        for (int i = 0; i < 3; ++i) {
            const uint32_t r = next();
            P param;
            param.mMode = static_cast<uint8_t>((r >> 4) % 3);
            param.mFlags = ((r >> 8) & 3) ? uint32_t{P::FLAG_NO_HISTORY} : 0u;
            if ((r >> 10) & 1) param.mFlags |= P::FLAG_KEEP_STREAMS;
            if (C* channel = mAudio.play(&mPool, mSounds[r % mSounds.size()], param)) {
                // Jobs keep serials instead of pointers, since a channel may have ended, or been
                // stopped by another job, before the next pass looks it up.
                mSerials.push_back(channel->getSerial());
                // Mode 1 may hand back a channel that is already playing.
                if (param.mMode != 1) mAllSerials.push_back(channel->getSerial());
            }
        }
        // An ended sound is overwritten by the last entry and i stays put, so the moved serial is
        // checked next. With {5, 6, 7} and 5 gone, the list becomes {7, 6}.
        for (size_t i = 0; i < mSerials.size();) {
            C* channel = mAudio.findChannel(mSerials[i]);
            if (!channel) {
                mSerials[i] = mSerials.back();
                mSerials.pop_back();
                continue;
            }
            ++mFound;
            switch (next() % 10) {
                case 0: mAudio.stop(mSerials[i], 0); break;
                case 1: mAudio.stop(mSerials[i], 4); break;
                case 2: channel->setVolume(0.5f, 6); break;
                case 3: channel->setPan(-0.5f, 6); break;
                case 4: channel->startPitchFade(1.0f, 1.2f, 6); break;
                default: break;
            }
            ++i;
        }
        // BGM (the long stream) is left alone.
        if (next() % 40 == 0) mAudio.stopAll(3, 1);
        if (next() % 40 == 0) mAudio.pauseAll(2, 1);
        if (next() % 20 == 0) mAudio.resumeAll(2, 1);
    }

    // Grows for the whole run, unlike mSerials, which drops ended sounds, so the test can look for
    // repeated serials at the end.
    std::vector<int32_t> mAllSerials;
    int mFound = 0;

private:
    // Linear congruential step that wraps at 32 bits. The low 8 bits are dropped because they
    // repeat with short periods, which would show in the small moduli used above.
    uint32_t next() {
        mRandom = mRandom * 1664525u + 1013904223u;
        return mRandom >> 8;
    }

    Vx::sAudio& mAudio;
    Vx::cAudioPool& mPool;
    std::vector<uint16_t> mSounds;
    std::vector<int32_t> mSerials;
    uint32_t mRandom;
};

TEST(AudioThreads, JobsPlayFindAndStopWhileStreamsRefill) {
    AudioRig rig(2, {100, 1, 0, kAudioList}, 8);
    // Without job threads the jobs could not run beside each other and the test would prove
    // nothing about threads.
    ASSERT_GT(rig.tasks->getJobThreadCount(), 0u);
    std::vector<uint16_t> sounds = {
        rig.addSound(C::CATEGORY_SE, 4800, true),
        rig.addSound(C::CATEGORY_SE, 800),
        rig.addSound(C::CATEGORY_SE, 4800, true, 2),
        rig.addSound(C::CATEGORY_ENV, 4800, true, 0, 2),
        rig.addStream(C::CATEGORY_VOICE, "voice.ogg", 0, 20000),
        rig.addStream(C::CATEGORY_VOICE, "short.ogg"),
    };
    // Kept out of the jobs' list, so no job holds its serial and the music can be expected to
    // outlive the frames.
    const uint16_t music = rig.addStream(C::CATEGORY_BGM, "music.ogg", 1000, 9000);
    auto* bgm = static_cast<Vx::cAudioChannelStream*>(rig.audio->play(&rig.pool, music));
    ASSERT_NE(bgm, nullptr);
    const int32_t bgmSerial = bgm->getSerial();

    std::vector<PlayerJob*> jobs;
    for (uint32_t i = 0; i < 8; ++i) {
        jobs.push_back(new PlayerJob(*rig.audio, rig.pool, sounds, 17u + i * 7919u));
        rig.tasks->add(jobs.back(), kAudioList);
    }

    std::atomic<bool> mixing{true};
    // From here to the join the test must not return early, because destroying a joinable
    // std::thread calls std::terminate. The checks in between therefore use EXPECT, not ASSERT.
    std::thread mixer([&] {
        while (mixing.load()) {
            rig.mOutput->mix(480);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int frame = 0; frame < 60; ++frame) {
        rig.audio->update();
        rig.tasks->updateFrame();
    }
    std::set<int32_t> serials;
    size_t plays = 0;
    int found = 0;
    // The job fields are not atomic, so they are read between frames. Killing the jobs here keeps
    // them from starting sounds after the final stopAll.
    for (PlayerJob* job : jobs) {
        serials.insert(job->mAllSerials.begin(), job->mAllSerials.end());
        plays += job->mAllSerials.size();
        found += job->mFound;
        job->kill();
    }
    EXPECT_EQ(rig.audio->findChannel(bgmSerial), bgm);
    EXPECT_GT(bgm->mLoopCount.load(), 0);
    rig.audio->stopAll(0, 0);
    for (int frame = 0; frame < 3; ++frame) {
        rig.audio->update();
        rig.tasks->updateFrame();
    }
    // The mixer keeps running through the last three frames and is joined before the voice count
    // is read.
    mixing = false;
    mixer.join();

    EXPECT_GT(plays, 100u);
    // Eight jobs over 60 frames make 480 passes, so this asks for more than one live sound per
    // pass on average.
    EXPECT_GT(found, 500);
    EXPECT_EQ(serials.size(), plays);  // every new channel had its own serial
    EXPECT_TRUE(rig.audio->getChannels().empty());
    EXPECT_EQ(rig.mOutput->mixer().voiceCount(), 0);
}

}  // namespace
