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
class cAudioVoiceXA2 : public iAudioVoice {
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
        void reset() override { mState.store(0); }
        bool isFinished() const override { return mState.load() == 3; }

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
    void setVolume(float volume) override;
    void setOutputMatrix(const iAudioDecoder* decoder, const nAudio::OUTPUT_GAINS_T& gains) override;
    void setFrequencyRatio(float ratio) override;
    void holdPushes() override { mHolding = true; }
    void releasePushes() override;
    bool isFinished() const override { return mCallback && mCallback->isFinished(); }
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
    // The kept matrix to the source voice, widened to the bus when it has more channels.
    void pushMatrix(int channels, int speakers);
    // Points settings at the kept matrix as the source voice takes it; full holds the
    // widened copy when the bus has more channels than speakers.
    void matrixFor(platform::VoiceSettings& settings, int channels, int speakers,
                   std::array<float, platform::kMaxBusChannels * platform::kMaxSourceChannels>& full) const;

    cAudioChannel& mChannel;
    platform::SourceVoice* mVoice = nullptr;
    iVoiceCb* mCallback = nullptr;
    uint32_t mVoiceFlags = 0;
    std::array<float, 16> mMatrix{};
    uint64_t mSamplesBase = 0;
    const iAudioDecoder* mDecoder = nullptr;
    // The mixer's bus channels, fixed for the voice's life.
    int mBusChannels = 0;
    // Between holdPushes and releasePushes: what the setters kept (HELD_* bits).
    enum : uint8_t { HELD_VOLUME = 0x01, HELD_RATIO = 0x02, HELD_MATRIX = 0x04 };
    bool mHolding = false;
    uint8_t mHeld = 0;
    float mHeldVolume = 1.0f;
    float mHeldRatio = 1.0f;
    // The matrix's rows; its columns are the voice's channels.
    int mHeldSpeakers = 0;
};

}  // namespace Vx
