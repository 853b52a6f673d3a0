#pragma once
#include <cstdint>
#include <memory>

#include "stage/iBgObject.h"

// A flat square stage object in its local x-z plane (type 1). So far what event planes read of
// it: which of its sides reach out without end ("mCollisionInf"); its geometry and keys come with
// the planes.
class cBgObjectPlane : public iBgObject {
public:
    // mCollisionInf bit 0: the sides follow the scroll-limit attributes; bits 1 to 4 name
    // sides one by one.
    static constexpr uint8_t COLLISION_INF_SCROLL_LIMITS = 0x01;

    cBgObjectPlane() { mKind = KIND_PLANE; }
    explicit cBgObjectPlane(std::string name) : iBgObject(std::move(name)) { mKind = KIND_PLANE; }
    ~cBgObjectPlane() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectPlane(*this));
    }
    uint8_t getType() const override { return KIND_PLANE; }
    bool isPlanar() const override { return true; }

    uint8_t mCollisionInf = 0;

protected:
    cBgObjectPlane(const cBgObjectPlane& other) = default;
};
