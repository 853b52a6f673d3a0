#pragma once
#include <cstdint>
#include <vector>

#include "math/Matrix.h"
#include "math/Vector.h"
#include "platform/RecursiveMutex.h"
#include "system/Task.h"

// A hit offered to the effect receivers (a splash, a footstep, a shot, a drop). Kinds 0-4
// are generic: 0 an impact point, 1 a wake whose angle matters, 2 a vertical splash, 3 and 4
// further kinds; any other value addresses one receiver type by its type id.
struct EFFECT_HIT_T {
    uint32_t mKind = 0;
    float mSize = 0.0f;  // radius of the mark, world units
    float mStrength = 0.0f;
    float mAngle = 0.0f;  // direction of travel, radians, world frame
    uint8_t mForce = 0;   // non-zero: the acceptance test is skipped
};

// A hit as a receiver keeps it until its next update, in its own coordinates.
struct RECEIVED_HIT_T {
    uint32_t mKind = 0;
    float mU = 0.0f;  // -1..1 across the receiver
    float mV = 0.0f;
    float mRadius = 0.0f;
    float mAngle = 0.0f;  // receiver frame
    float mStrength = 0.0f;
};

// A task that turns hits at world positions into marks of its own (water surfaces, the paddy
// soil). It registers with the game's effect manager (sEffect::addReceiver) and leaves the
// list at the first pruning after it has been killed.
class iEffectReceiver : public Vx::Task {
public:
    enum : uint8_t { SHAPE_PLANE = 0, SHAPE_ROUND = 1 };

    iEffectReceiver() = default;
    ~iEffectReceiver() override = default;

    // Slot 10: the hashString of the class name.
    virtual uint32_t getTypeId() const = 0;
    // Slot 11: the base test is the enabled byte.
    virtual bool acceptsHit(const EFFECT_HIT_T& hit) const {
        (void)hit;
        return mbEnabled != 0;
    }
    // Slot 12: how strongly a kind marks this receiver; 0 refuses it.
    virtual float getKindFactor(uint32_t kind) const { return kind <= 3 ? 1.0f : 0.0f; }
    // Slot 13: width along x and depth along z; for a round receiver diameter and height.
    virtual Vx::Vec2 getSize() const = 0;

    // The hit at a world position, within margin of the receiver; turns the hit's angle into
    // the receiver's frame. False when refused.
    bool receiveAt(EFFECT_HIT_T& hit, const Vx::Vec3& position, float margin);
    // Stores the hit at local coordinates (u, v), each within -1..1; any thread may call it.
    bool receiveLocal(EFFECT_HIT_T& hit, float u, float v);

    // The stored hits, taken out under the hit lock.
    std::vector<RECEIVED_HIT_T> takeHits();
    size_t getHitCount() const;

    uint8_t mbEnabled = 1;
    uint8_t mShape = SHAPE_PLANE;
    Vx::Matrix mWorld;
    Vx::Matrix mInverseWorld;

protected:
    std::vector<RECEIVED_HIT_T> mHits;
    mutable platform::RecursiveMutex mHitMutex;
};
