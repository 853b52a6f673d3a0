#pragma once
#include "heroine/cloth/iRizavodiAct.h"

// Swings the heroine from the struck point like a pendulum; its finish launches her along
// her last movement, scaled by the finish parameter.
class cRizavodiActSwing : public iRizavodiAct {
public:
    static constexpr int16_t kActionNo = 122;
    static constexpr float kMaxAngularSpeed = 8.0f;
    static constexpr float kRestRadius = 350.0f;

    cRizavodiActSwing(cChrRizavodi& rizavodi, uint32_t hitId);

    uint8_t getKind() const override { return KIND_SWING; }
    int16_t getActionNo() const override { return kActionNo; }
    void updateMove() override;
    void finish(const Vx::Vec2& param) override;

    Vx::Vec3 mAxis;
    float mAngle = 0.0f;                // degrees
    float mAngularVelocity = 0.0f;      // degrees per frame
    float mAngularAcceleration = 0.1f;  // +-0.1
    float mRadius = 0.0f;
};
