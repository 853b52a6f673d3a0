#pragma once
#include "farming/iSoilwork.h"

// Harvest: the heroine cuts the rice hills and gathers them into bundles. Its work joins with the
// step's own rules; until then it runs the shared behaviour, and its evaluation records the
// work time.
class cSoilworkSyukaku : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_SYUKAKU; }
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 2; }
    uint8_t getSkipPenaltyIndex() const override { return 1; }
};
