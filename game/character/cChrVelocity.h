#pragma once
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "math/Vector.h"
#include "math/cEasing.h"
#include "math/cRangeValue.h"

class tCharacter;

// One velocity component of a character: a speed and an acceleration in units per frame (and
// per frame per frame). The plain kind moves along the character's yaw; the movement step
// applies every component that is not idle and then advances its speed.
class cChrVelocity {
public:
    enum KIND : uint8_t { KIND_PLAIN = 0, KIND_GRAVITY = 1, KIND_ANGLE = 2, KIND_DIRECTION = 3 };
    // Speeds and accelerations below this count as zero.
    static constexpr float kEpsilon = 1e-5f;

    virtual ~cChrVelocity() = default;
    virtual uint8_t getKind() const { return KIND_PLAIN; }
    virtual void reset() {
        mSpeed = 0.0f;
        mAcceleration = 0.0f;
    }
    // The yaw the component moves along, degrees.
    virtual float getAngle(const tCharacter& character) const;
    // Adds this frame's step (before the frame delta) to the displacement.
    virtual void apply(Vx::Vec3& displacement, const tCharacter& character) const;
    // speed += acceleration x the character's delta; a speed that changes sign stops the
    // component (speed and acceleration 0), so a deceleration never turns into a reverse.
    virtual void update(const tCharacter& character);
    // update's arithmetic over a given delta, for callers that know the component's kind.
    void advance(float dt) {
        const int before = sign(mSpeed);
        mSpeed += mAcceleration * dt;
        if (before != 0 && before != sign(mSpeed)) {
            mSpeed = 0.0f;
            mAcceleration = 0.0f;
        }
    }

    void setSpeed(float speed) { mSpeed = speed; }
    void setAcceleration(float acceleration) { mAcceleration = acceleration; }
    // Both below the epsilon: the movement step neither applies nor updates it.
    bool isIdle() const { return std::fabs(mSpeed) < kEpsilon && std::fabs(mAcceleration) < kEpsilon; }

    float mSpeed = 0.0f;
    float mAcceleration = 0.0f;

protected:
    // +1, -1 or 0 within the epsilon.
    static int sign(float value) { return value >= kEpsilon ? 1 : (value <= -kEpsilon ? -1 : 0); }
};

// Vertical speed: jumps, falls and launches. It never stops by itself.
class cChrVelocityGravity : public cChrVelocity {
public:
    uint8_t getKind() const override { return KIND_GRAVITY; }
    void apply(Vx::Vec3& displacement, const tCharacter& character) const override {
        (void)character;
        displacement.y += mSpeed;
    }
    void update(const tCharacter& character) override;
    // Without the sign stop: a jump turns into a fall.
    void advance(float dt) { mSpeed += mAcceleration * dt; }
};

// A move along its own yaw, independent of the character's facing.
class cChrVelocityAngle : public cChrVelocity {
public:
    uint8_t getKind() const override { return KIND_ANGLE; }
    void reset() override {
        cChrVelocity::reset();
        mAngle = 0.0f;
    }
    float getAngle(const tCharacter& character) const override;
    void apply(Vx::Vec3& displacement, const tCharacter& character) const override;

    float mAngle = 0.0f;  // degrees
};

// A move along a direction of any length (scripted moves, jumps to a point, the pad).
class cChrVelocityDirection : public cChrVelocity {
public:
    uint8_t getKind() const override { return KIND_DIRECTION; }
    void reset() override {
        cChrVelocity::reset();
        mDirection = Vx::Vec3(1.0f, 0.0f, 0.0f);
    }
    // The yaw that faces the direction's horizontal part; nothing moves by it.
    float getAngle(const tCharacter& character) const override;
    void apply(Vx::Vec3& displacement, const tCharacter& character) const override {
        (void)character;
        displacement = displacement + mDirection * mSpeed;
    }

    // Covers the displacement's direction over the distance in the time: at constant speed,
    // or decelerating to a stop after that time. A distance below the epsilon gives the x axis;
    // a time below the epsilon gives speed 0 with a warning.
    void setupMove(const Vx::Vec3& displacement, float distance, float time, bool decelerate);
    // sin(angle) x the camera's X axis + cos(angle) x its Y axis: 0 is screen-up, 90 screen-right.
    void setupScreenAngle(const tCharacter& character, float angle);
    // The pad's direction in the world, or zero without a direction bit.
    void setupPadDirection(const tCharacter& character, uint32_t directionBits);

    Vx::Vec3 mDirection{1.0f, 0.0f, 0.0f};
};

// The points a character walks to, one after another, turning toward each; after the last it
// may request an action and turn to a final yaw. Index 255 is idle.
class cChrMoveTarget {
public:
    static constexpr uint8_t kInactive = 255;

    void reset();
    // Appends; the first point of an idle target becomes current.
    void addPoint(const Vx::Vec3& point);
    // Makes the point at the index current; kInactive leaves the target idle.
    void setIndex(uint8_t index);
    const std::vector<Vx::Vec3>& getPoints() const { return mPoints; }
    uint8_t getIndex() const { return mIndex; }
    // The point walked toward now; null while idle or once past the last point.
    const Vx::Vec3* getCurrentPoint() const { return mbHasCurrentPoint ? &mCurrentPoint : nullptr; }
    void update(tCharacter& character);
    // The speed of the move: the own speed when set, else the database's by index; times the
    // multiplier.
    float getSpeed(const tCharacter& character) const;
    void applySpeed(tCharacter& character) const;
    // Lands the step exactly on the current point when the point lies within it.
    void clampStep(Vx::Vec3& displacement, const tCharacter& character) const;
    bool isActive() const { return mIndex != kInactive; }
    // After the last point: the end action and name, the final turn; then idle. The frame
    // step calls it once the target has no current point left.
    void finish(tCharacter& character);

private:
    // Copies the current point out of the list, so that the frame step reads it beside the
    // rest of the target instead of following the list's pointer, and notes whether there is
    // one. Every write of mPoints or mIndex goes through here.
    void refreshCurrentPoint() {
        mbHasCurrentPoint = mIndex != kInactive && mIndex < mPoints.size();
        if (mbHasCurrentPoint) mCurrentPoint = mPoints[mIndex];
    }

    // What the frame step reads comes first, up to and including mTurnLimit; the character
    // keeps those bytes among its movement step's lines.
    Vx::Vec3 mCurrentPoint;  // mPoints[mIndex] while mbHasCurrentPoint
    uint8_t mIndex = kInactive;
    bool mbHasCurrentPoint = false;  // active and mIndex within mPoints

public:
    uint8_t mSpeedIndex = 1;
    bool mbSteeringOff = false;
    Vx::Vec2 mPrevDirection;
    float mSpeed = 0.0f;
    float mSpeedRate = 1.0f;
    float mTurnBlend = 0.2f;
    float mTurnLimit = -1.0f;

private:
    // Read only when the walk passes a point.
    std::vector<Vx::Vec3> mPoints;

public:
    int16_t mEndAction = -1;
    uint32_t mTag = 0;
    float mFinalYaw = 0.0f;  // NaN: no final turn
    float mFinalTurnTime = 1.0f;
    uint32_t mEndName = 0;
};

// A spline that carries a character through its points (Catmull-Rom; the first point only
// steers). Made on demand by a script command; empties itself when the end is reached.
class cChrMoveCurve {
public:
    static constexpr float kDefaultRate = 1.0f / 60.0f;

    struct POINT_T {
        Vx::Vec3 mPosition;
        float mSpeed = 1.0f;
        bool mbOnPlane = false;
    };

    cChrMoveCurve() { reset(); }
    void reset();
    // Appends; a lone first point is stored twice so the curve starts on it.
    void addPoint(const POINT_T& point);
    void pushPoint(const POINT_T& point) { mPoints.push_back(point); }
    size_t getPointCount() const { return mPoints.size(); }
    void update(tCharacter& character);
    // Eases the position onto the play plane while the segment's points ask for it.
    void blendToPlane(const tCharacter& character, Vx::Vec3& position, int32_t segment);

    std::vector<POINT_T> mPoints;
    // Progress per frame at speed factor 1.
    Vx::cEasing<float> mRate;
    float mSpeed = 1.0f;
    float mProgress = 0.0f;
    bool mbPlaneReached = false;
};

// A box a character may not leave, by six optional bounds (NaN open): 0 upper Y, 1 lower Y,
// 2 lower X, 3 upper X, 4 upper Z, 5 lower Z.
class cChrLimitRegion {
public:
    enum : uint8_t { UPPER_Y = 0, LOWER_Y = 1, LOWER_X = 2, UPPER_X = 3, UPPER_Z = 4, LOWER_Z = 5, kBoundCount = 6 };

    cChrLimitRegion() {
        for (float& bound : mBounds) bound = std::numeric_limits<float>::quiet_NaN();
    }
    // A box with every side open.
    static Vx::cRangeValue<Vx::Vec3> openBox();
    // Narrows the box by the region's set bounds: an open side takes the bound, a set one the
    // tighter of the two.
    static void mergeInto(const cChrLimitRegion& region, Vx::cRangeValue<Vx::Vec3>& box);

    float mBounds[kBoundCount];
};
