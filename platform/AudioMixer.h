#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/RecursiveMutex.h"

namespace platform {

// The mix bus: float samples at 48000 Hz, interleaved in SDL's channel order
// (2: FL FR; 4: FL FR BL BR; 6: FL FR FC LFE BL BR; 8: FL FR FC LFE BL BR SL SR).
constexpr uint32_t kMixSampleRate = 48000;
// Voices are mixed in quanta of 10 ms.
constexpr uint32_t kMixQuantumFrames = 480;
constexpr int kMaxSourceVoices = 256;
// The source rates a voice takes.
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 200000;
constexpr int kMaxSourceChannels = 8;
constexpr int kMaxBusChannels = 8;
// Buffers one voice can hold queued at once.
constexpr int kMaxQueuedBuffers = 64;
// A buffer loop count that never ends.
constexpr uint32_t kLoopInfinite = 255;

// The bus channel count for a device that offers this many channels: 3, 5 and 7 drop to
// the next lower count, mono and anything unknown below 2 become 2, more than 8 become 8.
int busChannelsForDevice(int deviceChannels);
// The engine's speaker bits for a bus of this many channels: 0x01 front left, 0x02 front
// right, 0x04 centre, 0x08/0x10 a left/right rear, 0x20/0x40 both back and side on that
// side, 0x80 LFE. 2 -> 0x03, 4 -> 0x1B, 6 -> 0x9F, 8 -> 0xFF; other counts 0.
uint32_t speakerBitsForBus(int busChannels);

// The sample format of a source voice. Only 16-bit PCM (format tag 1) plays.
struct PcmFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t bitsPerSample = 16;
};

// One buffer in a voice's queue. The data is not copied: the caller keeps it alive until
// the buffer's end notification (or until the voice is destroyed).
struct AudioBuffer {
    const uint8_t* data = nullptr;
    uint32_t bytes = 0;
    // Frame of the buffer where the first pass starts; loops restart at frame 0.
    uint32_t playBegin = 0;
    // Extra passes over the buffer after the first; kLoopInfinite loops until stopped.
    uint32_t loopCount = 0;
    bool endOfStream = false;
    // Handed back in the buffer's notifications.
    void* context = nullptr;
};

// Notifications of one voice. They run on the mixing thread while the mixer is locked;
// a callback may submit buffers and change the voice's settings, and may destroy other
// voices (the deletion then waits until the quantum ends). Because the mixer stays locked,
// a callback must not wait for a lock whose holder may be calling into the mixer.
class VoiceCallback {
public:
    virtual ~VoiceCallback() = default;
    // Before the voice is mixed in a quantum; bytesRequired is what the quantum still
    // needs beyond the queued data (0 when the queue covers it).
    virtual void onPassStart(uint32_t bytesRequired) { (void)bytesRequired; }
    virtual void onPassEnd() {}
    // After the last sample of a buffer flagged end of stream.
    virtual void onStreamEnd() {}
    virtual void onBufferStart(void* context) { (void)context; }
    virtual void onBufferEnd(void* context) { (void)context; }
    virtual void onLoopEnd(void* context) { (void)context; }
    // Kept for the notification set the sound engine expects; the mixer has no failing
    // path once a voice's format has been accepted, so it is not raised.
    virtual void onVoiceError(void* context, int error) {
        (void)context;
        (void)error;
    }
};

class AudioMixer;

// Several settings of a voice handed over at once (SourceVoice::apply). Each part is taken
// as its own setter takes it; a part left unset stays as it is.
struct VoiceSettings {
    bool hasVolume = false;
    float volume = 1.0f;
    bool hasRatio = false;
    float ratio = 1.0f;
    // As setOutputMatrix: matrixSourceChannels * matrixOutputChannels entries; null leaves
    // the matrix, counts that are not the voice's and the bus's leave it too.
    const float* matrix = nullptr;
    int matrixSourceChannels = 0;
    int matrixOutputChannels = 0;
};

// A source voice: plays a queue of 16-bit PCM buffers through a volume and an output
// matrix into the bus, resampled linearly by its rate and frequency ratio. Made and
// destroyed by AudioMixer; every operation is safe from any thread.
class SourceVoice {
public:
    SourceVoice(const SourceVoice&) = delete;
    SourceVoice& operator=(const SourceVoice&) = delete;

    // False when the queue is full or the buffer has bytes but no data.
    bool submit(const AudioBuffer& buffer);
    void start();
    // Stops where it is; the next start continues from the same place.
    void stop();
    bool isRunning() const;

    void setVolume(float volume);
    float volume() const;
    // Clamped to 0.01..2.
    void setFrequencyRatio(float ratio);
    float frequencyRatio() const;
    // matrix[row * sourceChannels + channel]; false (nothing set) when the counts are not
    // the voice's channels and the bus's channels.
    bool setOutputMatrix(int sourceChannels, int outputChannels, const float* matrix);
    // Copies channels() * the bus's channel count entries.
    void getOutputMatrix(float* matrix) const;
    // The set parts under one lock: cheaper than a setter each, and no quantum mixes some
    // of them without the others. False when a matrix was given but not taken.
    bool apply(const VoiceSettings& settings);

    // Source frames played since the voice was created (loops count again).
    uint64_t samplesPlayed() const;
    int buffersQueued() const;
    const PcmFormat& format() const { return mFormat; }
    int channels() const { return mFormat.channels; }

private:
    friend class AudioMixer;
    struct Queued {
        AudioBuffer buffer;
        uint32_t frames = 0;  // whole frames in the buffer
    };

    SourceVoice(AudioMixer& mixer, const PcmFormat& format, VoiceCallback* callback);

    // Mixes one quantum into the bus and raises the notifications. Mixer locked.
    void mixQuantum(float* bus, int busChannels);
    // Reads the next source frame into dst; false when the queue is empty.
    bool fetchFrame(float* dst);
    uint64_t framesQueued(uint64_t cap) const;
    void popFront();

    AudioMixer& mMixer;
    PcmFormat mFormat;
    VoiceCallback* mCallback;
    bool mRunning = false;
    bool mDead = false;  // destroyed during a quantum: no more mixing or notifications
    float mVolume = 1.0f;
    float mRatio = 1.0f;
    std::array<float, kMaxBusChannels * kMaxSourceChannels> mMatrix{};

    std::array<Queued, kMaxQueuedBuffers> mQueue{};
    int mHead = 0;
    int mCount = 0;
    // Position inside the front buffer: the next frame to fetch, the pass end and whether
    // the buffer's start notification has been raised.
    uint32_t mCursor = 0;
    uint32_t mLoopsDone = 0;
    bool mFrontStarted = false;

    // The two frames the interpolation stands between, and the fraction between them.
    std::array<float, kMaxSourceChannels> mFrameA{};
    std::array<float, kMaxSourceChannels> mFrameB{};
    int mHeld = 0;  // frames held in A and B (0, 1 or 2)
    double mFraction = 0.0;
    uint64_t mSamplesPlayed = 0;
};

// Time of the last quantum, in nanoseconds: how long mixing took, and how long passed
// since the quantum before it began.
struct MixTiming {
    int64_t mixNs = 0;
    int64_t elapsedNs = 0;
};

// The mixer: up to 256 source voices summed into the float bus, a quantum at a time.
class AudioMixer {
public:
    explicit AudioMixer(int busChannels);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    int busChannels() const { return mBusChannels; }
    uint32_t speakerBits() const { return speakerBitsForBus(mBusChannels); }
    uint32_t sampleRate() const { return kMixSampleRate; }

    // Null when the format cannot be played (not 16-bit PCM, 0 or more than 8 channels,
    // a rate outside kMinSampleRate..kMaxSampleRate; the reason goes to error) or all 256
    // voices are in use. The callback may be null and must outlive the voice.
    SourceVoice* createVoice(const PcmFormat& format, VoiceCallback* callback, std::string* error = nullptr);
    // Waits for a running notification of the voice; none comes afterwards.
    void destroyVoice(SourceVoice* voice);
    int voiceCount() const;

    // Fills frames of interleaved output, clamped to -1..1, mixing quanta as needed.
    void render(float* out, uint32_t frames);
    uint64_t quantaMixed() const { return mQuantaMixed.load(std::memory_order_relaxed); }
    MixTiming lastTiming() const;

private:
    friend class SourceVoice;
    void mixQuantum();

    mutable RecursiveMutex mMutex;
    int mBusChannels;
    std::array<std::unique_ptr<SourceVoice>, kMaxSourceVoices> mVoices;
    std::vector<SourceVoice*> mPendingDelete;
    std::thread::id mMixingThread;
    bool mMixing = false;

    std::vector<float> mBus;                // one quantum
    uint32_t mBusRead = kMixQuantumFrames;  // frames of mBus already handed out

    std::atomic<uint64_t> mQuantaMixed{0};
    MixTiming mTiming;
    int64_t mLastQuantumStart = 0;
};

}  // namespace platform
