#pragma once
#include "farming/iSoilwork.h"

// Raising seedlings: the seed is sown thick or thin in the seedbed and grows into seedlings. Its work joins
// with the step's own rules; until then it runs the shared behaviour, and its evaluation records the work
// time.
class cSoilworkIkubyo : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_IKUBYO; }
    void evaluate() override;
    uint8_t getDeadlineIndex() const override { return 1; }
};
