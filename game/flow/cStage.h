#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "math/Vector.h"
#include "platform/RecursiveMutex.h"
#include "system/Task.h"

class cBgDatabase;
class cEventObject;
class iResourceStack;
class tBg;
class tScriptCmd;

// The task that runs the event objects the stage starts (area moves, stoppers, event scripts)
// and deletes each once its script has ended.
class tStageEvent : public Vx::Task {
public:
    static constexpr uint8_t kTaskList = 5;

    // ownerSlot (may be null) is cleared when the task goes, so that an owner that outlives
    // the scheduler never touches it.
    explicit tStageEvent(tStageEvent** ownerSlot = nullptr);
    ~tStageEvent() override;

    // Each object by the game's scaled delta unless the game clock stands still; objects whose
    // script no longer runs go.
    void updateB() override;
    // Dying, and every event object deleted.
    void kill() override;

    // Takes the object (under the task's lock: scripts start moves from parallel jobs).
    void add(std::unique_ptr<cEventObject> object);
    size_t getEventCount() const;
    // The objects held now (not owned by the caller).
    std::vector<cEventObject*> getEvents() const;

    // The owner lets go of the task (it stays with the scheduler).
    void release() { mpOwnerSlot = nullptr; }

private:
    tStageEvent** mpOwnerSlot;
    mutable platform::RecursiveMutex mLock;
    std::vector<std::unique_ptr<cEventObject>> mEvents;
};

// Where the heroine is in the in-game process: the current area, the stages whose resources
// are held, the stage task being built for the next area, the stage's own script, its event
// task and the arrival after an area move.
//
// One reference per held stage: a stage in mLoaded holds exactly one reference on its
// database, taken by the load that first brought it in and returned by the unload that takes
// it out.
class cStage {
public:
    // A background (stage) name and a locator in it.
    struct AREA_T {
        std::string mBgName;
        std::string mLocatorName;
        bool operator==(const AREA_T&) const = default;
    };

    // The arrival record that stage commands fill.
    struct MOVE_T {
        enum : uint32_t {
            FLAG_FIRST_AREA = 1u << 0,
            FLAG_PLACE_PLAYER = 1u << 1,
            FLAG_RESET_PLAYER = 1u << 2,
            FLAG_NO_PLACE_NAME = 1u << 3,
            FLAG_TOWER_STEP = 1u << 4,
            FLAG_ARRIVED = 1u << 5,
        };
        // Back to the state of a new record: as the area-move action and command 8 leave it.
        void reset();

        uint32_t mFlags = 0;
        Vx::Vec3 mPosition;
        Vx::Vec3 mDirection;
        uint32_t mFadeColour = 0xFF000000u;
        int16_t mBgm = -1;
        std::vector<uint64_t> mValues;
    };

    // A character-resource stack bound to a loaded area.
    struct STACK_T {
        std::unique_ptr<iResourceStack> mStack;
        std::string mBgName;
        std::string mLocatorName;
    };

    static constexpr uint8_t kStageHudGroup = 2;
    static constexpr uint8_t kStageScriptTaskList = 0;
    static constexpr uint8_t kBuildJobPriority = 2;
    static constexpr const char* kSystemEventFormat = "Script/event/System/%s.vxs";
    static constexpr const char* kPlaceNameScript = "Script/hud/PlaceName.vxs";
    static constexpr const char* kHeroine = "Yorune";
    static constexpr const char* kRegionHome = "Home";
    static constexpr const char* kRegionWorldMap = "WorldMap";
    static constexpr const char* kRegionTower = "Omake_Amagaeshi";
    // The scene flags an area move keeps (the others clear).
    static constexpr uint32_t kKeptSceneFlags = 0xFFC0618Eu;
    static constexpr uint32_t SCENE_MOVE_STARTED = 0x20000u;
    static constexpr uint32_t SCENE_MOVING = 0x80000u;
    static constexpr uint32_t SCENE_ENDING = 0x100000u;
    static constexpr uint32_t SCENE_NO_AUTOSAVE = 0x2000u;

    // Creates and registers the event task (list 5).
    cStage();
    // Kills the stage HUD scripts, joins the load thread, deletes a pending task (waiting bodies
    // of the physics world cleared first) and unloads everything.
    virtual ~cStage();
    cStage(const cStage&) = delete;
    cStage& operator=(const cStage&) = delete;

    // Takes a reference on the area's stage and has its task built off the main thread.
    void load(const AREA_T& area);
    // Makes the area current: clock and scene reset, heroine, task handed over, stage script.
    void enterArea(const AREA_T& area);
    // Stops what belongs to the area and, unless the requested area is on the same stage,
    // returns its reference.
    void unloadArea(const AREA_T& area);
    // Kills the event task, clears the area names and unloads every held stage.
    void unloadAll();
    // A pending request is entered; a finished arrival gets its music and place name.
    void update();
    // Completes an arrival (the stage commands call it).
    void beginStage();
    // Starts an event object running the script at the path at once.
    void runEventScript(const std::string& path);
    // Starts an area move through the "AreaMove" system script, unless one is under way.
    void playSystemEvent(const std::string& bgName, const std::string& locatorName);
    // playSystemEvent by the stage's and locator's name hashes.
    void eventAreaMove(uint32_t bgHash, uint32_t locatorHash);
    // The repaired home stage of the name when the story has it, else the name.
    static std::string resolveBgName(const std::string& name);
    // An equal stack already held is reused; the new one is read at once (sync non-zero: waiting
    // until its files are loaded).
    void addResourceStack(std::unique_ptr<iResourceStack> stack, const AREA_T& area, uint8_t sync = 0);

    // Asks for a move to the area at the next update (scripts, from parallel jobs).
    void requestArea(const AREA_T& area);

    bool isLoaded(const std::string& bgName) const;
    // The requested area's stage name (under the lock); empty when no change is pending.
    std::string getRequestName() const;
    tBg* getPendingTask() const;
    // The stage task of the name was queued and has not been built yet.
    bool isBuildQueued() const { return mBuildsQueued.load() != 0; }
    tStageEvent* getEventTask() const { return mEventTask; }

    AREA_T mArea;
    AREA_T mPrevArea;
    std::vector<AREA_T> mLoaded;
    // Written under mLock and mRequestLock together. getRequestName takes only mRequestLock, a
    // lock held around nothing else: a stage destroyed on a file thread asks for the next
    // stage's name while a load on the main thread holds mLock and waits for that thread.
    AREA_T mRequest;
    mutable std::mutex mRequestLock;
    MOVE_T mMove;
    tScriptCmd* mStageScriptTask = nullptr;
    std::vector<STACK_T> mStacks;
    uint8_t mFrameRate = 0;
    // A colour stage scripts set for their own use.
    uint32_t mScriptColour = 0;

private:
    // Builds the stage task of the name on the load or finalize thread and stores it as the
    // pending task when the stage that asked (owner) still exists and still wants that name.
    static void buildTask(std::string name, uint64_t owner);
    void joinLoadThread();
    // Stops and releases the stacks of one kind bound to the area.
    void releaseStacks(const AREA_T& area, uint8_t kind);
    void killStageScript();
    void heroineForRegion(const cBgDatabase* database);

    // Scripts reach load, runEventScript and the moves from parallel jobs.
    mutable platform::RecursiveMutex mLock;
    // The name the pending task must have; guarded by the build lock with mPendingTask.
    std::string mBuildName;
    tBg* mPendingTask = nullptr;
    // The stage the pending task was built for.
    std::string mPendingName;
    std::thread mLoadThread;
    std::atomic<uint32_t> mBuildsQueued{0};
    tStageEvent* mEventTask = nullptr;
};
