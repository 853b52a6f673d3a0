#pragma once
#include <memory>

#include "stage/cBoWater.h"
#include "stage/iBgObject.h"

// A sphere of a stage (type 3). So far the kind, the base behaviour and the water surface it
// may carry.
class cBgObjectSphere : public iBgObject {
public:
    cBgObjectSphere() { mKind = KIND_SPHERE; }
    ~cBgObjectSphere() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectSphere(*this));
    }
    uint8_t getType() const override { return KIND_SPHERE; }
    void updateTransform() override;
    void readJson(const picojson::object& element, const std::vector<std::string>& models,
                  const std::string& file = {}) override;
    void writeJson(std::string& out, const std::vector<std::string>& models) override;

    cBoWater mWater{this};

protected:
    cBgObjectSphere(const cBgObjectSphere& other) : iBgObject(other) { mWater.copyFrom(other.mWater); }
};
