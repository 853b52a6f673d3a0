#pragma once
#include <cstdint>
#include <string>

namespace Vx {

class cAudioDatabase;
class cAudioPool;

// The sample format of a decoded sound.
struct WAVEFORMATEX {
    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
};

// Turns one sound file into 16-bit PCM. The codecs come with the decoders; this base
// holds the data and format they fill, and the block decoding streams use.
class iAudioDecoder {
public:
    iAudioDecoder() = default;
    virtual ~iAudioDecoder() { clear(nullptr); }
    iAudioDecoder(const iAudioDecoder&) = delete;
    iAudioDecoder& operator=(const iAudioDecoder&) = delete;

    // The codec of a path by its extension (case-sensitive): 1 wav, 2 ogg, 3 opus, 4 xwma, else 0.
    static uint8_t codecOfPath(const std::string& path);
    // A new decoder of the codec, or null (with a warning for a codec outside 1..4).
    static iAudioDecoder* newFromCodec(uint8_t codec);
    // The codecs' decoders are not part of the engine yet: a maker installed here (tests
    // install one) makes the decoder of a known codec; without one none is made.
    using Maker = iAudioDecoder* (*)(uint8_t codec);
    static void setMaker(Maker maker);

    virtual void clear(cAudioPool* pool);
    virtual bool setup(const std::string& path, cAudioDatabase* entry) {
        (void)path;
        (void)entry;
        return false;
    }
    virtual bool decodeFull() { return false; }
    // Fills size bytes; 0 normal, 1 looped back to loopBegin, 2 end of data (rest silent).
    virtual int decodeBlock(uint8_t* buffer, uint32_t size, uint32_t loopBegin, uint32_t loopEnd,
                            uint32_t* outBytes);
    virtual int query() { return 1; }
    virtual void seekTime(float seconds) { (void)seconds; }
    virtual uint8_t getCodec() const = 0;
    virtual uint32_t getSampleRate() const { return mSourceRate; }
    // Units read into buffer; 0 at the end.
    virtual int64_t read(uint8_t* buffer, int64_t units) {
        (void)buffer;
        (void)units;
        return 0;
    }
    virtual int64_t tellSample() { return 0; }
    virtual void seekSample(uint32_t sample) { (void)sample; }
    virtual int64_t unitsFor(int64_t bytes) const { return bytes; }
    virtual int64_t bytesFor(int64_t units) const { return units; }

    uint8_t* mData = nullptr;
    uint8_t mOwnsData = 1;
    uint32_t mDataBytes = 0;
    uint32_t mTotalSamples = 0;
    uint32_t mFileSize = 0;
    float mDuration = 0.0f;
    uint8_t mChannels = 0;
    uint32_t mSourceRate = 0;
    WAVEFORMATEX mFormat;
};

}  // namespace Vx
