#pragma once
#include <memory>

#include "stage/iBgObject.h"

// A marker point of a stage (type 4). So far the kind and the base behaviour.
class cBgObjectPoint : public iBgObject {
public:
    cBgObjectPoint() { mKind = KIND_POINT; }
    ~cBgObjectPoint() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectPoint(*this));
    }
    uint8_t getType() const override { return KIND_POINT; }

protected:
    cBgObjectPoint(const cBgObjectPoint& other) = default;
};
