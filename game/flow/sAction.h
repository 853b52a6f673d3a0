#pragma once
#include <cstdint>

#include "flow/iGame.h"

// The in-game process. So far it runs as a process until asked to finish, with the game
// camera, its random draws, which script commands, shots and attacks take from the game's
// generator while an in-game process exists and from the global pool otherwise, and the two
// flag words the HUD reads.
class sAction : public iGame {
public:
    sAction() = default;
    ~sAction() override = default;

    // The base's set-up, then the game camera.
    void create() override;
    // The character manager's pre- and post-process tasks (lists 1 and 4), replacing any
    // earlier pair, which is killed first.
    void begin() override;
    // The base's update, then the characters'.
    void update() override;
    void draw() override;
    // The characters of the three teams and the manager's task pair killed, every character
    // resource released and the named platoons cleared; then the base's end.
    void exit() override;

    // The live in-game process when it is an sAction, else null.
    static sAction* getAction();

    // [a, b].
    static int32_t getRandomInt(int32_t a, int32_t b);
    // [a, b).
    static float getRandomFloat(float a, float b);

    // The scene state word (0x40 hides the stage; 0x80, 0x100, 0x80000 and 0x400000 among
    // those the HUD reads).
    enum : uint32_t { SCENE_STAGE_HIDDEN = 0x40 };
    uint32_t mSceneFlags = 0;
    // The demo scene's flag word: bit 0 a demo runs, bit 2 it may be paused, bit 8 it is never
    // fast-forwarded; scripts own the other bits.
    uint32_t mDemoFlags = 0;
};
