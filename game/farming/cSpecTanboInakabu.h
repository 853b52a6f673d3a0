#pragma once
#include "math/Matrix.h"

// A planted rice hill: one clump of seedlings with its place in the field (x and z within
// -500..500, y up) and the mark the harvest leaves on it. The soil keeps the hills.
class cSpecTanboInakabu {
public:
    static constexpr float kFieldHalf = 500.0f;

    // Turned by a random angle and sized by a random scale in 0.8..1.2, standing at the
    // position with x and z brought into the field (a coordinate that is no number counts 0).
    cSpecTanboInakabu(float x, float y, float z);

    // A drawing matrix for the paddy renderer: turned about the vertical axis, scaled when the
    // scale is not 1, standing at (1000 x position[0], -4, 1000 x position[1]).
    static void makeMatrix(Vx::Matrix& out, const float (&position)[2], float angle, float scale);

    Vx::Matrix mMatrix;
    bool mbCut = false;
};
