#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace yoha::tools {

// The wave-mode stage's match parameters as the stage scripts hand them over: 160 bytes,
// little-endian, in the stage's field order.
struct WaveMatchDesc {
    struct Kind {
        uint32_t mScore = 0;
        float mGain = 0.0f;
    };
    struct Tier {
        // Move targets by floor band 0..3, (x, z).
        std::array<std::array<int16_t, 2>, 4> mTargets{};
        float mFlowerHalfWidth = 0.0f;
        float mFlowerHeight = 0.0f;
    };
    uint16_t mMatchSeconds = 0;
    uint16_t mNightSeconds = 0;
    std::array<float, 5> mBonusRates{};
    float mDecayPerFrame = 0.0f;
    float mDecayBegin = 0.0f;
    float mDecayFull = 0.0f;
    float mBloomLoss = 0.0f;
    std::array<Kind, 3> mKinds{};
    std::array<Tier, 4> mTiers{};
};

// One wave's spawn rules: 64 bytes, little-endian.
struct WaveRecordDesc {
    struct Spawn {
        uint32_t mMax = 0;
        float mInterval = 0.0f;
    };
    uint32_t mValue = 0;
    std::array<float, 3> mStartSeconds{};
    std::array<Spawn, 3> mDay{};
    std::array<Spawn, 3> mNight{};
};

std::vector<uint8_t> writeWaveMatch(const WaveMatchDesc& desc);
std::vector<uint8_t> writeWaveRecord(const WaveRecordDesc& desc);

}  // namespace yoha::tools
