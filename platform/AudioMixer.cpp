/*
 * Mixes queued 16-bit PCM voices into one interleaved float bus. render pulls whole quanta as the
 * output asks for frames; for each quantum the mixer clears the bus and lets every voice add its
 * resampled, gain-weighted frames. A voice reads its buffers through fetchFrame, which also raises
 * the buffer, loop and stream notifications. All of this runs under the mixer's one mutex, the
 * same one the voice setters and queries take, so notifications arrive with it held and must be
 * short. The mixing thread has to be able to take that mutex again, because a notification may
 * call back into the voice or the mixer.
 */
#include "platform/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Clock.h"

namespace platform {

// Rounds down to a supported bus width, but never below stereo: 7 device channels give 6, 5 give
// 4, and 1 gives 2.
int busChannelsForDevice(int deviceChannels) {
    if (deviceChannels >= 8) return 8;
    if (deviceChannels >= 6) return 6;
    if (deviceChannels >= 4) return 4;
    return 2;
}

// Each mask has as many bits set as the bus has channels; a width that busChannelsForDevice cannot
// return gives 0.
uint32_t speakerBitsForBus(int busChannels) {
    switch (busChannels) {
        case 2:
            return 0x03;
        case 4:
            return 0x1B;
        case 6:
            return 0x9F;
        case 8:
            return 0xFF;
        default:
            return 0;
    }
}

namespace {

// The default routing before the owner sets a matrix: channel i to bus row i, a mono
// source to both front speakers.
void defaultMatrix(float* m, int sourceChannels, int busChannels) {
    std::fill(m, m + sourceChannels * busChannels, 0.0f);
    if (sourceChannels == 1) {
        m[0] = 1.0f;
        m[1] = 1.0f;
        return;
    }
    // Rows are bus channels and columns source channels, so the diagonal is at ch * sourceChannels
    // + ch: for stereo on a 4-channel bus, elements 0 and 3. Source channels beyond the bus width
    // stay silent.
    for (int ch = 0; ch < sourceChannels && ch < busChannels; ++ch) m[ch * sourceChannels + ch] = 1.0f;
}

// A callback may keep handing in empty buffers from its end notification; a fetch gives up
// after this many buffers without a frame rather than spinning inside the quantum.
constexpr int kMaxEmptyBuffersPerFetch = 2 * kMaxQueuedBuffers;

}  // namespace

// ---- SourceVoice ----

SourceVoice::SourceVoice(AudioMixer& mixer, const PcmFormat& format, VoiceCallback* callback)
    : mMixer(mixer), mFormat(format), mCallback(callback) {
    defaultMatrix(mMatrix.data(), format.channels, mixer.busChannels());
}

// Only the descriptor is stored, not the samples: the data must stay valid until the buffer's end
// notification, as fetchFrame reads straight from it. False means nothing was queued, either for a
// null pointer with bytes or for a full ring.
bool SourceVoice::submit(const AudioBuffer& buffer) {
    if (buffer.bytes != 0 && buffer.data == nullptr) return false;
    ScopedLock lock(mMixer.mMutex);
    if (mCount >= kMaxQueuedBuffers) return false;
    Queued& q = mQueue[(mHead + mCount) % kMaxQueuedBuffers];
    q.buffer = buffer;
    // A partial last frame is not played.
    q.frames = buffer.bytes / (2u * mFormat.channels);
    ++mCount;
    return true;
}

void SourceVoice::start() {
    ScopedLock lock(mMixer.mMutex);
    mRunning = true;
}

// Queue, cursor and held frames stay as they are, so a later start resumes at the same position.
void SourceVoice::stop() {
    ScopedLock lock(mMixer.mMutex);
    mRunning = false;
}

// Tells only whether the voice was started; a started voice with an empty queue still reports
// true.
bool SourceVoice::isRunning() const {
    ScopedLock lock(mMixer.mMutex);
    return mRunning;
}

namespace {

// A NaN or infinity would spread through the sum to every voice on the bus, so it becomes silence.
// Negative values pass and invert the signal.
float sanitizedVolume(float volume) {
    return std::isfinite(volume) ? volume : 0.0f;
}

// NaN needs its own test because clamp would let it through. The lower bound keeps the resampling
// step above zero; infinity becomes 2 and zero becomes 0.01.
float sanitizedRatio(float ratio) {
    return std::isnan(ratio) ? 1.0f : std::clamp(ratio, 0.01f, 2.0f);
}

}  // namespace

void SourceVoice::setVolume(float volume) {
    ScopedLock lock(mMixer.mMutex);
    mVolume = sanitizedVolume(volume);
}

float SourceVoice::volume() const {
    ScopedLock lock(mMixer.mMutex);
    return mVolume;
}

void SourceVoice::setFrequencyRatio(float ratio) {
    ScopedLock lock(mMixer.mMutex);
    mRatio = sanitizedRatio(ratio);
}

float SourceVoice::frequencyRatio() const {
    ScopedLock lock(mMixer.mMutex);
    return mRatio;
}

// The matrix is row-major by bus channel, and its dimensions must match the voice and the bus
// exactly; otherwise the old routing stays.
bool SourceVoice::setOutputMatrix(int sourceChannels, int outputChannels, const float* matrix) {
    if (matrix == nullptr || sourceChannels != mFormat.channels || outputChannels != mMixer.busChannels())
        return false;
    ScopedLock lock(mMixer.mMutex);
    for (int i = 0; i < sourceChannels * outputChannels; ++i)
        mMatrix[i] = std::isfinite(matrix[i]) ? matrix[i] : 0.0f;
    return true;
}

// Takes all settings under one lock, so no quantum is mixed with only some of them. A matrix of
// the wrong size makes the result false, yet the volume and ratio given with it are still applied.
bool SourceVoice::apply(const VoiceSettings& settings) {
    const bool matrixTaken = settings.matrix != nullptr &&
                             settings.matrixSourceChannels == mFormat.channels &&
                             settings.matrixOutputChannels == mMixer.busChannels();
    ScopedLock lock(mMixer.mMutex);
    if (settings.hasVolume) mVolume = sanitizedVolume(settings.volume);
    if (settings.hasRatio) mRatio = sanitizedRatio(settings.ratio);
    if (matrixTaken) {
        for (int i = 0; i < settings.matrixSourceChannels * settings.matrixOutputChannels; ++i)
            mMatrix[i] = std::isfinite(settings.matrix[i]) ? settings.matrix[i] : 0.0f;
    }
    return matrixTaken || settings.matrix == nullptr;
}

// The caller provides room for source channels times bus channels floats, for example 12 for
// stereo on a 6-channel bus.
void SourceVoice::getOutputMatrix(float* matrix) const {
    ScopedLock lock(mMixer.mMutex);
    std::copy_n(mMatrix.begin(), mFormat.channels * mMixer.busChannels(), matrix);
}

uint64_t SourceVoice::samplesPlayed() const {
    ScopedLock lock(mMixer.mMutex);
    return mSamplesPlayed;
}

// Counts the buffer being played too. It can reach 0 while the last frame fetched is still
// sounding.
int SourceVoice::buffersQueued() const {
    ScopedLock lock(mMixer.mMutex);
    return mCount;
}

// The front entry is released before the notifications, so onBufferEnd can submit into the freed
// slot. That may overwrite q, which is why context and endOfStream are copied first. mDead is
// tested again because onBufferEnd may destroy the voice.
void SourceVoice::popFront() {
    Queued& q = mQueue[mHead];
    void* context = q.buffer.context;
    const bool endOfStream = q.buffer.endOfStream;
    mHead = (mHead + 1) % kMaxQueuedBuffers;
    --mCount;
    mFrontStarted = false;
    mCursor = 0;
    mLoopsDone = 0;
    if (mCallback != nullptr && !mDead) {
        mCallback->onBufferEnd(context);
        if (endOfStream && !mDead) mCallback->onStreamEnd();
    }
}

// Delivers the next source frame as floats, or false when the queue runs dry. Only the first pass
// starts at playBegin; loops restart at frame 0. A buffer of 100 frames with playBegin 40 and
// loopCount 2 thus yields 60 + 100 + 100 = 260 frames.
bool SourceVoice::fetchFrame(float* dst) {
    for (int emptyBuffers = 0; emptyBuffers < kMaxEmptyBuffersPerFetch;) {
        if (mCount == 0) return false;
        Queued& q = mQueue[mHead];
        if (!mFrontStarted) {
            mFrontStarted = true;
            mCursor = q.buffer.playBegin;
            mLoopsDone = 0;
            if (mCallback != nullptr && !mDead) mCallback->onBufferStart(q.buffer.context);
            if (q.buffer.playBegin >= q.frames) {
                // Nothing of it plays, not even its loops; its end still comes.
                popFront();
                ++emptyBuffers;
                continue;
            }
        }
        if (mCursor < q.frames) {
            const int channels = mFormat.channels;
            const uint8_t* p = q.buffer.data + static_cast<size_t>(mCursor) * 2u * channels;
            for (int ch = 0; ch < channels; ++ch) {
                int16_t s;
                std::memcpy(&s, p + 2 * ch, 2);
                dst[ch] = static_cast<float>(s) * (1.0f / 32768.0f);
            }
            ++mCursor;
            return true;
        }
        if (q.frames > 0 && (q.buffer.loopCount == kLoopInfinite || mLoopsDone < q.buffer.loopCount)) {
            if (q.buffer.loopCount != kLoopInfinite) ++mLoopsDone;
            mCursor = 0;
            if (mCallback != nullptr && !mDead) mCallback->onLoopEnd(q.buffer.context);
            continue;
        }
        popFront();
        ++emptyBuffers;
    }
    return false;
}

// Counts the frames fetchFrame would still deliver, without starting buffers or notifying. A front
// buffer of 100 frames at cursor 30 with one loop left counts 70 + 100 = 170. The cap bounds the
// walk and stands in for an endless loop.
uint64_t SourceVoice::framesQueued(uint64_t cap) const {
    uint64_t total = 0;
    for (int i = 0; i < mCount && total < cap; ++i) {
        const Queued& q = mQueue[(mHead + i) % kMaxQueuedBuffers];
        uint32_t cursor = q.buffer.playBegin;
        uint32_t loopsDone = 0;
        if (i == 0 && mFrontStarted) {
            cursor = mCursor;
            loopsDone = mLoopsDone;
        } else if (q.buffer.playBegin >= q.frames) {
            continue;
        }
        if (q.frames == 0) continue;
        if (q.buffer.loopCount == kLoopInfinite) return cap;
        total += q.frames - std::min(cursor, q.frames);
        total +=
            static_cast<uint64_t>(q.buffer.loopCount - std::min(loopsDone, q.buffer.loopCount)) * q.frames;
    }
    return std::min(total, cap);
}

namespace {

// The state the inner loop works on. The front buffer's frames are read straight from
// its data while they last; everything else (buffer ends, loops, notifications, silence
// after the queue) goes through the slow step, which refreshes the fast window.
struct MixWindow {
    const uint8_t* data = nullptr;  // front buffer
    uint32_t cursor = 0;            // next frame to read
    uint32_t end = 0;               // frames of the current pass; 0: no fast window
};

// Adds one quantum to the bus, interpolating linearly between source frames a and b at fraction.
// held says how many of the two are real: 2 both, 1 only a with b silent, 0 nothing left. C source
// and N bus channels are template constants, so the inner loops have fixed bounds.
template <int C, int N, typename Slow>
void mixFrames(float* bus, const float* gains, float* a, float* b, double& fraction, double step, int& held,
               uint64_t& played, MixWindow& w, Slow&& slow) {
    for (uint32_t k = 0; k < kMixQuantumFrames; ++k) {
        const float f = static_cast<float>(fraction);
        float s[C];
        for (int ch = 0; ch < C; ++ch) s[ch] = a[ch] + (b[ch] - a[ch]) * f;
        float* out = bus + k * N;
        for (int row = 0; row < N; ++row) {
            float acc = 0.0f;
            for (int ch = 0; ch < C; ++ch) acc += gains[row * C + ch] * s[ch];
            out[row] += acc;
        }
        fraction += step;
        // Each whole step moves one source frame on. From 0.75 a step of 0.5 gives 1.25: one frame
        // on, fraction 0.25. A step above 1 can pass several frames for one output, and all of
        // them must be read to keep the queue position right.
        while (fraction >= 1.0) {
            fraction -= 1.0;
            if (held == 2 && w.cursor < w.end) {
                ++played;
                const uint8_t* p = w.data + static_cast<size_t>(w.cursor++) * (2 * C);
                for (int ch = 0; ch < C; ++ch) {
                    int16_t v;
                    std::memcpy(&v, p + 2 * ch, 2);
                    a[ch] = b[ch];
                    b[ch] = static_cast<float>(v) * (1.0f / 32768.0f);
                }
            } else {
                slow();
                // held refers to the voice's mHeld, which slow has just changed. The rest of the
                // quantum keeps what other voices added.
                if (held == 0) return;
            }
        }
    }
}

template <int C, typename Slow>
void mixFramesTo(int busChannels, float* bus, const float* gains, float* a, float* b, double& fraction,
                 double step, int& held, uint64_t& played, MixWindow& w, Slow&& slow) {
    switch (busChannels) {
        case 2:
            mixFrames<C, 2>(bus, gains, a, b, fraction, step, held, played, w, slow);
            break;
        case 4:
            mixFrames<C, 4>(bus, gains, a, b, fraction, step, held, played, w, slow);
            break;
        case 6:
            mixFrames<C, 6>(bus, gains, a, b, fraction, step, held, played, w, slow);
            break;
        // Only 8 is left here, because the AudioMixer constructor admits no widths but 2, 4, 6 and
        // 8.
        default:
            mixFrames<C, 8>(bus, gains, a, b, fraction, step, held, played, w, slow);
            break;
    }
}

}  // namespace

void SourceVoice::mixQuantum(float* bus, int busChannels) {
    if (mDead || !mRunning) return;
    const int channels = mFormat.channels;
    // Source frames per output frame. It is computed before onPassStart, so a ratio set in that
    // notification counts from the next quantum, while a volume set there already counts in this
    // one.
    const double step = static_cast<double>(mRatio) * mFormat.sampleRate / kMixSampleRate;

    if (mCallback != nullptr) {
        // Frames the quantum touches: the positions of its outputs and each one's partner.
        const uint64_t needed =
            static_cast<uint64_t>(std::ceil(mFraction + step * (kMixQuantumFrames - 1))) + 1;
        // Held frames were already taken from the queue, so they are added to what it still has.
        // The shortfall goes to onPassStart in bytes, giving the callback the chance to submit
        // just enough before mixing.
        const uint64_t have = static_cast<uint64_t>(mHeld) + framesQueued(needed);
        const uint64_t missing = needed > have ? needed - have : 0;
        mCallback->onPassStart(static_cast<uint32_t>(missing * 2u * channels));
        // The callback may have stopped or destroyed the voice; the pass then ends without
        // onPassEnd.
        if (mDead || !mRunning) return;
    }

    // Take up what was submitted since the last quantum: prime an idle voice, and replace
    // the silence that stood in for a missing next frame.
    if (mHeld == 0) {
        mFraction = 0.0;
        if (fetchFrame(mFrameA.data())) mHeld = 1;
    }
    // With one held frame, mFrameB is only the zero fill. A real frame replaces it if one has
    // arrived; otherwise the last frame fades to silence through the interpolation.
    if (mHeld == 1) {
        if (fetchFrame(mFrameB.data()))
            mHeld = 2;
        else
            mFrameB.fill(0.0f);
    }

    if (mHeld > 0) {
        float gains[kMaxBusChannels * kMaxSourceChannels];
        // Volume is folded into the matrix once per quantum, so changes made by notifications
        // during the mixing loop are heard from the next quantum on.
        for (int i = 0; i < busChannels * channels; ++i) gains[i] = mMatrix[i] * mVolume;
        float* a = mFrameA.data();
        float* b = mFrameB.data();
        MixWindow window;
        auto refresh = [&] {
            // A front buffer not yet started gets no window: fetchFrame must first send
            // onBufferStart and apply playBegin.
            if (mCount > 0 && mFrontStarted) {
                const Queued& q = mQueue[mHead];
                window.data = q.buffer.data;
                window.cursor = mCursor;
                window.end = q.frames;
            } else {
                window.end = 0;
            }
        };
        refresh();
        uint64_t played = 0;
        // One source frame on through the queue: buffer ends, loops and notifications.
        auto slow = [&] {
            // The fast path advances only window.cursor, so the position is written back before
            // fetchFrame uses mCursor. An end of 0 means the window holds no position to write.
            if (window.end != 0) mCursor = window.cursor;
            ++played;
            // With two real frames, b moves to a and only b is fetched. With one, the last real
            // frame has just passed, so a is fetched anew and the voice falls idle if nothing
            // comes.
            if (mHeld == 2) {
                std::copy_n(b, channels, a);
                mHeld = 1;
            } else {
                mHeld = 0;
                if (fetchFrame(a)) mHeld = 1;
            }
            if (mHeld == 1) {
                if (fetchFrame(b))
                    mHeld = 2;
                else
                    std::fill_n(b, channels, 0.0f);
            }
            refresh();
        };
        switch (channels) {
            case 1:
                mixFramesTo<1>(busChannels, bus, gains, a, b, mFraction, step, mHeld, played, window, slow);
                break;
            case 2:
                mixFramesTo<2>(busChannels, bus, gains, a, b, mFraction, step, mHeld, played, window, slow);
                break;
            case 3:
                mixFramesTo<3>(busChannels, bus, gains, a, b, mFraction, step, mHeld, played, window, slow);
                break;
            case 4:
                mixFramesTo<4>(busChannels, bus, gains, a, b, mFraction, step, mHeld, played, window, slow);
                break;
            case 5:
                mixFramesTo<5>(busChannels, bus, gains, a, b, mFraction, step, mHeld, played, window, slow);
                break;
            case 6:
                mixFramesTo<6>(busChannels, bus, gains, a, b, mFraction, step, mHeld, played, window, slow);
                break;
            case 7:
                mixFramesTo<7>(busChannels, bus, gains, a, b, mFraction, step, mHeld, played, window, slow);
                break;
            default:
                mixFramesTo<8>(busChannels, bus, gains, a, b, mFraction, step, mHeld, played, window, slow);
                break;
        }
        if (window.end != 0) mCursor = window.cursor;
        // A frame counts once the position has moved past it, so frames still held are not
        // included and looped frames count each time. The total is updated at the end of the
        // quantum; notifications inside it read the earlier value.
        mSamplesPlayed += played;
        if (mHeld == 0) mFraction = 0.0;
    }

    // Also sent when the queue was empty and nothing was mixed, so a starved callback voice keeps
    // getting its pass notifications.
    if (mCallback != nullptr && !mDead) mCallback->onPassEnd();
}

// ---- AudioMixer ----

AudioMixer::AudioMixer(int busChannels)
    : mBusChannels(busChannels == 2 || busChannels == 4 || busChannels == 6 || busChannels == 8
                       ? busChannels
                       : busChannelsForDevice(busChannels)),
      mBus(static_cast<size_t>(kMixQuantumFrames) * mBusChannels, 0.0f) {
    // Room for every voice slot, so that deferring a deletion does not allocate in the middle of
    // mixing.
    mPendingDelete.reserve(kMaxSourceVoices);
}

AudioMixer::~AudioMixer() = default;

// The mixer owns the voice; the caller gives it back through destroyVoice. The callback is kept as
// a plain pointer and must outlive the voice. On refusal the result is null and error, if given,
// holds the reason; on success error is left alone.
SourceVoice* AudioMixer::createVoice(const PcmFormat& format, VoiceCallback* callback, std::string* error) {
    auto refuse = [&](const char* why) -> SourceVoice* {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (format.formatTag != 1 || format.bitsPerSample != 16) return refuse("not 16-bit PCM");
    if (format.channels == 0 || format.channels > kMaxSourceChannels)
        return refuse("channel count not 1 to 8");
    // The resampler's work grows with the rate, under the lock every voice call takes: a
    // rate from a damaged header would stall the mixing thread.
    if (format.sampleRate < kMinSampleRate || format.sampleRate > kMaxSampleRate)
        return refuse("sample rate not 1000 to 200000 Hz");
    ScopedLock lock(mMutex);
    for (auto& slot : mVoices) {
        if (!slot) {
            slot.reset(new SourceVoice(*this, format, callback));
            return slot.get();
        }
    }
    return refuse("all 256 voices in use");
}

// From another thread, the voice is gone and its notifications are over on return. From a
// notification it is only marked dead, and its slot stays taken until the quantum ends. A pointer
// found in no slot is ignored.
void AudioMixer::destroyVoice(SourceVoice* voice) {
    if (voice == nullptr) return;
    // Taking the lock waits for a quantum in progress, and with it every notification.
    ScopedLock lock(mMutex);
    for (auto& slot : mVoices) {
        if (slot.get() != voice) continue;
        if (mMixing && std::this_thread::get_id() == mMixingThread) {
            // Called from a notification: the voice may be on the stack below us.
            voice->mDead = true;
            mPendingDelete.push_back(voice);
        } else {
            slot.reset();
        }
        return;
    }
}

int AudioMixer::voiceCount() const {
    ScopedLock lock(mMutex);
    int count = 0;
    for (const auto& slot : mVoices)
        if (slot && !slot->mDead) ++count;
    return count;
}

// The caller must hold mMutex, as render does. If a callback throws, the timing and the quantum
// count keep their previous values.
void AudioMixer::mixQuantum() {
    const int64_t start = getCounter();
    std::fill(mBus.begin(), mBus.end(), 0.0f);
    mMixing = true;
    mMixingThread = std::this_thread::get_id();
    // A callback may throw (the output catches it): the voices destroyed from callbacks
    // still go, and later destructions are no longer deferred.
    struct EndOfMixing {
        AudioMixer& mixer;
        ~EndOfMixing() {
            mixer.mMixing = false;
            for (SourceVoice* voice : mixer.mPendingDelete)
                for (auto& slot : mixer.mVoices)
                    if (slot.get() == voice) slot.reset();
            mixer.mPendingDelete.clear();
        }
    };
    {
        EndOfMixing end{*this};
        for (auto& slot : mVoices)
            if (slot) slot->mixQuantum(mBus.data(), mBusChannels);
    }
    const int64_t end = getCounter();
    mTiming.mixNs = end - start;
    // The time between the starts of two quanta; 0 for the first, which has no predecessor.
    mTiming.elapsedNs = mLastQuantumStart != 0 ? start - mLastQuantumStart : 0;
    mLastQuantumStart = start;
    mQuantaMixed.fetch_add(1, std::memory_order_relaxed);
}

void AudioMixer::render(float* out, uint32_t frames) {
    ScopedLock lock(mMutex);
    const int n = mBusChannels;
    while (frames > 0) {
        if (mBusRead >= kMixQuantumFrames) {
            mixQuantum();
            // Reached only when the quantum completed: after an exception the bus still counts as
            // used up, and the next render mixes again.
            mBusRead = 0;
        }
        // With 100 frames left on the bus and 250 wanted, 100 are copied first and the other 150
        // come from newly mixed quanta. Unused frames wait for the next call.
        const uint32_t take = std::min(frames, kMixQuantumFrames - mBusRead);
        const float* src = mBus.data() + static_cast<size_t>(mBusRead) * n;
        // Limited only here, after all voices are summed, so loud voices of opposite sign can
        // still cancel within the bus.
        for (uint32_t i = 0; i < take * n; ++i) out[i] = std::clamp(src[i], -1.0f, 1.0f);
        out += static_cast<size_t>(take) * n;
        frames -= take;
        mBusRead += take;
    }
}

MixTiming AudioMixer::lastTiming() const {
    ScopedLock lock(mMutex);
    return mTiming;
}

}  // namespace platform
