#pragma once
#include <memory>

#include "stage/iBgObject.h"

// A sphere of a stage (type 3). So far the kind and the base behaviour.
class cBgObjectSphere : public iBgObject {
public:
    cBgObjectSphere() { mKind = KIND_SPHERE; }
    ~cBgObjectSphere() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectSphere(*this));
    }
    uint8_t getType() const override { return KIND_SPHERE; }

protected:
    cBgObjectSphere(const cBgObjectSphere& other) = default;
};
