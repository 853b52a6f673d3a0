#pragma once
#include <cstdint>
#include <memory>

namespace Zarnik {

class CConstantBuffer;
class CShader;

// The renderer's full-screen shaders and their parameter buffers, found by fixed slot. The
// renderer fills the table once and empties it when it goes.
constexpr int32_t kRendererShaderCount = 22;
constexpr int32_t kRendererBufferCount = 12;
// Bytes of parameter buffers 0-11.
constexpr uint32_t kRendererBufferSizes[kRendererBufferCount] = {64, 112, 48, 16, 32, 32,
                                                                 16, 16,  64, 16, 16, 64};

// Null for a slot out of range or not filled.
const std::shared_ptr<CShader>& getRendererShader(int32_t slot);
const std::shared_ptr<CConstantBuffer>& getRendererBuffer(int32_t slot);
void setRendererShader(int32_t slot, std::shared_ptr<CShader> shader);
void setRendererBuffer(int32_t slot, std::shared_ptr<CConstantBuffer> buffer);
// Empties all 34 slots.
void clearRendererShaders();

}  // namespace Zarnik
