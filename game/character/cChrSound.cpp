/*
 * Starts looping sounds for a character, remembers each one as a record and ends it when the
 * character's action changes. playLoop stores the engine's channel serial rather than a channel
 * pointer, so later steps look the channel up afresh through findLive and treat a vanished one as
 * ended. update drops such records and winds down action-bound loops; destroying a record cuts its
 * channel at once. The methods here that touch the record list take mMutex first.
 */
#include "character/cChrSound.h"

#include <mutex>

#include "audio/cAudioChannel.h"
#include "audio/sAudio.h"
#include "character/tCharacter.h"
#include "sound/sAudio.h"

namespace {

std::atomic<uint32_t> gNextLoopSerial{1};

// A missing engine gives null too, so a record destroyed at that point has nothing to stop.
Vx::cAudioChannel* findLive(int32_t serial) {
    Vx::sAudio* engine = Vx::sAudio::get();
    Vx::cAudioChannel* channel = engine ? engine->findChannel(serial) : nullptr;
    return channel && channel->isLiveChannel() ? channel : nullptr;
}

}  // namespace

cChrSound::cLoopSound::cLoopSound(int32_t channel, uint8_t fadeFrames, int16_t action, bool stopWithAction)
    : mSerial(gNextLoopSerial.fetch_add(1)),
      mChannel(channel),
      mFadeFrames(fadeFrames),
      mAction(action),
      mbStopWithAction(stopWithAction) {}

cChrSound::cLoopSound::~cLoopSound() {
    if (Vx::cAudioChannel* channel = findLive(mChannel)) channel->stop(0);
}

cChrSound::~cChrSound() {
    stopAll();
}

cChrSound::cLoopSound* cChrSound::playLoop(tCharacter& owner, uint8_t fadeFrames, uint16_t sound,
                                           uint32_t playFlags, uint8_t options) {
    std::lock_guard lock(mMutex);
    if (!(options & OPTION_ALLOW_SAME)) {
        // Searches this component's own records only; the same sound on another character does not
        // block the loop.
        for (const auto& loop : mLoops) {
            const Vx::cAudioChannel* channel = findLive(loop->mChannel);
            if (channel && channel->getSoundId() == sound) return nullptr;
        }
    }
    ::sAudio* audio = ::sAudio::get();
    if (!audio) return nullptr;
    uint32_t flags = playFlags | Vx::cAudioPlayParam::FLAG_NO_HISTORY;
    if (options & OPTION_ALLOW_SAME) flags |= Vx::cAudioPlayParam::FLAG_RANDOM_START;
    Vx::cAudioChannel* channel = audio->play(0, sound, flags);
    if (!channel) return nullptr;
    auto loop =
        std::make_unique<cLoopSound>(channel->getSerial(), fadeFrames, static_cast<int16_t>(owner.mAction),
                                     !(options & OPTION_KEEP_ON_ACTION));
    channel->mpOwner = &owner;
    channel->mTag = static_cast<int32_t>(loop->mSerial);
    mLoops.push_back(std::move(loop));
    // The record lives on the heap, so this pointer survives growth of mLoops, but not the update
    // that drops the record.
    return mLoops.back().get();
}

void cChrSound::update(tCharacter& owner) {
    std::lock_guard lock(mMutex);
    const bool actionStarted = (owner.mSysFlag & tCharacter::SYS_FLAG_FRAME_REQUEST) != 0;
    for (size_t i = 0; i < mLoops.size();) {
        cLoopSound& loop = *mLoops[i];
        Vx::cAudioChannel* channel = findLive(loop.mChannel);
        if (!channel) {
            // The next record slides into index i, so i must not advance here. The record's
            // destructor looks the channel up again, finds none and stops nothing.
            mLoops.erase(mLoops.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        Vx::nAudio::EMITTER_T* emitter = channel->getEmitter();
        const bool bound = emitter && emitter->mAttachment.hasTarget();
        // A loop started this very frame under the new action has not played yet and keeps
        // going; anything older belongs to the action that just ended.
        if (bound && loop.mbStopWithAction && actionStarted &&
            (channel->mPlayTime.load() >= 1e-5f || static_cast<int16_t>(owner.mAction) != loop.mAction)) {
            // A restart of the same action counts as well: a loop begun in action 12 with play
            // time 3 ends when action 12 starts again, while one with play time 0 and action 12
            // stays.
            channel->detach();
            if (!channel->isFadingOut()) {
                if (loop.mFadeFrames == 0) {
                    channel->stop(0);
                } else {
                    channel->mFlags &= static_cast<uint8_t>(~Vx::cAudioChannel::FLAG_LOOP);
                    channel->stop(loop.mFadeFrames);
                }
            }
        }
        if (emitter) channel->setListener(owner.mCameraId);
        ++i;
    }
}

void cChrSound::stopAll() {
    std::lock_guard lock(mMutex);
    mLoops.clear();
}

size_t cChrSound::getLoopCount() const {
    std::lock_guard lock(mMutex);
    return mLoops.size();
}

const cChrSound::cLoopSound* cChrSound::findLoop(uint32_t serial) const {
    std::lock_guard lock(mMutex);
    for (const auto& loop : mLoops) {
        if (loop->mSerial == serial) return loop.get();
    }
    return nullptr;
}
