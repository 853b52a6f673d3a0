/*
 * Loads a model file into shared, range-checked data, builds instances from it, and deforms and
 * draws their meshes. CModelData copies the model image out of the file and keeps raw pointers
 * into that copy, so later code can read records without checking again. CModel holds its state in
 * one block, where joints, colours and morph weights point into a common value buffer. After
 * values change, computeJointTransforms must run first, then skinMeshes, then drawMesh, since each
 * step reads what the one before it wrote.
 */
#include "device/Model.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "device/Animation.h"
#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/GpuSkinning.h"
#include "device/ModelImage.h"
#include "device/ModelShader.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/SkinScratch.h"
#include "device/TransientBuffer.h"

namespace Zarnik {

namespace {

constexpr const char* kWhat = "Model image";
constexpr uint32_t kVertexFormats = 32;

uint32_t u32At(const uint8_t* record, uint64_t offset) {
    return readAt<uint32_t>(record + offset);
}

// A zeroed record for the empty material instance.
const uint8_t kEmptyMaterialRecord[mdl::MATERIAL_SIZE] = {};
const float kEmptyColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// Returned by getMaterial for an index out of range, so callers get a readable zeroed record and
// colour, with no shader and no views, instead of a null reference.
const MATERIAL_INSTANCE_T kEmptyMaterial{kEmptyMaterialRecord, kEmptyColor, nullptr, nullptr, 0};

// Fixed joints read no values: scale 1 and the rest 0 (the first value 1).
float kFixedLocal[12] = {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace

// The order of the steps matters: readGeometry walks mMeshes and checks joint slots against
// mSkinJointCount, and the texture list is sized from mTextureNames, all filled by readImage.
CModelData::CModelData(const void* file, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(file);
    const CImageReader fileReader(bytes, size, "Model file");
    const uint64_t imageAt = fileReader.get<uint64_t>(mdl::FILE_IMAGE_OFFSET, "header");
    const uint64_t imageSize = fileReader.get<uint64_t>(mdl::FILE_IMAGE_SIZE, "header") & mdl::SIZE_MASK;
    // If the last eight bytes of the header are present, the whole header is.
    fileReader.need(mdl::FILE_HEADER_SIZE - 8, 8, "header");
    fileReader.need(imageAt, imageSize, "model image");
    if (imageSize < mdl::IMAGE_HEADER_SIZE) fileReader.fail("model image");

    mImageSize = imageSize;
    // The records are used in place for the life of this object, so the image gets its own
    // allocation. Its internal pointers are relative to their own fields and stay valid after the
    // copy.
    mImage.reset(new uint8_t[imageSize]);
    std::memcpy(mImage.get(), bytes + imageAt, imageSize);
    readImage();

    // The embedded animation (size 0: none).
    const uint64_t animSize = fileReader.get<uint64_t>(mdl::FILE_ANIMATION_SIZE, "header") & 0xFFFFFFFFu;
    if (animSize != 0) {
        const uint64_t animAt = fileReader.relptr(mdl::FILE_ANIMATION, animSize, "embedded animation");
        mAnimation = std::make_shared<CAnimation>(bytes + animAt, static_cast<size_t>(animSize));
    }

    readGeometry(bytes, size);

    // One empty entry per texture name, to be filled through setTexture. A CModel asks its shaders
    // for views while it is constructed, so textures set later do not reach instances that already
    // exist.
    mTextures.resize(mTextureNames.size());
    for (MATERIAL_T& m : mMaterials) m.shader = getDefaultModelShader();
}

CModelData::~CModelData() = default;

void CModelData::readImage() {
    const CImageReader r(mImage.get(), mImageSize, kWhat);
    const uint8_t* base = mImage.get();

    // Value channels and initial values first: joints, materials and meshes point into the
    // value buffer.
    const auto initial = r.ref(mdl::INITIAL_VALUES, 4, "initial values", 4);
    // The count is kept in 32 bits; a larger one would be cut short and let the range checks below
    // work with the wrong limit.
    if (initial.count > 0xFFFFFFFFu) r.fail("initial values");
    mValueCount = static_cast<uint32_t>(initial.count);
    mInitialValues = reinterpret_cast<const float*>(base + initial.at);
    const auto channels = r.ref(mdl::CHANNELS, mdl::CHANNEL_SIZE, "value channels");
    uint64_t position = 0;
    mChannels.reserve(static_cast<size_t>(channels.count));
    for (uint64_t i = 0; i < channels.count; ++i) {
        const uint64_t at = channels.at + i * mdl::CHANNEL_SIZE;
        CHANNEL_T c;
        c.name = r.string(at, "value channels");
        c.hash = readAt<uint32_t>(base + at + 16);
        c.count = readAt<uint16_t>(base + at + 20);
        c.quaternion = base[at + 22];
        if (c.count < 1 || c.count > 4 || (c.quaternion != 0 && c.count != 4)) r.fail("value channels");
        // A channel's place is not stored but follows from the counts before it: counts 3, 4 and 1
        // start at values 0, 3 and 7 and need at least 8 initial values.
        c.first = static_cast<uint32_t>(position);
        position += c.count;
        if (position > mValueCount) r.fail("value channels");
        mChannels.push_back(c);
    }
    const auto valueRange = [&](uint32_t index, uint64_t count, const char* table) {
        // The first test keeps the subtraction from wrapping. With 10 values, index 4 with count 6
        // passes and index 4 with count 7 fails.
        if (index > mValueCount || count > mValueCount - index) r.fail(table);
    };

    // Joints.
    const auto joints = r.ref(mdl::JOINTS, mdl::JOINT_SIZE, "joints", 4);
    if (joints.count > 0xFFFFFFFFu) r.fail("joints");
    const uint64_t jointCount = joints.count;
    for (uint64_t i = 0; i < jointCount; ++i) {
        const uint64_t at = joints.at + i * mdl::JOINT_SIZE;
        const uint8_t* j = base + at;
        const uint32_t parent = u32At(j, mdl::JOINT_PARENT);
        // A parent must come before its child. computeJointTransforms makes a single ascending
        // pass and reads the parent's finished matrices, and the rule also excludes cycles.
        if (parent != mdl::NO_PARENT && parent >= i) r.fail("joint parents");
        const uint32_t kind = u32At(j, mdl::JOINT_KIND);
        // Kind 2 carries two ready 64-byte matrices, the transform and its inverse, and uses no
        // values. The other kinds read 12 consecutive floats from the value buffer.
        if (kind == 2) {
            r.relptr(at + mdl::JOINT_FIXED, 128, "fixed joint matrices", 4);
        } else {
            valueRange(u32At(j, mdl::JOINT_VALUE_INDEX), 12, "joint values");
        }
        const uint32_t weight = u32At(j, mdl::JOINT_WEIGHT_INDEX);
        if (weight != mdl::NO_VALUE) valueRange(weight, 1, "joint values");
        r.relptr(at + mdl::JOINT_DYNAMIC_BONE, mdl::DYNAMIC_BONE_SIZE, "dynamic bone parameters");
        mJoints.push_back(j);
    }
    const auto jointNames = r.ref(mdl::JOINT_NAMES, mdl::JOINT_NAME_SIZE, "joint names");
    for (uint64_t i = 0; i < jointNames.count; ++i) {
        const uint64_t at = jointNames.at + i * mdl::JOINT_NAME_SIZE;
        r.string(at, "joint names");
        // The joint number follows the 16-byte name reference. findJoint returns it without
        // another check, so it has to be proved here.
        if (readAt<uint32_t>(base + at + 16) >= jointCount) r.fail("joint names");
    }
    mJointNames = jointNames.at;
    mJointNameCount = jointNames.count;

    // Textures.
    const auto textures = r.ref(mdl::TEXTURE_NAMES, mdl::TEXTURE_NAME_SIZE, "texture names");
    const uint32_t textureCount = static_cast<uint32_t>(readAt<uint64_t>(base + mdl::TEXTURE_NAMES + 8));
    if (textureCount > textures.count) r.fail("texture names");
    for (uint32_t i = 0; i < textureCount; ++i) {
        mTextureNames.push_back(
            r.string(textures.at + uint64_t(i) * mdl::TEXTURE_NAME_SIZE, "texture names"));
    }

    // Materials.
    const auto materials = r.ref(mdl::MATERIALS, mdl::MATERIAL_SIZE, "materials", 4);
    for (uint64_t i = 0; i < materials.count; ++i) {
        const uint64_t at = materials.at + i * mdl::MATERIAL_SIZE;
        MATERIAL_T m;
        m.record = base + at;
        r.string(at + mdl::MATERIAL_NAME, "materials");
        r.string(at + mdl::MATERIAL_SHADER, "materials");
        const auto slots = r.ref(at + mdl::MATERIAL_TEXTURES, mdl::TEXTURE_SLOT_SIZE, "material textures");
        for (uint64_t s = 0; s < slots.count; ++s) {
            const uint32_t texture = readAt<uint32_t>(base + slots.at + s * mdl::TEXTURE_SLOT_SIZE);
            if (texture >= textureCount) r.fail("material textures");
            // A slot stores a number into the texture name table, so several slots and materials
            // can share one texture.
            m.slots.push_back(texture);
        }
        const auto params = r.ref(at + mdl::MATERIAL_PARAMS, 1, "material parameters", 4);
        // The parameter block may be absent, which leaves the extend names empty. When present it
        // must have its full size, because the names sit at fixed offsets inside it.
        if (params.count != 0) {
            if (params.count < mdl::PARAM_BLOCK_SIZE) r.fail("material parameters");
            for (int k = 0; k < 4; ++k) {
                m.extendNames[k] =
                    r.string(params.at + mdl::PARAM_EXTEND_NAMES + 16u * k, "material parameters");
            }
        }
        r.ref(at + mdl::MATERIAL_BYTES, 1, "materials");
        // Flag bit 0 means the colour comes from four entries of the value buffer; without it
        // CModel points at the constant colour in the record.
        if ((u32At(m.record, mdl::MATERIAL_FLAGS) & 1u) != 0) {
            valueRange(u32At(m.record, mdl::MATERIAL_COLOR_INDEX), 4, "material colours");
        }
        mMaterials.push_back(std::move(m));
    }

    // Skin palette.
    mSkinJointCount = r.get<uint32_t>(mdl::SKIN_JOINT_COUNT, "skin joints");
    if (mSkinJointCount != 0) {
        const uint64_t indices = r.relptr(mdl::SKIN_JOINTS, uint64_t(mSkinJointCount) * 4, "skin joints");
        mSkinJoints = base + indices;
        mInverseBind = base + r.relptr(mdl::SKIN_INVERSE_BIND, uint64_t(mSkinJointCount) * 64,
                                       "inverse bind matrices", 4);
        // computeSkinPalette indexes the joints with these numbers unchecked, so each must name an
        // existing joint.
        for (uint32_t i = 0; i < mSkinJointCount; ++i) {
            if (readAt<uint32_t>(base + indices + uint64_t(i) * 4) >= jointCount) r.fail("skin joints");
        }
    }

    // Meshes.
    const auto meshes = r.ref(mdl::MESHES, mdl::MESH_SIZE, "meshes", 4);
    for (uint64_t i = 0; i < meshes.count; ++i) {
        const uint64_t at = meshes.at + i * mdl::MESH_SIZE;
        const uint8_t* m = base + at;
        const uint32_t flags = u32At(m, mdl::MESH_FLAGS);
        const uint32_t joint = u32At(m, mdl::MESH_JOINT);
        if (joint != mdl::NO_PARENT && joint >= jointCount) r.fail("meshes");
        if (u32At(m, mdl::MESH_MATERIAL) >= mMaterials.size()) r.fail("meshes");
        if (u32At(m, mdl::MESH_FORMAT) >= kVertexFormats) r.fail("meshes");
        // The morphed flag is tested before the skinned one here and in the later steps, so a mesh
        // with both is treated as morphed. The same field then leads to different data: one
        // palette number, or -1 for none, when morphed, and four 16-bit vertex counts when
        // skinned.
        if ((flags & mdl::MESH_FLAG_MORPHED) != 0) {
            valueRange(u32At(m, mdl::MESH_MORPH_INDEX), u32At(m, mdl::MESH_MORPH_COUNT), "morph weights");
            const uint64_t slot = r.relptr(at + mdl::MESH_SKIN_TABLE, 4, "mesh skin tables");
            const int32_t palette = readAt<int32_t>(base + slot);
            if (palette < -1 || (palette >= 0 && static_cast<uint32_t>(palette) >= mSkinJointCount)) {
                r.fail("mesh skin tables");
            }
        } else if ((flags & mdl::MESH_FLAG_SKINNED) != 0) {
            const uint64_t counts = r.relptr(at + mdl::MESH_SKIN_TABLE, 8, "mesh skin tables");
            uint64_t sum = 0;
            for (int k = 0; k < 4; ++k) sum += readAt<uint16_t>(base + counts + 2u * k);
            // The counts say how many vertices have one, two, three and four influences. Skinning
            // writes one output vertex for each, into room sized by the mesh's vertex count, so
            // counts of 10, 20, 5 and 0 need at least 35 vertices.
            if (sum > u32At(m, mdl::MESH_VERTEX_COUNT)) r.fail("mesh skin tables");
        }
        r.relptr(at + mdl::MESH_DRAW, mdl::MESH_DRAW_SIZE, "mesh draw records", 4);
        mMeshes.push_back(m);
    }
    const auto meshNames = r.ref(mdl::MESH_NAMES, mdl::MESH_NAME_SIZE, "mesh names");
    for (uint64_t i = 0; i < meshNames.count; ++i) {
        const uint64_t at = meshNames.at + i * mdl::MESH_NAME_SIZE;
        r.string(at, "mesh names");
        const uint64_t index = r.relptr(at + 16, 4, "mesh names");
        const int32_t mesh = readAt<int32_t>(base + index);
        // A negative number is accepted as a name without a mesh; findMesh and getMeshOfName
        // report it as -1.
        if (mesh >= 0 && static_cast<uint64_t>(mesh) >= meshes.count) r.fail("mesh names");
    }
    mMeshNames = meshNames.at;
    mMeshNameCount = meshNames.count;

    // The three record tables.
    const auto records48 = r.ref(mdl::RECORDS48, mdl::RECORD48_SIZE, "48-byte records", 4);
    for (uint64_t i = 0; i < records48.count; ++i)
        mRecords48.push_back(base + records48.at + i * mdl::RECORD48_SIZE);
    // Read in place with 64-bit fields: 8-byte aligned.
    const auto collision = r.ref(mdl::COLLISION_MESHES, mdl::COLLISION_MESH_SIZE, "collision meshes", 8);
    for (uint64_t i = 0; i < collision.count; ++i) {
        const uint8_t* c = base + collision.at + i * mdl::COLLISION_MESH_SIZE;
        const uint64_t at = collision.at + i * mdl::COLLISION_MESH_SIZE;
        if (u32At(c, 0x10) >= jointCount) r.fail("collision meshes");
        // The ray tests and the sphere push-out read these arrays unchecked: each must lie in
        // the image and every vertex number must name a vertex.
        const auto array = [&](uint64_t field, uint64_t elementSize) -> std::pair<uint64_t, uint32_t> {
            const uint32_t count = u32At(c, field + 8);
            // An empty array is accepted whatever its pointer field holds, since nothing will be
            // read through it.
            if (count == 0) return {0, 0};
            return {r.relptr(at + field, uint64_t(count) * elementSize, "collision meshes"), count};
        };
        const uint32_t vertexCount = array(24, 12).second;
        const auto checkIndices = [&](uint64_t field, uint32_t perElement) {
            const auto [data, count] = array(field, 2u * perElement);
            for (uint64_t k = 0; k < uint64_t(count) * perElement; ++k) {
                if (readAt<uint16_t>(base + data + 2 * k) >= vertexCount) r.fail("collision meshes");
            }
        };
        // Field 40 holds triples and field 56 pairs of 16-bit vertex numbers, which gives element
        // sizes of 6 and 4 bytes. The vertex array has to be measured first because its count is
        // the limit for both.
        checkIndices(40, 3);
        checkIndices(56, 2);
        mCollisionMeshes.push_back(c);
    }
    const auto records40 = r.ref(mdl::RECORDS40, mdl::RECORD40_SIZE, "40-byte records", 4);
    for (uint64_t i = 0; i < records40.count; ++i) {
        const uint8_t* c = base + records40.at + i * mdl::RECORD40_SIZE;
        // CModel turns this index into a pointer to a single float in its value buffer.
        valueRange(u32At(c, 0x14), 1, "40-byte records");
        mRecords40.push_back(c);
    }

    // Model parameters and their tag text.
    const uint64_t params = r.relptr(mdl::MODEL_PARAMS, mdl::MODEL_PARAM_SIZE, "model parameters", 4);
    mModelParams = base + params;
    mTagText = r.string(params + 24, "model parameters");
}

// Geometry lies in the file outside the copied image, so it gets its own reader. The block leads
// to one record per mesh, in mesh order, with references to vertex, index and skin data 16 bytes
// apart. A mesh's data is copied or handed to a buffer only after all the checks on that mesh have
// passed.
void CModelData::readGeometry(const uint8_t* file, uint64_t size) {
    const CImageReader r(file, size, "Model geometry");
    const uint64_t block = r.relptr(mdl::FILE_GEOMETRY, 8, "geometry block");
    const uint64_t records = r.relptr(block, mMeshes.size() * mdl::GEOMETRY_SIZE, "mesh geometry");
    const bool gpuSkinning = isGpuSkinning();
    mGeometry.resize(mMeshes.size());
    for (size_t i = 0; i < mMeshes.size(); ++i) {
        const uint64_t at = records + i * mdl::GEOMETRY_SIZE;
        const uint8_t* mesh = mMeshes[i];
        const uint32_t flags = u32At(mesh, mdl::MESH_FLAGS);
        const int32_t format = static_cast<int32_t>(u32At(mesh, mdl::MESH_FORMAT));
        const uint32_t vertexCount = u32At(mesh, mdl::MESH_VERTEX_COUNT);
        const uint32_t indexCount = u32At(mesh, mdl::MESH_INDEX_COUNT);
        const auto vertices = r.ref(at, 1, "vertex data");
        const auto indices = r.ref(at + 16, 1, "index data", 2);
        const auto skin = r.ref(at + 32, 1, "skin data");
        // Only the slot 0 stride counts here. The slot 1 data of a deformed mesh is produced by
        // skinning and morphing. The product is formed in 64 bits so that a large vertex count
        // cannot wrap.
        if (uint64_t(vertexCount) * getVertexStride(format, 0) > vertices.count) r.fail("vertex data");
        if (uint64_t(indexCount) * 2 > indices.count) r.fail("index data");
        for (uint32_t k = 0; k < indexCount; ++k) {
            // This also refuses 0xFFFF, the usual strip restart value, unless the mesh has at
            // least 65536 vertices.
            if (readAt<uint16_t>(file + indices.at + 2u * k) >= vertexCount) r.fail("index data");
        }
        // Buffer sizes are passed on as 32-bit numbers, so larger blocks are refused before the
        // casts below.
        if (vertices.count > 0xFFFFFFFFu || indices.count > 0xFFFFFFFFu || skin.count > 0xFFFFFFFFu) {
            r.fail("mesh geometry");
        }
        checkSkinData(r, mesh, file + skin.at, skin.count);
        MESH_GEOMETRY_T& g = mGeometry[i];
        copyPositions(g, mesh, file + vertices.at, file + indices.at);
        if (vertices.count != 0) {
            g.vertices = createImmutableBuffer(CImmutableBuffer::KIND_VERTEX, file + vertices.at,
                                               static_cast<uint32_t>(vertices.count));
        }
        if (indices.count != 0) {
            g.indices = createImmutableBuffer(CImmutableBuffer::KIND_INDEX, file + indices.at,
                                              static_cast<uint32_t>(indices.count));
        }
        if (skin.count != 0) {
            // Skin data goes to exactly one place. Morphing runs on the CPU and needs the heap
            // copy even when GPU skinning is on; skinMeshes later chooses its path by which of the
            // two is filled.
            if (gpuSkinning && (flags & mdl::MESH_FLAG_MORPHED) == 0 &&
                (flags & mdl::MESH_FLAG_SKINNED) != 0) {
                g.skinBuffer = createImmutableBuffer(CImmutableBuffer::KIND_VERTEX, file + skin.at,
                                                     static_cast<uint32_t>(skin.count));
            } else {
                g.skinData.assign(file + skin.at, file + skin.at + skin.count);
            }
        }
    }
}

// Keeps a CPU copy of the positions, triangles and distinct edges of rigid triangle lists and
// widens the model bounds by them. Deformed meshes and strips are left out, so their arrays stay
// empty. The positions are taken as stored, without any joint transform, and the bounds are in
// that same space.
void CModelData::copyPositions(MESH_GEOMETRY_T& g, const uint8_t* mesh, const uint8_t* vertices,
                               const uint8_t* indices) {
    const uint32_t flags = u32At(mesh, mdl::MESH_FLAGS);
    if ((flags & (mdl::MESH_FLAG_MORPHED | mdl::MESH_FLAG_SKINNED)) != 0 ||
        (flags & mdl::MESH_FLAG_LIST) == 0)
        return;
    const int32_t format = static_cast<int32_t>(u32At(mesh, mdl::MESH_FORMAT));
    const uint32_t stride = getVertexStride(format, 0);
    // The first 12 bytes of each vertex are copied as its position, so a shorter vertex has too
    // little to copy.
    if (stride < 12) return;
    const uint32_t vertexCount = u32At(mesh, mdl::MESH_VERTEX_COUNT);
    // Drops an incomplete last triangle: 8 indices become 6.
    const uint32_t indexCount = u32At(mesh, mdl::MESH_INDEX_COUNT) / 3 * 3;
    g.positions.resize(size_t(vertexCount) * 3);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        std::memcpy(&g.positions[size_t(v) * 3], vertices + size_t(v) * stride, 12);
        for (int k = 0; k < 3; ++k) {
            const float p = g.positions[size_t(v) * 3 + k];
            // The first vertex copied for the whole model sets both limits on all three axes;
            // those after it, also from later meshes, only widen them.
            if (!mbBounds || p < mBoundsMin[k]) mBoundsMin[k] = p;
            if (!mbBounds || p > mBoundsMax[k]) mBoundsMax[k] = p;
        }
        mbBounds = true;
    }
    g.triangles.resize(indexCount);
    if (indexCount != 0) std::memcpy(g.triangles.data(), indices, size_t(indexCount) * 2);
    std::vector<uint32_t> seen;
    seen.reserve(indexCount);
    for (uint32_t t = 0; t + 2 < indexCount; t += 3) {
        for (int e = 0; e < 3; ++e) {
            uint16_t a = g.triangles[t + e], b = g.triangles[t + (e + 1) % 3];
            // Putting the smaller number first gives an edge the same key from either side.
            // Triangles 0,1,2 and 2,1,3 produce six keys, with 1-2 stored twice as 0x00010002, and
            // five edges remain after sorting and removing duplicates.
            if (a > b) std::swap(a, b);
            seen.push_back(uint32_t(a) << 16 | b);
        }
    }
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    for (const uint32_t pair : seen) {
        g.edges.push_back(static_cast<uint16_t>(pair >> 16));
        g.edges.push_back(static_cast<uint16_t>(pair & 0xFFFFu));
    }
}

// The skinning and morphing loops read these bytes unchecked: the groups or blocks must fit
// and every joint slot a vertex uses must name a palette entry.
void CModelData::checkSkinData(const CImageReader& r, const uint8_t* mesh, const uint8_t* data,
                               uint64_t size) const {
    const uint32_t flags = u32At(mesh, mdl::MESH_FLAGS);
    const bool tangent = isTangentSkinFormat(static_cast<int32_t>(u32At(mesh, mdl::MESH_FORMAT)));
    if ((flags & mdl::MESH_FLAG_MORPHED) != 0) {
        // A morphed mesh stores its base vertices and then one equally large block of deltas per
        // target. With 2 targets, 100 vertices and a 24-byte stride that is 3 * 100 * 24 = 7200
        // bytes.
        const uint64_t need = (uint64_t(u32At(mesh, mdl::MESH_MORPH_COUNT)) + 1) *
                              u32At(mesh, mdl::MESH_VERTEX_COUNT) * getSkinOutputStride(tangent);
        if (size < need) r.fail("morph data");
    } else if ((flags & mdl::MESH_FLAG_SKINNED) != 0) {
        // Only a skinned mesh's skin table was checked to lie in the image; any other mesh's
        // reference may point anywhere.
        const uint8_t* table = mesh + mdl::MESH_SKIN_TABLE + readAt<int64_t>(mesh + mdl::MESH_SKIN_TABLE);
        // The four groups lie back to back, so the position carries over from one to the next. It
        // advances only over bytes already checked, which keeps size - at from wrapping.
        uint64_t at = 0;
        for (uint32_t k = 1; k <= 4; ++k) {
            const uint32_t n = readAt<uint16_t>(table + 2u * (k - 1));
            const uint32_t stride = getSkinInputStride(tangent, k);
            if (size - at < uint64_t(n) * stride) r.fail("skin data");
            // The slot bytes follow the position and its directions: one direction makes 24 bytes,
            // three make 48. Only the first k slot bytes are used by a vertex with k influences,
            // so only those are checked.
            const uint32_t slotsAt = tangent ? 48 : 24;
            for (uint32_t v = 0; v < n; ++v, at += stride) {
                for (uint32_t b = 0; b < k; ++b) {
                    if (data[at + slotsAt + b] >= mSkinJointCount) r.fail("skin data");
                }
            }
        }
    }
}

uint32_t CModelData::getSkinJoint(uint32_t i) const {
    return readAt<uint32_t>(mSkinJoints + uint64_t(i) * 4);
}

MATRIX44_T CModelData::getInverseBind(uint32_t i) const {
    MATRIX44_T m;
    std::memcpy(&m, mInverseBind + uint64_t(i) * 64, 64);
    return m;
}

const float* CModelData::getBoundingSphere() const {
    return reinterpret_cast<const float*>(mImage.get() + mdl::BOUNDING_SPHERE);
}

// Binary search over a table whose entries begin with a name reference and are sorted by name in
// byte order, as string_view compares them; an unsorted table would make it miss names. The result
// is the entry's place in the name table, not a joint or mesh number, which the callers look up
// from the entry.
int32_t CModelData::search(uint64_t table, uint64_t count, uint64_t entrySize, std::string_view name) const {
    const CImageReader r(mImage.get(), mImageSize, kWhat);
    uint64_t lo = 0, hi = count;
    while (lo < hi) {
        const uint64_t mid = lo + (hi - lo) / 2;
        const uint64_t at = table + mid * entrySize;
        const std::string_view entry = r.string(at, "names");
        const int c = entry.compare(name);
        if (c == 0) return static_cast<int32_t>(mid);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return -1;
}

int32_t CModelData::findJoint(std::string_view name) const {
    const int32_t entry = search(mJointNames, mJointNameCount, mdl::JOINT_NAME_SIZE, name);
    if (entry < 0) return -1;
    return static_cast<int32_t>(
        readAt<uint32_t>(mImage.get() + mJointNames + uint64_t(entry) * mdl::JOINT_NAME_SIZE + 16));
}

int32_t CModelData::findMesh(std::string_view name) const {
    const int32_t entry = search(mMeshNames, mMeshNameCount, mdl::MESH_NAME_SIZE, name);
    if (entry < 0) return -1;
    // The entry holds a relative pointer to the mesh number rather than the number itself.
    // readImage has checked both steps for each entry, so they are followed directly here.
    const uint64_t at = mMeshNames + uint64_t(entry) * mdl::MESH_NAME_SIZE + 16;
    const uint8_t* index = mImage.get() + at + readAt<int64_t>(mImage.get() + at);
    const int32_t mesh = readAt<int32_t>(index);
    return mesh < 0 ? -1 : mesh;
}

// The entry counts through the name table, whose order need not match the mesh order;
// getMeshOfName gives the mesh for the same entry.
std::string_view CModelData::getMeshName(uint32_t entry) const {
    if (entry >= mMeshNameCount) return {};
    const CImageReader r(mImage.get(), mImageSize, kWhat);
    return r.string(mMeshNames + uint64_t(entry) * mdl::MESH_NAME_SIZE, "names");
}

int32_t CModelData::getMeshOfName(uint32_t entry) const {
    if (entry >= mMeshNameCount) return -1;
    const uint64_t at = mMeshNames + uint64_t(entry) * mdl::MESH_NAME_SIZE + 16;
    const uint8_t* index = mImage.get() + at + readAt<int64_t>(mImage.get() + at);
    const int32_t mesh = readAt<int32_t>(index);
    return mesh < 0 ? -1 : mesh;
}

void CModelData::setTexture(uint32_t i, std::shared_ptr<CFileTextureData> texture) {
    // An index without a texture name is ignored.
    if (i < mTextures.size()) mTextures[i] = std::move(texture);
}

// ---------------------------------------------------------------------------------------

namespace {

size_t alignUp(size_t n) {
    // Rounds up to a multiple of 16, so 17 becomes 32 while 0 and 32 stay as they are.
    return (n + 15) & ~size_t(15);
}

}  // namespace

// Measures all arrays, allocates them as one block, and then links the instances to the records
// and values. Holding the shared data keeps those records alive, since the instances store raw
// pointers into it.
CModel::CModel(std::shared_ptr<CModelData> data) : mData(std::move(data)) {
    const CModelData& d = *mData;
    mValueCount = d.getValueCount();
    mJointCount = d.getJointCount();
    mMaterialCount = d.getMaterialCount();
    mMeshCount = d.getMeshCount();
    for (uint32_t i = 0; i < mMaterialCount; ++i)
        mViewCount += static_cast<uint32_t>(d.getMaterialTextures(i).size());
    const uint32_t n48 = d.getRecord48Count(), nCollision = d.getCollisionMeshCount(),
                   n40 = d.getRecord40Count();

    // One block: values, joints, materials, views, meshes, the pointer tables.
    size_t at = 0;
    const size_t valuesAt = at;
    at = alignUp(at + sizeof(float) * mValueCount);
    const size_t jointsAt = at;
    at = alignUp(at + sizeof(JOINT_INSTANCE_T) * mJointCount);
    const size_t materialsAt = at;
    at = alignUp(at + sizeof(MATERIAL_INSTANCE_T) * mMaterialCount);
    const size_t viewsAt = at;
    at = alignUp(at + sizeof(std::shared_ptr<CFileTexture>) * mViewCount);
    const size_t meshesAt = at;
    at = alignUp(at + sizeof(MESH_INSTANCE_T) * mMeshCount);
    const size_t tablesAt = at;
    // Three tables of record pointers and one of value pointers. The last has an entry for each
    // 40-byte record, hence twice n40.
    at = alignUp(at + sizeof(void*) * (size_t(n48) + nCollision + 2 * size_t(n40)));
    // The minimum size gives even an empty model a real block, because a null mBlock means that
    // the block has been released.
    mBlock = ::operator new(std::max<size_t>(at, 16), std::align_val_t(16));
    auto* block = static_cast<uint8_t*>(mBlock);

    mValues = reinterpret_cast<float*>(block + valuesAt);
    // The values stay zero until the end of the constructor. A shader asked for textures before
    // then can already follow an animated colour pointer, but finds zeros there.
    std::fill(mValues, mValues + mValueCount, 0.0f);
    mJoints = reinterpret_cast<JOINT_INSTANCE_T*>(block + jointsAt);
    for (uint32_t i = 0; i < mJointCount; ++i) new (&mJoints[i]) JOINT_INSTANCE_T();
    mMaterials = reinterpret_cast<MATERIAL_INSTANCE_T*>(block + materialsAt);
    for (uint32_t i = 0; i < mMaterialCount; ++i) new (&mMaterials[i]) MATERIAL_INSTANCE_T();
    mViews = reinterpret_cast<std::shared_ptr<CFileTexture>*>(block + viewsAt);
    // All views exist, though empty, before anything below can throw, so releaseBlock can destroy
    // every one of them after a failure halfway through.
    for (uint32_t i = 0; i < mViewCount; ++i) new (&mViews[i]) std::shared_ptr<CFileTexture>();
    mMeshes = reinterpret_cast<MESH_INSTANCE_T*>(block + meshesAt);
    for (uint32_t i = 0; i < mMeshCount; ++i) new (&mMeshes[i]) MESH_INSTANCE_T();
    auto** tables = reinterpret_cast<const uint8_t**>(block + tablesAt);
    mRecords48 = tables;
    mCollisionMeshes = tables + n48;
    mRecords40 = tables + n48 + nCollision;
    mRecord40Values =
        reinterpret_cast<float**>(block + tablesAt + sizeof(void*) * (size_t(n48) + nCollision + n40));

    try {
        for (uint32_t i = 0; i < mJointCount; ++i) {
            JOINT_INSTANCE_T& j = mJoints[i];
            j.record = d.getJointRecord(i);
            j.parent = readAt<uint32_t>(j.record + mdl::JOINT_PARENT);
            j.kind = readAt<uint32_t>(j.record + mdl::JOINT_KIND);
            // Kind 2 has no values of its own; the other kinds replace this pointer below.
            j.local = kFixedLocal;
            if (j.kind == 2) {
                j.fixed = reinterpret_cast<const float*>(j.record + mdl::JOINT_FIXED +
                                                         readAt<int64_t>(j.record + mdl::JOINT_FIXED));
            } else {
                j.local = mValues + readAt<uint32_t>(j.record + mdl::JOINT_VALUE_INDEX);
            }
            const uint32_t weight = readAt<uint32_t>(j.record + mdl::JOINT_WEIGHT_INDEX);
            j.dynamicWeight = weight == mdl::NO_VALUE ? nullptr : mValues + weight;
        }

        uint32_t view = 0;
        for (uint32_t i = 0; i < mMaterialCount; ++i) {
            MATERIAL_INSTANCE_T& m = mMaterials[i];
            m.record = d.getMaterialRecord(i);
            const bool animated = (readAt<uint32_t>(m.record + mdl::MATERIAL_FLAGS) & 1u) != 0;
            m.color = animated ? mValues + readAt<uint32_t>(m.record + mdl::MATERIAL_COLOR_INDEX)
                               : reinterpret_cast<const float*>(m.record + mdl::MATERIAL_COLOR);
            m.shader = d.getShader(i);
            // Materials take consecutive pieces of one view array: with 2 slots in the first and 3
            // in the second, they start at views 0 and 2. Without a shader the views stay null.
            m.views = mViews + view;
            const std::vector<uint32_t>& slots = d.getMaterialTextures(i);
            m.viewCount = static_cast<uint32_t>(slots.size());
            view += m.viewCount;
            for (uint32_t s = 0; s < m.viewCount; ++s) {
                if (m.shader) m.views[s] = m.shader->createTexture(d.getTexture(slots[s]), m, s, d);
            }
        }

        for (uint32_t i = 0; i < mMeshCount; ++i) {
            MESH_INSTANCE_T& m = mMeshes[i];
            m.record = d.getMeshRecord(i);
            m.geometry = &d.getGeometry(i);
            m.flags = readAt<uint32_t>(m.record + mdl::MESH_FLAGS);
            m.format = static_cast<int32_t>(readAt<uint32_t>(m.record + mdl::MESH_FORMAT));
            m.indexCount = readAt<uint32_t>(m.record + mdl::MESH_INDEX_COUNT);
            if ((m.flags & mdl::MESH_FLAG_MORPHED) != 0) {
                m.morphWeights = mValues + readAt<uint32_t>(m.record + mdl::MESH_MORPH_INDEX);
            }
            if ((m.flags & (mdl::MESH_FLAG_MORPHED | mdl::MESH_FLAG_SKINNED)) != 0) mbSkinned = true;
        }
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the block has to
        // be released here.
        releaseBlock();
        throw;
    }

    for (uint32_t i = 0; i < n48; ++i) mRecords48[i] = d.getRecord48(i);
    for (uint32_t i = 0; i < nCollision; ++i) mCollisionMeshes[i] = d.getCollisionMesh(i);
    for (uint32_t i = 0; i < n40; ++i) {
        mRecords40[i] = d.getRecord40(i);
        mRecord40Values[i] = mValues + readAt<uint32_t>(mRecords40[i] + 0x14);
    }

    // Must come before the joint transforms, which read their scale, rotation and translation from
    // these values.
    if (mValueCount != 0) std::memcpy(mValues, d.getInitialValues(), sizeof(float) * mValueCount);
    computeJointTransforms();
}

CModel::~CModel() {
    releaseBlock();
}

void CModel::releaseBlock() {
    if (!mBlock) return;
    // The views are the only objects in the block destroyed by hand. Anything added to the block
    // that owns a resource needs the same treatment.
    for (uint32_t i = 0; i < mViewCount; ++i) mViews[i].~shared_ptr();
    ::operator delete(mBlock, std::align_val_t(16));
    mBlock = nullptr;
}

int32_t CModel::findJointIndex(std::string_view name) const {
    return mData->findJoint(name);
}

namespace {

// Scale-rotation-translation rows and their inverse. A zero scale gives 0 in the inverse.
void localMatrices(const float* v, MATRIX44_T& local, MATRIX44_T& inverse) {
    float rot[3][3];
    // The values are laid out with scale in entries 1 to 3, the quaternion from 4 and the
    // translation in 8 to 10. Entry 11 is the scale compensation weight used by joints of kind 3.
    quaternionRows(v + 4, rot);
    const float scale[3] = {v[1], v[2], v[3]};
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) local.m[i][k] = rot[i][k] * scale[i];
        local.m[i][3] = 0.0f;
    }
    local.m[3][0] = v[8];
    local.m[3][1] = v[9];
    local.m[3][2] = v[10];
    local.m[3][3] = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Vectors are rows, so local scales first and then rotates. The inverse uses the
        // transposed rotation and divides column k by scale k, which holds only while the rotation
        // rows are orthonormal.
        for (int k = 0; k < 3; ++k) inverse.m[i][k] = scale[k] == 0.0f ? 0.0f : rot[k][i] / scale[k];
        inverse.m[i][3] = 0.0f;
    }
    for (int k = 0; k < 3; ++k) {
        // The inverse translation is the negated translation taken through the inverse 3x3 part.
        // Without rotation, scale 2 and translation 10 on x give -5.
        inverse.m[3][k] = -((v[8] * inverse.m[0][k] + v[10] * inverse.m[2][k]) + v[9] * inverse.m[1][k]);
    }
    inverse.m[3][3] = 1.0f;
}

MATRIX44_T diagonal(float x, float y, float z) {
    MATRIX44_T d = kIdentity44;
    d.m[0][0] = x;
    d.m[1][1] = y;
    d.m[2][2] = z;
    return d;
}

}  // namespace

void CModel::computeJointTransform(uint32_t index) {
    if (index >= mJointCount) return;
    JOINT_INSTANCE_T& j = mJoints[index];
    // readImage ensures that a real parent has a lower index; anything else is treated as no
    // parent and makes this joint a root.
    const JOINT_INSTANCE_T* parent = j.parent < index ? &mJoints[j.parent] : nullptr;
    switch (j.kind) {
        case 1:
        case 3: {
            MATRIX44_T local, inverse;
            localMatrices(j.local, local, inverse);
            if (!parent) {
                j.world = local;
                j.inverse = inverse;
            } else if (j.kind == 1) {
                // With row vectors the child's matrix stands on the left. The inverse of a product
                // reverses the order, so the parent's inverse comes first.
                j.world = multiply44(local, parent->world);
                j.inverse = multiply44(parent->inverse, inverse);
            } else {
                // Undo the parent's scale by the compensation weight; an axis the parent
                // scales to nothing is left alone rather than divided by zero.
                float k[3], invK[3];
                for (int a = 0; a < 3; ++a) {
                    const float s = parent->local[1 + a];
                    // The weight blends between no compensation and full compensation. For a
                    // parent scale of 2, weight 0 gives 1, weight 0.5 gives 0.75 and weight 1
                    // gives 0.5. Only the parent's own scale is undone, not that of joints further
                    // up.
                    k[a] = s == 0.0f ? 1.0f : (1.0f / s - 1.0f) * j.local[11] + 1.0f;
                    invK[a] = k[a] == 0.0f ? 0.0f : 1.0f / k[a];
                }
                // The compensation stands between the local matrix and the parent, so it affects
                // the joint's translation as well as its axes.
                j.world = multiply44(multiply44(local, diagonal(k[0], k[1], k[2])), parent->world);
                j.inverse =
                    multiply44(multiply44(parent->inverse, diagonal(invK[0], invK[1], invK[2])), inverse);
            }
            break;
        }
        case 2: {
            MATRIX44_T world, inverse;
            std::memcpy(&world, j.fixed, 64);
            std::memcpy(&inverse, j.fixed + 16, 64);
            if (parent) {
                j.world = multiply44(world, parent->world);
                j.inverse = multiply44(parent->inverse, inverse);
            } else {
                j.world = world;
                j.inverse = inverse;
            }
            break;
        }
        // A joint of another kind keeps the matrices it already has.
        default:
            break;
    }
}

void CModel::computeJointTransforms() {
    // Ascending order means each parent is finished before its children. Recomputing a single
    // joint does not update the joints below it, so a change high in the tree needs this full
    // pass.
    for (uint32_t i = 0; i < mJointCount; ++i) computeJointTransform(i);
}

const MATERIAL_INSTANCE_T& CModel::getMaterial(uint32_t i) const {
    return i < mMaterialCount ? mMaterials[i] : kEmptyMaterial;
}

// Rigid meshes are drawn from their own vertex buffer alone. Deformed meshes combine the
// unchanging slot 0 data with the slot 1 output of skinMeshes, which must therefore have run since
// the values last changed.
void CModel::drawMesh(const MESH_INSTANCE_T& mesh) const {
    const MESH_GEOMETRY_T* g = mesh.geometry;
    if (!g || !g->vertices || !g->indices || mesh.indexCount == 0) return;
    if ((mesh.flags & (mdl::MESH_FLAG_MORPHED | mdl::MESH_FLAG_SKINNED)) != 0) {
        // No deformed vertices were produced, so there is nothing to bind to slot 1 and the mesh
        // is left out.
        if (!mesh.transient) return;
        const CBufferBase* buffers[2] = {g->vertices.get(), mesh.transient};
        const uint32_t offsets[2] = {0, mesh.transientOffset};
        bindVertexBuffers(buffers, 2, mesh.format, offsets);
    } else {
        g->vertices->bindVertexBuffer(mesh.format);
    }
    bindIndexBuffer(g->indices.get(), 0);
    drawIndexed(mesh.indexCount,
                (mesh.flags & mdl::MESH_FLAG_LIST) != 0 ? TOPOLOGY_TRIANGLE_LIST : TOPOLOGY_TRIANGLE_STRIP);
}

// ---------------------------------------------------------------------------------------

namespace {

inline void point(const float* p, const MATRIX44_T& m, float* out) {
    // Row 3 adds the translation, which direction leaves out. For both functions out must not
    // overlap the input, because each component is written while the later ones still need all
    // three inputs.
    for (int k = 0; k < 3; ++k) out[k] = p[0] * m.m[0][k] + p[1] * m.m[1][k] + p[2] * m.m[2][k] + m.m[3][k];
}

inline void direction(const float* d, const MATRIX44_T& m, float* out) {
    for (int k = 0; k < 3; ++k) out[k] = d[0] * m.m[0][k] + d[1] * m.m[1][k] + d[2] * m.m[2][k];
}

const uint8_t* skinTable(const MESH_INSTANCE_T& mesh) {
    // The stored offset counts from the address of the field itself.
    return mesh.record + mdl::MESH_SKIN_TABLE + readAt<int64_t>(mesh.record + mdl::MESH_SKIN_TABLE);
}

// The ring room of a mesh's output, mapped; the caller unmaps the vertex ring.
float* takeOutput(MESH_INSTANCE_T& mesh, uint32_t bytes) {
    CTransientRing* ring = getTransientRing(CTransientRing::KIND_VERTEX);
    if (!ring) return nullptr;
    const auto room = CSubdivisionBuffer::allocate(*ring, bytes);
    // Remembered for drawMesh, which binds the block at this offset. The room belongs to the ring,
    // not to the mesh.
    mesh.transient = room.block;
    mesh.transientOffset = room.offset;
    return static_cast<float*>(room.pointer);
}

}  // namespace

void CModel::computeSkinPalette(MATRIX44_T* palette) const {
    const uint32_t n = mData->getSkinJointCount();
    for (uint32_t i = 0; i < n; ++i) {
        // The inverse bind matrix takes a vertex from the bind pose into joint space, and the
        // world matrix takes it to where the joint is now. A joint still in its bind pose gives
        // the identity, up to rounding.
        palette[i] = multiply44(mData->getInverseBind(i), mJoints[mData->getSkinJoint(i)].world);
    }
    uploadSkinPalette(palette, n);
}

// Deforms each morphed or skinned mesh into new ring room and leaves the place in the mesh for
// drawMesh. The joint matrices must be up to date, since one palette is built here and shared by
// all meshes of the model.
void CModel::skinMeshes() {
    if (!mbSkinned) return;
    CGpuSkinning* gpu = getGpuSkinning();
    if (gpu) {
        clearVertexBuffers(4);
        gpu->begin();
    }
    const uint32_t n = mData->getSkinJointCount();
    CSkinScratch& scratch = CSkinScratch::get();
    auto* palette = static_cast<MATRIX44_T*>(scratch.allocate(sizeof(MATRIX44_T) * n));
    computeSkinPalette(palette);
    for (uint32_t i = 0; i < mMeshCount; ++i) {
        MESH_INSTANCE_T& mesh = mMeshes[i];
        // Forget the previous output first, so that a mesh that produces nothing this time is not
        // drawn from old ring memory.
        mesh.transient = nullptr;
        if ((mesh.flags & mdl::MESH_FLAG_MORPHED) != 0) {
            morphMesh(mesh, palette);
        } else if ((mesh.flags & mdl::MESH_FLAG_SKINNED) != 0) {
            // The loader gave the skin data to the GPU when GPU skinning was on, else kept
            // the heap copy.
            if (gpu && mesh.geometry->skinBuffer) {
                skinMeshGpu(mesh, palette);
            } else if (!mesh.geometry->skinData.empty()) {
                skinMeshCpu(mesh, palette);
            }
        }
    }
    scratch.release(palette);
    if (gpu) gpu->end();
}

namespace {

// One influence group, with the layout and the influence count fixed so the loops unroll.
template <bool kTangent, uint32_t kInfluences>
void skinGroup(const uint8_t*& in, float*& out, uint32_t count, const MATRIX44_T* palette) {
    // Both pointers are references and end up past this group, where the next group continues. The
    // matrix index comes from a slot byte that checkSkinData has already compared with the palette
    // size.
    constexpr int kDirections = kTangent ? 3 : 1;
    constexpr uint32_t kSlotsAt = kTangent ? 48 : 24;
    // Four bytes are set aside for slots whatever the influence count, and one weight fewer than
    // influences is stored. Three influences with one direction take 24 + 4 + 2 * 4 = 36 bytes.
    constexpr uint32_t kStride = kSlotsAt + 4 * kInfluences;
    constexpr uint32_t kOut = 3 * (kDirections + 1);
    for (uint32_t v = 0; v < count; ++v, in += kStride, out += kOut) {
        float f[kOut];
        std::memcpy(f, in, kSlotsAt);
        float w[kInfluences];
        // The last weight is what remains of 1, so the weights add up to 1 by construction: stored
        // weights 0.5 and 0.3 leave 0.2. With a single influence nothing is stored and its weight
        // is 1.
        float last = 1.0f;
        for (uint32_t i = 0; i + 1 < kInfluences; ++i) {
            w[i] = readAt<float>(in + kSlotsAt + 4 + 4 * i);
            last -= w[i];
        }
        w[kInfluences - 1] = last;
        float acc[kOut] = {};
        for (uint32_t i = 0; i < kInfluences; ++i) {
            const MATRIX44_T& m = palette[in[kSlotsAt + i]];
            float t[3];
            point(f, m, t);
            for (int c = 0; c < 3; ++c) acc[c] += w[i] * t[c];
            for (int d = 1; d <= kDirections; ++d) {
                direction(f + 3 * d, m, t);
                for (int c = 0; c < 3; ++c) acc[3 * d + c] += w[i] * t[c];
            }
        }
        // Sums are gathered on the stack and copied once, so the mapped ring memory is written but
        // never read. Directions are blended without being normalized again.
        std::memcpy(out, acc, sizeof(acc));
    }
}

template <bool kTangent>
void skinGroups(const uint8_t* table, const uint8_t* in, float* out, const MATRIX44_T* palette) {
    // The groups must run in rising influence count, the order in which checkSkinData measured
    // them. Output follows input order, so each deformed vertex lines up with the one of the same
    // number in the slot 0 buffer.
    skinGroup<kTangent, 1>(in, out, readAt<uint16_t>(table), palette);
    skinGroup<kTangent, 2>(in, out, readAt<uint16_t>(table + 2), palette);
    skinGroup<kTangent, 3>(in, out, readAt<uint16_t>(table + 4), palette);
    skinGroup<kTangent, 4>(in, out, readAt<uint16_t>(table + 6), palette);
}

}  // namespace

void skinMeshCpu(MESH_INSTANCE_T& mesh, const MATRIX44_T* palette) {
    const bool tangent = isTangentSkinFormat(mesh.format);
    const uint32_t outStride = getSkinOutputStride(tangent);
    const uint32_t vertexCount = readAt<uint32_t>(mesh.record + mdl::MESH_VERTEX_COUNT);
    const uint8_t* table = skinTable(mesh);
    const uint8_t* in = mesh.geometry->skinData.data();
    float* out = takeOutput(mesh, vertexCount * outStride);
    // Without room nothing was mapped, so the function returns before the unmap at its end.
    if (!out) return;
    if (tangent) {
        skinGroups<true>(table, in, out, palette);
    } else {
        skinGroups<false>(table, in, out, palette);
    }
    getTransientRing(CTransientRing::KIND_VERTEX)->unmap();
}

// Adds the weighted target deltas to the base vertices and then, if the mesh names a palette
// entry, moves the result by that one matrix. Unlike skinning there is no blending between joints.
// Positions and directions are morphed alike, as plain floats.
void morphMesh(MESH_INSTANCE_T& mesh, const MATRIX44_T* palette) {
    const bool tangent = isTangentSkinFormat(mesh.format);
    const uint32_t outStride = getSkinOutputStride(tangent);
    const uint32_t vertexCount = readAt<uint32_t>(mesh.record + mdl::MESH_VERTEX_COUNT);
    const uint32_t targets = readAt<uint32_t>(mesh.record + mdl::MESH_MORPH_COUNT);
    const int32_t slot = readAt<int32_t>(skinTable(mesh));
    // The length of one block in floats: 100 vertices of 24 bytes make 600. Target t starts at t +
    // 1 blocks because the base comes first.
    const size_t floats = size_t(vertexCount) * outStride / 4;
    const auto* base = reinterpret_cast<const float*>(mesh.geometry->skinData.data());
    float* out = takeOutput(mesh, vertexCount * outStride);
    if (!out) return;
    CSkinScratch& scratch = CSkinScratch::get();
    auto* sum = static_cast<float*>(scratch.allocate(floats * sizeof(float)));
    // Points at the base until a target contributes and at sum from then on. The first addition
    // therefore fills sum from the base, later ones add in place, and with all weights zero the
    // uninitialized sum is never read.
    const float* current = base;
    for (uint32_t t = 0; t < targets; ++t) {
        const float w = mesh.morphWeights[t];
        if (w == 0.0f) continue;  // NaN is not 0 and is added
        const float* delta = base + floats * (t + 1);
        for (size_t i = 0; i < floats; ++i) sum[i] = current[i] + delta[i] * w;
        current = sum;
    }
    // A negative slot means no joint moves the mesh, so the morphed vertices are already final.
    if (slot < 0) {
        std::memcpy(out, current, floats * sizeof(float));
    } else {
        const MATRIX44_T& m = palette[slot];
        const uint32_t per = outStride / 4;
        const int directions = tangent ? 3 : 1;
        for (uint32_t v = 0; v < vertexCount; ++v) {
            const float* f = current + size_t(v) * per;
            float* o = out + size_t(v) * per;
            point(f, m, o);
            for (int d = 1; d <= directions; ++d) direction(f + 3 * d, m, o + 3 * d);
        }
    }
    scratch.release(sum);
    getTransientRing(CTransientRing::KIND_VERTEX)->unmap();
}

// ---------------------------------------------------------------------------------------

IModelShader::~IModelShader() = default;

std::shared_ptr<CFileTexture> IModelShader::createTexture(const std::shared_ptr<CFileTextureData>& texture,
                                                          const MATERIAL_INSTANCE_T&, uint32_t,
                                                          const CModelData&) const {
    // A texture that has not been set gives a null view, which CModel stores unchanged. The
    // material, slot and model are not used here.
    if (!texture) return nullptr;
    return std::make_shared<CFileTexture>(texture, 7, 0, 0, 0);
}

void IModelShader::apply(const MATERIAL_INSTANCE_T&, const JOINT_INSTANCE_T&, const MESH_INSTANCE_T&,
                         const void*) const {}

const IModelShader* getDefaultModelShader() {
    // One instance serves all materials and lives until the program ends, so the raw pointers kept
    // in CModelData and CModel need no ownership.
    static const IModelShader shader;
    return &shader;
}

}  // namespace Zarnik
