#pragma once
#include <cstdint>

#include "system/Task.h"

namespace Vx {

// A playing sound. So far it carries what pausing and resuming touch: its state,
// category, pause fade and volume fade. Voices and decoding come with the sound engine.
class cAudioChannel : public Task {
public:
    enum Flag : uint8_t { FLAG_PAUSE_FADE = 0x01 };
    enum ChannelState : uint8_t {
        CH_STARTING = 0,
        CH_PLAYING = 1,
        CH_PAUSED = 2,
        CH_ENDED = 3,
        CH_KILLED = 4,
    };
    enum Category : uint8_t { CATEGORY_BGM = 0, CATEGORY_SE = 1, CATEGORY_VOICE = 2, CATEGORY_ENV = 3 };

    // The volume fade: a linear run from start to end over a number of frames.
    struct VolumeFade {
        float mCurrent = 1.0f;
        float mStart = 1.0f;
        float mEnd = 1.0f;
        int32_t mFrames = 0;  // 0: stopped at mCurrent
    };

    cAudioChannel() = default;
    ~cAudioChannel() override = default;

    // Volume clamped to 0..1; with frames above 0 it fades from the current value.
    void setVolume(float volume, int32_t frames);
    void startVolumeFade(float from, float to, int32_t frames);
    // Resumes a channel the pause fade took down: only while the pause-fade flag is set.
    void resume(int32_t frames);

    bool isLiveChannel() const { return mChannelState < CH_ENDED; }

    uint8_t mFlags = 0;
    uint8_t mChannelState = CH_STARTING;
    uint8_t mCategory = CATEGORY_BGM;
    VolumeFade mVolume;
    float mPauseGain = 1.0f;
    float mPauseRate = 0.0f;  // per frame; negative fades out
};

}  // namespace Vx
