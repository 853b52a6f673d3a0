#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "font/DebugFontAtlas.h"
#include "font/cBmFontWriter.h"

namespace yoha::tools {

// A HUD bitmap font drawn from the debug font's 5 x 7 glyph table: the characters 0x20-0x7E,
// each table texel a square of `scale` page texels, on one page of 16 columns. The ink is in
// all four channels of the page (clear elsewhere), so every channel selector reads it.
// Metrics: glyph boxes of 5 x 7 table texels, advance 6, line height 10 and base 8 (table
// texels times the scale); two clear texels round every glyph leave room for outlines.
struct GLYPH_TABLE_FONT_T {
    BmFontDesc mDesc;
    DEBUG_FONT_ATLAS_T mPage;
};

// Refuses (throws ToolError) a scale outside 1-16. pageName is the page's file name written
// into the font.
GLYPH_TABLE_FONT_T makeGlyphTableFont(uint32_t scale, const std::string& pageName);

}  // namespace yoha::tools
