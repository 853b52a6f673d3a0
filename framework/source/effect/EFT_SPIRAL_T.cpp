/*
 * Sets the spiral kind's own fields to defaults and reads them from JSON, leaving the emitter head
 * to createEftParam. Most keys go straight to a shared getter; byte fields and lists of three need
 * the local helpers, which narrow the parsed numbers to the field's type.
 */
#include "effect/EFT_SPIRAL_T.h"

#include <vector>

#include "system/JsonGetters.h"
#include "system/StringUtil.h"

namespace Vx {

namespace {

// Keeps the old byte when the getter fails, and otherwise the low 8 bits of the number.
void getByte(uint8_t& out, const picojson::object& object, const char* key) {
    uint32_t value = out;
    if (jsonGetU32(value, object, key)) out = static_cast<uint8_t>(value);
}

// A list of three; an empty list leaves the values as they are.
template <class T>
void getTriple(T (&out)[3], const picojson::object& object, const char* key) {
    const picojson::value* value = jsonFind(object, key);
    if (!value) return;
    std::vector<int32_t> list;
    parseInts(*value, list);
    if (list.empty()) return;
    // Repeats the last value for missing places, so 10, 20 gives 10, 20, 20, and ignores values
    // after the third. The check for an empty list above is needed because size() - 1 would wrap
    // around. For mRotRand the cast narrows to a byte, so 300 becomes 44.
    for (size_t i = 0; i < 3; ++i) out[i] = static_cast<T>(list[i < list.size() ? i : list.size() - 1]);
}

// Fixes curve kind 0 and parameter byte 95, which decodeCurveParam turns into about 2.98.
void setEase(EFT_EASE_T& ease, float start, float end) {
    ease.mStart = start;
    ease.mEnd = end;
    ease.mMode = 0;
    ease.mKind = 95;
}

}  // namespace

void setSpiralDefaults(EFT_SPIRAL_T& p) {
    p.mFlag = 0;
    for (int i = 0; i < 3; ++i) {
        p.mRotBase[i] = 0;
        p.mRotRand[i] = 180;
    }
    p.mLocus[0] = 16;
    p.mLocus[1] = 1;
    p.mSegment = 1;
    p.mWidthType = 0;
    p.mMove[0] = p.mMove[1] = 0.0f;
    setEase(p.mRadius, 50.0f, 200.0f);
    p.mCentri = 0.0f;
    p.mRollStart = 0;
    p.mRollAdd = 0;
    p.mRollSpeed[0] = p.mRollSpeed[1] = 8.0f;
    // Start and end are equal in both widths, so mWidthS stays 0 and mWidthE stays 15 over the
    // easing.
    setEase(p.mWidthS, 0.0f, 0.0f);
    setEase(p.mWidthE, 15.0f, 15.0f);
    p.mRgbaC[0] = 0xFFFFFFFFu;
    p.mRgbaC[1] = 0x00FFFFFFu;
    p.mRgba[0] = p.mRgba[1] = 0x00FFFFFFu;
}

void readSpiralKeys(EFT_SPIRAL_T& record, const picojson::object& object) {
    jsonGetU32(record.mFlag, object, "mFlag");
    getTriple(record.mRotBase, object, "mRotBase");
    getTriple(record.mRotRand, object, "mRotRand");
    jsonGetBytePair(record.mLocus, object, "mLocus");
    getByte(record.mSegment, object, "mSegment");
    getByte(record.mWidthType, object, "mWidthType");
    jsonGetFloat2(record.mMove, object, "mMove");
    jsonGetEasingDesc(record.mRadius, object, "mRadius");
    jsonGetFloat(record.mCentri, object, "mCentri");
    jsonGetS16(record.mRollStart, object, "mRollStart");
    jsonGetS16(record.mRollAdd, object, "mRollAdd");
    jsonGetFloat2(record.mRollSpeed, object, "mRollSpeed");
    jsonGetEasingDesc(record.mWidthS, object, "mWidthS");
    jsonGetEasingDesc(record.mWidthE, object, "mWidthE");
    jsonGetU32Pair(record.mRgbaC, object, "mRgbaC");
    jsonGetU32Pair(record.mRgba, object, "mRgba");
}

}  // namespace Vx
