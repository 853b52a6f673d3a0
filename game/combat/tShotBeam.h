#pragma once
#include "combat/iShot.h"

// A bullet whose hit capsule trails behind its head.
class tShotBeam : public iShot {
public:
    using iShot::iShot;
    uint8_t getType() const override { return cShotDataBasic::TYPE_BEAM; }

    float mBeamLength = 0.0f;
};
