#include "platform/Display.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace {

// Tests run on SDL's offscreen driver; whatever it reports must be a usable desktop, and the query
// must leave SDL's video part as it found it.
TEST(Display, TheDesktopModeIsUsableOrNotReported) {
    for (int round = 0; round < 2; ++round) {
        platform::DisplayMode mode;
        mode.refreshRate = -1;
        if (platform::getDesktopDisplayMode(mode)) {
            EXPECT_GT(mode.width, 0);
            EXPECT_GT(mode.height, 0);
            EXPECT_GE(mode.refreshRate, 0);
        } else {
            EXPECT_EQ(mode.width, 0);
            EXPECT_EQ(mode.refreshRate, -1);
        }
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

}  // namespace
