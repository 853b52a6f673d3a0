#pragma once
#include <cstdint>

#include "flow/cGameTime.h"
#include "flow/cInputEx.h"
#include "flow/cMsgLog.h"
#include "flow/cMsgSystem.h"
#include "system/Singleton.h"
#include "system/cRandom.h"
#include "system/iProcess.h"

class tPhysics;

// The in-game process base; a global pointer names it while it lives. It owns what every
// frame of play needs beyond the stage: the game clock with its hit stop, time stop, focus
// modes and speed; the two sticks as rotation detectors; the game's random generator (under
// the process's lock); the system message line and the message log; the physics world with
// its stepping task; the system event scripts; and the new-game preparation when a game
// starts from the title.
class iGame : public Vx::iProcess, public Vx::GlobalInstance<iGame> {
public:
    // mPlayMode 2 plays in full 3D; any other value plays 2.5D in the plane z = 0.
    static constexpr uint8_t kPlayMode3D = 2;
    // The system event scripts every area may start.
    static constexpr const char* kSystemScriptFormat = "Script/event/System/%s.vxs";
    static constexpr const char* kSystemScripts[3] = {"AreaMove", "Stopper", "Catapult"};
    // Shot draw entries of the late draw.
    static constexpr uint8_t kShotDrawLayer = 3;
    static constexpr uint16_t kShotDrawPriority = 4176;

    // Also the system line's widget, when the HUD exists.
    iGame();
    ~iGame() override;

    // Seeds the generator from the frame count, builds the physics world and its task,
    // enables the shots, asks for the system event scripts, shows the now-loading indicator,
    // and prepares a new game when one starts from the title.
    void create() override;
    // The game state, the sticks, the clock, the characters, the shots' clean-up, a requested
    // cut-scene stop, the physics step time, then the common tail of updatePaused.
    void update() override;
    // The kohaku gain's countdown, then the system line and the message log.
    void updatePaused() override;
    // Only while the process loads or runs, not under a child process: the paddy's draw
    // step, the characters' draw step, the shot batches' counts reset, the events' draw.
    void drawActive() override;
    void drawLateActive() override;
    // Tears the play down: effects, shots, stage tasks and databases, the cut-scene, the
    // system event scripts, the process's HUD scripts, the system line and the log, the
    // physics objects, task and world.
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
    // The framework effects' time scale while a time stop runs: 1 without one, 0 for its
    // first 30 frames, 0.1 after.
    static float getEffectTimeScale(const cGameTime& clock);
    // Whether the process's sticks and clock run this frame (not paused, or a frame step).
    static bool isRunningFrame();

    Vx::cRandom mRandom;
    cInputEx mStick[2];
    cGameTime mTime;
    cMsgSystem mMsgSystem;
    cMsgLog mMsgLog;
    uint8_t mPlayMode = 1;
    // 1 with mPlayMode 2 on stages that move in 3D; 0 on side-view stages.
    uint8_t mMoveMode = 0;
    tPhysics* mPhysicsTask = nullptr;
    // The two flag words scripts set and clear bit by bit. First word: 0x40 hides the effect
    // elements of the current view and the water's ripples. Second word: 0x1 keeps the
    // depth-of-field near limit from applying.
    static constexpr uint32_t SCRIPT_HIDE_VIEW_EFFECTS = 0x40;
    static constexpr uint32_t SCRIPT_NO_DOF_NEAR_LIMIT = 0x1;
    uint32_t mScriptFlags[2] = {0, 0};
    // Set: shots register no draws (their batches and models stay hidden).
    uint8_t mbHideShots = 0;
    // File handles of the three system event scripts (-1: not asked for).
    int32_t mSystemScriptHandles[3] = {-1, -1, -1};

private:
    void prepareNewGame();
    void updateSticks(float delta);
    void updateTail(float delta);
    void releaseSystemScripts();
};
