#pragma once
#include <cstdint>
#include <mutex>

#include "math/Vector.h"
#include "system/iProcess.h"

class tBg;
class tScriptCmdHud;
namespace Vx {
class cDebugMenuRoot;
}

// The title process: the title scene (camera, background effect, the home stage behind it)
// and the title HUD script, which picks the next process and finishes this one. The global
// pointer and the home stage the finalize thread builds are guarded by one lock that outlives
// every title, so a build that ends after the title went finds no title and drops its task.
class sTitle : public Vx::iProcess {
public:
    static constexpr uint8_t kKillDelayIdle = 255;
    static constexpr const char* kArchive = "Title.arc";
    static constexpr const char* kScriptPath = "Script/title/Title.vxs";
    static constexpr const char* kBgEffectPath = "Effect/Common/Stage/Home/Result_MainBg.eft";
    static constexpr const char* kHomeStage = "Home";
    static constexpr uint8_t kScriptGroupKey = 1;
    static constexpr uint8_t kBgEffectLayer = 5;
    static constexpr uint16_t kFadeFrames = 30;
    static const Vx::Vec3 kCameraEye;
    static const Vx::Vec3 kCameraTarget;
    static constexpr float kCameraFov = 65.0f;
    static const Vx::Vec3 kBgEffectPosition;

    sTitle();
    ~sTitle() override;

    void create() override;
    void begin() override;
    void update() override;
    void exit() override;

    // The live title (main thread), or null.
    static sTitle* get();
    // The lock of the global pointer and of mHomeTask.
    static std::mutex& getLock();

    // Whether a title was opened before in this run (the next one rebuilds the game state).
    static bool wasOpenedBefore();
    static void setOpenedBefore(bool opened);
    // The title debug tree, made by the root while the marker file exists.
    static void createDebugMenu();
    static Vx::cDebugMenuRoot* getDebugMenu();
    // Frame units of holding the two request buttons that open the debug page.
    static constexpr float kDebugMenuHoldTime = 60.0f;
    // While the debug tree has no page: holding the pad's Prev and Next together for
    // kDebugMenuHoldTime opens the title's debug page, centred.
    static void updateDebugMenuRequest();

    // The home stage job: builds the stage task, hands it to the live title under the lock
    // with flag 8, or deletes it when no title is left. Run on the finalize thread.
    static void buildHomeTask();
    // Under the lock: the home task not yet handed to the stage manager, which the title
    // forgets; null when there is none.
    tBg* takeHomeTask();
    bool hasHomeTask();

    tScriptCmdHud* mScript = nullptr;
    int32_t mBgEffectId = 0;
    uint8_t mbLoadHome = 0;
    tBg* mHomeTask = nullptr;
    uint8_t mKillDelay = kKillDelayIdle;
};
