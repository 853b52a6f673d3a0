/*
 * Turns the recorded device state into OpenGL calls. Targets are attached to one shared draw
 * framebuffer, and the recorded vertex and index buffers go into the current format's vertex array
 * just before each draw, so buffers and format have to be set first. The clears and blit change GL
 * state directly and then reset the render states. GL entry points check that they run on the GL
 * thread.
 */
#include "device/Draw.h"

#include <epoxy/gl.h>

#include "device/Device.h"
#include "device/DeviceState.h"
#include "device/InputLayoutData.h"
#include "device/MainThread.h"

namespace Zarnik {

namespace {

// A scissor rectangle of this size stands for no clipping on targets of up to 16384 texels a side.
constexpr int32_t kScissorMax = 16384;

GLenum topologyMode(int32_t topology) {
    switch (topology) {
        case TOPOLOGY_POINT_LIST:
            return GL_POINTS;
        case TOPOLOGY_LINE_LIST:
            return GL_LINES;
        case TOPOLOGY_TRIANGLE_STRIP:
            return GL_TRIANGLE_STRIP;
        case TOPOLOGY_LINE_STRIP:
            return GL_LINE_STRIP;
        default:
            return GL_TRIANGLES;
    }
}

// Null data gives texture 0, which detaches whatever the shared framebuffer held there before. A
// slice of 0 or more attaches that one layer of mip 0; a negative slice attaches mip 0 as a whole.
void attach(GLuint framebuffer, GLenum attachment, const CTextureData* data, int32_t slice) {
    const GLuint texture = data ? data->getTexture() : 0;
    if (texture != 0 && slice >= 0) {
        glNamedFramebufferTextureLayer(framebuffer, attachment, texture, 0, slice);
    } else {
        glNamedFramebufferTexture(framebuffer, attachment, texture, 0);
    }
}

// Binds the vertex array of the current format and the recorded buffers into it.
bool prepareDraw() {
    checkGlThread("prepareDraw");
    DEVICE_STATE_T& state = deviceState();
    CURRENT_STATE_T& current = state.current;
    // Without a layout recorded as current, the device's own input layout is used.
    const CInputLayout* layout = current.inputLayout ? current.inputLayout : state.inputLayout.get();
    if (layout == nullptr) return false;
    const GLuint array = layout->get(current.vertexFormat);
    if (array == 0) return false;
    // Every slot is written, empty ones too, because a vertex array keeps the buffers of the last
    // draw that used it.
    for (uint32_t slot = 0; slot < CURRENT_STATE_T::kVertexSlots; ++slot) {
        const VERTEX_BINDING_T& binding = current.vertexBuffers[slot];
        glVertexArrayVertexBuffer(array, slot, binding.buffer, binding.offset,
                                  static_cast<GLsizei>(binding.stride));
    }
    // The index buffer binding is also part of the vertex array, so it has to be set again for
    // each one.
    glVertexArrayElementBuffer(array, current.indexBuffer.buffer);
    glBindVertexArray(array);
    return true;
}

}  // namespace

// Leaves the recorded colorTarget and depthTarget alone, which lets blit borrow the framebuffer
// and bind the recorded targets again afterwards.
void setRenderTargetRaw(CRenderTarget* color, CDepthTarget* depth) {
    checkGlThread("setRenderTargetRaw");
    const DEVICE_STATE_T& state = deviceState();
    const GLuint framebuffer = state.drawFramebuffer;
    attach(framebuffer, GL_COLOR_ATTACHMENT0, color ? color->getData() : nullptr, -1);
    attach(framebuffer, GL_DEPTH_STENCIL_ATTACHMENT, depth ? depth->getData() : nullptr,
           depth ? depth->getSlice() : -1);
    // With depth alone, colour output is switched off, as no colour attachment exists to receive
    // it.
    glNamedFramebufferDrawBuffer(framebuffer, color ? GL_COLOR_ATTACHMENT0 : GL_NONE);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    const CTextureData* sized = color ? color->getData() : depth ? depth->getData() : nullptr;
    if (sized)
        setViewport(static_cast<uint32_t>(sized->getWidth()), static_cast<uint32_t>(sized->getHeight()));
}

void setRenderTarget(CRenderTarget* color, CDepthTarget* depth) {
    setRenderTargetRaw(color, depth);
    CURRENT_STATE_T& current = getCurrentState();
    current.colorTarget = color;
    current.depthTarget = depth;
    setScissorRect(0, 0, kScissorMax, kScissorMax);
}

void clearRenderTarget(const float rgba[4]) {
    checkGlThread("clearRenderTarget");
    if (getCurrentState().colorTarget) {
        // A clear obeys the write mask and scissor; the target is cleared whole.
        glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Changed behind the recorded state; resetRenderStates below puts the render states back.
        // The reset and the unbinding of slot 0 happen even when there is no colour target to
        // clear.
        glDisable(GL_SCISSOR_TEST);
        glClearNamedFramebufferfv(deviceState().drawFramebuffer, GL_COLOR, 0, rgba);
    }
    resetRenderStates();
    clearVertexBuffers(1);
}

void clearDepthTarget(float depth, uint8_t stencil) {
    checkGlThread("clearDepthTarget");
    if (!getCurrentState().depthTarget) return;
    // The depth and stencil write masks and the scissor would limit the clear, so all three are
    // opened first.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glDisable(GL_SCISSOR_TEST);
    glClearNamedFramebufferfi(deviceState().drawFramebuffer, GL_DEPTH_STENCIL, 0, depth, stencil);
    resetRenderStates();
}

void bindVertexBuffers(const CBufferBase* const* buffers, uint32_t count, int32_t format,
                       const uint32_t* offsets) {
    // Stops before the last vertex slot, so a larger count is cut off there. A null entry binds
    // buffer 0 to its slot.
    for (uint32_t slot = 0; slot < count && slot < CURRENT_STATE_T::kVertexSlots - 1; ++slot) {
        bindVertexBufferRaw(slot, buffers[slot] ? buffers[slot]->getBuffer() : 0, offsets ? offsets[slot] : 0,
                            getVertexStride(format, slot));
    }
    setCurrentVertexFormat(format);
}

void bindIndexBuffer(const CBufferBase* buffer, uint32_t offset, bool is32Bit) {
    bindIndexBufferRaw(buffer ? buffer->getBuffer() : 0, offset, is32Bit);
}

void draw(uint32_t vertexCount, int32_t topology) {
    checkGlThread("draw");
    // Without a usable vertex array the draw is skipped silently.
    if (!prepareDraw()) return;
    glDrawArrays(topologyMode(topology), 0, static_cast<GLsizei>(vertexCount));
}

void drawIndexed(uint32_t indexCount, int32_t topology) {
    checkGlThread("drawIndexed");
    if (!prepareDraw()) return;
    const INDEX_BINDING_T& index = getCurrentState().indexBuffer;
    // With an element buffer bound, GL reads the pointer argument as a byte offset: offset 12 with
    // 16-bit indices starts at index 6.
    glDrawElements(topologyMode(topology), static_cast<GLsizei>(indexCount),
                   index.is32Bit ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(index.offset)));
}

void drawFullScreen() {
    const auto& triangle = getFullScreenTriangle();
    if (!triangle) return;
    triangle->bindVertexBuffer(9);
    draw(3, TOPOLOGY_TRIANGLE_LIST);
}

void blit(CRenderTarget* destination, uint32_t width, uint32_t height, const CViewBase& source,
          int32_t builtinShader) {
    const auto& shader = getBuiltinShader(builtinShader);
    if (!shader) return;
    // Sets the viewport to the destination's full size, so the caller's width and height must be
    // applied after it.
    setRenderTargetRaw(destination, nullptr);
    setViewport(width, height);
    CURRENT_STATE_T& current = getCurrentState();
    setDepthStencilState(0);
    setRasterizerState(0);
    setScissorRect(0, 0, kScissorMax, kScissorMax);
    shader->apply(0, 15);
    source.bindPs(0);
    drawFullScreen();
    // The recorded targets were not touched above, so they still name what was bound before. This
    // also sets the viewport to their size.
    setRenderTargetRaw(current.colorTarget, current.depthTarget);
    resetRenderStates();
}

}  // namespace Zarnik
