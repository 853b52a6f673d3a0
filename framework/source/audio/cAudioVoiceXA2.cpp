/*
 * Connects a channel to a source voice of the platform mixer. setup creates the voice and its
 * callback: a decoded sound is submitted as one buffer, while a stream is fed block by block from
 * the callback's ring as the mixer asks for data. The callbacks report the end through mFinished.
 * Volume, ratio and output matrix go to the voice directly, or are held and sent together by
 * pushHeld. The mixer reads submitted samples in place, so the decoder or ring must outlive the
 * voice's use of them.
 */
#include "audio/cAudioVoiceXA2.h"

#include <algorithm>
#include <string>

#include "audio/cAudioChannel.h"
#include "audio/cAudioChannelStream.h"
#include "audio/cAudioPool.h"
#include "audio/iAudioApi.h"
#include "audio/sAudio.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"

namespace Vx {

void cAudioVoiceXA2::iVoiceCb::onVoiceError(void* context, int error) {
    (void)context;
    (void)error;
    VX_PRINT("OnVoiceError\n");
}

void cAudioVoiceXA2::cVoiceCb::onPassStart(uint32_t bytesRequired) {
    (void)bytesRequired;
    uint8_t expected = 0;
    // Only the first pass moves the state from 0 to 1; later passes find another value and change
    // nothing, so an end already noted is not undone.
    mState.compare_exchange_strong(expected, 1);
}

// Ends the sound at once, or with FLAG_DELAYED_FINISH notes the play time and leaves the finish to
// onPassEnd. States above 1 mean the end was already seen, so a repeated call does not move the
// mark.
void cAudioVoiceXA2::cVoiceCb::onStreamEnd() {
    const uint8_t state = mState.load();
    if (state > 1) return;
    if (mVoice.getChannel().mFlags.load() & cAudioChannel::FLAG_DELAYED_FINISH) {
        mEndMark = mVoice.getChannel().mPlayTime.load();
        mState.store(2);
    } else {
        finish();
    }
}

void cAudioVoiceXA2::cVoiceCb::finish() {
    mState.store(3);
    mVoice.mFinished.store(true);
}

void cAudioVoiceXA2::cVoiceCb::onPassEnd() {
    // With a mark of 100, the first pass that sees a play time above 190 finishes the voice.
    if (mState.load() == 2 && mVoice.getChannel().mPlayTime.load() > mEndMark + 90.0f) finish();
}

// The ring has three slots of kBufferBytes, so filling the next one leaves the two before it
// untouched while the mixer may still read them.
cAudioVoiceXA2::cVoiceCbStream::cVoiceCbStream(cAudioVoiceXA2& voice, cAudioChannel* channel)
    : mVoice(voice), mChannel(channel), mRing(std::make_unique<uint8_t[]>(3 * kBufferBytes)) {}

void cAudioVoiceXA2::cVoiceCbStream::reset() {
    platform::ScopedLock lock(mMutex);
    // Without a channel, onPassStart and fill return at once, so the decoder is no longer touched
    // after a reset.
    mChannel = nullptr;
    mRingIndex = 0;
    mFillCount = 0;
    mPending = 0;
    mEndCount = 0;
    mFinished = 0;
    mVoice.mFinished.store(false);
}

void cAudioVoiceXA2::cVoiceCbStream::onPassStart(uint32_t bytesRequired) {
    platform::ScopedLock lock(mMutex);
    if (bytesRequired == 0 || !mChannel) return;
    // The first pass finds nothing prepared and decodes just what is needed now. It submits that
    // from slot 0, then fills slot 1 in full; the next pass submits slot 1 and fills slot 2, so
    // decoding stays one block ahead.
    if (mPending == 0) fill(bytesRequired);
    if (mPending > 0 && mVoice.mVoice) {
        platform::AudioBuffer buffer;
        buffer.data = mRing.get() + static_cast<size_t>(mRingIndex.load()) * kBufferBytes;
        buffer.bytes = static_cast<uint32_t>(mPending);
        buffer.endOfStream = true;
        mVoice.mVoice->submit(buffer);
        mRingIndex = static_cast<uint8_t>((mRingIndex.load() + 1) % 3);
        mPending = 0;
    }
    fill(kBufferBytes);
    uint8_t starting = cAudioChannel::CH_STARTING;
    // The exchange succeeds only while the channel is still starting, so a state set meanwhile,
    // such as by a stop, is not overwritten.
    mChannel->mChannelState.compare_exchange_strong(starting, cAudioChannel::CH_PLAYING);
}

void cAudioVoiceXA2::cVoiceCbStream::fill(uint32_t size) {
    platform::ScopedLock lock(mMutex);
    // A block still waiting to be submitted must not be overwritten. The mutex is taken again here
    // although onPassStart already holds it, so it has to be recursive.
    if (!mChannel || mPending != 0 || mFinished.load()) return;
    auto* stream = static_cast<cAudioChannelStream*>(mChannel);
    iAudioDecoder* decoder = stream->getDecoder();
    if (!decoder) return;
    size = std::min(size, kBufferBytes);
    uint32_t bytes = 0;
    uint8_t* target = mRing.get() + static_cast<size_t>(mRingIndex.load()) * kBufferBytes;
    const int result = decoder->decodeBlock(target, size, stream->mLoopBegin, stream->mLoopEnd, &bytes);
    // The end of the data leaves the rest of the block silent, and the silence plays too.
    // Never more than the slot: the mixer reads what is submitted straight from the ring.
    mPending += static_cast<int32_t>(std::min(result == 2 ? size : bytes, size));
    // A result of 1 counts as one more pass through the loop, a result of 2 as the end of the
    // data.
    if (result == 1) stream->mLoopCount.fetch_add(1);
    // The fourth block that reports the end finishes the voice. By then the block with the last
    // samples was submitted two passes earlier, so the tail is not cut off.
    if (result == 2 && ++mEndCount > 3) {
        mFinished = 1;
        mVoice.mFinished.store(true);
    }
    if (!mFinished.load()) mFillCount.fetch_add(1);
}

cAudioVoiceXA2::~cAudioVoiceXA2() {
    destroyVoice();
}

void cAudioVoiceXA2::destroyVoice() {
    if (mVoice) {
        if (sAudio* audio = sAudio::get(); audio && audio->getApi() && audio->getApi()->getMixer()) {
            // The mixer lets go of the voice before the callback is deleted below, because the
            // voice calls into it.
            audio->getApi()->getMixer()->destroyVoice(mVoice);
        }
        mVoice = nullptr;
    }
    mHolding = false;
    mHeld = 0;
    delete mCallback;
    mCallback = nullptr;
    mFinished.store(false);
}

// Stops the voice and resets the callback but keeps both objects; destroyVoice is what frees them.
void cAudioVoiceXA2::release() {
    if (mVoice) mVoice->stop();
    if (mCallback) mCallback->reset();
}

bool cAudioVoiceXA2::setup(iAudioDecoder* decoder, const cAudioPlayParam& param) {
    // A voice is tied to one format and one callback, so an earlier pair is removed before a new
    // one is made.
    destroyVoice();
    sAudio* audio = sAudio::get();
    platform::AudioMixer* mixer = audio && audio->getApi() ? audio->getApi()->getMixer() : nullptr;
    if (!mixer || !decoder) return false;
    cAudioChannelStream* stream =
        mChannel.isStream() ? static_cast<cAudioChannelStream*>(&mChannel) : nullptr;
    if (stream) {
        mCallback = new cVoiceCbStream(*this, stream);
    } else {
        mCallback = new cVoiceCb(*this);
    }
    mDecoder = decoder;
    platform::PcmFormat format;
    format.formatTag = decoder->mFormat.wFormatTag;
    format.channels = decoder->mFormat.nChannels;
    format.sampleRate = decoder->mFormat.nSamplesPerSec;
    format.bitsPerSample = decoder->mFormat.wBitsPerSample;
    std::string error;
    mVoice = mixer->createVoice(format, mCallback, &error);
    mBusChannels = mixer->busChannels();
    mVoiceFlags = 0;
    if (!mVoice) {
        VX_WARNING("cAudioVoiceXA2::setup: CreateSourceVoice failed (%s)", error.c_str());
        return false;
    }
    mVoice->stop();
    if (stream) {
        const cAudioDatabase* entry = mChannel.getEntry();
        // 0xFFFFFFFF stands for a loop point that is not set. Unless both are set, the stream's
        // own loop points stay as they are.
        if (entry && entry->mLoopBegin != 0xFFFFFFFFu && entry->mLoopEnd != 0xFFFFFFFFu) {
            uint64_t begin = entry->mLoopBegin;
            uint64_t end = entry->mLoopEnd;
            const uint32_t rate = decoder->getSampleRate();
            if (rate != decoder->mSourceRate && decoder->mSourceRate != 0) {
                // Loop points count samples at the source rate and are converted to the decoded
                // rate: 132300 at 44100 Hz becomes 144000 at 48000 Hz. The product in between,
                // over six billion, needs the 64 bits.
                begin = begin * rate / decoder->mSourceRate;
                end = end * rate / decoder->mSourceRate;
            }
            stream->mLoopBegin = static_cast<uint32_t>(begin);
            stream->mLoopEnd = static_cast<uint32_t>(end);
        }
        // Nothing is submitted for a stream here; its first block comes from onPassStart once the
        // voice runs.
        mSamplesBase = mVoice->samplesPlayed();
        return true;
    }

    platform::AudioBuffer buffer;
    // The buffer points at the decoder's own samples, so the decoder has to stay alive as long as
    // the voice plays them.
    buffer.data = decoder->mData;
    buffer.bytes = decoder->mDataBytes;
    buffer.endOfStream = true;
    if (param.mFlags & cAudioPlayParam::FLAG_RANDOM_START) {
        buffer.playBegin =
            static_cast<uint32_t>(static_cast<float>(decoder->mTotalSamples) * randomFloat(0.0f, 1.0f));
        // A random factor of 1, or rounding in the float product, can land on the very end; such a
        // start falls back to the beginning.
        if (buffer.playBegin >= decoder->mTotalSamples) buffer.playBegin = 0;
    }
    if (const cAudioDatabase* entry = mChannel.getEntry(); entry && entry->mbLoop) {
        buffer.loopCount = platform::kLoopInfinite;
        mChannel.mFlags |= cAudioChannel::FLAG_LOOP;
    }
    if (!mVoice->submit(buffer)) {
        // Removing the voice here means a failed setup leaves none behind that could be started
        // without data.
        destroyVoice();
        return false;
    }
    mSamplesBase = mVoice->samplesPlayed();
    return true;
}

void cAudioVoiceXA2::start() {
    if (mVoice) mVoice->start();
}

void cAudioVoiceXA2::stop() {
    if (mVoice) mVoice->stop();
}

void cAudioVoiceXA2::pushHeld() {
    const uint8_t held = mHeld;
    // The held bits are cleared even when there is no voice, so old settings do not reach a voice
    // created later.
    mHeld = 0;
    if (!mVoice) return;
    platform::VoiceSettings settings;
    settings.hasVolume = held & HELD_VOLUME;
    settings.volume = mHeldVolume;
    settings.hasRatio = held & HELD_RATIO;
    settings.ratio = mHeldRatio;
    // settings.matrix may point into this array, so it must live until apply returns.
    std::array<float, platform::kMaxBusChannels * platform::kMaxSourceChannels> full;
    // The matrix is taken from mMatrix only now, so several changes made while holding end in one
    // push of the latest levels.
    if (held & HELD_MATRIX) matrixFor(settings, mVoice->channels(), mHeldSpeakers, full);
    mVoice->apply(settings);
}

float cAudioVoiceXA2::getPosition() const {
    if (!mVoice || !mDecoder || mDecoder->getSampleRate() == 0) return 0.0f;
    const uint64_t played = mVoice->samplesPlayed();
    if (played <= mSamplesBase) return 0.0f;
    // Counted from the base taken in setup: with base 48000, 72000 samples played and a rate of
    // 48000 the position is 0.5 seconds.
    return static_cast<float>(played - mSamplesBase) / static_cast<float>(mDecoder->getSampleRate());
}

float cAudioVoiceXA2::getStreamPosition() const {
    if (!mVoice) return -1.0f;
    if (!mChannel.isStream()) return getPosition();
    const auto& stream = static_cast<const cAudioChannelStream&>(mChannel);
    const auto* callback = static_cast<const cVoiceCbStream*>(mCallback);
    float position = getPosition() + stream.mStartOffset;
    const uint32_t fills = callback ? callback->getFillCount() : 0;
    // Fills beyond the third each add the length of one block, the 2 being the bytes of a 16-bit
    // sample. Seven fills add four blocks.
    if (fills > 3 && mDecoder && mDecoder->getSampleRate() != 0 && mDecoder->mChannels != 0) {
        position += static_cast<float>(fills - 3) * static_cast<float>(cVoiceCbStream::kBufferBytes) /
                    (2.0f * mDecoder->mChannels * static_cast<float>(mDecoder->getSampleRate()));
    }
    return position;
}

uint8_t cAudioVoiceXA2::getRingIndex() const {
    // Only a stream's callback has a ring, so this test is also what makes the cast below valid.
    if (!mChannel.isStream() || !mCallback) return 0;
    return static_cast<const cVoiceCbStream*>(mCallback)->getRingIndex();
}

void cAudioVoiceXA2::setOutputMatrix(const iAudioDecoder* decoder, const nAudio::OUTPUT_GAINS_T& g) {
    sAudio* audio = sAudio::get();
    if (!decoder || !audio) return;
    setOutputGains(decoder->mChannels, audio->getSpeakerCount(), g);
}

void cAudioVoiceXA2::setOutputGains(int c, int n, const nAudio::OUTPUT_GAINS_T& g) {
    if (buildMatrix(c, n, g)) pushMatrix(c, n);
}

// Sends the caller's settings and the matrix in one apply. If the matrix cannot be built or is not
// taken, the other settings still go out. Needs an existing voice.
void cAudioVoiceXA2::pushFrameShaped(platform::VoiceSettings& settings, const nAudio::OUTPUT_GAINS_T* gains,
                                     int c, int n) {
    std::array<float, platform::kMaxBusChannels * platform::kMaxSourceChannels> full;
    if (gains && buildMatrix(c, n, *gains) && takesMatrix(c, n)) matrixFor(settings, c, n, full);
    mVoice->apply(settings);
}

// Fills mMatrix with one row per speaker and one column per source channel, and returns false
// without touching it when the 16 levels are not enough.
bool cAudioVoiceXA2::buildMatrix(int c, int n, const nAudio::OUTPUT_GAINS_T& g) {
    if (c * n > 16) {
        VX_WARNING("cAudioVoiceXA2::setOutputMatrix: 出力限界 (In:%d, Out:%d, Max:%d)\n", c, n, 16);
        return false;
    }
    const int shape = c * 16 + n;
    // The place of a level depends on the channel count: row 1, column 0 is element 2 for stereo
    // but element 1 for mono. A new shape therefore clears the old levels first, while the same
    // shape just overwrites its own cells.
    if (mGainsShape != shape) {
        mMatrix.fill(0.0f);
        mGainsShape = shape;
    }
    auto at = [&](int row, int channel) -> float& { return mMatrix[static_cast<size_t>(row * c + channel)]; };
    // Only eight speakers have sides: halfway between front and rear.
    auto sideLeft = [&g] { return (g.mRearLeft + g.mFrontLeft) * 0.5f; };
    auto sideRight = [&g] { return (g.mRearRight + g.mFrontRight) * 0.5f; };
    if (c == 2) {
        // Stereo keeps its sides apart: the left channel feeds the left speakers and the right
        // channel the right ones, and both feed the centre. With six or eight speakers row 3 is
        // not written and stays silent.
        at(0, 0) = g.mFrontLeft;
        at(1, 1) = g.mFrontRight;
        if (n == 4) {
            at(2, 0) = g.mRearLeft;
            at(3, 1) = g.mRearRight;
        } else if (n == 8) {
            at(2, 0) = at(2, 1) = g.mCenter;
            at(4, 0) = g.mRearLeft;
            at(5, 1) = g.mRearRight;
            at(6, 0) = sideLeft();
            at(7, 1) = sideRight();
        } else if (n == 3 || n == 6) {
            at(2, 0) = at(2, 1) = g.mCenter;
            if (n == 6) {
                at(4, 0) = g.mRearLeft;
                at(5, 1) = g.mRearRight;
            }
        }
    } else {
        // Other channel counts are not split by side: each source channel goes to the speakers
        // with the same gains, so a mono sound is heard on both sides.
        for (int i = 0; i < c; ++i) {
            if (n >= 1) at(0, i) = g.mFrontLeft;
            if (n >= 2) at(1, i) = g.mFrontRight;
            if (n == 4) {
                at(2, i) = g.mRearLeft;
                at(3, i) = g.mRearRight;
            } else if (n == 8) {
                at(2, i) = g.mCenter;
                at(4, i) = g.mRearLeft;
                at(5, i) = g.mRearRight;
                at(6, i) = sideLeft();
                at(7, i) = sideRight();
            } else if (n == 3 || n == 6) {
                at(2, i) = g.mCenter;
                if (n == 6) {
                    at(4, i) = g.mRearLeft;
                    at(5, i) = g.mRearRight;
                }
            }
        }
    }
    return true;
}

void cAudioVoiceXA2::setMatrix(int channels, int speakers, const std::array<float, 16>& matrix) {
    mMatrix = matrix;
    // The 3D levels can fill cells that buildMatrix does not write. No real shape equals -1, so
    // the next gains clear the matrix before use.
    mGainsShape = -1;
    pushMatrix(channels, speakers);
}

void cAudioVoiceXA2::pushMatrix(int c, int n) {
    if (!mVoice || !takesMatrix(c, n)) return;
    // While holding, only the need for a push and its speaker count are noted; the levels stay in
    // mMatrix for pushHeld.
    if (mHolding) {
        mHeld |= HELD_MATRIX;
        mHeldSpeakers = n;
        return;
    }
    platform::VoiceSettings settings;
    std::array<float, platform::kMaxBusChannels * platform::kMaxSourceChannels> full;
    matrixFor(settings, c, n, full);
    mVoice->setOutputMatrix(c, mBusChannels, settings.matrix);
}

void cAudioVoiceXA2::matrixFor(
    platform::VoiceSettings& settings, int c, int n,
    std::array<float, platform::kMaxBusChannels * platform::kMaxSourceChannels>& full) const {
    settings.matrixSourceChannels = c;
    settings.matrixOutputChannels = mBusChannels;
    if (mBusChannels == n) {
        settings.matrix = mMatrix.data();
        return;
    }
    // The bus may have more channels than the engine mixes for (stereo only): the extra
    // rows stay silent.
    full.fill(0.0f);
    // Rows lie one after another, so the first n rows are the first c * n levels. Stereo for two
    // speakers on an eight-channel bus copies 4 levels and leaves the other 12 at zero.
    std::copy_n(mMatrix.begin(), c * n, full.begin());
    settings.matrix = full.data();
}

}  // namespace Vx
