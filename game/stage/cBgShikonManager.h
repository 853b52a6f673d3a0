#pragma once
#include <cstdint>

#include "math/Matrix.h"
#include "math/Vector.h"

// The shikon pickups of the village field. So far it keeps the field's frame and the pickup
// range it was made with and holds no pickups; the pickups come with their own behaviour.
class cBgShikonManager {
public:
    cBgShikonManager(const Vx::Matrix& field, const Vx::Vec2& range) : mField(field), mRange(range) {}

    void update(float dt) { (void)dt; }
    bool hasPickups() const { return false; }

    Vx::Matrix mField;
    Vx::Vec2 mRange;
};
