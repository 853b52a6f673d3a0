/*
 * Checks streamed channels on the null output, where a decoder refills buffers while the channel
 * plays. The tests follow a stream through its last buffers and the silent fills after them,
 * through repeated seeks from loop end to loop begin, and through the rule that a new stream
 * replaces another of its category. Channels are looked up by serial after each step, because a
 * finished one is removed from the engine.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "audio/cAudioChannelStream.h"
#include "audio/cAudioVoiceXA2.h"

namespace {

using yoha::test::AudioRig;
using C = Vx::cAudioChannel;
using P = Vx::cAudioPlayParam;

// The given flags are added to the history bypass, so a test can start the same stream again at
// once.
P noHistory(uint32_t flags = 0) {
    P p;
    p.mFlags = P::FLAG_NO_HISTORY | flags;
    return p;
}

TEST(AudioStream, RefillsThenPlaysFourSilentFillsAndEnds) {
    AudioRig rig;
    // The length is static and shared by the stream decoders, so it must be set before the stream
    // is added and put back at the end for the other tests. At four bytes a frame, 96000 bytes
    // fill two buffers of 32768 and part of a third.
    yoha::test::PcmStreamDecoder::sFrames = 24000;  // 96000 bytes: three buffers
    const uint16_t id = rig.addStream(C::CATEGORY_BGM);
    C* channel = rig.audio->play(&rig.pool, id, noHistory());
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(channel->isStream());
    const int32_t serial = channel->getSerial();
    rig.frame();
    EXPECT_EQ(channel->mChannelState.load(), C::CH_PLAYING);  // set by the first submitted buffer
    auto* voice = static_cast<Vx::cAudioVoiceXA2*>(channel->getVoice());
    EXPECT_GT(voice->getStreamPosition(), 0.0f);
    // 0.5 s of sound (30 frames), then silence until the fourth fill past the end (32768
    // bytes, about 10 frames, each) ends it.
    int frames = 0;
    while (rig.audio->findChannel(serial) && frames < 600) {
        rig.frame();
        ++frames;
    }
    EXPECT_EQ(rig.audio->findChannel(serial), nullptr);
    EXPECT_GE(frames, 30);
    // 30 frames of sound and four fills of about ten frames make roughly 70, with a little room
    // above.
    EXPECT_LE(frames, 75);
    yoha::test::PcmStreamDecoder::sFrames = 48000;
}

TEST(AudioStream, LoopPointsSeekBackAndCount) {
    AudioRig rig;
    const uint16_t id = rig.addStream(C::CATEGORY_BGM, "loop.ogg", 1000, 9000);
    auto* channel = static_cast<Vx::cAudioChannelStream*>(rig.audio->play(&rig.pool, id, noHistory()));
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->mLoopBegin, 1000u);
    EXPECT_EQ(channel->mLoopEnd, 9000u);
    rig.frames(120);
    // 120 frames are two seconds or 96000 samples. The first pass takes 9000 and each further one
    // 8000, which would give eleven loops; five are enough here.
    EXPECT_GE(channel->mLoopCount.load(), 5);
    EXPECT_TRUE(channel->isLiveChannel());
}

TEST(AudioStream, OneStreamPerCategory) {
    AudioRig rig;
    const uint16_t first = rig.addStream(C::CATEGORY_BGM, "a.ogg", 0, 40000);
    const uint16_t second = rig.addStream(C::CATEGORY_BGM, "b.ogg", 0, 40000);
    const uint16_t missing = rig.addStream(C::CATEGORY_BGM, "missing.ogg");
    C* a = rig.audio->play(&rig.pool, first, noHistory());
    ASSERT_NE(a, nullptr);
    const int32_t aSerial = a->getSerial();
    C* b = rig.audio->play(&rig.pool, second, noHistory(P::FLAG_KEEP_STREAMS));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(rig.audio->findChannel(aSerial), nullptr);  // flag 0x10 leaves it
    rig.audio->stop(aSerial, 30);                          // fading: spared
    const int32_t bSerial = b->getSerial();
    // Without the flag this play ends the other stream of the category at once. The first one is
    // already fading out, so it is left to finish its fade.
    C* c = rig.audio->play(&rig.pool, first, noHistory());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(rig.audio->findChannel(aSerial), nullptr);
    EXPECT_EQ(rig.audio->findChannel(bSerial), nullptr);

    EXPECT_EQ(rig.audio->play(&rig.pool, missing, noHistory()), nullptr);
    EXPECT_NE(rig.logText().find("cAudioChannelStream::play: ストリームが開けない Type:2, resource/missing.ogg"),
              std::string::npos);
    rig.frames(3);
}

}  // namespace
