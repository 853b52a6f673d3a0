/*
 * Gives a kind 12 record its starting values and lays JSON keys over whatever it already holds.
 */
#include "effect/EFT_ZANBBD_T.h"

namespace Vx {

void setZanbbdDefaults(EFT_ZANBBD_T& p) {
    p.mLocus = 16;
    p.mSegment = 1;
    p.mWidth[0] = 30.0f;
    p.mWidth[1] = 0.0f;
    p.mColorI[0] = p.mColorI[1] = 0xFFFFFFFFu;
    p.mColorO[0] = p.mColorO[1] = 0x00FFFFFFu;
    p.mMove = 0.0f;
}

void readZanbbdKeys(EFT_ZANBBD_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    // The byte fields pass through a 32-bit local because the getter writes a uint32_t; the cast
    // keeps the low eight bits, so 256 would be stored as 0.
    uint32_t value = record.mLocus;
    if (jsonGetU32(value, object, "mLocus")) record.mLocus = static_cast<uint8_t>(value);
    value = record.mSegment;
    if (jsonGetU32(value, object, "mSegment")) record.mSegment = static_cast<uint8_t>(value);
    jsonGetFloat2(record.mWidth, object, "mWidth");
    jsonGetU32Pair(record.mColorI, object, "mColorI");
    jsonGetU32Pair(record.mColorO, object, "mColorO");
    jsonGetFloat(record.mMove, object, "mMove");
}

}  // namespace Vx
