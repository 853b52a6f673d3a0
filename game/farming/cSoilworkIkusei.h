#pragma once
#include "farming/iSoilwork.h"

// Growing: the crop grows through its phases while the heroine weeds and tends the water. Its work joins with
// the step's own rules; until then it runs the shared behaviour, and its evaluation records the work time.
class cSoilworkIkusei : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_IKUSEI; }
    void evaluate() override;
    uint8_t getDeadlineIndex() const override { return 2; }
};
