#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"
#include "system/JsonGetters.h"

namespace Vx {

// Kind 11, 268 bytes: the flag byte 232 (mCoord in bit 0, mMode in bits 1-2), mDensity 236,
// mWidth 240, mSpace 248, mRotate 256, mColorI 260, mColorO 264.
struct EFT_FXLINE_T : EFT_ELEMENT_T {
    uint8_t mCoordMode;
    uint8_t mPad0[3];
    float mDensity;
    float mWidth[2];
    float mSpace[2];
    float mRotate;
    uint32_t mColorI;
    uint32_t mColorO;

    // 0: the centre is a place on the screen, 1: the owner's place projected onto it.
    uint8_t getCoord() const { return mCoordMode & 0x1; }
    // 0 radial lines, 1 parallel lines, 2 and 3 nothing.
    uint8_t getMode() const { return (mCoordMode >> 1) & 0x3; }
};
static_assert(sizeof(EFT_FXLINE_T) == 268);

void setFxLineDefaults(EFT_FXLINE_T& p);
// mCoord keeps the lowest bit of its number and mMode the two lowest; the byte's other bits
// are left as they are.
void readFxLineKeys(EFT_FXLINE_T& record, const picojson::object& object);

}  // namespace Vx
