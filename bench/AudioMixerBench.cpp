/*
 * Times the platform mixer rendering one block of 64 or 256 looping stereo voices, and beside it a
 * hand-written loop doing comparable arithmetic. Both sides read the same generated samples and
 * derive a voice's rate, pitch ratio and gains from its index, so their timings can be set against
 * each other. Setup happens before the timed loop, and the baseline's positions carry on from one
 * iteration to the next.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/AudioOutput.h"

namespace {

constexpr uint32_t kSourceFrames = 48000;  // one second of stereo, looped

std::vector<int16_t> stereoSource() {
    std::vector<int16_t> s(kSourceFrames * 2);
    for (uint32_t i = 0; i < kSourceFrames; ++i) {
        s[2 * i] = static_cast<int16_t>(8000.0 * std::sin(i * 0.031));
        s[2 * i + 1] = static_cast<int16_t>(8000.0 * std::sin(i * 0.047));
    }
    return s;
}

// Assorted rates and pitches, as a scene of sound effects and streams would have.
uint32_t rateOf(int voice) {
    static const uint32_t kRates[] = {48000, 44100, 32000, 22050};
    return kRates[voice % 4];
}
// Ratios run from 0.5 to 1.949 and repeat after 64 voices. As 64 is a multiple of 4, voices 64
// apart share their source rate too, so 256 voices are four copies of the 64-voice set.
float ratioOf(int voice) {
    return 0.5f + 0.023f * static_cast<float>(voice % 64);
}

// One 10 ms quantum of the mixer: queues, loops, notifications and all. The time per
// iteration over 10 ms is the share of one core the mixer takes.
void mixerQuantum(benchmark::State& state, int voices) {
    const std::vector<int16_t> source = stereoSource();
    platform::NullAudioOutput out(2);
    platform::AudioBuffer buffer;
    buffer.data = reinterpret_cast<const uint8_t*>(source.data());
    // The size is in bytes: 48000 frames of two 16-bit samples make 192000.
    buffer.bytes = static_cast<uint32_t>(source.size() * sizeof(int16_t));
    buffer.loopCount = platform::kLoopInfinite;
    struct Quiet : platform::VoiceCallback {
    } callback;
    for (int i = 0; i < voices; ++i) {
        platform::PcmFormat format;
        format.channels = 2;
        format.sampleRate = rateOf(i);
        platform::SourceVoice* v = out.mixer().createVoice(format, &callback);
        const float m[4] = {0.3f + 0.01f * (i % 8), 0.05f, 0.05f, 0.4f};
        v->setOutputMatrix(2, 2, m);
        v->setVolume(0.2f);
        v->setFrequencyRatio(ratioOf(i));
        v->submit(buffer);
        v->start();
    }
    std::vector<float> bus(platform::kMixQuantumFrames * 2);
    for (auto _ : state) {
        out.mixer().render(bus.data(), platform::kMixQuantumFrames);
        benchmark::DoNotOptimize(bus.data());
        benchmark::ClobberMemory();
    }
}

// Baseline: the same linear resampling, gains and sum in a plain loop over flat arrays,
// without queues, loops, locks or notifications.
void baselineQuantum(benchmark::State& state, int voices) {
    const std::vector<int16_t> source = stereoSource();
    struct Voice {
        double position = 0.0;
        double step = 1.0;
        float g[4];
    };
    std::vector<Voice> vs(voices);
    for (int i = 0; i < voices; ++i) {
        // Source frames to advance per output frame at 48000 Hz: voice 5 gets 0.615 * 44100 /
        // 48000, about 0.565.
        vs[i].step = static_cast<double>(ratioOf(i)) * rateOf(i) / 48000.0;
        const float m[4] = {0.3f + 0.01f * (i % 8), 0.05f, 0.05f, 0.4f};
        // Folding the volume of 0.2 into the matrix here saves a multiply per sample; voice 3
        // starts with 0.33 * 0.2 = 0.066.
        for (int k = 0; k < 4; ++k) vs[i].g[k] = m[k] * 0.2f;
    }
    std::vector<float> bus(platform::kMixQuantumFrames * 2);
    std::vector<float> out(platform::kMixQuantumFrames * 2);
    for (auto _ : state) {
        std::fill(bus.begin(), bus.end(), 0.0f);
        for (Voice& v : vs) {
            for (uint32_t k = 0; k < platform::kMixQuantumFrames; ++k) {
                const uint32_t i = static_cast<uint32_t>(v.position);
                // The last frame blends with frame 0, as the source loops; without the wrap the
                // read would pass the end of the array.
                const uint32_t j = i + 1 < kSourceFrames ? i + 1 : 0;
                const float f = static_cast<float>(v.position - i);
                const float l = (source[2 * i] + (source[2 * j] - source[2 * i]) * f) * (1.0f / 32768.0f);
                const float r =
                    (source[2 * i + 1] + (source[2 * j + 1] - source[2 * i + 1]) * f) * (1.0f / 32768.0f);
                bus[2 * k] += v.g[0] * l + v.g[1] * r;
                bus[2 * k + 1] += v.g[2] * l + v.g[3] * r;
                v.position += v.step;
                // One subtraction is enough, since a step stays below 2 frames. It also keeps the
                // fraction, so the resampling phase survives the loop point.
                if (v.position >= kSourceFrames) v.position -= kSourceFrames;
            }
        }
        // The sum is clamped only after the last voice, because partial sums may pass 1 and come
        // back.
        for (size_t i = 0; i < bus.size(); ++i) out[i] = std::clamp(bus[i], -1.0f, 1.0f);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}

void BM_MixerQuantum_64Voices(benchmark::State& state) {
    mixerQuantum(state, 64);
}
void BM_MixerQuantum_64Voices_Baseline(benchmark::State& state) {
    baselineQuantum(state, 64);
}
void BM_MixerQuantum_256Voices(benchmark::State& state) {
    mixerQuantum(state, 256);
}
void BM_MixerQuantum_256Voices_Baseline(benchmark::State& state) {
    baselineQuantum(state, 256);
}
BENCHMARK(BM_MixerQuantum_64Voices);
BENCHMARK(BM_MixerQuantum_64Voices_Baseline);
BENCHMARK(BM_MixerQuantum_256Voices);
BENCHMARK(BM_MixerQuantum_256Voices_Baseline);

}  // namespace
