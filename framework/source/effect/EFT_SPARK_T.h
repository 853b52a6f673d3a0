#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"

namespace Vx {

// Bits of the spark record's mFlag.
constexpr uint32_t EFT_SPARK_F_TENT_WIDTH = 0x02;
constexpr uint32_t EFT_SPARK_F_EVEN_U = 0x04;
constexpr uint32_t EFT_SPARK_F_KIND_FLAG = 0x08;

// Kind 7, 332 bytes: streaks thrown from a cone.
struct EFT_SPARK_T : EFT_EMITTER_T {
    uint32_t mFlag;
    int16_t mFadeInRange[2];
    int16_t mLifeRange[2];
    int16_t mFadeOutRange[2];
    uint8_t mLocus[2];
    uint8_t mPad0[2];
    float mRadius;
    int16_t mDeg[2];
    float mSpd[2];
    float mAccel;
    float mYSpd;
    uint8_t mGravType;
    uint8_t mPad1[3];
    float mGrav;
    float mWidthR[2];
    float mWidthT[2];
    uint32_t mRgbaR[2];  // tail
    uint32_t mRgbaT[2];  // head
};
static_assert(sizeof(EFT_SPARK_T) == 332);

void setSparkDefaults(EFT_SPARK_T& p);
void readSparkKeys(EFT_SPARK_T& record, const picojson::object& object);

}  // namespace Vx
