/*
 * Draws the characters of a 5 x 7 bit table into one RGBA page and, in the same pass, records
 * where each one landed, so the texture and the font description agree. The page is sized and
 * cleared first; then each character paints its squares and appends its char record. Both halves
 * go back to the caller in one struct.
 */
#include "font/GlyphTableFont.h"

#include "archive/cArchiveWriter.h"

namespace yoha::tools {

namespace {

constexpr uint32_t kFirst = 0x20;
constexpr uint32_t kLast = 0x7E;
constexpr uint32_t kColumns = 16;
constexpr uint32_t kPad = 2;

// A power of two comes back unchanged, and 0 gives 1. The largest request is 84 * 16 = 1344 at
// scale 16, which becomes 2048.
uint32_t nextPowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

GLYPH_TABLE_FONT_T makeGlyphTableFont(uint32_t scale, const std::string& pageName) {
    if (scale < 1 || scale > 16)
        throw ToolError("glyph table font: scale " + std::to_string(scale) + " is not 1-16");
    const uint32_t glyphW = 5 * scale;
    const uint32_t glyphH = 7 * scale;
    const uint32_t cellW = glyphW + 2 * kPad;
    const uint32_t cellH = glyphH + 2 * kPad;
    const uint32_t count = kLast - kFirst + 1;
    // Rounds up: (95 + 15) / 16 = 6 rows.
    const uint32_t rows = (count + kColumns - 1) / kColumns;

    GLYPH_TABLE_FONT_T font;
    DEBUG_FONT_ATLAS_T& page = font.mPage;
    page.mWidth = nextPowerOfTwo(cellW * kColumns);
    page.mHeight = nextPowerOfTwo(cellH * rows);
    page.mRgba.assign(size_t{page.mWidth} * page.mHeight * 4, 0);

    BmFontDesc& desc = font.mDesc;
    desc.face = "YohaGlyphTable";
    desc.fontSize = static_cast<int16_t>(10 * scale);
    desc.lineHeight = static_cast<uint16_t>(10 * scale);
    desc.base = static_cast<uint16_t>(8 * scale);
    desc.scaleW = static_cast<uint16_t>(page.mWidth);
    desc.scaleH = static_cast<uint16_t>(page.mHeight);
    desc.pages = {pageName};
    for (uint32_t c = kFirst; c <= kLast; ++c) {
        const uint32_t index = c - kFirst;
        // 'A' (0x41) has index 33, so column 1 of row 2; at scale 2 the cells are 14 x 18 and its
        // box starts at 16, 38.
        const uint32_t x0 = index % kColumns * cellW + kPad;
        const uint32_t y0 = index / kColumns * cellH + kPad;
        const uint8_t* glyph = debugFontGlyph(c);
        for (uint32_t row = 0; row < 7; ++row) {
            for (uint32_t column = 0; column < 5; ++column) {
                if (!(glyph[row] & (0x10u >> column))) continue;
                for (uint32_t dy = 0; dy < scale; ++dy) {
                    for (uint32_t dx = 0; dx < scale; ++dx) {
                        const size_t x = x0 + column * scale + dx;
                        const size_t y = y0 + row * scale + dy;
                        for (int k = 0; k < 4; ++k) page.mRgba[(y * page.mWidth + x) * 4 + k] = 255;
                    }
                }
            }
        }
        // The y offset of one table texel plus seven glyph rows ends the box at 8 * scale, which
        // is the base.
        desc.chars.push_back({c, static_cast<uint16_t>(x0), static_cast<uint16_t>(y0),
                              static_cast<uint16_t>(glyphW), static_cast<uint16_t>(glyphH), 0,
                              static_cast<int16_t>(scale), static_cast<int16_t>(6 * scale), 0, 15});
    }
    return font;
}

}  // namespace yoha::tools
