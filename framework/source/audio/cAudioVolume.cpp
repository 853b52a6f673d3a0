#include "audio/cAudioVolume.h"

#include <algorithm>

namespace Vx {

float cAudioVolume::cDucking::factor(uint8_t category) const {
    if (!mTarget) return 1.0f;
    const float source = mSource ? mSource->get(category) : 1.0f;
    return mBlend.mCurrent * (mTarget->get(category) - source) + source;
}

cAudioVolume::cAudioVolume(uint8_t slots, uint32_t fullLevel)
    : mSlotCount(slots),
      mGains(slots, 1.0f),
      mLevels(slots, fullLevel),
      mLevelFractions(slots, static_cast<float>(fullLevel) / static_cast<float>(fullLevel)),
      mFullLevel(fullLevel) {}

void cAudioVolume::setLevel(uint32_t slot, int32_t level) {
    const auto clamped = static_cast<unsigned int>(std::clamp<int64_t>(level, 0, mFullLevel));
    mLevels.set(slot, clamped);
    mLevelFractions.set(slot, static_cast<float>(clamped) / static_cast<float>(mFullLevel));
}

float cAudioVolume::categoryFactor(uint8_t category) const {
    const float master = mLevelFractions.get(SLOT_MASTER);
    if (category >= SLOT_MASTER) return mGains.get(SLOT_MASTER) * master;
    return (mGains.get(category) * mGains.get(SLOT_MASTER)) * (mLevelFractions.get(category) * master) *
           mDucking.factor(category);
}

}  // namespace Vx
