/*
 * Turns gains and levels into ready-made factors: a changed level is stored, then refreshFactors
 * rebuilds the whole table, since a master change moves every category.
 */
#include "audio/cAudioVolume.h"

#include <algorithm>

namespace Vx {

cAudioVolume::cAudioVolume(uint8_t slots, uint32_t fullLevel)
    : mSlotCount(slots),
      mGains(slots, 1.0f),
      mLevels(slots, fullLevel),
      mLevelFractions(slots, static_cast<float>(fullLevel) / static_cast<float>(fullLevel)),
      mFullLevel(fullLevel) {
    refreshFactors();
}

void cAudioVolume::setLevel(uint32_t slot, int32_t level) {
    const auto clamped = static_cast<unsigned int>(std::clamp<int64_t>(level, 0, mFullLevel));
    mLevels.set(slot, clamped);
    mLevelFractions.set(slot, static_cast<float>(clamped) / static_cast<float>(mFullLevel));
    refreshFactors();
}

void cAudioVolume::refreshFactors() {
    const float master = mLevelFractions.get(SLOT_MASTER);
    // With gains 0.5 and 0.8 and level fractions 0.5 and 1.0, the factor is 0.4 x 0.5 = 0.2.
    for (uint8_t c = 0; c < SLOT_MASTER; ++c)
        mFactors[c] = (mGains.get(c) * mGains.get(SLOT_MASTER)) * (mLevelFractions.get(c) * master);
    mFactors[SLOT_MASTER] = mGains.get(SLOT_MASTER) * master;
}

}  // namespace Vx
