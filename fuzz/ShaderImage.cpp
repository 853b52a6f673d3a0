// Shader images (.zkshd): every offset, size and count is checked against the image; a
// damaged image throws the device layer's exception, nothing else.
#include <cstddef>
#include <cstdint>

#include "device/CGraphicsException.h"
#include "device/ShaderImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const Zarnik::SHADER_IMAGE_T programs = Zarnik::readShaderImage(data, size);
        (void)programs;
    } catch (const Zarnik::CGraphicsException&) {
    }
    return 0;
}
