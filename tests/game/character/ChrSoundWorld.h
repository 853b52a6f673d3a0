#pragma once
#include <memory>
#include <string>

#include "PresetCharacter.h"
#include "audio/cAudioChannel.h"
#include "audio/cAudioDatabase.h"
#include "framework/audio/AudioTestSupport.h"
#include "sound/sAudio.h"
#include "system/Hash.h"

namespace yoha::test {

// The preset world with the game's audio front end: sounds are added to its pools by name
// (each a ten-second tone, its name hash the FNV hash of the name) and play on the null mixer.
class ChrSoundWorld : public PresetWorld {
protected:
    void SetUp() override {
        PresetWorld::SetUp();
        mGameAudio = std::make_unique<::sAudio>();
    }
    void TearDown() override {
        mGameAudio.reset();
        PresetWorld::TearDown();
    }

    // The new sound's id in the pool.
    uint16_t addSound(uint8_t pool, const std::string& name) {
        auto entry = std::make_unique<Vx::cAudioDatabase>();
        entry->mPath = name + ".wav";
        entry->mNameHash = Vx::hashNameFnv(name.c_str());
        Vx::cAudioPool& target = mGameAudio->getPool(pool);
        const uint16_t id = target.addEntry(std::move(entry));
        target.setDecoder(id, std::make_unique<PcmDecoder>(1, 480000));
        return id;
    }
    // Live channels of the engine tagged with the value.
    size_t countTagged(int32_t tag) const {
        size_t count = 0;
        for (Vx::cAudioChannel* channel : mAudio->getChannels())
            count += channel->isLiveChannel() && channel->mTag.load() == tag ? 1 : 0;
        return count;
    }
    // The engine's newest live channel, or null.
    Vx::cAudioChannel* lastChannel() const {
        for (auto it = mAudio->getChannels().rbegin(); it != mAudio->getChannels().rend(); ++it) {
            if ((*it)->isLiveChannel()) return *it;
        }
        return nullptr;
    }

    std::unique_ptr<::sAudio> mGameAudio;
};

}  // namespace yoha::test
