#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/cAudioPool.h"
#include "audio/cAudioXA2.h"
#include "audio/iAudioDecoder.h"
#include "audio/sAudio.h"
#include "platform/AudioOutput.h"
#include "support/TempDir.h"
#include "system/sLogger.h"
#include "system/sTask.h"

namespace yoha::test {

// 16-bit PCM made up in memory: a square wave of the given frames and channels at 48 kHz.
class PcmDecoder : public Vx::iAudioDecoder {
public:
    PcmDecoder(uint16_t channels, uint32_t frames, uint32_t rate = 48000) {
        mChannels = static_cast<uint8_t>(channels);
        mSourceRate = rate;
        mTotalSamples = frames;
        mDataBytes = frames * channels * 2u;
        mData = new uint8_t[mDataBytes];
        for (uint32_t i = 0; i < mDataBytes / 2; ++i) {
            const int16_t v = (i / 64) % 2 ? 8000 : -8000;
            std::memcpy(mData + i * 2, &v, 2);
        }
        mFormat = {1, channels, rate, rate * channels * 2u, static_cast<uint16_t>(channels * 2), 16, 0};
        mDuration = static_cast<float>(frames) / static_cast<float>(rate);
    }
    uint8_t getCodec() const override { return 1; }
};

// A stream over generated PCM: reads go through a cursor with sample seeks, as the
// streaming codecs do.
class PcmStreamDecoder : public PcmDecoder {
public:
    PcmStreamDecoder() : PcmDecoder(2, sFrames) {}
    bool setup(const std::string& path, Vx::cAudioDatabase* entry) override {
        (void)entry;
        return path.find("missing") == std::string::npos;
    }
    int64_t read(uint8_t* buffer, int64_t units) override {
        // At most one 4096-byte page per call, as a library read returns.
        const int64_t left = static_cast<int64_t>(mDataBytes) - mCursor;
        const int64_t n = std::min<int64_t>({units, left, 4096});
        if (n <= 0) return 0;
        std::memcpy(buffer, mData + mCursor, static_cast<size_t>(n));
        mCursor += n;
        return n;
    }
    int64_t tellSample() override { return mCursor / 4; }
    void seekSample(uint32_t sample) override { mCursor = std::min<int64_t>(int64_t{sample} * 4, mDataBytes); }
    void seekTime(float seconds) override { seekSample(static_cast<uint32_t>(seconds * 48000.0f)); }

    static inline uint32_t sFrames = 48000;
    int64_t mCursor = 0;
};

inline Vx::iAudioDecoder* makeStreamDecoder(uint8_t codec) {
    return codec == 2 ? new PcmStreamDecoder() : nullptr;
}

// The engine on a null output of the given channels, a task scheduler, and one pool whose
// sounds tests add. A frame is the engine's update, the channel tasks and 1/60 s of mixing.
struct AudioRig {
    // processors: the task scheduler's workers (1: every job on the calling thread).
    explicit AudioRig(int busChannels = 2, Vx::nAudio::SETTING_T setting = {100, 1, 0, 8}, uint32_t processors = 1)
        : tasks(std::make_unique<Vx::sTask>(processors)) {
        auto output = std::make_unique<platform::NullAudioOutput>(busChannels);
        mOutput = output.get();
        audio = std::make_unique<Vx::sAudio>(setting, std::make_unique<Vx::cAudioXA2>(std::move(output)));
    }
    ~AudioRig() {
        audio.reset();
        Vx::iAudioDecoder::setMaker(nullptr);
        tasks.reset();
    }

    // A sound of the pool; decoded unless loaded is false.
    uint16_t addSound(uint8_t category, uint32_t frames, bool loop = false, uint8_t maxCount = 0,
                      uint16_t channels = 1, bool loaded = true) {
        auto entry = std::make_unique<Vx::cAudioDatabase>();
        entry->mPath = "sound" + std::to_string(pool.getEntryCount()) + ".wav";
        entry->mCategory = category;
        entry->mbLoop = loop;
        entry->mMaxCount = maxCount;
        const uint16_t id = pool.addEntry(std::move(entry));
        if (loaded) pool.setDecoder(id, std::make_unique<PcmDecoder>(channels, frames));
        return id;
    }

    // A streamed sound (an .ogg path, made by the stream decoder above).
    uint16_t addStream(uint8_t category, const char* name = "music.ogg", uint32_t loopBegin = 0xFFFFFFFFu,
                       uint32_t loopEnd = 0xFFFFFFFFu) {
        Vx::iAudioDecoder::setMaker(&makeStreamDecoder);
        auto entry = std::make_unique<Vx::cAudioDatabase>();
        entry->mPath = name;
        entry->mCategory = category;
        entry->mbStream = true;
        entry->mLoopBegin = loopBegin;
        entry->mLoopEnd = loopEnd;
        return pool.addEntry(std::move(entry));
    }

    void frame(bool mix = true) {
        audio->update();
        tasks->updateFrame();
        if (mix) mOutput->mix(800);
    }
    void frames(int n, bool mix = true) {
        for (int i = 0; i < n; ++i) frame(mix);
    }

    TempDir dir{true};
    Vx::sLogger logger{"AudioTest"};
    std::string logText() const { return TempDir::read(dir / "AudioTest.log"); }

    std::unique_ptr<Vx::sTask> tasks;
    platform::NullAudioOutput* mOutput = nullptr;
    std::unique_ptr<Vx::sAudio> audio;
    Vx::cAudioPool pool;
};

}  // namespace yoha::test
