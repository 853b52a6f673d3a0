#pragma once
#include "farming/iSoilwork.h"

// Hulling and polishing: the threshed grain is hulled and polished at her spot. Its work joins with the
// step's own rules; until then it runs the shared behaviour, and its evaluation records the
// work time.
class cSoilworkMomisuri : public iSoilworkPlayer {
public:
    using iSoilworkPlayer::iSoilworkPlayer;

    uint8_t getType() const override { return TYPE_MOMISURI; }
    void evaluate() override;
    uint8_t getDeadlineIndex() const override { return 2; }
};
