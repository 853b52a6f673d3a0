#pragma once
#include <cstdint>
#include <string>

#include "audio/iAudioDecoder.h"

namespace Vx {

// RIFF wave: 16-bit PCM read through the engine's file hooks. The file stays open from
// set-up to the full decode, which copies the data chunk. Streams get nothing from it
// (read gives 0, so a streamed wave ends at its first block).
class cAudioDecoderWav : public iAudioDecoder {
public:
    // One chunk of the RIFF file: where its data starts and how many bytes it holds.
    struct CHUNK_T {
        int64_t mOffset = 0;
        uint32_t mSize = 0;
    };

    cAudioDecoderWav() = default;
    ~cAudioDecoderWav() override;

    void clear(cAudioPool* pool) override;
    bool setup(const std::string& path, cAudioDatabase* entry) override;
    bool decodeFull() override;
    uint8_t getCodec() const override { return CODEC_WAV; }

    // The chunks between the format and the data; the wave has none it needs.
    virtual bool readExtraChunks(const CHUNK_T& riff);
    // Set-up or decode failed: closes the file and frees the data; false.
    virtual bool fail();
    virtual uint32_t getFormType() const;
    // The format tag read without its extension size.
    virtual uint16_t getPlainFormatTag() const { return 1; }

protected:
    // Finds the chunk id inside the RIFF chunk, walking chunk headers from its start. A
    // chunk whose size passes the RIFF chunk's end fails the search, with mBroken set.
    bool findChunk(const CHUNK_T& riff, const char id[4], CHUNK_T& out);
    bool readAt(int64_t offset, void* buffer, uint32_t size);
    // Checks the 16 bytes of the format; false refuses the file.
    virtual bool acceptFormat(const WAVEFORMATEX& format, const cAudioDatabase* entry, const std::string& path);

    bool mbOpen = false;
    CHUNK_T mDataChunk;
};

}  // namespace Vx
