#pragma once
#include <opus/opusfile.h>

#include <cstdint>

#include "audio/iAudioDecoder.h"

namespace Vx {

// Ogg Opus through libopusfile, its input read through the engine's file hooks. Opus
// decodes at 48000 Hz whatever rate the sound was made from; units are 16-bit values.
class cAudioDecoderOpus : public iAudioDecoder {
public:
    static constexpr uint32_t kRate = 48000;

    cAudioDecoderOpus() = default;
    ~cAudioDecoderOpus() override;

    void clear(cAudioPool* pool) override;
    bool setup(const std::string& path, cAudioDatabase* entry) override;
    bool decodeFull() override;
    int query() override { return 2; }
    void seekTime(float seconds) override;
    uint8_t getCodec() const override { return CODEC_OPUS; }
    uint32_t getSampleRate() const override { return kRate; }
    int64_t read(uint8_t* buffer, int64_t units) override;
    int64_t tellSample() override;
    void seekSample(uint32_t sample) override;
    // Units are 16-bit values.
    int64_t unitsFor(int64_t bytes) const override { return bytes / 2; }
    int64_t bytesFor(int64_t units) const override { return units * 2; }

    bool isOpen() const { return mOpus != nullptr; }

private:
    void closeOpus();

    OggOpusFile* mOpus = nullptr;
    // A link of another channel count was reached: reads give nothing until a seek.
    bool mbLinkEnded = false;
    bool mbLinkWarned = false;
};

}  // namespace Vx
