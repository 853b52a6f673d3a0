#pragma once
#include <cstdint>
#include <vector>

// The tower side mode's progress.
class cPD_Amagaeshi {
public:
    virtual ~cPD_Amagaeshi() = default;
    // Reads the tower's files; once per game state.
    void setup() {}
};

// The wave side mode's progress.
class cPD_Hanasaka {
public:
    virtual ~cPD_Hanasaka() = default;
};

// Settings and counters of one play-through: difficulties, play time, shop counters,
// prayers, collected places and the two side modes.
class cSpecPlayData {
public:
    cSpecPlayData() = default;
    virtual ~cSpecPlayData() = default;
    cSpecPlayData(const cSpecPlayData&) = delete;
    cSpecPlayData& operator=(const cSpecPlayData&) = delete;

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
