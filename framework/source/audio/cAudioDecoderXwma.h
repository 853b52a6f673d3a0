#pragma once
#include <cstdint>
#include <vector>

#include "audio/cAudioDecoderWav.h"

namespace Vx {

// xWMA: a RIFF "XWMA" file of WMA version 2 packets ("data", each packet block-align
// bytes) and their cumulative decoded sizes ("dpds"). The full decode turns the packets
// into 16-bit PCM with libavcodec, so the mixer plays it like any other sound.
class cAudioDecoderXwma : public cAudioDecoderWav {
public:
    static constexpr uint16_t kFormatTag = 0x0161;
    // The stream flags of xWMA's WMA 2 packets; files carry none, so the decoder supplies
    // them (other encoders' packets need others).
    static constexpr uint16_t kDefaultStreamFlags = 0x1F;

    cAudioDecoderXwma() = default;
    ~cAudioDecoderXwma() override;

    void clear(cAudioPool* pool) override;
    // After set-up the decoder already describes the PCM it decodes to (a stream of it
    // gets silence in that format and ends at its first block).
    bool setup(const std::string& path, cAudioDatabase* entry) override;
    bool decodeFull() override;
    uint8_t getCodec() const override { return CODEC_XWMA; }
    bool readExtraChunks(const CHUNK_T& riff) override;
    bool fail() override;
    uint32_t getFormType() const override;
    uint16_t getPlainFormatTag() const override { return kFormatTag; }

    // Cumulative decoded bytes after each packet.
    std::vector<uint32_t> mPacketTable;
    uint32_t mPacketCount = 0;
    uint16_t mStreamFlags = kDefaultStreamFlags;
    // The file's own format: WMA packets of block-align bytes.
    WAVEFORMATEX mWmaFormat;

protected:
    bool acceptFormat(const WAVEFORMATEX& format, const cAudioDatabase* entry, const std::string& path) override;
};

}  // namespace Vx
