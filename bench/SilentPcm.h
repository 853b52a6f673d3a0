#pragma once
#include <cstdint>
#include <cstring>

#include "audio/iAudioDecoder.h"

namespace yoha::bench {

// A mono 16-bit sound of silence held in memory, as a pool's decoded sound is.
class SilentPcm : public Vx::iAudioDecoder {
public:
    explicit SilentPcm(uint32_t samples) {
        mChannels = 1;
        mSourceRate = 48000;
        mTotalSamples = samples;
        mDataBytes = samples * 2;
        mData = new uint8_t[mDataBytes];
        std::memset(mData, 0, mDataBytes);
        mFormat = {1, 1, 48000, 96000, 2, 16, 0};
    }
    uint8_t getCodec() const override { return 1; }
};

}  // namespace yoha::bench
