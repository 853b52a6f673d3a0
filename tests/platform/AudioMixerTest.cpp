/*
 * Plays 16-bit samples through the software mixer without a sound device and checks the exact
 * output. A test creates a voice, submits buffers, starts it and calls mix on a NullAudioOutput,
 * which returns interleaved float frames at 48000 Hz. Notifications arrive during that call, so a
 * Recorder can be compared as soon as it returns. A buffer only points at its samples, so the
 * Samples objects have to outlive the mixing; the mixer works in quanta of 480 frames.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "platform/AudioMixer.h"
#include "platform/AudioOutput.h"

namespace {

using platform::AudioBuffer;
using platform::NullAudioOutput;
using platform::PcmFormat;
using platform::SourceVoice;
using platform::VoiceCallback;

// The format tag and sample width keep their defaults, which must mean 16-bit integers because
// that is what Samples holds.
PcmFormat pcm(uint16_t channels, uint32_t rate) {
    PcmFormat f;
    f.channels = channels;
    f.sampleRate = rate;
    return f;
}

// Interleaved 16-bit samples kept alive for the voice.
struct Samples {
    std::vector<int16_t> data;
    // playBegin counts frames, not bytes or single samples. loopCount is the number of repeats
    // after the first play, so 2 means three plays.
    AudioBuffer buffer(uint32_t playBegin = 0, uint32_t loopCount = 0, bool endOfStream = false,
                       void* context = nullptr) const {
        AudioBuffer b;
        b.data = reinterpret_cast<const uint8_t*>(data.data());
        b.bytes = static_cast<uint32_t>(data.size() * sizeof(int16_t));
        b.playBegin = playBegin;
        b.loopCount = loopCount;
        b.endOfStream = endOfStream;
        b.context = context;
        return b;
    }
};

// At the default amplitude the peak is 16000 / 32768, about 0.49, so one voice at volume 1 stays
// well clear of the clamp.
Samples sine(double hz, uint32_t rate, uint32_t frames, double amplitude = 16000.0) {
    Samples s;
    for (uint32_t i = 0; i < frames; ++i)
        s.data.push_back(
            static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate))));
    return s;
}

// Left channel of a stereo block.
std::vector<float> left(const std::vector<float>& stereo) {
    std::vector<float> l;
    for (size_t i = 0; i < stereo.size(); i += 2) l.push_back(stereo[i]);
    return l;
}

// Returns the length up to and including the last nonzero value, not its index: {5, 0, 7, 0} gives
// 3, and pure silence gives 0.
size_t lastNonZero(const std::vector<float>& v) {
    for (size_t i = v.size(); i > 0; --i)
        if (v[i - 1] != 0.0f) return i;
    return 0;
}

// Records every notification in order.
struct Recorder : VoiceCallback {
    // Pass starts and loop ends are kept out of this list, so a test can compare it whole however
    // many quanta or loops went by.
    std::vector<std::string> events;
    std::vector<uint32_t> passBytes;
    int loopEnds = 0;
    int streamEnds = 0;
    void onPassStart(uint32_t bytes) override { passBytes.push_back(bytes); }
    void onStreamEnd() override {
        ++streamEnds;
        events.push_back("stream end");
    }
    void onBufferStart(void* c) override { events.push_back("start " + name(c)); }
    void onBufferEnd(void* c) override { events.push_back("end " + name(c)); }
    void onLoopEnd(void*) override { ++loopEnds; }
    // The context has to be a C string, or null, which is recorded as "?".
    static std::string name(void* c) { return c != nullptr ? static_cast<const char*>(c) : "?"; }
};

// Not const, because the buffer context is a plain void pointer and a const array would not
// convert to it.
char kA[] = "A";
char kB[] = "B";
char kC[] = "C";

TEST(AudioMixer, MonoThroughLeftRowScalesByVolumeAndTheBusClamps) {
    const Samples s{{1000, -2000, 16384, 24576, -32768, 32767}};
    for (float volume : {1.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(volume);
        NullAudioOutput out(2);
        SourceVoice* v = out.mixer().createVoice(pcm(1, 48000), nullptr);
        ASSERT_NE(v, nullptr);
        // One row per output channel: the mono source goes to the left at full level and to the
        // right not at all.
        const float m[2] = {1.0f, 0.0f};
        ASSERT_TRUE(v->setOutputMatrix(1, 2, m));
        v->setVolume(volume);
        ASSERT_TRUE(v->submit(s.buffer()));
        v->start();
        const std::vector<float>& o = out.mix(8);
        for (size_t i = 0; i < s.data.size(); ++i) {
            // At volume 2 the sample 24576 becomes 0.75 * 2 = 1.5 and is cut to 1, while -2000
            // only doubles.
            const float expected = std::clamp(s.data[i] / 32768.0f * volume, -1.0f, 1.0f);
            EXPECT_FLOAT_EQ(o[2 * i], expected) << i;
            EXPECT_EQ(o[2 * i + 1], 0.0f) << i;
        }
        // Index 12 is the left side of the seventh frame, the first one after the six samples.
        EXPECT_EQ(o[12], 0.0f);
    }
}

TEST(AudioMixer, TwoVoicesSumAndVolumeAboveOneClampsOnlyOnOutput) {
    NullAudioOutput out(2);
    const Samples s{{24576, 24576}};  // 0.75
    for (int i = 0; i < 2; ++i) {
        SourceVoice* v = out.mixer().createVoice(pcm(1, 48000), nullptr);
        // Both voices read the same memory, which s keeps alive through the mix.
        v->submit(s.buffer());
        v->start();
    }
    const std::vector<float>& o = out.mix(2);
    EXPECT_EQ(o[0], 1.0f);  // 1.5 on the bus
    EXPECT_EQ(o[1], 1.0f);  // default mono routing reaches both fronts
}

TEST(AudioMixer, ResampledLengthFollowsRateAndRatio) {
    struct Case {
        uint32_t rate;
        float ratio;
        uint32_t frames;
        size_t expectedLength;
        float expectedRatio;
        size_t tolerance;  // a float ratio of 0.01 is not exact: frames last 100 or 101 outputs
    };
    // The length is frames * 48000 / (rate * ratio) with the clamped ratio: 300 frames at 24000 Hz
    // last 600 outputs, and 10 frames at ratio 0.01 last 1000.
    const Case cases[] = {
        {24000, 1.0f, 300, 600, 1.0f, 0},      // half rate: twice as long
        {48000, 2.0f, 960, 480, 2.0f, 0},      // ratio 2: half as long
        {48000, 3.0f, 960, 480, 2.0f, 0},      // clamped to 2
        {48000, 0.005f, 10, 1000, 0.01f, 10},  // clamped to 0.01
        {96000, 1.0f, 960, 480, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " x" << c.ratio);
        NullAudioOutput out(2);
        SourceVoice* v = out.mixer().createVoice(pcm(1, c.rate), nullptr);
        Samples s;
        // A constant nonzero value makes the last nonzero output mark the end of the sound; a wave
        // could cross zero there.
        s.data.assign(c.frames, 8000);
        v->submit(s.buffer());
        v->setFrequencyRatio(c.ratio);
        EXPECT_FLOAT_EQ(v->frequencyRatio(), c.expectedRatio);
        v->start();
        // The 960 extra frames make room for a sound that runs too long, which would otherwise be
        // cut off unseen.
        const std::vector<float> l = left(out.mix(static_cast<uint32_t>(c.expectedLength + 960)));
        EXPECT_NEAR(static_cast<double>(lastNonZero(l)), static_cast<double>(c.expectedLength),
                    static_cast<double>(c.tolerance));
        // samplesPlayed counts source frames: 300 in the first case, although 600 frames came out.
        EXPECT_EQ(v->samplesPlayed(), c.frames);
    }
}

TEST(AudioMixer, SinePitchSurvivesResampling) {
    for (uint32_t rate : {24000u, 32000u, 44100u, 48000u}) {
        SCOPED_TRACE(rate);
        NullAudioOutput out(2);
        SourceVoice* v = out.mixer().createVoice(pcm(1, rate), nullptr);
        // Only half of this second is mixed, so the end of the buffer plays no part in the count.
        const Samples s = sine(1000.0, rate, rate);  // one second
        v->submit(s.buffer());
        v->start();
        const std::vector<float> l = left(out.mix(48000 / 2));
        int crossings = 0;
        // Zero counts as not negative, so a value exactly on the axis gives one crossing and not
        // two.
        for (size_t i = 1; i < l.size(); ++i)
            if ((l[i - 1] < 0.0f) != (l[i] < 0.0f)) ++crossings;
        // 500 cycles in half a second, two crossings each.
        EXPECT_NEAR(crossings, 1000, 2);
    }
}

// A sine resampled across buffer boundaries and loop wraps matches the ideal sine: a step
// at a seam would show as a large error there.
TEST(AudioMixer, NoStepAtBufferBoundariesOrLoops) {
    constexpr uint32_t kRate = 48000;
    // At this ratio most reads fall between two source frames, so at a seam the mixer has to blend
    // the last frame of one buffer with the first of the next.
    constexpr float kRatio = 0.73f;
    // 48 frames make one cycle, so the end of the 4800 frames runs smoothly into the start and the
    // loop can be compared with an unbroken sine.
    const Samples whole = sine(1000.0, kRate, 4800);  // exactly 100 cycles
    struct Case {
        const char* name;
        std::vector<uint32_t> splits;  // buffer sizes in frames; empty: one looped buffer
    };
    // The sizes add up to 4800. The buffer of a single frame puts two boundaries next to each
    // other.
    const Case cases[] = {{"uneven buffers", {101, 1, 997, 2000, 1701}}, {"looped buffer", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullAudioOutput out(2);
        SourceVoice* v = out.mixer().createVoice(pcm(1, kRate), nullptr);
        v->setFrequencyRatio(kRatio);
        std::vector<Samples> parts;
        if (c.splits.empty()) {
            ASSERT_TRUE(v->submit(whole.buffer(0, platform::kLoopInfinite)));
        } else {
            uint32_t at = 0;
            for (uint32_t n : c.splits) {
                // All parts are cut before the first is submitted, so nothing is queued while the
                // vector still grows.
                parts.push_back({std::vector<int16_t>(whole.data.begin() + at, whole.data.begin() + at + n)});
                at += n;
            }
            for (const Samples& p : parts) ASSERT_TRUE(v->submit(p.buffer()));
        }
        v->start();
        // 4799 / 0.73 gives 6573 outputs, the last at source position 4797.6. Going further would
        // blend the final frame with the silence after it. The looped case has no such end and
        // passes the seam seven times.
        const size_t outFrames = c.splits.empty() ? 48000 : static_cast<size_t>(4799 / kRatio);
        const std::vector<float> l = left(out.mix(static_cast<uint32_t>(outFrames)));
        double worst = 0.0;
        for (size_t k = 0; k < l.size(); ++k) {
            const double ideal =
                16000.0 / 32768.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * k * kRatio / kRate);
            worst = std::max(worst, std::abs(l[k] - ideal));
        }
        // Linear interpolation of a 48-sample period is off by at most ~0.2 % of full scale.
        EXPECT_LT(worst, 0.005);
    }
}

TEST(AudioMixer, BuffersPlayBackToBackWithTheirNotifications) {
    NullAudioOutput out(2);
    Recorder rec;
    SourceVoice* v = out.mixer().createVoice(pcm(1, 48000), &rec);
    const Samples a{{100, 200, 300}};
    const Samples b{{400, 500}};
    v->submit(a.buffer(0, 0, false, kA));
    v->submit(b.buffer(0, 0, true, kB));
    v->start();
    const std::vector<float> l = left(out.mix(8));
    const float expected[] = {100, 200, 300, 400, 500, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(l[i] * 32768.0f, expected[i]) << i;
    // A ends before B starts, and the stream end comes last, because only B carries the
    // end-of-stream mark.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start A", "end A", "start B", "end B", "stream end"}));
    EXPECT_EQ(v->buffersQueued(), 0);
    EXPECT_EQ(v->samplesPlayed(), 5u);
}

// A start at or past the last frame plays nothing and drops the loops too, yet the buffer still
// reports its start, its end and the stream end. A stream waiting for those would otherwise hang.
TEST(AudioMixer, PlayBeginSkipsAndPastTheEndPlaysNothing) {
    const Samples s{{1, 2, 3, 4}};
    struct Case {
        uint32_t playBegin;
        uint32_t loopCount;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, 0, {1, 2, 3, 4, 0}}, {2, 0, {3, 4, 0, 0, 0}},
        {2, 1, {3, 4, 1, 2, 3}},  // loops restart at the buffer's first frame
        {4, 0, {0, 0, 0, 0, 0}}, {9, 3, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.playBegin << " loops " << c.loopCount);
        NullAudioOutput out(2);
        Recorder rec;
        SourceVoice* v = out.mixer().createVoice(pcm(1, 48000), &rec);
        v->submit(s.buffer(c.playBegin, c.loopCount, true, kA));
        v->start();
        const std::vector<float> l = left(out.mix(5));
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(l[i] * 32768.0f, c.expected[i]) << i;
        // After five frames the case {2, 1} still has its last frame to play, so its end may not
        // have been reported yet.
        out.mix(480);
        EXPECT_EQ(rec.events, (std::vector<std::string>{"start A", "end A", "stream end"}));
    }
}

TEST(AudioMixer, EndlessLoopPlaysUntilStoppedAndStreamEndComesOnce) {
    const Samples s{{7, 7, 7, 7, 7, 7, 7, 7, 7, 7}};
    {
        NullAudioOutput out(2);
        Recorder rec;
        SourceVoice* v = out.mixer().createVoice(pcm(1, 48000), &rec);
        v->submit(s.buffer(0, platform::kLoopInfinite, true, kA));
        v->start();
        for (int q = 0; q < 20; ++q) out.mix(480);
        // Index 958 is the left side of frame 479, the last of the quantum. This call is the 21st
        // quantum, which the counts below include.
        EXPECT_EQ(out.mix(480)[958], 7.0f / 32768.0f);
        EXPECT_EQ(rec.streamEnds, 0);
        // 21 quanta of 480 frames pass the ten-frame buffer 21 * 48 = 1008 times; the final wrap
        // falls on the very edge and may still be unreported.
        EXPECT_GE(rec.loopEnds, 21 * 48 - 1);
        EXPECT_EQ(v->samplesPlayed(), 21u * 480u);  // loops count again
        v->stop();
        const std::vector<float>& o = out.mix(480);
        EXPECT_EQ(lastNonZero(o), 0u);
    }
    {
        NullAudioOutput out(2);
        Recorder rec;
        SourceVoice* v = out.mixer().createVoice(pcm(1, 48000), &rec);
        v->submit(s.buffer(0, 2, true, kA));
        v->start();
        // Two repeats make three plays of ten frames.
        EXPECT_EQ(lastNonZero(left(out.mix(480))), 30u);
        out.mix(480);
        // The end of the third play is a buffer end and not a loop end, so two are counted.
        EXPECT_EQ(rec.loopEnds, 2);
        EXPECT_EQ(rec.streamEnds, 1);
    }
}

TEST(AudioMixer, PassStartAsksForWhatTheQueueLacks) {
    struct Case {
        uint16_t channels;
        uint32_t rate;
        uint32_t queuedFrames;
        uint32_t expectedBytes;
    };
    // The request is in bytes, two per sample and channel: 480 - 100 = 380 mono frames make 760.
    // At half rate the last output reads position 239.5, between frames 239 and 240, so 241 stereo
    // frames of four bytes are needed.
    const Case cases[] = {
        {1, 48000, 0, 960},                         // the whole quantum
        {2, 48000, 0, 1920}, {1, 48000, 100, 760},  // the rest of it
        {1, 48000, 480, 0},                         // covered
        {1, 48000, 4800, 0}, {2, 24000, 0, 964},    // 241 frames touched at half rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.rate << " queued " << c.queuedFrames);
        NullAudioOutput out(2);
        Recorder rec;
        SourceVoice* v = out.mixer().createVoice(pcm(c.channels, c.rate), &rec);
        Samples s;
        s.data.assign(static_cast<size_t>(c.queuedFrames) * c.channels, 1);
        // With nothing queued there is no buffer to submit, and the voice has to ask for the full
        // amount.
        if (c.queuedFrames > 0) v->submit(s.buffer());
        v->start();
        out.mix(480);
        ASSERT_EQ(rec.passBytes.size(), 1u);
        EXPECT_EQ(rec.passBytes[0], c.expectedBytes);
    }
}

// A stream that submits exactly what pass start asks for plays without a gap.
TEST(AudioMixer, SubmittingWhatPassStartAsksKeepsTheStreamWhole) {
    struct Streamer : VoiceCallback {
        SourceVoice* voice = nullptr;
        std::vector<std::vector<int16_t>> blocks;
        int16_t next = 0;
        void onPassStart(uint32_t bytes) override {
            // Zero means that the queue already covers this quantum.
            if (bytes == 0) return;
            std::vector<int16_t> block(bytes / 2);
            // The values run from 1000 to 7300 and are never zero or negative, so a gap in the
            // stream cannot pass for sound.
            for (int16_t& x : block) x = static_cast<int16_t>(1000 + (next++ % 64) * 100);
            // The mixer reads the samples after this function has returned, so the block must live
            // on in the list.
            blocks.push_back(std::move(block));
            AudioBuffer b;
            b.data = reinterpret_cast<const uint8_t*>(blocks.back().data());
            b.bytes = bytes;
            // Submitted from inside the callback, the block has to count for the very quantum that
            // asked for it.
            voice->submit(b);
        }
    };
    Streamer st;
    st.blocks.reserve(100);
    NullAudioOutput out(2);
    // The voice pointer must be set before mixing begins, because the callback submits through it.
    // At 44100 Hz a quantum takes 441 source frames, so the read position mostly falls between
    // frames.
    st.voice = out.mixer().createVoice(pcm(1, 44100), &st);
    st.voice->start();
    const std::vector<float> l = left(out.mix(480 * 20));
    for (size_t k = 0; k < l.size(); ++k) ASSERT_GT(l[k], 0.0f) << k;
}

TEST(AudioMixer, StoppedVoiceIsSilentAndKeepsItsPlace) {
    NullAudioOutput out(2);
    SourceVoice* v = out.mixer().createVoice(pcm(1, 48000), nullptr);
    Samples ramp;
    // Each sample is its frame number plus one, so an output value tells the position in the
    // source.
    for (int i = 0; i < 2000; ++i) ramp.data.push_back(static_cast<int16_t>(i + 1));
    v->submit(ramp.buffer());
    v->start();
    out.mix(480);
    v->stop();
    EXPECT_FALSE(v->isRunning());
    EXPECT_EQ(lastNonZero(out.mix(960)), 0u);
    EXPECT_EQ(v->samplesPlayed(), 480u);
    v->start();
    // 480 frames were played before the stop, so playback goes on with frame 480, whose value is
    // 481; the 960 silent frames used up nothing.
    EXPECT_FLOAT_EQ(out.mix(1)[0] * 32768.0f, 481.0f);
}

TEST(AudioMixer, RefusesFormatsItCannotPlay) {
    struct Case {
        PcmFormat format;
        const char* why;
    };
    // The fields are format tag, channels, rate and bits per sample.
    const Case cases[] = {
        {{3, 1, 48000, 32}, "float samples"}, {{1, 1, 48000, 8}, "8-bit"}, {{1, 0, 48000, 16}, "no channels"},
        {{1, 9, 48000, 16}, "nine channels"}, {{1, 2, 0, 16}, "rate 0"},
    };
    NullAudioOutput out(2);
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(out.mixer().createVoice(c.format, nullptr, &error), nullptr) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
    // Eight channels are still accepted, one fewer than the refused nine. The count of one after
    // it shows that the refusals left no voice behind.
    EXPECT_NE(out.mixer().createVoice(pcm(8, 8000), nullptr), nullptr);
    EXPECT_EQ(out.mixer().voiceCount(), 1);
}

// A voice at a rate far above the bus makes each quantum step through that many source
// frames; only rates a sound can sensibly have are taken.
TEST(AudioMixer, TakesSampleRatesFrom1000To200000Hz) {
    const struct {
        uint32_t rate;
        bool taken;
    } cases[] = {{0, false},     {999, false},    {1000, true},
                 {200000, true}, {200001, false}, {0xFFFFFFFFu, false}};
    NullAudioOutput out(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        std::string error;
        SourceVoice* v = out.mixer().createVoice(pcm(2, c.rate), nullptr, &error);
        EXPECT_EQ(v != nullptr, c.taken);
        EXPECT_EQ(error, c.taken ? "" : "sample rate not 1000 to 200000 Hz");
        // For a refused rate v is null, so this also needs destroyVoice to accept null.
        out.mixer().destroyVoice(v);
    }
}

TEST(AudioMixer, VoiceLimitAndQueueLimit) {
    NullAudioOutput out(2);
    std::vector<SourceVoice*> voices;
    for (int i = 0; i < platform::kMaxSourceVoices; ++i)
        voices.push_back(out.mixer().createVoice(pcm(1, 48000), nullptr));
    for (SourceVoice* v : voices) ASSERT_NE(v, nullptr);
    EXPECT_EQ(out.mixer().createVoice(pcm(1, 48000), nullptr), nullptr);
    // One freed place must be usable again at once. The pointer left in the list is not used after
    // this.
    out.mixer().destroyVoice(voices.back());
    EXPECT_NE(out.mixer().createVoice(pcm(1, 48000), nullptr), nullptr);

    const Samples s{{1, 2}};
    // The voice is never started, so nothing leaves the queue while it fills up to the limit.
    for (int i = 0; i < platform::kMaxQueuedBuffers; ++i) ASSERT_TRUE(voices[0]->submit(s.buffer()));
    EXPECT_FALSE(voices[0]->submit(s.buffer()));
    AudioBuffer noData;
    // A size without a data pointer is refused.
    noData.bytes = 4;
    EXPECT_FALSE(voices[1]->submit(noData));
}

TEST(AudioMixer, PartialLastFrameIsIgnored) {
    NullAudioOutput out(2);
    SourceVoice* v = out.mixer().createVoice(pcm(2, 48000), nullptr);
    // The 500 would be the left half of a third frame; playing it would need a right sample beyond
    // the end of the data.
    const Samples s{{100, 200, 300, 400, 500}};  // two frames and a half
    v->submit(s.buffer());
    v->start();
    const std::vector<float>& o = out.mix(4);
    EXPECT_FLOAT_EQ(o[2] * 32768.0f, 300.0f);
    EXPECT_FLOAT_EQ(o[3] * 32768.0f, 400.0f);
    EXPECT_EQ(o[4], 0.0f);
    EXPECT_EQ(v->samplesPlayed(), 2u);
}

TEST(AudioMixer, StereoSourceOnSixChannelsLandsInTheRowsSet) {
    NullAudioOutput out(6);
    SourceVoice* v = out.mixer().createVoice(pcm(2, 48000), nullptr);
    // Rows: FL FR FC LFE BL BR; columns: left, right.
    const float m[12] = {1.0f, 0.0f, 0.0f,  1.0f, 0.5f, 0.5f,    // FL FR FC
                         0.0f, 0.0f, 0.25f, 0.0f, 0.0f, 0.75f};  // LFE BL BR
    ASSERT_TRUE(v->setOutputMatrix(2, 6, m));
    // The matrix must match both the voice's channels and the bus. The read-back below shows that
    // a refused one changes nothing.
    EXPECT_FALSE(v->setOutputMatrix(2, 2, m));
    EXPECT_FALSE(v->setOutputMatrix(1, 6, m));
    float back[12];
    v->getOutputMatrix(back);
    EXPECT_EQ(std::memcmp(back, m, sizeof m), 0);
    const Samples s{{8192, -16384}};  // left 0.25, right -0.5
    v->submit(s.buffer());
    v->start();
    const std::vector<float>& o = out.mix(1);
    // Each output is its row times (0.25, -0.5): the centre gets 0.125 - 0.25 = -0.125 and the
    // back right 0.75 * -0.5 = -0.375.
    const float expected[6] = {0.25f, -0.5f, -0.125f, 0.0f, 0.0625f, -0.375f};
    for (int row = 0; row < 6; ++row) EXPECT_FLOAT_EQ(o[row], expected[row]) << row;
}

// The settings handed over together are taken as their setters take them, and a part left
// out keeps what the voice had.
TEST(AudioMixer, SettingsTogetherAreTakenAsTheirSettersTakeThem) {
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // The two values that are not finite are read back as 0, while the finite ones beside them are
    // kept.
    const float stereo[4] = {0.5f, 0.25f, nan, inf};  // rows FL FR, columns left, right
    const float mono[2] = {0.1f, 0.2f};
    struct Case {
        const char* name;
        platform::VoiceSettings settings;
        bool taken;
        float volume;
        float ratio;
        std::array<float, 4> matrix;  // as read back
    };
    const std::array<float, 4> initial = {1.0f, 0.0f, 0.0f, 1.0f};
    // Values are filled in even when their flag is off, so a voice that ignored the flags would
    // show the wrong volume or ratio. A null matrix is one that is left out.
    auto with = [](float volume, bool hasVolume, float ratio, bool hasRatio, const float* m, int c, int n) {
        platform::VoiceSettings s;
        s.hasVolume = hasVolume;
        s.volume = volume;
        s.hasRatio = hasRatio;
        s.ratio = ratio;
        s.matrix = m;
        s.matrixSourceChannels = c;
        s.matrixOutputChannels = n;
        return s;
    };
    const Case cases[] = {
        {"nothing", with(0.5f, false, 1.5f, false, nullptr, 0, 0), true, 1.0f, 1.0f, initial},
        {"all three",
         with(0.5f, true, 1.5f, true, stereo, 2, 2),
         true,
         0.5f,
         1.5f,
         {0.5f, 0.25f, 0.0f, 0.0f}},
        {"volume only, not finite", with(inf, true, 1.5f, false, nullptr, 0, 0), true, 0.0f, 1.0f, initial},
        {"ratio only, clamped", with(0.5f, false, 9.0f, true, nullptr, 0, 0), true, 1.0f, 2.0f, initial},
        {"ratio not a number", with(0.5f, false, nan, true, nullptr, 0, 0), true, 1.0f, 1.0f, initial},
        {"matrix of the wrong shape", with(0.5f, true, 0.5f, true, mono, 1, 2), false, 0.5f, 0.5f, initial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NullAudioOutput out(2);
        SourceVoice* v = out.mixer().createVoice(pcm(2, 48000), nullptr);
        // A matrix of the wrong shape makes apply return false, but the volume and ratio handed
        // over with it still take effect, so false does not mean that nothing changed.
        EXPECT_EQ(v->apply(c.settings), c.taken);
        EXPECT_FLOAT_EQ(v->volume(), c.volume);
        EXPECT_FLOAT_EQ(v->frequencyRatio(), c.ratio);
        std::array<float, 4> back{};
        v->getOutputMatrix(back.data());
        EXPECT_EQ(back, c.matrix);
    }
}

TEST(AudioMixer, CallbackMayDestroyItsOwnVoiceAndHearsNothingMore) {
    struct SelfDestroyer : Recorder {
        platform::AudioMixer* mixer = nullptr;
        SourceVoice* voice = nullptr;
        void onBufferEnd(void* c) override {
            // Recorded first, so the list still shows the event during which the voice was
            // destroyed.
            Recorder::onBufferEnd(c);
            mixer->destroyVoice(voice);
        }
    };
    NullAudioOutput out(2);
    SelfDestroyer rec;
    rec.mixer = &out.mixer();
    rec.voice = out.mixer().createVoice(pcm(1, 48000), &rec);
    const Samples s{{5, 5}};
    // This buffer carries the end-of-stream mark, so a mixer that went on after the destruction
    // would report a stream end as well as the start of B.
    rec.voice->submit(s.buffer(0, 0, true, kA));
    rec.voice->submit(s.buffer(0, 0, false, kB));
    rec.voice->submit(s.buffer(0, 0, false, kC));
    rec.voice->start();
    out.mix(960);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"start A", "end A"}));
    EXPECT_EQ(out.mixer().voiceCount(), 0);
}

TEST(AudioMixer, SpeakerBitsAndChannelCounts) {
    struct Case {
        int device;
        int bus;
        uint32_t bits;
    };
    // The bus is the device's channel count rounded down to an even number, but at least two: 5
    // gives 4 and 1 gives 2. The bits hold one speaker per bus channel, so 0x9F has six set.
    const Case cases[] = {{1, 2, 0x03}, {2, 2, 0x03}, {3, 2, 0x03}, {4, 4, 0x1B},
                          {5, 4, 0x1B}, {6, 6, 0x9F}, {7, 6, 0x9F}, {8, 8, 0xFF}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::busChannelsForDevice(c.device), c.bus) << c.device;
        NullAudioOutput out(c.bus);
        EXPECT_EQ(out.busChannels(), c.bus);
        EXPECT_EQ(out.speakerBits(), c.bits) << c.device;
        EXPECT_EQ(out.mix(480).size(), 480u * c.bus);
    }
}

TEST(AudioMixer, TimingOfTheLastQuantumIsReadable) {
    NullAudioOutput out(2);
    out.mix(480);
    out.mix(480);
    const platform::MixTiming t = out.mixer().lastTiming();
    // Zero is allowed because a quantum without voices can be mixed faster than the clock ticks.
    EXPECT_GE(t.mixNs, 0);
    EXPECT_GT(t.elapsedNs, 0);
    EXPECT_EQ(out.mixer().quantaMixed(), 2u);
}

}  // namespace
