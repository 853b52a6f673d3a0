#pragma once
#include <picojson.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "audio/SoundDatabaseWriter.h"
#include "audio/SoundWriter.h"
#include "framework/audio/AudioFileSupport.h"
#include "sound/sAudio.h"
#include "system/sConfig.h"

namespace yoha::test {

// The engine on the null output with a data root, the file manager with the engine's file
// kinds and the framework's sound hooks (AudioFileRig), a configuration (voice language Jp
// unless a test says otherwise) and the game's front end.
struct GameAudioRig : AudioFileRig {
    GameAudioRig() {
        config = std::make_unique<Vx::sConfig>();
        config->mVoiceLanguage = 0;
        front = std::make_unique<sAudio>();
    }
    ~GameAudioRig() {
        front.reset();
        config.reset();
    }

    // A short mono wave, as the data folder would hold it.
    static std::vector<uint8_t> wave() {
        return tools::writeWave(tools::makeSine(480, 1, 48000, 440.0), 1, 48000);
    }
    // A pool of the front end read from database text through its own entry reader, every
    // entry decoded in memory unless listed in notLoaded.
    void setupPool(uint32_t index, const std::string& json, const std::vector<uint16_t>& notLoaded = {}) {
        picojson::value value;
        ASSERT_TRUE(picojson::parse(value, json).empty());
        Vx::cAudioPool& pool = front->getPool(index);
        ASSERT_TRUE(pool.setupDatabase(value, &sAudio::readLanguage));
        for (uint16_t id = 0; id < pool.getEntryCount(); ++id) {
            if (std::find(notLoaded.begin(), notLoaded.end(), id) == notLoaded.end()) {
                pool.setDecoder(id, std::make_unique<PcmDecoder>(1, 48000));
            }
        }
    }
    // Entries whose paths are "Audio/Se/s<i>.wav" in the given category.
    static std::vector<tools::SoundDbEntry> numbered(size_t count, const std::string& category = "SE") {
        std::vector<tools::SoundDbEntry> entries;
        for (size_t i = 0; i < count; ++i)
            entries.push_back({"Audio/Se/s" + std::to_string(i) + ".wav", category});
        return entries;
    }
    // The live channels playing a sound of the front end's pool.
    std::vector<Vx::cAudioChannel*> channelsOf(uint32_t pool) const {
        std::vector<Vx::cAudioChannel*> found;
        for (Vx::cAudioChannel* channel : audio->getChannels()) {
            if (channel->isLiveChannel() && channel->getPool() == &front->getPool(pool))
                found.push_back(channel);
        }
        return found;
    }

    std::unique_ptr<Vx::sConfig> config;
    std::unique_ptr<sAudio> front;
};

}  // namespace yoha::test
