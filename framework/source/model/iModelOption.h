#pragma once
#include <cstdint>
#include <string_view>

#include <picojson.h>

#include "math/Matrix.h"
#include "math/cAttachment.h"

namespace Zarnik {
struct JOINT_INSTANCE_T;
}

namespace Vx {

class cModel;

// What a model option is attached to: a world matrix and joints by name.
class iModelOptionOwner {
public:
    virtual ~iModelOptionOwner() = default;
    virtual const Matrix* getMatrix() const = 0;
    virtual Zarnik::JOINT_INSTANCE_T* findJoint(std::string_view name) const = 0;
    virtual void* getLightGroup() const { return nullptr; }
};

// The option owner every model holds: its own matrix and joints.
class cModelOptionOwner : public iModelOptionOwner {
public:
    explicit cModelOptionOwner(cModel* model = nullptr) : mpModel(model) {}
    const Matrix* getMatrix() const override;
    Zarnik::JOINT_INSTANCE_T* findJoint(std::string_view name) const override;

    cModel* mpModel = nullptr;
};

// A behaviour a model file brings along in its option file. No option kind exists yet: the
// factory answers null for every element.
class iModelOption {
public:
    explicit iModelOption(iModelOptionOwner* owner) : mpOwner(owner) {}
    virtual ~iModelOption() = default;
    iModelOption(const iModelOption&) = delete;
    iModelOption& operator=(const iModelOption&) = delete;

    virtual uint8_t getType() const = 0;
    virtual iModelOption* clone(iModelOptionOwner* owner) const = 0;
    virtual bool isActive() const { return mbEnable != 0; }
    virtual void reset() {}
    virtual void update(float dt) { (void)dt; }
    virtual void setEnable(uint8_t enable) { mbEnable = enable; }
    virtual void readJson(const picojson::object& json) { (void)json; }

    // The factory: a new option for one element of the "Options" array, or null.
    static iModelOption* create(iModelOptionOwner* owner, const picojson::object& json,
                                uint8_t enableDefault);

    iModelOptionOwner* mpOwner = nullptr;
    uint8_t mbEnable = 1;
    // Where the option acts: the owner's matrix, optionally a joint, an offset and a turn.
    cAttachmentRot mAttachment;
};

}  // namespace Vx
