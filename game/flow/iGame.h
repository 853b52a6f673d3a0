#pragma once
#include <cstdint>

#include "flow/cGameTime.h"
#include "system/Singleton.h"
#include "system/cRandom.h"
#include "system/iProcess.h"

class tPhysics;

// The in-game process base; a global pointer names it while it lives. So far what attacks and
// shots read of it: the view mode, the game's random generator (under the process's lock) and
// the game clock; and the physics world it builds and steps. It answers none of the game
// state's questions about an in-game process.
class iGame : public Vx::iProcess, public Vx::GlobalInstance<iGame> {
public:
    // mPlayMode 2 plays in full 3D; any other value plays 2.5D in the plane z = 0.
    static constexpr uint8_t kPlayMode3D = 2;

    iGame();
    ~iGame() override;

    // So far the physics: a new world, and the physics task in its list.
    void create() override;
    // So far the physics: the physics objects and the physics task killed, the world gone.
    void exit() override;
    // So far the physics step time from the game clock.
    void update() override;
    virtual bool isGameProcess() const { return true; }

    Vx::cRandom mRandom;
    cGameTime mTime;
    uint8_t mPlayMode = 1;
    tPhysics* mPhysicsTask = nullptr;
};
