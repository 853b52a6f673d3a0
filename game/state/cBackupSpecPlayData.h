#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "state/iBackupData.h"

class cSpecPlayData;

// The save block "SpecPlayData": the values of cSpecPlayData that a save keeps, with the
// progress of the two side modes.
class cBackupSpecPlayData : public iBackupData {
public:
    static constexpr const char* kName = "SpecPlayData";

    void capture() override;
    void apply() override;
    void writeJson(std::string& text, uint8_t indent) override;
    void readJson(const picojson::object& root) override;

    // Copies between the block and a state part; capture and apply use the game state's.
    void captureFrom(const cSpecPlayData& spec);
    void applyTo(cSpecPlayData& spec) const;

    // The fields start as the state part's own defaults.
    cBackupSpecPlayData();

    uint8_t mBattleDiffic = {};
    uint8_t mSoilworkDiffic = {};
    uint32_t mPlayTimeSec = {};
    float mPlayTimeDelta = {};
    uint32_t mTrainingFlag = {};
    uint8_t mTrainingEnemyCount[3] = {};
    uint16_t mEnchantUnlockCount = {};
    uint16_t mKajiCount = {};
    uint16_t mHataoriCount = {};
    uint16_t mTradeCount = {};
    uint32_t mTradeMoney = {};
    uint8_t mPray = {};
    uint8_t mEngawaSeason = {};
    std::vector<uint32_t> mCollecting;
    uint8_t mAmagaeshi_Floor = {};
    uint16_t mAmagaeshi_ReachFloor = {};
    uint16_t mAmagaeshi_RewardFloor = {};
    uint8_t mAmagaeshi_Round = {};
    uint8_t mAmagaeshi_ReachRound = {};
    float mAmagaeshi_LastClearTimes[3] = {};
    uint8_t mHanasaka_ReachWave = {};
    uint8_t mHanasaka_RewardWave = {};
    uint32_t mHanasaka_HighScore = {};
};
