// The HUD font drawn from the debug font's glyph table: the program's own font reader finds
// every glyph where the page holds its ink, in all four channels, at each scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "archive/cArchiveWriter.h"
#include "file/cResourceBmFont.h"
#include "font/GlyphTableFont.h"

namespace {

using yoha::tools::makeGlyphTableFont;

TEST(GlyphTableFont, TheReaderFindsEachGlyphOverItsInk) {
    for (const uint32_t scale : {1u, 4u}) {
        const auto font = makeGlyphTableFont(scale, "Big_0.zktex");
        const auto& page = font.mPage;
        // A power-of-two page holding 95 cells of 16 columns.
        EXPECT_EQ(page.mWidth & (page.mWidth - 1), 0u);
        EXPECT_EQ(page.mHeight & (page.mHeight - 1), 0u);
        const std::vector<uint8_t> bytes = yoha::tools::writeBmFont(font.mDesc);
        const Vx::cResourceBmFont reader(bytes.data(), bytes.size());
        uint32_t found = 0;
        for (uint32_t c = 0x20; c <= 0x7E; ++c) {
            const auto* glyph = reader.findChar(static_cast<uint16_t>(c));
            ASSERT_NE(glyph, nullptr) << c;
            ++found;
            EXPECT_EQ(glyph->mWidth, 5 * scale);
            EXPECT_EQ(glyph->mHeight, 7 * scale);
            EXPECT_EQ(glyph->mXAdvance, static_cast<int16_t>(6 * scale));
            // The glyph table's ink, texel for texel, inside the record's box; nothing around it.
            const uint8_t* rows = yoha::tools::debugFontGlyph(c);
            uint32_t expected = 0;
            for (uint32_t r = 0; r < 7; ++r) expected += __builtin_popcount(rows[r] & 0x1Fu);
            uint32_t inside = 0, around = 0;
            for (int y = int(glyph->mY) - 2; y < int(glyph->mY + glyph->mHeight) + 2; ++y) {
                for (int x = int(glyph->mX) - 2; x < int(glyph->mX + glyph->mWidth) + 2; ++x) {
                    const uint8_t* t = &page.mRgba[(size_t(y) * page.mWidth + size_t(x)) * 4];
                    if (t[0] == 0) continue;
                    EXPECT_TRUE(t[1] == 255 && t[2] == 255 && t[3] == 255) << "ink in every channel";
                    const bool in = x >= glyph->mX && x < glyph->mX + glyph->mWidth && y >= glyph->mY &&
                                    y < glyph->mY + glyph->mHeight;
                    ++(in ? inside : around);
                }
            }
            EXPECT_EQ(inside, expected * scale * scale) << char(c);
            EXPECT_EQ(around, 0u) << char(c);
        }
        EXPECT_EQ(found, 95u);
    }
    EXPECT_THROW(makeGlyphTableFont(0, "A_0.zktex"), yoha::tools::ToolError);
    EXPECT_THROW(makeGlyphTableFont(17, "A_0.zktex"), yoha::tools::ToolError);
}

}  // namespace
