#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"
#include "system/JsonGetters.h"

namespace Vx {

// Kind 9, 292 bytes: mFlag 232, mAxis 236, mSegment 237, mWidth 240, mRgbaI 248, mRgbaO 252,
// mAmp 256, mFreq 272, mPhaseSpd 288. mAmp and mFreq keep start, end, middle (the three-value
// easing's order), then the curve kind and its parameter byte.
struct EFT_RIPPLE_T : EFT_ELEMENT_T {
    uint32_t mFlag;
    uint8_t mAxis;
    uint8_t mSegment;
    uint8_t mPad0[2];
    float mWidth[2];
    uint32_t mRgbaI;
    uint32_t mRgbaO;
    EFT_EASE3_T mAmp;
    uint8_t mPad1[2];
    EFT_EASE3_T mFreq;
    uint8_t mPad2[2];
    float mPhaseSpd;
};
static_assert(sizeof(EFT_RIPPLE_T) == 292);

// Kind 10, 252 bytes: mRgba 232, mFBMag 236 (left, top, right, bottom).
struct EFT_BLUR_T : EFT_ELEMENT_T {
    uint32_t mRgba;
    float mFBMag[4];
};
static_assert(sizeof(EFT_BLUR_T) == 252);

// The kinds' own defaults, over the common ones createEftParam has set.
void setRippleDefaults(EFT_RIPPLE_T& p);
void setBlurDefaults(EFT_BLUR_T& p);
// The kinds' own keys of an effect file's JSON form; missing keys keep the record's values.
void readRippleKeys(EFT_RIPPLE_T& record, const picojson::object& object);
void readBlurKeys(EFT_BLUR_T& record, const picojson::object& object);

}  // namespace Vx
