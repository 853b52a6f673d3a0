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

namespace Vx::hudTextShaders {

// The font manager's three text shaders over the glyph vertex layout (position, colour, page
// coordinates, channel selector). Each reads the glyph page (GlyphTexture, unit 0) through
// the vertex's channel selector: the glyph's coverage is the dot product of the texel and the
// selector, so a page may keep glyphs in any one of its four channels.
//   0 plain: the vertex colour, its alpha times the coverage;
//   1 outline: the vertex colour over the outline colour, which fills the ring of
//     kOutlineTexels page texels around the glyph;
//   2 drop shadow: the glyph moved by the shadow offset in the drawing's space, in the
//     shadow colour.
// Parameters (112 bytes, rows gBuffer0[7] of ZRKCBuffer0 at binding 0): the camera matrix
// as four rows applied to row vectors, the outline colour, the shadow colour, then the
// shadow offset (x, y, -, -).
enum Kind : uint32_t { KIND_PLAIN = 0, KIND_OUTLINE, KIND_DROP_SHADOW, KIND_COUNT };
constexpr float kOutlineTexels = 2.0f;

std::string vertexSource(uint32_t kind);
// One pixel program per blend variant.
std::vector<std::string> pixelSources(uint32_t kind);
// The three shaders over the layout. Compiled at once when this thread has a context, else
// at the first use on the main thread; a refusal throws the device layer's exception.
std::array<std::shared_ptr<Zarnik::CShader>, KIND_COUNT> createAll(const Zarnik::CInputLayoutData& layout);

}  // namespace Vx::hudTextShaders
