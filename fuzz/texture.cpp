// Texture images (.zktex): every offset, size, pitch and count is checked against the image
// and the format's layout for both back-buffer variants; a damaged image throws the device
// layer's exception, nothing else.
#include <cstddef>
#include <cstdint>

#include "device/CGraphicsException.h"
#include "device/FileTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int32_t variant : {1, 2}) {
        try {
            const Zarnik::TEXTURE_IMAGE_T image = Zarnik::readTextureImage(data, size, variant);
            // What the upload would touch lies inside the input.
            for (const Zarnik::TEXTURE_SUBRESOURCE_T& sub : image.subresources) {
                if (sub.offset + sub.bytes > size) __builtin_trap();
            }
        } catch (const Zarnik::CGraphicsException&) {
        }
    }
    return 0;
}
