#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/Files.h"

namespace Vx {

class cAudioDatabase;
class cAudioPool;

namespace nFrameworkAudioCb {
struct ARCHIVE_T;
}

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

// Turns one sound file into 16-bit PCM. Every codec reads its file through the sound
// engine's file hooks, so a sound can come from memory, from an archive member or from
// disk. A pool decodes a sound once in full; a stream asks for one block at a time.
class iAudioDecoder {
public:
    enum Codec : uint8_t { CODEC_NONE = 0, CODEC_WAV = 1, CODEC_OGG = 2, CODEC_OPUS = 3, CODEC_XWMA = 4 };

    // Where the hooks read the sound from. Only the file hooks read and write it.
    struct FILE_STATE_T {
        // The archive a member is read from, and the file manager's entry of the
        // archive when it holds the archive's bytes (else -1).
        struct ARCHIVE_REF_T {
            nFrameworkAudioCb::ARCHIVE_T* mArchive = nullptr;
            int32_t mFileHandle = -1;
        };

        int mHandle = -1;             // an open file descriptor, -1 for none
        int32_t mLoadedHandle = -1;   // the file manager's entry holding the bytes, -1 for none
        int64_t mPosition = 0;        // absolute in the source
        int64_t mBaseOffset = 0;      // the readable bytes are base .. base + size
        int64_t mSize = 0;
        const uint8_t* mMemory = nullptr;
        std::string mArchivePath;     // the archive file a member is read from
        std::unique_ptr<ARCHIVE_REF_T> mArchiveRef;
        // Bytes of an archive member read ahead (the codecs ask for a few KiB at a time),
        // starting at the absolute position mCacheOffset.
        std::vector<uint8_t> mCache;
        int64_t mCacheOffset = 0;
    };

    iAudioDecoder() = default;
    virtual ~iAudioDecoder();
    iAudioDecoder(const iAudioDecoder&) = delete;
    iAudioDecoder& operator=(const iAudioDecoder&) = delete;

    // The codec of a path by its extension, case-sensitive: the text after the last '.'
    // (the whole path without one). 1 wav, 2 ogg, 3 opus, 4 xwma; 5 and 6 are known
    // extensions without a decoder; anything else 0.
    static uint8_t codecOfPath(const std::string& path);
    // A new decoder of the codec, or null with a warning for a codec without one.
    static iAudioDecoder* newFromCodec(uint8_t codec);
    // A maker that stands in for the codecs (tests feed channels generated PCM through
    // it): when installed, a known codec's decoder is whatever it returns.
    using Maker = iAudioDecoder* (*)(uint8_t codec);
    static void setMaker(Maker maker);

    // Back to the constructed state: the pool (when given) gets the decoder's figures
    // back, the data is freed and the file closed through the close hook.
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
    // Units read into buffer; 0 at the end, negative on a broken stream.
    virtual int64_t read(uint8_t* buffer, int64_t units) {
        (void)buffer;
        (void)units;
        return 0;
    }
    virtual int64_t tellSample() { return 0; }
    virtual void seekSample(uint32_t sample) { (void)sample; }
    virtual int64_t unitsFor(int64_t bytes) const { return bytes; }
    virtual int64_t bytesFor(int64_t units) const { return units; }

    // The engine's file hooks on this decoder.
    bool openFile(const std::string& path, cAudioDatabase* entry);
    uint64_t readFile(void* buffer, uint64_t elementSize, uint64_t count);
    int64_t seekFile(int64_t offset, Zarnik::CFilesTypes::ESeekPositionType origin);
    void closeFile();
    int64_t tellFile();

    // The most bytes a full decode allocates; a header that asks for more is refused.
    static constexpr uint64_t kMaxDecodedBytes = 1ull << 30;
    // A decoded size a source of mFile.mSize bytes can plausibly give (no codec expands
    // its input more than this ratio).
    bool isPlausibleDecodedSize(uint64_t bytes) const;

    uint8_t* mData = nullptr;
    uint8_t mOwnsData = 1;
    uint32_t mDataBytes = 0;
    uint32_t mTotalSamples = 0;
    uint32_t mFileSize = 0;
    float mDuration = 0.0f;
    uint8_t mChannels = 0;
    uint32_t mSourceRate = 0;
    WAVEFORMATEX mFormat;
    FILE_STATE_T mFile;

protected:
    void freeData();
};

}  // namespace Vx
