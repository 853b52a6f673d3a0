#pragma once
#include <cstdint>
#include <vector>

#include "audio/cAudioChannel.h"
#include "system/Singleton.h"

namespace Vx {

// The sound engine. So far: the channel list and the operations pausing and
// resuming use. Its lock guards the channel list against jobs that play sounds.
class sAudio : public Singleton, public GlobalInstance<sAudio> {
public:
    sAudio();
    ~sAudio() override = default;

    // Every live BGM channel fades to the volume over 15 frames.
    void setBgmVolume(float volume);
    // Every channel in state 2 or below whose category is not excluded resumes with a
    // fade-in over the frames. Mask bits: 0 BGM, 1 SE, 2 VOICE; ENV is never excluded.
    void resumeAll(int32_t frames, uint32_t exclusionMask);

    // The channels in play order; not owned (the task scheduler deletes channels).
    std::vector<cAudioChannel*>& getChannels() { return mChannels; }

    // The user's volumes in percent, by category: 0 BGM, 1 SE, 2 voice, 3 master.
    enum UserVolume : uint32_t { USER_VOLUME_BGM, USER_VOLUME_SE, USER_VOLUME_VOICE, USER_VOLUME_MASTER };
    static constexpr uint32_t kUserVolumeCount = 4;
    // 0 for an index past the record.
    int32_t getUserVolume(uint32_t index) const;
    // Limited to 0 .. the common maximum.
    void setUserVolume(uint32_t index, int32_t volume);
    int32_t getUserVolumeMax() const { return mUserVolumeMax; }

    // Once a frame in the update block.
    virtual void update() {}

    // Per category, a multiplier of every channel's volume (1.0 by default).
    void setCategoryCount(uint32_t count) { mCategoryVolume.assign(count, 1.0f); }
    uint32_t getCategoryCount() const { return static_cast<uint32_t>(mCategoryVolume.size()); }
    // Ignored for a category past the count.
    void setCategoryVolume(uint32_t category, float volume) {
        if (category < mCategoryVolume.size()) mCategoryVolume[category] = volume;
    }
    float getCategoryVolume(uint32_t category) const {
        return category < mCategoryVolume.size() ? mCategoryVolume[category] : 1.0f;
    }

    // The streaming decoder's buffer bytes; there is no decoder yet.
    bool hasDecoder() const { return false; }
    uint64_t getDecoderBytes() const { return 0; }

    // The output as the system report reads it. No output is started yet.
    bool isStarted() const { return mbStarted; }
    bool isDisabled() const { return mbDisabled; }
    uint32_t getOutputChannels() const { return mOutputChannels; }
    uint8_t getSpeakerMask() const { return mSpeakerMask; }

private:
    bool mbStarted = false;
    bool mbDisabled = false;
    uint32_t mOutputChannels = 0;
    uint8_t mSpeakerMask = 0;
    std::vector<cAudioChannel*> mChannels;
    int32_t mUserVolume[kUserVolumeCount] = {100, 100, 100, 100};
    int32_t mUserVolumeMax = 100;
    std::vector<float> mCategoryVolume;
};

}  // namespace Vx
