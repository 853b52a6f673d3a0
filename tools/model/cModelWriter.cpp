/*
 * Turns model and animation descriptions into the bytes of their binary files. writeModel numbers
 * the value channels first, because joints, materials, meshes and records store an index into
 * them; it then fills separate images through cImageBuilder (model, geometry and, if there is one,
 * animation) and copies them behind a file header. Tables are allocated whole, and the strings and
 * arrays their entries refer to are added behind them. Failed checks throw std::invalid_argument.
 * packSkin and packMorph prepare a mesh's bytes and flags before it is written.
 */
#include "model/cModelWriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "device/InputLayoutData.h"
#include "device/ModelImage.h"
#include "model/RelString.h"
#include "system/Hash.h"

namespace yoha::tools {

namespace {

namespace mdl = Zarnik::mdl;

// A growing image whose references are self-relative, so a finished image can be placed
// at any 16-byte aligned position.
class cImageBuilder {
public:
    // The header's bytes start as zero and its fields are filled later by offset.
    explicit cImageBuilder(uint64_t headerSize = 0) { mBytes.resize(headerSize); }

    // Rounds the end of the image up to align and adds size zero bytes: with 20 bytes and align 16
    // the block starts at 32. The buffer may move, so callers keep offsets, not pointers, across a
    // call.
    uint64_t alloc(uint64_t size, uint64_t align = 16) {
        uint64_t at = (mBytes.size() + align - 1) / align * align;
        mBytes.resize(at + size);
        return at;
    }
    // The data must not lie inside this image, which may move. The size test keeps the null
    // pointer an empty vector may give away from memcpy.
    uint64_t append(const void* data, uint64_t size, uint64_t align = 16) {
        const uint64_t at = alloc(size, align);
        if (size) std::memcpy(mBytes.data() + at, data, size);
        return at;
    }
    // Copies through memcpy, so at needs no alignment; the bytes must have been allocated already,
    // as nothing grows here.
    template <class T>
    void put(uint64_t at, T v) {
        std::memcpy(mBytes.data() + at, &v, sizeof(T));
    }
    void putFloats(uint64_t at, const float* v, size_t n) { std::memcpy(mBytes.data() + at, v, n * 4); }

    // An array record at `at` naming count elements at `target`.
    void ref(uint64_t at, uint64_t target, uint64_t count) {
        auto* record = reinterpret_cast<Vx::RelArray*>(mBytes.data() + at);
        // Measured from the record itself, so a record at 32 naming data at 96 stores 64; an empty
        // array stores 0 for both.
        record->mOffset = count == 0 ? 0 : static_cast<int64_t>(target) - static_cast<int64_t>(at);
        record->mCount = count;
    }
    // A field that refers to itself stores 0, which writeModel uses where a block is absent.
    void relptr(uint64_t at, uint64_t target) {
        put<int64_t>(at, static_cast<int64_t>(target) - static_cast<int64_t>(at));
    }
    // A string record at `at`: the text and its NUL go to the end of the image.
    void string(uint64_t at, const std::string& text) {
        // An empty text takes no bytes in the image, not even a NUL.
        if (text.empty()) {
            put<int64_t>(at, 0);
            put<uint64_t>(at + 8, 0);
            return;
        }
        // Append before taking the record's address: growing the image can move it and leave the
        // pointer dangling.
        const uint64_t target = append(text.c_str(), text.size() + 1, 1);
        auto* record = reinterpret_cast<Vx::RelString*>(mBytes.data() + at);
        record->mOffset = static_cast<int64_t>(target) - static_cast<int64_t>(at);
        record->mLength = text.size();
    }

    std::vector<uint8_t>& bytes() { return mBytes; }
    uint64_t size() const { return mBytes.size(); }

private:
    std::vector<uint8_t> mBytes;
};

void require(bool ok, const std::string& what) {
    if (!ok) throw std::invalid_argument("model description: " + what);
}

struct CHANNEL_OUT_T {
    std::string name;
    uint16_t count;
    bool quaternion;
    std::vector<float> initial;
};

}  // namespace

// Groups the vertices by influence count, 1 first, keeping the input order within a group;
// influences 2, 1, 2 are stored as second, first, third with counts {1, 2, 0, 0}. Vertex size
// differs between groups, and the counts say where each group ends.
void packSkin(MDL_MESH_T& mesh, const std::vector<MDL_SKIN_VERTEX_T>& vertices, bool tangent) {
    std::vector<uint8_t> out;
    std::array<uint16_t, 4> counts{0, 0, 0, 0};
    const auto putFloats = [&](const float* f, size_t n) {
        const auto* b = reinterpret_cast<const uint8_t*>(f);
        out.insert(out.end(), b, b + n * sizeof(float));
    };
    // Checked before anything is packed: the loops below would silently drop a count outside 1 to
    // 4, and a throw here leaves the mesh untouched.
    for (const MDL_SKIN_VERTEX_T& v : vertices) {
        if (v.influences < 1 || v.influences > 4) throw std::invalid_argument("skin influences");
    }
    for (uint32_t k = 1; k <= 4; ++k) {
        for (const MDL_SKIN_VERTEX_T& v : vertices) {
            if (v.influences != k) continue;
            ++counts[k - 1];
            putFloats(v.position.data(), 3);
            putFloats(v.normal.data(), 3);
            if (tangent) {
                putFloats(v.tangent.data(), 3);
                putFloats(v.binormal.data(), 3);
            }
            out.insert(out.end(), v.joints.begin(), v.joints.end());
            // One weight fewer than the influences, none for a single joint; the last weight is
            // not stored.
            putFloats(v.weights.data(), k - 1);
        }
    }
    mesh.skinData = std::move(out);
    mesh.influenceCounts = counts;
    // Skin and morph data share skinData, so the two low flag bits exclude each other: flags 4
    // become 6 here and 5 in packMorph.
    mesh.flags = (mesh.flags & ~1u) | 2u;
}

// Writes the base floats and then each delta list, with no separator or length between them;
// morphCount tells how many lists follow the base.
void packMorph(MDL_MESH_T& mesh, const std::vector<float>& base,
               const std::vector<std::vector<float>>& deltas) {
    std::vector<uint8_t> out;
    const auto put = [&](const std::vector<float>& f) {
        const auto* b = reinterpret_cast<const uint8_t*>(f.data());
        out.insert(out.end(), b, b + f.size() * sizeof(float));
    };
    put(base);
    for (const auto& d : deltas) put(d);
    mesh.skinData = std::move(out);
    mesh.morphCount = static_cast<uint32_t>(deltas.size());
    mesh.flags = (mesh.flags & ~2u) | 1u;
}

// Hashes the text without its NUL. Channels and tracks both use it, so "Hip:t" gets the same hash
// in a model and in an animation.
uint32_t mdlNameHash(const std::string& name) {
    return Vx::detail::fnv1Bytes(name.data(), name.size());
}

// Builds a self-contained image, used as a file of its own and as the last block of a model file.
std::vector<uint8_t> writeAnimation(const ANM_DESC_T& desc) {
    cImageBuilder b(mdl::ANIM_HEADER_SIZE);
    b.put<float>(mdl::ANIM_RATE, desc.frameRate);
    b.put<uint32_t>(mdl::ANIM_FRAMES, desc.frameCount);
    const uint64_t playback = b.alloc(mdl::PLAYBACK_SIZE);
    // Stored as an offset from the start of the image, unlike the track references, which count
    // from their own field.
    b.put<uint64_t>(mdl::ANIM_PLAYBACK, playback);
    b.put<uint8_t>(playback + 24, desc.playbackByte);
    b.put<uint16_t>(playback + 28, desc.loopStart);
    b.put<uint16_t>(playback + 32, desc.rangeMin);
    b.put<uint16_t>(playback + 36, desc.rangeMax);
    const uint64_t tracks = b.alloc(mdl::TRACK_SIZE * desc.tracks.size());
    b.ref(mdl::ANIM_TRACKS, tracks, desc.tracks.size());
    for (size_t i = 0; i < desc.tracks.size(); ++i) {
        const ANM_TRACK_T& t = desc.tracks[i];
        const uint64_t at = tracks + i * mdl::TRACK_SIZE;
        b.string(at, t.name);
        // A hash in the description wins over the one made from the name.
        b.put<uint32_t>(at + mdl::TRACK_HASH, t.hash ? *t.hash : mdlNameHash(t.name));
        b.put<uint16_t>(at + mdl::TRACK_KIND, t.kind);
        b.put<uint16_t>(at + mdl::TRACK_FLOATS, t.floats);
        const uint64_t keys = b.append(t.keys.data(), t.keys.size() * 4, 4);
        b.relptr(at + mdl::TRACK_KEYS, keys);
    }
    b.alloc(0, 16);
    // bytes() returns a reference, so without the move the whole buffer would be copied.
    return std::move(b.bytes());
}

std::vector<uint8_t> writeModel(const MDL_DESC_T& desc) {
    return writeModel(desc, nullptr);
}

// The layout may be null; otherwise it receives the file positions of the main tables, written
// only after all checks have passed.
std::vector<uint8_t> writeModel(const MDL_DESC_T& desc, MDL_LAYOUT_T* layout) {
    const uint32_t jointCount = static_cast<uint32_t>(desc.joints.size());
    const uint32_t textureCount = static_cast<uint32_t>(desc.textures.size());

    // The value channels and where each owner's values start.
    std::vector<CHANNEL_OUT_T> channels;
    // Counts the floats handed out so far, which makes it the index of the next channel's first
    // value.
    uint32_t values = 0;
    // Returns the index of the channel's first float. A camera takes 10 floats, so the first joint
    // after it starts at 10.
    auto addChannel = [&](const std::string& name, std::vector<float> initial, bool quaternion) {
        require(!initial.empty() && initial.size() <= 4, "channel " + name + " needs 1 to 4 floats");
        const uint32_t first = values;
        values += static_cast<uint32_t>(initial.size());
        channels.push_back({name, static_cast<uint16_t>(initial.size()), quaternion, std::move(initial)});
        return first;
    };
    if (desc.camera) {
        const auto& p = desc.cameraPose;
        addChannel("camera:position", {p[0], p[1], p[2]}, false);
        addChannel("camera:target", {p[3], p[4], p[5]}, false);
        addChannel("camera:up", {p[6], p[7], p[8]}, false);
        addChannel("camera:fov", {p[9]}, false);
    }
    // kMdlNone stays for joints of kind 2, which get fixed matrices instead of channels.
    std::vector<uint32_t> jointValues(jointCount, kMdlNone);
    for (uint32_t i = 0; i < jointCount; ++i) {
        const MDL_JOINT_T& j = desc.joints[i];
        // The strict comparison also refuses a joint that is its own parent.
        require(j.parent == kMdlNone || j.parent < i, "joint " + j.name + " comes before its parent");
        if (j.kind == 2) continue;
        // Just the first index is kept, so these five channels must stay together and in this
        // order: scale follows at +1, rotation at +4, translation at +8 and compensation at +11,
        // 12 floats a joint.
        jointValues[i] = addChannel(j.name + ":a", {j.first}, false);
        addChannel(j.name + ":s", {j.scale[0], j.scale[1], j.scale[2]}, false);
        addChannel(j.name + ":r", {j.rotation[0], j.rotation[1], j.rotation[2], j.rotation[3]}, true);
        addChannel(j.name + ":t", {j.translation[0], j.translation[1], j.translation[2]}, false);
        addChannel(j.name + ":k", {j.compensation}, false);
    }
    // 0 is also a real index; MATERIAL_FLAGS below tells whether a material has a colour channel.
    std::vector<uint32_t> colorValues(desc.materials.size(), 0);
    for (size_t i = 0; i < desc.materials.size(); ++i) {
        const MDL_MATERIAL_T& m = desc.materials[i];
        if (m.animatedColor)
            colorValues[i] = addChannel(m.name + ":color", {m.color.begin(), m.color.end()}, false);
    }
    std::vector<uint32_t> morphValues(desc.meshes.size(), 0);
    for (size_t i = 0; i < desc.meshes.size(); ++i) {
        const MDL_MESH_T& m = desc.meshes[i];
        if ((m.flags & mdl::MESH_FLAG_MORPHED) == 0) continue;
        morphValues[i] = values;
        // A channel holds four weights at most: six morph targets make "morph0" with four floats
        // and "morph1" with two.
        for (uint32_t w = 0; w < m.morphCount; w += 4) {
            addChannel(m.name + ":morph" + std::to_string(w / 4),
                       std::vector<float>(std::min<uint32_t>(4, m.morphCount - w), 0.0f), false);
        }
    }
    std::vector<uint32_t> record40Values;
    for (uint32_t i = 0; i < desc.records40; ++i) {
        record40Values.push_back(addChannel("rec40:" + std::to_string(i), {0.0f}, false));
    }
    // Added last, so extra channels do not shift the indices kept above.
    for (const MDL_CHANNEL_T& c : desc.channels) addChannel(c.name, c.initial, c.quaternion);

    // The model image.
    cImageBuilder img(mdl::IMAGE_HEADER_SIZE);

    // Joined in channel order, which is what makes the indices from addChannel valid here.
    std::vector<float> initial;
    for (const CHANNEL_OUT_T& c : channels) initial.insert(initial.end(), c.initial.begin(), c.initial.end());
    const uint64_t initialAt = img.append(initial.data(), initial.size() * 4);
    img.ref(mdl::INITIAL_VALUES, initialAt, initial.size());
    const uint64_t channelsAt = img.alloc(mdl::CHANNEL_SIZE * channels.size());
    img.ref(mdl::CHANNELS, channelsAt, channels.size());
    for (size_t i = 0; i < channels.size(); ++i) {
        const uint64_t at = channelsAt + i * mdl::CHANNEL_SIZE;
        img.string(at, channels[i].name);
        img.put<uint32_t>(at + 16, mdlNameHash(channels[i].name));
        img.put<uint16_t>(at + 20, channels[i].count);
        img.put<uint8_t>(at + 22, channels[i].quaternion ? 1 : 0);
    }

    // Joints and their sorted name table.
    const uint64_t jointsAt = img.alloc(mdl::JOINT_SIZE * jointCount);
    img.ref(mdl::JOINTS, jointsAt, jointCount);
    for (uint32_t i = 0; i < jointCount; ++i) {
        const MDL_JOINT_T& j = desc.joints[i];
        const uint64_t at = jointsAt + uint64_t(i) * mdl::JOINT_SIZE;
        img.string(at + mdl::JOINT_NAME, j.name);
        img.put<uint32_t>(at + mdl::JOINT_PARENT, j.parent);
        img.put<uint32_t>(at + mdl::JOINT_KIND, j.kind);
        if (j.kind == 2) {
            // Two 4 x 4 matrices of 64 bytes each, the world one first.
            const uint64_t fixed = img.alloc(128);
            img.putFloats(fixed, j.fixedWorld.data(), 16);
            img.putFloats(fixed + 64, j.fixedInverse.data(), 16);
            img.relptr(at + mdl::JOINT_FIXED, fixed);
            img.put<uint32_t>(at + mdl::JOINT_VALUE_INDEX, kMdlNone);
            img.put<uint32_t>(at + mdl::JOINT_WEIGHT_INDEX, kMdlNone);
        } else {
            // Zero distance: no matrices. Both indices below name the joint's first value, the
            // ":a" float.
            img.relptr(at + mdl::JOINT_FIXED, at + mdl::JOINT_FIXED);
            img.put<uint32_t>(at + mdl::JOINT_VALUE_INDEX, jointValues[i]);
            img.put<uint32_t>(at + mdl::JOINT_WEIGHT_INDEX, jointValues[i]);
        }
        const uint64_t bone = img.alloc(mdl::DYNAMIC_BONE_SIZE);
        // Copies the struct's raw memory, so its layout has to match the file's record.
        std::memcpy(img.bytes().data() + bone, &j.dynamicBone, mdl::DYNAMIC_BONE_SIZE);
        img.relptr(at + mdl::JOINT_DYNAMIC_BONE, bone);
    }
    // Pairs sort by name and then by index, so equal names keep their original order.
    auto sortedNames = [](const auto& items) {
        std::vector<std::pair<std::string, uint32_t>> names;
        for (uint32_t i = 0; i < items.size(); ++i) names.emplace_back(items[i].name, i);
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto jointNames = sortedNames(desc.joints);
    const uint64_t jointNamesAt = img.alloc(mdl::JOINT_NAME_SIZE * jointNames.size());
    img.ref(mdl::JOINT_NAMES, jointNamesAt, jointNames.size());
    for (size_t i = 0; i < jointNames.size(); ++i) {
        const uint64_t at = jointNamesAt + i * mdl::JOINT_NAME_SIZE;
        img.string(at, jointNames[i].first);
        img.put<uint32_t>(at + 16, jointNames[i].second);
    }

    // Texture names.
    const uint64_t texturesAt = img.alloc(mdl::TEXTURE_NAME_SIZE * textureCount);
    img.ref(mdl::TEXTURE_NAMES, texturesAt, textureCount);
    for (uint32_t i = 0; i < textureCount; ++i) img.string(texturesAt + uint64_t(i) * 16, desc.textures[i]);

    // Materials with their parameter blocks.
    const uint64_t materialsAt = img.alloc(mdl::MATERIAL_SIZE * desc.materials.size());
    img.ref(mdl::MATERIALS, materialsAt, desc.materials.size());
    for (size_t i = 0; i < desc.materials.size(); ++i) {
        const MDL_MATERIAL_T& m = desc.materials[i];
        const uint64_t at = materialsAt + i * mdl::MATERIAL_SIZE;
        img.string(at + mdl::MATERIAL_NAME, m.name);
        img.string(at + mdl::MATERIAL_SHADER, m.shader);
        img.put<uint32_t>(at + mdl::MATERIAL_BLEND, m.blend);
        img.putFloats(at + mdl::MATERIAL_COLOR, m.color.data(), 4);
        img.put<uint32_t>(at + mdl::MATERIAL_DEPTH, m.depth);
        const uint64_t slots = img.alloc(mdl::TEXTURE_SLOT_SIZE * m.textures.size(), 8);
        for (size_t s = 0; s < m.textures.size(); ++s) {
            require(m.textures[s] < textureCount, "material " + m.name + " names a texture past the table");
            img.put<uint32_t>(slots + s * 8, m.textures[s]);
        }
        img.ref(at + mdl::MATERIAL_TEXTURES, slots, m.textures.size());
        const uint64_t params = img.alloc(mdl::PARAM_BLOCK_SIZE);
        // Five slot indices fill bytes 0 to 19, the flags 20 to 23 and the three scroll periods 24
        // to 35.
        for (int k = 0; k < 5; ++k) img.put<int32_t>(params + 4u * k, m.slotIndices[k]);
        img.put<uint32_t>(params + 20, m.paramFlags);
        img.putFloats(params + 24, m.scrollPeriods.data(), 3);
        for (int k = 0; k < 4; ++k) img.string(params + mdl::PARAM_EXTEND_NAMES + 16u * k, m.extend[k]);
        // The count here is the block's size in bytes, not a number of elements.
        img.ref(at + mdl::MATERIAL_PARAMS, params, mdl::PARAM_BLOCK_SIZE);
        img.put<uint32_t>(at + mdl::MATERIAL_FLAGS, m.animatedColor ? 1u : 0u);
        img.put<uint32_t>(at + mdl::MATERIAL_COLOR_INDEX, colorValues[i]);
    }

    // Skin palette.
    const uint32_t skinCount = static_cast<uint32_t>(desc.skinJoints.size());
    img.put<uint32_t>(mdl::SKIN_JOINT_COUNT, skinCount);
    if (skinCount != 0) {
        const uint64_t indices = img.alloc(4 * uint64_t(skinCount), 4);
        const uint64_t matrices = img.alloc(64 * uint64_t(skinCount));
        for (uint32_t i = 0; i < skinCount; ++i) {
            require(desc.skinJoints[i] < jointCount, "skin joint past the joints");
            img.put<uint32_t>(indices + 4u * i, desc.skinJoints[i]);
            // Identity for joints without a bind matrix; modelFromJson gives none, so its models
            // get identities throughout.
            std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            if (i < desc.inverseBind.size()) m = desc.inverseBind[i];
            img.putFloats(matrices + 64u * i, m.data(), 16);
        }
        img.relptr(mdl::SKIN_JOINTS, indices);
        img.relptr(mdl::SKIN_INVERSE_BIND, matrices);
    }
    img.putFloats(mdl::BOUNDING_SPHERE, desc.boundingSphere.data(), 4);

    // Meshes with draw records and skin tables, and the sorted mesh name table.
    const uint64_t meshesAt = img.alloc(mdl::MESH_SIZE * desc.meshes.size());
    img.ref(mdl::MESHES, meshesAt, desc.meshes.size());
    for (size_t i = 0; i < desc.meshes.size(); ++i) {
        const MDL_MESH_T& m = desc.meshes[i];
        const uint64_t at = meshesAt + i * mdl::MESH_SIZE;
        require(m.material < desc.materials.size(), "mesh " + m.name + " names a material past the table");
        // A mesh may have no joint, but it needs a material.
        require(m.joint == kMdlNone || m.joint < jointCount,
                "mesh " + m.name + " names a joint past the table");
        img.string(at + mdl::MESH_NAME, m.name);
        img.put<uint32_t>(at + mdl::MESH_FLAGS, m.flags);
        img.put<uint32_t>(at + mdl::MESH_JOINT, m.joint);
        img.put<uint32_t>(at + mdl::MESH_MATERIAL, m.material);
        img.put<uint32_t>(at + mdl::MESH_FORMAT, m.format);
        img.put<uint32_t>(at + mdl::MESH_VERTEX_COUNT, m.vertexCount);
        img.put<uint32_t>(at + mdl::MESH_INDEX_COUNT, static_cast<uint32_t>(m.indices.size()));
        img.put<uint32_t>(at + mdl::MESH_MORPH_COUNT, m.morphCount);
        img.put<uint32_t>(at + mdl::MESH_MORPH_INDEX, morphValues[i]);
        // The same 8 bytes have two forms: the palette slot in the first four for a morphed mesh,
        // else four 16-bit influence counts.
        const uint64_t skin = img.alloc(8, 8);
        if ((m.flags & mdl::MESH_FLAG_MORPHED) != 0) {
            img.put<int32_t>(skin, m.paletteSlot);
        } else {
            for (int k = 0; k < 4; ++k) img.put<uint16_t>(skin + 2u * k, m.influenceCounts[k]);
        }
        img.relptr(at + mdl::MESH_SKIN_TABLE, skin);
        const uint64_t draw = img.alloc(mdl::MESH_DRAW_SIZE);
        img.put<int32_t>(draw + 12, m.drawOrder);
        img.relptr(at + mdl::MESH_DRAW, draw);
    }
    const auto meshNames = sortedNames(desc.meshes);
    const uint64_t meshNamesAt = img.alloc(mdl::MESH_NAME_SIZE * meshNames.size());
    img.ref(mdl::MESH_NAMES, meshNamesAt, meshNames.size());
    for (size_t i = 0; i < meshNames.size(); ++i) {
        const uint64_t at = meshNamesAt + i * mdl::MESH_NAME_SIZE;
        img.string(at, meshNames[i].first);
        // The index gets a cell of its own and the entry refers to it, whereas joint name entries
        // hold theirs directly.
        const uint64_t index = img.alloc(4, 4);
        img.put<int32_t>(index, static_cast<int32_t>(meshNames[i].second));
        img.relptr(at + 16, index);
    }

    // The record tables.
    const uint64_t r48 = img.alloc(mdl::RECORD48_SIZE * desc.records48);
    img.ref(mdl::RECORDS48, r48, desc.records48);
    // One table for both lists: entries with just a joint come first, then the full meshes, which
    // is why the second loop adds the first list's size.
    const size_t collisionCount = desc.collisionJoints.size() + desc.collisionMeshes.size();
    const uint64_t collision = img.alloc(mdl::COLLISION_MESH_SIZE * collisionCount);
    img.ref(mdl::COLLISION_MESHES, collision, collisionCount);
    for (size_t i = 0; i < desc.collisionJoints.size(); ++i) {
        require(desc.collisionJoints[i] < jointCount, "collision mesh joint past the joints");
        img.put<uint32_t>(collision + i * mdl::COLLISION_MESH_SIZE + 0x10, desc.collisionJoints[i]);
    }
    for (size_t k = 0; k < desc.collisionMeshes.size(); ++k) {
        const MDL_COLLISION_MESH_T& mesh = desc.collisionMeshes[k];
        const uint64_t at = collision + (desc.collisionJoints.size() + k) * mdl::COLLISION_MESH_SIZE;
        require(mesh.joint < jointCount, "collision mesh joint past the joints");
        // Checked before this mesh's arrays are added: an index must be below the vertex count.
        for (const auto& t : mesh.triangles) {
            for (uint16_t v : t) require(v < mesh.vertices.size(), "collision triangle past the vertices");
        }
        for (const auto& e : mesh.edges) {
            for (uint16_t v : e) require(v < mesh.vertices.size(), "collision edge past the vertices");
        }
        img.put<uint32_t>(at + 0x10, mesh.joint);
        const uint64_t vertices = img.append(mesh.vertices.data(), mesh.vertices.size() * 12, 4);
        img.ref(at + 24, vertices, mesh.vertices.size());
        const uint64_t triangles = img.append(mesh.triangles.data(), mesh.triangles.size() * 6, 2);
        img.ref(at + 40, triangles, mesh.triangles.size());
        const uint64_t edges = img.append(mesh.edges.data(), mesh.edges.size() * 4, 2);
        img.ref(at + 56, edges, mesh.edges.size());
        std::array<float, 6> box{};
        if (mesh.box) {
            box = *mesh.box;
        } else if (!mesh.vertices.empty()) {
            // Starts from the first vertex, not from zero, or a mesh away from the origin would
            // get a box reaching to it. (1, 2, 3) and (4, 0, 5) give 1, 0, 3 to 4, 2, 5; no
            // vertices give zeros.
            for (int a = 0; a < 3; ++a) box[a] = box[a + 3] = mesh.vertices[0][a];
            for (const auto& v : mesh.vertices) {
                for (int a = 0; a < 3; ++a) {
                    box[a] = std::min(box[a], v[a]);
                    box[a + 3] = std::max(box[a + 3], v[a]);
                }
            }
        }
        img.putFloats(at + 88, box.data(), 6);
    }
    const uint64_t r40 = img.alloc(mdl::RECORD40_SIZE * desc.records40);
    img.ref(mdl::RECORDS40, r40, desc.records40);
    for (uint32_t i = 0; i < desc.records40; ++i)
        img.put<uint32_t>(r40 + i * mdl::RECORD40_SIZE + 0x14, record40Values[i]);

    // Model parameters and the tag text.
    const uint64_t params = img.alloc(mdl::MODEL_PARAM_SIZE);
    img.putFloats(params, desc.modelParams.data(), 6);
    img.string(params + 24, desc.tag);
    img.relptr(mdl::MODEL_PARAMS, params);
    img.alloc(0, 16);

    // The geometry block: a pointer to one record per mesh, each referring to its data.
    cImageBuilder geo(16);
    // The 16-byte header holds one reference, to this table; records are in mesh order.
    const uint64_t records = geo.alloc(mdl::GEOMETRY_SIZE * desc.meshes.size());
    geo.relptr(0, records);
    uint64_t firstIndex = 0;
    for (size_t i = 0; i < desc.meshes.size(); ++i) {
        const MDL_MESH_T& m = desc.meshes[i];
        const uint64_t at = records + i * mdl::GEOMETRY_SIZE;
        const uint64_t stride = Zarnik::CInputLayoutData::standard().getStride(m.format, 0);
        // More bytes than needed pass. The stride comes from the layout of m.format, so a
        // hand-filled mesh must agree with it.
        require(m.vertices.size() >= stride * m.vertexCount, "mesh " + m.name + " has too few vertex bytes");
        for (uint16_t index : m.indices)
            require(index < m.vertexCount, "mesh " + m.name + " indexes past its vertices");
        // Geometry counts are in bytes, so 36 indices are stored as 72.
        geo.ref(at, geo.append(m.vertices.data(), m.vertices.size()), m.vertices.size());
        const uint64_t indices = geo.append(m.indices.data(), m.indices.size() * 2);
        if (i == 0) firstIndex = indices;
        geo.ref(at + 16, indices, m.indices.size() * 2);
        geo.ref(at + 32, geo.append(m.skinData.data(), m.skinData.size()), m.skinData.size());
    }
    geo.alloc(0, 16);

    std::vector<uint8_t> anim;
    if (desc.animation) anim = writeAnimation(*desc.animation);

    // The file: header, model image, geometry, animation.
    cImageBuilder file(mdl::FILE_HEADER_SIZE);
    // The copies start at multiples of 16, which keeps the alignment made inside the blocks, and
    // self-relative references stay valid after the copy.
    const uint64_t imageAt = file.append(img.bytes().data(), img.size());
    const uint64_t geoAt = file.append(geo.bytes().data(), geo.size());
    const uint64_t animAt = file.append(anim.data(), anim.size());
    file.put<uint64_t>(mdl::FILE_IMAGE_OFFSET, imageAt);
    file.put<uint64_t>(mdl::FILE_IMAGE_SIZE, img.size());
    file.relptr(mdl::FILE_GEOMETRY, geoAt);
    // Without an animation the field refers to itself and the size is 0.
    file.relptr(mdl::FILE_ANIMATION, anim.empty() ? mdl::FILE_ANIMATION : animAt);
    file.put<uint64_t>(mdl::FILE_ANIMATION_SIZE, anim.size());
    // Offsets inside a block are raised by the block's place in the file. An absent animation,
    // index block or collision table is reported as 0.
    if (layout) {
        layout->image = imageAt;
        layout->geometry = geoAt;
        layout->animation = anim.empty() ? 0 : animAt;
        layout->joints = imageAt + jointsAt;
        layout->materials = imageAt + materialsAt;
        layout->meshes = imageAt + meshesAt;
        layout->channels = imageAt + channelsAt;
        layout->firstIndex = desc.meshes.empty() ? 0 : geoAt + firstIndex;
        layout->collisionMeshes = collisionCount == 0 ? 0 : imageAt + collision;
    }
    return std::move(file.bytes());
}

}  // namespace yoha::tools
