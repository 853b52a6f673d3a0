/*
 * Builds model options from JSON and gives them what they share: an attachment and a
 * frame-interval test. A table maps each type name to the keys to check and the function that
 * makes the option. Creation checks those keys before making anything, then reads the attachment
 * and lastly the kind's own values. The owner class answers an option's questions about matrix,
 * joints and lights from its model, with null when it has no model.
 */
#include "model/iModelOption.h"

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

#include "audio/cModelOptionAudio.h"
#include "device/Model.h"
#include "graphics/sLight.h"
#include "model/cModel.h"
#include "model/cModelOptionEffect.h"
#include "model/cModelOptionLight.h"
#include "system/JsonGetters.h"
#include "system/JsonShape.h"

namespace Vx {

// readAttachment() views a joint's world matrix as a Matrix through a pointer cast, so a different
// size or a stricter alignment must stop the build.
static_assert(sizeof(Matrix) == sizeof(Zarnik::MATRIX44_T));
static_assert(std::is_standard_layout_v<Matrix> && alignof(Matrix) <= alignof(Zarnik::MATRIX44_T));

namespace {

constexpr const char* kWho = "iModelOption::create";
constexpr const char* kAttachmentKeys[] = {"AttachmentTransform", "AttachmentOfs", "AttachmentRot"};

// Every present member of the list must be a scalar the getters read; each one that is not
// is logged.
bool allScalars(const picojson::object& json, std::span<const char* const> keys, const std::string& file) {
    bool ok = true;
    for (const char* key : keys) {
        // An absent key passes. The loop goes on after a failure so that the remaining keys are
        // still checked.
        if (jsonFind(json, key) && !jsonShape::isValue(json, key, kWho, file)) ok = false;
    }
    return ok;
}

// A constructor has no address, so this wrapper gives the table a plain function pointer for each
// kind.
template <class T>
iModelOption* make(iModelOptionOwner* owner) {
    return new T(owner);
}

struct KIND_T {
    const char* mName;
    std::span<const char* const> mKeys;
    iModelOption* (*mMake)(iModelOptionOwner*);
};

// In the order the names are compared.
const KIND_T kKinds[] = {
    {"PointLight", cModelOptionLight::kJsonKeys, &make<cModelOptionLight>},
    {"Effect", cModelOptionEffect::kJsonKeys, &make<cModelOptionEffect>},
    {"Audio", cModelOptionAudio::kJsonKeys, &make<cModelOptionAudio>},
};

// The whole frames of a time; 0 for a time below 1 or no number, the largest count for one
// past it.
uint64_t wholeFrames(float t) {
    // Written as a negated test so that NaN, which fails every comparison, also gives 0.
    if (!(t > 0.0f)) return 0;
    // The limit is 2^64; converting a float that large to uint64_t would be undefined.
    if (t >= 18446744073709551616.0f) return UINT64_MAX;
    return static_cast<uint64_t>(t);
}

}  // namespace

const Matrix* cModelOptionOwner::getMatrix() const {
    return mpModel ? &mpModel->getMatrix() : nullptr;
}

Zarnik::JOINT_INSTANCE_T* cModelOptionOwner::findJoint(std::string_view name) const {
    return mpModel ? mpModel->findJoint(name) : nullptr;
}

cLightGroup* cModelOptionOwner::getLightGroup() const {
    const sLight* lights = sLight::get();
    if (!lights || !mpModel) return nullptr;
    return lights->selectGroup(mpModel->mLightGroup);
}

iModelOption* iModelOption::create(iModelOptionOwner* owner, const picojson::object& json,
                                   uint8_t enableDefault, const std::string& file) {
    std::string name;
    if (!jsonShape::getText(name, json, "TypeName", kWho, file)) return nullptr;
    for (const KIND_T& kind : kKinds) {
        if (name != kind.mName) continue;
        // Both lists are checked so that every bad member is named.
        const bool attachmentOk = allScalars(json, kAttachmentKeys, file);
        if (!allScalars(json, kind.mKeys, file) || !attachmentOk) return nullptr;
        // Held by a unique_ptr until the end, so an exception while reading does not leak the
        // option.
        std::unique_ptr<iModelOption> option(kind.mMake(owner));
        // Set before the JSON is read, so the kind's own reader runs with the default already in
        // place.
        option->mbEnable = enableDefault;
        option->readAttachment(json);
        return option.release();
    }
    return nullptr;
}

void iModelOption::readAttachment(const picojson::object& json) {
    std::string jointName;
    Vec3 offset;
    Vec3 rotation;
    jsonGetString(jointName, json, "AttachmentTransform");
    jsonGetVec3(offset, json, "AttachmentOfs");
    jsonGetVec3(rotation, json, "AttachmentRot");
    const Matrix* base = mpOwner ? mpOwner->getMatrix() : nullptr;
    const Matrix* joint = nullptr;
    if (!jointName.empty() && mpOwner) {
        // The pointer refers to the joint instance's own matrix rather than a copy, so the
        // instance must outlive its use.
        if (const Zarnik::JOINT_INSTANCE_T* instance = mpOwner->findJoint(jointName))
            joint = reinterpret_cast<const Matrix*>(&instance->world);
    }
    mAttachment = cAttachmentRot(base, joint, offset, rotation);
    // Comes last, so the kind's reader finds the attachment already built.
    readJson(json);
}

void iModelOption::copyBaseTo(iModelOption& copy) const {
    copy.mbEnable = 1;
    // Uses the copy's owner, which must therefore be set before this call.
    copy.mAttachment =
        cAttachmentRot(copy.mpOwner ? copy.mpOwner->getMatrix() : nullptr, mAttachment.getJointMatrix(),
                       mAttachment.getOffset(), mAttachment.mRotation);
}

bool iModelOption::reachesMultiple(float before, float after, uint32_t interval) {
    if (interval == 0) return false;
    const uint64_t from = wholeFrames(before);
    const uint64_t to = wholeFrames(after);
    // With interval 30, going from 29.5 to 30.2 counts as 29 to 30 and gives true; 30.2 to 30.9
    // stays at 30 and gives false, so one frame fires once. A step from 29 to 31 gives false, as
    // only the new count is tested.
    return to > from && to % interval == 0;
}

}  // namespace Vx
