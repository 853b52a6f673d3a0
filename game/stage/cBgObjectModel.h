#pragma once
#include <memory>

#include "stage/iBgObject.h"

// A model instance of a stage (type 0). So far the kind and the base behaviour; its model,
// instance and keys come with the model objects.
class cBgObjectModel : public iBgObject {
public:
    cBgObjectModel() { mKind = KIND_MODEL; }
    ~cBgObjectModel() override = default;

    std::unique_ptr<iBgObject> clone() const override {
        return std::unique_ptr<iBgObject>(new cBgObjectModel(*this));
    }
    uint8_t getType() const override { return KIND_MODEL; }

protected:
    cBgObjectModel(const cBgObjectModel& other) = default;
};
