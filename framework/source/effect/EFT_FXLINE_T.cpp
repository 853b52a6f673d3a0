/*
 * Sets the defaults of an EFT_FXLINE_T record and overlays the JSON keys that are present.
 */
#include "effect/EFT_FXLINE_T.h"

namespace Vx {

void setFxLineDefaults(EFT_FXLINE_T& p) {
    p.mCoordMode = 0;
    p.mDensity = 1.0f;
    p.mWidth[0] = 0.2f;
    p.mWidth[1] = 1.0f;
    p.mSpace[0] = 150.0f;
    p.mSpace[1] = 400.0f;
    p.mRotate = 0.0f;
    p.mColorI = 0xFF000000u;
    p.mColorO = 0xFF000000u;
}

void readFxLineKeys(EFT_FXLINE_T& record, const picojson::object& object) {
    uint32_t value = 0;
    // Two keys share one byte: "mCoord" fills bit 0 and "mMode" bits 1 and 2, each leaving the
    // other bits alone. Coord 1 with mode 2 gives 1 + 4 = 5. Higher input bits are dropped.
    if (jsonGetU32(value, object, "mCoord"))
        record.mCoordMode = static_cast<uint8_t>((record.mCoordMode & ~0x1u) | (value & 0x1u));
    if (jsonGetU32(value, object, "mMode"))
        record.mCoordMode = static_cast<uint8_t>((record.mCoordMode & ~0x6u) | ((value & 0x3u) << 1));
    jsonGetFloat(record.mDensity, object, "mDensity");
    jsonGetFloat2(record.mWidth, object, "mWidth");
    jsonGetFloat2(record.mSpace, object, "mSpace");
    jsonGetFloat(record.mRotate, object, "mRotate");
    jsonGetU32(record.mColorI, object, "mColorI");
    jsonGetU32(record.mColorO, object, "mColorO");
}

}  // namespace Vx
