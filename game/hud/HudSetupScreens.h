#pragma once
#include <cstdint>
#include <vector>

#include "system/Object.h"

namespace Vx {
class cHudGroup;
}  // namespace Vx

// The per-frame handlers of the HUD layouts that follow the game while they are on screen
// (sHud::setupScreen makes one the group's per-frame callback and runs it once). Each finds
// its widgets by name every frame and skips those a layout lacks; what outlives a frame lives
// on the group: its parameter list, and records among its owned objects (never the group's
// user object, which screen commands of the same layout may fill with an object they only
// borrow).

// The skip gauge: parameter 0 the flag word (bit 0 skip confirmed, bit 1 hold blocked),
// parameter 1 the frames cancel has been held; confirmed after kSkipHoldFrames.
inline constexpr float kSkipHoldFrames = 120.0f;
void setupSkipGauge(Vx::cHudGroup& group);
// The player's life gauge, its delayed damage ghost and the fullness meter.
void setupGaugePlayerHp(Vx::cHudGroup& group);
// The grid of the inventory's enchantment items with the cursor the pad moves.
void setupEquipPlaneEnchant(Vx::cHudGroup& group);
void setupCookingTop(Vx::cHudGroup& group);
void setupTravelComplete(Vx::cHudGroup& group);

// A guide text that names one button code on the keyboard and another on a pad.
struct BUTTON_GUIDE_T {
    const char* mWidget;
    const char* mPadCode;
    const char* mKeyboardCode;
};
// Swaps the guide widget's first code for the one of the device in use (the pad code for the
// keyboard code on the keyboard, the other way with a pad or none); a text without the code is left as it is.
void swapButtonGuideText(const BUTTON_GUIDE_T& entry, Vx::cHudGroup& group);

// The paddy work layouts; their bodies come with the paddy work screens.
void setupStatusIne(Vx::cHudGroup& group);
void setupStatusSoil(Vx::cHudGroup& group);
void setupSenbetsuGuide(Vx::cHudGroup& group);
void setupTaokoshiGuide(Vx::cHudGroup& group);
void setupJyosouGuide(Vx::cHudGroup& group);
void setupHasagakeGuide(Vx::cHudGroup& group);
void setupManureCreate(Vx::cHudGroup& group);
void setupResultMain(Vx::cHudGroup& group);
void setupComplete(Vx::cHudGroup& group);

// The enchantment grid's record, kept among its group's owned objects.
class cEquipEnchantGrid : public Vx::Object {
public:
    struct CELL_T {
        uint32_t mItemHandle = 0;
        uint32_t mCellId = 0;  // widget ids, found through the group
        uint32_t mIconId = 0;
    };
    // Cells per row, and the distance between two cells.
    static constexpr uint16_t kColumns = 4;
    static constexpr float kPitch = 85.333336f;

    // The group's grid; null before its first frame.
    static cEquipEnchantGrid* find(const Vx::cHudGroup& group);

    // row x 4 + column
    uint16_t mCursor = 0;
    std::vector<CELL_T> mCells;
};
