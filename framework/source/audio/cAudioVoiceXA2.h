#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/iAudioVoice.h"
#include "platform/AudioMixer.h"
#include "platform/RecursiveMutex.h"

namespace Vx {

class cAudioChannel;

// A channel's voice: one source voice of the mixer and its notifications.
//
// The channel's update calls the setters below every frame for every sound, so they are
// inline and the class is final: a channel holding the concrete type calls them directly.
class alignas(64) cAudioVoiceXA2 final : public iAudioVoice {
public:
    // The notifications of a voice, on the mixing thread.
    class iVoiceCb : public platform::VoiceCallback {
    public:
        void onVoiceError(void* context, int error) override;
        virtual void reset() = 0;
        virtual bool isFinished() const = 0;
    };

    // A sound decoded in full: 0 new, 1 started, 2 end seen, 3 finished.
    class cVoiceCb : public iVoiceCb {
    public:
        explicit cVoiceCb(cAudioVoiceXA2& voice) : mVoice(voice) {}
        void onPassStart(uint32_t bytesRequired) override;
        void onPassEnd() override;
        void onStreamEnd() override;
        void reset() override {
            mState.store(0);
            mVoice.mFinished.store(false);
        }
        bool isFinished() const override { return mState.load() == 3; }
        // State 3, told to the voice too.
        void finish();

        cAudioVoiceXA2& mVoice;
        std::atomic<uint8_t> mState{0};
        float mEndMark = 0.0f;
    };

    // A streamed sound: a ring of three buffers refilled from the channel's decoder.
    class cVoiceCbStream : public iVoiceCb {
    public:
        static constexpr uint32_t kBufferBytes = 32768;
        cVoiceCbStream(cAudioVoiceXA2& voice, cAudioChannel* channel);
        void onPassStart(uint32_t bytesRequired) override;
        void reset() override;
        bool isFinished() const override { return mFinished.load() != 0; }
        // Decodes into the current ring buffer when nothing is pending there.
        void fill(uint32_t size);
        uint8_t getRingIndex() const { return mRingIndex.load(); }
        uint32_t getFillCount() const { return mFillCount.load(); }

    private:
        cAudioVoiceXA2& mVoice;
        cAudioChannel* mChannel;
        mutable platform::RecursiveMutex mMutex;
        std::atomic<uint8_t> mRingIndex{0};
        std::atomic<uint32_t> mFillCount{0};
        int32_t mPending = 0;
        uint8_t mEndCount = 0;
        std::atomic<uint8_t> mFinished{0};
        std::unique_ptr<uint8_t[]> mRing;
    };

    explicit cAudioVoiceXA2(cAudioChannel& channel) : mChannel(channel) {}
    ~cAudioVoiceXA2() override;

    bool isValid() const override { return mVoice != nullptr; }
    void release() override;
    bool setup(iAudioDecoder* decoder, const cAudioPlayParam& param) override;
    void start() override;
    void stop() override;
    void setVolume(float volume) override {
        if (!mVoice) return;
        if (mHolding) {
            mHeld |= HELD_VOLUME;
            mHeldVolume = volume;
            return;
        }
        mVoice->setVolume(volume);
    }
    void setOutputMatrix(const iAudioDecoder* decoder, const nAudio::OUTPUT_GAINS_T& gains) override;
    // setOutputMatrix for a sound of channels channels on speakers speakers, the engine's
    // count, which the caller has at hand.
    void setOutputGains(int channels, int speakers, const nAudio::OUTPUT_GAINS_T& gains);
    void setFrequencyRatio(float ratio) override {
        if (!mVoice) return;
        if (mHolding) {
            mHeld |= HELD_RATIO;
            mHeldRatio = ratio;
            return;
        }
        mVoice->setFrequencyRatio(ratio);
    }
    // A plain channel's update: volume, the matrix of the gains (when given) and the ratio
    // in one hand-over, as the setters between holdPushes and releasePushes would make it.
    void pushFrame(float volume, const nAudio::OUTPUT_GAINS_T* gains, int channels, int speakers,
                   float ratio) {
        if (!mVoice) return;
        platform::VoiceSettings settings;
        settings.hasVolume = true;
        settings.volume = volume;
        settings.hasRatio = true;
        settings.ratio = ratio;
        // Every sound, every frame, and nearly always a mono or stereo one on a stereo bus
        // whose kept matrix has that shape already: only its two gain cells change (the
        // cells buildMatrix writes for it), the others are still zero.
        if (gains && speakers == 2 && mBusChannels == 2 && (channels == 1 || channels == 2) &&
            mGainsShape == channels * 16 + 2 && channels == mVoice->channels()) {
            mMatrix[0] = gains->mFrontLeft;
            mMatrix[channels == 2 ? 3 : 1] = gains->mFrontRight;
            settings.matrix = mMatrix.data();
            settings.matrixSourceChannels = channels;
            settings.matrixOutputChannels = 2;
            mVoice->apply(settings);
            return;
        }
        pushFrameShaped(settings, gains, channels, speakers);
    }
    void holdPushes() override { mHolding = true; }
    void releasePushes() override {
        mHolding = false;
        if (mHeld != 0) pushHeld();
    }
    // The callback's own finish, kept on the voice so the update does not reach the callback.
    bool isFinished() const override { return mFinished.load(); }
    float getPosition() const override;
    float getStreamPosition() const override;
    uint8_t getRingIndex() const override;

    cAudioChannel& getChannel() { return mChannel; }
    platform::SourceVoice* getSourceVoice() { return mVoice; }
    const std::array<float, 16>& getMatrix() const { return mMatrix; }
    // Keeps the matrix (speakers rows of channels, [speaker * channels + channel]) and
    // gives it to the source voice.
    void setMatrix(int channels, int speakers, const std::array<float, 16>& matrix);

private:
    void destroyVoice();
    // pushFrame for any shape: builds the kept matrix from the gains (when given) first.
    void pushFrameShaped(platform::VoiceSettings& settings, const nAudio::OUTPUT_GAINS_T* gains, int channels,
                         int speakers);
    // What the setters kept since holdPushes, to the source voice in one call.
    void pushHeld();
    // Builds the kept matrix from the gains; false (nothing built) past 16 cells.
    bool buildMatrix(int channels, int speakers, const nAudio::OUTPUT_GAINS_T& gains);
    // The source voice takes the kept matrix of this shape.
    bool takesMatrix(int channels, int speakers) const {
        return channels * speakers <= 16 && mBusChannels >= speakers && channels == mVoice->channels();
    }
    // The kept matrix to the source voice, widened to the bus when it has more channels.
    void pushMatrix(int channels, int speakers);
    // Points settings at the kept matrix as the source voice takes it; full holds the
    // widened copy when the bus has more channels than speakers.
    void matrixFor(platform::VoiceSettings& settings, int channels, int speakers,
                   std::array<float, platform::kMaxBusChannels * platform::kMaxSourceChannels>& full) const;

    // What the channel's update reads and writes each frame comes first: with the voice on
    // a cache line of its own, the update of a mono or stereo sound on two speakers (or a
    // mono one on four) touches only that line.
    platform::SourceVoice* mVoice = nullptr;
    // The mixer's bus channels, fixed for the voice's life.
    int mBusChannels = 0;
    // Between holdPushes and releasePushes: what the setters kept (HELD_* bits).
    enum : uint8_t { HELD_VOLUME = 0x01, HELD_RATIO = 0x02, HELD_MATRIX = 0x04 };
    bool mHolding = false;
    uint8_t mHeld = 0;
    // Set by the callback on the mixing thread when the sound has finished.
    std::atomic<bool> mFinished{false};
    // channels * 16 + speakers of the last matrix setOutputGains built, -1 after any other
    // matrix: a build of the same shape writes the same cells, so the rest are still zero.
    int mGainsShape = -1;
    float mHeldVolume = 1.0f;
    float mHeldRatio = 1.0f;
    // The matrix's rows; its columns are the voice's channels.
    int mHeldSpeakers = 0;
    std::array<float, 16> mMatrix{};

    iVoiceCb* mCallback = nullptr;
    cAudioChannel& mChannel;
    uint32_t mVoiceFlags = 0;
    uint64_t mSamplesBase = 0;
    const iAudioDecoder* mDecoder = nullptr;
};

}  // namespace Vx
