/*
 * Builds a model instance from its loaded image and brings it up to date once a frame. The
 * constructor copies material, mesh and joint records out of the image, matches textures and
 * shaders, sorts the meshes for drawing and sets up wind and dynamic bones where the data asks for
 * them. update then works on one shared buffer of local joint values: animation writes it,
 * blending, partial animations, root motion and transform offsets change it in turn, and the last
 * step derives the joint matrices from it. Material overrides swap whole sets of material state
 * and keep a copy of the first one.
 */
#include "model/cModel.h"
#include "model/cModelRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/Animation.h"
#include "device/FileTexture.h"
#include "device/ModelImage.h"
#include "file/cFileContents.h"
#include "file/cResourceAnimation.h"
#include "file/cResourceJson.h"
#include "file/cResourceModel.h"
#include "file/sFile.h"
#include "graphics/cTexture.h"
#include "graphics/iModelShader.h"
#include "graphics/sShader.h"
#include "graphics/sTexture.h"
#include "math/Quaternion.h"
#include "model/cWind.h"
#include "system/sLogger.h"

namespace Vx {

namespace {

constexpr float kEpsilon = 1e-5f;
// Goes to the animation together with the player's frame, which counts 60 frames a second whatever
// the resource's own rate is.
constexpr float kTimelineRate = 60.0f;
constexpr float kDegreeToRad = 0.017453292f;
constexpr uint32_t kFixedJoint = 2;
// Positions in a joint's twelve local values.
constexpr int kScale = 1;
constexpr int kRotation = 4;
constexpr int kTranslation = 8;

template <class T>
T readAt(const uint8_t* p) {
    // Copied rather than cast, so a record need not be aligned for T.
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// The target of a self-relative pointer inside the model image, or null when the record
// holds none.
const uint8_t* pointerAt(const uint8_t* record) {
    if (readAt<int64_t>(record) == 0) return nullptr;
    return relTarget(record);
}

void assignFromFile(RelString& target, const uint8_t* record) {
    // A string record is a self-relative pointer followed, 8 bytes on, by the length. One bit of
    // the length is a flag and must be masked off before the length is used.
    const std::string text(reinterpret_cast<const char*>(relTarget(record)),
                           readAt<uint64_t>(record + 8) & ~kRelOwnedBit);
    assignRelString(target, text.c_str());
}

bool isFixed(const Zarnik::JOINT_INSTANCE_T& joint) {
    // Either sign is enough. Code that writes local values has to ask this first, because such a
    // joint may have no buffer to write to.
    return joint.kind == kFixedJoint || !joint.local;
}

Matrix toMatrix(const Zarnik::MATRIX44_T& m) {
    return Matrix(
        Vec4(m.m[0][0], m.m[0][1], m.m[0][2], m.m[0][3]), Vec4(m.m[1][0], m.m[1][1], m.m[1][2], m.m[1][3]),
        Vec4(m.m[2][0], m.m[2][1], m.m[2][2], m.m[2][3]), Vec4(m.m[3][0], m.m[3][1], m.m[3][2], m.m[3][3]));
}

cResourceModel* modelResource(const cFileContents* entry) {
    return entry ? entry->getResource<cResourceModel>() : nullptr;
}

}  // namespace

// ---- parameter block -----------------------------------------------------------------

cModel::PARAM_BLOCK_T::PARAM_BLOCK_T(const PARAM_BLOCK_T& other) {
    *this = other;
}

// The copy constructor also goes through here. The plain arrays are copied as bytes, the names
// through assignRelString, so a field added to the block must be added here as well or copies will
// lack it.
cModel::PARAM_BLOCK_T& cModel::PARAM_BLOCK_T::operator=(const PARAM_BLOCK_T& other) {
    if (this == &other) return *this;
    std::memcpy(mTextureSlots, other.mTextureSlots, sizeof(mTextureSlots));
    mFlags = other.mFlags;
    std::memcpy(mScrollPeriods, other.mScrollPeriods, sizeof(mScrollPeriods));
    std::memcpy(mParams, other.mParams, sizeof(mParams));
    std::memcpy(mVectors, other.mVectors, sizeof(mVectors));
    for (int k = 0; k < 4; ++k) assignRelString(mExtendNames[k], other.mExtendNames[k].c_str());
    return *this;
}

void cModel::PARAM_BLOCK_T::read(const uint8_t* block) {
    // The fixed part fills bytes 0 to 335: 20 for the texture slots, 4 for the flags, 12 for the
    // scroll periods, 44 for the parameters and 256 for the vectors. The four names are 16-byte
    // string records. Nothing is checked here, so the caller must know that the block is complete.
    std::memcpy(mTextureSlots, block, 20);
    mFlags = readAt<uint32_t>(block + 20);
    std::memcpy(mScrollPeriods, block + 24, 12);
    std::memcpy(mParams, block + 36, 44);
    std::memcpy(mVectors, block + 80, 256);
    for (int k = 0; k < 4; ++k)
        assignFromFile(mExtendNames[k], block + Zarnik::mdl::PARAM_EXTEND_NAMES + 16 * k);
}

// ---- materials -------------------------------------------------------------------------

cModel::MATERIAL_SB_T::MATERIAL_SB_T(cModel* model, uint32_t index) : mpModel(model), mIndex(index) {
    const uint8_t* record = model->getModelData()->getMaterialRecord(index);
    assignFromFile(mName, record + Zarnik::mdl::MATERIAL_NAME);
    assignFromFile(mShaderName, record + Zarnik::mdl::MATERIAL_SHADER);
    mBlendMode = readAt<uint32_t>(record + Zarnik::mdl::MATERIAL_BLEND);
    mDepthMode = readAt<uint32_t>(record + Zarnik::mdl::MATERIAL_DEPTH);
    mFlags = readAt<uint32_t>(record + Zarnik::mdl::MATERIAL_FLAGS);
    // The image reader has checked that a present block holds all 400 bytes.
    if (readAt<uint64_t>(record + Zarnik::mdl::MATERIAL_PARAMS + 8) != 0) {
        // A material without a block keeps the default parameters.
        if (const uint8_t* block = pointerAt(record + Zarnik::mdl::MATERIAL_PARAMS)) mParam.read(block);
    }
}

// Turns the four extend names into indices into mTextures, where 255 means none. It appends
// textures the list does not hold yet, so it has to run after the list has been filled from the
// device views. A texture already listed is reused by its index.
void cModel::MATERIAL_SB_T::setupExtendTexture() {
    const cResourceModel* resource = modelResource(mpModel->mpEntry);
    for (int k = 0; k < 4; ++k) {
        mExtendSlots[k] = 255;
        std::string name(mParam.mExtendNames[k].view());
        if (name.empty() || !resource) continue;
        // Just the last extension is cut: "a.b.png" is looked up as "a.b".
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) name.resize(dot);
        cTexture* texture = resource->findTexture(name);
        if (!texture) continue;
        const auto it = std::find(mTextures.begin(), mTextures.end(), texture);
        if (it != mTextures.end()) {
            // Indices end at 254 because 255 marks an empty slot; the size test below keeps the
            // list from growing past that.
            mExtendSlots[k] = static_cast<uint8_t>(it - mTextures.begin());
        } else if (mTextures.size() < 255) {
            mTextures.push_back(texture);
            mExtendSlots[k] = static_cast<uint8_t>(mTextures.size() - 1);
        }
    }
}

cTexture* cModel::MATERIAL_SB_T::getTexture(int32_t index) const {
    // Negative and too large indices give null, so a slot value from the file can be passed on
    // unchecked.
    if (index < 0 || static_cast<size_t>(index) >= mTextures.size()) return nullptr;
    return mTextures[static_cast<size_t>(index)];
}

cTexture* cModel::MATERIAL_SB_T::getSlotTexture(uint32_t k) const {
    return k < 5 ? getTexture(mParam.mTextureSlots[k]) : nullptr;
}

cTexture* cModel::MATERIAL_SB_T::getExtendTexture(uint32_t k) const {
    return k < 4 && mExtendSlots[k] != 255 ? getTexture(mExtendSlots[k]) : nullptr;
}

void cModel::bindTextures(MATERIAL_SB_T& material) {
    const Zarnik::MATERIAL_INSTANCE_T& device = getMaterial(material.mIndex);
    sTexture* registry = sTexture::get();
    const cResourceModel* resource = modelResource(mpEntry);
    cTexture* outline = registry ? registry->getSystemTexture(7) : nullptr;
    for (uint32_t t = 0; t < device.viewCount; ++t) {
        const std::shared_ptr<Zarnik::CFileTexture>& view = device.views[t];
        const Zarnik::CFileTextureData* image = view ? view->getFileTextureData().get() : nullptr;
        if (!image) continue;
        // Textures are matched by the image they hold, not by name. The system texture is tested
        // before the resource is needed, so it is found for a model without an entry too.
        if (outline && outline->getImage().get() == image) {
            material.mTextures.push_back(outline);
            continue;
        }
        if (!resource || !registry) continue;
        for (const cResourceModel::TEXTURE_T& registered : resource->getTextures()) {
            cTexture* texture = registry->findTexture(registered.mId);
            if (texture && texture->getImage().get() == image) {
                material.mTextures.push_back(texture);
                break;
            }
        }
    }
    // Must come last: extend textures are added behind those of the views and so leave the indices
    // already given out unchanged.
    material.setupExtendTexture();
}

// ---- construction ----------------------------------------------------------------------

cModel::cModel(std::shared_ptr<Zarnik::CModelData> data, cFileContents* entry)
    : Zarnik::CModel(std::move(data)),
      mpEntry(entry),
      mpBlendSnapshot(std::make_shared<std::vector<float>>()),
      mOptionOwner(this) {
    if (entry) mPathText = entry->getPath().getFullPath();
    mAlpha.setValue(1.0f);
    modelRegistry::add(this);
    const Zarnik::CModelData& model = *getModelData();

    if (const uint8_t* params = model.getModelParams()) {
        std::memcpy(&mModelParam, params, sizeof(mModelParam));
        assignFromFile(mTagText, params + 24);
    }

    sShader* shaders = sShader::get();
    // Reserved in full, so no material moves to another address while the rest are being added.
    mMaterials.reserve(getMaterialCount());
    for (uint32_t i = 0; i < getMaterialCount(); ++i) {
        mMaterials.emplace_back(this, i);
        bindTextures(mMaterials.back());
        if (shaders) {
            const uint32_t index = shaders->find(std::string(mMaterials.back().mShaderName.view()));
            // Index 0 or an index past the end leaves the material's shader as it is.
            if (index > 0 && index < shaders->getShaderCount())
                setMaterialShader(i, shaders->getShader(index));
        }
    }
    if (getMaterialCount() == 0) VX_WARNING("cModel: Material count is zero. %s", mPathText.c_str());

    mMeshDraws.resize(getMeshCount());
    for (uint32_t i = 0; i < getMeshCount(); ++i) {
        // A mesh without a draw record keeps the defaults.
        if (const uint8_t* draw = pointerAt(model.getMeshRecord(i) + Zarnik::mdl::MESH_DRAW)) {
            std::memcpy(&mMeshDraws[i], draw, sizeof(MESH_DRAW_T));
        }
    }
    if (getMeshCount() == 0) VX_WARNING("cModel: Mesh count is zero. %s", mPathText.c_str());

    // The image reader has checked every joint's 52-byte parameter record.
    mDynamicBoneParams.resize(getJointCount());
    // A single joint of a kind other than 0 is enough to need the bone manager.
    bool simulated = false;
    for (uint32_t i = 0; i < getJointCount(); ++i) {
        if (const uint8_t* param = pointerAt(model.getJointRecord(i) + Zarnik::mdl::JOINT_DYNAMIC_BONE)) {
            std::memcpy(&mDynamicBoneParams[i], param, sizeof(DYNAMIC_BONE_PARAM_T));
        }
        simulated = simulated || mDynamicBoneParams[i].mKind != 0;
    }

    for (uint32_t i = 0; i < getMeshCount(); ++i) {
        const uint32_t material = readAt<uint32_t>(model.getMeshRecord(i) + Zarnik::mdl::MESH_MATERIAL);
        // Blend modes from 2 up draw with the translucent meshes. A material index outside the
        // list counts as opaque.
        const bool translucent = material < mMaterials.size() && mMaterials[material].mBlendMode >= 2;
        (translucent ? mTranslucentMeshes : mOpaqueMeshes).push_back(static_cast<uint16_t>(i));
    }
    // The first mesh decides for the whole model: if its key is negative, both lists keep the
    // order of the file. Otherwise each list is sorted by key, and meshes with equal keys have no
    // promised order among themselves.
    if (!mMeshDraws.empty() && mMeshDraws[0].mDrawOrder >= 0) {
        const auto byKey = [this](uint16_t a, uint16_t b) {
            return mMeshDraws[a].mDrawOrder < mMeshDraws[b].mDrawOrder;
        };
        std::sort(mOpaqueMeshes.begin(), mOpaqueMeshes.end(), byKey);
        std::sort(mTranslucentMeshes.begin(), mTranslucentMeshes.end(), byKey);
    }

    // The size of the strength counts, not its sign, so a negative one also creates a wind.
    if (std::fabs(mModelParam.mWindStrength) >= kEpsilon && !mpWind) {
        mpWind = std::make_unique<cWind>();
        mpWind->mbEnable = 1;
        mpWind->mPeriod = mModelParam.mWindCycle[0];
        mpWind->mSwayAmplitude = mModelParam.mWindCycle[1];
        mpWind->mGustAmplitude = mModelParam.mWindCycle[2];
    }

    if (simulated) {
        if (!mpDynamicBones) mpDynamicBones = std::make_unique<cDynamicBoneManager>(this);
        // setup reads the bone parameters through the model, so they must have been copied by now.
        mpDynamicBones->setup();
    } else {
        mpDynamicBones.reset();
    }
}

cModel::TRANSFORM_OFFSET_T* cModel::createLookat(std::string_view joint) {
    // The look-at runs from applyTransformOffsets when that reaches the entry with this joint's
    // id, so the entry stored below is what makes it run; removing it stops the look-at. An offset
    // the joint already had is replaced by a default one. An unknown name gives -1, an id that
    // applyTransformOffsets skips with a warning.
    const int32_t index = findJointIndex(joint);
    mpLookat = std::make_unique<cLookat>(this, static_cast<uint16_t>(index));
    mLookatJoint = index;
    TRANSFORM_OFFSET_T offset;
    offset.mId = index;
    return setTransformOffset(offset);
}

cModel::~cModel() {
    modelRegistry::remove(this);
    mpAnimation.reset();
    // Every option is reset before the clear destroys the first one, so none is gone while another
    // resets. The model's other parts are still there at that point, apart from the animation
    // player.
    for (std::unique_ptr<iModelOption>& option : mOptions) {
        if (option) option->reset();
    }
    mOptions.clear();
    mpMaterialOw.reset();
    mpDynamicBones.reset();
    mpLookat.reset();
    mpWind.reset();
}

std::shared_ptr<cModel> cModel::createFromFile(const std::string& path) {
    sFile* files = sFile::get();
    // Asks for an entry in the complete state; if there is none, or it holds no model data, the
    // result is an empty pointer.
    cFileContents* entry = files ? files->find(path, cFileContents::STATE_COMPLETE) : nullptr;
    const cResourceModel* resource = modelResource(entry);
    if (!resource || !resource->getModelData()) return {};
    return std::make_shared<cModel>(resource->getModelData(), entry);
}

cAnimation* cModel::createAnimation() {
    // Replaces any earlier player, so pointers returned by earlier calls are no longer valid.
    mpAnimation = std::make_unique<cAnimation>(this);
    return mpAnimation.get();
}

// ---- placement -------------------------------------------------------------------------

void cModel::setMatrix(const Matrix& matrix) {
    mMatrix = matrix;
    if (mScale.x == 1.0f && mScale.y == 1.0f && mScale.z == 1.0f) return;
    // Each axis row takes one component of the scale and the translation row stays, so the model
    // grows about its own origin. A scale of (2, 1, 1) doubles r0 and nothing else.
    mMatrix.r0 =
        Vec4(matrix.r0.x * mScale.x, matrix.r0.y * mScale.x, matrix.r0.z * mScale.x, matrix.r0.w * mScale.x);
    mMatrix.r1 =
        Vec4(matrix.r1.x * mScale.y, matrix.r1.y * mScale.y, matrix.r1.z * mScale.y, matrix.r1.w * mScale.y);
    mMatrix.r2 =
        Vec4(matrix.r2.x * mScale.z, matrix.r2.y * mScale.z, matrix.r2.z * mScale.z, matrix.r2.w * mScale.z);
}

Zarnik::JOINT_INSTANCE_T* cModel::findJoint(std::string_view name) {
    const int32_t index = findJointIndex(name);
    return index >= 0 ? &getJoint(static_cast<uint32_t>(index)) : nullptr;
}

Matrix cModel::getJointMatrix(std::string_view name) const {
    const int32_t index = findJointIndex(name);
    // An unknown name gives the identity, not the model's own matrix.
    if (index < 0) return Matrix::identity;
    // The joint's matrix is in model space despite its name; the model's matrix takes it to the
    // world.
    return toMatrix(getJoint(static_cast<uint32_t>(index)).world) * mMatrix;
}

Vec3 cModel::getBoundingCenter() const {
    const float* sphere = getModelData()->getBoundingSphere();
    // Without a sphere in the data the model's position stands in for the centre.
    if (!sphere) return Vec3(mMatrix.r3.x, mMatrix.r3.y, mMatrix.r3.z);
    return Vec3::transform(Vec3(sphere[0], sphere[1], sphere[2]), mMatrix);
}

// Keeps one offset per joint, ordered by joint index. As parents have lower indices than their
// children, applyTransformOffsets then reaches a parent first. The returned pointer refers into
// the vector and holds until an offset is added or removed.
cModel::TRANSFORM_OFFSET_T* cModel::setTransformOffset(const TRANSFORM_OFFSET_T& offset) {
    for (TRANSFORM_OFFSET_T& stored : mTransformOffsets) {
        if (stored.mId == offset.mId) {
            stored = offset;
            return &stored;
        }
    }
    mTransformOffsets.push_back(offset);
    std::stable_sort(mTransformOffsets.begin(), mTransformOffsets.end(),
                     [](const TRANSFORM_OFFSET_T& a, const TRANSFORM_OFFSET_T& b) { return a.mId < b.mId; });
    // The sort has moved the entries, so the new one has to be found again.
    for (TRANSFORM_OFFSET_T& stored : mTransformOffsets) {
        if (stored.mId == offset.mId) return &stored;
    }
    return nullptr;
}

void cModel::removeTransformOffset(int32_t id) {
    const auto it = std::find_if(mTransformOffsets.begin(), mTransformOffsets.end(),
                                 [id](const TRANSFORM_OFFSET_T& t) { return t.mId == id; });
    if (it != mTransformOffsets.end()) mTransformOffsets.erase(it);
}

cModel::MESH_DRAW_T* cModel::findMaterial(std::string_view meshName) {
    // The name is that of a mesh, and the result is that mesh's draw record, not a material.
    const int32_t index = getModelData()->findMesh(meshName);
    if (index < 0 || static_cast<size_t>(index) >= mMeshDraws.size()) return nullptr;
    return &mMeshDraws[static_cast<size_t>(index)];
}

// ---- animation -------------------------------------------------------------------------

bool cModel::addAnimationData(int32_t id, cFileContents* entry) {
    if (!entry || !entry->getResource<cResourceAnimation>()) {
        VX_WARNING("cModel::addAnimationData: アニメーションリソースが作られていない %s",
                   entry ? entry->getPath().getFullPath().c_str() : "");
        return false;
    }
    // An id already registered takes the new entry.
    mAnimations[id] = entry;
    return true;
}

cFileContents* cModel::findAnimationData(int32_t id) const {
    const auto it = mAnimations.find(id);
    return it == mAnimations.end() ? nullptr : it->second;
}

cPartsAnimation* cModel::addPartsAnimation() {
    mParts.push_back(std::make_unique<cPartsAnimation>(this));
    return mParts.back().get();
}

void cModel::setRootMotionCallback(RootMotionHook hook) {
    mRootJoint = findJointIndex("Y");
    // Without a joint of that name the hook is dropped, and update then leaves the root's movement
    // in the pose.
    mRootMotionHook = mRootJoint >= 0 ? std::move(hook) : RootMotionHook();
}

// ---- update ----------------------------------------------------------------------------

void cModel::blendWithSnapshot(float weight) {
    const std::vector<float>& snapshot = *mpBlendSnapshot;
    float* values = getValues();
    // The snapshot can be empty or shorter than the value buffer. Channels that do not fit in both
    // keep their animated values.
    const uint32_t count = std::min<uint32_t>(getValueCount(), static_cast<uint32_t>(snapshot.size()));
    for (const Zarnik::CHANNEL_T& channel : getModelData()->getChannels()) {
        if (channel.first + channel.count > count) continue;
        float* v = values + channel.first;
        const float* s = snapshot.data() + channel.first;
        if (channel.quaternion && channel.count == 4) {
            // Rotations are interpolated on the arc, since mixing the four components singly would
            // not keep a unit quaternion. Other channels move straight toward the snapshot: from 2
            // toward 6 at weight 0.25 gives 3. Weight 1 is the snapshot, weight 0 the animation.
            const Quaternion q = Quaternion::slerp(Quaternion(v[0], v[1], v[2], v[3]),
                                                   Quaternion(s[0], s[1], s[2], s[3]), weight);
            v[0] = q.x;
            v[1] = q.y;
            v[2] = q.z;
            v[3] = q.w;
        } else {
            for (uint16_t k = 0; k < channel.count; ++k) v[k] += (s[k] - v[k]) * weight;
        }
    }
}

void cModel::applyTransformOffsets(float dt) {
    const bool hasPlayer = mpAnimation != nullptr;
    const auto modeOf = [hasPlayer](uint8_t mode) -> uint8_t {
        // Mode 0 adds to the pose when the model has a player and replaces it when it has none.
        // Without a player no animation rewrites the local values, so an added offset would pile
        // up from one update to the next.
        return mode == 0 ? (hasPlayer ? 2 : 1) : mode;
    };
    for (const TRANSFORM_OFFSET_T& offset : mTransformOffsets) {
        if (offset.mId < 0 || static_cast<uint32_t>(offset.mId) >= getJointCount()) {
            VX_WARNING("cModel::update: TransformOffset Invalid Id");
            continue;
        }
        Zarnik::JOINT_INSTANCE_T& joint = getJoint(static_cast<uint32_t>(offset.mId));
        if (!isFixed(joint)) {
            float* t = joint.local + kTranslation;
            float* s = joint.local + kScale;
            float* r = joint.local + kRotation;
            // Translation, scale and rotation pick their modes separately; a mode other than 1 or
            // 2 leaves that part of the pose alone.
            switch (modeOf(offset.mTransMode)) {
                case 1:
                    t[0] = offset.mTrans.x, t[1] = offset.mTrans.y, t[2] = offset.mTrans.z;
                    break;
                case 2:
                    t[0] += offset.mTrans.x, t[1] += offset.mTrans.y, t[2] += offset.mTrans.z;
                    break;
                default:
                    break;
            }
            switch (modeOf(offset.mScaleMode)) {
                case 1:
                    s[0] = offset.mScale.x, s[1] = offset.mScale.y, s[2] = offset.mScale.z;
                    break;
                case 2:
                    s[0] *= offset.mScale.x, s[1] *= offset.mScale.y, s[2] *= offset.mScale.z;
                    break;
                default:
                    break;
            }
            switch (modeOf(offset.mRotMode)) {
                case 1:
                    std::memcpy(r, offset.mRot, sizeof(offset.mRot));
                    break;
                case 2: {
                    // Hamilton product offset x current.
                    const float* a = offset.mRot;
                    // The current rotation is copied first because r is overwritten while the
                    // product is still being formed.
                    const float b[4] = {r[0], r[1], r[2], r[3]};
                    r[0] = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
                    r[1] = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
                    r[2] = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
                    r[3] = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
                    break;
                }
                default:
                    break;
            }
        }
        // The look-at reads the joint's model matrix for its eye point and forward axis, so the
        // offset must be in that matrix before it runs.
        computeJointTransform(static_cast<uint32_t>(offset.mId));
        if (mpLookat && mLookatJoint == offset.mId) mpLookat->update(dt);
    }
}

void cModel::updateWind() {
    // Turned about the world's Y axis through the model's own position, then pitched.
    Matrix m = mMatrix;
    m.rotateAxisDegrees(Vec3(0.0f, 1.0f, 0.0f), mModelParam.mWindYaw);
    m = m * Matrix::fromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), mModelParam.mWindPitch * kDegreeToRad);
    // The wind blows along the turned z row. mMatrix already contains the model's scale, so that
    // counts too: with a unit world matrix, a z scale of 2 and a strength of 0.5 give a vector of
    // length 1.
    const Vec3 vector(m.r2.x * mModelParam.mWindStrength, m.r2.y * mModelParam.mWindStrength,
                      m.r2.z * mModelParam.mWindStrength);
    mpWind->mVector = vector;
    const float length = vector.length();
    mpWind->mStrength = length;
    // A vector near zero has no direction; the wind keeps its last one instead of dividing by
    // almost nothing.
    if (length >= kEpsilon)
        mpWind->mDirection = Vec3(vector.x / length, vector.y / length, vector.z / length);
    // The bone manager reads this vector later in the same update.
    mWindVector = mpWind->calc(mTime, 0);
}

void cModel::setupOptions() {
    // Set before anything can fail, so a model without usable options does not try again on every
    // update.
    mbOptionsReady = 1;
    const cResourceModel* resource = modelResource(mpEntry);
    sFile* files = sFile::get();
    if (!resource || !files || resource->getCompanionHandle() == -1) return;
    const cFileContents* companion = files->findByHandle(resource->getCompanionHandle());
    const cResourceJson* json = companion ? companion->getResource<cResourceJson>() : nullptr;
    if (!json) return;
    const picojson::value& root = json->getRoot();
    const char* fault = nullptr;
    // The document is checked as a whole before any option is created, so one bad element means no
    // options rather than some of them.
    if (!root.is<picojson::object>()) {
        fault = "the root is not an object";
    } else if (root.contains("Options")) {
        const picojson::value& list = root.get("Options");
        if (!list.is<picojson::array>()) {
            fault = "\"Options\" is not an array";
        } else {
            for (const picojson::value& element : list.get<picojson::array>()) {
                if (!element.is<picojson::object>()) fault = "an option is not an object";
            }
        }
    }
    if (fault) {
        VX_WARNING("cModel::setupOptions: %s. %s", fault, mPathText.c_str());
        return;
    }
    // A companion without the key is valid and simply brings no options.
    if (!root.contains("Options")) return;
    for (const picojson::value& element : root.get("Options").get<picojson::array>()) {
        if (iModelOption* option = iModelOption::create(&mOptionOwner, element.get<picojson::object>(),
                                                        mbOptionEnableDefault, mPathText)) {
            mOptions.emplace_back(option);
        }
    }
}

// The order of the steps matters. The player writes the pose, the snapshot and the partial
// animations are blended into it, the root's movement is taken out, and the offsets come last
// before the matrices are computed. A change to local values made after that point does not show
// in this frame's matrices.
void cModel::update(const Matrix& world, float dt) {
    if (!mbOptionsReady) setupOptions();
    setMatrix(world);
    // Null unless a root motion hook is set, in which case the root's translation is handed to the
    // hook instead of staying in the pose.
    Zarnik::JOINT_INSTANCE_T* root =
        (mRootMotionHook && mRootJoint >= 0 && static_cast<uint32_t>(mRootJoint) < getJointCount())
            ? &getJoint(static_cast<uint32_t>(mRootJoint))
            : nullptr;

    if (mpAnimation && mpAnimation->hasAnimation()) {
        if (mpAnimation->mbCapture) {
            // Taken before the player advances and its data overwrites the buffer, so it holds the
            // pose the last frame ended with.
            mpBlendSnapshot->resize(getValueCount());
            std::copy(getValues(), getValues() + getValueCount(), mpBlendSnapshot->begin());
        }
        mpAnimation->update(dt);
        if (const std::shared_ptr<Zarnik::CAnimation> data = mpAnimation->getCurrentData()) {
            data->apply(*this, mpAnimation->mFrame, kTimelineRate);
        }
        const float w = mpAnimation->hasAnimation() ? mpAnimation->getBlendRate() : 0.0f;
        if (w > 0.0f) {
            float kept[3] = {0.0f, 0.0f, 0.0f};
            const bool keep = root && root->local;
            // The root's translation is left out of the blend. The snapshot holds the zero written
            // at the end of the last update, and a pull toward it would be taken for movement by
            // the difference below.
            if (keep) std::memcpy(kept, root->local + kTranslation, sizeof(kept));
            blendWithSnapshot(w);
            if (keep && !isFixed(*root)) std::memcpy(root->local + kTranslation, kept, sizeof(kept));
        }
        for (size_t i = 0; i < mParts.size(); ++i) {
            // The hook runs just before the part with this index: with two parts and slot 1 it
            // comes between them. A slot at or past the number of parts means it does not run.
            if (i == mPartHookSlot && mPartHook) mPartHook(*this);
            mParts[i]->evaluate(dt);
        }
        if (mAfterAnimationHook) mAfterAnimationHook(*this);
    }

    for (MATERIAL_SB_T& material : mMaterials) {
        for (int k = 0; k < 3; ++k) {
            const float period = material.mParam.mScrollPeriods[k];
            // A period is the time for one whole scroll: 120 with a dt of 1 adds 1/120 a frame. A
            // negative period scrolls backward, and 0 stands still without a division.
            if (std::fabs(period) > 0.0f) material.mScroll[k] += dt / period;
        }
    }
    if (mbColorSwitch) mColorScale = Vec3(1.0f, 1.0f, 1.0f);
    if (mbFadeMarker) mAlpha.update(dt);

    if (mpAnimation && root && root->local) {
        const Vec3 t(root->local[kTranslation], root->local[kTranslation + 1], root->local[kTranslation + 2]);
        // A loop's wrap puts the root back to the loop start: that is no movement.
        if (mpAnimation->mStartState == 3 && !mpAnimation->mbLooped) {
            Vec3 d(t.x - mPrevRootTrans.x, t.y - mPrevRootTrans.y, t.z - mPrevRootTrans.z);
            // The squared length is compared, so a movement is reported from about 0.0032 units a
            // frame.
            if (d.lengthSq() >= kEpsilon) {
                // The hook gets the movement along the model's own axes, scaled but not turned by
                // the model's matrix.
                d = Vec3(d.x * mScale.x, d.y * mScale.y, d.z * mScale.z);
                mRootMotionHook(*this, d);
            }
        }
        // The movement has gone to the hook, so it is taken out of the pose; left in, the model
        // would move twice.
        if (!isFixed(*root)) std::fill(root->local + kTranslation, root->local + kTranslation + 3, 0.0f);
        // Keeps the value read before the zeroing. It is stored on frames that report nothing as
        // well, so after a loop wraps the next difference starts from the wrapped position.
        mPrevRootTrans = t;
    }

    if (mpWind) updateWind();
    mTime += dt;
    applyTransformOffsets(dt);
    if (mpDynamicBones && mpDynamicBones->mbEnable) {
        // The bone manager computes the matrices of all joints on its way, so one of the two
        // branches is enough, and a disabled manager falls back to the plain computation.
        mpDynamicBones->update(mMatrix, dt);
    } else {
        computeJointTransforms();
    }
    // Options run last and find this frame's matrices ready.
    for (std::unique_ptr<iModelOption>& option : mOptions) option->update(dt);
}

// ---- material overrides ------------------------------------------------------------------

std::unique_ptr<cModel::MATERIAL_OW_T[]> cModel::createMaterialOw() const {
    // One record per material, in the order of mMaterials, filled with the present state so that a
    // caller changes just what it wants to override.
    auto records = std::make_unique<MATERIAL_OW_T[]>(mMaterials.size());
    for (size_t i = 0; i < mMaterials.size(); ++i) {
        records[i].mParam = mMaterials[i].mParam;
        std::memcpy(records[i].mColor, mMaterials[i].mColor, sizeof(records[i].mColor));
        std::memcpy(records[i].mScroll, mMaterials[i].mScroll, sizeof(records[i].mScroll));
        records[i].mTextures = mMaterials[i].mTextures;
    }
    return records;
}

void cModel::applyMaterialOw(const MATERIAL_OW_T* records, size_t count) {
    // The first call saves the state from before any override, and later calls do not refresh it.
    // With null records a call does no more than take this copy.
    if (!mpMaterialOw) mpMaterialOw = createMaterialOw();
    if (!records) return;
    for (size_t i = 0; i < mMaterials.size() && i < count; ++i) {
        MATERIAL_SB_T& material = mMaterials[i];
        material.mParam = records[i].mParam;
        std::memcpy(material.mColor, records[i].mColor, sizeof(material.mColor));
        std::memcpy(material.mScroll, records[i].mScroll, sizeof(material.mScroll));
        material.mTextures = records[i].mTextures;
    }
}

bool cModel::MaterialOw_registTaggedTexture(MATERIAL_OW_T* records, size_t count,
                                            const std::string& tag) const {
    const cResourceModel* resource = modelResource(mpEntry);
    const std::vector<cResourceModel::TAGGED_T>* set = resource ? resource->findTaggedTextures(tag) : nullptr;
    if (!set) return false;
    sTexture* registry = sTexture::get();
    std::vector<std::pair<uint32_t, cTexture*>> pairs;
    for (const cResourceModel::TAGGED_T& entry : *set) {
        // A tagged texture that is not registered is left out, and the texture it would replace
        // stays.
        if (cTexture* replacement = registry ? registry->findTexture(entry.mId) : nullptr) {
            pairs.emplace_back(entry.mBaseId, replacement);
        }
    }
    bool written = false;
    for (size_t i = 0; i < mMaterials.size() && i < count; ++i) {
        // The base ids are looked for in the saved lists once there are any. After an override has
        // put texture 25 in place of 10, a search for 10 in the live list would find nothing,
        // while the saved one still gives its position.
        const std::vector<cTexture*>& own =
            mpMaterialOw ? mpMaterialOw[i].mTextures : mMaterials[i].mTextures;
        for (const auto& [replaced, replacement] : pairs) {
            const auto it = std::find_if(
                own.begin(), own.end(), [id = replaced](const cTexture* t) { return t && t->getId() == id; });
            if (it == own.end()) continue;
            const size_t k = static_cast<size_t>(it - own.begin());
            // The position comes from the material's list, but the write goes to the caller's
            // record, whose list may be shorter.
            if (k < records[i].mTextures.size()) {
                records[i].mTextures[k] = replacement;
                written = true;
            } else {
                VX_WARNING("cModel::MaterialOw_registTaggedTexture: pMaterialOw index overflow (%d/%d)",
                           static_cast<int>(k), static_cast<int>(records[i].mTextures.size()));
            }
        }
    }
    return written;
}

}  // namespace Vx
