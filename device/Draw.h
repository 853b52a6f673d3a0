#pragma once
#include <cstdint>

namespace Zarnik {

class CBufferBase;
class CDepthTarget;
class CRenderTarget;
class CViewBase;

// Binds the targets (either may be null), records both as current and resets the scissor
// rectangle.
void setRenderTarget(CRenderTarget* color, CDepthTarget* depth);
// Binds the targets and sets the viewport to the colour target's size, or the depth
// target's without a colour target; with neither the viewport stays.
void setRenderTargetRaw(CRenderTarget* color, CDepthTarget* depth);
// Clears the current colour target (not its depth), then resets the render states and
// unbinds vertex slot 0.
void clearRenderTarget(const float rgba[4]);
// Clears the current depth target's depth and stencil.
void clearDepthTarget(float depth = 1.0f, uint8_t stencil = 0);

// Binds count buffers at slots 0 onward with the format's strides and the offsets; the
// format becomes current.
void bindVertexBuffers(const CBufferBase* const* buffers, uint32_t count, int32_t format,
                       const uint32_t* offsets);
// Binds an index buffer of 16-bit (or 32-bit) indices at a byte offset.
void bindIndexBuffer(const CBufferBase* buffer, uint32_t offset, bool is32Bit = false);

// Draws from vertex 0 (indexed: from index 0, base vertex 0) with the input layout of the
// last applied shader for the current vertex format and the topology (ETopology).
void draw(uint32_t vertexCount, int32_t topology);
void drawIndexed(uint32_t indexCount, int32_t topology);
// The full-screen triangle (format 9, texture coordinates 0-1 across the viewport).
void drawFullScreen();

// Draws the source over the destination with a built-in shader (4 copy, 6 red only),
// then binds the current targets again and resets the render states.
void blit(CRenderTarget* destination, uint32_t width, uint32_t height, const CViewBase& source,
          int32_t builtinShader);

}  // namespace Zarnik
