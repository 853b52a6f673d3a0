#pragma once
#include <cstdint>
#include <string>

#include "math/Vector.h"

// One pad device's button assignment: for each action the mask of the one physical button
// that performs it. The configuration keeps one per device name or product id ever seen.
struct PAD_CONFIG_T {
    // Actions 0-5 form the menu group, 7-12 the play group; Pause stands alone.
    enum ACTION : uint8_t {
        ACTION_OK = 0,
        ACTION_CANCEL = 1,
        ACTION_SYSTEM3 = 2,
        ACTION_SYSTEM4 = 3,
        ACTION_PREV = 4,
        ACTION_NEXT = 5,
        ACTION_PAUSE = 6,
        ACTION_ATTACK_W = 7,
        ACTION_ATTACK_S = 8,
        ACTION_SKILL_ATTACK = 9,
        ACTION_JUMP = 10,
        ACTION_CLOTH = 11,
        ACTION_ABURADAMA = 12,
    };
    static constexpr uint8_t kActionCount = 13;
    static constexpr uint8_t kModelCount = 6;
    // Main stick and direction pad: no assignment is taken while one of them is held.
    static constexpr uint32_t kDirectionMask = 0x7878000;

    // An inline icon: the atlas texture's id, the cell (u, v, width, height) in texture
    // coordinates and its size in cells.
    struct ICON_T {
        uint32_t mTexture = 0;
        Vx::Vec4 mRect;
        Vx::Vec2 mScale;
    };

    // The model from the product id, else from markers in the name; then the default
    // assignment of that model.
    PAD_CONFIG_T(const std::string& name, uint32_t productId);

    // Bit number of the action's button: 32 for an empty mask, 255 for no such action.
    uint8_t getButtonIndex(uint8_t action) const;
    // Gives the action the button pressed this frame (see the pad manager's merged words); the
    // other action of the same group that had it takes this action's old button. False when
    // a stick or the direction pad is held, nothing or the Pause button was pressed, or the
    // model cannot take that button.
    bool assignButton(uint8_t action);
    // The icon of a named button ("DecideButton", "LStick", ...) by name hash for this record,
    // drawn from the atlas of the active pad's kind. False for an unknown name or a button
    // without an icon.
    bool getButtonIcon(uint32_t nameHash, ICON_T& icon) const;

    // Sets the name and its hash.
    void setName(const std::string& name);
    // The fixed keyboard assignment.
    void setKeyboardButtons();
    bool isKeyboard() const;

    static const char* getActionName(uint8_t action);
    static const char* getPresetName(uint8_t model);
    // The model whose marker the upper-cased name holds, 0 for none.
    static uint8_t modelFromName(const std::string& name);

    uint8_t mModel = 0;
    std::string mDeviceName;
    uint32_t mNameHash = 0;
    uint32_t mProductGuid = 0;
    uint32_t mButtons[kActionCount] = {};
};
