#pragma once
#include "farming/iSoilwork.h"

// The waiting step: holds the paddy between two rice years and opens the next one at the turn
// of the year (once the rice year's story has begun).
class cSoilworkNone : public iSoilwork {
public:
    using iSoilwork::iSoilwork;

    uint8_t getType() const override { return TYPE_NONE; }
    // True on spring's first day or from winter's third day on, once "FreePlay" or
    // "103_Inasaku_Begin" is set.
    bool isFinished() override;
    // Opens the year: the season deadlines, the crop's yearly boost, tilling (when the story
    // allows it) and seed selection queued, and the opening notice.
    void evaluate() override;
};
