/*
 * Keeps a sheaf's place, turn and size in three easings and builds its drawing matrix from their
 * current values. Construction picks a random place and then drops the sheaf; from there step has
 * to run every frame to advance the easings, rebuild the matrix and find out whether anything
 * still moves.
 */
#include "farming/cSpecTanboInataba.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "system/cRandomPool.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kFieldHalf = 500.0f;
constexpr uint8_t kCurveFall = Vx::iEasing::Bounce;
constexpr uint8_t kCurveGrow = Vx::iEasing::Elastic;

}  // namespace

cSpecTanboInataba::cSpecTanboInataba() {
    const float x = Vx::randomFloat(-kFieldHalf, kFieldHalf);
    const float z = Vx::randomFloat(-kFieldHalf, kFieldHalf);
    mPosition.setValue(Vx::Vec3{x, 0.0f, z});
    mAngle.setValue(0.0f);
    mScale.setValue(1.0f);
    drop();
}

void cSpecTanboInataba::drop() {
    mbActive = true;
    const Vx::Vec3 at = mPosition.mCurrent;
    mPosition.play(Vx::iEasing::Normal, kDropFrames, kCurveFall, 1.0f,
                   Vx::Vec3{at.x, at.y + kDropHeight, at.z}, at, true);
    mAngle.setValue(Vx::randomFloat(-kPi, kPi));
    mScale.play(Vx::iEasing::Normal, kDropFrames, kCurveGrow, 1.0f, 0.0f, 1.0f, true);
    makeMatrix();
}

void cSpecTanboInataba::settle() {
    mbActive = true;
    // std::clamp hands a NaN back unchanged, so it has to be caught first.
    const auto inDepth = [](float& z) {
        z = std::isnan(z) ? 0.0f : std::clamp(z, -kSettleHalf, kSettleHalf);
    };
    // The ends are limited too, or a fall still playing could carry z out of range again.
    inDepth(mPosition.mCurrent.z);
    inDepth(mPosition.mStart.z);
    inDepth(mPosition.mEnd.z);
}

void cSpecTanboInataba::step(float dt) {
    mPosition.update(dt);
    mAngle.update(dt);
    mScale.update(dt);
    makeMatrix();
    // Asked after the matrix is built, so the last pose of an ending animation still reaches it.
    mbActive = mPosition.isActive() || mAngle.isActive() || mScale.isActive();
}

void cSpecTanboInataba::makeMatrix() {
    mMatrix = Vx::Matrix::fromAxisAngle(Vx::Vec3{0.0f, 1.0f, 0.0f}, mAngle.mCurrent);
    if (std::fabs(mScale.mCurrent - 1.0f) >= 0.00001f) mMatrix.scale(mScale.mCurrent);
    const Vx::Vec3& at = mPosition.mCurrent;
    mMatrix.r3 = Vx::Vec4{at.x, at.y, at.z, 1.0f};
}
