#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace Zarnik {

// Layout of the model (.zkmdl) and animation (.zkanm) memory images: fixed-offset headers,
// tables of fixed-size records, self-relative references (a u64 offset from the
// reference's own position and a u64 count or byte size whose top bit is a flag and is
// masked off) and self-relative pointers (the offset alone).
namespace mdl {

// File header.
inline constexpr uint64_t FILE_IMAGE_OFFSET = 0x00;
inline constexpr uint64_t FILE_IMAGE_SIZE = 0x08;
inline constexpr uint64_t FILE_GEOMETRY = 0x10;
inline constexpr uint64_t FILE_ANIMATION = 0x20;
inline constexpr uint64_t FILE_ANIMATION_SIZE = 0x28;
inline constexpr uint64_t FILE_HEADER_SIZE = 0x30;

// Model image header.
inline constexpr uint64_t JOINTS = 0x000;
inline constexpr uint64_t JOINT_NAMES = 0x010;
inline constexpr uint64_t MATERIALS = 0x040;
inline constexpr uint64_t TEXTURE_NAMES = 0x080;
inline constexpr uint64_t MESHES = 0x090;
inline constexpr uint64_t MESH_NAMES = 0x0A0;
inline constexpr uint64_t SKIN_JOINT_COUNT = 0x0B0;
inline constexpr uint64_t SKIN_JOINTS = 0x0B8;
inline constexpr uint64_t SKIN_INVERSE_BIND = 0x0C8;
inline constexpr uint64_t BOUNDING_SPHERE = 0x0F0;
inline constexpr uint64_t RECORDS48 = 0x120;
inline constexpr uint64_t COLLISION_MESHES = 0x160;
inline constexpr uint64_t RECORDS40 = 0x1A0;
inline constexpr uint64_t CHANNELS = 0x1E0;
inline constexpr uint64_t INITIAL_VALUES = 0x1F0;
inline constexpr uint64_t MODEL_PARAMS = 0x220;
inline constexpr uint64_t IMAGE_HEADER_SIZE = 0x230;

// Record sizes.
inline constexpr uint64_t JOINT_SIZE = 80;
inline constexpr uint64_t JOINT_NAME_SIZE = 24;
inline constexpr uint64_t MATERIAL_SIZE = 120;
inline constexpr uint64_t TEXTURE_NAME_SIZE = 16;
inline constexpr uint64_t MESH_SIZE = 104;
inline constexpr uint64_t MESH_NAME_SIZE = 32;
inline constexpr uint64_t RECORD48_SIZE = 48;
inline constexpr uint64_t COLLISION_MESH_SIZE = 144;
inline constexpr uint64_t RECORD40_SIZE = 40;
inline constexpr uint64_t CHANNEL_SIZE = 24;
inline constexpr uint64_t GEOMETRY_SIZE = 48;
inline constexpr uint64_t MESH_DRAW_SIZE = 48;
inline constexpr uint64_t PARAM_BLOCK_SIZE = 400;
inline constexpr uint64_t MODEL_PARAM_SIZE = 40;
inline constexpr uint64_t DYNAMIC_BONE_SIZE = 52;
inline constexpr uint64_t TEXTURE_SLOT_SIZE = 8;

// Joint record.
inline constexpr uint64_t JOINT_NAME = 0x00;
inline constexpr uint64_t JOINT_PARENT = 0x10;
inline constexpr uint64_t JOINT_FIXED = 0x18;
inline constexpr uint64_t JOINT_KIND = 0x20;
inline constexpr uint64_t JOINT_DYNAMIC_BONE = 0x28;
inline constexpr uint64_t JOINT_VALUE_INDEX = 0x38;
inline constexpr uint64_t JOINT_WEIGHT_INDEX = 0x3C;
inline constexpr uint32_t NO_PARENT = 0xFFFFFFFFu;
inline constexpr uint32_t NO_VALUE = 0xFFFFFFFFu;

// Material record.
inline constexpr uint64_t MATERIAL_NAME = 0;
inline constexpr uint64_t MATERIAL_SHADER = 16;
inline constexpr uint64_t MATERIAL_BLEND = 32;
inline constexpr uint64_t MATERIAL_COLOR = 36;
inline constexpr uint64_t MATERIAL_DEPTH = 52;
inline constexpr uint64_t MATERIAL_TEXTURES = 56;
inline constexpr uint64_t MATERIAL_PARAMS = 72;
inline constexpr uint64_t MATERIAL_BYTES = 88;
inline constexpr uint64_t MATERIAL_FLAGS = 104;
inline constexpr uint64_t MATERIAL_COLOR_INDEX = 108;
inline constexpr uint64_t PARAM_EXTEND_NAMES = 336;

// Mesh record.
inline constexpr uint64_t MESH_NAME = 0x00;
inline constexpr uint64_t MESH_FLAGS = 0x10;
inline constexpr uint64_t MESH_JOINT = 0x14;
inline constexpr uint64_t MESH_MATERIAL = 0x18;
inline constexpr uint64_t MESH_FORMAT = 0x20;
inline constexpr uint64_t MESH_VERTEX_COUNT = 0x24;
inline constexpr uint64_t MESH_INDEX_COUNT = 0x28;
inline constexpr uint64_t MESH_MORPH_COUNT = 0x2C;
inline constexpr uint64_t MESH_MORPH_INDEX = 0x30;
inline constexpr uint64_t MESH_SKIN_TABLE = 0x38;
inline constexpr uint64_t MESH_DRAW = 0x48;
inline constexpr uint32_t MESH_FLAG_MORPHED = 1u << 0;
inline constexpr uint32_t MESH_FLAG_SKINNED = 1u << 1;
inline constexpr uint32_t MESH_FLAG_LIST = 1u << 2;

// Animation image and track.
inline constexpr uint64_t ANIM_RATE = 0x00;
inline constexpr uint64_t ANIM_FRAMES = 0x04;
inline constexpr uint64_t ANIM_TRACKS = 0x08;
inline constexpr uint64_t ANIM_PLAYBACK = 0x18;
inline constexpr uint64_t ANIM_HEADER_SIZE = 0x20;
inline constexpr uint64_t PLAYBACK_SIZE = 40;
inline constexpr uint64_t TRACK_SIZE = 40;
inline constexpr uint64_t TRACK_HASH = 0x10;
inline constexpr uint64_t TRACK_KIND = 0x14;
inline constexpr uint64_t TRACK_FLOATS = 0x16;
inline constexpr uint64_t TRACK_KEYS = 0x18;

inline constexpr uint64_t SIZE_MASK = ~(uint64_t(1) << 63);

}  // namespace mdl

// Little-endian reads at any alignment.
template <class T>
inline T readAt(const uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// A bounds-checked view of one image. Every reader throws CGraphicsException ("<what>:
// <table> is damaged.", code 13) when a field, a reference's target or a name lies outside
// the bytes, so nothing is ever read past the end.
class CImageReader {
public:
    CImageReader(const uint8_t* base, uint64_t size, const char* what)
        : mBase(base), mSize(size), mWhat(what) {}

    const uint8_t* base() const { return mBase; }
    uint64_t size() const { return mSize; }

    [[noreturn]] void fail(const char* table) const;

    // Checks [at, at + bytes) lies inside the image.
    void need(uint64_t at, uint64_t bytes, const char* table) const;
    template <class T>
    T get(uint64_t at, const char* table) const {
        need(at, sizeof(T), table);
        return readAt<T>(mBase + at);
    }

    struct REF_T {
        uint64_t at = 0;     // the target's offset in the image
        uint64_t count = 0;  // count or byte size, flag masked off
    };
    // The self-relative reference at `at` whose target holds count records of recordSize
    // bytes (recordSize 1 for a byte size), aligned to `align`.
    REF_T ref(uint64_t at, uint64_t recordSize, const char* table, uint64_t align = 1) const;
    // The self-relative pointer at `at` to `bytes` bytes aligned to `align`.
    uint64_t relptr(uint64_t at, uint64_t bytes, const char* table, uint64_t align = 1) const;
    // The self-relative string at `at`: its text, with the NUL after it inside the image.
    std::string_view string(uint64_t at, const char* table) const;

private:
    uint64_t target(uint64_t at, const char* table) const;

    const uint8_t* mBase;
    uint64_t mSize;
    const char* mWhat;
};

}  // namespace Zarnik
