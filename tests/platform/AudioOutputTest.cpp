/*
 * Checks that an audio output keeps pulling quanta and survives exceptions thrown by voice
 * callbacks during mixing. One fault test drives a null output by hand, so every block can be
 * inspected; the other lets SDL's device thread do the mixing and polls the fault count. Both make
 * a voice throw from its pass callback and collect the fault texts in a shared helper.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/Clock.h"

namespace {

// The test environment selects SDL's dummy driver: no sound card is needed.
TEST(SdlAudioOutput, OpensAndPullsQuanta) {
    std::string error;
    std::unique_ptr<platform::SdlAudioOutput> out = platform::SdlAudioOutput::create(&error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(platform::speakerBitsForBus(out->busChannels()), out->speakerBits());
    // The device mixes on its own thread, so the test polls for progress and gives up after two
    // seconds.
    const int64_t deadline = platform::getCounter() + 2 * platform::getCounterFrequency();
    while (out->mixer().quantaMixed() < 10 && platform::getCounter() < deadline) platform::sleepMs(5);
    EXPECT_GE(out->mixer().quantaMixed(), 10u);
}

// A refill that cannot allocate, as a stream's decoder might fail.
class ThrowingCallback : public platform::VoiceCallback {
public:
    void onPassStart(uint32_t bytesRequired) override {
        (void)bytesRequired;
        if (mThrow.load()) throw std::bad_alloc();
    }
    // Atomic because the mixing may run on the device thread while the test changes it. Starts
    // true, so a voice faults from its first pass.
    std::atomic<bool> mThrow{true};
};

// Collects fault texts under a mutex, since the report function may be called on the device thread
// while the test asks for the size. The returned function captures this, so the object must stay
// alive and in place as long as a report can still come.
struct Reports {
    std::mutex mutex;
    std::vector<std::string> texts;
    platform::AudioFaultReport report() {
        return [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            texts.push_back(text);
        };
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts.size();
    }
};

// A constant level for as long as the test runs.
std::vector<uint8_t> constantPcm(int16_t value, size_t frames) {
    std::vector<uint8_t> bytes(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        // Low byte first: 16384 is 0x4000 and is stored as 0x00, 0x40.
        bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
    return bytes;
}

TEST(AudioOutput, AFaultWhileMixingGivesSilenceAndIsReportedOnce) {
    platform::NullAudioOutput out(2);
    Reports reports;
    out.setFaultReport(reports.report());
    const std::vector<uint8_t> pcm = constantPcm(16384, 48000);
    platform::PcmFormat format;
    format.channels = 1;
    format.sampleRate = 48000;
    ThrowingCallback throwing;
    // This voice never gets a buffer; the test relies on a started voice having its pass callback
    // called even with nothing queued.
    platform::SourceVoice* faulty = out.mixer().createVoice(format, &throwing);
    platform::SourceVoice* plain = out.mixer().createVoice(format, nullptr);
    ASSERT_NE(faulty, nullptr);
    ASSERT_NE(plain, nullptr);
    platform::AudioBuffer buffer;
    buffer.data = pcm.data();
    buffer.bytes = static_cast<uint32_t>(pcm.size());
    ASSERT_TRUE(plain->submit(buffer));
    faulty->start();
    plain->start();

    for (int i = 0; i < 3; ++i) {
        // The plain voice has sound to give, yet the whole block must be zero: one throwing voice
        // silences the mix, and no partly mixed samples get out.
        const std::vector<float>& frames = out.mix(480);
        EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](float v) { return v == 0.0f; })) << i;
    }
    // Each failed block is counted, but the repeated fault is reported a single time.
    EXPECT_EQ(out.faultCount(), 3u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports.texts[0], "AudioOutput: mixing failed, silence output (std::bad_alloc)");

    // The fault passes: the other voice is heard again, and a voice can still be destroyed.
    throwing.mThrow = false;
    // 16384 / 32768 = 0.5. As the level is constant, the result doesn't depend on whether the
    // plain voice advanced during the failed blocks.
    EXPECT_FLOAT_EQ(out.mix(480)[0], 0.5f);
    out.mixer().destroyVoice(faulty);
    EXPECT_EQ(out.mixer().voiceCount(), 1);
    EXPECT_EQ(reports.size(), 1u);
}

TEST(SdlAudioOutput, AFaultOnTheDeviceThreadDoesNotEndTheProgram) {
    Reports reports;
    ThrowingCallback throwing;  // outlives the device
    std::string error;
    std::unique_ptr<platform::SdlAudioOutput> out =
        platform::SdlAudioOutput::create(&error, reports.report());
    ASSERT_NE(out, nullptr) << error;
    platform::PcmFormat format;
    format.channels = 2;
    format.sampleRate = 44100;
    platform::SourceVoice* voice = out->mixer().createVoice(format, &throwing);
    ASSERT_NE(voice, nullptr);
    voice->start();
    const int64_t deadline = platform::getCounter() + 2 * platform::getCounterFrequency();
    while (out->faultCount() < 5 && platform::getCounter() < deadline) platform::sleepMs(5);
    // Several faults, not just one, show that the device thread went on mixing after the first
    // throw. An exception escaping a thread would call std::terminate.
    EXPECT_GE(out->faultCount(), 5u);
    EXPECT_EQ(reports.size(), 1u);
    out->mixer().destroyVoice(voice);
}

}  // namespace
