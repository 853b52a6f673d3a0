/*
 * Builds a fixed font description by arithmetic: each glyph's place follows from its character's
 * offset in its range, in bands that do not overlap on the page.
 */
#include "font/cSampleHudFont.h"

namespace yoha::tools {

BmFontDesc sampleHudFontDesc() {
    BmFontDesc desc;
    desc.lineHeight = 32;
    desc.base = 26;
    desc.scaleW = 512;
    desc.scaleH = 512;
    for (uint32_t c = 0x21; c < 0x7F; ++c) {
        // Space has no record, as the range starts at 0x21. 'A' is cell 32, so x 0, y 64.
        const uint32_t cell = c - 0x21;
        desc.chars.push_back({c, static_cast<uint16_t>(cell % 16 * 16), static_cast<uint16_t>(cell / 16 * 32),
                              10, 20, 1, 6, 12, 0, 15});
    }
    // Hiragana below the ASCII rows, twenty to a row of 24 x 24 cells; the kanji below them.
    for (uint32_t c = 0x3041; c < 0x3097; ++c) {
        // The 86 characters fill five rows, y 192 to 312, which leaves the kanji row at 320 clear.
        const uint32_t cell = c - 0x3041;
        desc.chars.push_back({c, static_cast<uint16_t>(cell % 20 * 24),
                              static_cast<uint16_t>(192 + cell / 20 * 24), 22, 22, 2, 3, 24, 0, 15});
    }
    const uint32_t kanji[3] = {0x6F22, 0x5B57, 0x65E5};
    for (uint32_t i = 0; i < 3; ++i) {
        desc.chars.push_back({kanji[i], static_cast<uint16_t>(i * 28), 320, 26, 26, 0, 0, 26, 0, 15});
    }
    desc.kerning = {{'A', 'V', -3}, {'T', 'o', -2}};
    return desc;
}

}  // namespace yoha::tools
