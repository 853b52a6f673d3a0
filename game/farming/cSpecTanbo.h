#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "farming/cSpecTanboIne.h"
#include "farming/cSpecTanboManure.h"
#include "farming/cSpecTanboResult.h"
#include "farming/cSpecTanboSoil.h"
#include "farming/cSpecTanboWater.h"
#include "farming/iSoilwork.h"
#include "farming/iSoilworkParameter.h"

class cSwPrmVarious;
class cSwPrmGrow;
class cSwPrmGrowBuff;
class cSwPrmLive;
class cSwPrmState;
class cSoilworkMomisuri;
class tBgHomeOut;
class cBackupSpecTanbo;

// The paddy part of the game state: the soil with the growing crop, the water, the manure,
// the base crop the heroine eats, the season result, the five tuning tables and the live
// soilwork steps. It runs the rice year once per frame after the calendar. The level table,
// the living-thing codes and the season deadlines are shared by every paddy.
class cSpecTanbo {
public:
    struct LEVEL_T {
        uint16_t mParameter = 0;
        float mEnemyAttack = 0.0f;
        float mNutorient = 0.0f;
    };

    static constexpr uint8_t kXpCount = 10;
    static constexpr uint8_t kLiveCount = 12;
    static constexpr uint8_t kStateCount = 15;
    static const char* const kLiveNames[kLiveCount];
    static const char* const kStateNames[kStateCount];
    static constexpr uint8_t kDeadlineCount = iSoilwork::kDeadlineCount;
    static constexpr uint16_t kCountNow = 0xFFFF;
    static constexpr uint8_t kNoSoilwork = 255;

    // --- construction and set-up ---

    // Creates the soil, water, manure, base crop (150 in each quality), result and the five
    // tables, resets the soil for a new year and adds a waiting step; a game state whose
    // databases are set up loses its seedlings.
    cSpecTanbo();
    virtual ~cSpecTanbo();
    cSpecTanbo(const cSpecTanbo&) = delete;
    cSpecTanbo& operator=(const cSpecTanbo&) = delete;

    // The level table and living-thing codes, the nutrient need of level 1, no experience,
    // the deadlines, the five tables, the base crop on the heroine and the nutrients at half
    // the capacity.
    void setup();
    // Reads the rows of "LevelData" of "Param/Game/XpTable.json" (the table is
    // replaced, never appended to).
    static void setupLevelTable();
    static const std::vector<LEVEL_T>& getLevelTable() { return sLevelTable; }
    // Vx::hashString of "Live_" + each living thing and "State_" + each damage state, in
    // their lists' order.
    static const std::vector<uint32_t>& getLiveCodes() { return sLiveCodes; }
    static const std::vector<uint32_t>& getStateCodes() { return sStateCodes; }

    // --- the step list (creation, lookup and clearing take the paddy's lock) ---

    // The step of a type appended to the list, or null when no step has that type.
    iSoilwork* addSoilwork(uint8_t type);
    // The first live step of a type, or null.
    iSoilwork* getSoilwork(uint8_t type) const;
    // Whether the address is one of the live steps (compared, never followed).
    bool isLiveSoilwork(const void* step) const;
    // Deletes every step and clears the hulling's water-wheel start.
    void clearSoilworks();
    // Queues a step type; the next update creates it after running the list.
    void requestSoilwork(uint8_t type);
    size_t getSoilworkCount() const;
    // The smallest type among the live steps (0 without any), and last frame's.
    uint8_t getCurrentSoilwork() const { return mCurrentSoilwork; }
    uint8_t getPrevSoilwork() const { return mPrevSoilwork; }

    // --- the rice year ---

    // One frame: the steps, the deadline handler, the queued steps, the current step, then
    // the water, soil and manure.
    void update();
    // The three deadlines of this rice year (next year's from winter's third day on) and
    // the result reset.
    void setDeadlines();
    // A season deadline in game hours (below 0: switched off).
    static float getDeadline(uint8_t index) { return index < kDeadlineCount ? sDeadlines[index] : -1.0f; }
    static void setDeadline(uint8_t index, float hours) {
        if (index < kDeadlineCount) sDeadlines[index] = hours;
    }
    // The current stage when it is the village outdoor stage that shows the paddy, else null.
    static tBgHomeOut* getShownPaddyStage();
    // A new rice year: the soil reset, no steps (a waiting step when asked), no seedlings.
    void reset(bool addWaitingStep);
    // Removes every seedling stack ("Nae") from the inventory, without a message, when the
    // game state's databases are set up.
    static void removeSeedlings();

    // --- jumping to a step (cSpecTanboJump.cpp) ---

    // Script command 6: a step to start the paddy at.
    struct SOILWORK_REQUEST_T {
        enum FLAG : uint8_t {
            FLAG_KEEP_CALENDAR = 1u << 0,
        };
        uint8_t mFlags = 0;
        uint8_t mSoilwork = 0;
        // Handed to the planting of the seedlings left, with nothing kept.
        uint8_t mPlantMode = cSpecTanboSoil::PLANT_GRID;
        uint16_t mForcedCount = 0;
    };
    // Seedlings a jump to planting gives.
    static constexpr uint16_t kJumpSeedlings = 500;
    // Starts a new rice year at a step (0-10): the soil reset, no steps and no seedlings; the
    // calendar (unless kept) one hour after sunrise of the step's season day, in the next year
    // when that moment has passed; the soil, crop and racks as the steps before it leave them;
    // then the step (the first two together). Another type is logged and changes nothing.
    void setSoilwork(const SOILWORK_REQUEST_T& request);
    // The calendar day (season, day of the season) a jump to a step lands on.
    static void getSoilworkDate(uint8_t type, int8_t& season, int8_t& day);

    // --- the save block (cSpecTanboBackup.cpp) ---

    // Copies the paddy into the block: counters, experience, one record per live step, the
    // soil, damage states, water, manure (the supplements whose items still exist), base crop
    // and result (an unmeasured ripening difference as kNotMeasured).
    void capture(cBackupSpecTanbo& block) const;
    // Takes the block back: the deadlines (and with them the result) set first, the steps
    // rebuilt from their records (records of no step type skipped), then the soil, states,
    // water, manure, base crop and result; counts that index or bound a table are limited to
    // it, the hill counters recounted and the water wheel's start taken back last.
    void apply(const cBackupSpecTanbo& block);

    // --- experience, seedlings and the harvest (cSpecTanboHarvest.cpp) ---

    static constexpr float kSoilworkXpMax = 9999.0f;
    // The soilwork skills an experience category teaches: their step, and their tool
    // (0: any tool).
    struct XP_CATEGORY_T {
        uint8_t mStep;
        uint8_t mTool;
    };
    static const XP_CATEGORY_T kXpCategories[kXpCount];
    // The fewest seedlings the heroine carries, whatever her skills say.
    static constexpr uint8_t kMinSeedlingLoad = 8;

    // Experience of a category (0-9): the amount is raised by the heroine's
    // "SoilworkXpPlus" boost in percent, scaled on the easy difficulty by
    // "Diffic_Easy_XpRate" (0 when the row is missing), and the total kept within
    // 0..kSoilworkXpMax. Every soilwork skill of the category's step and tool not yet learned
    // whose required experience the total reaches is learned.
    void addSoilworkXp(uint8_t category, float amount);
    // Units of the seedling item "Nae" in the inventory (the granary is not counted).
    uint32_t countSeedlings() const;
    // The seedlings the heroine carries: the soilwork skill value "Yoha_Ammo1", at least
    // kMinSeedlingLoad and at most 255.
    uint8_t getSeedlingLoad() const;
    // The paddy size for a number of reached travel points (kCountNow: counted from the
    // travels now): the base count plus 5 for every full 10 points above 20, the extra
    // capped by the story, at most 50.
    uint16_t getTanboCount(uint16_t travelPoints) const;
    // The grain of the growing crop: hills x paddy count x yield / 100000, lowered by the
    // skipped harvest and threshing, at least the story's minimum, at most 999.
    uint32_t calcHarvestRice() const;
    // Commits the year: the quality achievements of the gains, the base crop takes the
    // growing crop and sets the heroine's parameters, the rice level and its nutrient need
    // follow, and the growing crop starts over.
    void applyHarvest();
    // A non-zero count also sets "201_InasakuComplete", unless "FreePlay" is set.
    void setHarvestCount(uint16_t count);
    // One hulling stroke of the step's tool (9-11): the stroke list
    // "Work_Momisuri_SeimaiBuai_" + tool name holds the strokes from each grade k to k + 1;
    // one stroke adds 1 / strokes of the present grade, raised towards a first-grade stroke
    // by the tool's power skill, to the polish (at most 11), and gives the tool's experience
    // (s / 11 x 1000). Another tool, a missing list or a list without a positive element k and
    // element 0 is logged and changes nothing.
    void addSeimaiBuai(cSoilworkMomisuri& step);

    // --- the stage's calls ---

    // Entering the home region prepares the paddy once. The preparation's own work comes
    // with the paddy's stage presentation; until then it marks the paddy prepared.
    bool isPrepared() const { return mbPrepared; }
    void prepare() { mbPrepared = true; }
    // Runs on every area entry. The paddy's per-area work comes with its stage presentation;
    // until then this counts the entries.
    void enterArea() { ++mAreaEntries; }
    uint32_t getAreaEntryCount() const { return mAreaEntries; }
    // The in-game process's draw step asks the paddy for its draw entries every frame it
    // draws. The entries come with the paddy's renderer; until then this counts the calls.
    void draw() { ++mDrawCalls; }
    uint32_t getDrawCount() const { return mDrawCalls; }

    // --- assistance and nutrients ---

    // Bit 1: nutrients held fixed; bits 0 and 2 soften damage states. The assist switch gives
    // bits 1 and 2, the soil's fixed-nutrient flag bit 1; outside free play the first rice
    // year gives 0-2 and the second bit 2.
    uint8_t getAssistFlags() const;
    // "Soil_Nutorient_Capacity" times the nutrient need.
    float getNutorientCapacity() const;

    // --- rice levels ---

    // The fractional rice level of a crop over the level table: 0 below the first row's
    // quality, n - 1 above every row, else the row below plus the fraction of the way to the
    // next. The nutrient factor of that level goes to outNutorient unless it is null. A
    // negative or NaN mean quality counts as 0; an empty table gives 0 and factor 0.
    static float calcIneLevel(const cSpecTanboIne& crop, float* outNutorient);
    // The rice level of the base crop.
    float calcIneLevel() const { return calcIneLevel(*StatusIne, nullptr); }
    // The displayed rice level 1..99 of a crop: the mean quality's hundreds, plus 1, at most
    // 99; a negative or NaN mean gives 1.
    static uint8_t getIneLevelNumber(const cSpecTanboIne& crop);
    // The nutrient need and the mean quality (in tenths of the table's column) of a level
    // given in tenths, interpolated over the level table; 0 without a table.
    static float getLevelNutorient(uint32_t levelTenths);
    static float getLevelParameter(uint16_t levelTenths);

    // --- the parts ---

    cSpecTanboSoil* getSoil() const { return mpSoil.get(); }
    // The paddy's lock: readers on job threads that need the hill list and its counters as one
    // (the field renderer) take it while the paddy's scripts may add hills.
    std::recursive_mutex& getMutex() const { return mMutex; }
    cSpecTanboWater* getWater() const { return mpWater.get(); }
    cSpecTanboManure* getManure() const { return mpManure.get(); }
    cSpecTanboResult* getResult() const { return Result.get(); }
    // The table of a kind (iSoilworkParameter::KIND_*).
    iSoilworkParameter* getParameter(uint8_t kind) const {
        return kind < iSoilworkParameter::KIND_COUNT ? mpParameters[kind].get() : nullptr;
    }
    cSwPrmVarious& getVarious() const;
    cSwPrmGrow& getGrow() const;
    cSwPrmGrowBuff& getGrowBuff() const;
    cSwPrmLive& getLive() const;
    cSwPrmState& getState() const;

    float mIneLevel = 0.0f;
    float mNeedNutorient = 0.0f;
    uint16_t mHarvestCount = 0;
    uint16_t mTanboCountBase = 1;
    uint16_t mNaeSourceCount = 50;
    float mSuishaBeginTime = 0.0f;
    float SoilworkXp[kXpCount] = {};
    uint8_t mCurrentSoilwork = 0;
    uint8_t mPrevSoilwork = 0;
    // The base crop: the rice harvested last.
    std::unique_ptr<cSpecTanboIne> StatusIne;
    // While on, the steps post no deadline warnings and no completion notices.
    bool mbNoticeMute = false;
    // Enters the assist flags and stops the phase-driven nutrient use; a debug switch kept in
    // the configuration.
    bool mbAssist = false;

private:
    bool mbPrepared = false;
    uint32_t mAreaEntries = 0;
    uint32_t mDrawCalls = 0;

    // The level table's column at a level in tenths: the row below and the row above,
    // both within the table, weighted by the tenths.
    static float interpolateLevel(uint32_t levelTenths, float (*column)(const LEVEL_T&));
    static void setupLiveCodes();

    std::unique_ptr<cSpecTanboSoil> mpSoil;
    std::unique_ptr<cSpecTanboWater> mpWater;
    std::unique_ptr<cSpecTanboManure> mpManure;
    std::unique_ptr<cSpecTanboResult> Result;
    std::unique_ptr<iSoilworkParameter> mpParameters[iSoilworkParameter::KIND_COUNT];

    // Guards the step list and the queue: scripts on job threads look steps up and queue
    // types while the main thread runs the list.
    mutable std::recursive_mutex mMutex;
    std::vector<std::unique_ptr<iSoilwork>> Soilworks;
    std::vector<uint8_t> mPendingSoilworks;
    // The steps one update walks (main thread only).
    std::vector<iSoilwork*> mWalk;

    static std::vector<LEVEL_T> sLevelTable;
    static std::vector<uint32_t> sLiveCodes;
    static std::vector<uint32_t> sStateCodes;
    static float sDeadlines[kDeadlineCount];
};
