#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "character/cChrDatabase.h"

class iDatabase;
class iBgObject;
class cResourceCsvRandomReward;

// A random-reward table among the loaded resources ("Param/Game/.../Reward%03d.csvrw"), or null.
const cResourceCsvRandomReward* findRandomRewardTable(const std::string& path);

// The tower side mode's progress: floors within rounds, rewards drawn for a floor, and the
// tables read from the tower's data files.
class cPD_Amagaeshi {
public:
    static constexpr uint8_t kNoFloor = 255;
    static constexpr size_t kFloorCount = 100;

    struct REWARD_T {
        const iDatabase* mpDatabase = nullptr;
        uint8_t mCount = 0;
    };

    virtual ~cPD_Amagaeshi() = default;

    static constexpr const char* kDataPath = "Param/Game/Amagaeshi/Data.json";
    static constexpr const char* kFloorEnemyPath = "Param/Game/Amagaeshi/FloorEnemy.json";

    // Reads the tower's two files into NeedTravel and FloorEnemy; once per game state, on
    // the file manager's finalize thread. A file of the wrong shape is logged and leaves its
    // table empty.
    void setup();
    void setFloor(uint8_t floor);
    // The stage and entrance a move ("Next", "Prev", "Teleport") leads to; sets the floor.
    void moveFloor(const std::string& move, const std::string& entrance, std::string& stageOut,
                   std::string& entranceOut);
    // The resource name hash of a floor (-1: the current one), shared by five floors.
    uint32_t makeFloorName(int16_t floor) const;
    // Draws the rewards of the current floor into the pending list; false when nothing was
    // drawn or the table is missing.
    bool selectionReward();
    // Hands the pending rewards to the inventory and empties the list.
    void giveSelectedRewards();
    // Hides the battle objects of the current stage that belong to other floors and shows
    // the "Field" objects of this floor's variant, hiding the others.
    void updateStageObjects();
    // The same step, naming what it picked: the current floor's battle area, the stage object
    // named "Battle_%03d" with the floor (the last of its variants); null when there is no
    // current stage or it has none.
    const iBgObject* selectBattleArea();
    // The stage code's step for a stage being loaded (entering) or left. Only tower battle
    // stages count (kind "Omake_Amagaeshi", "Battle" in the name): entering one reads the
    // current floor's enemies unless they are loaded; leaving one releases the previous
    // floor's.
    void loadFloor(const std::string& stageName, const std::string& stageKind, bool entering);
    // Leaving the tower: every loaded floor's characters are released and the list empties.
    void freeAllFloors();

    uint8_t mAmagaeshi_Floor = 0;
    uint8_t mPrevFloor = kNoFloor;
    uint16_t mAmagaeshi_ReachFloor = 0;
    uint16_t mAmagaeshi_RewardFloor = 0;
    uint8_t mAmagaeshi_Round = 0;
    uint8_t mAmagaeshi_ReachRound = 0;
    float mAmagaeshi_LastClearTimes[3] = {};
    std::vector<REWARD_T> mRewards;          // drawn and not yet handed out
    std::map<uint8_t, int16_t> mNeedTravel;  // floor -> travel points it needs
    std::array<std::vector<RELATED_CHARACTER_T>, kFloorCount> mFloorEnemy;
    std::vector<uint8_t> mLoadedFloors;  // floors whose enemies are read and not released
};

// The wave side mode's progress.
class cPD_Hanasaka {
public:
    virtual ~cPD_Hanasaka() = default;

    // Gives the rewards of every fifth wave above from up to reached + 1; true when
    // anything was given.
    bool giveRewards(uint8_t from, uint8_t reached);

    uint8_t mHanasaka_ReachWave = 0;
    uint8_t mHanasaka_RewardWave = 0;
    uint32_t mHanasaka_HighScore = 0;
    uint8_t mRewarded = 0;
};

// Settings and counters of one play-through: difficulties, play time, shop counters,
// prayers, collected places and the two side modes.
class cSpecPlayData {
public:
    cSpecPlayData() = default;
    virtual ~cSpecPlayData() = default;
    cSpecPlayData(const cSpecPlayData&) = delete;
    cSpecPlayData& operator=(const cSpecPlayData&) = delete;

    // Appends a collected place once and offers "Stat_Collecting" the number of places.
    void addCollecting(uint32_t id);

    uint8_t mBattleDiffic = 1;
    uint8_t mSoilworkDiffic = 1;
    uint32_t mPlayTimeSec = 0;
    float mPlayTimeDelta = 0.0f;  // below one second, in base frames
    uint32_t mTrainingFlag = 2;
    uint8_t mTrainingEnemyCount[3] = {1, 0, 0};
    uint16_t mEnchantUnlockCount = 0;
    uint16_t mKajiCount = 0;
    uint16_t mHataoriCount = 0;
    uint16_t mTradeCount = 0;
    uint32_t mTradeMoney = 0;
    uint8_t mPray = 0;  // bit k: a prayer of kind k was made
    uint8_t mEngawaSeason = 0;
    std::vector<uint32_t> mCollecting;
    cPD_Amagaeshi mAmagaeshi;
    cPD_Hanasaka mHanasaka;
};
