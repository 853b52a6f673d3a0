#pragma once
#include <cstdint>

#include "effect/EFT_PARAM_T.h"
#include "system/JsonGetters.h"

namespace Vx {

// Kind 12, 268 bytes: mFlag 232, mLocus 236, mSegment 237, mWidth 240 (head, tail), mColorI
// 248 and mColorO 256 (head, tail), mMove 264.
struct EFT_ZANBBD_T : EFT_ELEMENT_T {
    uint32_t mFlag;
    uint8_t mLocus;
    uint8_t mSegment;
    uint8_t mPad0[2];
    float mWidth[2];
    uint32_t mColorI[2];
    uint32_t mColorO[2];
    float mMove;
};
static_assert(sizeof(EFT_ZANBBD_T) == 268);

// Bits of its mFlag.
constexpr uint32_t EFT_ZANBBD_F_CLEAR_HEAD = 0x01;
constexpr uint32_t EFT_ZANBBD_F_CAP = 0x04;
constexpr uint32_t EFT_ZANBBD_F_TAPER = 0x08;
constexpr uint32_t EFT_ZANBBD_F_FADE_HOLD_HEAD = 0x10;
constexpr uint32_t EFT_ZANBBD_F_FADE_FREEZE = 0x20;
constexpr uint32_t EFT_ZANBBD_F_FADE_FLY = 0x40;
constexpr uint32_t EFT_ZANBBD_F_DISTORTION = 0x80;

void setZanbbdDefaults(EFT_ZANBBD_T& p);
void readZanbbdKeys(EFT_ZANBBD_T& record, const picojson::object& object);

}  // namespace Vx
