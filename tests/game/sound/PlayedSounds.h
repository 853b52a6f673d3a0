#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/audio/AudioTestSupport.h"
#include "sound/sAudio.h"
#include "system/sTask.h"

namespace yoha::test {

// The sound engine on the null output and the game's front end with pool 0 filled up to
// `lastId`, every entry a short in-memory sound, so that what the code under test plays
// shows as live channels.
struct PlayedSounds {
    explicit PlayedSounds(uint16_t lastId) {
        if (!Vx::sTask::get()) tasks = std::make_unique<Vx::sTask>(1);
        engine = std::make_unique<Vx::sAudio>(
            Vx::nAudio::SETTING_T{100, 1, 0, 8},
            std::make_unique<Vx::cAudioXA2>(std::make_unique<platform::NullAudioOutput>(2)));
        front = std::make_unique<sAudio>();
        for (uint32_t id = 0; id <= lastId; ++id) {
            front->getPool(0).addEntry(std::make_unique<Vx::cAudioDatabase>());
            front->getPool(0).setDecoder(static_cast<uint16_t>(id), std::make_unique<PcmDecoder>(1, 4800));
        }
    }
    ~PlayedSounds() {
        front.reset();
        engine.reset();
        tasks.reset();
    }

    // The sound ids of pool 0 playing now, oldest first.
    std::vector<uint16_t> played() const {
        std::vector<uint16_t> ids;
        for (const Vx::cAudioChannel* channel : engine->getChannels()) {
            if (channel->getPool() == &front->getPool(0)) ids.push_back(channel->getSoundId());
        }
        return ids;
    }

    // Forgets the recent plays, so that the next request of a sound just played is not
    // dropped as a repeat.
    void forgetRecent() { engine->getHistory() = {}; }

    std::unique_ptr<Vx::sTask> tasks;
    std::unique_ptr<Vx::sAudio> engine;
    std::unique_ptr<sAudio> front;
};

}  // namespace yoha::test
