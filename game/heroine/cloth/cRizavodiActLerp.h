#pragma once
#include "heroine/cloth/iRizavodiAct.h"
#include "math/cEasing.h"

// Pulls the heroine along the stretched cloth to the point it struck: 4 frames from the
// goal, up to 16 from 400 units or more, while the momentum she had dies away.
class cRizavodiActLerp : public iRizavodiAct {
public:
    static constexpr int16_t kActionNo = 121;

    cRizavodiActLerp(cChrRizavodi& rizavodi, uint32_t hitId);

    uint8_t getKind() const override { return KIND_LERP; }
    int16_t getActionNo() const override { return kActionNo; }
    void updateMove() override;
    // Whether the pull has not begun or still moves (scripts wait on it).
    bool isMoving() const { return !mbStarted || mProgress.isActive(); }

    Vx::cEasing<float> mProgress;
    Vx::Vec3 mStart;
    Vx::Vec3 mDriftOffset;
    Vx::Vec3 mDriftVelocity;
    Vx::Vec3 mDriftAcceleration;
    bool mbStarted = false;
};
