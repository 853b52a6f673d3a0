/*
 * Turns a hit at a world position into a mark in the receiver's own -1..1 coordinates and queues
 * it. receiveAt projects the point by shape and passes it to receiveLocal, which can also be
 * called directly and so repeats the acceptance test. Marks gather under mHitMutex until takeHits
 * empties the queue.
 */
#include "particle/iEffectReceiver.h"

#include <cmath>
#include <mutex>

namespace {

constexpr float kPi = 3.14159265358979f;

}  // namespace

bool iEffectReceiver::receiveAt(EFFECT_HIT_T& hit, const Vx::Vec3& position, float margin) {
    if (hit.mForce == 0 && !acceptsHit(hit)) return false;
    const Vx::Matrix& m = mInverseWorld;
    const float x = position.x * m.r0.x + position.y * m.r1.x + position.z * m.r2.x + m.r3.x;
    const float y = position.x * m.r0.y + position.y * m.r1.y + position.z * m.r2.y + m.r3.y;
    const float z = position.x * m.r0.z + position.y * m.r1.z + position.z * m.r2.z + m.r3.z;
    const Vx::Vec2 extent = getSize();
    float u = 0.0f;
    float v = 0.0f;
    if (mShape == SHAPE_PLANE) {
        if (std::fabs(y) >= margin) return false;
        u = x / extent.x * 2.0f;
        v = z / extent.y * 2.0f;
    } else if (mShape == SHAPE_ROUND) {
        const float squared = x * x + y * y + z * z;
        if (std::sqrt(squared) > extent.x * 0.5f + margin) return false;
        if (squared < 1e-5f) return false;
        // A quarter turn is taken off and the result wrapped to 0..2 pi: a point on +z gives u =
        // -1, on -z 0 and on +x 0.5.
        float a = std::atan2(z, x) - kPi * 0.5f;
        if (a < 0.0f) a += 2.0f * kPi;
        if (a > 2.0f * kPi) a -= 2.0f * kPi;
        u = a / (2.0f * kPi) * 2.0f - 1.0f;
        v = std::fmin(y / extent.y * 2.0f, 1.0f);
    } else {
        return false;
    }
    // Changes the caller's hit even if receiveLocal then refuses it, so each receiver needs its
    // own copy. An unrotated world subtracts 0.
    hit.mAngle -= std::atan2(mWorld.r2.z, mWorld.r2.x) - kPi * 0.5f;
    return receiveLocal(hit, u, v);
}

bool iEffectReceiver::receiveLocal(EFFECT_HIT_T& hit, float u, float v) {
    if (hit.mForce == 0 && !acceptsHit(hit)) return false;
    // Written as "not within" so that a NaN coordinate (a degenerate extent) is refused too.
    if (!(std::fabs(u) <= 1.0f) || !(std::fabs(v) <= 1.0f)) return false;
    const float factor = getKindFactor(hit.mKind);
    if (factor < 1e-5f) return false;
    const Vx::Vec2 extent = getSize();
    RECEIVED_HIT_T received;
    received.mKind = hit.mKind;
    received.mU = u;
    received.mV = v;
    // Relative to half the diagonal: size 1 on a 6 by 8 receiver gives 0.2.
    received.mRadius = hit.mSize / std::sqrt(extent.x * extent.x + extent.y * extent.y) * 2.0f;
    received.mAngle = hit.mAngle;
    received.mStrength = hit.mStrength * factor;
    std::lock_guard lock(mHitMutex);
    mHits.push_back(received);
    return true;
}

std::vector<RECEIVED_HIT_T> iEffectReceiver::takeHits() {
    std::lock_guard lock(mHitMutex);
    std::vector<RECEIVED_HIT_T> hits;
    // Swapping keeps the lock short and leaves an empty list for the next hits.
    hits.swap(mHits);
    return hits;
}

size_t iEffectReceiver::getHitCount() const {
    std::lock_guard lock(mHitMutex);
    return mHits.size();
}
