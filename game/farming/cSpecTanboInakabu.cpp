#include "farming/cSpecTanboInakabu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "system/cRandomPool.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

float intoField(float v) {
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, -cSpecTanboInakabu::kFieldHalf, cSpecTanboInakabu::kFieldHalf);
}

// Turned about the vertical axis, then scaled; the translation is left to the caller.
Vx::Matrix turnedAndScaled(float angle, float scale) {
    Vx::Matrix m = Vx::Matrix::fromAxisAngle(Vx::Vec3{0.0f, 1.0f, 0.0f}, angle);
    // Compared with the bounds as floats, so 1.00001 and 0.99999 count as 1.
    if (scale < 1.0f - 0.00001f || scale > 1.0f + 0.00001f) m.scale(scale);
    return m;
}

}  // namespace

cSpecTanboInakabu::cSpecTanboInakabu(float x, float y, float z) {
    const float angle = Vx::randomFloat(-kPi, kPi);
    const float scale = Vx::randomFloat(0.8f, 1.2f);
    mMatrix = Vx::Matrix::fromAxisAngle(Vx::Vec3{0.0f, 1.0f, 0.0f}, angle);
    mMatrix.scale(scale);
    mMatrix.r3 = Vx::Vec4{intoField(x), y, intoField(z), 1.0f};
}

void cSpecTanboInakabu::makeMatrix(Vx::Matrix& out, const float (&position)[2], float angle, float scale) {
    out = turnedAndScaled(angle, scale);
    out.r3 = Vx::Vec4{1000.0f * position[0], -4.0f, 1000.0f * position[1], 1.0f};
}
