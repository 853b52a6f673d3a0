#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vx {

// Fills the device layer's renderer shader table: shaders 0-21 from their embedded images,
// then parameter buffers 0-11. A failure throws the device layer's graphics exception.
void createRendererShaders();

namespace renderershaders {

// The GLSL texts of slot's programs: one vertex program and the six blend variants.
std::string vertexSource(int32_t slot);
std::vector<std::string> pixelSources(int32_t slot);

struct IMAGE_T {
    const uint8_t* mpBytes;
    size_t mSize;
};
// The packed image of a slot, made at build time by yoha-shd-images.
IMAGE_T image(int32_t slot);

}  // namespace renderershaders

}  // namespace Vx
