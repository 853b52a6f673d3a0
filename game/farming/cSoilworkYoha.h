#pragma once
#include "farming/iSoilwork.h"

// Planting: the heroine plants the seedlings she carries as rice hills of the field. Its work joins with the
// step's own rules; until then it runs the shared behaviour, and its evaluation records the
// work time.
class cSoilworkYoha : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_YOHA; }
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 1; }
    uint8_t getSkipPenaltyIndex() const override { return 0; }
};
