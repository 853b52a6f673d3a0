#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"

namespace Vx {

// Kind 8, 328 bytes: a funnel whose mesh the vertex program shapes.
struct EFT_TORNADO_T : EFT_ELEMENT_T {
    uint32_t mFlag;
    uint8_t mSegmentCircle;  // columns around the funnel, plus one
    uint8_t mSegmentHeight;  // rows from top to bottom
    uint8_t mPad0[2];
    float mRadius;
    float mRadiusTop;  // the top rim's radius factor
    float mHeight;
    float mConstrictScale;  // the waist's share of the radius
    float mConstrictPower;  // exponent of the profile from the waist to the rims
    EFT_EASE_T mScaleU;     // eased factor on the radius
    uint8_t mPad1[2];
    EFT_EASE_T mScaleV;  // eased factor on the height
    uint8_t mPad2[2];
    float mFlickerSpeed;
    float mFlickerAmplitude;
    float mFlickerCycle;
    float mRollSpeed;
    float mRollRadius;
    float mRollCycle;
    uint32_t mRgbaTop;
    uint32_t mRgbaCenter;
    uint32_t mRgbaBottom;
    float mFresnelAlpha;
    float mFresnelPower;
};
static_assert(sizeof(EFT_TORNADO_T) == 328);

// The kind's defaults on a record whose head is already set.
void setTornadoDefaults(EFT_TORNADO_T& record);
// The kind's own JSON keys; absent keys leave the record as it is.
void readTornadoKeys(EFT_TORNADO_T& record, const picojson::object& object);

}  // namespace Vx
