/*
 * Sets the tornado kind's own fields to defaults and reads them from JSON keys. The two functions
 * write the same fields except mFlag, which has no default here and relies on the zeroed storage
 * createEftParam provides. A new field normally needs a line in both.
 */
#include "effect/EFT_TORNADO_T.h"

#include "system/JsonGetters.h"

namespace Vx {

namespace {

// Loads the current byte first and writes back only on success. Numbers above 255 lose their high
// bits, so a segment count of 256 would be stored as 0.
void getByte(uint8_t& out, const picojson::object& object, const char* key) {
    uint32_t value = out;
    if (jsonGetU32(value, object, key)) out = static_cast<uint8_t>(value);
}

}  // namespace

void setTornadoDefaults(EFT_TORNADO_T& p) {
    p.mSegmentCircle = 24;
    p.mSegmentHeight = 24;
    p.mRadius = 300.0f;
    p.mRadiusTop = 1.0f;
    p.mHeight = 300.0f;
    p.mConstrictScale = 0.25f;
    p.mConstrictPower = 4.0f;
    // The order is start, end, curve kind, parameter byte. Equal ends hold the scale at 1, and
    // byte 63 with kind 0 decodes to about 1.98.
    p.mScaleU = {1.0f, 1.0f, 0, 63};
    p.mScaleV = {1.0f, 1.0f, 0, 63};
    p.mFlickerSpeed = 1.0f;
    p.mFlickerAmplitude = 1.0f;
    p.mFlickerCycle = 1.0f;
    p.mRollSpeed = 1.0f;
    p.mRollRadius = 0.0f;
    p.mRollCycle = 1.0f;
    p.mRgbaTop = p.mRgbaCenter = p.mRgbaBottom = 0xFFFFFFFFu;
    p.mFresnelAlpha = 0.0f;
    p.mFresnelPower = 1.0f;
}

void readTornadoKeys(EFT_TORNADO_T& p, const picojson::object& object) {
    jsonGetU32(p.mFlag, object, "mFlag");
    getByte(p.mSegmentCircle, object, "mSegmentCircle");
    getByte(p.mSegmentHeight, object, "mSegmentHeight");
    jsonGetFloat(p.mRadius, object, "mRadius");
    jsonGetFloat(p.mRadiusTop, object, "mRadiusTop");
    jsonGetFloat(p.mHeight, object, "mHeight");
    jsonGetFloat(p.mConstrictScale, object, "mConstrictScale");
    jsonGetFloat(p.mConstrictPower, object, "mConstrictPower");
    // Unlike the plain numbers around them, the two scales are whole easing records, read by the
    // easing getter.
    jsonGetEasingDesc(p.mScaleU, object, "mScaleU");
    jsonGetEasingDesc(p.mScaleV, object, "mScaleV");
    jsonGetFloat(p.mFlickerSpeed, object, "mFlickerSpeed");
    jsonGetFloat(p.mFlickerAmplitude, object, "mFlickerAmplitude");
    jsonGetFloat(p.mFlickerCycle, object, "mFlickerCycle");
    jsonGetFloat(p.mRollSpeed, object, "mRollSpeed");
    jsonGetFloat(p.mRollRadius, object, "mRollRadius");
    jsonGetFloat(p.mRollCycle, object, "mRollCycle");
    jsonGetU32(p.mRgbaTop, object, "mRgbaTop");
    jsonGetU32(p.mRgbaCenter, object, "mRgbaCenter");
    jsonGetU32(p.mRgbaBottom, object, "mRgbaBottom");
    jsonGetFloat(p.mFresnelAlpha, object, "mFresnelAlpha");
    jsonGetFloat(p.mFresnelPower, object, "mFresnelPower");
}

}  // namespace Vx
