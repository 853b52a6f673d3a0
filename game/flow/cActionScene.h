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

    int32_t mFrameCount = 0;
    float mAreaTime = 0.0f;
    float mAreaTime2 = 0.0f;
    uint32_t mSceneFlags = 0;
};
