#pragma once
#include "math/Matrix.h"
#include "math/Vector.h"
#include "math/cEasing.h"

// A rice bundle: a sheaf of cut rice that falls onto the field and is later hung on a drying
// rack. While one of its animations plays it is active and the soil steps it every frame.
class cSpecTanboInataba {
public:
    static constexpr float kDropHeight = 70.0f;
    static constexpr float kDropFrames = 60.0f;
    // Restored bundles lie within this depth of the field.
    static constexpr float kSettleHalf = 300.0f;

    // At a random place of the field, falling in.
    cSpecTanboInataba();

    // Falls from 70 units above its place while it grows from nothing, turned by a random
    // angle.
    void drop();
    // After loading: active, and lying within -300..300 in z.
    void settle();
    // Advances the animations by dt frames and rebuilds the matrix; active while any plays.
    void step(float dt);
    // The matrix from the present position, angle and scale.
    void makeMatrix();

    bool mbActive = false;
    Vx::Matrix mMatrix;
    Vx::cEasing<Vx::Vec3> mPosition;
    Vx::cEasing<float> mAngle;
    Vx::cEasing<float> mScale;
};
