/*
 * Turns small state indices into OpenGL calls and keeps the record of what is currently chosen.
 * Depth, rasterizer, scissor, viewport and blend functions change the GPU at once, while choosing
 * a set, a vertex format or a vertex or index buffer only writes the record in
 * deviceState().current. A newly chosen set therefore takes effect with the next
 * setDepthStencilState or setRasterizerState call. A missing set falls back to the layer's
 * default, and an index out of range to entry 0.
 */
#include "device/RenderState.h"

#include <epoxy/gl.h>

#include "device/Device.h"
#include "device/DeviceState.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"

namespace Zarnik {

namespace {

// With the origin at the top left (clip control) winding is judged as seen on screen, so
// the screen's clockwise is the GPU's clockwise.
constexpr GLenum kClockwiseOnScreen = GL_CW;
// Scissoring is on in all rasterizer entries, so the reset needs a rectangle that cuts nothing
// from targets up to 16384 pixels a side.
constexpr int32_t kScissorMax = 16384;

}  // namespace

// Entry 2 keeps the depth test on with GL_ALWAYS because OpenGL writes no depth while
// GL_DEPTH_TEST is disabled, whatever the depth mask says.
CStencilState::CStencilState()
    : mEntries{{false, false, GL_ALWAYS},
               {true, false, GL_LEQUAL},
               {true, true, GL_ALWAYS},
               {true, true, GL_LEQUAL}} {}

const CStencilState::ENTRY_T& CStencilState::get(int32_t entry) const {
    return mEntries[entry >= 0 && entry < kCount ? entry : 0];
}

void CStencilState::apply(int32_t entry, uint8_t reference) const {
    checkGlThread("CStencilState::apply");
    const ENTRY_T& e = get(entry);
    if (e.depthTest) {
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // The mask also governs glClear: after entry 0 or 1 a depth clear changes nothing until an
    // entry that writes depth is applied.
    glDepthMask(e.depthWrite ? GL_TRUE : GL_FALSE);
    glDepthFunc(e.function);
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_NEVER, reference, 0);
    glStencilMask(0);
}

CRasterizerState::CRasterizerState(int32_t fillMode, float slopeScaledDepthBias)
    : mFillMode(fillMode), mSlopeScaledDepthBias(slopeScaledDepthBias) {}

void CRasterizerState::apply(int32_t entry) const {
    checkGlThread("CRasterizerState::apply");
    if (entry < 0 || entry >= kCount) entry = 0;
    if (entry == 0) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(entry == 1 ? GL_FRONT : GL_BACK);
    }
    glFrontFace(kClockwiseOnScreen);
    glPolygonMode(GL_FRONT_AND_BACK, mFillMode == FILL_WIREFRAME ? GL_LINE : GL_FILL);
    // The bias becomes the slope factor of glPolygonOffset, with constant units 0. Fill and line
    // offsets are switched together, since the polygon mode set above decides which one OpenGL
    // consults.
    if (mSlopeScaledDepthBias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glPolygonOffset(mSlopeScaledDepthBias, 0.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
    }
    glDisable(GL_DEPTH_CLAMP);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_LINE_SMOOTH);
}

CURRENT_STATE_T& getCurrentState() {
    return deviceState().current;
}

// Resets the record only; the GPU keeps its state. The set pointers become null, and the next
// setDepthStencilState or setRasterizerState call puts the defaults in their place.
void clearCurrentState() {
    deviceState().current = CURRENT_STATE_T();
}

const CStencilState& getDefaultStencilState() {
    static const CStencilState sDefault;
    return sDefault;
}

const CRasterizerState& getDefaultRasterizerState() {
    static const CRasterizerState sDefault(CRasterizerState::FILL_SOLID, 0.0f);
    return sDefault;
}

void setCurrentStencilState(const CStencilState* set) {
    getCurrentState().stencil = set ? set : &getDefaultStencilState();
}

void setCurrentRasterizerState(const CRasterizerState* set) {
    getCurrentState().rasterizer = set ? set : &getDefaultRasterizerState();
}

void resetRenderStates() {
    CURRENT_STATE_T& current = getCurrentState();
    current.stencil = &getDefaultStencilState();
    // setCurrentStencilState leaves the reference alone, so the reset copies it from the set
    // before apply passes it on.
    current.stencilReference = current.stencil->mReference;
    current.rasterizer = &getDefaultRasterizerState();
    current.stencil->apply(3, current.stencilReference);
    current.rasterizer->apply(2);
    setScissorRect(0, 0, kScissorMax, kScissorMax);
}

void setDepthStencilState(int32_t entry) {
    CURRENT_STATE_T& current = getCurrentState();
    if (!current.stencil) current.stencil = &getDefaultStencilState();
    current.stencil->apply(entry, current.stencilReference);
}

void setRasterizerState(int32_t entry) {
    CURRENT_STATE_T& current = getCurrentState();
    if (!current.rasterizer) current.rasterizer = &getDefaultRasterizerState();
    current.rasterizer->apply(entry);
}

// Converts edges to an origin and size: (10, 20, 110, 70) becomes glScissor(10, 20, 100, 50).
// Reversed edges give size 0, which draws nothing; a negative size would be a GL error and leave
// the previous rectangle in force.
void setScissorRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    checkGlThread("setScissorRect");
    // Rows count from the top here as well (clip control), so the rectangle maps directly.
    glScissor(left, top, right > left ? right - left : 0, bottom > top ? bottom - top : 0);
}

void setViewport(uint32_t width, uint32_t height) {
    checkGlThread("setViewport");
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    glDepthRangef(0.0f, 1.0f);
}

void applyBlendState(int32_t blendMode, uint32_t writeMask) {
    checkGlThread("applyBlendState");
    const DEVICE_STATE_T& state = deviceState();
    // An unknown mode uses mode 0. With an empty table the blend function and equation stay as
    // they were, but the write mask below is still set.
    if (blendMode < 0 || blendMode >= static_cast<int32_t>(state.blendStates.size())) blendMode = 0;
    if (!state.blendStates.empty()) {
        const BLEND_STATE_T& blend = state.blendStates[static_cast<size_t>(blendMode)];
        if (blend.enable) {
            glEnablei(GL_BLEND, 0);
        } else {
            glDisablei(GL_BLEND, 0);
        }
        glBlendFuncSeparatei(0, blend.colorSrc, blend.colorDest, blend.alphaSrc, blend.alphaDest);
        glBlendEquationSeparatei(0, blend.colorOp, blend.alphaOp);
    }
    // A mask of 7 writes red, green and blue and keeps the target's alpha. Like the depth mask, it
    // also limits glClear.
    glColorMaski(0, (writeMask & 1) != 0, (writeMask & 2) != 0, (writeMask & 4) != 0, (writeMask & 8) != 0);
    glBlendColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
}

uint32_t getVertexStride(int32_t format, uint32_t slot) {
    return getVertexFormatData().getStride(static_cast<uint32_t>(format), slot);
}

void setCurrentVertexFormat(int32_t format) {
    getCurrentState().vertexFormat = format;
}

void bindVertexBufferRaw(uint32_t slot, uint32_t buffer, uint32_t offset, uint32_t stride) {
    if (slot >= CURRENT_STATE_T::kVertexSlots) return;
    getCurrentState().vertexBuffers[slot] = {buffer, offset, stride};
}

// A count of 4 clears the callers' slots and keeps slot 4; larger counts stop at kVertexSlots.
void clearVertexBuffers(uint32_t count) {
    CURRENT_STATE_T& current = getCurrentState();
    for (uint32_t slot = 0; slot < count && slot < CURRENT_STATE_T::kVertexSlots; ++slot) {
        current.vertexBuffers[slot] = VERTEX_BINDING_T();
    }
}

void bindIndexBufferRaw(uint32_t buffer, uint32_t offset, bool is32Bit) {
    getCurrentState().indexBuffer = {buffer, offset, is32Bit};
}

}  // namespace Zarnik
