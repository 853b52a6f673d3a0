#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/cAudioVolume.h"
#include "audio/iAudioApi.h"
#include "system/Singleton.h"

namespace Vx {

class cAudioPool;
class cAudioDatabase;

namespace nAudio {
// The engine's settings: full level, one stream per category, stereo only, task list.
struct SETTING_T {
    uint8_t mUserVolumeLevel = 100;
    uint8_t mOneStreamPerCategory = 1;
    uint8_t mStereoOnly = 0;
    uint8_t mTaskList = 8;
};
}  // namespace nAudio

// Recent plays: a repeat of a pool and id within three updates is dropped.
class cAudioHistory {
public:
    struct Entry {
        const cAudioPool* mPool = nullptr;
        int16_t mId = -1;
        uint8_t mAge = 0;
    };
    // False when the sound is in the history; else records it (when a slot is free).
    bool admit(const cAudioPool* pool, uint16_t id);
    void age();

    std::array<Entry, 32> mEntries{};
};

// The sound engine: plays sounds by its rules as channel tasks and keeps the list of them.
// Its lock guards the channel list against jobs that play, find and stop sounds.
class sAudio : public Singleton, public GlobalInstance<sAudio> {
public:
    // No back end: never ready (callers' tests that only need the channel list).
    sAudio();
    // api null: the SDL output (its dummy driver when no card opens).
    explicit sAudio(const nAudio::SETTING_T& setting, std::unique_ptr<iAudioApi> api = nullptr);
    ~sAudio() override;

    // Once a frame on the main thread, outside the task phases.
    virtual void update();

    cAudioChannel* play(cAudioPool* pool, uint16_t id, const cAudioPlayParam& param = cAudioPlayParam());
    cAudioChannel* findChannel(int32_t serial);
    cAudioChannel* findChannelBySound(const cAudioDatabase* entry);
    cAudioChannel* findBgmChannel();
    cAudioChannel* findChannelByTag(int32_t tag);
    void stop(int32_t serial, int32_t frames, uint8_t detach = 0);
    void stopByTag(int32_t tag, int32_t frames);
    // Mask bits: 0 BGM, 1 SE, 2 VOICE; ENV is never excluded.
    void stopAll(int32_t frames, uint32_t exclusionMask);
    void pauseAll(int32_t frames, uint32_t exclusionMask);
    // Every channel in state 2 or below whose category is not excluded resumes.
    void resumeAll(int32_t frames, uint32_t exclusionMask);
    // Every live BGM channel fades to the volume over 15 frames.
    void setBgmVolume(float volume);

    bool isReady() const { return mbReady; }
    bool isDisabled() const { return mbDisabled; }
    void setDisabled(bool disabled) { mbDisabled = disabled; }
    bool isPerformanceCapture() const { return mbPerformanceCapture; }
    void setPerformanceCapture(bool capture) { mbPerformanceCapture = capture; }
    uint8_t getSpeakerCount() const { return mSpeakerCount; }
    uint32_t getSpeakerBits() const { return mSpeakerBits; }
    iAudioApi* getApi() const { return mApi.get(); }
    uint8_t getTaskList() const { return mTaskList; }
    void setTaskList(uint8_t list) { mTaskList = list; }
    int32_t nextSerial() { return mSerial.fetch_add(1); }
    cAudioHistory& getHistory() { return mHistory; }

    // The channels in play order; not owned (the task scheduler deletes channels).
    std::vector<cAudioChannel*>& getChannels() { return mChannels; }

    // The gains and levels of the categories (factors of every channel's volume).
    cAudioVolume* getVolume() const { return mVolume.get(); }

    // The streaming decoder's buffer bytes; there is no decoder yet.
    bool hasDecoder() const { return false; }
    uint64_t getDecoderBytes() const { return 0; }

    // The output as the system report reads it.
    bool isStarted() const { return mbReady; }
    uint32_t getOutputChannels() const { return mSpeakerCount; }
    uint8_t getSpeakerMask() const { return static_cast<uint8_t>(mSpeakerBits); }

private:
    bool isExcluded(const cAudioChannel& channel, uint32_t exclusionMask) const;
    void fadeOut(cAudioChannel& channel, int32_t frames);

    bool mbReady = false;
    bool mbDisabled = false;
    bool mbLfeRedirect = false;
    uint8_t mSpeakerCount = 1;
    uint32_t mSpeakerBits = 0;
    uint8_t mTaskList = 8;
    uint16_t mKeyCounter = 0;
    std::atomic<int32_t> mSerial{1};
    std::unique_ptr<iAudioApi> mApi;
    std::vector<cAudioChannel*> mChannels;
    cAudioHistory mHistory;
    bool mbOneStream = true;
    bool mbPerformanceCapture = false;
    std::unique_ptr<cAudioVolume> mVolume;
};

}  // namespace Vx
