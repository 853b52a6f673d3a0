/*
 * Checks two pure calculations that need no device or renderer object: the number of display
 * refreshes each presented frame waits for, and the id a texture name turns into.
 */
#include "graphics/sRenderer.h"

#include <gtest/gtest.h>

#include "graphics/sTexture.h"

namespace {

TEST(sRenderer, PresentIntervalFollowsTheRefreshRateAndNeverDividesByZero) {
    struct Case {
        bool vsync;
        int32_t refresh;
        int32_t fpsLimit;
        uint32_t interval;
    };
    // The interval is about refresh over limit, at least 1: 144 / 60 = 2.4 gives 2. Without vsync
    // it is 0.
    const Case cases[] = {
        {false, 60, 60, 0}, {true, 60, 60, 1},  {true, 144, 60, 2},
        {true, 120, 30, 4}, {true, 60, 120, 1},  // at least one refresh
        {true, 60, 0, 1},                        // a limit of 0 paces at 60
        {true, 0, 60, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Vx::sRenderer::getPresentInterval(c.vsync, c.refresh, c.fpsLimit), c.interval)
            << c.vsync << " " << c.refresh << " " << c.fpsLimit;
    }
}

TEST(sTexture, NameToIdKeepsTheReservedNamesAndHashesTheRestUpperCased) {
    EXPECT_EQ(Vx::sTexture::nameToId("FB"), 1u);
    EXPECT_EQ(Vx::sTexture::nameToId("RS"), 2u);
    EXPECT_EQ(Vx::sTexture::nameToId("Depth"), 3u);
    EXPECT_EQ(Vx::sTexture::nameToId(""), 0u);
    // Reserved names match by exact spelling, before the upper-casing, so "fb" is hashed like any
    // other name.
    EXPECT_NE(Vx::sTexture::nameToId("fb"), 1u);
    EXPECT_EQ(Vx::sTexture::nameToId("fb"), Vx::sTexture::nameToId("fB"));
    EXPECT_EQ(Vx::sTexture::nameToId("Texture/System/DebugFont12.zktex"),
              Vx::sTexture::nameToId("TEXTURE/SYSTEM/DEBUGFONT12.ZKTEX"));
    // FNV-1 of "A": (0x811C9DC5 x 16777619) xor 0x41.
    EXPECT_EQ(Vx::sTexture::nameToId("a"), (0x811C9DC5u * 16777619u) ^ 0x41u);
}

}  // namespace
