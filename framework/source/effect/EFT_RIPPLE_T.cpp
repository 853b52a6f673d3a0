/*
 * Sets defaults and reads JSON keys for two kinds, ripple and blur, touching only the fields that
 * follow the common head.
 */
#include "effect/EFT_RIPPLE_T.h"

namespace Vx {

void setRippleDefaults(EFT_RIPPLE_T& p) {
    p.mSegment = 24;
    p.mWidth[0] = p.mWidth[1] = 100.0f;
    p.mRgbaI = 0xFFFFFFFFu;
    p.mRgbaO = 0xFFFFFFFFu;
    // The amplitude swells to its middle value and back: 0, 0.3, 0.
    p.mAmp = {0.0f, 0.0f, 0.3f, 3, 95};
    // Three equal values keep the frequency at 70 whatever the curve does.
    p.mFreq = {70.0f, 70.0f, 70.0f, 0, 95};
    p.mPhaseSpd = -0.05f;
}

void setBlurDefaults(EFT_BLUR_T& p) {
    p.mRgba = 0xE0FFFFFFu;
    for (float& m : p.mFBMag) m = 1.01f;
}

void readRippleKeys(EFT_RIPPLE_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    // One 32-bit temporary serves both byte fields, so it is loaded again from the record before
    // the second read. Casting keeps the low 8 bits, so 256 is stored as 0.
    uint32_t value = record.mAxis;
    if (jsonGetU32(value, object, "mAxis")) record.mAxis = static_cast<uint8_t>(value);
    value = record.mSegment;
    if (jsonGetU32(value, object, "mSegment")) record.mSegment = static_cast<uint8_t>(value);
    jsonGetFloat2(record.mWidth, object, "mWidth");
    jsonGetU32(record.mRgbaI, object, "mRgbaI");
    jsonGetU32(record.mRgbaO, object, "mRgbaO");
    jsonGetEasingDescSpread(record.mAmp, object, "mAmp");
    jsonGetEasingDescSpread(record.mFreq, object, "mFreq");
    jsonGetFloat(record.mPhaseSpd, object, "mPhaseSpd");
}

void readBlurKeys(EFT_BLUR_T& record, const picojson::object& object) {
    jsonGetU32(record.mRgba, object, "mRgba");
    // Starts from the record's present values and is copied back only when the getter succeeds, so
    // a missing key changes nothing.
    Vec4 mag(record.mFBMag[0], record.mFBMag[1], record.mFBMag[2], record.mFBMag[3]);
    if (jsonGetVec4(mag, object, "mFBMag")) {
        record.mFBMag[0] = mag.x;
        record.mFBMag[1] = mag.y;
        record.mFBMag[2] = mag.z;
        record.mFBMag[3] = mag.w;
    }
}

}  // namespace Vx
