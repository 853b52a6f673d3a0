/*
 * Helpers for building post filter passes: sizes, targets, shader and buffer binding, and the quad
 * itself. drawQuad draws with whatever is bound at that moment, so the target, shader and buffers
 * have to be set before it. Sizes come from sGraphics while it exists, otherwise from the client
 * area or fixed defaults. A missing shader or buffer is reported as false, which leaves it to the
 * caller to skip the pass.
 */
#include "graphics/FilterPasses.h"

#include <algorithm>
#include <cstring>

#include "device/Buffer.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/MainThread.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/RendererShaderTable.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"

namespace Vx::filterpass {

namespace {

constexpr int32_t kSamplerLinear = 7;
constexpr int32_t kAddressClamp = 1;
// Position x, y; texture coordinates.
constexpr int32_t kQuadVertexFormat = 9;
constexpr int32_t kLargeScreenShotMode = 2;

}  // namespace

// A context alone is not enough: another thread gets false even when one exists.
bool hasGpu() {
    return Zarnik::hasGpuContext() && Zarnik::isMainThread();
}

int32_t renderWidth() {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getRenderWidth() : Zarnik::getClientWidth();
}

int32_t renderHeight() {
    const sGraphics* graphics = sGraphics::get();
    return graphics ? graphics->getRenderHeight() : Zarnik::getClientHeight();
}

float referenceHeight() {
    const sGraphics* graphics = sGraphics::get();
    return static_cast<float>(graphics ? graphics->getVirtualHeight() : 720);
}

float referenceWidth() {
    const sGraphics* graphics = sGraphics::get();
    return static_cast<float>(graphics ? graphics->getVirtualWidth() : 1280);
}

// A 3840 wide render with a 1920 back buffer gives 0.5; a render narrower than the back buffer
// stays at 1. Widths that are not positive also give 1, which avoids a division by zero.
float capFactor() {
    const sRenderer* renderer = sRenderer::get();
    if (renderer && renderer->getScreenShotMode() == kLargeScreenShotMode) return 1.0f;
    const int32_t width = renderWidth();
    const auto back = static_cast<float>(Zarnik::getBackBufferWidth());
    if (width <= 0 || back <= 0.0f) return 1.0f;
    return std::min(1.0f, back / static_cast<float>(width));
}

// The family counts only when the target is made; later calls compare the size alone.
bool fit(std::shared_ptr<Zarnik::CRenderTarget>& target, int32_t width, int32_t height, int32_t family) {
    if (width <= 0 || height <= 0) return false;
    if (!target) {
        target =
            Zarnik::createRenderTarget(width, height, family, kSamplerLinear, kAddressClamp, kAddressClamp);
        return true;
    }
    Zarnik::CRenderTargetData& data = *target->getRenderTargetData();
    if (data.getWidth() != width || data.getHeight() != height) data.resize(width, height);
    return true;
}

void copy(Zarnik::CRenderTarget* destination, const Zarnik::CViewBase& source) {
    if (!destination) return;
    const auto& data = *destination->getRenderTargetData();
    Zarnik::blit(destination, static_cast<uint32_t>(data.getWidth()), static_cast<uint32_t>(data.getHeight()),
                 source, 4);
}

// A null target binds null for both colour and depth.
void bindTarget(Zarnik::CRenderTarget* target) {
    Zarnik::setRenderTarget(target, target ? target->getDepthTarget().get() : nullptr);
    Zarnik::setCurrentStencilState(nullptr);
    Zarnik::setCurrentRasterizerState(nullptr);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
}

Zarnik::CRenderTarget* sceneTarget() {
    const sRenderer* renderer = sRenderer::get();
    return renderer ? renderer->getSceneTarget().get() : nullptr;
}

bool setBuffer(int32_t bufferSlot, uint32_t bindSlot, const void* data, uint32_t bytes) {
    const auto& buffer = Zarnik::getRendererBuffer(bufferSlot);
    if (!buffer) return false;
    void* mapped = buffer->mapVsPs(bindSlot);
    const uint32_t size = buffer->getByteSize();
    // Data beyond the buffer's size is cut off.
    std::memcpy(mapped, data, std::min(bytes, size));
    // Short data is padded with zeros: 32 bytes into a 64-byte buffer clear the last 32, so no
    // stale values reach the shader.
    if (bytes < size) std::memset(static_cast<uint8_t*>(mapped) + bytes, 0, size - bytes);
    buffer->unmap();
    return true;
}

bool applyShader(int32_t shaderSlot, int32_t blendMode, uint32_t writeMask) {
    const auto& shader = Zarnik::getRendererShader(shaderSlot);
    if (!shader) return false;
    shader->apply(blendMode, writeMask);
    return true;
}

void drawQuad(const float positions[4], const float texcoords[4]) {
    const float l = positions[0], t = positions[1], r = positions[2], b = positions[3];
    const float u0 = texcoords[0], v0 = texcoords[1], u1 = texcoords[2], v1 = texcoords[3];
    // Strip order: left top, left bottom, right top, right bottom, each as x, y, u, v.
    const float quad[16] = {l, t, u0, v0, l, b, u0, v1, r, t, u1, v0, r, b, u1, v1};
    void* room = Zarnik::allocVertices(kQuadVertexFormat, 4);
    // Without room the quad is dropped and the caller is not told.
    if (!room) return;
    std::memcpy(room, quad, sizeof(quad));
    // The vertices have to be unmapped before the draw reads them.
    Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// Texture v runs down and clip y runs up, so y is flipped: {0.25, 0, 0.75, 0.5} becomes {-0.5, 1,
// 0.5, 0}.
void rectToClip(const float rect[4], float out[4]) {
    out[0] = 2.0f * rect[0] - 1.0f;
    out[1] = 1.0f - 2.0f * rect[1];
    out[2] = 2.0f * rect[2] - 1.0f;
    out[3] = 1.0f - 2.0f * rect[3];
}

}  // namespace Vx::filterpass
