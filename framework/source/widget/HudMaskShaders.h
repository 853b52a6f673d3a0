#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zarnik {
class CInputLayoutData;
class CShader;
}  // namespace Zarnik

namespace Vx::hudMaskShaders {

// The HUD manager's three window-mask shaders: they draw a window's background (texture
// coordinates 0, BaseTexture at unit 0) over the frame parts of its sixteen frame vertices,
// cut to a mask texture (texture coordinates 1, MaskTexture at unit 1):
//   0 corners: the mask is a 2 x 2 atlas of the four corners, as the frame's corner texture;
//   1 side U: the top edge in the mask's upper half and the bottom edge in its lower half,
//     repeated along U;
//   2 side V: the left edge in the mask's left half and the right edge in its right half,
//     repeated along V.
// The mask coordinates are the window's spread of (0, 0)-(1, 1) (the inner frame lines at
// the corner ratios rx and ry), with the repeated coordinate running 0 to the tile count.
// The mask's alpha multiplies the background's. Parameters (80 bytes, rows gBuffer0[5] of
// ZRKCBuffer0 at binding 0): the camera matrix as four rows applied to row vectors, then
// (rx, ry, -, -).
enum Kind : uint32_t { KIND_CORNERS = 0, KIND_SIDE_U, KIND_SIDE_V, KIND_COUNT };
constexpr uint32_t kParameterBytes = 80;

// One vertex: position (three floats), colour (bytes red, green, blue, alpha), background
// coordinates, mask coordinates: 32 bytes.
struct VERTEX_T {
    float mPos[3];
    uint8_t mColor[4];
    float mUv0[2];
    float mUv1[2];
};
static_assert(sizeof(VERTEX_T) == 32);

// The one vertex format (number 0) of VERTEX_T.
const Zarnik::CInputLayoutData& formats();

// The vertex program the three kinds share.
std::string vertexSource();
// One pixel program per blend variant.
std::vector<std::string> pixelSources(uint32_t kind);
// The three shaders, sharing their vertex program. Compiled on the device at once when there
// is a context on this thread, else at the first use on the main thread; a refusal throws
// the device layer's exception.
std::array<std::shared_ptr<Zarnik::CShader>, KIND_COUNT> createAll();

}  // namespace Vx::hudMaskShaders
