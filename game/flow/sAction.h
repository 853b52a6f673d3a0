#pragma once
#include <cstdint>

#include "flow/iGame.h"

// The in-game process. So far its random draws, which script commands, shots and attacks
// take from the game's generator while an in-game process exists and from the global pool
// otherwise.
class sAction : public iGame {
public:
    sAction() = default;
    ~sAction() override = default;

    // [a, b].
    static int32_t getRandomInt(int32_t a, int32_t b);
    // [a, b).
    static float getRandomFloat(float a, float b);

    // The scene's state flags; 0x40 hides the stage.
    enum : uint32_t { SCENE_STAGE_HIDDEN = 0x40 };
    uint32_t mSceneFlags = 0;
};
