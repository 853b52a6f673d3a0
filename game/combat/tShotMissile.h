#pragma once
#include "combat/iShot.h"

// A homing missile.
class tShotMissile : public iShot {
public:
    using iShot::iShot;
    uint8_t getType() const override { return cShotDataBasic::TYPE_MISSILE; }
};
