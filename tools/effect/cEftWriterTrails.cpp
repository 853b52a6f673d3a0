/*
 * Adds the JSON keys of the electric, spiral and spark kinds to an element object that the caller
 * has already begun. addTrailKindKeys picks the function by the record's kind, and that function
 * writes the fields as text into the same flat object. The formatting functions repeat those of
 * cEftWriter.cpp, so a change to number or colour text has to be made in both places to keep one
 * format across an element.
 */
#include "effect/cEftWriterTrails.h"

#include <cstdio>
#include <string>
#include <type_traits>

#include "effect/EFT_ELECT_T.h"
#include "effect/EFT_SPARK_T.h"
#include "effect/EFT_SPIRAL_T.h"

namespace yoha::tools {

namespace {

picojson::value text(const std::string& value) {
    return picojson::value(value);
}

// Integers of any width arrive here as int64_t. A float would also be accepted and lose its
// fraction, so it has to go through number or joined.
picojson::value text(int64_t value) {
    return picojson::value(std::to_string(value));
}

std::string number(double value) {
    char out[64];
    std::snprintf(out, sizeof(out), "%.9g", value);
    return out;
}

std::string hex(uint32_t value) {
    char out[16];
    std::snprintf(out, sizeof(out), "0x%X", value);
    return out;
}

// Floats go through number, because std::to_string would cut them to six decimals; integers are
// widened first, so bytes print as numbers. {3, -1} gives "3,-1". The count has to match the
// field's length.
template <class T>
std::string joined(const T* values, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += ',';
        if constexpr (std::is_floating_point_v<T>) {
            out += number(values[i]);
        } else {
            out += std::to_string(static_cast<int64_t>(values[i]));
        }
    }
    return out;
}

std::string colors(const uint32_t (&c)[2]) {
    return hex(c[0]) + "," + hex(c[1]);
}

std::string ease(const Vx::EFT_EASE_T& e) {
    return number(e.mStart) + "," + number(e.mEnd) + "," + std::to_string(e.mMode) + "," +
           std::to_string(e.mKind);
}

void electKeys(picojson::object& o, const Vx::EFT_ELECT_T& p) {
    o["mFadeInRange"] = text(joined(p.mFadeInRange, 2));
    o["mLifeRange"] = text(joined(p.mLifeRange, 2));
    o["mFadeOutRange"] = text(joined(p.mFadeOutRange, 2));
    o["mRadius"] = text(number(p.mRadius));
    // A single value here, while the spark record has a pair under the same key.
    o["mDeg"] = text(p.mDeg);
    o["mDistGoal"] = text(joined(p.mDistGoal, 2));
    o["mRoll"] = text(number(p.mRoll));
    o["mWidthR"] = text(joined(p.mWidthR, 2));
    o["mWidthT"] = text(joined(p.mWidthT, 2));
    o["mRgbaR"] = text(colors(p.mRgbaR));
    o["mRgbaT"] = text(colors(p.mRgbaT));
}

void spiralKeys(picojson::object& o, const Vx::EFT_SPIRAL_T& p) {
    o["mFlag"] = text(hex(p.mFlag));
    o["mRotBase"] = text(joined(p.mRotBase, 3));
    o["mRotRand"] = text(joined(p.mRotRand, 3));
    o["mLocus"] = text(joined(p.mLocus, 2));
    o["mSegment"] = text(p.mSegment);
    o["mWidthType"] = text(p.mWidthType);
    o["mMove"] = text(joined(p.mMove, 2));
    // An ease of four entries, where the other two kinds here have one plain float for the radius.
    o["mRadius"] = text(ease(p.mRadius));
    o["mCentri"] = text(number(p.mCentri));
    o["mRollStart"] = text(p.mRollStart);
    o["mRollAdd"] = text(p.mRollAdd);
    o["mRollSpeed"] = text(joined(p.mRollSpeed, 2));
    o["mWidthS"] = text(ease(p.mWidthS));
    o["mWidthE"] = text(ease(p.mWidthE));
    o["mRgbaC"] = text(colors(p.mRgbaC));
    o["mRgba"] = text(colors(p.mRgba));
}

void sparkKeys(picojson::object& o, const Vx::EFT_SPARK_T& p) {
    o["mFlag"] = text(hex(p.mFlag));
    o["mFadeInRange"] = text(joined(p.mFadeInRange, 2));
    o["mLifeRange"] = text(joined(p.mLifeRange, 2));
    o["mFadeOutRange"] = text(joined(p.mFadeOutRange, 2));
    o["mLocus"] = text(joined(p.mLocus, 2));
    o["mRadius"] = text(number(p.mRadius));
    o["mDeg"] = text(joined(p.mDeg, 2));
    o["mSpd"] = text(joined(p.mSpd, 2));
    o["mAccel"] = text(number(p.mAccel));
    o["mYSpd"] = text(number(p.mYSpd));
    o["mGravType"] = text(p.mGravType);
    o["mGrav"] = text(number(p.mGrav));
    o["mWidthR"] = text(joined(p.mWidthR, 2));
    o["mWidthT"] = text(joined(p.mWidthT, 2));
    o["mRgbaR"] = text(colors(p.mRgbaR));
    o["mRgbaT"] = text(colors(p.mRgbaT));
}

}  // namespace

// The casts are unchecked, so the record must really be of the type its kind names.
void addTrailKindKeys(picojson::object& o, const Vx::EFT_ELEMENT_T& e) {
    switch (e.mEftKind) {
        case Vx::EFT_KIND_ELECT:
            electKeys(o, static_cast<const Vx::EFT_ELECT_T&>(e));
            break;
        case Vx::EFT_KIND_SPIRAL:
            spiralKeys(o, static_cast<const Vx::EFT_SPIRAL_T&>(e));
            break;
        case Vx::EFT_KIND_SPARK:
            sparkKeys(o, static_cast<const Vx::EFT_SPARK_T&>(e));
            break;
        // Other kinds leave the object untouched, which lets elementObject call this for each
        // record.
        default:
            break;
    }
}

}  // namespace yoha::tools
