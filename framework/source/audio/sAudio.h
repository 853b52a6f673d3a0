#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioChannel.h"
#include "audio/cAudioVolume.h"
#include "audio/iAudioApi.h"
#include "audio/iAudioField.h"
#include "device/Files.h"
#include "system/Singleton.h"

namespace Vx {

class cAudioPool;
class cAudioDatabase;
class iAudioDecoder;

namespace nAudio {
// The engine's replaceable hooks, in the engine's order. Sound files are sized, requested,
// opened, read, moved in and closed only through 1-8; 9 places the listeners.
// 1: the bytes of the sound at path (0 when it cannot be sized).
using GetFileSizeCb = std::function<uint64_t(const std::string& path, cAudioDatabase* entry)>;
// 2: asks for the file to be loaded, at once when sync is set. The engine never calls it.
using RequestFileCb = std::function<void(const std::string& path, bool sync, cAudioDatabase* entry)>;
// 3: a new database entry, for the pools' database readers.
using CreateDatabaseCb = std::function<std::unique_ptr<cAudioDatabase>()>;
// 4: opens the sound for the decoder, which keeps the file state; false when it cannot.
using OpenFileCb = std::function<bool(iAudioDecoder* decoder, const std::string& path, cAudioDatabase* entry)>;
// 5: reads up to count elements of elementSize bytes; the elements read.
using ReadFileCb =
    std::function<uint64_t(iAudioDecoder* decoder, void* buffer, uint64_t elementSize, uint64_t count)>;
// 6: moves the decoder's position; 0, or -1 on failure.
using SeekFileCb =
    std::function<int64_t(iAudioDecoder* decoder, int64_t offset, Zarnik::CFilesTypes::ESeekPositionType origin)>;
// 7: closes what 4 opened.
using CloseFileCb = std::function<void(iAudioDecoder* decoder)>;
// 8: the decoder's position within the sound.
using TellFileCb = std::function<int64_t(iAudioDecoder* decoder)>;
// 9: where listener index is, given its offset.
using ListenerTransformCb = std::function<LISTENER_TRANSFORM_T(uint8_t listener, const Vec3& offset)>;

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
    // The first stream channel that is live and not fading out.
    cAudioChannel* findStreamChannel();
    cAudioChannel* findChannelByTag(int32_t tag);
    void stop(int32_t serial, int32_t frames, uint8_t detach = 0);
    void stopByTag(int32_t tag, int32_t frames);
    // Mask bits: 0 BGM, 1 SE, 2 VOICE; ENV is never excluded.
    void stopAll(int32_t frames, uint32_t exclusionMask);
    void pauseAll(int32_t frames, uint32_t exclusionMask);
    // Every live channel bound to the stage stops at once.
    void stopStageBound();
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

    // The 3D field; it lives as long as the engine.
    iAudioField* getField() const { return mField.get(); }
    // A back end's own field in place of the plain one; initialised when the engine is ready.
    void setField(std::unique_ptr<iAudioField> field);
    // The pool that sound resources decode into; not owned (the game's front end sets it).
    cAudioPool* getDefaultPool() const { return mDefaultPool; }
    void setDefaultPool(cAudioPool* pool) { mDefaultPool = pool; }
    // When set and the output has an LFE speaker, the 3D calculation feeds the LFE too.
    bool isLfeRedirect() const { return mbLfeRedirect; }
    void setLfeRedirect(bool redirect) { mbLfeRedirect = redirect; }

    // The hooks, each named as it is called: audio->readFileCb()(decoder, buffer, 1, n).
    // Calling an empty hook throws std::bad_function_call.
    const nAudio::GetFileSizeCb& getFileSizeCb() const { return mGetFileSizeCb; }
    const nAudio::RequestFileCb& requestFileCb() const { return mRequestFileCb; }
    const nAudio::CreateDatabaseCb& createDatabaseCb() const { return mCreateDatabaseCb; }
    const nAudio::OpenFileCb& openFileCb() const { return mOpenFileCb; }
    const nAudio::ReadFileCb& readFileCb() const { return mReadFileCb; }
    const nAudio::SeekFileCb& seekFileCb() const { return mSeekFileCb; }
    const nAudio::CloseFileCb& closeFileCb() const { return mCloseFileCb; }
    const nAudio::TellFileCb& tellFileCb() const { return mTellFileCb; }
    const nAudio::ListenerTransformCb& listenerTransformCb() const { return mListenerTransformCb; }
    void setGetFileSizeCb(nAudio::GetFileSizeCb cb) { mGetFileSizeCb = std::move(cb); }
    void setRequestFileCb(nAudio::RequestFileCb cb) { mRequestFileCb = std::move(cb); }
    void setCreateDatabaseCb(nAudio::CreateDatabaseCb cb) { mCreateDatabaseCb = std::move(cb); }
    void setOpenFileCb(nAudio::OpenFileCb cb) { mOpenFileCb = std::move(cb); }
    void setReadFileCb(nAudio::ReadFileCb cb) { mReadFileCb = std::move(cb); }
    void setSeekFileCb(nAudio::SeekFileCb cb) { mSeekFileCb = std::move(cb); }
    void setCloseFileCb(nAudio::CloseFileCb cb) { mCloseFileCb = std::move(cb); }
    void setTellFileCb(nAudio::TellFileCb cb) { mTellFileCb = std::move(cb); }
    void setListenerTransformCb(nAudio::ListenerTransformCb cb) { mListenerTransformCb = std::move(cb); }

    // The streaming decoder's buffer bytes; there is no decoder yet.
    bool hasDecoder() const { return false; }
    uint64_t getDecoderBytes() const { return 0; }

    // --- Script settings: per category (0 BGM, 1 SE, 2 VOICE, 3 ENV) a voice limit, never
    // above the back end's voice count, and the output mode byte. Under the engine's lock.
    static constexpr uint32_t kLimitCategories = 4;
    // The back end's voices; 0 without a back end.
    int32_t getBackendVoiceCount() const;
    // 0 for a category past 3.
    int32_t getVoiceLimit(uint32_t category) const;
    // The smaller of limit and the back end's voice count; nothing for a category past 3.
    void setVoiceLimit(uint32_t category, int32_t limit);
    // BGM 40, SE 40, VOICE 100, ENV 50, each at most the back end's voice count.
    void resetVoiceLimits();
    uint8_t getOutputMode() const { return mOutputMode; }
    void setOutputMode(uint8_t mode) { mOutputMode = mode; }

    // The output as the system report reads it.
    bool isStarted() const { return mbReady; }
    uint32_t getOutputChannels() const { return mSpeakerCount; }
    uint8_t getSpeakerMask() const { return static_cast<uint8_t>(mSpeakerBits); }

private:
    // The engine's own hooks: a plain database entry, and the disk for 1 and 4-8.
    void installDefaultHooks();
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
    std::unique_ptr<iAudioField> mField;
    cAudioPool* mDefaultPool = nullptr;
    nAudio::GetFileSizeCb mGetFileSizeCb;
    nAudio::RequestFileCb mRequestFileCb;
    nAudio::CreateDatabaseCb mCreateDatabaseCb;
    nAudio::OpenFileCb mOpenFileCb;
    nAudio::ReadFileCb mReadFileCb;
    nAudio::SeekFileCb mSeekFileCb;
    nAudio::CloseFileCb mCloseFileCb;
    nAudio::TellFileCb mTellFileCb;
    nAudio::ListenerTransformCb mListenerTransformCb;
    std::array<int32_t, kLimitCategories> mVoiceLimits{40, 40, 100, 50};
    uint8_t mOutputMode = 0;
};

}  // namespace Vx
