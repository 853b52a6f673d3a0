#pragma once
#include "character/iChrEx.h"
#include "math/Vector.h"

// The hare that carries reload cannons to its boss: walks from where it appeared through a
// path point to its owner, and back.
class cChrExUsagi : public iChrEx {
public:
    // The move target's speed on the way back.
    static constexpr float kWalkBackSpeed = 16.0f;

    explicit cChrExUsagi(tCharacter& owner);
    ~cChrExUsagi() override;

    // Both points back to zero.
    void reset() override;
    // Walks through mWayPoint to the stop distance short of the point the forward distance
    // ahead of the owner (the character of mParentId), over the duration in frames. Answers
    // the path's length / 14.5 / duration (the animation's rate), or 1.0 without an owner.
    // A duration below 1e-5 counts as one frame. The path is measured from the first two
    // points of the move target's list, which is expected to be empty.
    float walkToOwner(float duration, float forward, float stop);
    // Back through mWayPoint to mSpawnPoint at kWalkBackSpeed, with no final turn.
    void walkBack();

    // Where the creature appeared and the path point it walks through; its boss fills both.
    Vx::Vec3 mSpawnPoint;
    Vx::Vec3 mWayPoint;
};
