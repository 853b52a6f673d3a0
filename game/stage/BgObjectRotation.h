#pragma once
#include <cmath>

#include "math/Matrix.h"

// Row-vector rotations about one axis, in the order a stage object's transform composes them;
// the physics read-back inverts the same matrices.
namespace bgRotation {

inline Vx::Matrix rotationX(float a) {
    Vx::Matrix m;
    const float c = std::cos(a), s = std::sin(a);
    m.r1 = Vx::Vec4(0, c, s, 0);
    m.r2 = Vx::Vec4(0, -s, c, 0);
    return m;
}
inline Vx::Matrix rotationY(float a) {
    Vx::Matrix m;
    const float c = std::cos(a), s = std::sin(a);
    m.r0 = Vx::Vec4(c, 0, -s, 0);
    m.r2 = Vx::Vec4(s, 0, c, 0);
    return m;
}
inline Vx::Matrix rotationZ(float a) {
    Vx::Matrix m;
    const float c = std::cos(a), s = std::sin(a);
    m.r0 = Vx::Vec4(c, s, 0, 0);
    m.r1 = Vx::Vec4(-s, c, 0, 0);
    return m;
}

}  // namespace bgRotation
