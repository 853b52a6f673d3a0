#pragma once
#include <cstdint>
#include <memory>

namespace Zarnik {
class CConstantBuffer;
class CRenderTarget;
class CShader;
class CViewBase;
}  // namespace Zarnik

namespace Vx::filterpass {

// What the post filters share beyond the common pass: sizes, their own targets, parameter
// buffers and the quads of partial passes. GPU calls only on the main thread with a context.

// True where GPU work may be issued.
bool hasGpu();
int32_t renderWidth();
int32_t renderHeight();
// The 2D reference width (int(720 x 1.7777778)) and height.
float referenceWidth();
float referenceHeight();
// min(1, back-buffer width / render width): work targets never outgrow what is shown. The
// one-frame large screenshot renders above the back buffer on purpose and gets 1.
float capFactor();

// Makes the target (format family, linear, clamped) at the size, or resizes it when its size
// differs; false when the size is not positive.
bool fit(std::shared_ptr<Zarnik::CRenderTarget>& target, int32_t width, int32_t height, int32_t family);
// The source drawn over the whole destination with the device's copy shader.
void copy(Zarnik::CRenderTarget* destination, const Zarnik::CViewBase& source);
// Binds the target with its depth target, the default depth-stencil and rasterizer states.
void bindTarget(Zarnik::CRenderTarget* target);
// The renderer's scene target, or null.
Zarnik::CRenderTarget* sceneTarget();
// Fills the renderer table's buffer and binds it at the slot of both stages; false without it.
bool setBuffer(int32_t bufferSlot, uint32_t bindSlot, const void* data, uint32_t bytes);
// The renderer table's shader applied with the blend mode and write mask; false without it.
bool applyShader(int32_t shaderSlot, int32_t blendMode, uint32_t writeMask = 15);
// A four-vertex strip over positions (clip space: left, top, right, bottom) with texture
// coordinates (left, top, right, bottom).
void drawQuad(const float positions[4], const float texcoords[4]);
// A texture-coordinate rectangle as the clip-space rectangle that covers it.
void rectToClip(const float rect[4], float out[4]);

}  // namespace Vx::filterpass
