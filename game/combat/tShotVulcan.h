#pragma once
#include "combat/iShot.h"

// A plain bullet.
class tShotVulcan : public iShot {
public:
    using iShot::iShot;
    uint8_t getType() const override { return cShotDataBasic::TYPE_VULCAN; }
};
