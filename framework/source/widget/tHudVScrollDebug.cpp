// The scroll text's editor rows and the marker it draws while the editor has it selected.
#include <cmath>
#include <numbers>
#include <string>

#include "debug/cDebugMenuItem.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "graphics/sGraphics.h"
#include "input/sKeyboard.h"
#include "system/Hash.h"
#include "widget/cHudDmParam.h"
#include "widget/tHudVScroll.h"

namespace Vx {

namespace {

// Row kinds are this hash plus a DBG_ number. editDebug and printDebug subtract it again in
// unsigned arithmetic, so a kind below the hash wraps to a huge number and falls to the default
// case instead of matching a row here.
constexpr uint32_t kVScrollId = hashStringConst("VScroll");
constexpr int32_t kColorVertexFormat = 4;

// render writes this straight into vertex memory, so the field order and the 16 bytes (three
// floats, four colour bytes) have to stay in step with kColorVertexFormat.
struct COLOR_VERTEX_T {
    float x, y, z;
    uint8_t rgba[4];
};

}  // namespace

bool tHudVScroll::isDrawable() const {
    return cHudDmParam::isShownFor(this) && tHudBase::isDrawable();
}

Color tHudVScroll::markerColor(uint32_t counter) {
    // The marker pulses by 3 degrees a count, and the absolute sine gives two pulses per 120
    // counts. Counter 0 is 3 degrees and alpha 13, counter 29 is 90 degrees and alpha 255, counter
    // 59 is 180 degrees and alpha 0.
    const double degrees = static_cast<double>((counter + 1u) % 120u) * 3.0;
    const double alpha = std::fabs(std::sin(degrees * std::numbers::pi / 180.0)) * 255.0;
    return Color(0, 0, 255, static_cast<uint8_t>(alpha));
}

void tHudVScroll::buildMarkerLines(Vec3 lines[8]) const {
    Vec3 corners[4];
    calcLocalCorners(corners);
    const Matrix m = getDisplayMatrix();
    // The edges come out as 0-2, 2-3, 3-1 and 1-0. A line list shares no vertices between lines,
    // so each corner is written twice, giving the eight points render draws.
    static constexpr int kRing[5] = {0, 2, 3, 1, 0};
    for (int i = 0; i < 4; ++i) {
        lines[i * 2] = Vec3::transform(corners[kRing[i]], m);
        lines[i * 2 + 1] = Vec3::transform(corners[kRing[i + 1]], m);
    }
}

void tHudVScroll::render() {
    sGraphics* graphics = sGraphics::get();
    if (!graphics) return;
    const Color color = markerColor(mMarkerCounter++);
    graphics->applyShader(0, 2);
    graphics->setShaderParams(0, !is3d(), sGraphics::PARAM_T{});
    Vec3 lines[8];
    buildMarkerLines(lines);
    auto* room = static_cast<COLOR_VERTEX_T*>(Zarnik::allocVertices(kColorVertexFormat, 8));
    if (!room) return;
    for (int i = 0; i < 8; ++i)
        room[i] = {lines[i].x, lines[i].y, lines[i].z, {color.r(), color.g(), color.b(), color.a()}};
    // The vertices are written through the mapped pointer, so the unmap has to come after the loop
    // and before the draw.
    if (auto* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)) ring->unmap();
    Zarnik::draw(8, Zarnik::TOPOLOGY_LINE_LIST);
}

void tHudVScroll::addDebugItems(cHudDmParam& page) {
    tHudBase::addDebugItems(page);
    page.addRow(kVScrollId + DBG_FLAGS, 0, "Hud VScroll");
    // A new DBG_ number below DBG_VSCROLL_COUNT gets its row from this loop, but it still needs
    // its own case in editDebug and printDebug.
    for (uint32_t k = DBG_CSV_PATH; k < DBG_VSCROLL_COUNT; ++k) page.addRow(kVScrollId + k);
}

void tHudVScroll::editDebug(cHudDmParam& page) {
    tHudBase::editDebug(page);
    cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    const int32_t s = page.getStep();
    sKeyboard* keyboard = sKeyboard::get();
    const bool enter = sKeyboard::pressedNow(sKeyboard::KEY_ENTER);
    switch (static_cast<uint32_t>(item->mKind) - kVScrollId) {
        case DBG_FLAGS: {
            // The row's value is the flag under the cursor, not its state. Stepping past either
            // end lands on the opposite end, and only a decide flips the bit: flag 2 toggles mask
            // 4.
            int32_t flag = item->mValue + s;
            if (flag < 0) flag = static_cast<int32_t>(kFlagCount) - 1;
            if (flag >= static_cast<int32_t>(kFlagCount)) flag = 0;
            item->mValue = flag;
            if (page.isDecide()) mFlags ^= static_cast<uint8_t>(1u << flag);
            break;
        }
        case DBG_CSV_PATH:
        case DBG_CSV_CODE: {
            std::string& text =
                static_cast<uint32_t>(item->mKind) - kVScrollId == DBG_CSV_PATH ? mCsvPath : mCsvCode;
            // Typing changes just the stored string; the scroll text is rebuilt from path and code
            // together when Enter is pressed.
            if (keyboard) text = keyboard->editText(text);
            if (enter) setText(getDebugCsvText(mCsvPath, mCsvCode), true);
            break;
        }
        case DBG_SPEED:
            mScrollSpeed += static_cast<float>(s) * 0.1f;
            break;
        case DBG_BAR_NAME:
            if (keyboard) mScrollBarName = keyboard->editText(mScrollBarName);
            break;
        default:
            break;
    }
}

void tHudVScroll::printDebug(cHudDmParam& page, cDebugMenuItem& item, uint32_t color, bool editing) {
    tHudBase::printDebug(page, item, color, editing);
    switch (static_cast<uint32_t>(item.mKind) - kVScrollId) {
        case DBG_FLAGS: {
            std::string names;
            for (size_t i = 0; i < kFlagCount; ++i) {
                if (mFlags & (1u << i)) names += std::string(kFlagNames[i]) + ",";
            }
            // The value indexes kFlagNames below, so one outside the list shows flag 0 instead of
            // reading past the table.
            const int32_t flag =
                item.mValue >= 0 && item.mValue < static_cast<int32_t>(kFlagCount) ? item.mValue : 0;
            debug_print::format(color, "VScrollFlag : %s << %s\n", names.c_str(), kFlagNames[flag]);
            break;
        }
        case DBG_CSV_PATH:
            debug_print::format(color, "CsvPath : \"%s\"\n", mCsvPath.c_str());
            break;
        case DBG_CSV_CODE:
            debug_print::format(color, "CsvCode : \"%s\"\n", mCsvCode.c_str());
            break;
        case DBG_SPEED:
            debug_print::format(color, "ScrollSpeed : %0.1f\n", static_cast<double>(mScrollSpeed));
            break;
        case DBG_BAR_NAME:
            debug_print::format(color, "ScrollBarName : %s\n", mScrollBarName.c_str());
            break;
        default:
            break;
    }
}

}  // namespace Vx
