#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/ModelMath.h"

namespace Zarnik {

class CAnimation;
class CImageReader;
class CBufferBase;
class CFileTexture;
class CFileTextureData;
class CImmutableBuffer;
class IModelShader;

// One value channel of a model: a run of floats in the value buffer written by the
// animation track of the same name.
struct CHANNEL_T {
    std::string_view name;
    uint32_t hash = 0;
    uint16_t count = 0;  // 1 to 4
    uint8_t quaternion = 0;
    uint32_t first = 0;  // position in the value buffer
};

// The GPU side of one mesh: vertex and index buffers, and the skin or morph data (a GPU
// buffer for GPU skinning, else a heap copy for the CPU).
struct MESH_GEOMETRY_T {
    std::shared_ptr<CImmutableBuffer> vertices;
    std::shared_ptr<CImmutableBuffer> indices;
    std::shared_ptr<CImmutableBuffer> skinBuffer;
    std::vector<uint8_t> skinData;
    // Processor copies for ray tests and collision of meshes that are neither skinned nor
    // morphed and list their triangles: positions (x, y, z per vertex, model space, before
    // the mesh's joint), the triangle indices and each shared edge once (index pairs).
    std::vector<float> positions;
    std::vector<uint16_t> triangles;
    std::vector<uint16_t> edges;
};

// Shared model data from a model file (.zkmdl): the heap copy of the model image, checked
// once; the GPU buffers of every mesh; the embedded animation; the texture list (filled by
// the model resource) and one model shader per material (the layer's default until the
// resource sets its own).
class CModelData {
public:
    // Throws CGraphicsException naming the damaged table when the image does not hold
    // together: references, pointers or names outside it, counts that outgrow it, a parent
    // after its child, indices past their tables, the value buffer or the vertices.
    CModelData(const void* file, size_t size);
    ~CModelData();
    CModelData(const CModelData&) = delete;
    CModelData& operator=(const CModelData&) = delete;

    const uint8_t* getImage() const { return mImage.get(); }
    uint64_t getImageSize() const { return mImageSize; }
    const std::shared_ptr<CAnimation>& getAnimation() const { return mAnimation; }

    uint32_t getJointCount() const { return static_cast<uint32_t>(mJoints.size()); }
    const uint8_t* getJointRecord(uint32_t i) const { return mJoints[i]; }
    uint32_t getMaterialCount() const { return static_cast<uint32_t>(mMaterials.size()); }
    const uint8_t* getMaterialRecord(uint32_t i) const { return mMaterials[i].record; }
    uint32_t getMeshCount() const { return static_cast<uint32_t>(mMeshes.size()); }
    const uint8_t* getMeshRecord(uint32_t i) const { return mMeshes[i]; }
    const MESH_GEOMETRY_T& getGeometry(uint32_t i) const { return mGeometry[i]; }

    const std::vector<CHANNEL_T>& getChannels() const { return mChannels; }
    uint32_t getValueCount() const { return mValueCount; }
    const float* getInitialValues() const { return mInitialValues; }

    uint32_t getSkinJointCount() const { return mSkinJointCount; }
    // Skin joint i's joint index and inverse bind matrix (i below the skin joint count).
    uint32_t getSkinJoint(uint32_t i) const;
    MATRIX44_T getInverseBind(uint32_t i) const;
    uint32_t getRecord48Count() const { return static_cast<uint32_t>(mRecords48.size()); }
    const uint8_t* getRecord48(uint32_t i) const { return mRecords48[i]; }
    // The dynamic bones' collision meshes (144 bytes each; the joint carrying each at +0x10).
    uint32_t getCollisionMeshCount() const { return static_cast<uint32_t>(mCollisionMeshes.size()); }
    const uint8_t* getCollisionMesh(uint32_t i) const { return mCollisionMeshes[i]; }
    uint32_t getRecord40Count() const { return static_cast<uint32_t>(mRecords40.size()); }
    const uint8_t* getRecord40(uint32_t i) const { return mRecords40[i]; }
    // The model parameter block (40 bytes) and the bounding sphere (x, y, z, radius).
    const uint8_t* getModelParams() const { return mModelParams; }
    const float* getBoundingSphere() const;
    // The box around every position copy (model space); zero when no mesh has one.
    bool hasBounds() const { return mbBounds; }
    const float* getBoundsMin() const { return mBoundsMin; }
    const float* getBoundsMax() const { return mBoundsMax; }

    // Joint and mesh name tables: binary search by bytes (lengths included); -1 when absent
    // (for meshes also when the entry names no mesh).
    int32_t findJoint(std::string_view name) const;
    int32_t findMesh(std::string_view name) const;
    // The mesh name table in its (sorted) order: the entry's name and the mesh it names (-1
    // when none).
    uint32_t getMeshNameCount() const { return static_cast<uint32_t>(mMeshNameCount); }
    std::string_view getMeshName(uint32_t entry) const;
    int32_t getMeshOfName(uint32_t entry) const;

    // Texture table: one name (without extension) and one shared texture per slot.
    uint32_t getTextureCount() const { return static_cast<uint32_t>(mTextureNames.size()); }
    std::string_view getTextureName(uint32_t i) const { return mTextureNames[i]; }
    const std::shared_ptr<CFileTextureData>& getTexture(uint32_t i) const { return mTextures[i]; }
    void setTexture(uint32_t i, std::shared_ptr<CFileTextureData> texture);

    // A material's texture-slot entries (indices into the texture list, in slot order),
    // its four extend texture names (empty when none) and its model shader.
    const std::vector<uint32_t>& getMaterialTextures(uint32_t material) const {
        return mMaterials[material].slots;
    }
    std::string_view getExtendTextureName(uint32_t material, uint32_t k) const {
        return mMaterials[material].extendNames[k];
    }
    const IModelShader* getShader(uint32_t material) const { return mMaterials[material].shader; }
    void setShader(uint32_t material, const IModelShader* shader) { mMaterials[material].shader = shader; }

    // The tagged-texture text of the model parameter block (empty when none).
    std::string_view getTaggedTextureText() const { return mTagText; }

private:
    struct MATERIAL_T {
        const uint8_t* record = nullptr;
        std::vector<uint32_t> slots;
        std::string_view extendNames[4];
        const IModelShader* shader = nullptr;
    };
    void readImage();
    void readGeometry(const uint8_t* file, uint64_t size);
    void checkSkinData(const CImageReader& r, const uint8_t* mesh, const uint8_t* data, uint64_t size) const;
    void copyPositions(MESH_GEOMETRY_T& g, const uint8_t* mesh, const uint8_t* vertices, const uint8_t* indices);
    int32_t search(uint64_t table, uint64_t count, uint64_t entrySize, std::string_view name) const;

    std::unique_ptr<uint8_t[]> mImage;
    uint64_t mImageSize = 0;
    std::shared_ptr<CAnimation> mAnimation;
    std::vector<const uint8_t*> mJoints;
    uint64_t mJointNames = 0, mJointNameCount = 0;
    std::vector<MATERIAL_T> mMaterials;
    std::vector<const uint8_t*> mMeshes;
    uint64_t mMeshNames = 0, mMeshNameCount = 0;
    std::vector<MESH_GEOMETRY_T> mGeometry;
    std::vector<CHANNEL_T> mChannels;
    uint32_t mValueCount = 0;
    const float* mInitialValues = nullptr;
    uint32_t mSkinJointCount = 0;
    const uint8_t* mSkinJoints = nullptr;
    const uint8_t* mInverseBind = nullptr;
    std::vector<const uint8_t*> mRecords48;
    std::vector<const uint8_t*> mCollisionMeshes;
    std::vector<const uint8_t*> mRecords40;
    const uint8_t* mModelParams = nullptr;
    std::string_view mTagText;
    std::vector<std::string_view> mTextureNames;
    std::vector<std::shared_ptr<CFileTextureData>> mTextures;
    bool mbBounds = false;
    float mBoundsMin[3] = {0.0f, 0.0f, 0.0f};
    float mBoundsMax[3] = {0.0f, 0.0f, 0.0f};
};

// Skin and morph vertex layouts. The tangent variant applies when the format takes position,
// normal, tangent and binormal from slot 1 (bits 0, 1 and 4).
inline bool isTangentSkinFormat(int32_t format) {
    return (format & 0x13) == 0x13;
}
inline uint32_t getSkinInputStride(bool tangent, uint32_t influences) {
    return (tangent ? 52u : 28u) + 4u * (influences - 1);
}
inline uint32_t getSkinOutputStride(bool tangent) {
    return tangent ? 48u : 24u;
}

struct JOINT_INSTANCE_T {
    const uint8_t* record = nullptr;
    // Twelve floats: a first value, scale x y z, rotation quaternion x y z w, translation
    // x y z, the compensation weight (kind 3).
    float* local = nullptr;
    MATRIX44_T world = kIdentity44;  // model space, row vectors
    MATRIX44_T inverse = kIdentity44;
    uint8_t flag = 1;
    float* dynamicWeight = nullptr;
    uint32_t parent = 0xFFFFFFFFu;
    uint32_t kind = 0;
    const float* fixed = nullptr;  // kind 2: world then inverse, 16 floats each
};

struct MATERIAL_INSTANCE_T {
    const uint8_t* record = nullptr;
    const float* color = nullptr;  // four floats
    const IModelShader* shader = nullptr;
    std::shared_ptr<CFileTexture>* views = nullptr;
    uint32_t viewCount = 0;
};

struct MESH_INSTANCE_T {
    const uint8_t* record = nullptr;
    const MESH_GEOMETRY_T* geometry = nullptr;
    // This frame's skinned or morphed vertices (none before skinning runs).
    const CBufferBase* transient = nullptr;
    uint32_t transientOffset = 0;
    float* morphWeights = nullptr;
    uint32_t flags = 0;
    int32_t format = 0;
    uint32_t indexCount = 0;
};

// One instance of shared model data: one heap block holding the value buffer, the joint,
// material and mesh instances, the material texture views and the pointer tables of the
// 48-byte records, the collision meshes and the 40-byte records. Everything in it keeps its
// address for the instance's life.
class CModel {
public:
    explicit CModel(std::shared_ptr<CModelData> data);
    virtual ~CModel();
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    const std::shared_ptr<CModelData>& getModelData() const { return mData; }

    float* getValues() { return mValues; }
    const float* getValues() const { return mValues; }
    uint32_t getValueCount() const { return mValueCount; }

    uint32_t getJointCount() const { return mJointCount; }
    JOINT_INSTANCE_T& getJoint(uint32_t i) { return mJoints[i]; }
    const JOINT_INSTANCE_T& getJoint(uint32_t i) const { return mJoints[i]; }
    int32_t findJointIndex(std::string_view name) const;
    // Recomputes one joint's world matrix and inverse from its values and its parent's
    // matrices; callers go through joints in index order.
    void computeJointTransform(uint32_t joint);
    void computeJointTransforms();

    uint32_t getMaterialCount() const { return mMaterialCount; }
    // Past the count: the shared empty instance.
    const MATERIAL_INSTANCE_T& getMaterial(uint32_t i) const;
    // Gives one material of this instance another shader (no change past the count).
    void setMaterialShader(uint32_t i, const IModelShader* shader) {
        if (i < mMaterialCount) mMaterials[i].shader = shader;
    }

    uint32_t getMeshCount() const { return mMeshCount; }
    MESH_INSTANCE_T& getMesh(uint32_t i) { return mMeshes[i]; }
    const MESH_INSTANCE_T& getMesh(uint32_t i) const { return mMeshes[i]; }
    // Binds and draws one mesh after the caller applied a shader. Skinned and morphed meshes
    // draw only once this frame's vertices exist.
    void drawMesh(const MESH_INSTANCE_T& mesh) const;
    // This frame's skinning and morphing; the joint matrices must be current. Skinned meshes
    // whose data went to the GPU are skinned there by transform feedback, the others on the
    // processor; morphing always runs on the processor.
    void skinMeshes();
    // palette[i] = inverse bind matrix i x world matrix of skin joint i; room for the skin
    // joint count. With GPU skinning the first 256 entries also go to the palette buffer at
    // slot 13.
    void computeSkinPalette(MATRIX44_T* palette) const;
    bool hasSkinnedOrMorphed() const { return mbSkinned; }

    const uint8_t* const* getRecords48() const { return mRecords48; }
    const uint8_t* const* getCollisionMeshes() const { return mCollisionMeshes; }
    const uint8_t* const* getRecords40() const { return mRecords40; }
    float* const* getRecord40Values() const { return mRecord40Values; }

private:
    void releaseBlock();

    std::shared_ptr<CModelData> mData;
    void* mBlock = nullptr;
    float* mValues = nullptr;
    uint32_t mValueCount = 0;
    JOINT_INSTANCE_T* mJoints = nullptr;
    uint32_t mJointCount = 0;
    MATERIAL_INSTANCE_T* mMaterials = nullptr;
    uint32_t mMaterialCount = 0;
    std::shared_ptr<CFileTexture>* mViews = nullptr;
    uint32_t mViewCount = 0;
    MESH_INSTANCE_T* mMeshes = nullptr;
    uint32_t mMeshCount = 0;
    const uint8_t** mRecords48 = nullptr;
    const uint8_t** mCollisionMeshes = nullptr;
    const uint8_t** mRecords40 = nullptr;
    float** mRecord40Values = nullptr;
    bool mbSkinned = false;
};

// One skinned mesh on the processor into the vertex ring; one skinned mesh on the GPU into
// the stream-out ring (the palette already uploaded; at most four point draws, one per
// influence count); one morphed mesh (weighted targets added to the base, then carried by
// its palette slot unless -1). Each records its output in the mesh instance.
void skinMeshCpu(MESH_INSTANCE_T& mesh, const MATRIX44_T* palette);
void skinMeshGpu(MESH_INSTANCE_T& mesh, const MATRIX44_T* palette);
void morphMesh(MESH_INSTANCE_T& mesh, const MATRIX44_T* palette);

}  // namespace Zarnik
