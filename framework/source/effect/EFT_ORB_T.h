#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"

namespace Vx {

// Kind 4, 304 bytes: an ellipsoid shell, or a slice of one, drawn as a grid.
struct EFT_ORB_T : EFT_ELEMENT_T {
    uint32_t mFlag;
    uint8_t mSegmentU;  // columns around the axis, plus one
    uint8_t mSegmentV;  // rows along the axis
    uint8_t mPad0[2];
    float mRadius[2];  // start and end of the geometry easing
    float mHeight[2];
    uint8_t mGeometryCurve;
    uint8_t mGeometryPower;
    uint8_t mOrbRate;   // percent of the pole-to-pole arc the rows cover
    uint8_t mOrbRateU;  // percent of the full turn the columns cover
    uint8_t mOvalV;     // percent of the radius along local y
    uint8_t mOvalU;     // percent of the radius along local x
    int8_t mTwist;      // degrees a column turns per row
    uint8_t mPad1;
    uint32_t mRgba[3][2];  // first, middle and last stop, each eased from its first to second value
    uint8_t mRgbaPlay;     // play mode of the colour easing; no JSON key sets it
    uint8_t mRgbaCurve;
    uint8_t mRgbaPower;
    uint8_t mPad2;
    EFT_EASE_T mForward;
    uint8_t mPad3[2];
};
static_assert(sizeof(EFT_ORB_T) == 304);

// Bits of the orb record's mFlag.
constexpr uint32_t EFT_ORB_F_SHIFT_MASK = 0x3;  // 1: the shell moves down by its height, 2: up
constexpr uint32_t EFT_ORB_F_FIRST_ROW_CLEAR = 0x4;
constexpr uint32_t EFT_ORB_F_LAST_ROW_CLEAR = 0x8;

// The kind's defaults on a record whose head is already set.
void setOrbDefaults(EFT_ORB_T& record);
// The kind's own JSON keys; absent keys leave the record as it is.
void readOrbKeys(EFT_ORB_T& record, const picojson::object& object);

}  // namespace Vx
