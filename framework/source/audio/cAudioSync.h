#pragma once
#include <cstdint>
#include <vector>

#include "audio/cAudioChannel.h"

namespace Vx {

class cAudioPool;

// Tracks that play together in sync, one of them audible: layers of one piece of music.
// Switching the audible track cross-fades without losing the others' place.
class cAudioSync {
public:
    struct TRACK_T {
        cAudioPool* mPool = nullptr;
        uint16_t mId = 0;
        cAudioPlayParam mParam;
    };

    cAudioSync() = default;
    ~cAudioSync();
    cAudioSync(const cAudioSync&) = delete;
    cAudioSync& operator=(const cAudioSync&) = delete;

    // Stops the previous set at once and starts every track; all but the selected one
    // start silent. The caller's tracks are not changed.
    void play(const std::vector<TRACK_T>& tracks, uint8_t selected);
    // Fades the selected track to the set's volume and the others to 0.
    void selectTrack(uint8_t track, int32_t frames);
    void stop(int32_t frames);
    // Lets the channels go without stopping them: they play on for whoever takes them next.
    void forget() { mSerials.clear(); }

    uint8_t getSelectedTrack() const { return mSelected; }
    float getVolume() const { return mVolume; }
    void setVolume(float volume) { mVolume = volume; }
    const std::vector<int32_t>& getSerials() const { return mSerials; }

private:
    uint8_t mSelected = 0;
    float mVolume = 1.0f;
    std::vector<int32_t> mSerials;
};

}  // namespace Vx
