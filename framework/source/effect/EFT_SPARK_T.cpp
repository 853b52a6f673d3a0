/*
 * Sets the spark kind's own fields to their defaults and overwrites them from JSON keys. The
 * emitter head is not handled here; createEftParam fills it before calling setSparkDefaults.
 */
#include "effect/EFT_SPARK_T.h"

#include "system/JsonGetters.h"

namespace Vx {

void setSparkDefaults(EFT_SPARK_T& p) {
    p.mFlag = 0;
    p.mFadeInRange[0] = p.mFadeInRange[1] = 0;
    // createEftParam zeroes the head's own timing for this kind, and these pairs hold the spark's
    // times instead: life 2 to 4, fade-out 4 to 20.
    p.mLifeRange[0] = 2;
    p.mLifeRange[1] = 4;
    p.mFadeOutRange[0] = 4;
    p.mFadeOutRange[1] = 20;
    p.mLocus[0] = 4;
    p.mLocus[1] = 12;
    p.mRadius = 0.0f;
    p.mDeg[0] = 30;
    p.mDeg[1] = 75;
    p.mSpd[0] = p.mSpd[1] = 20.0f;
    p.mAccel = 0.0f;
    p.mYSpd = 0.0f;
    p.mGravType = 0;
    p.mGrav = -0.1f;
    p.mWidthR[0] = p.mWidthR[1] = 0.0f;
    p.mWidthT[0] = p.mWidthT[1] = 0.0f;
    // Both tail colours have a top byte of 0 and both head colours 0xFF.
    p.mRgbaR[0] = 0x00FF9600u;
    p.mRgbaR[1] = 0x00FF0000u;
    p.mRgbaT[0] = 0xFFFFFA70u;
    p.mRgbaT[1] = 0xFFFF0000u;
}

void readSparkKeys(EFT_SPARK_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    jsonGetRangeInt(record.mFadeInRange, object, "mFadeInRange");
    jsonGetRangeInt(record.mLifeRange, object, "mLifeRange");
    jsonGetRangeInt(record.mFadeOutRange, object, "mFadeOutRange");
    jsonGetBytePair(record.mLocus, object, "mLocus");
    jsonGetFloat(record.mRadius, object, "mRadius");
    jsonGetRangeInt(record.mDeg, object, "mDeg");
    jsonGetFloat2(record.mSpd, object, "mSpd");
    jsonGetFloat(record.mAccel, object, "mAccel");
    jsonGetFloat(record.mYSpd, object, "mYSpd");
    // mGravType is a byte and the getter writes 32 bits, so the value passes through a wider copy;
    // only its low 8 bits are kept.
    uint32_t gravType = record.mGravType;
    if (jsonGetU32(gravType, object, "mGravType")) record.mGravType = static_cast<uint8_t>(gravType);
    jsonGetFloat(record.mGrav, object, "mGrav");
    jsonGetFloat2(record.mWidthR, object, "mWidthR");
    jsonGetFloat2(record.mWidthT, object, "mWidthT");
    jsonGetU32Pair(record.mRgbaR, object, "mRgbaR");
    jsonGetU32Pair(record.mRgbaT, object, "mRgbaT");
}

}  // namespace Vx
