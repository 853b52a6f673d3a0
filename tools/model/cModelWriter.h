#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/cDynamicBone.h"

// Writes model (.zkmdl) and animation (.zkanm) memory images from a description. Every
// string, array and sub-record is reached through a self-relative record, so the pieces can
// be laid out anywhere in the file.
//
// Value channels are made from the description, in this order (names are what animation
// tracks match):
//   camera models: "camera:position" (3), "camera:target" (3), "camera:up" (3),
//     "camera:fov" (1, radians): the first ten floats of the value buffer;
//   each joint of kind 1 or 3: "<joint>:a" (1, the joint's first value, also its dynamic
//     weight), "<joint>:s" (3, scale), "<joint>:r" (4, rotation quaternion), "<joint>:t" (3,
//     translation), "<joint>:k" (1, the compensation weight);
//   each material with an animated colour: "<material>:color" (4);
//   each morphed mesh: "<mesh>:morph<n>" (up to 4 weights each);
//   each 40-byte record: "rec40:<i>" (1);
//   then the description's own channels.
// Channel and track name hashes are 32-bit FNV-1 of the name.
namespace yoha::tools {

inline constexpr uint32_t kMdlNone = 0xFFFFFFFFu;

struct MDL_JOINT_T {
    std::string name;
    uint32_t parent = kMdlNone;
    uint32_t kind = 1;  // 1 animated, 2 fixed, 3 animated with parent-scale compensation
    float first = 0.0f;
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
    std::array<float, 4> rotation{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 3> translation{0.0f, 0.0f, 0.0f};
    float compensation = 0.0f;
    // Kind 2: the fixed world matrix and its inverse (rows).
    std::array<float, 16> fixedWorld{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::array<float, 16> fixedInverse{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The 52-byte dynamic-bone record (kind 0: not simulated).
    Vx::DYNAMIC_BONE_PARAM_T dynamicBone;
};

// A dynamic-bone collision mesh: vertices in the carrying joint's space, triangles (three
// vertex numbers each, their winding giving the outside) and edges (two each). Without a box
// the vertices' bounds are written.
struct MDL_COLLISION_MESH_T {
    uint32_t joint = 0;
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::array<uint16_t, 3>> triangles;
    std::vector<std::array<uint16_t, 2>> edges;
    std::optional<std::array<float, 6>> box;  // minimum x y z, maximum x y z
};

struct MDL_MATERIAL_T {
    std::string name;
    std::string shader;
    uint32_t blend = 0;
    std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t depth = 3;
    std::vector<uint32_t> textures;     // indices into the texture name table, slot order
    std::array<std::string, 4> extend;  // extend texture names
    bool animatedColor = false;
    std::array<int32_t, 5> slotIndices{-1, -1, -1, -1, -1};
    uint32_t paramFlags = 3;
    // The three UV-scroll times of the parameter block (0: no scroll).
    std::array<float, 3> scrollPeriods{0.0f, 0.0f, 0.0f};
};

struct MDL_MESH_T {
    std::string name;
    uint32_t material = 0;
    uint32_t joint = 0;  // kMdlNone for none
    uint32_t flags = 4;  // bit 0 morphed, bit 1 skinned, bit 2 triangle list
    uint32_t format = 0;
    uint32_t vertexCount = 0;
    std::vector<uint8_t> vertices;  // slot-0 part of the format
    std::vector<uint16_t> indices;
    std::vector<uint8_t> skinData;
    std::array<uint16_t, 4> influenceCounts{0, 0, 0, 0};  // skinned meshes
    int32_t paletteSlot = -1;                             // morphed meshes
    uint32_t morphCount = 0;
    int32_t drawOrder = 0;
};

struct MDL_CHANNEL_T {
    std::string name;
    bool quaternion = false;
    std::vector<float> initial;  // 1 to 4 floats
};

struct ANM_TRACK_T {
    std::string name;
    uint16_t kind = 1;    // 0 one key, 1 frame count + 1 keys
    uint16_t floats = 0;  // floats per key
    std::vector<float> keys;
    std::optional<uint32_t> hash;  // default: FNV-1 of the name
};

struct ANM_DESC_T {
    float frameRate = 30.0f;
    uint32_t frameCount = 0;
    std::vector<ANM_TRACK_T> tracks;
    // The playback block: a byte at 24, the loop start frame at 28, a range at 32 and 36.
    uint8_t playbackByte = 0;
    uint16_t loopStart = 0;
    uint16_t rangeMin = 0;
    uint16_t rangeMax = 0;
};

struct MDL_DESC_T {
    bool camera = false;
    std::array<float, 10> cameraPose{0, 0, 0, 0, 0, 1, 0, 1, 0, 1.0471976f};
    std::vector<MDL_JOINT_T> joints;
    std::vector<std::string> textures;  // texture names without extension
    std::vector<MDL_MATERIAL_T> materials;
    std::vector<MDL_MESH_T> meshes;
    std::vector<MDL_CHANNEL_T> channels;
    std::vector<uint32_t> skinJoints;
    std::vector<std::array<float, 16>> inverseBind;  // one per skin joint (identity when missing)
    std::array<float, 4> boundingSphere{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 6> modelParams{};
    std::string tag;  // tagged-texture text
    uint32_t records48 = 0;
    std::vector<uint32_t> collisionJoints;              // one empty collision mesh per entry
    std::vector<MDL_COLLISION_MESH_T> collisionMeshes;  // in the table after those
    uint32_t records40 = 0;
    std::optional<ANM_DESC_T> animation;  // embedded
};

uint32_t mdlNameHash(const std::string& name);

// The file bytes. Throws std::invalid_argument for a description that cannot be written
// (a parent after its child, an index past its table, vertex data that does not fit the
// format, a channel of 0 or more than 4 floats).
std::vector<uint8_t> writeModel(const MDL_DESC_T& desc);
std::vector<uint8_t> writeAnimation(const ANM_DESC_T& desc);

// Where the writer put things, for tests that damage single fields.
struct MDL_LAYOUT_T {
    uint64_t image = 0;  // the model image's offset in the file
    uint64_t geometry = 0;
    uint64_t animation = 0;
    uint64_t joints = 0;  // offsets in the file
    uint64_t materials = 0;
    uint64_t meshes = 0;
    uint64_t channels = 0;
    uint64_t firstIndex = 0;  // the first mesh's index data
    uint64_t collisionMeshes = 0;
};
std::vector<uint8_t> writeModel(const MDL_DESC_T& desc, MDL_LAYOUT_T* layout);

// Vertices of a format from numbers in the order of the format's slot-0 elements: floats as
// they are, colours as four bytes 0-255. Throws std::invalid_argument when a vertex has too
// few or too many numbers.
std::vector<uint8_t> packVertices(uint32_t format, const std::vector<std::vector<float>>& vertices);

// One skinned vertex: 1 to 4 influences, each a joint-slot byte and a weight; the last
// weight is not stored (the reader takes 1 minus the others). Tangent and binormal are
// written only for the tangent variant.
struct MDL_SKIN_VERTEX_T {
    std::array<float, 3> position{};
    std::array<float, 3> normal{};
    std::array<float, 3> tangent{};
    std::array<float, 3> binormal{};
    uint32_t influences = 1;
    std::array<uint8_t, 4> joints{};
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};
};

// Fills a skinned mesh's skin data and group sizes: the vertices grouped by influence count
// (1 first), each group in the given order. Sets the skinned flag. Throws
// std::invalid_argument for an influence count outside 1-4.
void packSkin(MDL_MESH_T& mesh, const std::vector<MDL_SKIN_VERTEX_T>& vertices, bool tangent);

// Fills a morphed mesh's data: the base vertices, then one delta block per target, each
// vertex count x 6 (or 12 with tangents) floats. Sets the morphed flag and target count.
void packMorph(MDL_MESH_T& mesh, const std::vector<float>& base,
               const std::vector<std::vector<float>>& deltas);

// The descriptions as JSON (see README.md); throws std::runtime_error naming the member.
MDL_DESC_T modelFromJson(const std::string& text);
ANM_DESC_T animationFromJson(const std::string& text);

}  // namespace yoha::tools
