#pragma once
#include "farming/iSoilwork.h"

// The waiting step: holds the paddy between two rice years. Its turn-of-the-year test and
// its opening of the next year join it with the year's first work.
class cSoilworkNone : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_NONE; }
};
