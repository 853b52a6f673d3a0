#pragma once
#include <cstdint>

#include "flow/cActionDemo.h"
#include "flow/cActionScene.h"
#include "flow/cStage.h"
#include "flow/iGame.h"

// The in-game process. So far it runs as a process until asked to finish, with the game
// camera, its random draws, which script commands, shots and attacks take from the game's
// generator while an in-game process exists and from the global pool otherwise, the stage's
// arrival record, the scene state (game over) and the demo state.
class sAction : public iGame {
public:
    sAction();
    ~sAction() override = default;

    // The base's set-up, then the game camera.
    void create() override;
    // The character manager's pre- and post-process tasks (lists 1 and 4), replacing any
    // earlier pair, which is killed first.
    void begin() override;
    // The base's frame, then the characters', the scene (game over) and the demo state.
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

    // The scene state word mScene.mSceneFlags: 0x40 hides the stage; 0x80, 0x100, 0x80000
    // and 0x400000 among those the HUD reads.
    enum : uint32_t { SCENE_STAGE_HIDDEN = cActionScene::FLAG_STAGE_HIDDEN };

    cStage mStage;
    cActionScene mScene;
    cActionDemo mDemo;
};
