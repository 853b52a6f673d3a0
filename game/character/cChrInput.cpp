#include "character/cChrInput.h"

#include <cmath>

#include "character/tCharacter.h"
#include "graphics/sCamera.h"

Vx::Vec2 cChrInput::directionToVector(uint32_t bits) {
    Vx::Vec2 v(static_cast<float>((bits & 1u) != 0) - static_cast<float>((bits & 2u) != 0),
               static_cast<float>((bits & 8u) != 0) - static_cast<float>((bits & 4u) != 0));
    const float lengthSq = v.x * v.x + v.y * v.y;
    if (lengthSq >= 1e-5f) {
        const float length = std::sqrt(lengthSq);
        v = Vx::Vec2(v.x / length, v.y / length);
    }
    return v;
}

Vx::Vec3 cChrInput::screenToWorld(const Vx::Vec2& v) {
    const Vx::sCamera* cameras = Vx::sCamera::get();
    const Vx::Matrix* transform = cameras ? cameras->getCurrentTransform() : nullptr;
    if (!transform) return {};
    Vx::Vec3 w = transform->getAxis(Vx::AxisX) * v.x + transform->getAxis(Vx::AxisY) * v.y;
    const float length = Vx::Vec3::length(w);
    if (length >= 1e-5f) w = w * (1.0f / length);
    return w;
}

bool cChrJointRoll::update() const {
    return mpOwner && mpOwner->mAction == mAction;
}
