#pragma once
#include "combat/iShot.h"

// A bullet whose hit capsule trails behind its head: it grows from the muzzle to its
// collision length and then slides with the head.
class tShotBeam : public iShot {
public:
    using iShot::iShot;
    uint8_t getType() const override { return cShotDataBasic::TYPE_BEAM; }
    void moveStep() override { move(0); }
    void updateSegments() override;
    Vx::cRangeValue<Vx::Vec3> getBounds() const override { return getSegmentBox(); }

    float mBeamLength = 0.0f;
};
