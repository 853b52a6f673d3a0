#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannelStream.h"
#include "audio/cAudioPool.h"
#include "audio/cAudioXA2.h"
#include "audio/iAudioDecoder.h"
#include "audio/nFrameworkAudioCb.h"
#include "audio/sAudio.h"
#include "platform/AudioOutput.h"
#include "support/FuzzSupport.h"

// The sound engine the sound targets read through: the null output, the framework's file
// hooks, made once per process.
namespace yoha::fuzz {

struct AUDIO_ENGINE_T {
    Vx::sAudio* mAudio = nullptr;
    platform::NullAudioOutput* mOutput = nullptr;
};

inline AUDIO_ENGINE_T& audioEngine() {
    static AUDIO_ENGINE_T engine = [] {
        enterTempFolder();
        auto output = std::make_unique<platform::NullAudioOutput>(2);
        AUDIO_ENGINE_T made;
        made.mOutput = output.get();
        made.mAudio = new Vx::sAudio(Vx::nAudio::SETTING_T{100, 1, 0, 8},
                                     std::make_unique<Vx::cAudioXA2>(std::move(output)));
        Vx::nFrameworkAudioCb::install();
        return made;
    }();
    return engine;
}

// A block reports no more bytes than it holds: a stream submits what it reports.
inline int decodeCheckedBlock(Vx::iAudioDecoder& decoder, uint8_t* block, uint32_t size, uint32_t loopBegin,
                              uint32_t loopEnd) {
    uint32_t bytes = 0;
    const int result = decoder.decodeBlock(block, size, loopBegin, loopEnd, &bytes);
    if (bytes > size) __builtin_trap();
    return result;
}

// Writes the input as the sound file "Fuzz/input.<extension>", loads it into a pool as
// the sound of its entry would be, decodes it again block by block with loop points, as a
// stream would, and plays it as a stream (with loop points) on the null output for a few
// refills of its ring.
inline void decodeSound(const char* extension, const uint8_t* data, size_t size) {
    AUDIO_ENGINE_T& engine = audioEngine();
    const std::string relative = std::string("Fuzz/input.") + extension;
    writeDataFile(relative, data, size);
    Vx::cAudioPool pool;
    pool.setDirectory("dataWin");
    auto entry = std::make_unique<Vx::cAudioDatabase>();
    entry->mPath = relative;
    entry->mCategory = 1;
    Vx::cAudioDatabase* raw = entry.get();
    pool.addEntry(std::move(entry));
    pool.load(0);
    auto streamEntry = std::make_unique<Vx::cAudioDatabase>();
    streamEntry->mPath = relative;
    streamEntry->mCategory = 0;
    streamEntry->mbStream = true;
    streamEntry->mLoopBegin = 100;
    streamEntry->mLoopEnd = 30000;
    const uint16_t streamId = pool.addEntry(std::move(streamEntry));

    std::unique_ptr<Vx::iAudioDecoder> decoder(
        Vx::iAudioDecoder::newFromCodec(Vx::iAudioDecoder::codecOfPath(relative)));
    if (!decoder) return;
    if (decoder->setup("dataWin/" + relative, raw)) {
        std::vector<uint8_t> block(32768);
        for (int i = 0; i < 8; ++i) {
            if (decodeCheckedBlock(*decoder, block.data(), static_cast<uint32_t>(block.size()), 100, 3000) ==
                2)
                break;
        }
        decoder->seekTime(0.25f);
        decodeCheckedBlock(*decoder, block.data(), 4096, 0, 0);
    }

    // The channel's own task work is not needed for the mixer to pull the stream.
    auto channel = std::make_unique<Vx::cAudioChannelStream>();
    Vx::cAudioPlayParam param;
    param.mFlags = Vx::cAudioPlayParam::FLAG_NO_HISTORY;
    if (channel->play(&pool, streamId, param)) {
        for (int i = 0; i < 40; ++i) engine.mOutput->mix(1600);
    }
    channel.reset();
}

}  // namespace yoha::fuzz
