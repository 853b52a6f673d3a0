#pragma once
#include "combat/iShot.h"

// A homing missile: it turns toward its target within its homing windows, then moves
// straight; its hit capsules follow it as a bullet's do.
class tShotMissile : public iShot {
public:
    using iShot::iShot;
    uint8_t getType() const override { return cShotDataBasic::TYPE_MISSILE; }
    void moveStep() override;
    void updateSegments() override { followSegments(); }

private:
    // Whether the missile turns this update toward a target off its axis by angle degrees.
    bool mayTurn(float angle) const;
};
