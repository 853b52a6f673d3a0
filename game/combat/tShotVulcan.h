#pragma once
#include "combat/iShot.h"

// A plain bullet: straight movement, its hit capsules sweeping the last update's path.
class tShotVulcan : public iShot {
public:
    using iShot::iShot;
    uint8_t getType() const override { return cShotDataBasic::TYPE_VULCAN; }
    void moveStep() override { move(0); }
    void updateSegments() override { followSegments(); }
};
