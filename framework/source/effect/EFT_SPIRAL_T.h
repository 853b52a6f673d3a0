#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"

namespace Vx {

// Bits of the spiral record's mFlag.
constexpr uint32_t EFT_SPIRAL_F_RANDOM_ROLL = 0x01;
constexpr uint32_t EFT_SPIRAL_F_KEEP_FRAME = 0x02;
constexpr uint32_t EFT_SPIRAL_F_LINES = 0x04;
constexpr uint32_t EFT_SPIRAL_F_WIDTH_BACK = 0x08;
constexpr uint32_t EFT_SPIRAL_F_CLEAR_HEAD = 0x10;
constexpr uint32_t EFT_SPIRAL_F_EVEN_U = 0x20;
constexpr uint32_t EFT_SPIRAL_F_WIDE_V = 0x40;
constexpr uint32_t EFT_SPIRAL_F_DISTORTION = 0x100;

// Kind 5, 344 bytes: trails winding around an axis.
struct EFT_SPIRAL_T : EFT_EMITTER_T {
    uint32_t mFlag;
    int16_t mRotBase[3];
    uint8_t mRotRand[3];
    uint8_t mLocus[2];
    uint8_t mSegment;
    uint8_t mWidthType;
    uint8_t mPad0[3];
    float mMove[2];
    EFT_EASE_T mRadius;
    uint8_t mPad1[2];
    float mCentri;
    int16_t mRollStart;
    int16_t mRollAdd;
    float mRollSpeed[2];
    EFT_EASE_T mWidthS;
    uint8_t mPad2[2];
    EFT_EASE_T mWidthE;
    uint8_t mPad3[2];
    uint32_t mRgbaC[2];
    uint32_t mRgba[2];
};
static_assert(sizeof(EFT_SPIRAL_T) == 344);

void setSpiralDefaults(EFT_SPIRAL_T& p);
// mRotBase and mRotRand are lists of three whose missing trailing values repeat the last one.
void readSpiralKeys(EFT_SPIRAL_T& record, const picojson::object& object);

}  // namespace Vx
