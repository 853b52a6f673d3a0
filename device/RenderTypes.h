#pragma once
#include <cstdint>

namespace Zarnik {

// Blend factors in the layer's own numbering (destination colour comes before
// destination alpha).
enum EBlendFactor : int32_t {
    BLEND_ZERO = 0,
    BLEND_ONE = 1,
    BLEND_SRC_COLOR = 2,
    BLEND_INV_SRC_COLOR = 3,
    BLEND_SRC_ALPHA = 4,
    BLEND_INV_SRC_ALPHA = 5,
    BLEND_DEST_COLOR = 6,
    BLEND_INV_DEST_COLOR = 7,
    BLEND_DEST_ALPHA = 8,
    BLEND_INV_DEST_ALPHA = 9,
};

enum EBlendOp : int32_t {
    BLEND_OP_ADD = 0,
    BLEND_OP_SUBTRACT = 1,
    BLEND_OP_REV_SUBTRACT = 2,
    BLEND_OP_MIN = 3,
    BLEND_OP_MAX = 4,
};

// One blend mode: eight 32-bit words, so callers can pass arrays of raw words.
struct BLEND_MODE_T {
    int32_t enable;  // only the low byte counts, as a bool
    int32_t colorSrc;
    int32_t colorDest;
    int32_t colorOp;
    int32_t alphaSrc;
    int32_t alphaDest;
    int32_t alphaOp;
    int32_t psVariant;  // pixel program a shader uses in this mode

    bool isEnabled() const { return (enable & 0xFF) != 0; }
};
static_assert(sizeof(BLEND_MODE_T) == 32);

// Primitive index of the draw calls.
enum ETopology : int32_t {
    TOPOLOGY_POINT_LIST = 0,
    TOPOLOGY_LINE_LIST = 1,
    TOPOLOGY_TRIANGLE_LIST = 2,
    TOPOLOGY_TRIANGLE_STRIP = 3,
    TOPOLOGY_LINE_STRIP = 4,
};

// A vertex format 0-31 made of bits: 0-1 geometry kind (position3; position2; position3 and
// normal; position3, normal, tangent and binormal), 2 colour, 3 texture coordinates, 4 the
// geometry in input slot 1 (with geometry kind 1: a four-float position in slot 0).
enum EVertexFormat : int32_t {
    VF_GEOMETRY_MASK = 0x3,
    VF_COLOR = 0x4,
    VF_TEXCOORD = 0x8,
    VF_SLOT1 = 0x10,
    VF_COUNT = 32,
};

}  // namespace Zarnik
