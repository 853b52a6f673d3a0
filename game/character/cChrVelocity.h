#pragma once
#include <cstdint>
#include <map>

#include "math/Vector.h"

// The velocities of a character's movement step; the step comes with the movement code.
class cChrVelocity {
public:
    virtual ~cChrVelocity() = default;
    virtual void reset() { mVelocity = Vx::Vec3(); }
    Vx::Vec3 mVelocity;
};

// A velocity pulled down by gravity.
class cChrVelocityGravity : public cChrVelocity {
public:
    float mGravity = 0.0f;
};

// A velocity of turning.
class cChrVelocityAngle : public cChrVelocity {
public:
    float mAngle = 0.0f;
};

// A speed along a direction.
class cChrVelocityDirection : public cChrVelocity {
public:
    float mSpeed = 0.0f;
};

// Where a character walks to.
class cChrMoveTarget {
public:
    void reset() {
        mbActive = 0;
        mTarget = Vx::Vec3();
    }
    uint8_t mbActive = 0;
    Vx::Vec3 mTarget;
};

// A curve a character moves along; made by a script command.
class cChrMoveCurve {
public:
    void reset() {
        mTime = 0.0f;
        for (float& rate : mRates) rate = 1.0f / 60.0f;
        mPoints.clear();
    }
    float mTime = 0.0f;
    float mRates[3] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f};
    std::map<uint32_t, Vx::Vec3> mPoints;
};

// A box a character may not leave.
class cChrLimitRegion {
public:
    Vx::Vec3 mMin;
    Vx::Vec3 mMax;
};
