#include <benchmark/benchmark.h>

#include "SilentPcm.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/cAudioPool.h"
#include "audio/cAudioXA2.h"
#include "audio/iAudioDecoder.h"
#include "audio/sAudio.h"
#include "platform/AudioOutput.h"
#include "platform/RecursiveMutex.h"
#include "system/sTask.h"

namespace {

constexpr int kChannels = 128;
constexpr uint32_t kFrames = 4800;
// Fades long enough to run through every iteration.
constexpr int32_t kFadeFrames = 1 << 24;

// One frame of the engine: its update and the updates of 128 looping channels, each with a
// volume, pan and pitch fade under way, pushing volume, matrix and pitch to its voice. The
// null output is not mixed.
void BM_AudioFrame_128Channels(benchmark::State& state) {
    auto tasks = std::make_unique<Vx::sTask>(1);
    auto audio = std::make_unique<Vx::sAudio>(
        Vx::nAudio::SETTING_T{100, 1, 0, 8},
        std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
    Vx::cAudioPool pool;
    auto entry = std::make_unique<Vx::cAudioDatabase>();
    entry->mCategory = 1;
    entry->mbLoop = true;
    const uint16_t id = pool.addEntry(std::move(entry));
    pool.setDecoder(id, std::make_unique<yoha::bench::SilentPcm>(kFrames));
    Vx::cAudioPlayParam param;
    param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
    for (int i = 0; i < kChannels; ++i) {
        Vx::cAudioChannel* channel = audio->play(&pool, id, param);
        if (!channel) {
            state.SkipWithError("play failed");
            return;
        }
        channel->startVolumeFade(0.2f, 1.0f, kFadeFrames);
        channel->startPanFade(-1.0f, 1.0f, kFadeFrames);
        channel->startPitchFade(0.5f, 1.5f, kFadeFrames);
    }
    std::vector<Vx::cAudioChannel*>& channels = audio->getChannels();
    for (auto _ : state) {
        audio->update();
        for (Vx::cAudioChannel* channel : channels) channel->updateA();
        benchmark::ClobberMemory();
    }
    audio.reset();
    tasks.reset();
}

// Baseline: the same work per channel in a plain loop over flat records, set on 128 mixer
// voices directly: each record's own recursive lock (other jobs stop, pause and fade
// channels), the playing state and the voice's end, the linear volume, pan, balance (idle)
// and pitch fades of the channel's own length, the stop and
// pause gains, the category factor from the user's live gains and levels, the output gains
// and mono-to-stereo matrix, one hand-over of volume, matrix and ratio to the voice, and the
// play time; and per frame the drop of ended records from the list.
void BM_AudioFrame_128Channels_Baseline(benchmark::State& state) {
    platform::NullAudioOutput out(2);
    std::vector<int16_t> silence(kFrames);
    platform::AudioBuffer buffer;
    buffer.data = reinterpret_cast<const uint8_t*>(silence.data());
    buffer.bytes = kFrames * 2;
    buffer.loopCount = platform::kLoopInfinite;
    // A channel's linear fade: its length is the channel's own (a division, as for any
    // length), the value is held at the end and the fade stops there; an idle one is skipped.
    struct Fade {
        float start = 0.0f, end = 0.0f, time = 0.0f, length = 0.0f, value = 0.0f;
        bool active = false;
        float step() {
            if (!active) return value;
            value = time >= length ? end : end + (start - end) * ((length - time) / length);
            time += 1.0f;
            if (time > length) {
                value = end;
                active = false;
            }
            return value;
        }
    };
    struct Voice {
        // The channel's lock is recursive (its setters call each other), so this one is too.
        platform::RecursiveMutex lock;
        platform::SourceVoice* voice = nullptr;
        bool playing = true;
        std::atomic<bool> ended{false};
        uint8_t category = 1;
        Fade volume{}, pan{}, pitch{};
        Fade balance{};
        float pauseGain = 1.0f, pauseRate = 0.0f, stopGain = 1.0f, stopRate = 0.0f;
        float playTime = 0.0f;
        std::array<float, 16> matrix{};
    };
    // The user's category gains and levels (master last) and the ducking factor; the
    // compiler cannot take them for constants.
    struct Levels {
        std::array<float, 4> gains{1.0f, 1.0f, 1.0f, 1.0f};
        std::array<uint32_t, 4> levels{100, 100, 100, 100};
        float full = 100.0f;
        float ducking = 1.0f;
    };
    Levels levels;
    benchmark::DoNotOptimize(&levels);
    std::vector<Voice> records(kChannels);
    std::vector<Voice*> voices;
    platform::PcmFormat format;
    format.channels = 1;
    format.sampleRate = 48000;
    for (Voice& v : records) {
        v.voice = out.mixer().createVoice(format, nullptr);
        v.voice->submit(buffer);
        v.voice->start();
        const auto length = static_cast<float>(kFadeFrames);
        v.volume = {0.2f, 1.0f, 0.0f, length, 0.2f, true};
        v.pan = {-1.0f, 1.0f, 0.0f, length, -1.0f, true};
        v.pitch = {0.5f, 1.5f, 0.0f, length, 0.5f, true};
        voices.push_back(&v);
    }
    const uint32_t speakerBits = out.mixer().speakerBits();
    benchmark::DoNotOptimize(speakerBits);
    for (auto _ : state) {
        std::erase_if(voices, [](const Voice* v) { return v->ended.load(); });
        for (Voice* v : voices) {
            platform::ScopedLock guard(v->lock);
            if (!v->playing) continue;
            const float volume = v->volume.step();
            if (v->stopRate != 0.0f) v->stopGain = std::clamp(v->stopGain + v->stopRate, 0.0f, 1.0f);
            if (v->pauseRate != 0.0f) v->pauseGain = std::clamp(v->pauseGain + v->pauseRate, 0.0f, 1.0f);
            const uint8_t c = v->category;
            const float category = (levels.gains[c] * levels.gains[3]) *
                                   ((static_cast<float>(levels.levels[c]) / levels.full) *
                                    (static_cast<float>(levels.levels[3]) / levels.full)) *
                                   levels.ducking;
            const float pan = std::clamp(v->pan.step(), -1.0f, 1.0f);
            const float pitch = std::clamp(v->pitch.step(), 0.01f, 2.0f);
            const float balance = v->balance.step();
            const bool rear = speakerBits & 0x18u;
            const float b = rear ? balance : 0.0f;
            float left = (1.0f - pan) * 0.5f, right = (1.0f + pan) * 0.5f;
            if (b < 0.0f) {
                left *= 1.0f + b;
                right *= 1.0f + b;
            }
            v->matrix.fill(0.0f);
            v->matrix[0] = left;
            v->matrix[1] = right;
            platform::VoiceSettings settings;
            settings.hasVolume = true;
            settings.volume = v->pauseGain * volume * v->stopGain * category;
            settings.hasRatio = true;
            settings.ratio = pitch;
            settings.matrix = v->matrix.data();
            settings.matrixSourceChannels = 1;
            settings.matrixOutputChannels = 2;
            v->voice->apply(settings);
            if (v->ended.load()) v->playing = false;
            v->playTime += 1.0f;
        }
        benchmark::ClobberMemory();
    }
    for (Voice& v : records) out.mixer().destroyVoice(v.voice);
}

BENCHMARK(BM_AudioFrame_128Channels);
BENCHMARK(BM_AudioFrame_128Channels_Baseline);

}  // namespace
