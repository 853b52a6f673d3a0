#pragma once
#include <cstdint>
#include <string>

#include "state/iBackupData.h"

class cSpecPlayData;

// The save block "SpecPlayData": the values of cSpecPlayData that a save keeps.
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
    uint32_t mTrainingFlag = {};
    uint16_t mEnchantUnlockCount = {};
    uint16_t mKajiCount = {};
    uint16_t mHataoriCount = {};
    uint16_t mTradeCount = {};
    uint32_t mTradeMoney = {};
    uint8_t mPray = {};
    uint8_t mEngawaSeason = {};
};
