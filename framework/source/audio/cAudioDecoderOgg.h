#pragma once
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <memory>

#include "audio/iAudioDecoder.h"

namespace Vx {

// Ogg Vorbis through libvorbisfile, its input read through the engine's file hooks.
class cAudioDecoderOgg : public iAudioDecoder {
public:
    cAudioDecoderOgg() = default;
    ~cAudioDecoderOgg() override;

    void clear(cAudioPool* pool) override;
    bool setup(const std::string& path, cAudioDatabase* entry) override;
    bool decodeFull() override;
    void seekTime(float seconds) override;
    uint8_t getCodec() const override { return CODEC_OGG; }
    // Bytes of 16-bit little-endian PCM.
    int64_t read(uint8_t* buffer, int64_t units) override;
    int64_t tellSample() override;
    void seekSample(uint32_t sample) override;

    bool isOpen() const { return mbOpen; }

private:
    void closeVorbis();

    std::unique_ptr<OggVorbis_File> mVorbis;
    bool mbOpen = false;
};

}  // namespace Vx
