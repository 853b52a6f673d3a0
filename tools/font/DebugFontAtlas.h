#pragma once
#include <cstdint>
#include <vector>

namespace yoha::tools {

// The debug print's font atlases: 16 glyph columns, six rows holding the characters 0x20 to
// 0x7F in order, white ink on transparent texels. The glyphs come from a 5 x 7 table of our
// own, drawn at whole-texel scales (cell width / 6 across, cell height / 8 down) and centred
// in their cells.
struct DEBUG_FONT_ATLAS_T {
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::vector<uint8_t> mRgba;  // rows top first, 4 bytes a texel
};

constexpr uint32_t kDebugFontColumns = 16;
constexpr uint32_t kDebugFontRows = 6;
constexpr uint32_t kDebugFontFirst = 0x20;

// The 7 rows of a character's glyph, bit 4 the leftmost texel; a character outside
// 0x20-0x7E is blank.
const uint8_t* debugFontGlyph(uint32_t c);

// Refuses (empty atlas) cells too small for the glyphs: below 6 x 8 texels.
DEBUG_FONT_ATLAS_T makeDebugFontAtlas(uint32_t cellWidth, uint32_t cellHeight);

// The atlas as a texture image (.zktex, RGBA8 without mips), for "System.arc".
std::vector<uint8_t> makeDebugFontTexture(uint32_t cellWidth, uint32_t cellHeight);

}  // namespace yoha::tools
