/*
 * Checks the generated debug font atlas by counting texels with non-zero alpha in each character's
 * cell, then checks that the texture image made from the same atlas survives the program's reader.
 * Cells run in rows of 16 starting at the space, so a character's code alone gives its place. The
 * expected counts are the ink dots of the 5 x 7 table times the texels one dot covers at that cell
 * size.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "device/FileTexture.h"
#include "font/DebugFontAtlas.h"

namespace {

using yoha::tools::makeDebugFontAtlas;

// Ink texels of the cell of character c.
uint32_t inkInCell(const yoha::tools::DEBUG_FONT_ATLAS_T& atlas, uint32_t cellW, uint32_t cellH, uint32_t c) {
    // For 'I' (0x49) the index is 41, so column 9 and row 2; with 8 x 16 cells its corner is at
    // 72, 32. Codes below 0x20 would wrap round, as the subtraction is unsigned.
    const uint32_t index = c - 0x20;
    const uint32_t x0 = (index % 16) * cellW;
    const uint32_t y0 = (index / 16) * cellH;
    uint32_t ink = 0;
    for (uint32_t y = y0; y < y0 + cellH; ++y) {
        for (uint32_t x = x0; x < x0 + cellW; ++x)
            ink += atlas.mRgba[(size_t{y} * atlas.mWidth + x) * 4 + 3] != 0;
    }
    return ink;
}

TEST(DebugFontAtlas, GlyphsSitInTheirCellsAtBothSizes) {
    struct Case {
        uint32_t cellW, cellH, width, height, scale;
    };
    // Sixteen columns and six rows give 8 * 16 = 128 by 16 * 6 = 96. Scale is the texels per table
    // dot, so 'I' has 22 in the small cell and 66 in the large one.
    for (const Case c : {Case{8, 16, 128, 96, 2}, Case{12, 24, 192, 144, 6}}) {
        const auto atlas = makeDebugFontAtlas(c.cellW, c.cellH);
        ASSERT_EQ(atlas.mWidth, c.width);
        ASSERT_EQ(atlas.mHeight, c.height);
        // 'I' has 11 ink texels in the 5 x 7 table; 'l' the same; '.' four; space and 0x7F none.
        EXPECT_EQ(inkInCell(atlas, c.cellW, c.cellH, 'I'), 11 * c.scale);
        EXPECT_EQ(inkInCell(atlas, c.cellW, c.cellH, '.'), 4 * c.scale);
        EXPECT_EQ(inkInCell(atlas, c.cellW, c.cellH, ' '), 0u);
        EXPECT_EQ(inkInCell(atlas, c.cellW, c.cellH, 0x7F), 0u);
        // Every printable glyph but the space has ink, and none touches its cell's edge, so
        // filtering never bleeds into a neighbour.
        for (uint32_t ch = 0x21; ch < 0x7F; ++ch) {
            EXPECT_GT(inkInCell(atlas, c.cellW, c.cellH, ch), 0u) << ch;
            const uint32_t index = ch - 0x20;
            const uint32_t x0 = (index % 16) * c.cellW, y0 = (index / 16) * c.cellH;
            for (uint32_t x = x0; x < x0 + c.cellW; ++x) {
                // The first and last texel rows of the cell are the ones read here.
                EXPECT_EQ(atlas.mRgba[(size_t{y0} * atlas.mWidth + x) * 4 + 3], 0) << ch;
                EXPECT_EQ(atlas.mRgba[(size_t{y0 + c.cellH - 1} * atlas.mWidth + x) * 4 + 3], 0) << ch;
            }
        }
        // White everywhere: only alpha carries the glyphs.
        for (size_t i = 0; i < atlas.mRgba.size(); i += 4)
            ASSERT_EQ(atlas.mRgba[i] & atlas.mRgba[i + 1] & atlas.mRgba[i + 2], 255);
    }
    // A cell no wider or no higher than the 5 x 7 glyph gives an empty atlas rather than an
    // exception.
    EXPECT_TRUE(makeDebugFontAtlas(5, 16).mRgba.empty());
    EXPECT_TRUE(makeDebugFontAtlas(8, 7).mRgba.empty());
}

TEST(DebugFontAtlas, TheTextureImageReadsBackThroughTheProgramsReader) {
    const std::vector<uint8_t> image = yoha::tools::makeDebugFontTexture(12, 24);
    const Zarnik::TEXTURE_IMAGE_T read = Zarnik::readTextureImage(image.data(), image.size(), 1);
    EXPECT_EQ(read.width, 192u);
    EXPECT_EQ(read.height, 144u);
    EXPECT_EQ(read.mipLevels, 1u);
    EXPECT_EQ(read.formats[0], 28u);
    ASSERT_EQ(read.subresources.size(), 1u);
    // The pixel data must match the atlas over its full length, 192 * 144 * 4 = 110592 bytes,
    // starting at the offset the reader reports.
    const auto atlas = makeDebugFontAtlas(12, 24);
    EXPECT_EQ(
        0, std::memcmp(image.data() + read.subresources[0].offset, atlas.mRgba.data(), atlas.mRgba.size()));
}

}  // namespace
