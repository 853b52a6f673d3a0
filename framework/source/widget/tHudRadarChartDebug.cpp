// The radar chart's editor rows.
#include <cstdio>

#include "debug/cDebugMenuItem.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/tHudRadarChart.h"

namespace Vx {

namespace {

// Row kinds are this id plus a DebugRow value, so editDebug and printDebug recover the row by
// subtracting it again.
constexpr uint32_t kRadarId = hashStringConst("RadarChart");

}  // namespace

void tHudRadarChart::addDebugItems(cHudDmParam& page) {
    tHudTexture::addDebugItems(page);
    page.addRow(kRadarId + DBG_SEGMENT, 0, "RadarChart");
    for (uint32_t k = DBG_BLEND; k < DBG_COLOR; ++k) page.addRow(kRadarId + k);
    // The colour rows share one kind and are told apart by their value alone: 6 stands for graph 1
    // (6 / 4), colour 2 (6 % 4), the inside point.
    for (int32_t i = 0; i < static_cast<int32_t>(kGraphCount * COLOR_COUNT); ++i)
        page.addRow(kRadarId + DBG_COLOR, i);
}

void tHudRadarChart::editDebug(cHudDmParam& page) {
    tHudTexture::editDebug(page);
    cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    const int32_t s = page.getStep();
    const bool decide = page.isDecide();
    // The subtraction is unsigned: a kind below the radar id wraps to a huge number and lands in
    // default, so rows of the base classes pass through untouched.
    switch (static_cast<uint32_t>(item->mKind) - kRadarId) {
        case DBG_SEGMENT: {
            // setSegments zeroes the values and hides the second graph, so it must run only on a
            // real step, not whenever the cursor rests here.
            if (s == 0) break;
            const int32_t n = mSegment + s;
            // The sum is clamped as a 32-bit number before it is narrowed; 255 + 1 would otherwise
            // become 0 axes.
            setSegments(static_cast<uint8_t>(n < 1 ? 1 : n > 255 ? 255 : n));
            break;
        }
        case DBG_BLEND: {
            const int32_t n = mGraphBlend + s;
            // Wraps at both ends: a step down from 0 gives 13, a step up from 13 gives 0.
            mGraphBlend = static_cast<uint8_t>(n < 0 ? 13 : n > 13 ? 0 : n);
            break;
        }
        case DBG_LENGTH:
            mGraphLength += static_cast<float>(s) * 0.1f;
            break;
        case DBG_NAME_OFFSET:
            if (s == 0) break;
            mNameRadiusOffset += static_cast<float>(s);
            setSegments(mSegment);
            break;
        case DBG_COLOR: {
            // A decide press goes through even without a step, because editColorComponent takes
            // both.
            if (s == 0 && !decide) break;
            const uint32_t index = static_cast<uint32_t>(item->mValue) % (kGraphCount * COLOR_COUNT);
            cEasing<Color>& easing = mGraphs[index / COLOR_COUNT].mColor[index % COLOR_COUNT];
            Color c = easing.mCurrent;
            item->editColorComponent(c, s, true, decide);
            easing.setValue(c);
            break;
        }
        default:
            break;
    }
}

void tHudRadarChart::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudTexture::printDebug(page, item, color, editing);
    static const char* const kColorNames[COLOR_COUNT] = {"Body", "Outline", "PointIn", "PointOut"};
    switch (static_cast<uint32_t>(item.mKind) - kRadarId) {
        case DBG_SEGMENT:
            debug_print::format(color, "Segment     : %d\n", mSegment);
            break;
        case DBG_BLEND:
            // The number shows the stored blend as it is, while the name lookup falls back to
            // entry 0 past 13 to stay inside the table.
            debug_print::format(color, "GraphBlend  : %d/%d \"%s\"\n", mGraphBlend, 13,
                                kBlendNames[mGraphBlend < 14 ? mGraphBlend : 0]);
            break;
        case DBG_LENGTH:
            debug_print::format(color, "GraphLength : %0.1f\n", static_cast<double>(mGraphLength));
            break;
        case DBG_NAME_OFFSET:
            debug_print::format(color, "NameRadiusOffset : %0.0f\n", static_cast<double>(mNameRadiusOffset));
            break;
        case DBG_COLOR: {
            const uint32_t index = static_cast<uint32_t>(item.mValue) % (kGraphCount * COLOR_COUNT);
            char label[32];
            // The name is padded to 8 characters, the length of "PointOut", so the colour columns
            // line up.
            std::snprintf(label, sizeof(label), "Color[%d] %-8s ", static_cast<int>(index / COLOR_COUNT),
                          kColorNames[index % COLOR_COUNT]);
            item.printColor(label, mGraphs[index / COLOR_COUNT].mColor[index % COLOR_COUNT].mCurrent, editing,
                            color, true);
            break;
        }
        default:
            break;
    }
}

}  // namespace Vx
