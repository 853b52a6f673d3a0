#pragma once
#include "heroine/cloth/iRizavodiAct.h"
#include "math/Matrix.h"
#include "math/cAttachment.h"
#include "math/cEasing.h"

// Turns the cloth stiffly around one of the heroine's joints; needs no hit. Scripts set the
// axis and ease the angle and the length; any owner action change ends it.
class cRizavodiActRoll : public iRizavodiAct {
public:
    cRizavodiActRoll(cChrRizavodi& rizavodi, const Vx::cAttachment& attachment);

    uint8_t getKind() const override { return KIND_ROLL; }
    int16_t getActionNo() const override { return -1; }
    void updateA() override;

    Vx::Matrix mFrame;
    Vx::cAttachment mAttachment;
    Vx::Vec3 mAxis{0.0f, 0.0f, 1.0f};
    Vx::cEasing<float> mAngle;  // degrees
    Vx::cEasing<float> mLength;
};
