/*
 * Plays one pool entry as a stream. play() checks the request, builds a decoder from the path,
 * ties the voice to it, seeks to the start offset and only then starts the voice. The channel owns
 * the decoder while the base class and the voice get plain pointers to it, so the voice must let
 * go before the decoder is freed.
 */
#include "audio/cAudioChannelStream.h"

#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace Vx {

cAudioChannelStream::~cAudioChannelStream() {
    // The voice reads the decoder on the mixing thread: it goes first.
    mVoice.reset();
}

void cAudioChannelStream::onKilled() {
    mDecoder = nullptr;
    mOwnDecoder.reset();
}

bool cAudioChannelStream::play(cAudioPool* pool, uint16_t id, const cAudioPlayParam& param) {
    sAudio* audio = sAudio::get();
    // Ids index the pool directly: with 10 entries, 0 to 9 pass and 10 is refused, as is an id
    // with the top bit set.
    if (!audio || !audio->isReady() || audio->isDisabled() || (id & 0x8000u) || !pool ||
        pool->getEntryCount() == 0 || id >= pool->getEntryCount()) {
        return false;
    }
    cAudioDatabase* entry = pool->getEntry(id);
    platform::ScopedLock lock(mLock);
    mPool = pool;
    mEntry = entry;
    mPath = pool->getDirectory() + "/" + entry->mPath;
    const uint8_t codec = iAudioDecoder::codecOfPath(mPath);
    mOwnDecoder.reset(iAudioDecoder::newFromCodec(codec));
    if (!mOwnDecoder || !mOwnDecoder->setup(mPath, entry) || !mVoice->setup(mOwnDecoder.get(), param)) {
        VX_WARNING("cAudioChannelStream::play: ストリームが開けない Type:%d, %s", static_cast<int>(codec), mPath.c_str());
        mOwnDecoder.reset();
        return false;
    }
    mDecoder = mOwnDecoder.get();
    mLoopCount = 0;
    mStartOffset = param.mStartTime;
    if (param.mFlags & cAudioPlayParam::FLAG_RANDOM_START) mStartOffset = randomFloat(0.0f, mDecoder->mDuration);
    // Must come before start(): from then on the mixing thread may be reading the decoder.
    mDecoder->seekTime(mStartOffset);
    mVoice->start();
    if (param.mFlags & cAudioPlayParam::FLAG_CENTER_FIXED) mFlags |= FLAG_CENTER_FIXED;
    mChannelState = CH_STARTING;
    mSoundId = id;
    mCategory = entry->mCategory;
    mVolume.setValue((param.mFlags & cAudioPlayParam::FLAG_SILENT_START) ? 0.00001f : 1.0f);
    mVoice->setVolume(calcVolume());
    setPan(0.0f, 0);
    mPitch.setValue(1.0f);
    mSerial = audio->nextSerial();
    return true;
}

}  // namespace Vx
