/*
 * Fills the orb kind's own fields, either with defaults on a zeroed record or from JSON keys laid
 * over whatever the record already holds.
 */
#include "effect/EFT_ORB_T.h"

#include "system/JsonGetters.h"

namespace Vx {

namespace {

// Passes the byte through a 32-bit copy, since the getter writes 32 bits, and stores it only on
// success. The cast keeps the low 8 bits, so 300 becomes 44.
void getByte(uint8_t& out, const picojson::object& object, const char* key) {
    uint32_t value = out;
    if (jsonGetU32(value, object, key)) out = static_cast<uint8_t>(value);
}

}  // namespace

// Leaves mFlag, mTwist and both curve kinds alone; they are 0 only because the storage was zeroed.
// Start and end are equal, so radius, height and colours stay constant until keys change them.
void setOrbDefaults(EFT_ORB_T& p) {
    p.mSegmentU = 16;
    p.mSegmentV = 16;
    p.mRadius[0] = p.mRadius[1] = 100.0f;
    p.mHeight[0] = p.mHeight[1] = 100.0f;
    p.mGeometryPower = 95;
    p.mOrbRate = 100;
    p.mOrbRateU = 100;
    p.mOvalV = 100;
    p.mOvalU = 100;
    for (auto& stop : p.mRgba) stop[0] = stop[1] = 0xFFFFFFFFu;
    p.mRgbaPlay = 1;
    p.mRgbaPower = 95;
    p.mForward = {0.0f, 0.0f, 0, 95};
}

void readOrbKeys(EFT_ORB_T& p, const picojson::object& object) {
    jsonGetU32(p.mFlag, object, "mFlag");
    getByte(p.mSegmentU, object, "mSegmentU");
    getByte(p.mSegmentV, object, "mSegmentV");
    jsonGetFloat2(p.mRadius, object, "mRadius");
    jsonGetFloat2(p.mHeight, object, "mHeight");
    getByte(p.mGeometryCurve, object, "mGeometryCurve");
    getByte(p.mGeometryPower, object, "mGeometryPower");
    getByte(p.mOrbRate, object, "mOrbRate");
    getByte(p.mOrbRateU, object, "mOrbRateU");
    getByte(p.mOvalV, object, "mOvalV");
    getByte(p.mOvalU, object, "mOvalU");
    jsonGetS8(p.mTwist, object, "mTwist");
    jsonGetU32Pair(p.mRgba[0], object, "mRgba[0]");
    jsonGetU32Pair(p.mRgba[1], object, "mRgba[1]");
    jsonGetU32Pair(p.mRgba[2], object, "mRgba[2]");
    getByte(p.mRgbaCurve, object, "mRgbaCurve");
    getByte(p.mRgbaPower, object, "mRgbaPower");
    jsonGetEasingDesc(p.mForward, object, "mForward");
}

}  // namespace Vx
