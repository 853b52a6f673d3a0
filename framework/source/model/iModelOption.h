#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <picojson.h>

#include "math/Matrix.h"
#include "math/cAttachment.h"

namespace Zarnik {
struct JOINT_INSTANCE_T;
}

namespace Vx {

class cModel;
class cLightGroup;

// What a model option is attached to: a world matrix, joints by name and the light group
// that receives the options' point lights.
class iModelOptionOwner {
public:
    virtual ~iModelOptionOwner() = default;
    virtual const Matrix* getMatrix() const = 0;
    virtual Zarnik::JOINT_INSTANCE_T* findJoint(std::string_view name) const = 0;
    virtual cLightGroup* getLightGroup() const { return nullptr; }
};

// The option owner every model holds: its own matrix and joints, and the light group its
// light group index picks.
class cModelOptionOwner : public iModelOptionOwner {
public:
    explicit cModelOptionOwner(cModel* model = nullptr) : mpModel(model) {}
    const Matrix* getMatrix() const override;
    Zarnik::JOINT_INSTANCE_T* findJoint(std::string_view name) const override;
    // The light manager's group min(model's index, count - 1); null without groups.
    cLightGroup* getLightGroup() const override;

    cModel* mpModel = nullptr;
};

// A behaviour a model file brings along in its option file: a pulsing point light, an effect
// spawned at intervals, a sound played from a joint. The model makes its options on its
// first update, updates them after its joints every frame, and resets and deletes them with
// itself; stage objects keep clones bound to their own owner.
class iModelOption {
public:
    enum Type : uint8_t { TYPE_POINT_LIGHT = 0, TYPE_EFFECT = 1, TYPE_AUDIO = 2 };

    explicit iModelOption(iModelOptionOwner* owner) : mpOwner(owner) {}
    virtual ~iModelOption() = default;
    iModelOption(const iModelOption&) = delete;
    iModelOption& operator=(const iModelOption&) = delete;

    virtual uint8_t getType() const = 0;
    // A new option of the same kind bound to the new owner.
    virtual iModelOption* clone(iModelOptionOwner* owner) const = 0;
    virtual bool isActive() const { return mbEnable != 0; }
    // Releases what the option made and rearms it.
    virtual void reset() {}
    virtual void update(float dt) { (void)dt; }
    virtual void setEnable(uint8_t enable) { mbEnable = enable; }
    // The kind's own keys; a missing key keeps its value.
    virtual void readJson(const picojson::object& json) { (void)json; }
    // The kind's own keys as member lines at the depth. Every line ends with ",": the caller
    // writes the kind name and the attachment and closes the object.
    virtual void writeJson(std::string& out, uint8_t depth) const {
        (void)out;
        (void)depth;
    }

    // The factory: a new option for one element of the "Options" array, or null. "TypeName"
    // picks the kind, exactly as spelt; another name or none gives null without a word. A
    // member the option reads that holds an object or an array is logged with the file's name
    // and gives null, so one bad option never stops the others of its file.
    static iModelOption* create(iModelOptionOwner* owner, const picojson::object& json, uint8_t enableDefault,
                                const std::string& file = {});
    // The attachment keys: a joint the owner lacks leaves the option on the owner's matrix.
    // Then the kind's own keys.
    void readAttachment(const picojson::object& json);

    iModelOptionOwner* mpOwner = nullptr;
    uint8_t mbEnable = 1;
    // Where the option acts: the owner's matrix, optionally a joint, an offset and a turn.
    cAttachmentRot mAttachment;

protected:
    // What every kind's clone shares: enabled, and this attachment moved onto the copy's
    // owner's matrix. The joint stays the source owner's, so the source must outlive its
    // clones.
    void copyBaseTo(iModelOption& copy) const;

    // Whether the whole-frame count grew from before to after and the new count is a
    // multiple of the interval; never for interval 0. Counts are taken as unsigned
    // integers, and a time that is no number counts as 0.
    static bool reachesMultiple(float before, float after, uint32_t interval);
};

}  // namespace Vx
