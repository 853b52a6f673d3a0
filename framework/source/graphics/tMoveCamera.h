#pragma once
#include <cstdint>

#include "graphics/tCamera.h"

namespace Vx {

// A camera moved by scripts: in mode Move its position, target, twist and fov follow
// their easings; in mode Roll the eye orbits the eased target by an eased distance, yaw
// and pitch. Every easing runs at the time rate times the task's delta.
class tMoveCamera : public tCamera {
public:
    enum Mode : uint8_t { MODE_FIX = 0, MODE_MOVE = 1, MODE_ROLL = 2, MODE_PATH = 3, MODE_OTHER = 4 };
    // "Fix", "Move", "Roll", "Path", "Other"; "" for other values.
    static const char* getModeName(uint8_t mode);

    explicit tMoveCamera(uint8_t id);
    ~tMoveCamera() override = default;

    bool hasMoveMode() const override { return true; }
    // The camera's reset, then mode Move, rate 1, every easing stopped on the present pose.
    void reset() override;
    void updateMove(bool keepUpdating) override;
    // Switches the mode and seeds the easings it uses from the present pose.
    virtual void setMoveMode(uint8_t mode);
    // Whether an easing that the mode uses still runs.
    virtual bool isMoving() const;
    void updateRoll();

    uint8_t getMoveMode() const { return mMode; }

    float mTimeRate = 1.0f;
    cEasing<Vec3> mPositionEasing;  // in mode Roll an offset added to the orbit position
    cEasing<Vec3> mTargetEasing;
    cEasing<float> mTwistEasing;
    cEasing<float> mFovEasing;
    cEasing<float> mDistanceEasing;
    cEasing<float> mYawEasing;
    cEasing<float> mPitchEasing;

protected:
    float getStepDelta() { return mTimeRate * getFrameDelta(); }
    bool isTwistFovMoving() const { return mTwistEasing.isActive() || mFovEasing.isActive(); }

    uint8_t mMode = MODE_MOVE;
};

}  // namespace Vx
