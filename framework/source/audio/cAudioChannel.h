#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "audio/cAudioVoiceXA2.h"
#include "audio/iAudioField.h"
#include "audio/iAudioVoice.h"
#include "math/cEasing.h"
#include "platform/RecursiveMutex.h"
#include "system/Task.h"

namespace Vx {

class cAudioPool;
class cAudioDatabase;
class sAudio;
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
//
// Threads: the channel's update runs on a job thread while other jobs may stop, pause,
// resume or fade it; those operations and the update take the channel's own lock. The
// mixing thread reads the flags, state and play time (atomic) and never takes the lock.
// The engine's lock may be held when the channel's is taken, never the other way round:
// the end callback runs outside the channel's lock.
//
// Every playing channel is updated every frame, so what the update reads and writes is
// declared first and the object starts on a cache line: the update touches four lines of
// it. What only play, the finders and the end read follows.
class alignas(64) cAudioChannel : public Task {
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

    explicit cAudioChannel(uint16_t key = 0);
    ~cAudioChannel() override;

    void updateA() override;
    void kill() override;
    virtual bool play(cAudioPool* pool, uint16_t id, const cAudioPlayParam& param);
    virtual bool isStream() const { return false; }
    virtual void onStart();

    // The fades below run linearly over frames; a fade whose ends are equal stops the easing.
    // Every one ignores an ended channel.

    // Volume clamped to 0..1; with frames above 0 it fades from the current value,
    // otherwise it is set and pushed to the voice at once.
    void setVolume(float volume, int32_t frames);
    void startVolumeFade(float from, float to, int32_t frames);
    // Only for sounds of 1 or 2 channels; pan clamped to -1..1. Frames above 0 fade from the
    // current pan, 0 sets it, below 0 only re-applies the current pan. The gains go to the
    // voice at once.
    void setPan(float pan, int32_t frames);
    void startPanFade(float from, float to, int32_t frames);
    // Front (-1) against rear (1) speakers; the next update pushes the gains.
    void setBalance(float balance, int32_t frames);
    void startBalanceFade(float from, float to, int32_t frames);
    // The frequency ratio, 0.01..2: set at once and pushed to the voice, or faded.
    void setPitch(float pitch);
    void startPitchFade(float from, float to, int32_t frames);
    void stop(int32_t frames);
    // Makes the sound positioned: from the next update it follows the attachment and the
    // field places it for the listener. Only a live channel with a voice. A distance below
    // the smallest normal float means never attenuated, a negative Doppler scaler the
    // largest one.
    void setAttachment(const cAttachment& attachment, float fullVolumeDistance, float dopplerScaler,
                       uint8_t listener);
    // The sound stays where it was last placed (its owner is going away).
    void detach();
    // Which listener hears a positioned sound; nothing without an emitter.
    void setListener(uint8_t listener);
    // The attenuation shape of a positioned sound (0 or 1 plain, 2 squared, 3
    // inverse-squared); nothing without an emitter.
    void setEmitterCurve(uint8_t curve);
    // Fades the channel to silence over frames (at once with 0) and pauses it there.
    void pause(int32_t frames);
    // Resumes a channel the pause fade took down: only while the pause-fade flag is set.
    void resume(int32_t frames);
    // The volume pushed to the voice.
    float calcVolume() const;

    bool isLiveChannel() const { return mChannelState.load() < CH_ENDED; }
    bool isFadingOut() const { return mStopRate.load() <= -0.00001f; }
    uint16_t getKey() const { return mKey; }
    int32_t getSerial() const { return mSerial; }
    uint16_t getSoundId() const { return mSoundId; }
    cAudioPool* getPool() const { return mPool; }
    cAudioDatabase* getEntry() const { return mEntry; }
    iAudioDecoder* getDecoder() const { return mDecoder; }
    iAudioVoice* getVoice() const { return mVoice.get(); }
    // Null until the first setAttachment; written under the channel's lock. The field
    // reads it inside the channel's update, the debug overlay between frames.
    nAudio::EMITTER_T* getEmitter() const { return mEmitter.get(); }
    const Vec3& getLastPosition() const { return mLastPosition; }

    // The sound belongs to the stage it was started in: leaving that stage stops it.
    std::atomic<uint8_t> mbStageBound{0};

protected:
    // One update under the lock; true when the channel is to be killed.
    bool step(float dt);
    // Under the lock at kill, after the voice has gone: a stream drops its decoder.
    virtual void onKilled() {}
    // setPan under the lock the caller holds.
    void applyPan(float pan, int32_t frames);
    void pushPan();
    // The update's applyPan and pushPan: clamps the pan in place and, when the sound takes
    // a pan, gives its output gains and the engine's speaker count.
    bool panGains(const sAudio* audio, nAudio::OUTPUT_GAINS_T& gains, int& speakers);
    // calcVolume with the engine the caller has at hand (null: no category factor).
    float volumeWith(const sAudio* audio) const;
    // The output gains of the present pan and balance on the engine's speakers.
    void outputGains(const sAudio& audio, nAudio::OUTPUT_GAINS_T& gains) const;
    // The fade rules shared by every easing: from and to clamped, equal ends stop it.
    static void startFade(cEasing<float>& easing, float from, float to, int32_t frames);

public:
    // Shared with the mixing thread, so atomic.
    std::atomic<uint8_t> mFlags{0};
    std::atomic<uint8_t> mChannelState{CH_STARTING};
    // Read by the engine's finders under the engine's lock while the channel is killed.
    std::atomic<uint8_t> mCategory{CATEGORY_BGM};
    std::atomic<float> mPlayTime{0.0f};
    float mPauseGain = 1.0f;
    float mPauseRate = 0.0f;  // per frame; negative fades out
    float mStopGain = 1.0f;
    // The stage's own level over its sounds (the stage audio volume), 1 by default; the stage
    // writes it from its task while the channel's update reads it.
    std::atomic<float> mStageGain{1.0f};
    // The engine reads it to tell a fading channel (play's rules) without the channel's lock.
    std::atomic<float> mStopRate{0.0f};

protected:
    std::unique_ptr<cAudioVoiceXA2> mVoice;
    iAudioDecoder* mDecoder = nullptr;
    std::unique_ptr<nAudio::EMITTER_T> mEmitter;

public:
    // The channel's own volume, 0..1.
    cEasing<float> mVolume;
    cEasing<float> mPan;
    cEasing<float> mPitch;
    cEasing<float> mBalance;

protected:
    mutable platform::RecursiveMutex mLock;

    uint16_t mSoundId = 0xFFFF;
    uint16_t mKey = 0;
    int32_t mSerial = 0;
    cAudioPool* mPool = nullptr;
    cAudioDatabase* mEntry = nullptr;
    Vec3 mLastPosition;

public:
    std::atomic<int32_t> mTag{0};
    // Whoever played the sound for something that may go away before it ends (a character);
    // not owned, null by default. Read and written under the audio manager's lock.
    void* mpOwner = nullptr;
    std::function<void(cAudioChannel*)> mEndCallback;
};

}  // namespace Vx
