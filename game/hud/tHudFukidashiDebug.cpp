// The balloon's editor rows: the beak's offset, size and UV rectangle, and in screen mode the
// screen position.
#include "debug/cDebugMenuItem.h"
#include "graphics/sCamera.h"
#include "hud/tHudFukidashi.h"
#include "input/sKeyboard.h"
#include "widget/cHudDmParam.h"

namespace {

// The editor's mouse steps the screen position by this share of the mouse movement.
constexpr float kMouseRate = 0.3f;
constexpr int32_t kShiftKey = 282;
// The page step is scaled down for UVs: a step of 1 moves a value by 0.0001, the last decimal the
// row prints.
constexpr float kUvStep = 1e-4f;

// Without a keyboard, or when the key is not found, the answer is false, so the mouse drag in
// editDebug stays off.
bool shiftHeld() {
    Vx::sKeyboard* keyboard = Vx::sKeyboard::get();
    const auto* key = keyboard ? keyboard->findKey(kShiftKey) : nullptr;
    return key && key->mDown;
}

}  // namespace

// Each row id is kDebugId plus its DebugRow value; editDebug and printDebug subtract kDebugId
// again to find the field, so a new row has to be known to all three.
void tHudFukidashi::addDebugItems(Vx::cHudDmParam& page) {
    tHudMsgBox::addDebugItems(page);
    page.addRow(kDebugId + DBG_BEAK_OFFSET, 0, "Fukidashi");
    page.addRow(kDebugId + DBG_BEAK_SIZE);
    page.addRow(kDebugId + DBG_BEAK_UVWH);
    if (mBalloonFlags & FLAG_SCREEN) page.addRow(kDebugId + DBG_SCREEN_POS);
}

void tHudFukidashi::editDebug(Vx::cHudDmParam& page) {
    tHudMsgBox::editDebug(page);
    Vx::cDebugMenuItem* item = page.getCursorItem();
    if (!item) return;
    const float step = static_cast<float>(page.getStep());
    // The menu item edits a plain float array, so the pair is copied out and written back.
    const auto editPair = [&](Vx::Vec2& v, float delta) {
        float value[2] = {v.x, v.y};
        item->editVector2(value, delta);
        v = {value[0], value[1]};
    };
    // The subtraction is unsigned: an id one below kDebugId wraps to 4294967295 and lands in
    // default, so rows with other ids change nothing here.
    switch (static_cast<uint32_t>(item->mKind) - kDebugId) {
        case DBG_BEAK_OFFSET:
            editPair(mBeakOffset, step);
            break;
        case DBG_BEAK_SIZE:
            editPair(mBeakSize, step);
            break;
        case DBG_BEAK_UVWH:
            item->editVector(mBeakUv, step * kUvStep, true);
            break;
        case DBG_SCREEN_POS: {
            editPair(mScreenPercent, step);
            Vx::sCamera* cameras = Vx::sCamera::get();
            if (cameras && shiftHeld() && (cameras->getMouseButtons() & Vx::sCamera::BUTTON_LEFT)) {
                const Vx::Vec2 motion = cameras->getMouseMotion();
                // The drag adds to the step edit just made: at 40 percent, a mouse movement of 10
                // gives 40 + 10 * 0.3 = 43.
                mScreenPercent = {mScreenPercent.x + motion.x * kMouseRate,
                                  mScreenPercent.y + motion.y * kMouseRate};
            }
            applyScreenPercent();
            break;
        }
        default:
            break;
    }
}

void tHudFukidashi::printDebug(Vx::cHudDmParam& page, Vx::cDebugMenuItem& item, uint32_t color,
                               bool editing) {
    tHudMsgBox::printDebug(page, item, color, editing);
    const auto pair = [&](const char* label, const Vx::Vec2& v) {
        const float values[2] = {v.x, v.y};
        item.printVector(8, label, values, editing, color);
    };
    switch (static_cast<uint32_t>(item.mKind) - kDebugId) {
        case DBG_BEAK_OFFSET:
            pair("Beak Offset : ", mBeakOffset);
            break;
        case DBG_BEAK_SIZE:
            pair("Beak Size : ", mBeakSize);
            break;
        case DBG_BEAK_UVWH:
            Vx::debug_print::format(color, "Beak UVWH : %6.4f, %6.4f, %6.4f, %6.4f\n",
                                    static_cast<double>(mBeakUv[0]), static_cast<double>(mBeakUv[1]),
                                    static_cast<double>(mBeakUv[2]), static_cast<double>(mBeakUv[3]));
            break;
        case DBG_SCREEN_POS:
            pair("Screen Position Percent : ", mScreenPercent);
            break;
        default:
            break;
    }
}

void tHudFukidashi::applyScreenPercent() {
    // Counts as set only away from the origin, as a screen row's position does.
    const bool set = mScreenPercent.x * mScreenPercent.x + mScreenPercent.y * mScreenPercent.y >= 1e-5f;
    mbScreenPercentSet = set;
    // mAttachment keeps its last value here, so going back to the origin does not write position
    // 0, 0 into it.
    if (!set) return;
    // Percent to HUD units: 50 becomes half the width or height.
    mAttachment = Vx::cAttachment(
        Vx::Vec3(mScreenPercent.x * hudWidth() * 0.01f, mScreenPercent.y * hudHeight() * 0.01f, 0.0f));
}
