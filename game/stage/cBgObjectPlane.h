#pragma once
#include <cstdint>
#include <memory>

#include "stage/cBoWater.h"
#include "stage/iBgObject.h"

// A flat square stage object in its local x-z plane (type 1). So far what event planes read of
// it (which of its sides reach out without end, "mCollisionInf") and the water surface it may
// carry; its geometry and other keys come with the planes.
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
    // The water follows every change of the transform.
    void updateTransform() override;
    void readJson(const picojson::object& element, const std::vector<std::string>& models,
                  const std::string& file = {}) override;
    void writeJson(std::string& out, const std::vector<std::string>& models) override;

    uint8_t mCollisionInf = 0;
    cBoWater mWater{this};

protected:
    cBgObjectPlane(const cBgObjectPlane& other) : iBgObject(other), mCollisionInf(other.mCollisionInf) {
        mWater.copyFrom(other.mWater);
    }
};
