#pragma once
#include <cstdint>

#include "flow/cGameTime.h"
#include "flow/cMsgLog.h"
#include "system/Singleton.h"
#include "system/cRandom.h"
#include "system/iProcess.h"

class tPhysics;

// The in-game process base; a global pointer names it while it lives. So far what attacks and
// shots read of it: the view mode and the 3D-movement flag, the game's random generator (under
// the process's lock), the game clock and the shots' per-frame clean-up; and the physics world
// it builds and steps. It answers none of the game state's questions about an in-game process.
class iGame : public Vx::iProcess, public Vx::GlobalInstance<iGame> {
public:
    // mPlayMode 2 plays in full 3D; any other value plays 2.5D in the plane z = 0.
    static constexpr uint8_t kPlayMode3D = 2;

    iGame();
    ~iGame() override;

    // So far a new physics world with the physics task in its list, and the shot manager's
    // draw batches taken as the process's own.
    void create() override;
    // So far the physics step time from the game clock and the per-frame clean-up of
    // finished shots.
    void update() override;
    // Finishes every shot and deletes the shot draw batches the process owns; kills the
    // physics objects and the physics task, and the world goes.
    void exit() override;
    virtual bool isGameProcess() const { return true; }
    // Whether the stage moves in 3D: attack and knock directions stay free instead of being
    // snapped to the x axis.
    bool is3DMove() const { return mMoveMode != 0; }
    // The same for the running in-game process; false without one.
    static bool is3DMoveNow() {
        const iGame* game = get();
        return game && game->is3DMove();
    }

    Vx::cRandom mRandom;
    cGameTime mTime;
    cMsgLog mMsgLog;
    uint8_t mPlayMode = 1;
    // 1 with mPlayMode 2 on stages that move in 3D; 0 on side-view stages.
    uint8_t mMoveMode = 0;
    tPhysics* mPhysicsTask = nullptr;
};
