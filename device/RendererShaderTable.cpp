/*
 * Keeps shared ownership of shaders and constant buffers in two fixed arrays, where setters ignore
 * a slot out of range and getters answer it with null.
 */
#include "device/RendererShaderTable.h"

#include "device/Buffer.h"
#include "device/Shader.h"

namespace Zarnik {

namespace {

// Main thread only, like every device call.
std::shared_ptr<CShader> gShaders[kRendererShaderCount];
std::shared_ptr<CConstantBuffer> gBuffers[kRendererBufferCount];
// Getters return references, so the null they give for a bad slot needs an object that outlives
// the call.
const std::shared_ptr<CShader> kNoShader;
const std::shared_ptr<CConstantBuffer> kNoBuffer;

}  // namespace

// The reference is to the slot itself: copy the pointer to keep a shader past a later set or
// clear.
const std::shared_ptr<CShader>& getRendererShader(int32_t slot) {
    return slot >= 0 && slot < kRendererShaderCount ? gShaders[slot] : kNoShader;
}

const std::shared_ptr<CConstantBuffer>& getRendererBuffer(int32_t slot) {
    return slot >= 0 && slot < kRendererBufferCount ? gBuffers[slot] : kNoBuffer;
}

void setRendererShader(int32_t slot, std::shared_ptr<CShader> shader) {
    if (slot >= 0 && slot < kRendererShaderCount) gShaders[slot] = std::move(shader);
}

void setRendererBuffer(int32_t slot, std::shared_ptr<CConstantBuffer> buffer) {
    if (slot >= 0 && slot < kRendererBufferCount) gBuffers[slot] = std::move(buffer);
}

void clearRendererShaders() {
    for (auto& shader : gShaders) shader.reset();
    for (auto& buffer : gBuffers) buffer.reset();
}

}  // namespace Zarnik
