#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vx {

// The GLSL programs of the 2D shader kinds 2-14 (one vertex program, six pixel variants by
// blend mode) and of the camera composite. Parameters arrive in the block ZRKCBuffer0 as
// rows gBuffer0[] at binding 0; BaseTexture, MaskTexture and FlowTexture sit at units 0-2.
namespace graphics2d {

// Rows of the kind's parameter block (0 for kinds that read none).
uint32_t parameterRows(int32_t kind);
std::string vertexSource(int32_t kind);
std::vector<std::string> pixelSources(int32_t kind);

std::string compositeVertexSource();
std::vector<std::string> compositePixelSources();

// The same programs as shader images (.zkshd), packed by the shader image writer when the
// program is built (yoha-shd-images) and kept in the program.
struct IMAGE_T {
    const uint8_t* data;
    size_t size;
};
IMAGE_T image(int32_t kind);
IMAGE_T compositeImage();

}  // namespace graphics2d
}  // namespace Vx
