#pragma once
#include <cstdint>

#include "stage/iBgObject.h"

// A flat square stage object in its local x-z plane. So far what event planes read of it:
// which of its sides reach out without end ("mCollisionInf").
class cBgObjectPlane : public iBgObject {
public:
    // mCollisionInf bit 0: the sides follow the scroll-limit attributes; bits 1 to 4 name
    // sides one by one.
    static constexpr uint8_t COLLISION_INF_SCROLL_LIMITS = 0x01;

    using iBgObject::iBgObject;
    ~cBgObjectPlane() override = default;

    uint8_t mCollisionInf = 0;
};
