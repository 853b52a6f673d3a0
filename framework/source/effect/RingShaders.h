#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zarnik {
class CInputLayoutData;
class CShader;
}  // namespace Zarnik

namespace Vx::ringShaders {

// The GLSL programs of the effect manager's entries 2-11, which draw rings: even entries
// flat, odd standing; 2-3 untextured, 4-5 textured, 6-7 base, mask and flow textures (or
// polar coordinates), 8-9 a screen texture at screen coordinates, 10-11 the screen copy
// distorted by the base texture. They read cbRing as rows gBuffer0[15] at binding 0.

// The vertex formats of the entries: 0 radius-height-radius-angle and colour (20 bytes),
// 1 plus one coordinate pair (28), 2 plus three pairs (44).
const Zarnik::CInputLayoutData& formats();
int32_t format(int32_t entry);

std::string vertexSource(int32_t entry);
// One pixel program per blend variant.
std::vector<std::string> pixelSources(int32_t entry);
// The shader of an entry 2-11 (null outside); main thread.
std::shared_ptr<Zarnik::CShader> create(int32_t entry);

}  // namespace Vx::ringShaders
