/*
 * Supplies the kind's own part of a lightning record, first as defaults and then from JSON.
 * Defaults have to be set before the keys are read, since a missing key leaves its field
 * untouched.
 */
#include "effect/EFT_ELECT_T.h"

#include "system/JsonGetters.h"

namespace Vx {

void setElectDefaults(EFT_ELECT_T& p) {
    p.mFadeInRange[0] = p.mFadeInRange[1] = 0;
    p.mLifeRange[0] = p.mLifeRange[1] = 1;
    p.mFadeOutRange[0] = p.mFadeOutRange[1] = 2;
    p.mRadius = 0.0f;
    p.mDeg = 180;
    p.mDistGoal[0] = p.mDistGoal[1] = 300.0f;
    p.mRoll = 45.0f;
    p.mWidthR[0] = 5.0f;
    p.mWidthR[1] = 10.0f;
    p.mWidthT[0] = 0.0f;
    p.mWidthT[1] = 5.0f;
    p.mRgbaR[0] = p.mRgbaR[1] = 0xFFFFFFFFu;
    p.mRgbaT[0] = p.mRgbaT[1] = 0x00FFFFFFu;
}

// An object holding only "mDeg" changes the angle and keeps the rest. Key names equal the field
// names, so renaming one breaks existing data.
void readElectKeys(EFT_ELECT_T& record, const picojson::object& object) {
    jsonGetRangeInt(record.mFadeInRange, object, "mFadeInRange");
    jsonGetRangeInt(record.mLifeRange, object, "mLifeRange");
    jsonGetRangeInt(record.mFadeOutRange, object, "mFadeOutRange");
    jsonGetFloat(record.mRadius, object, "mRadius");
    jsonGetS16(record.mDeg, object, "mDeg");
    jsonGetFloat2(record.mDistGoal, object, "mDistGoal");
    jsonGetFloat(record.mRoll, object, "mRoll");
    jsonGetFloat2(record.mWidthR, object, "mWidthR");
    jsonGetFloat2(record.mWidthT, object, "mWidthT");
    jsonGetU32Pair(record.mRgbaR, object, "mRgbaR");
    jsonGetU32Pair(record.mRgbaT, object, "mRgbaT");
}

}  // namespace Vx
