#pragma once
#include "farming/iSoilwork.h"

// Threshing: the heroine threshes the dried bundles at her spot. Its work joins with the
// step's own rules; until then it runs the shared behaviour, and its evaluation records the
// work time.
class cSoilworkDakkoku : public iSoilworkPlayer {
public:
    using iSoilworkPlayer::iSoilworkPlayer;

    uint8_t getType() const override { return TYPE_DAKKOKU; }
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 2; }
    uint8_t getSkipPenaltyIndex() const override { return 2; }
    // The save record carries the bundles left.
    void writeBackup(SOILWORK_RECORD_T& record) const override;
    void readBackup(const SOILWORK_RECORD_T& record) override;

    // Bundles still to thresh.
    uint16_t mIneCount = 1;
};
