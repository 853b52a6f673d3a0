/*
 * Turns fog ranges into linear visibility factors, runs the debug lines that edit them, and keeps
 * the list of groups. A factor pair moves the division out of its use, which is then one multiply
 * and one add. Each debug line carries its id in mKind: addDebugItems hands the ids out, and
 * debugExecute and debugDrawItem find the field again by comparing with the same id functions, so
 * all three must agree on the field numbers.
 */
#include "graphics/sFog.h"

#include <cmath>

#include "debug/cDebugMenu.h"
#include "graphics/sPrint.h"
#include "system/Hash.h"

namespace Vx {

namespace {

constexpr float kMinSpan = 0.00001f;
// Values at or past these show "----" and restart from 0 when edited.
constexpr float kFarOff = 9999999.0f;
// The default mHigh of a height fog equals this limit, so the strict comparisons with it show a
// fresh height fog as off.
constexpr float kLowOff = -9999999.0f;

const uint32_t kDistanceBase = hashString("FogDistance");
const uint32_t kHeightBase = hashString("FogHeight");

// The number is turned into text first, so format must hold exactly one %s, whether a value or the
// dashes are shown.
void printLine(uint32_t color, const char* format, float value, bool shown) {
    sPrint* print = sPrint::get();
    if (!print) return;
    if (shown) {
        char number[32];
        std::snprintf(number, sizeof(number), "%5.0f", static_cast<double>(value));
        print->printColor(color, format, number);
    } else {
        print->printColor(color, format, "----");
    }
}

void stepDistance(float& value, int32_t step) {
    // A value that is off goes to 0 whatever the step, and a live one moves by 10 per step: 5000
    // with step -2 becomes 4980.
    value = value < kFarOff ? value + 10.0f * static_cast<float>(step) : 0.0f;
}

void stepHeight(float& value, int32_t step) {
    value = value > kLowOff ? value + 10.0f * static_cast<float>(step) : 0.0f;
}

}  // namespace

Vec2 cFogDistance::calcFactor() const {
    // Near 5000 and far 50000 give a span of 45000 and the pair (1.111, -0.0000222): 1.111 - 0.111
    // = 1 at near, 1.111 - 1.111 = 0 at far.
    float span = mFar - mNear;
    if (std::fabs(span) < kMinSpan) span = kMinSpan;
    return Vec2(mFar / span, -1.0f / span);
}

Vec2 cFogHeight::calcFactor(float eyeHeight) const {
    const float h1 = mbRelative ? mHigh + eyeHeight : mHigh;
    const float h0 = mbRelative ? mLow + eyeHeight : mLow;
    // Low minus high is negative for the usual order, so b comes out positive and visibility grows
    // with height: high 100 and low 0 give (0, 0.01), which is 1 at 100 and 0 at 0.
    const float span = h0 - h1;
    if (std::fabs(span) < kMinSpan) return Vec2(1.0f, 0.0f);
    return Vec2(h0 / span, -1.0f / span);
}

uint32_t cFogGroup::distanceItemId(uint32_t fog, uint32_t field) {
    return kDistanceBase + 3u * fog + field;
}

uint32_t cFogGroup::heightItemId(uint32_t field) {
    return kHeightBase + field;
}

void cFogGroup::addDebugItems(cDebugMenu& page) const {
    for (uint32_t k = 0; k < 2; ++k) {
        for (uint32_t field = 0; field < 3; ++field) {
            cDebugMenuItem& item = page.addItem(static_cast<int32_t>(distanceItemId(k, field)));
            if (field == 0) item.mHeader = "Fog Distance";
        }
    }
    for (uint32_t field = 0; field < 4; ++field) {
        cDebugMenuItem& item = page.addItem(static_cast<int32_t>(heightItemId(field)));
        if (field == 0) item.mHeader = "Fog Height";
    }
}

void cFogGroup::debugExecute(cDebugMenu& page) {
    cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    const auto id = static_cast<uint32_t>(item->mKind);
    const int32_t step = page.mStep;
    const float colourStep = 0.01f * static_cast<float>(step);
    for (uint32_t k = 0; k < 2; ++k) {
        cFogDistance& fog = mDistance[k];
        if (id == distanceItemId(k, 2)) {
            item->editVector(fog.mColor, colourStep, true);
        } else if (step == 0) {
            // Hovering a line must not reset a "----" value.
            continue;
        } else if (id == distanceItemId(k, 0)) {
            stepDistance(fog.mNear, step);
        } else if (id == distanceItemId(k, 1)) {
            stepDistance(fog.mFar, step);
        }
    }
    if (id == heightItemId(2)) {
        item->editVector(mHeight.mColor, colourStep, true);
    } else if (step != 0) {
        if (id == heightItemId(0)) {
            stepHeight(mHeight.mHigh, step);
        } else if (id == heightItemId(1)) {
            stepHeight(mHeight.mLow, step);
        } else if (id == heightItemId(3)) {
            // Any nonzero step flips the switch, whatever its sign or size.
            mHeight.mbRelative = !mHeight.mbRelative;
        }
    }
}

void cFogGroup::debugDrawItem(cDebugMenu&, cDebugMenuItem& item, bool isCursor, uint32_t color) const {
    const auto id = static_cast<uint32_t>(item.mKind);
    for (uint32_t k = 0; k < 2; ++k) {
        const cFogDistance& fog = mDistance[k];
        if (id == distanceItemId(k, 0)) {
            printLine(color, "Near  : %s\n", fog.mNear, fog.mNear < kFarOff);
        } else if (id == distanceItemId(k, 1)) {
            printLine(color, "Far   : %s\n", fog.mFar, fog.mFar < kFarOff);
        } else if (id == distanceItemId(k, 2)) {
            item.printColorF("Color : ", fog.mColor, isCursor, color, true);
        }
    }
    if (id == heightItemId(0)) {
        printLine(color, "High  : %s\n", mHeight.mHigh, mHeight.mHigh > kLowOff);
    } else if (id == heightItemId(1)) {
        printLine(color, "Low   : %s\n", mHeight.mLow, mHeight.mLow > kLowOff);
    } else if (id == heightItemId(2)) {
        item.printColorF("Color : ", mHeight.mColor, isCursor, color, true);
    } else if (id == heightItemId(3)) {
        if (sPrint* print = sPrint::get())
            print->printColor(color, "Relative : %s\n", mHeight.mbRelative ? "On" : "Off");
    }
}

cFogGroup* sFog::addGroup(std::unique_ptr<cFogGroup> group) {
    cScopedLock lock(this);
    mGroups.push_back(std::move(group));
    // Groups sit behind unique_ptr, so this pointer stays valid when the vector grows; clearGroups
    // ends it.
    return mGroups.back().get();
}

void sFog::clearGroups() {
    cScopedLock lock(this);
    mGroups.clear();
}

}  // namespace Vx
