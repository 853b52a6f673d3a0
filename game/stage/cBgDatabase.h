#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "camera/iCameraComponentData.h"
#include "character/cChrDatabase.h"
#include "math/Vector.h"
#include "math/cRangeValue.h"
#include "stage/iBgDbExResource.h"
#include "state/DROP_ENTRY_T.h"
#include "system/Object.h"

// One stage of the stage database: what kind of stage task to build, how the stage is named
// and placed, its camera, season, sound and archive choices, its locators, its extra
// resources and the items found there, read from the stage's "Define.json". It also loads
// and releases the stage's files, counted by its reference count.
class cBgDatabase : public Vx::Object {
public:
    // A named place of the stage where the heroine is put on entry.
    struct LOCATOR_T {
        enum : uint32_t { FLAG_START = 0x01, FLAG_GOAL = 0x02 };
        std::string mName = "-";
        uint32_t mFlags = 0;
        Vx::Vec3 mPosition;
        uint8_t mFloor = 255;  // "Top" 0, "Bottom" 1, "Adjust" 2, "None" 3
        float mRotation = 0.0f;
    };
    // A season's variant archives as read: the handles of the stage's first archive's and its
    // ex-archive's variants (-1: none).
    struct SEASON_ARCHIVE_T {
        uint8_t mSeason = 0;
        uint8_t mLevel = 0;
        int32_t mHandles[2] = {-1, -1};
    };
    // An item the stage can give: its kind (the GetItem.json key's index) and name hash.
    struct OBTAINABLE_ITEM_T {
        uint8_t mKind = 0;
        uint32_t mName = 0;
        bool operator==(const OBTAINABLE_ITEM_T&) const = default;
    };

    enum : uint8_t {
        TASK_WORLD_MAP = 0,
        TASK_DUNGEON = 1,
        TASK_HOME = 2,
        TASK_HOME_OUT = 3,
        TASK_HOME_OUT_MATSURI = 4,
        TASK_HOME_OUT_RUIN = 5,
        TASK_HOME_IMA = 6,
        TASK_HOME_NAYA = 7,
        TASK_HOME_SUISHA = 8,
        TASK_HOME_FUMOTO = 9,
        TASK_MOKU_MAIN1_BOSS = 10,
        TASK_MIYAKO_ROUKA_A = 11,
        TASK_MIYAKO_HANASAKA = 12,
        TASK_TEST = 13,
    };
    enum : uint32_t {
        FLAG_3D_MOVE = 1u << 0,
        FLAG_INDOOR = 1u << 1,
        FLAG_NO_SHOES = 1u << 2,
        FLAG_TIME_DISABLE = 1u << 3,
        FLAG_ALWAYS_NIGHT = 1u << 4,
        FLAG_NO_VIGNETTE = 1u << 5,
        FLAG_DIR_LIGHT_SUN = 1u << 6,
        FLAG_HEIGHT_FOG_RELATIVE = 1u << 7,
        FLAG_NO_ATTACK = 1u << 8,
        FLAG_ENEMY_LV_RELATIVE = 1u << 9,
        FLAG_HIDE_GAUGE = 1u << 10,
        FLAG_HIDE_GAUGE_HP = 1u << 11,
        FLAG_HIDE_PLACE = 1u << 12,
        FLAG_LOAD_AREA_CONNECT = 1u << 13,
    };
    enum : uint8_t { SEASON_SPRING = 0, SEASON_SUMMER = 1, SEASON_AUTUMN = 2, SEASON_WINTER = 3 };
    // Fixed scene choices and the camera selector store this for a name they do not know.
    static constexpr uint8_t kNone = 255;
    static constexpr uint8_t kResourceIndexCount = 6;

    static const char* const kTaskClassNames[14];
    static const char* const kStageFlagNames[14];
    static const char* const kAttributeNames[6];
    static const char* const kCameraSelectorNames[7];
    static const char* const kEnvSoundNames[4];
    static const char* const kSeasonNames[4];
    static const char* const kWeatherNames[4];
    static const char* const kTimeNames[8];
    static const char* const kFloorNames[4];
    static const char* const kItemKindNames[9];
    static const char* const kResourceIndexNames[kResourceIndexCount];

    // An empty stage (tests fill what they need).
    cBgDatabase() = default;
    // Reads the stage's definition from its folder value F ("Param/Bg/" + F). Bad data never
    // throws: a member of the wrong shape is logged with the file's name and keeps its default,
    // and a file without its main block builds the stage with defaults.
    cBgDatabase(std::string name, const std::string& folder);
    ~cBgDatabase() override;
    cBgDatabase(const cBgDatabase&) = delete;
    cBgDatabase& operator=(const cBgDatabase&) = delete;

    // Requests the stage's files on the first of several calls: the common stage archive, the
    // stage's archives, its ex-archive, the season's variants, the language archive, the scene
    // table "Scene.csvbs" when it lies loose in the stage folder, then its characters and extra
    // resources.
    void readResource();
    // Loads the extra resources whose conditions hold now and are not loaded; true when one was.
    bool loadExResources();
    // Lowers the count; at 0 kills the stage's tasks and releases what readResource requested,
    // each file once.
    void freeResource();

    // The season whose variants the stage shows: every season but Winter is Spring on a home
    // stage at home level 1.
    uint8_t getSeason(uint8_t season) const;
    // The home level that picks seasonal variants: 1 on a home stage whose "Home_Level" is 1.
    uint8_t getSeasonLevel() const;
    void readSeasonArchives(uint8_t season, uint8_t level);
    void freeSeasonArchives(uint8_t season, uint8_t level);

    // The locator of the hash, or the default locator "-"; never null.
    const LOCATOR_T& findLocator(uint32_t nameHash) const;
    const LOCATOR_T& findLocatorByName(const std::string& name) const;
    // The locator of the game flow's entry name; the default locator while there is no game
    // flow stage.
    const LOCATOR_T& findEntryLocator() const;

    // The enemy level of the stage, at least 0.
    int32_t getEnemyLevel() const;
    // The place-name text in the current text language; floor -1 is the tower's current floor.
    std::string getPlaceName(int32_t floor = -1) const;

    std::string getDefinePath() const { return mFolder + "/Define.json"; }
    std::string getResourceListPath() const { return mFolder + "/ResourceList.json"; }
    std::string getGetItemPath() const { return mFolder + "/GetItem.json"; }
    std::string getScenePath() const { return mFolder + "/Scene.csvbs"; }
    std::string getExArchivePath() const { return "BgEx_" + mName + ".arc"; }

    bool hasStageFlag(uint32_t bits) const { return (mStageFlags & bits) != 0; }
    int32_t getReferenceCount() const { return mReferenceCount.load(); }
    // The camera data block at a position, or null (past the list or an empty entry).
    const iCameraComponentData* getCameraData(size_t index) const {
        return index < mCameraData.size() ? mCameraData[index].get() : nullptr;
    }

    std::string mName;
    uint32_t mNameHash = 0;
    uint32_t mHomeBaseHash = 0;
    uint32_t mRepairHash = 0;
    std::string mGroupFolder;
    uint32_t mGroupHash = 0;
    std::string mFolder;
    uint8_t mTaskClass = TASK_DUNGEON;
    std::string mStage;
    uint32_t mStageHash = 0;
    std::string mStageScript;
    uint32_t mStageFlags = 0;
    std::string mPlaceName;
    uint32_t mSaveBgHash = 0;
    uint32_t mSaveLocatorHash = 0;
    uint32_t mAttribute = 0;
    std::string mRegion;
    uint32_t mRegionHash = 0;
    float mCameraNear = 30.0f;
    float mCameraFar = 100000.0f;
    uint8_t mCameraSelector = 1;
    std::vector<std::unique_ptr<iCameraComponentData>> mCameraData;  // empty entries kept
    std::unordered_map<uint32_t, LOCATOR_T> mLocators;
    std::vector<DROP_ENTRY_T> mDropItems;
    std::vector<std::string> mArchivePaths;
    uint8_t mSeasonTagType = 0;  // 0 "-", 1 "Home"
    std::vector<SEASON_ARCHIVE_T> mSeasonArchives;
    std::vector<std::string> mResources;
    std::vector<RELATED_CHARACTER_T> mCharacters;
    std::vector<uint32_t> mLoadSounds;
    std::vector<std::unique_ptr<iBgDbExResource>> mExResources;
    std::vector<OBTAINABLE_ITEM_T> mObtainableItems;
    int16_t mBgm = -1;
    uint8_t mEnvSound = 1;
    std::string mStoryVoiceDir;
    int16_t mSunAngle = 0;
    float mWindRate = 0.0f;
    Vx::cRangeValue<float> mWindDirection{0.0f, 0.0f};
    uint8_t mSceneFixSeason = kNone;
    uint8_t mSceneFixWeather = kNone;
    uint8_t mSceneFixTime = kNone;
    uint8_t mLutMode = 0;
    std::vector<iBgDbExResource*> mLoadedExResources;  // not owned
    int16_t mResourceIndex[kResourceIndexCount] = {-1, -1, -1, -1, -1, -1};

private:
    void readMainBlock(const picojson::object& block, const std::string& file);
    void readLocators(const picojson::array& list, const std::string& file);
    void scanResourceList();
    void readTopLevel(const picojson::object& root, const std::string& file);
    void readGetItems();

    // Counted on the main thread; stage builds on the load and finalize threads read it.
    std::atomic<int32_t> mReferenceCount{0};
    // The language archive readResource read (released with the rest), empty when none.
    std::string mLanguageArchive;
    // The stage's scene table when readResource read it as a loose file (a table inside the
    // stage's archives comes and goes with them); -1 when it did not.
    int32_t mSceneHandle = -1;
};
