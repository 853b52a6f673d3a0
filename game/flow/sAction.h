#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/cActionDemo.h"
#include "flow/cActionScene.h"
#include "flow/cPlayerStandIn.h"
#include "flow/cStage.h"
#include "flow/iGame.h"
#include "platform/RecursiveMutex.h"

class cEndroll;
class cLandmark;
class cResourceCsvBgScene;
class sItemObject;
class tCharacter;
class tScriptCmdHud;
class tScriptCmdWorldMap;
class tVignette;

// The in-game process: the stage with its areas, the pause menu, the low-health overlay and
// the fast-forward of seen demos on top of the in-game base, with the game camera, its random
// draws, which script commands, shots and attacks take from the game's generator while an
// in-game process exists and from the global pool otherwise, the scene state (game over) and
// the demo state.
class sAction : public iGame {
public:
    static constexpr const char* kActionArchive = "Action.arc";
    static constexpr const char* kPauseArchive = "PauseMenu.arc";
    static constexpr const char* kPauseTablePath = "Param/Bg/Common/Pause.csvbs";
    static constexpr const char* kPauseScript = "Script/process/Pause/Pause.vxs";
    static constexpr const char* kTanboPauseScript = "Script/process/Tanbo/Pause/TanboPause.vxs";
    static constexpr uint8_t kVignetteTaskList = 11;
    static constexpr uint8_t kPauseTaskList = 0;
    static constexpr uint32_t kSecondCharacterHash = 13782314u;
    // The pickups' draw entries: layers 2 and 3 and the renderer's extra list.
    static constexpr uint8_t kItemObjectLayers[3] = {2, 3, 9};
    static constexpr uint16_t kItemObjectPriority = 4160;

    // What a scripted filter look changed, to be put back: the filters it switched off (bits
    // 0-11 of the effect filter table), the tone map's exposure, the bloom's six parameters and
    // the colour gradient's three words.
    struct FILTER_BACKUP_T {
        uint32_t mDisabledMask = 0;
        float mToneExposure = 0.0f;
        float mBloomExposure = 0.0f;
        float mSaturationAdd = 0.5f;
        float mBlendDensity[2] = {0.75f, 0.75f};
        float mContrast = 1.0f;
        float mPower = 0.5f;
        uint32_t mGradient[3] = {0, 0, 0};
    };

    sAction();
    // The item objects go, then the stage, after the base's teardown in exit.
    ~sAction() override;

    // The base's set-up, the game camera, the player's and the stage's files.
    void create() override;
    // The character manager's pre- and post-process tasks (lists 1 and 4, replacing any
    // earlier pair), the first area, the pause callables, the pause table, the HUD scripts and
    // the overlay.
    void begin() override;
    // The base's frame (the characters among it), then the events, item objects, the stage,
    // the scene (game over), the demo state and the overlay.
    void update() override;
    // The base's entries, then one entry per layer for each item-object set holding pickups.
    void drawActive() override;
    // Pause callables out, overlay and stage gone; the characters of the three teams and the
    // manager's task pair killed, every character resource released and the named platoons
    // cleared; then the base's teardown.
    void exit() override;
    // 4 while both skip buttons are held during a demo already seen, else 1.
    float getTimeScale() override;

    // Ends the present player and creates one (team 0, list 2, at the origin facing -90).
    // Null when creation fails: no player is left then.
    tCharacter* createPlayer(const std::string& name, uint8_t variant, uint8_t subVariant);

    // The live in-game process when it is an sAction, else null.
    static sAction* getAction();

    // [a, b].
    static int32_t getRandomInt(int32_t a, int32_t b);
    // [a, b).
    static float getRandomFloat(float a, float b);

    // The pause callables sPause runs (public for their tests).
    void updatePausePermission();
    void onPauseStart();
    void onPauseEnd();
    // Whether a demo runs that was already seen (the fast-forward test).
    bool isSeenDemoRunning() const;
    // The world-map screen: the stage's script task while it is one, else null.
    tScriptCmdWorldMap* getWorldMapTask() const;
    // The overlay's target and pulse for this frame; nothing while a demo runs.
    void updateVignette();

    // The scene state word mScene.mSceneFlags: 0x40 hides the stage; 0x80, 0x100, 0x80000
    // and 0x400000 among those the HUD reads.
    enum : uint32_t { SCENE_STAGE_HIDDEN = cActionScene::FLAG_STAGE_HIDDEN };
    // In the same word: the stage scene's seasonal texture sets wait while these are set
    // (0x8000 holds back reloads, 0x10000 the switch to a loaded set).
    enum : uint32_t { SCENE_SEASON_RELOAD_HELD = 0x8000, SCENE_SEASON_APPLY_HELD = 0x10000 };

    // A looping sound a stage hands to the next stage of the same ambience, which adopts it.
    struct CARRIED_CHANNEL_T {
        int16_t mSoundIndex = -1;
        int32_t mKey = 0;
    };
    // Takes the carried entry of the sound out of the list; the key when its channel still
    // plays, else 0.
    int32_t takeCarriedChannel(int16_t soundIndex);
    void addCarriedChannel(int16_t soundIndex, int32_t key);
    // The stage a pending area change goes to; empty when none is pending.
    std::string getNextBgName() const { return mStage.getRequestName(); }

    // The game flag word that script commands set; bit 0 lets the cloth aim with the stick.
    enum : uint32_t { GAME_FLAG_STICK_AIM = 1u << 0 };
    uint32_t mGameFlag = 0;

    cStage mStage;
    cActionScene mScene;
    cActionDemo mDemo;
    tVignette* mVignette = nullptr;
    tScriptCmdHud* mPauseScript = nullptr;
    const cResourceCsvBgScene* mPauseTable = nullptr;
    FILTER_BACKUP_T mFilterBackup;
    std::vector<std::function<void()>> mResumeHooks;
    // The end credits, owned: deleteEnding (also run by exit and the destructor) ends them.
    cEndroll* mEnding = nullptr;
    void deleteEnding();
    // Two texts scripts store and read back.
    const std::string& getStoredText(uint32_t index) const { return mStoredPair[index & 1u]; }
    void setStoredPair(const std::string& first, const std::string& second);
    // The world map's selected landmark (null while none is), not owned: its info panel
    // reads it.
    cLandmark* mSelected = nullptr;
    // The stage and area the "Event_StageConnect" event moves to.
    std::string mConnectBgName;
    std::string mConnectAreaName;
    // Guarded by mCarriedLock: stages hand channels over on the main thread and adopt them on
    // the stage task's thread.
    std::vector<CARRIED_CHANNEL_T> mCarriedChannels;
    mutable platform::RecursiveMutex mCarriedLock;

private:
    void startCharacterTasks();
    std::string mStoredPair[2];
    void installPauseHooks();
    void removePauseHooks();

    // The item-object manager this process made (none when one existed already).
    std::unique_ptr<sItemObject> mItemObject;
    // The file handles this process holds.
    int32_t mActionArchive = -1;
    int32_t mPauseArchive = -1;
    bool mbHooksInstalled = false;
    // Walks the heroine while her kind has no script that would.
    cPlayerStandIn mStandIn;
};
