#pragma once
#include <cstdint>

class sAction;

// The in-game process's scene state: its running times, its flag word, and the start of the
// game-over sequence when the heroine goes down.
class cActionScene {
public:
    // Scene flag bits that the process's own parts test or set; scripts own the others.
    enum : uint32_t {
        FLAG_STAGE_HIDDEN = 0x40,
        FLAG_NO_SYSTEM_MESSAGE = 0x400,
        FLAG_NO_MSG_LOG = 0x800,
        FLAG_GAME_OVER = 0x200000,
    };
    // The event block: bit 0 of the word's state byte and the two event-blocking bits (an area
    // move or a scripted scene under way). While any is set no event starts a script by itself.
    enum : uint32_t { FLAG_EVENT_BLOCK_STATE = 0x1, FLAG_EVENT_BLOCK_A = 0x2, FLAG_EVENT_BLOCK_B = 0x80000 };
    static constexpr uint32_t kEventBlockMask =
        FLAG_EVENT_BLOCK_STATE | FLAG_EVENT_BLOCK_A | FLAG_EVENT_BLOCK_B;
    static constexpr const char* kFlashEffectPath = "Effect/Common/GameOverFlash.eft";
    static constexpr const char* kGameOverScriptPath = "Script/process/GameOver/GameOver.vxs";
    // The HUD list the game-over script puts its widgets in, and the task list it runs in.
    static constexpr uint8_t kGameOverHudList = 1;
    static constexpr uint8_t kGameOverTaskList = 1;

    cActionScene() = default;
    virtual ~cActionScene() = default;

    // Once a frame: starts game over when the player is down (once per area, not on an area
    // whose arrival resets the heroine), then advances both times by the game clock's scaled
    // delta and counts the frame.
    void update(sAction& action);
    bool isEventBlocked() const { return (mSceneFlags & kEventBlockMask) != 0; }

    int32_t mFrameCount = 0;
    float mAreaTime = 0.0f;
    float mAreaTime2 = 0.0f;
    uint32_t mSceneFlags = 0;
};
