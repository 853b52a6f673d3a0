#pragma once
#include "farming/iSoilwork.h"

// Hanging: the bundles go onto the drying racks. Its work joins with the
// step's own rules; until then it runs the shared behaviour, and its evaluation records the
// work time.
class cSoilworkHasagake : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_HASAGAKE; }
    void evaluate() override;
    uint8_t getDeadlineIndex() const override { return 2; }
};
