#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/iAudioVoice.h"
#include "system/Task.h"

namespace Vx {

class cAudioPool;
class cAudioDatabase;
class iAudioDecoder;

// How a sound is started.
class cAudioPlayParam {
public:
    enum Flag : uint32_t {
        FLAG_RANDOM_START = 0x01,
        FLAG_CENTER_FIXED = 0x02,
        FLAG_NO_HISTORY = 0x04,
        FLAG_SILENT_START = 0x08,
        FLAG_KEEP_STREAMS = 0x10,
    };
    virtual ~cAudioPlayParam() = default;

    uint8_t mMode = 0;  // 0 always new, 1 return the playing channel, 2 restart it
    uint32_t mFlags = 0;
    float mStartTime = 0.0f;
    std::string mName;
};

// A playing sound: a task of the engine's task list with its voice on the mixer.
class cAudioChannel : public Task {
public:
    enum Flag : uint8_t {
        FLAG_PAUSE_FADE = 0x01,
        FLAG_DELAYED_FINISH = 0x02,
        FLAG_LOOP = 0x04,
        FLAG_CENTER_FIXED = 0x08,
    };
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
        float mTime = 0.0f;
    };

    explicit cAudioChannel(uint16_t key = 0);
    ~cAudioChannel() override;

    void updateA() override;
    void kill() override;
    virtual bool play(cAudioPool* pool, uint16_t id, const cAudioPlayParam& param);
    virtual bool isStream() const { return false; }
    virtual void onStart();

    // Volume clamped to 0..1; with frames above 0 it fades from the current value.
    void setVolume(float volume, int32_t frames);
    void startVolumeFade(float from, float to, int32_t frames);
    // Only for sounds of 1 or 2 channels; frames below 0 only re-apply the current pan.
    void setPan(float pan, int32_t frames);
    void stop(int32_t frames);
    // Resumes a channel the pause fade took down: only while the pause-fade flag is set.
    void resume(int32_t frames);
    // The volume pushed to the voice.
    float calcVolume() const;

    bool isLiveChannel() const { return mChannelState.load() < CH_ENDED; }
    bool isFadingOut() const { return mStopRate <= -0.00001f; }
    uint16_t getKey() const { return mKey; }
    int32_t getSerial() const { return mSerial; }
    uint16_t getSoundId() const { return mSoundId; }
    cAudioPool* getPool() const { return mPool; }
    cAudioDatabase* getEntry() const { return mEntry; }
    iAudioDecoder* getDecoder() const { return mDecoder; }
    iAudioVoice* getVoice() const { return mVoice.get(); }

    // Shared with the mixing thread, so atomic.
    std::atomic<uint8_t> mFlags{0};
    std::atomic<uint8_t> mChannelState{CH_STARTING};
    std::atomic<float> mPlayTime{0.0f};
    uint8_t mCategory = CATEGORY_BGM;
    VolumeFade mVolume;
    float mPauseGain = 1.0f;
    float mPauseRate = 0.0f;  // per frame; negative fades out
    float mStopGain = 1.0f;
    float mStopRate = 0.0f;
    float mPan = 0.0f;
    float mBalance = 0.0f;
    float mPitch = 1.0f;
    int32_t mTag = 0;
    std::function<void(cAudioChannel*)> mEndCallback;

protected:
    void pushPan();

    uint16_t mSoundId = 0xFFFF;
    uint16_t mKey = 0;
    int32_t mSerial = 0;
    cAudioPool* mPool = nullptr;
    cAudioDatabase* mEntry = nullptr;
    iAudioDecoder* mDecoder = nullptr;
    std::unique_ptr<iAudioVoice> mVoice;
};

}  // namespace Vx
