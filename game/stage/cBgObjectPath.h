#pragma once
#include <memory>

#include "stage/iBgObject.h"

// A strip mesh along a path of a stage (type 5). So far the kind and the base behaviour.
class cBgObjectPath : public iBgObject {
public:
    cBgObjectPath() { mKind = KIND_PATH; }
    ~cBgObjectPath() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectPath(*this));
    }
    uint8_t getType() const override { return KIND_PATH; }

protected:
    cBgObjectPath(const cBgObjectPath& other) = default;
};
