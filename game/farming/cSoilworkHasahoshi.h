#pragma once
#include "farming/iSoilwork.h"

// Drying: the bundles dry on the racks. Its work joins with the
// step's own rules; until then it runs the shared behaviour, and its evaluation records the
// work time.
class cSoilworkHasahoshi : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_HASAHOSHI; }
    void evaluate() override;
    uint8_t getDeadlineIndex() const override { return 2; }
};
