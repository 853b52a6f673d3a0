#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

inline Vx::sAudio& audioEngine() {
    static Vx::sAudio* engine = [] {
        enterTempFolder();
        auto* audio = new Vx::sAudio(Vx::nAudio::SETTING_T{100, 1, 0, 8},
                                     std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        Vx::nFrameworkAudioCb::install();
        return audio;
    }();
    return *engine;
}

// Writes the input as the sound file "Fuzz/input.<extension>", loads it into a pool as
// the sound of its entry would be, and decodes it again block by block with loop points,
// as a stream would.
inline void decodeSound(const char* extension, const uint8_t* data, size_t size) {
    audioEngine();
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

    std::unique_ptr<Vx::iAudioDecoder> decoder(Vx::iAudioDecoder::newFromCodec(Vx::iAudioDecoder::codecOfPath(relative)));
    if (!decoder) return;
    if (decoder->setup("dataWin/" + relative, raw)) {
        std::vector<uint8_t> block(32768);
        for (int i = 0; i < 8; ++i) {
            if (decoder->decodeBlock(block.data(), static_cast<uint32_t>(block.size()), 100, 3000, nullptr) == 2) break;
        }
        decoder->seekTime(0.25f);
        decoder->decodeBlock(block.data(), 4096, 0, 0, nullptr);
    }
}

}  // namespace yoha::fuzz
