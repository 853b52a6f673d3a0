/*
 * Stresses voice creation and destruction on a real output device from several job threads at
 * once. Each job plays a short looping buffer through its own voice, waits until the device thread
 * has mixed some quanta, destroys the voice and then watches its callback object for a while. The
 * counts are summed over the jobs and checked after they are joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioOutput.h"
#include "platform/Clock.h"

namespace {

// Counts notifications and flags any that arrive after its voice was destroyed.
struct Watcher : platform::VoiceCallback {
    // Set once destroyVoice has returned, so a notification running while the voice is being
    // destroyed does not count as late. Atomic, like the counters, because the device thread reads
    // it while a job thread writes it.
    std::atomic<bool> destroyed{false};
    std::atomic<int> calls{0};
    std::atomic<int> late{0};
    void note() {
        ++calls;
        if (destroyed.load()) ++late;
    }
    void onPassStart(uint32_t) override { note(); }
    void onPassEnd() override { note(); }
    void onBufferStart(void*) override { note(); }
    void onBufferEnd(void*) override { note(); }
    void onLoopEnd(void*) override { note(); }
};

// Voices destroyed from job threads while the device's thread mixes them: no
// notification comes after destroyVoice returns.
TEST(AudioMixerThreads, DestroyedVoiceGetsNoLaterCallback) {
    std::string error;
    auto out = platform::SdlAudioOutput::create(&error);
    ASSERT_NE(out, nullptr) << error;
    platform::AudioMixer& mixer = out->mixer();
    std::vector<int16_t> samples(64, 1000);
    platform::AudioBuffer buffer;
    buffer.data = reinterpret_cast<const uint8_t*>(samples.data());
    buffer.bytes = static_cast<uint32_t>(samples.size() * 2);
    // 64 samples last about 3 ms at 22050 Hz, so without looping the voice could run dry before it
    // is destroyed.
    buffer.loopCount = platform::kLoopInfinite;

    constexpr int kJobs = 3;
    constexpr int kRounds = 8;
    std::vector<std::thread> jobs;
    std::atomic<int> late{0};
    std::atomic<int> heard{0};
    for (int j = 0; j < kJobs; ++j) {
        jobs.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                Watcher watcher;
                platform::PcmFormat format;
                format.channels = 1;
                format.sampleRate = 22050;
                platform::SourceVoice* voice = mixer.createVoice(format, &watcher);
                ASSERT_NE(voice, nullptr);
                voice->submit(buffer);
                voice->start();
                // Two more quanta, because one may already be under way when the voice starts. The
                // one second deadline keeps a stalled device from hanging the job.
                const uint64_t until = mixer.quantaMixed() + 2;
                const int64_t deadline = platform::getCounter() + platform::getCounterFrequency();
                while (mixer.quantaMixed() < until && platform::getCounter() < deadline) platform::sleepMs(1);
                mixer.destroyVoice(voice);
                watcher.destroyed = true;
                // Give the mixing thread time to misbehave before the watcher goes away.
                platform::sleepMs(15);
                late += watcher.late.load();
                if (watcher.calls.load() > 0) ++heard;
            }
        });
    }
    for (std::thread& t : jobs) t.join();
    EXPECT_EQ(late.load(), 0);
    // Without at least one notified voice, the zero late count would prove nothing.
    EXPECT_GT(heard.load(), 0);
    EXPECT_EQ(mixer.voiceCount(), 0);
}

}  // namespace
