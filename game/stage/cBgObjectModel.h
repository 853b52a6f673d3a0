#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "collision/Aabb.h"
#include "math/Color.h"
#include "model/cModel.h"
#include "model/iModelOption.h"
#include "stage/cBgModel.h"
#include "stage/iBgObject.h"

namespace Vx {
class cCollisionObb;
}
class cBgObjectModel;

// What a model object's option instances ask for: the object's world matrix, no joint (they
// follow the object), and the light group its stage model names.
class cModelOptionOwnerBgObject : public Vx::iModelOptionOwner {
public:
    explicit cModelOptionOwnerBgObject(const iBgObject* owner) : mpOwner(owner) {}
    const Vx::Matrix* getMatrix() const override;
    Zarnik::JOINT_INSTANCE_T* findJoint(std::string_view name) const override;
    // The light manager's group min(index, count - 1) for the index the owner's stage model
    // names; group 0 for an owner that is no model object or whose model is missing; null
    // without groups.
    Vx::cLightGroup* getLightGroup() const override;

    const iBgObject* mpOwner;
};

// A model instance of a stage (type 0): one instance of a stage model, found each time by
// path hash and instance number, with the object's own matrix, colour, material and mesh
// overrides, model options, an event volume fitted to the model and an oriented collision
// box for event components that ask for one. Objects without overrides are drawn in the
// instanced batches; the others draw themselves.
class cBgObjectModel : public iBgObject {
public:
    // mModelFlags bits.
    enum : uint32_t {
        FLAG_MATERIAL = 0x01,
        FLAG_MESH = 0x02,
        FLAG_NO_INSTANCING = 0x04,
        FLAG_UPDATED = 0x08,
        FLAG_OPTIONS_BOUND = 0x10,
        FLAG_COLOR = 0x20,
        FLAG_RESTORE_COLOR = 0x40,
        FLAG_LOW_SHADOW = 0x80,
        FLAG_CLONE_MASK = 0x87,
    };
    // The stage list that "Illuminate" models join.
    static constexpr uint16_t kListIlluminate = 10;
    static constexpr float kEventSize = 100.0f;
    // Options from this number on ignore the mask.
    static constexpr uint32_t kMaskedOptions = 32;
    // An option kind that is off while the object is not shown.
    static constexpr uint8_t kOptionEffect = 1;

    cBgObjectModel();
    ~cBgObjectModel() override;

    std::unique_ptr<iBgObject> clone() const override;
    uint8_t getType() const override { return KIND_MODEL; }
    void update() override;
    void updateTransform() override;
    Vx::Vec3 getLocalCenter() const override;
    Vx::Vec3 getHalfExtents() const override;
    void drawDebug() override;
    uint32_t getModelHash() const override { return mModelHash; }
    uint16_t getModelInstance() const override { return mModelId; }
    bool hitTest(const Vx::Vec3& origin, const Vx::Vec3& direction, float range, float* distance) const override;
    bool castRay(const Vx::Vec3& origin, const Vx::Vec3& direction, float length,
                 Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    bool castRayQuery(const Vx::Vec3& origin, const Vx::Vec3& direction, float length, uint8_t flags,
                      Vx::cResourceCollisionGrid::RAY_RESULT_T& result) override;
    void onEventHit(const Vx::Vec3& eventPosition, const Vx::Vec3& contact, const Vx::Vec3& direction) override;
    void onHit(const STRIKER_T* striker, const CONTACT_T* contact) override;
    void writeJson(std::string& out, const std::vector<std::string>& models) override;
    void readJson(const picojson::object& element, const std::vector<std::string>& models,
                  const std::string& file = {}) override;
    uint8_t getBgMaterial() const override;
    void draw(uint8_t layer) override;
    void getCorners(Vx::Vec3 (&corners)[8]) const override;
    Vx::Aabb getCollisionAabb() const override { return mCollisionBox; }
    bool castsShadow() const override;
    void enumCollisionInternal(std::vector<Vx::Vec3>& vertices, std::vector<uint32_t>* triangles,
                               std::vector<uint32_t>* edges) const override;
    bool addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const override;
    std::unique_ptr<cEventObject> createEventVolume() override;

    // The stage model this object shows, or null.
    cBgModel* findModel() const;
    // The model's name, or "" without one.
    std::string getModelName() const;
    // Makes this object's options, material snapshot and mesh states from the model; true
    // once done (also when there is no model), false while the model is not ready.
    bool bindOptions();
    void resetOptions();
    void updateEventVolume();
    // Whether the instanced batches may draw the object.
    bool isInstanceable() const { return getType() == KIND_MODEL && hasNoDrawOverride(); }
    // No material, mesh or colour override, and instancing not turned off.
    bool hasNoDrawOverride() const {
        return (mModelFlags & (FLAG_MATERIAL | FLAG_MESH | FLAG_NO_INSTANCING | FLAG_COLOR)) == 0 &&
               (mAttribute & ATTR_MODEL_INSTANCING_OFF) == 0;
    }

    // --- what the stage-object script commands reach ---
    const Vx::ColorF& getColor() const { return mColor; }
    void setColor(const Vx::ColorF& color) { mColor = color; }
    bool testOptionMask(uint32_t bits) const { return (mOptionMask & bits) != 0; }
    void setOptionMask(uint32_t bits) { mOptionMask |= bits; }
    void clearOptionMask(uint32_t bits) { mOptionMask &= ~bits; }
    // The object's state of a mesh by name (taking one turns the mesh overwrite on), or null.
    Vx::cModel::MESH_DRAW_T* findMeshState(std::string_view meshName);
    // The object's copy of a material by name (taking one turns the material override on), or
    // null.
    Vx::cModel::MATERIAL_OW_T* findMaterialSnapshot(std::string_view materialName);

    uint32_t mModelFlags = 0;
    uint32_t mModelHash = 0;
    uint8_t mModelId = 0;
    Vx::Matrix mInverse;
    Vx::Aabb mCollisionBox;
    std::unique_ptr<Vx::cCollisionObb> mpObb;
    cModelOptionOwnerBgObject mOptionOwner{this};
    std::vector<std::unique_ptr<Vx::iModelOption>> mOptions;
    uint32_t mOptionMask = 0xFFFFFFFFu;
    Vx::ColorF mColor{1.0f, 1.0f, 1.0f, -1.0f};
    std::unique_ptr<Vx::cModel::MATERIAL_OW_T[]> mpMaterials;
    size_t mMaterialCount = 0;
    std::vector<Vx::cModel::MESH_DRAW_T> mMeshStates;

protected:
    cBgObjectModel(const cBgObjectModel& other);

private:
    // The model when this is a Model object and its model is found.
    Vx::cModel* findInstance() const;
    void updateObb();
};
