/*
 * Keeps a layer's blend modes in one indexed list and turns a mode into the values OpenGL takes.
 * The constructor fills the list, get() looks a mode up by index, and translateBlendMode() maps
 * its factors and operations one by one through two switch functions. The translation makes no GL
 * calls, so it needs no context and can run before anything is drawn. Numbers outside the known
 * sets fall back to a fixed value instead of failing.
 */
#include "device/BlendModes.h"

#include <epoxy/gl.h>

namespace Zarnik {

namespace {

constexpr BLEND_MODE_T kBuiltinModes[CBlendModeTable::kBuiltinCount] = {
    {0, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, BLEND_OP_ADD, BLEND_ONE, BLEND_ZERO, BLEND_OP_ADD, 0},
    {0, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, BLEND_OP_ADD, BLEND_ONE, BLEND_ZERO, BLEND_OP_ADD, 1},
    {1, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA, BLEND_OP_ADD, BLEND_ONE, BLEND_INV_SRC_ALPHA, BLEND_OP_ADD, 0},
};

// Reverse subtract computes destination minus source, so in the second entry a source of 0.8 at
// alpha 0.5 over 0.6 leaves 0.6 - 0.4 = 0.2. OpenGL ignores the factors for min and max.
constexpr BLEND_MODE_T kDefaultModes[CBlendModeTable::kDefaultCount] = {
    {1, BLEND_SRC_ALPHA, BLEND_ONE, BLEND_OP_ADD, BLEND_ONE, BLEND_ONE, BLEND_OP_ADD, 0},
    {1, BLEND_SRC_ALPHA, BLEND_ONE, BLEND_OP_REV_SUBTRACT, BLEND_ONE, BLEND_ONE, BLEND_OP_REV_SUBTRACT, 0},
    {1, BLEND_DEST_COLOR, BLEND_ZERO, BLEND_OP_ADD, BLEND_DEST_ALPHA, BLEND_ZERO, BLEND_OP_ADD, 3},
    {1, BLEND_DEST_COLOR, BLEND_SRC_COLOR, BLEND_OP_ADD, BLEND_DEST_ALPHA, BLEND_SRC_ALPHA, BLEND_OP_ADD, 4},
    {1, BLEND_INV_DEST_COLOR, BLEND_ONE, BLEND_OP_ADD, BLEND_INV_DEST_ALPHA, BLEND_ONE, BLEND_OP_ADD, 2},
    {1, BLEND_ONE, BLEND_INV_SRC_ALPHA, BLEND_OP_ADD, BLEND_ONE, BLEND_INV_SRC_ALPHA, BLEND_OP_ADD, 5},
    {1, BLEND_ONE, BLEND_ONE, BLEND_OP_ADD, BLEND_ONE, BLEND_ONE, BLEND_OP_ADD, 5},
    {1, BLEND_ONE, BLEND_ONE, BLEND_OP_REV_SUBTRACT, BLEND_ONE, BLEND_ONE, BLEND_OP_REV_SUBTRACT, 5},
    {1, BLEND_INV_DEST_COLOR, BLEND_INV_SRC_COLOR, BLEND_OP_ADD, BLEND_INV_DEST_ALPHA, BLEND_INV_SRC_ALPHA,
     BLEND_OP_ADD, 2},
    {1, BLEND_ONE, BLEND_ONE, BLEND_OP_MIN, BLEND_ONE, BLEND_ONE, BLEND_OP_MIN, 0},
    {1, BLEND_ONE, BLEND_ONE, BLEND_OP_MAX, BLEND_ONE, BLEND_ONE, BLEND_OP_MAX, 0},
};

}  // namespace

// The built-in modes go in first, so indexes 0 to 2 mean the same in every table built here and
// added mode i sits at 3 + i. With the defaults the size is 3 + 11 = 14.
CBlendModeTable::CBlendModeTable(const BLEND_MODE_T* modes, int32_t count) {
    mModes.assign(kBuiltinModes, kBuiltinModes + kBuiltinCount);
    if (count == kUseDefaults) {
        mModes.insert(mModes.end(), kDefaultModes, kDefaultModes + kDefaultCount);
    } else if (count > 0 && modes != nullptr) {
        // Reads count entries from modes, so the caller's array must hold that many. A null array
        // adds nothing, whatever the count.
        mModes.insert(mModes.end(), modes, modes + count);
    }
}

const BLEND_MODE_T& CBlendModeTable::get(int32_t mode) const {
    // A default-constructed table is empty, so the fallback there comes from the static array
    // rather than mModes[0]. With 14 modes, both -1 and 14 give mode 0.
    if (mode < 0 || mode >= size()) return mModes.empty() ? kBuiltinModes[0] : mModes[0];
    return mModes[static_cast<size_t>(mode)];
}

const BLEND_MODE_T* CBlendModeTable::defaultModes() {
    return kDefaultModes;
}

uint32_t translateBlendFactor(int32_t factor) {
    switch (factor) {
        case BLEND_ZERO:
            return GL_ZERO;
        case BLEND_ONE:
            return GL_ONE;
        case BLEND_SRC_COLOR:
            return GL_SRC_COLOR;
        case BLEND_INV_SRC_COLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case BLEND_SRC_ALPHA:
            return GL_SRC_ALPHA;
        case BLEND_INV_SRC_ALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BLEND_DEST_COLOR:
            return GL_DST_COLOR;
        case BLEND_INV_DEST_COLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case BLEND_DEST_ALPHA:
            return GL_DST_ALPHA;
        case BLEND_INV_DEST_ALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        default:
            return GL_ONE;
    }
}

uint32_t translateBlendOp(int32_t op) {
    switch (op) {
        case BLEND_OP_ADD:
            return GL_FUNC_ADD;
        case BLEND_OP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case BLEND_OP_REV_SUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BLEND_OP_MIN:
            return GL_MIN;
        case BLEND_OP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

BLEND_STATE_T translateBlendMode(const BLEND_MODE_T& mode) {
    BLEND_STATE_T state;
    state.enable = mode.isEnabled();
    state.colorSrc = translateBlendFactor(mode.colorSrc);
    state.colorDest = translateBlendFactor(mode.colorDest);
    state.colorOp = translateBlendOp(mode.colorOp);
    state.alphaSrc = translateBlendFactor(mode.alphaSrc);
    state.alphaDest = translateBlendFactor(mode.alphaDest);
    state.alphaOp = translateBlendOp(mode.alphaOp);
    return state;
}

}  // namespace Zarnik
