#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "collision/cResourceCollisionGrid.h"
#include "math/Vector.h"
#include "platform/RecursiveMutex.h"
#include "stage/cBgArea.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgGrass.h"
#include "stage/cBgModel.h"
#include "stage/cBgScene.h"
#include "stage/cBgSound.h"
#include "stage/cBoRendererManager.h"
#include "stage/iBgComponent.h"
#include "stage/iBgObject.h"
#include "stage/iBgSoundEmitter.h"
#include "system/Task.h"

class cEvComAttack;
class tCharacter;
namespace Vx {
class tCamera;
}

// One live stage, built from its stage database entry and kept with it: its name, id (the
// name's hashString), save and region hashes come from there. It owns what the stage shows and
// simulates (models, objects, scene, area with its grids and static body, grass, sounds,
// emitters, components, stage flags) and runs in task list 5: updateA advances time, sounds,
// scene and models; updateB runs every object's update as one job each; updateC the instanced
// batches; draw adds the instanced draw entries.
//
// Threads: loading runs on a loader thread before the task is added, when nothing else sees
// it. The stage mutex guards the registration lists, the attack queue and the area's limits;
// the queries read models, objects and flags without it, since those change only while
// loading and killing.
class tBg : public Vx::Task {
public:
    using RAY_RESULT_T = Vx::cResourceCollisionGrid::RAY_RESULT_T;
    using Callback = std::function<void(void* arguments)>;

    // Registration lists by number: 5 holds the objects that shots fly through, 11 occluders.
    static constexpr uint16_t kRegistrationCount = 12;
    static constexpr uint16_t kRegistrationNamed = 0;
    static constexpr uint16_t kRegistrationThroughShot = 5;
    static constexpr uint16_t kRegistrationOccluder = 11;
    // A ray query's length below this stands for kUnlimitedRayLength.
    static constexpr float kMinRayLength = 0.00001f;
    static constexpr float kUnlimitedRayLength = 10000000.0f;
    static constexpr float kGridCellSize = 250.0f;
    static constexpr uint8_t kTaskList = 5;

    // stageState bits (bit 11, cBgScene::kStateNoCover, lets seasonal sets switch uncovered).
    enum : uint16_t {
        STATE_FIRST_FRAME = 0x01,
        STATE_INITIALISED = 0x02,
        STATE_HIDDEN = 0x04,
        STATE_TITLE_HOME = 0x08,  // built behind the title
    };

    struct RAY_QUERY_T {
        Vx::Vec3 mOrigin;
        Vx::Vec3 mDirection;  // unit length
        float mLength = 0.0f;
        // Surface kinds; a value below kRegistrationCount also names the registration list
        // whose objects the ray passes through.
        uint16_t mMask = 0xFF;
        uint8_t mbPositionFilter = 0;
        // 0: the collision grids; otherwise the stage objects' own ray tests.
        uint8_t mbObjects = 0;
        // The objects' query switches (iBgObject::RAY_QUERY_COLLISION, RAY_QUERY_INACTIVE).
        uint8_t mRayFlags = 0;
    };

    // One draw-list entry of the instanced objects.
    struct DRAW_ENTRY_T {
        uint8_t mList;
        uint16_t mPriority;
        uint32_t mGroupMask;
    };
    static const DRAW_ENTRY_T kDrawEntries[8];

    // The database outlives its tasks: freeing its resources kills them first.
    explicit tBg(cBgDatabase& database);
    ~tBg() override;

    // The class the database's task class names, constructed and not loaded; any other class
    // number gives tBg itself.
    static tBg* createByClass(cBgDatabase& database);

    cBgDatabase& getDatabase() const { return mDatabase; }
    const std::string& getName() const { return mDatabase.mName; }
    uint32_t getId() const { return mDatabase.mNameHash; }
    // The stage and locator a save made here resumes at ("SaveBg", "SaveLocator"; 0 when the
    // stage saves as itself).
    uint32_t getSaveBgHash() const { return mDatabase.mSaveBgHash; }
    uint32_t getSaveLocatorHash() const { return mDatabase.mSaveLocatorHash; }
    // The hash of the stage's region ("Region", else its group folder).
    uint32_t getRegionHash() const { return mDatabase.mRegionHash; }

    // --- loading ---
    // Runs load once (stageState bit 1); a second call is logged and answers true.
    bool initialize();
    // The stage's own load: Define.json's "EventFlag" and "Components". Classes extend it.
    virtual bool load();
    // "ResourceList.json": the stage models and their extra instances.
    void loadResourceList();
    // "BgObject.json": the objects, the area, the collision grids, the belt points, grass and
    // the instanced batches.
    void applyBgObjectFromJson();

    // --- task ---
    void start() override;
    void updateA() override;
    void updateB() override;
    void updateC() override;
    void draw() override;
    void kill() override;
    float getDeltaTime() override;

    // --- slots of the stage classes ---
    virtual void reserved() {}
    // Home level 1 on a home-tagged stage whose "Home_Level" is 1; the scene follows a change.
    virtual void updateHomeLevel();
    // The weather state of the calendar's rain or snow (none indoors), with its renderer task,
    // appended to the scene's weather list.
    virtual void createWeather();
    virtual void createSeason() {}
    virtual void placeAnimals() {}
    virtual bool isHome() const { return false; }
    // Whether this is the village outdoor stage, where the paddy is shown.
    virtual bool isHomeOut() const { return false; }
    virtual uint32_t getCameraMask() const { return 1u << (mCameraIndex & 31); }
    virtual void preDraw() {}

    // --- queries ---
    // The n-th model (from 0) whose path hashes (hashPath) to pathHash, or null.
    cBgModel* findModel(uint32_t pathHash, uint32_t n = 0) const;
    // The first model whose path contains the text, or null.
    cBgModel* findModelByName(const std::string& text) const;
    // The model of a Model object, or null.
    cBgModel* findModelOf(const iBgObject* object) const;
    // The first object of registration list 0 named exactly so, or null.
    iBgObject* findBgObject(const std::string& name) const;

    // The nearest hit of the ray; the result starts as no hit (distance kNoHit, no object).
    // With the objects flag 0: the area's grids within the length (kUnlimitedRayLength for a
    // length below kMinRayLength); a mask below kRegistrationCount lets the ray pass through
    // the objects of that registration list. Otherwise every object that accepts the query
    // point tests the ray and keeps the nearer hit. Returns whether something was hit.
    bool castRay(const RAY_QUERY_T& query, RAY_RESULT_T& result) const;
    // The ray from one point to the other through the grids; equal points hit nothing.
    bool castRayBetween(const Vx::Vec3& from, const Vx::Vec3& to, RAY_RESULT_T& result) const;
    // Whether the active occluders together hide all eight points.
    bool isHiddenByOccluders(const Vx::Vec3 (&points)[8]) const;
    // The camera of mCameraIndex, which the objects' updates cull against (null when there is
    // none). Looked up once for the frame's object jobs: the camera manager's lookup takes its
    // lock, which every job would otherwise wait for several times.
    const Vx::tCamera* findObjectCamera() const;

    // The stage flag's value; 0 when the stage declares no such flag.
    bool getBgFlag(uint32_t hash) const;
    // Sets a declared flag; an undeclared one is ignored.
    void setBgFlag(uint32_t hash, bool value);
    bool hasBgFlag(uint32_t hash) const { return mBgFlags.count(hash) != 0; }
    // The declared flag's name, or null.
    const std::string* findBgFlagName(uint32_t hash) const;
    // The declared flags' hashes in the order the definition declares them.
    const std::vector<uint32_t>& getBgFlagOrder() const { return mBgFlagOrder; }
    // The first day illuminator, or null.
    cBgComDayIlluminate* getDayIlluminate() const;
    // Whether the character goes barefoot here.
    bool isNoShoes(const tCharacter& character) const;

    // --- the stage's parts ---
    // The stage's objects, owned, in creation order. An object without an index takes its
    // position in the list.
    iBgObject* addObject(std::unique_ptr<iBgObject> object);
    const std::vector<std::unique_ptr<iBgObject>>& getObjects() const { return mObjects; }
    const std::vector<std::shared_ptr<cBgModel>>& getModels() const { return mModels; }
    // The model list's version: every change of the list takes a number no list of any stage
    // has had, so whoever kept what it found in the list can tell by this number alone that
    // the list is still the same.
    uint64_t getModelListVersion() const { return mModelListVersion; }
    void addModel(std::shared_ptr<cBgModel> model);
    const std::vector<std::unique_ptr<iBgComponent>>& getComponents() const { return mComponents; }
    void addComponent(std::unique_ptr<iBgComponent> component) {
        mComponents.push_back(std::move(component));
    }
    const std::vector<std::unique_ptr<cBgGrass>>& getGrasses() const { return mGrasses; }
    const std::vector<std::unique_ptr<cBgSound>>& getSounds() const { return mSounds; }
    void addSound(std::unique_ptr<cBgSound> sound) { mSounds.push_back(std::move(sound)); }
    const std::vector<std::unique_ptr<iBgSoundEmitter>>& getEmitters() const { return mEmitters; }
    void addEmitter(std::unique_ptr<iBgSoundEmitter> emitter) { mEmitters.push_back(std::move(emitter)); }
    cBgScene* getScene() const { return mpScene.get(); }
    cBgArea* getArea() const { return mpArea.get(); }
    cBoRendererManager* getRendererManager() const { return mpRendererManager.get(); }

    // The grids live in the area: the static grid is the loaded file's (not owned), the dynamic
    // grid the stage's own copy, which moving objects rewrite. Either may be absent.
    const Vx::cResourceCollisionGrid* getStaticGrid() const { return mpArea ? mpArea->getGrid(0) : nullptr; }
    Vx::cResourceCollisionGrid* getDynamicGrid() const { return mpArea ? mpArea->getDynamicGrid() : nullptr; }
    void setStaticGrid(const Vx::cResourceCollisionGrid* grid) { mpArea->setGrid(0, grid, false); }
    void setDynamicGrid(std::unique_ptr<Vx::cResourceCollisionGrid> grid) {
        mpArea->setGrid(1, grid.release(), true);
    }

    // Registration list number list (below kRegistrationCount). Register and unregister take
    // the stage mutex; an object is listed once.
    const std::vector<void*>& getRegistration(uint16_t list) const { return mRegistrations[list]; }
    void registerObject(uint16_t list, void* object);
    void unregisterObject(uint16_t list, void* object);

    // Event attacks to resolve in this frame's second update; any thread (stage mutex).
    void queueAttack(cEvComAttack* attack);
    size_t getAttackQueueSize() const;

    // Script callbacks: entry n with the argument record; a number past the list or an empty
    // entry is refused with an error line. Returns whether a callback ran.
    std::vector<Callback>& getCallbacks() { return mCallbacks; }
    bool callCallback(int32_t n, void* arguments);

    platform::RecursiveMutex& getStageMutex() const { return mMutex; }
    uint16_t getStageState() const { return mStageState; }
    void setHidden(bool hidden) {
        mStageState = hidden ? (mStageState | STATE_HIDDEN) : (mStageState & ~STATE_HIDDEN);
    }
    void addStageState(uint16_t bits) { mStageState |= bits; }
    void clearStageState(uint16_t bits) { mStageState &= static_cast<uint16_t>(~bits); }
    uint32_t getFrameCount() const { return mFrameCount; }
    float getElapsedTime() const { return mElapsedTime; }

    uint8_t mCameraIndex = 0;

private:
    static void runObjectJob(void* object);
    static void drawBatches(void* entry);
    // Whether an in-game process exists and its clock stands still.
    static bool isGameClockStopped();
    void releaseContents();

    cBgDatabase& mDatabase;
    uint16_t mStageState = STATE_FIRST_FRAME;
    std::unordered_map<uint32_t, std::pair<std::string, bool>> mBgFlags;
    std::vector<uint32_t> mBgFlagOrder;
    std::unique_ptr<cBgScene> mpScene;
    std::unique_ptr<cBgArea> mpArea;
    std::vector<std::shared_ptr<cBgModel>> mModels;
    uint64_t mModelListVersion;
    std::vector<std::unique_ptr<iBgObject>> mObjects;
    std::array<std::vector<void*>, kRegistrationCount> mRegistrations;
    std::unique_ptr<cBoRendererManager> mpRendererManager;
    std::vector<std::unique_ptr<cBgGrass>> mGrasses;
    std::vector<std::unique_ptr<iBgComponent>> mComponents;
    std::vector<std::unique_ptr<cBgSound>> mSounds;
    std::vector<std::unique_ptr<iBgSoundEmitter>> mEmitters;
    std::vector<cEvComAttack*> mAttackQueue;
    float mElapsedTime = 0.0f;
    uint32_t mFrameCount = 0;
    // The camera looked up for the object jobs, while they run (written before the batch is
    // handed to the job threads, cleared after it has ended).
    const Vx::tCamera* mpObjectCamera = nullptr;
    bool mbObjectCameraHeld = false;
    mutable platform::RecursiveMutex mMutex;
    std::vector<Callback> mCallbacks;
    // The draw callbacks' records: this stage and one entry of kDrawEntries each.
    struct DRAW_RECORD_T {
        tBg* mpStage;
        uint32_t mGroupMask;
    };
    std::array<DRAW_RECORD_T, 8> mDrawRecords{};
};
