/*
 * Serialises the wave descriptions field by field into byte vectors. Nothing is padded or tagged,
 * so the order of the put calls is the format itself, and a reader finds each value by its offset
 * alone.
 */
#include "stage/WaveRecordWriter.h"

#include <cstring>

namespace yoha::tools {
namespace {

// Pushes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
void putU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void putU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
void putF32(std::vector<uint8_t>& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    putU32(out, bits);
}

}  // namespace

// The sizes add up to 160: 4 for the seconds, 20 for the rates, 16 for the four floats, 3 * 8 for
// the kinds and 4 * 24 for the tiers.
std::vector<uint8_t> writeWaveMatch(const WaveMatchDesc& desc) {
    std::vector<uint8_t> out;
    putU16(out, desc.mMatchSeconds);
    putU16(out, desc.mNightSeconds);
    for (const float rate : desc.mBonusRates) putF32(out, rate);
    putF32(out, desc.mDecayPerFrame);
    putF32(out, desc.mDecayBegin);
    putF32(out, desc.mDecayFull);
    putF32(out, desc.mBloomLoss);
    for (const WaveMatchDesc::Kind& kind : desc.mKinds) {
        putU32(out, kind.mScore);
        putF32(out, kind.mGain);
    }
    for (const WaveMatchDesc::Tier& tier : desc.mTiers) {
        for (const auto& target : tier.mTargets) {
            // The cast keeps the bits of a negative coordinate, so -2 is written as FE FF.
            putU16(out, static_cast<uint16_t>(target[0]));
            putU16(out, static_cast<uint16_t>(target[1]));
        }
        putF32(out, tier.mFlowerHalfWidth);
        putF32(out, tier.mFlowerHeight);
    }
    return out;
}

// 4 + 12 + 24 + 24 makes 64 bytes, with the day spawns at offset 16 and the night spawns at 40.
std::vector<uint8_t> writeWaveRecord(const WaveRecordDesc& desc) {
    std::vector<uint8_t> out;
    putU32(out, desc.mValue);
    for (const float start : desc.mStartSeconds) putF32(out, start);
    for (const WaveRecordDesc::Spawn& spawn : desc.mDay) {
        putU32(out, spawn.mMax);
        putF32(out, spawn.mInterval);
    }
    for (const WaveRecordDesc::Spawn& spawn : desc.mNight) {
        putU32(out, spawn.mMax);
        putF32(out, spawn.mInterval);
    }
    return out;
}

}  // namespace yoha::tools
