/*
 * Starts, finds and ends the engine's sounds. play checks a request against the running channels,
 * the back end's voices and a short history of recent requests, then creates a channel, adds it to
 * mChannels and hands it to the task list. update, meant for once a frame, runs the back end,
 * drops dying channels from the list, refreshes the listeners and ages the history. The methods
 * that walk the channels for a request hold the engine's lock while they do so. Without a ready
 * back end, play and update do nothing.
 */
#include "audio/sAudio.h"

#include <algorithm>

#include "audio/cAudioChannelStream.h"
#include "audio/cAudioFieldXA2.h"
#include "audio/cAudioPool.h"
#include "audio/cAudioXA2.h"
#include "audio/nAudioDiskCb.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace Vx {

// Refuses a sound of the same pool and id that is still remembered, so that repeated requests in
// quick succession start it once. When all slots are taken the sound is admitted without being
// remembered, and a repeat of it is admitted too.
bool cAudioHistory::admit(const cAudioPool* pool, uint16_t id) {
    for (const Entry& entry : mEntries) {
        if (entry.mId >= 0 && entry.mPool == pool && entry.mId == static_cast<int16_t>(id)) return false;
    }
    for (Entry& entry : mEntries) {
        if (entry.mId < 0) {
            entry = {pool, static_cast<int16_t>(id), 0};
            break;
        }
    }
    return true;
}

// An entry starts at age 0 and is freed by the third call, when its age reaches 3; until then
// admit refuses the sound.
void cAudioHistory::age() {
    for (Entry& entry : mEntries) {
        if (entry.mId < 0) continue;
        if (++entry.mAge > 2) entry = {};
    }
}

// Makes no back end, so getBackendVoiceCount answers 0 for this engine.
sAudio::sAudio() : mVolume(std::make_unique<cAudioVolume>(4, 100)), mField(std::make_unique<cAudioFieldXA2>()) {
    installDefaultHooks();
    mChannels.reserve(128);
}

sAudio::sAudio(const nAudio::SETTING_T& setting, std::unique_ptr<iAudioApi> api) {
    uint8_t level = setting.mUserVolumeLevel;
    // A level of 0 is not accepted as silence; it is replaced by the full 100.
    if (level == 0) {
        VX_WARNING("User Volume Level can't set zero.");
        level = 100;
    }
    mVolume = std::make_unique<cAudioVolume>(4, level);
    mTaskList = setting.mTaskList;
    mbOneStream = setting.mOneStreamPerCategory != 0;
    installDefaultHooks();
    mChannels.reserve(128);
    mApi = api ? std::move(api) : std::make_unique<cAudioXA2>();
    mField = std::make_unique<cAudioFieldXA2>();
    if (mApi->isReady()) {
        mbReady = true;
        mSpeakerBits = mApi->getSpeakerBits(setting.mStereoOnly != 0);
        mField->init();
        // Later tests override earlier ones, so their order matters: bits 0x3F pass through 2, 3
        // and 4 and end at 6, while 0xFF goes on to 8. With no match the count stays 1.
        uint8_t count = 1;
        const uint32_t b = mSpeakerBits;
        if ((b & 0x03u) == 0x03u) count = 2;
        if (b & 0x04u) count = 3;
        if (b & 0x18u) count = 4;
        if ((b & 0x04u) && (b & 0x18u) == 0x18u) count = 6;
        if ((b & 0x04u) && (b & 0x18u) == 0x18u && (b & 0x60u) == 0x60u) count = 8;
        mSpeakerCount = count;
    } else {
        VX_WARNING("sAudio : API create failed.");
    }
}

sAudio::~sAudio() {
    // The list holds plain pointers: the channels are told to end, and clearing the list deletes
    // none of them.
    for (cAudioChannel* channel : mChannels) channel->kill();
    mChannels.clear();
    mField.reset();
}

void sAudio::installDefaultHooks() {
    mGetFileSizeCb = &nAudioDiskCb::getFileSize;
    mCreateDatabaseCb = [] { return std::make_unique<cAudioDatabase>(); };
    mOpenFileCb = &nAudioDiskCb::open;
    mReadFileCb = &nAudioDiskCb::read;
    mSeekFileCb = &nAudioDiskCb::seek;
    mCloseFileCb = &nAudioDiskCb::close;
    mTellFileCb = &nAudioDiskCb::tell;
}

void sAudio::setField(std::unique_ptr<iAudioField> field) {
    if (!field) return;
    mField = std::move(field);
    // Before the back end is ready the new field is only stored and has no listeners made for it
    // here.
    if (mbReady) mField->init();
}

void sAudio::update() {
    if (!mbReady || mbDisabled) return;
    mApi->update();
    // A killed channel stays in the list, and counts against the voices in play, until its state
    // reaches STATE_DYING and it is dropped here. The order of the others is kept, which play
    // relies on to find the oldest.
    std::erase_if(mChannels, [](cAudioChannel* channel) { return channel->getState() >= Task::STATE_DYING; });
    mField->updateListeners();
    if (sTimer* timer = sTimer::get()) mVolume->getDucking().mBlend.update(timer->getRawDelta());
    mHistory.age();
    if (mbPerformanceCapture) mApi->capturePerformance();
}

cAudioChannel* sAudio::play(cAudioPool* pool, uint16_t id, const cAudioPlayParam& param) {
    // Ids with the top bit set are refused because the history stores ids as int16_t, where a
    // negative value marks a free slot.
    if (!mbReady || mbDisabled || (id & 0x8000u) || !pool || pool->getEntryCount() == 0 ||
        id >= pool->getEntryCount()) {
        return nullptr;
    }
    cAudioDatabase* entry = pool->getEntry(id);
    // Held to the end of play. findChannelBySound takes it again on the same thread, so it has to
    // be a lock that allows this.
    cScopedLock lock(this);
    // Mode 1 returns the channel already playing this sound; mode 2 kills it and starts the sound
    // anew. A channel that is fading out is left to finish, and a new one starts beside it.
    if (param.mMode == 1 || param.mMode == 2) {
        cAudioChannel* playing = findChannelBySound(entry);
        if (playing && !playing->isFadingOut()) {
            if (param.mMode == 1) return playing;
            if (playing->mChannelState.load() < cAudioChannel::CH_ENDED) playing->kill();
        }
    }
    // Keeps one stream per category: live streams of the entry's category end before the new one
    // starts, except those already fading out.
    if (entry->mbStream && mbOneStream && !(param.mFlags & cAudioPlayParam::FLAG_KEEP_STREAMS)) {
        for (cAudioChannel* channel : mChannels) {
            if (channel->isLiveChannel() && channel->isStream() && !channel->isFadingOut() &&
                channel->mCategory == entry->mCategory) {
                channel->kill();
            }
        }
    }
    const int voices = mApi->getVoiceCount();
    // Also protects the key search below, which divides by voices and needs at least one free key.
    if (static_cast<int>(mChannels.size()) >= voices) return nullptr;
    if (entry->mMaxCount != 0) {
        int count = 0;
        cAudioChannel* oldest = nullptr;
        for (cAudioChannel* channel : mChannels) {
            if (channel->getEntry() != entry) continue;
            if (!oldest) oldest = channel;
            ++count;
        }
        // New channels are appended, so the first match is the oldest: with a limit of 2 and two
        // copies playing, a third request kills the first. A limit of 0 means no limit.
        if (count >= entry->mMaxCount && oldest && oldest->isLiveChannel()) oldest->kill();
    }
    // Asked after the voice check, so a request turned down for lack of voices leaves no entry
    // that would block the next try.
    if (!(param.mFlags & cAudioPlayParam::FLAG_NO_HISTORY) && !mHistory.admit(pool, id)) return nullptr;
    bool used = true;
    while (used) {
        // Runs on from the last key and wraps at the voice count: with 64 voices, 63 is followed
        // by 0. Keys in use are skipped, and fewer channels than voices means that one is free.
        mKeyCounter = static_cast<uint16_t>((mKeyCounter + 1) % voices);
        used = std::any_of(mChannels.begin(), mChannels.end(),
                           [this](const cAudioChannel* channel) { return channel->getKey() == mKeyCounter; });
    }
    cAudioChannel* channel =
        entry->mbStream ? new cAudioChannelStream(mKeyCounter) : new cAudioChannel(mKeyCounter);
    if (!channel->play(pool, id, param)) {
        // The channel is in neither the list nor the task list yet, so it can be deleted directly.
        delete channel;
        return nullptr;
    }
    mChannels.push_back(channel);
    if (sTask* tasks = sTask::get()) tasks->add(channel, mTaskList);
    channel->setPausable(false);
    return channel;
}

cAudioChannel* sAudio::findChannel(int32_t serial) {
    // Serial 0 stands for no channel and never matches.
    if (serial == 0) return nullptr;
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && channel->getSerial() == serial) return channel;
    }
    return nullptr;
}

cAudioChannel* sAudio::findChannelBySound(const cAudioDatabase* entry) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && channel->getEntry() == entry) return channel;
    }
    return nullptr;
}

cAudioChannel* sAudio::findBgmChannel() {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && channel->mCategory == cAudioChannel::CATEGORY_BGM) return channel;
    }
    return nullptr;
}

cAudioChannel* sAudio::findStreamChannel() {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        // A stream that is fading out is passed over, so a caller gets one that is meant to go on.
        if (channel->isStream() && channel->isLiveChannel() && !channel->isFadingOut()) return channel;
    }
    return nullptr;
}

cAudioChannel* sAudio::findChannelByTag(int32_t tag) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && channel->mTag == tag) return channel;
    }
    return nullptr;
}

void sAudio::fadeOut(cAudioChannel& channel, int32_t frames) {
    channel.stop(frames);
}

void sAudio::stop(int32_t serial, int32_t frames, uint8_t detach) {
    cAudioChannel* channel = findChannel(serial);
    if (!channel) return;
    // The sound stays where it was when its owner goes away.
    if (detach && frames > 0) channel->detach();
    fadeOut(*channel, frames);
}

void sAudio::stopByTag(int32_t tag, int32_t frames) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && channel->mTag == tag) fadeOut(*channel, frames);
    }
}

// Each bit of the mask spares the category of that number: 0x5 spares categories 0 and 2 if they
// lie below CATEGORY_ENV. From CATEGORY_ENV on, a category cannot be excluded.
bool sAudio::isExcluded(const cAudioChannel& channel, uint32_t exclusionMask) const {
    if (channel.mCategory >= cAudioChannel::CATEGORY_ENV) return false;
    return (exclusionMask >> channel.mCategory) & 1u;
}

void sAudio::stopAll(int32_t frames, uint32_t exclusionMask) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && !isExcluded(*channel, exclusionMask)) fadeOut(*channel, frames);
    }
}

void sAudio::stopStageBound() {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && channel->mbStageBound.load() != 0) channel->stop(0);
    }
}

void sAudio::pauseAll(int32_t frames, uint32_t exclusionMask) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && !isExcluded(*channel, exclusionMask)) channel->pause(frames);
    }
}

void sAudio::setBgmVolume(float volume) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        if (channel->isLiveChannel() && channel->mCategory == cAudioChannel::CATEGORY_BGM) {
            channel->setVolume(volume, 15);
        }
    }
}

void sAudio::resumeAll(int32_t frames, uint32_t exclusionMask) {
    cScopedLock lock(this);
    for (cAudioChannel* channel : mChannels) {
        // Tests the channel state instead of isLiveChannel, so channels in a state beyond
        // CH_PAUSED are not resumed.
        if (channel->mChannelState.load() <= cAudioChannel::CH_PAUSED && !isExcluded(*channel, exclusionMask)) {
            channel->resume(frames);
        }
    }
}

int32_t sAudio::getBackendVoiceCount() const {
    return mApi ? mApi->getVoiceCount() : 0;
}

int32_t sAudio::getVoiceLimit(uint32_t category) const {
    if (category >= kLimitCategories) return 0;
    cScopedLock lock(this);
    return mVoiceLimits[category];
}

void sAudio::setVoiceLimit(uint32_t category, int32_t limit) {
    if (category >= kLimitCategories) return;
    const int32_t voices = getBackendVoiceCount();
    cScopedLock lock(this);
    // Only the upper end is bounded, by the back end's voices; without a back end that bound is 0.
    mVoiceLimits[category] = std::min(limit, voices);
}

// The defaults pass through setVoiceLimit and its bound: with 64 voices 40, 40, 100, 50 become 40,
// 40, 64, 50.
void sAudio::resetVoiceLimits() {
    constexpr int32_t kDefaults[kLimitCategories] = {40, 40, 100, 50};
    for (uint32_t c = 0; c < kLimitCategories; ++c) setVoiceLimit(c, kDefaults[c]);
}

}  // namespace Vx
