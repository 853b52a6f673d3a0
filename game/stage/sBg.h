#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "flow/cCollectPlaceData.h"
#include "stage/cBgDatabase.h"
#include "stage/cBgEnemyLevel.h"
#include "system/Singleton.h"

class cResourceAttack;
class cResourceCsvWMLandmark;
class cResourceShot;
class tBg;

// The stage manager: the stage database (one cBgDatabase per stage of "Param/Bg/Database.json"),
// the tables every stage shares, and the live stage tasks. The first live task is the current
// stage.
class sBg : public Vx::Singleton, public Vx::GlobalInstance<sBg> {
public:
    // The task list stages run in.
    static constexpr uint8_t kTaskList = 5;
    static constexpr const char* kDatabasePath = "Param/Bg/Database.json";
    static constexpr const char* kEnemyLevelPath = "Param/Bg/EnemyLevel.csv";
    static constexpr const char* kLandmarkPath = "Param/Game/WorldmapLandmark.csvwl";
    static constexpr const char* kCollectPath = "Param/Game/WorldmapCollect.csv";
    static constexpr const char* kAttackPath = "Param/Bg/Attack.atk";
    static constexpr const char* kShotPath = "Param/Bg/Shot.shot";

    // The model lists of "Model" in Database.json.
    enum : uint8_t {
        MODEL_INSTANCING_DISABLE = 0,
        MODEL_ILLUMINATE = 1,
        MODEL_HOOK_DISABLE = 2,
        MODEL_SHADOW_CAST_PRIORITY_LOW = 3,
        MODEL_LIST_COUNT = 4,
    };
    static const char* const kModelListNames[MODEL_LIST_COUNT];
    // The background materials of models, by index.
    static const char* const kBgMaterialNames[9];

    // A (tagged texture path, tag) pair.
    using TAG_TEXTURE_T = std::pair<std::string, std::string>;
    // One barn work of the barn stage's "ResourceEx" list.
    struct RESOURCE_EX_T {
        std::string mArchivePath;
        std::vector<std::string> mResources;
        uint8_t mbLoaded = 0;
    };

    sBg() = default;
    // Kills the tasks, frees every database while it is loaded, then drops the tables.
    ~sBg() override;

    // The start-up load, once, on the file manager's finalize thread: enemy levels, the stage
    // database with every stage's definition, the landmark table, the stage attacks and shots,
    // the shared set-ups of the stage renderers and event components, the barn's works.
    // setUpDone is set at the end whatever the data held.
    void setup();
    bool isSetUpDone() const { return mSetUpDone.load() != 0; }
    // Called with each step's name while setup runs (tests record the order).
    static void setStepHook(std::function<void(const char*)> hook);

    // A new stage task of the stage's database (not yet live), or null: an unknown name is
    // logged, a database whose resources were never requested gives null silently.
    tBg* createTask(const std::string& name);
    // Appends the stage to the live tasks and, when a task scheduler runs, hands it to the
    // scheduler (which owns it from then on).
    void addTask(tBg* task);
    // Kills every live stage task and empties the list.
    void killTasks();
    // Kills and removes the live tasks built from one database.
    void killTasksOf(const cBgDatabase* database);
    // The current stage, or null. Job threads read it without the lock: it is a copy of the
    // list's front, published under the lock at every change.
    tBg* getCurrentTask() const { return mCurrentTask.load(std::memory_order_acquire); }
    // The current stage's database, or null.
    cBgDatabase* getCurrentDatabase() const;
    // The current stage's story voice folder; false when there is no stage.
    bool getStoryVoiceDir(std::string& out) const;

    // --- the stage database ---
    // Stores a stage under the hash of its name; a stage of the same name is replaced (and
    // deleted).
    void addDatabase(std::unique_ptr<cBgDatabase> stage);
    cBgDatabase* getDatabase(uint32_t nameHash) const;
    cBgDatabase* getDatabaseByName(const std::string& name) const;
    // The name hashes of every stage of the database, in no promised order.
    std::vector<uint32_t> getDatabaseHashes() const;
    bool hasDatabases() const;
    // Frees every database while its reference count is above 0.
    void releaseDatabases();

    // --- the shared tables ---
    // The enemy level of a stage; the tower's battle stages read the current floor's entry.
    const cBgEnemyLevel* getEnemyLevelEntry(uint32_t stageHash) const;
    // Sets a stage's entry (the first row of a name wins at set-up).
    void setEnemyLevel(uint32_t stageHash, const cBgEnemyLevel& level) { mEnemyLevels[stageHash] = level; }
    const cCollectPlaceData* findCollectPlace(uint32_t key) const;
    // Stores a collecting place under its mHash; a place of the same hash is replaced.
    void addCollectPlace(std::unique_ptr<cCollectPlaceData> place);
    // The (tagged path, tag) pair of the texture with exactly that tag, or null.
    const TAG_TEXTURE_T* findTagTexture(uint32_t textureId, const std::string& tag) const;
    const std::vector<TAG_TEXTURE_T>* findTagTextures(uint32_t textureId) const;
    // The archive path of an ornament key ("Ornament/<group>"), or null.
    const std::string* findOrnamentArchive(const std::string& key) const;
    // Model path hashes of one list.
    const std::vector<uint32_t>& getModelList(uint8_t list) const { return mModelLists[list & 3]; }
    bool isModelInList(uint8_t list, uint32_t pathHash) const;
    // The background material index of a model path hash, or -1 when it has none.
    int32_t findBgMaterial(uint32_t pathHash) const;
    // The resources that go with a model (by the hashString of its path), or null.
    const std::vector<std::string>* findRelativeResources(uint32_t modelHash) const;
    // Takes the resident landmark table (a file-entry resource, not owned); none when the file
    // is not loaded.
    void setupWorldmapLandmarks();
    void setWorldmapLandmarks(const cResourceCsvWMLandmark* table) { mpWorldmapLandmarks = table; }
    const cResourceCsvWMLandmark* getWorldmapLandmarks() const { return mpWorldmapLandmarks; }
    // The collecting places of the resident collecting table (found by its path hash); a
    // missing table is logged and leaves the places as they are.
    void setupCollectPlaces();
    // One place per row of a collecting table (cCollectPlaceData::fromRow).
    void readCollectPlaces(const Vx::cResourceCsv& table);
    // The stage objects' attack and shot files, not owned; null until they are loaded.
    const cResourceAttack* getStageAttack() const { return mpStageAttack; }
    void setStageAttack(const cResourceAttack* attacks) { mpStageAttack = attacks; }
    const cResourceShot* getStageShot() const { return mpStageShot; }
    void setStageShot(const cResourceShot* shots) { mpStageShot = shots; }
    // Every n-th visible grass blade is drawn (none at 0).
    uint8_t getGrassThinning() const { return mGrassThinning; }
    void setGrassThinning(uint8_t n) { mGrassThinning = n; }

    // The barn works, by name, for the whole run.
    static std::map<std::string, RESOURCE_EX_T>& getResourceExTable();

    // The grass programs every stage's grass shares (cBgGrass).
    static void setupGrassShaders();

    // Set by the title screen: stage reads leave the characters out.
    std::atomic<uint8_t> mbNoCharacterLoad{0};

private:
    void readEnemyLevels();
    void readDatabase();
    void readModels(const picojson::object& model);
    void readTagTextures(const picojson::array& list);
    void readResourceEx();
    // Publishes the list's front (lock held).
    void publishCurrent();

    std::atomic<uint8_t> mSetUpDone{0};
    std::unordered_map<uint32_t, std::unique_ptr<cBgDatabase>> mDatabases;
    std::unordered_map<uint32_t, std::vector<std::string>> mRelativeResources;
    std::unordered_map<uint32_t, cBgEnemyLevel> mEnemyLevels;
    const cResourceCsvWMLandmark* mpWorldmapLandmarks = nullptr;
    std::unordered_map<uint32_t, std::unique_ptr<cCollectPlaceData>> mCollectPlaces;
    std::vector<uint32_t> mModelLists[MODEL_LIST_COUNT];
    std::unordered_map<uint32_t, uint8_t> mBgMaterials;
    std::unordered_map<uint32_t, std::vector<TAG_TEXTURE_T>> mTagTextures;
    std::unordered_map<std::string, std::string> mOrnamentArchives;
    // Not owned: the tasks belong to the scheduler.
    std::vector<tBg*> mTasks;
    std::atomic<tBg*> mCurrentTask{nullptr};
    const cResourceAttack* mpStageAttack = nullptr;
    const cResourceShot* mpStageShot = nullptr;
    uint8_t mGrassThinning = 1;
};
