#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"

namespace Vx {

// Kind 6, 312 bytes: lightning bolts.
struct EFT_ELECT_T : EFT_EMITTER_T {
    int16_t mFadeInRange[2];
    int16_t mLifeRange[2];
    int16_t mFadeOutRange[2];
    float mRadius;
    int16_t mDeg;
    uint8_t mPad0[2];
    float mDistGoal[2];
    float mRoll;
    float mWidthR[2];
    float mWidthT[2];
    uint32_t mRgbaR[2];
    uint32_t mRgbaT[2];
};
static_assert(sizeof(EFT_ELECT_T) == 312);

// The kind's own defaults (the head and emitter defaults are createEftParam's).
void setElectDefaults(EFT_ELECT_T& p);
// The kind's own JSON keys; missing keys keep what the record holds.
void readElectKeys(EFT_ELECT_T& record, const picojson::object& object);

}  // namespace Vx
