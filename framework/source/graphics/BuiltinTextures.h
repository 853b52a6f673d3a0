#pragma once
#include <cstdint>
#include <vector>

namespace Vx::builtin_textures {

constexpr uint32_t kCount = 9;

// The texture image of built-in texture i (0 white, 1 black, 2 transparent black, BC1 4 x 4
// with 3 mips; 3 the flat normal, BC5; 4 zero, R32F 4 x 4; 5 a 16 x 16 cube with 5 mips in
// dark warm tones, BC1; 6 and 7 white; 8 the 8 x 8 Bayer matrix, BGRA8).
std::vector<uint8_t> image(uint32_t index);
// The device sampler filter of built-in texture i (7 linear, 9 comparison, 0 point).
int32_t filter(uint32_t index);
// Row y of the Bayer matrix (values 0-63).
uint8_t bayer(uint32_t x, uint32_t y);

}  // namespace Vx::builtin_textures
