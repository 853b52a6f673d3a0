/*
 * Holds which button mask performs each action on one pad, and turns those masks into button
 * numbers and icons. The constructor stores the name with its hash, picks the model and then has
 * the configuration fill the default masks. Rebinding reads the pad manager's merged input,
 * changes the masks under the group rules and refreshes the HUDs. Icon lookup reads the same masks
 * through a chain of tables: icon name, action, button bit, atlas cell, rectangle. Several of
 * these tables run in parallel, so their orders must change together.
 */
#include "PAD_CONFIG_T.h"

#include <algorithm>
#include <bit>
#include <cctype>

#include "graphics/sTexture.h"
#include "input/iPadObject.h"
#include "input/sPad.h"
#include "sConfig.h"
#include "system/Hash.h"
#include "widget/sHud.h"

namespace {

// Indexed by ACTION code, so the order must follow the enum.
constexpr const char* kActionNames[PAD_CONFIG_T::kActionCount] = {
    "Ok",      "Cancel",  "System3",     "System4", "Prev",  "Next",      "Pause",
    "AttackW", "AttackS", "SkillAttack", "Jump",    "Cloth", "Aburadama",
};

constexpr const char* kPresetNames[PAD_CONFIG_T::kModelCount] = {"-",      "PS3",     "PS4",
                                                                 "Switch", "Xbox360", "XboxOne"};

// Entry i marks model i + 1, in step with kPresetNames from index 1 on. Markers must be upper
// case, because the name is upper-cased before the search.
constexpr const char* kModelMarkers[] = {"PLAYSTATION(R)3", "WIRELESS CONTROLLER", "WIRELESS GAMEPAD",
                                         "XBOX 360", "XBOX ONE"};

// The menu and play groups reuse the same bits: Ok and AttackW are both 0x1. Pause has 0x400 to
// itself.
constexpr uint32_t kKeyboardButtons[PAD_CONFIG_T::kActionCount] = {
    0x1, 0x2, 0x40, 0x80, 0x100, 0x200, 0x400, 0x1, 0x2, 0x4, 0x8, 0x10, 0x20,
};

void refreshHuds() {
    if (Vx::sHud* hud = Vx::sHud::get()) hud->refreshAll(1);
}

// Icons: the names by index; what each shows is an action's button, or a fixed cell.
constexpr const char* kIconNames[] = {
    "LStick",      "RStick",      "DecideButton", "CancelButton",    "System3Button", "System4Button",
    "PauseButton", "NextButton",  "PrevButton",   "AttackWButton",   "AttackSButton", "SkillButton",
    "JumpButton",  "GuardButton", "ClothButton",  "AburadamaButton",
};
constexpr uint8_t kIconCount = sizeof(kIconNames) / sizeof(kIconNames[0]);
// Runs parallel to kIconNames. The two sticks have no action (255) and are handled before this
// table is read; the Guard and Cloth icons both show the Cloth action's button.
constexpr uint8_t kIconActions[kIconCount] = {
    255,
    255,
    PAD_CONFIG_T::ACTION_OK,
    PAD_CONFIG_T::ACTION_CANCEL,
    PAD_CONFIG_T::ACTION_SYSTEM3,
    PAD_CONFIG_T::ACTION_SYSTEM4,
    PAD_CONFIG_T::ACTION_PAUSE,
    PAD_CONFIG_T::ACTION_NEXT,
    PAD_CONFIG_T::ACTION_PREV,
    PAD_CONFIG_T::ACTION_ATTACK_W,
    PAD_CONFIG_T::ACTION_ATTACK_S,
    PAD_CONFIG_T::ACTION_SKILL_ATTACK,
    PAD_CONFIG_T::ACTION_JUMP,
    PAD_CONFIG_T::ACTION_CLOTH,
    PAD_CONFIG_T::ACTION_CLOTH,
    PAD_CONFIG_T::ACTION_ABURADAMA,
};

constexpr const char* kIconSets[] = {
    "Texture/System/PadIconOther.zktex",    "Texture/System/PadIconXbox.zktex",
    "Texture/System/PadIconPS4.zktex",      "Texture/System/PadIconSwitch.zktex",
    "Texture/System/PadIconKeyboard.zktex",
};
constexpr uint8_t kKeyboardSet = 4;
// Models 4 and 5 share row 4 of kCells. kSetOfRow then picks the atlas: row 4 gives set 1, and
// rows 1 and 2 both give set 2.
constexpr uint8_t kRowOfModel[PAD_CONFIG_T::kModelCount] = {0, 1, 2, 3, 4, 4};
constexpr uint8_t kSetOfRow[5] = {0, 2, 2, 3, 1};

// Cell of button bits 0-14 by row; -1 has no icon.
constexpr int8_t kCells[5][15] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {3, 0, 1, 2, 7, 8, 5, 6, 10, 11, 4, 9, -1, -1, -1},
    {2, 1, 0, 3, 5, 6, 7, 8, -1, 10, 4, 9, -1, 11, -1}, {1, 0, 2, 3, 5, 6, 7, 8, 11, 10, 4, 9, -1, -1, -1},
    {1, 0, 2, 3, 5, 6, 7, 8, 10, 11, 4, 9, -1, -1, -1},
};

// A cell of the atlas grid: column, row and width in cells (0: no rectangle).
struct CELL_T {
    uint8_t mColumn, mRow, mWidth;
};
// Cells 0-14 are for buttons; 15 and 16 are the left and right stick.
constexpr uint8_t kCellCount = 17;
// The first index is the atlas set in kIconSets order, not the model row that kCells uses.
constexpr CELL_T kRects[5][kCellCount] = {
    {{2, 0, 1},
     {3, 0, 1},
     {0, 1, 1},
     {1, 1, 1},
     {2, 1, 1},
     {3, 1, 1},
     {0, 2, 1},
     {1, 2, 1},
     {2, 2, 1},
     {3, 2, 1},
     {0, 3, 1},
     {1, 3, 1},
     {2, 3, 1},
     {3, 3, 1},
     {0, 4, 1},
     {0, 0, 1},
     {1, 0, 1}},
    {{0, 1, 1},
     {1, 1, 1},
     {3, 1, 1},
     {2, 1, 1},
     {2, 0, 1},
     {0, 2, 1},
     {1, 2, 1},
     {2, 2, 1},
     {3, 2, 1},
     {3, 0, 1},
     {0, 3, 1},
     {1, 3, 1},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 1},
     {1, 0, 1}},
    {{0, 1, 1},
     {1, 1, 1},
     {2, 1, 1},
     {3, 1, 1},
     {2, 0, 1},
     {0, 2, 1},
     {1, 2, 1},
     {2, 2, 1},
     {3, 2, 1},
     {3, 0, 1},
     {0, 3, 2},
     {2, 3, 2},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 1},
     {1, 0, 1}},
    {{0, 1, 1},
     {1, 1, 1},
     {2, 1, 1},
     {3, 1, 1},
     {2, 0, 1},
     {0, 2, 1},
     {1, 2, 1},
     {2, 2, 1},
     {3, 2, 1},
     {3, 0, 1},
     {2, 3, 1},
     {3, 3, 1},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 0},
     {0, 0, 1},
     {1, 0, 1}},
    {{2, 0, 1},
     {3, 0, 1},
     {0, 1, 1},
     {1, 1, 1},
     {2, 1, 1},
     {3, 1, 1},
     {0, 2, 1},
     {3, 1, 1},
     {2, 2, 1},
     {3, 2, 1},
     {0, 3, 1},
     {1, 3, 1},
     {2, 3, 1},
     {3, 3, 1},
     {0, 4, 1},
     {0, 0, 1},
     {1, 0, 1}},
};
// Side of one cell in texture coordinates: column 3 starts at 0.5625.
constexpr float kGrid = 0.1875f;

}  // namespace

// The button tables are filled last because that call receives this record and needs mModel
// already chosen.
PAD_CONFIG_T::PAD_CONFIG_T(const std::string& name, uint32_t productId) {
    setName(name);
    mProductGuid = productId;
    mModel = productId != 0 ? Vx::identifyPadModel(productId) : modelFromName(name);
    sConfig::initButtonTables(*this);
}

void PAD_CONFIG_T::setName(const std::string& name) {
    mDeviceName = name;
    mNameHash = Vx::hashString(name);
}

// Compares the stored hash, so a name written to mDeviceName without setName would not be noticed.
bool PAD_CONFIG_T::isKeyboard() const {
    return mNameHash == Vx::hashString("Keyboard");
}

void PAD_CONFIG_T::setKeyboardButtons() {
    std::copy(std::begin(kKeyboardButtons), std::end(kKeyboardButtons), mButtons);
}

const char* PAD_CONFIG_T::getActionName(uint8_t action) {
    return action < kActionCount ? kActionNames[action] : "";
}

const char* PAD_CONFIG_T::getPresetName(uint8_t model) {
    return model < kModelCount ? kPresetNames[model] : "";
}

// The first marker found in table order wins: "Wireless Controller" matches entry 1 and gives
// model 2. The unsigned char cast keeps toupper defined for non-ASCII bytes.
uint8_t PAD_CONFIG_T::modelFromName(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (uint8_t i = 0; i < sizeof(kModelMarkers) / sizeof(kModelMarkers[0]); ++i) {
        if (upper.find(kModelMarkers[i]) != std::string::npos) return static_cast<uint8_t>(i + 1);
    }
    return 0;
}

// Counts the zeros below the lowest set bit, so 0x400 gives 10.
uint8_t PAD_CONFIG_T::getButtonIndex(uint8_t action) const {
    if (action >= kActionCount) return 255;
    return static_cast<uint8_t>(std::countr_zero(mButtons[action]));
}

bool PAD_CONFIG_T::assignButton(uint8_t action) {
    if (action >= kActionCount) return false;
    Vx::sPad* pads = Vx::sPad::get();
    if (!pads) return false;
    const Vx::cPadButton& merged = pads->getMerged();
    if ((merged.mData & kDirectionMask) != 0) return false;

    // Takes the lowest of bits 0-14 triggered this frame, so of two buttons pressed together the
    // lower bit wins.
    uint32_t bit = 0;
    while (bit < 15 && (merged.mTrigger & (1u << bit)) == 0) ++bit;
    if (bit == 15) return false;
    const uint32_t mask = 1u << bit;
    // This also refuses Pause its own present button, so that call returns false and changes
    // nothing.
    if (bit == getButtonIndex(ACTION_PAUSE)) return false;
    // These models have no such button where the default table would put one.
    if (mModel == 2 && (mask == 0x100 || mask == 0x1000)) return false;
    // Bits 12 and 13 are also -1 in row 3 of kCells, so they would have no icon either.
    if (mModel == 3 && (mask == 0x1000 || mask == 0x2000)) return false;

    // Pause never swaps: a button may serve one action in each group, so it accepts only a button
    // that no other action uses.
    if (action == ACTION_PAUSE) {
        for (uint8_t other = 0; other < kActionCount; ++other) {
            if (other != action && getButtonIndex(other) == bit) return false;
        }
    } else {
        // Only the action's own group is searched. With Ok on 0x1 and Cancel on 0x2, pressing bit
        // 1 for Ok leaves Ok on 0x2 and Cancel on 0x1.
        const uint8_t first = action < ACTION_PAUSE ? 0 : ACTION_ATTACK_W;
        const uint8_t last = action < ACTION_PAUSE ? ACTION_NEXT : ACTION_ABURADAMA;
        for (uint8_t other = first; other <= last; ++other) {
            if (other != action && getButtonIndex(other) == bit) {
                // Must run before mButtons[action] is overwritten below, or the old button would
                // be lost.
                mButtons[other] = mButtons[action];
                break;
            }
        }
    }
    mButtons[action] = mask;
    refreshHuds();
    return true;
}

// Example: Pause on 0x400 with model 0 is bit 10, cell 10 and, in set 0, column 0, row 3, so the
// rectangle starts at (0, 0.5625). On failure icon is left untouched.
bool PAD_CONFIG_T::getButtonIcon(uint32_t nameHash, ICON_T& icon) const {
    uint8_t index = 0;
    while (index < kIconCount && Vx::hashString(kIconNames[index]) != nameHash) ++index;
    if (index == kIconCount) return false;

    const uint8_t row = kRowOfModel[mModel < kModelCount ? mModel : 0];
    Vx::sPad* pads = Vx::sPad::get();
    // Only the atlas follows the active pad; the cell row still comes from this record's model.
    const uint8_t set = pads && pads->getActivePadType() == 0 ? kKeyboardSet : kSetOfRow[row];

    uint32_t cell = 0;
    if (index < 2) {
        cell = 15 + index;
    } else {
        const uint8_t bit = getButtonIndex(kIconActions[index]);
        if (bit < 15) {
            if (kCells[row][bit] < 0) return false;
            cell = static_cast<uint32_t>(kCells[row][bit]);
        } else {
            cell = bit;
        }
    }
    // An empty mask (bit 32) or any bit past the table has no cell to draw.
    if (cell >= kCellCount) return false;

    const CELL_T& rect = kRects[set][cell];
    icon.mTexture = Vx::sTexture::nameToId(kIconSets[set]);
    const float width = kGrid * rect.mWidth;
    // A cell without a rectangle gets zero height as well as zero width, so nothing is left to
    // draw.
    const float height = rect.mWidth != 0 ? kGrid : 0.0f;
    icon.mRect = Vx::Vec4(kGrid * rect.mColumn, kGrid * rect.mRow, width, height);
    // Dividing by the grid gives the size in cells: a double-width cell is 0.375 wide and scales
    // by (2, 1).
    icon.mScale = Vx::Vec2(width / kGrid, height / kGrid);
    return true;
}
