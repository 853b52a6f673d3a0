/*
 * Places a shared stage model in the world as one object with its own matrix, colour, material and
 * mesh states, and options. The model is looked up again on use, so methods handle its absence.
 * update binds per-object copies from the model once that is ready, then advances them;
 * updateTransform refits the boxes and event volume after a move. draw writes the object's
 * overrides into the shared model, renders, and puts the model's state back. Queries test model
 * data through the object's matrix, and the JSON methods store the model as a list index.
 */
#include "stage/cBgObjectModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "collision/cCollisionObb.h"
#include "combat/cAttack.h"
#include "device/ModelImage.h"
#include "event/cEventObject.h"
#include "event/iEventComponent.h"
#include "graphics/iPrim.h"
#include "graphics/sCamera.h"
#include "graphics/sLight.h"
#include "graphics/sPrim.h"
#include "graphics/sRenderer.h"
#include "math/cAttachment.h"
#include "stage/BgJsonShape.h"
#include "stage/cBgModelGimmick.h"
#include "stage/cBoRendererManager.h"
#include "stage/sBg.h"
#include "stage/tBg.h"
#include "system/Hash.h"
#include "system/JsonGetters.h"
#include "system/JsonWriter.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

using Vx::Vec3;

namespace {

constexpr const char* kReadWho = "cBgObjectModel::readJson";
constexpr uint8_t kKeyDepth = 3;
// Compared with a squared length in updateObb, where it means about 0.003 units, but with a plain
// scale in updateEventVolume.
constexpr float kEpsilon = 1e-5f;

// A raw byte copy: the assert checks the sizes only, so both types must also keep their elements
// in the same order.
Vx::Matrix toMatrix(const Zarnik::MATRIX44_T& m) {
    Vx::Matrix out;
    static_assert(sizeof(out) == sizeof(m));
    std::memcpy(static_cast<void*>(&out), &m, sizeof(out));
    return out;
}

// The matrix of the joint carrying a mesh (identity for none).
Vx::Matrix meshJointMatrix(const Vx::cModel& model, uint32_t mesh) {
    // The joint number is read from the raw mesh record; one at or past the joint count is treated
    // as no joint.
    const uint32_t joint = Zarnik::readAt<uint32_t>(model.getMesh(mesh).record + Zarnik::mdl::MESH_JOINT);
    if (joint >= model.getJointCount()) return Vx::Matrix();
    return toMatrix(model.getJoint(joint).world);
}

// Without a stage manager no model counts as listed.
bool isOnList(uint8_t list, uint32_t hash) {
    const sBg* stages = sBg::get();
    return stages && stages->isModelInList(list, hash);
}

}  // namespace

// --- option owner ---

const Vx::Matrix* cModelOptionOwnerBgObject::getMatrix() const {
    // Hands out the address of the live matrix, so options see the object move without being bound
    // again.
    return mpOwner ? &mpOwner->mMatrix : nullptr;
}

Zarnik::JOINT_INSTANCE_T* cModelOptionOwnerBgObject::findJoint(std::string_view name) const {
    // Options follow the object's matrix, never a joint of the shared model.
    (void)name;
    return nullptr;
}

Vx::cLightGroup* cModelOptionOwnerBgObject::getLightGroup() const {
    const Vx::sLight* lights = Vx::sLight::get();
    if (!lights) return nullptr;
    uint32_t index = 0;
    if (mpOwner && mpOwner->getType() == iBgObject::KIND_MODEL && mpOwner->mpStage) {
        if (const cBgModel* model =
                mpOwner->mpStage->findModel(mpOwner->getModelHash(), mpOwner->getModelInstance()))
            index = model->getModel()->mLightGroup;
    }
    return lights->selectGroup(index);
}

// --- object ---

cBgObjectModel::cBgObjectModel() {
    mKind = KIND_MODEL;
    mCollisionBox.mMin = mCollisionBox.mMax = Vec3();
}

// Copies settings but not options, snapshots or the collision box. mOptionOwner takes its default
// initializer and so points at the new object. The mask drops FLAG_OPTIONS_BOUND, which makes the
// clone's first update bind a set of its own.
cBgObjectModel::cBgObjectModel(const cBgObjectModel& other)
    : iBgObject(other),
      mModelFlags(other.mModelFlags & FLAG_CLONE_MASK),
      mModelHash(other.mModelHash),
      mModelId(other.mModelId),
      mInverse(other.mInverse),
      mCollisionBox(other.mCollisionBox),
      mOptionMask(other.mOptionMask),
      mColor(other.mColor) {}

cBgObjectModel::~cBgObjectModel() {
    // The options were cloned with a pointer to mOptionOwner, so they are switched off and
    // destroyed while that member still lives.
    resetOptions();
    mpMaterials.reset();
    mpObb.reset();
}

std::unique_ptr<iBgObject> cBgObjectModel::clone() const {
    return std::unique_ptr<iBgObject>(new cBgObjectModel(*this));
}

cBgModel* cBgObjectModel::findModel() const {
    // getType is virtual: a subclass that reports another type gets null here, and the methods
    // built on this lookup then take their path for a missing model.
    if (getType() != KIND_MODEL || !mpStage) return nullptr;
    return mpStage->findModel(mModelHash, mModelId);
}

Vx::cModel* cBgObjectModel::findInstance() const {
    const cBgModel* model = findModel();
    return model ? model->getModel() : nullptr;
}

std::string cBgObjectModel::getModelName() const {
    const cBgModel* model = findModel();
    return model ? model->getName() : std::string();
}

// --- options ---

void cBgObjectModel::resetOptions() {
    for (std::unique_ptr<Vx::iModelOption>& option : mOptions) {
        option->setEnable(0);
        option->reset();
    }
    mOptions.clear();
    // A new set of options starts with each bit on, so masks set by scripts do not outlast a new
    // binding.
    mOptionMask = 0xFFFFFFFFu;
    // Pointers returned by findMeshState point into this vector and are invalid from here on.
    mMeshStates.clear();
    if (mModelFlags & (FLAG_MATERIAL | FLAG_MESH)) {
        mModelFlags &= ~(FLAG_MATERIAL | FLAG_MESH);
        markDrawChanged();
    }
}

bool cBgObjectModel::bindOptions() {
    resetOptions();
    const cBgModel* stageModel = findModel();
    // True with no model ends the retries from update; false further down keeps them going, one
    // try per update.
    if (!stageModel) return true;
    Vx::cModel* model = stageModel->getModel();
    // The model builds its option definitions in its first update.
    if (!model->mbOptionsReady) return false;
    // updateTransform fits the volume only after a move, so an object that stands still gets it
    // fitted here once its model is there.
    updateEventVolume();
    for (const std::unique_ptr<Vx::iModelOption>& definition : model->mOptions) {
        // A null clone is skipped, so the numbers used by mOptionMask count the options made, not
        // the definitions. If the second of three definitions yields null, the third becomes
        // option 1.
        if (Vx::iModelOption* option = definition->clone(&mOptionOwner)) mOptions.emplace_back(option);
    }
    mpMaterials = model->createMaterialOw();
    // The snapshot array does not know its length; loops over it must stay below this count.
    mMaterialCount = model->mMaterials.size();
    mMeshStates = model->mMeshDraws;
    // Clears as well as sets, so that binding to a different model drops the marks of the former
    // one.
    const auto mark = [this](uint32_t bit, bool on) { mModelFlags = on ? (mModelFlags | bit) : (mModelFlags & ~bit); };
    mark(FLAG_NO_INSTANCING, isOnList(sBg::MODEL_INSTANCING_DISABLE, mModelHash));
    // The list alone decides this attribute; whatever the object held in it before is overwritten.
    mAttribute = isOnList(sBg::MODEL_HOOK_DISABLE, mModelHash) ? (mAttribute | ATTR_NO_HOOK_SYSTEM)
                                                               : (mAttribute & ~ATTR_NO_HOOK_SYSTEM);
    mark(FLAG_LOW_SHADOW, isOnList(sBg::MODEL_SHADOW_CAST_PRIORITY_LOW, mModelHash));
    markDrawChanged();
    return true;
}

// --- frame ---

void cBgObjectModel::update() {
    iBgObject::update();
    if ((mModelFlags & FLAG_OPTIONS_BOUND) == 0 && bindOptions()) mModelFlags |= FLAG_OPTIONS_BOUND;
    const float dt = mpStage ? mpStage->getDeltaTime() : 1.0f;
    Vx::cModel* model = findInstance();
    if (mpMaterials && model) {
        // The smaller count keeps the loop inside both the snapshot and the model's material list.
        const size_t count = std::min(mMaterialCount, model->mMaterials.size());
        for (size_t i = 0; i < count; ++i) {
            Vx::cModel::MATERIAL_OW_T& material = mpMaterials[i];
            for (int k = 0; k < 3; ++k) {
                const float t = material.mParam.mScrollPeriods[k];
                // The value is the time for the scroll to advance by 1: with 60 and a dt of 1 each
                // update adds 1/60, reaching 1 after 60 updates. Zero means no scroll and must not
                // be divided by; a negative value runs backwards. The sum is not wrapped here.
                if (std::fabs(t) > 0.0f) material.mScroll[k] += dt / t;
            }
            // A negative alpha, the default, means the object has no colour of its own; zero
            // already counts as one and replaces the colour of each material.
            if (mColor.a >= 0.0f) {
                material.mColor[0] = mColor.r;
                material.mColor[1] = mColor.g;
                material.mColor[2] = mColor.b;
                material.mColor[3] = mColor.a;
            } else if (mModelFlags & FLAG_RESTORE_COLOR) {
                // The flag is set at the end of an update without a colour, so after a colour is
                // removed the first update only sets it and the second copies the model's colours
                // back. The copy then repeats until a colour is set again.
                std::copy(std::begin(model->mMaterials[i].mColor), std::end(model->mMaterials[i].mColor),
                          material.mColor);
            }
        }
    }
    const uint32_t colorFlag = mColor.a >= 0.0f ? FLAG_COLOR : 0u;
    // Compared before the flags change below: gaining or losing the colour also changes what
    // hasNoDrawOverride answers.
    if ((mModelFlags & FLAG_COLOR) != colorFlag) markDrawChanged();
    mModelFlags &= ~(FLAG_COLOR | FLAG_RESTORE_COLOR);
    mModelFlags |= mColor.a >= 0.0f ? FLAG_COLOR : FLAG_RESTORE_COLOR;

    const bool active = isActive();
    const bool shown = active && !hasState(STATE_CULLED) && isDrawnIn(0xFFFFFFFFu);
    // An 8-bit counter: options past 255 take no part.
    const size_t count = std::min<size_t>(mOptions.size(), 255);
    for (size_t i = 0; i < count; ++i) {
        Vx::iModelOption& option = *mOptions[i];
        // The range test must come first, as shifting a 32-bit value by 32 or more is undefined.
        // Option 31 still follows its mask bit, while option 32 runs whenever the object is
        // active.
        bool on = active && (i >= kMaskedOptions || (mOptionMask & (1u << i)) != 0);
        // Effects also stop while the object is culled or not drawn; the other kinds depend on
        // activity and mask alone.
        if (option.getType() == kOptionEffect && !shown) on = false;
        option.setEnable(on ? 1 : 0);
        // Options that are off are still updated, after being told their new state.
        option.update(dt);
    }
    mModelFlags |= FLAG_UPDATED;
}

void cBgObjectModel::updateTransform() {
    // Read before the base call, which may clear the flag.
    const bool dirty = mbDirty;
    iBgObject::updateTransform();
    if (!dirty) return;
    updateObb();
    cBgModel* model = findModel();
    if (model && mLayer == LAYER_SKYDOME && model->getKind() == cBgModel::KIND_SKYDOME) {
        auto* sky = static_cast<cBgModelSkydome*>(model);
        // The sky model is placed by its own position and scale, and draw uses the model's matrix
        // for it, so the object's values have to be handed over here.
        sky->mPosition = mPosition;
        sky->mScale = mScale;
    }
    mInverse = Vx::inverseMatrix(mMatrix);
    // Starts from the object's bounds and grows by the model's eight world corners, so the result
    // holds both.
    mCollisionBox = mBounds;
    if (model) {
        Vec3 corners[8];
        Vx::transformBoxCorners(corners, mMatrix, model->getBoundsMin(), model->getBoundsMax());
        Vx::Aabb::extend(&mCollisionBox, corners, 8);
    }
    updateEventVolume();
}

void cBgObjectModel::updateObb() {
    // The box is made only when some event component asks for it, and this method never removes it
    // again. The test runs on each refit, so a component added later is noticed at the next move.
    if (!mpObb && mpEventObject &&
        (mpEventObject->mSettingsFlags & cEventObject::SETTINGS_NO_COLLISION_BOX) == 0 &&
        std::any_of(mpEventObject->mComponents.begin(), mpEventObject->mComponents.end(),
                    [](const auto& component) { return component->needsCollisionBox(); })) {
        mpObb = std::make_unique<Vx::cCollisionObb>();
        mpObb->mbEnabled = false;
    }
    const cBgModel* model = findModel();
    if (!mpObb || !model) return;
    const Vec3 c = Vec3::transform(model->getCenterInModel(), mMatrix);
    const Vec3 h = (model->getBoundsMax() - model->getBoundsMin()) * 0.5f;
    // The rows are the object's axes in world space, scale included, so h stays unscaled. With h =
    // (2, 1, 1) and a quarter turn about y, X lies along world z and Z along world x, which gives
    // half = (1, 1, 2).
    const Vec3 X(mMatrix.r0.x, mMatrix.r0.y, mMatrix.r0.z);
    const Vec3 Y(mMatrix.r1.x, mMatrix.r1.y, mMatrix.r1.z);
    const Vec3 Z(mMatrix.r2.x, mMatrix.r2.y, mMatrix.r2.z);
    // The world-axis box around the rotated box: each axis sums the reach of all three.
    const Vec3 half(std::fabs(h.x * X.x) + std::fabs(h.y * Y.x) + std::fabs(h.z * Z.x),
                    std::fabs(h.x * X.y) + std::fabs(h.y * Y.y) + std::fabs(h.z * Z.y),
                    std::fabs(h.x * X.z) + std::fabs(h.y * Y.z) + std::fabs(h.z * Z.z));
    // A centre practically at the world origin uses the default attachment instead of one built
    // from the point.
    const Vx::cAttachment at = Vec3::lengthSq(c) >= kEpsilon ? Vx::cAttachment(c) : Vx::cAttachment();
    mpObb->setBox(at, -half, half);
}

void cBgObjectModel::updateEventVolume() {
    const cBgModel* model = findModel();
    if (!mpEventObject || !model) return;
    const uint8_t shape = mpEventObject->getShape();
    if (shape == cEventObject::SHAPE_SPHERE) {
        mpEventObject->mPosition = Vec3::transform(model->getSphereCenter(), mMatrix);
        const float scale = std::max(mScale.x, std::max(mScale.y, mScale.z));
        // The radius is divided by the largest scale: 200 with scale (1, 2, 1) is set as 100. A
        // scale near zero gives 0 instead of a division.
        mpEventObject->setSize(Vec3(scale > kEpsilon ? model->getSphereRadius() / scale : 0.0f, 0.0f, 0.0f));
    } else if (shape == cEventObject::SHAPE_BOX) {
        const Vec3 c = (model->getBoundsMin() + model->getBoundsMax()) * 0.5f;
        mpEventObject->mPosition = Vec3::transform(c, mMatrix);
        // Maximum minus centre is the half size: from -10 to 30 the centre is 10 and the half size
        // 20. The object's scale is not applied here.
        mpEventObject->setSize(model->getBoundsMax() - c);
    }
}

// --- geometry ---

Vec3 cBgObjectModel::getLocalCenter() const {
    const cBgModel* model = findModel();
    return model ? model->getCenterInModel() : Vec3();
}

// Measured along the object's own axes: scale is applied, rotation is not. A model 40 wide at
// scale 1.5 gives 30.
Vec3 cBgObjectModel::getHalfExtents() const {
    const cBgModel* model = findModel();
    if (!model) return {};
    const Vec3 size = model->getBoundsMax() - model->getBoundsMin();
    return Vec3(size.x * 0.5f * mScale.x, size.y * 0.5f * mScale.y, size.z * 0.5f * mScale.z);
}

void cBgObjectModel::getCorners(Vec3 (&corners)[8]) const {
    const cBgModel* model = findModel();
    if (!model) {
        iBgObject::getCorners(corners);
        return;
    }
    Vx::transformBoxCorners(corners, mMatrix, model->getBoundsMin(), model->getBoundsMax());
}

void cBgObjectModel::drawDebug() {
    const cBgModel* model = findModel();
    Vx::sPrim* prims = Vx::sPrim::get();
    const Vx::sCamera* cameras = Vx::sCamera::get();
    if (!model || !prims || !cameras) return;
    const Vec3 h = (model->getBoundsMax() - model->getBoundsMin()) * 0.5f;
    Vx::cPrimBoxWire wire;
    Vx::transformBoxCorners(wire.mCorners, mMatrix, -h, h);
    wire.mColor = Vx::Color(0xFF00FFFFu);
    prims->addPrimBoxWire(wire, 0, cameras->getCameraMask());
}

uint8_t cBgObjectModel::getBgMaterial() const {
    if (const sBg* stages = sBg::get()) {
        const int32_t code = stages->findBgMaterial(mModelHash);
        // A negative or out-of-range code counts as no entry, and the base class decides.
        if (code >= 0 && code < BGMAT_COUNT) return static_cast<uint8_t>(code);
    }
    return iBgObject::getBgMaterial();
}

bool cBgObjectModel::castsShadow() const {
    const Vx::sConfig* config = Vx::sConfig::get();
    // 0 turns shadows off, 1 drops models on the low-priority list unless the object has the
    // high-priority attribute, and other values keep them all. Without a configuration 2 applies.
    const uint8_t shadow = config ? config->mShadow : 2;
    if (shadow == 0) return false;
    if (shadow == 1) return (mAttribute & ATTR_SHADOW_CAST_PRI_HIGH) != 0 || (mModelFlags & FLAG_LOW_SHADOW) == 0;
    return true;
}

// --- queries ---

bool cBgObjectModel::hitTest(const Vec3& origin, const Vec3& direction, float range, float* distance) const {
    const cBgModel* model = findModel();
    if (!model) return false;
    const Vec3 c = Vec3::transform(model->getCenterInModel(), mMatrix);
    if (!isNearQuery(c, origin, range)) return false;
    const Vec3 e = getHalfExtents();
    if (!Vx::rayTestOrientedBox(origin, direction, mMatrix, -e, e)) return false;
    // This is the distance to the model's centre, not to the point where the ray enters the box.
    if (distance) *distance = Vec3::length(origin - c);
    return true;
}

bool cBgObjectModel::castRay(const Vec3& origin, const Vec3& direction, float length,
                             Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    // With no flags set, inactive objects are passed over.
    return castRayQuery(origin, direction, length, 0, result);
}

bool cBgObjectModel::castRayQuery(const Vec3& origin, const Vec3& direction, float length, uint8_t flags,
                                  Vx::cResourceCollisionGrid::RAY_RESULT_T& result) {
    if (!isActive() && (flags & RAY_QUERY_INACTIVE) == 0) return false;
    const Vx::cModel* model = findInstance();
    // A cheap range check around the object's position that spares distant objects the triangle
    // loop.
    if (!model || !isNearQuery(mPosition, origin, length)) return false;
    // The model format carries no separate collision parts: a collision query tests the
    // render parts as well.
    const Zarnik::CModelData& data = *model->getModelData();
    bool hit = false;
    for (uint32_t mesh = 0; mesh < data.getMeshCount(); ++mesh) {
        const Zarnik::MESH_GEOMETRY_T& part = data.getGeometry(mesh);
        if (part.triangles.empty()) continue;
        // The joint's matrix comes first and the object's second: vertices go from mesh to model
        // space and then to the world.
        const Vx::Matrix world = meshJointMatrix(*model, mesh) * mMatrix;
        for (size_t t = 0; t + 2 < part.triangles.size(); t += 3) {
            Vec3 v[3];
            for (int k = 0; k < 3; ++k) {
                // Positions are packed three floats to a vertex, so index 5 starts at float 15.
                const float* p = &part.positions[size_t(part.triangles[t + k]) * 3];
                v[k] = Vec3::transform(Vec3(p[0], p[1], p[2]), world);
            }
            float d = 0.0f;
            if (!Vx::rayTestTriangle(origin, direction, v[0], v[1], v[2], &d)) continue;
            // result carries the nearest hit so far and must come in with a starting distance; one
            // result can then be passed through several objects. Only a strictly nearer hit
            // replaces it: with 50 stored, another at 50 is ignored.
            if (d > length || !(d < result.mDistance)) continue;
            result.mDistance = d;
            result.mPosition = origin + direction * d;
            // The side the normal points to follows from the order of the triangle's vertices.
            result.mNormal = Vec3::normalize(Vec3::cross(v[1] - v[0], v[2] - v[1]));
            result.mVertices[0] = v[0];
            result.mVertices[1] = v[1];
            result.mVertices[2] = v[2];
            result.mpObject = this;
            hit = true;
        }
    }
    return hit;
}

void cBgObjectModel::enumCollisionInternal(std::vector<Vec3>& vertices, std::vector<uint32_t>* triangles,
                                           std::vector<uint32_t>* edges) const {
    const Vx::cModel* model = findInstance();
    if (!model) return;
    const Zarnik::CModelData& data = *model->getModelData();
    for (uint32_t mesh = 0; mesh < data.getMeshCount(); ++mesh) {
        const Zarnik::MESH_GEOMETRY_T& part = data.getGeometry(mesh);
        if (part.positions.empty()) continue;
        // The output lists may already hold other geometry, so this mesh's indices are shifted by
        // the vertices present: with 100 there, index 3 becomes 103.
        const uint32_t base = static_cast<uint32_t>(vertices.size());
        const Vx::Matrix world = meshJointMatrix(*model, mesh) * mMatrix;
        for (size_t i = 0; i + 2 < part.positions.size(); i += 3)
            vertices.push_back(Vec3::transform(Vec3(part.positions[i], part.positions[i + 1], part.positions[i + 2]), world));
        // Triangles and edges are optional; a null list is skipped while the vertices are still
        // added.
        if (triangles) {
            for (const uint16_t index : part.triangles) triangles->push_back(index + base);
        }
        if (edges) {
            for (const uint16_t index : part.edges) edges->push_back(index + base);
        }
    }
}

bool cBgObjectModel::addCollisionShape(const cAttack& attack, EVENT_HIT_T* result) const {
    // Only objects whose event components asked for a box have one, so the others never report a
    // hit here.
    if (!mpObb) return false;
    Vx::iCollision::HIT_T hit;
    if (!attack.testCollision(*mpObb, &hit)) return false;
    if (result) result->mDepth = hit.mDepth;
    return true;
}

std::unique_ptr<cEventObject> cBgObjectModel::createEventVolume() {
    // Both shapes start at a stock size that updateEventVolume replaces once the model is found.
    if (mAttribute & ATTR_MODEL_EVENT_SPHERE)
        return std::make_unique<cEventSphere>(this, cEventObject::OWNER_BG, kEventSize);
    return std::make_unique<cEventBox>(this, cEventObject::OWNER_BG, Vec3(kEventSize, kEventSize, kEventSize));
}

void cBgObjectModel::onEventHit(const Vec3& eventPosition, const Vec3& contact, const Vec3& direction) {
    // The reaction belongs to the shared model, which needs this object passed along to know which
    // instance was struck.
    if (cBgModel* model = findModel()) model->onEventHit(*this, eventPosition, contact, direction);
}

void cBgObjectModel::onHit(const STRIKER_T* striker, const CONTACT_T* contact) {
    if (cBgModel* model = findModel()) model->onHit(*this, striker, contact);
}

// --- drawing ---

void cBgObjectModel::draw(uint8_t layer) {
    (void)layer;
    cBgModel* stageModel = findModel();
    if (!stageModel || stageModel->isHidden()) return;
    Vx::cModel* model = stageModel->getModel();
    // FLAG_COLOR needs the snapshot too, since update writes the object's colour into it.
    const bool materials = (mModelFlags & (FLAG_MATERIAL | FLAG_COLOR)) != 0 && mpMaterials;
    const bool meshes = (mModelFlags & FLAG_MESH) != 0;
    if (materials) model->applyMaterialOw(mpMaterials.get(), mMaterialCount);
    // A failed overwrite is only logged; the object is still drawn.
    if (meshes && !stageModel->overwriteMeshes(mMeshStates))
        VX_WARNING("cModel::overwriteMesh: メッシュ数が違う");
    const Vx::Matrix& world = stageModel->getKind() == cBgModel::KIND_SKYDOME ? model->getMatrix() : mMatrix;
    cBoRendererManager::renderModel(*model, &world, 1, nullptr);
    // Other objects draw with the same model, so its own materials must return before the next one
    // is rendered.
    if (materials && model->getMaterialOwSnapshot())
        model->applyMaterialOw(model->getMaterialOwSnapshot(), model->mMaterials.size());
    if (meshes && stageModel->hasMeshBackup()) stageModel->restoreMeshes();
}

// --- script members ---

Vx::cModel::MESH_DRAW_T* cBgObjectModel::findMeshState(std::string_view meshName) {
    const Vx::cModel* model = findInstance();
    if (!model) return nullptr;
    const int32_t index = model->getModelData()->findMesh(meshName);
    // The states are empty until bindOptions has run, so a mesh the model knows can still give
    // null.
    if (index < 0 || static_cast<size_t>(index) >= mMeshStates.size()) return nullptr;
    // Asking is enough to set the flag, even if the caller only reads; the object then leaves the
    // instanced batches.
    if ((mModelFlags & FLAG_MESH) == 0) {
        mModelFlags |= FLAG_MESH;
        markDrawChanged();
    }
    return &mMeshStates[static_cast<size_t>(index)];
}

Vx::cModel::MATERIAL_OW_T* cBgObjectModel::findMaterialSnapshot(std::string_view materialName) {
    const Vx::cModel* model = findInstance();
    if (!model || !mpMaterials) return nullptr;
    for (size_t i = 0; i < model->mMaterials.size() && i < mMaterialCount; ++i) {
        // The first material of that name wins. The pointer returned is good until bindOptions
        // replaces the snapshot.
        if (model->mMaterials[i].mName.view() != materialName) continue;
        if ((mModelFlags & FLAG_MATERIAL) == 0) {
            mModelFlags |= FLAG_MATERIAL;
            markDrawChanged();
        }
        return &mpMaterials[i];
    }
    return nullptr;
}

// --- JSON ---

void cBgObjectModel::readJson(const picojson::object& element, const std::vector<std::string>& models,
                              const std::string& file) {
    // A missing ModelPath therefore picks the first model of the list, as does text without a
    // leading number, which strtol turns into 0.
    std::string text = "0";
    bgJson::getText(text, element, "ModelPath", kReadWho, file);
    const long index = std::strtol(text.c_str(), nullptr, 10);
    uint32_t hash = 0;
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (index >= 0 && static_cast<size_t>(index) < models.size()) {
        hash = Vx::hashPath(models[static_cast<size_t>(index)]);
    } else {
        // An index past the file's list names no model; the object stays without one.
        VX_ERROR("%s: ModelPath %ld is outside the model list of %zu (%s)", kReadWho, index, models.size(),
                 file.c_str());
    }
    if (hash != mModelHash) {
        mModelHash = hash;
        // An object not bound yet is left to its first update.
        if (mModelFlags & FLAG_OPTIONS_BOUND) bindOptions();
        if (mpStage && hash != 0 && isOnList(sBg::MODEL_ILLUMINATE, hash))
            mpStage->registerObject(kListIlluminate, this);
    }
    if (bgJson::isValue(element, "mModelId", kReadWho, file)) {
        int8_t id = 0;
        Vx::jsonGetS8(id, element, "mModelId");
        // The file holds a signed byte, the object an unsigned one: -1 is kept as 255, and
        // writeJson casts it back to -1.
        mModelId = static_cast<uint8_t>(id);
    }
    iBgObject::readJson(element, models, file);
}

void cBgObjectModel::writeJson(std::string& out, const std::vector<std::string>& models) {
    const cBgModel* model = findModel();
    if (!model) return;
    const auto found = std::find(models.begin(), models.end(), model->getPath());
    if (found == models.end()) {
        VX_WARNING("cBgObjectModel::writeJson: %s is not in the model list", model->getPath().c_str());
    }
    // The position in the list is what readJson turns back into a path. For a path not found it
    // equals the list's size, 3 for three models, which readJson reports as outside the list.
    Vx::jsonWriteString(out, "ModelPath", std::to_string(found - models.begin()), kKeyDepth, ",");
    // Zero is the default and is left out; readJson does not touch the number when the key is
    // missing.
    if (mModelId != 0)
        Vx::jsonWriteString(out, "mModelId", std::to_string(static_cast<int8_t>(mModelId)), kKeyDepth, ",");
    iBgObject::writeJson(out, models);
}
