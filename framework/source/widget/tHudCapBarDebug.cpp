// The cap bar's and the circle's editor rows.
#include <algorithm>

#include "debug/cDebugMenuItem.h"
#include "graphics/iPrim.h"
#include "graphics/sPrim.h"
#include "system/APP_SETUP_T.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/tHudCapBar.h"
#include "widget/tHudCircle.h"

namespace Vx {

namespace {

constexpr uint32_t kCapBarId = hashStringConst("CapBar");
constexpr float kCrossSize = 15.0f;
constexpr uint32_t kCrossColor = 0xFF00FF00u;

// The subtraction is unsigned: a row that belongs to another class, even one with an id below the
// base, gives a number far outside the cases and ends in their default branch. An id one below the
// base gives 0xFFFFFFFF.
uint32_t rowOf(const cDebugMenuItem& item, uint32_t base) {
    return static_cast<uint32_t>(item.mKind) - base;
}

}  // namespace

void tHudCapBar::addDebugItems(cHudDmParam& page) {
    tHudTexture::addDebugItems(page);
    page.addRow(kCapBarId + DBG_AXIS, 0, "CapBar");
    // Relies on DebugRow having no gaps and DBG_CAPBAR_COUNT staying last. A new row goes before
    // the count and needs its case in both editDebug and printDebug.
    for (uint32_t k = DBG_CAP_BEGIN; k < DBG_CAPBAR_COUNT; ++k) page.addRow(kCapBarId + k);
}

// The base class handles its own rows first; this method then changes a field only if the cursor
// is on one of the bar's rows. The step is signed, so one branch serves both directions.
void tHudCapBar::editDebug(cHudDmParam& page) {
    tHudTexture::editDebug(page);
    const cDebugMenuItem* item = page.getCursorItem();
    const int32_t s = page.getStep();
    if (!item || s == 0) return;
    const float step = static_cast<float>(s);
    switch (rowOf(*item, kCapBarId)) {
        case DBG_AXIS:
            // With two axes a step either way, of whatever size, is a toggle.
            mAxis = mAxis == AXIS_HORIZONTAL ? AXIS_VERTICAL : AXIS_HORIZONTAL;
            break;
        case DBG_CAP_BEGIN:
            mCapSize[0] += step;
            break;
        case DBG_CAP_END:
            mCapSize[1] += step;
            break;
        case DBG_UV_END_COORD:
            // A step of 5 moves the coordinate by 0.005. It is not limited here; updateDebug does
            // that.
            mUvEndCoord += step * 0.001f;
            break;
        case DBG_UV_END_SIZE:
            // The end window may not pass the texture's edge at 1: from a coordinate of 0.75 at
            // most 0.25 is left.
            mUvEndSize = std::min(mUvEndSize + step * 0.001f, 1.0f - mUvEndCoord);
            break;
        case DBG_SYNC_WIDTH:
            mbParentSyncWidth = mbParentSyncWidth ? 0 : 1;
            break;
        case DBG_SYNC_OFFSET:
            mParentSyncWidthOffset = static_cast<int16_t>(mParentSyncWidthOffset + s);
            break;
        default:
            break;
    }
}

void tHudCapBar::updateDebug(cHudDmParam& page) {
    tHudTexture::updateDebug(page);
    const cTextureInfo& base = mLayers[LAYER_BASE];
    const float beginEnd = mAxis == AXIS_VERTICAL ? base.mTV.mCurrent + base.mTH.mCurrent
                                                  : base.mTU.mCurrent + base.mTW.mCurrent;
    // The coordinate has to be settled before the size, whose limit depends on it. With a begin
    // window from 0.25 to 0.75, a coordinate of 0.6 moves to 0.75, and a size of 0.4 is then cut
    // to 0.25.
    mUvEndCoord = std::max(mUvEndCoord, beginEnd);
    mUvEndSize = std::min(mUvEndSize, 1.0f - mUvEndCoord);
}

void tHudCapBar::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudTexture::printDebug(page, item, color, editing);
    static const char* const kAxisNames[2] = {"Horizontal", "Vertical"};
    switch (rowOf(item, kCapBarId)) {
        case DBG_AXIS:
            // The name index is reduced to 0 or 1, so it stays inside the table whatever mAxis
            // holds.
            debug_print::format(color, "Axis : %d/%d %s\n", mAxis, 1, kAxisNames[mAxis ? 1 : 0]);
            break;
        case DBG_CAP_BEGIN:
            debug_print::format(color, "Cap Size %5s : %0.0f\n", "Begin", static_cast<double>(mCapSize[0]));
            break;
        case DBG_CAP_END:
            debug_print::format(color, "Cap Size %5s : %0.0f\n", "End", static_cast<double>(mCapSize[1]));
            break;
        case DBG_UV_END_COORD:
            debug_print::format(color, "UvEnd Coord : %0.3f\n", static_cast<double>(mUvEndCoord));
            break;
        case DBG_UV_END_SIZE:
            debug_print::format(color, "UvEnd Size  : %0.3f\n", static_cast<double>(mUvEndSize));
            break;
        case DBG_SYNC_WIDTH:
            debug_print::format(color, "ParentSyncWidth : %s\n", mbParentSyncWidth ? "On" : "Off");
            break;
        case DBG_SYNC_OFFSET:
            debug_print::format(color, "ParentSyncWidth Offset : %d\n", mParentSyncWidthOffset);
            break;
        default:
            break;
    }
}

// Called by render with the finished strip, so the crosses show the split points after the
// half-length limit was applied.
void tHudCapBar::markSplits(const VERTEX_T strip[kStripVertexCount]) const {
    if (!gAppSetup.mbDevelop) return;
    const cHudDmParam* page = cHudDmParam::find();
    sPrim* prims = sPrim::get();
    if (!page || !prims || page->getSelectedId() != getId()) return;
    // A flat bar's vertices include the display scale, which is divided out for the cross: x 300
    // at a scale of 1.5 becomes 200. A 3D bar's coordinates are passed on unchanged.
    const float scale = is3d() ? 1.0f : getDisplayScale();
    // Strip vertices 2 to 5 are the split points.
    for (uint32_t i = 2; i < 6; ++i) {
        const Vec2 at{strip[i].x / scale, strip[i].y / scale};
        prims->addPrim2Cross(cPrim2Cross(at, kCrossSize, Color(kCrossColor)));
    }
}

// The two rows are kDebugId and the id after it; editDebug and printDebug tell them apart by the
// literal offsets 0 and 1.
void tHudCircle::addDebugItems(cHudDmParam& page) {
    tHudBase::addDebugItems(page);
    page.addRow(kDebugId, 0, "Circle");
    page.addRow(kDebugId + 1);
}

void tHudCircle::editDebug(cHudDmParam& page) {
    tHudBase::editDebug(page);
    const cDebugMenuItem* item = page.getCursorItem();
    const int32_t s = page.getStep();
    if (!item || s == 0) return;
    switch (rowOf(*item, kDebugId)) {
        case 0: {
            // Calculated as a signed int, so that going below zero is seen before the cast to a
            // byte. The count runs in a ring from 3 to 64: one down from 3 gives 64, and one up
            // from 64 gives 3.
            const int32_t n = mSegment + s;
            mSegment = static_cast<uint8_t>(n <= 2 ? 64 : n > 64 ? 3 : n);
            break;
        }
        case 1: {
            const int32_t n = mOutline + s;
            // Also a ring: below the first outline comes the last, and past the last comes the
            // first.
            mOutline = static_cast<uint8_t>(n < 0 ? OUTLINE_COUNT - 1 : n >= OUTLINE_COUNT ? 0 : n);
            break;
        }
        default:
            break;
    }
}

void tHudCircle::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudBase::printDebug(page, item, color, editing);
    switch (rowOf(item, kDebugId)) {
        case 0:
            debug_print::format(color, "Segment : %d\n", mSegment);
            break;
        case 1:
            // The number is printed as stored, while an outline outside the name table shows the
            // name of entry 0.
            debug_print::format(color, "Outline : %d/%d %s\n", mOutline, 2,
                                kOutlineNames[mOutline < OUTLINE_COUNT ? mOutline : 0]);
            break;
        default:
            break;
    }
}

}  // namespace Vx
