/*
 * Fills the device layer's shader table slot by slot, then its buffer table with the sizes listed
 * there. Nothing is rolled back: if a creation throws, the slots set before it stay filled.
 */
#include "graphics/RendererShaders.h"

#include "device/Buffer.h"
#include "device/RendererShaderTable.h"
#include "device/Shader.h"
#include "device/ShaderImage.h"

namespace Vx {

void createRendererShaders() {
    for (int32_t slot = 0; slot < Zarnik::kRendererShaderCount; ++slot) {
        const renderershaders::IMAGE_T image = renderershaders::image(slot);
        Zarnik::setRendererShader(slot, Zarnik::createShader(image.mpBytes, image.mSize));
    }
    for (int32_t slot = 0; slot < Zarnik::kRendererBufferCount; ++slot) {
        Zarnik::setRendererBuffer(slot, Zarnik::createConstantBuffer(Zarnik::kRendererBufferSizes[slot]));
    }
}

}  // namespace Vx
