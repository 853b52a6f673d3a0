#pragma once
#include "farming/iSoilwork.h"

// Seed selection: the heroine sorts the seed in a basin of mud or salt water at her spot. Its work joins with
// the step's own rules; until then it runs the shared behaviour, and its evaluation records the work time.
class cSoilworkSenbetsu : public iSoilworkPlayer {
public:
    using iSoilworkPlayer::iSoilworkPlayer;

    uint8_t getType() const override { return TYPE_SENBETSU; }
    void evaluate() override;
    float getWorkHours() const override { return 8.0f; }
    uint8_t getDeadlineIndex() const override { return 0; }
};
