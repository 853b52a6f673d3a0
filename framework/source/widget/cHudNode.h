#pragma once
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"

namespace Vx {

// A point that moves by itself, for widgets to follow: its eased position drives the
// translation of a frame that widgets take as their external transform. Its owner ticks it
// and counts its lifetime down.
class cHudNode {
public:
    static constexpr float kUnlimited = -1.0f;

    cHudNode() = default;
    virtual ~cHudNode() = default;
    cHudNode(const cHudNode&) = delete;
    cHudNode& operator=(const cHudNode&) = delete;

    // Advances the position by dt and moves the frame's translation to it.
    void tick(float dt) {
        mPosition.update(dt);
        const Vec3& p = mPosition.mCurrent;
        mMatrix.r3 = Vec4(p.x, p.y, p.z, 1.0f);
    }

    cEasing<Vec3> mPosition;
    Matrix mMatrix;
    // Frames left; kUnlimited (any negative value) never runs out.
    float mLifeTime = kUnlimited;
};

}  // namespace Vx
