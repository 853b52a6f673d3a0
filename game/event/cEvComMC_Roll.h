#pragma once
#include "event/cEvComMove.h"

// Moves the stage object around its base position on a circle or an oval in the x-y plane:
// angle 0 is straight above the base, growing toward +x.
class cEvComMC_Roll : public iEvComMoveController {
public:
    // Below this a turn's length would put no number into the position; such a roll stays.
    static constexpr float kMinTime = 1e-5f;

    cEvComMC_Roll() = default;
    ~cEvComMC_Roll() override = default;

    std::unique_ptr<iEvComMoveController> clone() const override {
        return std::unique_ptr<iEvComMoveController>(new cEvComMC_Roll(*this));
    }
    uint8_t getType() const override { return TYPE_ROLL; }
    void writeJson(std::string& out, uint8_t indent) const override;
    // The elapsed time starts at the begin angle's share of a turn.
    void readJson(const picojson::object& object) override;
    bool move(cEvComMove& component, iBgObject& object, float dt) override;

    // Frames per turn.
    float mTime = 180.0f;
    // Degrees.
    int16_t mBeginAngle = 0;
    float mRadius = 100.0f;
    Vx::Vec2 mOval{1.0f, 1.0f};
    float mElapsed = 0.0f;

protected:
    // The shape and speed; a copy starts at angle 0.
    cEvComMC_Roll(const cEvComMC_Roll& other)
        : iEvComMoveController(other), mTime(other.mTime), mRadius(other.mRadius), mOval(other.mOval) {}
};
