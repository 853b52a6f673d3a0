#pragma once
#include "farming/iSoilwork.h"

// Drying: the bundles dry on the racks until the scripts end the step or its deadline comes.
// The evaluation rates how dry the rice got and the field's water, empties the racks and opens
// the threshing.
class cSoilworkHasahoshi : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_HASAHOSHI; }
    void evaluate() override;
    uint8_t getDeadlineIndex() const override { return 2; }
};
