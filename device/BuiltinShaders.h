#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zarnik {

class CShader;

// The layer's seven shaders for flat and debug drawing and for copies:
//   0 vertex colour x row 4 of constant buffer 0 (80 bytes)
//   1 texture x vertex colour x row 4
//   2 (1, 1, 1, texture red) x vertex colour x row 4, for masks and glyphs
//   3 as 1 with the texture coordinates transformed by rows 5-6 (112 bytes)
//   4 texture copy; 5 texture with alpha 1; 6 texture red only
// Rows 0-3 of the buffer are a matrix of row vectors applied to the position. Shaders 0-3
// have the six pixel variants of the blend modes, 4-6 one. Texture and sampler at slot 0.
constexpr int32_t kBuiltinShaderCount = 7;

std::string builtinVertexSource(int32_t number);
std::vector<std::string> builtinPixelSources(int32_t number);
std::shared_ptr<CShader> createBuiltinShader(int32_t number);

}  // namespace Zarnik
