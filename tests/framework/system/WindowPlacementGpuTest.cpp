/*
 * Checks how a window mode from the configuration becomes a request for a window state, without
 * switching a real display. The application class overrides the switching call and stores each
 * request, so a test sets a configuration and a desktop size, applies the mode and compares the
 * stored list. The configuration and timer are never passed to the application; it finds the live
 * objects by itself, so they have to exist before the mode is applied. The second test adds the
 * frame counter, which decides when a placement is repeated.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "device/GpuFixture.h"
#include "device/Window.h"
#include "support/TempDir.h"
#include "system/sConfig.h"
#include "system/sMainWindows.h"
#include "system/sTimer.h"

namespace {

struct STATE_T {
    int32_t mMode;
    int32_t mWidth;
    int32_t mHeight;
    // Tells a request without a rectangle apart from one whose rectangle is all zeros, since mRect
    // is zero-filled in the first case.
    bool mbRect;
    std::array<int32_t, 4> mRect;
    bool operator==(const STATE_T&) const = default;
};

// Lets GoogleTest print readable states when a comparison fails. The rectangle is left out when
// none was passed.
std::ostream& operator<<(std::ostream& out, const STATE_T& s) {
    out << "{" << s.mMode << ", " << s.mWidth << "x" << s.mHeight;
    if (s.mbRect)
        out << ", [" << s.mRect[0] << " " << s.mRect[1] << " " << s.mRect[2] << " " << s.mRect[3] << "]";
    return out << "}";
}

// Records the window states asked for instead of switching; full screen can be refused.
class PlacementApp : public Vx::sMainWindows {
public:
    explicit PlacementApp(const std::string& folder) : Vx::sMainWindows(folder) {}
    void run() override {}
    bool setWindowState(int32_t mode, int32_t width, int32_t height, const int32_t* rect) override {
        STATE_T state{mode, width, height, rect != nullptr, {}};
        // The four values are copied because the pointer is only known to be valid during the
        // call.
        if (rect) state.mRect = {rect[0], rect[1], rect[2], rect[3]};
        mStates.push_back(state);
        // Only mode 2, full screen, can be refused. The request is stored before the refusal, so a
        // fallback shows up as a second entry.
        return !(mode == 2 && mbRefuseFullScreen);
    }
    std::vector<STATE_T> mStates;
    bool mbRefuseFullScreen = false;
};

class WindowPlacementGpu : public yoha::test::GpuFixture {
protected:
    yoha::test::TempDir mDir{true};
};

TEST_F(WindowPlacementGpu, ModesPlaceTheWindowForTheDesktopAndRenderSizes) {
    int32_t centred[4];
    Zarnik::computeWindowRect(0, 1280, 720, true, centred);
    const STATE_T windowed{0, 1280, 720, true, {centred[0], centred[1], centred[2], centred[3]}};
    struct Case {
        const char* mName;
        int32_t mDesktopW, mDesktopH, mRenderW, mRenderH;
        uint8_t mMode;
        bool mbCinesco, mbRefuse;
        std::vector<STATE_T> mStates;
    };
    // The configured mode and the requested state number differdifferently: configured 1 asks for
    // state 2, and configured 2 asks for state 1. For the letter-boxed case, 1920 × 720 / 1280 =
    // 1080 lines leave (1200 − 1080) / 2 = 60 above and below. For the pillar-boxed case, 1080 ×
    // 1024 / 768 = 1440 columns leave (1920 − 1440) / 2 = 240 at each side. Cinesco fills the
    // whole desktop instead.
    const Case cases[] = {
        {"windowed", 1920, 1080, 1280, 720, 0, false, false, {windowed}},
        {"full screen, same aspect", 1920, 1080, 1280, 720, 1, false, false, {{2, 1280, 720, false, {}}}},
        {"full screen, other aspect", 1920, 1200, 1280, 720, 1, false, false, {{2, 1920, 1200, false, {}}}},
        {"full screen refused",
         1920,
         1080,
         1280,
         720,
         1,
         false,
         true,
         {{2, 1280, 720, false, {}}, {0, 1280, 720, false, {}}}},
        {"borderless, same aspect", 1920, 1080, 1280, 720, 2, false, false, {{1, 1920, 1080, false, {}}}},
        {"borderless, letter-boxed",
         1920,
         1200,
         1280,
         720,
         2,
         false,
         false,
         {{1, 1920, 1080, true, {0, 60, 1920, 1140}}}},
        {"borderless, pillar-boxed",
         1920,
         1080,
         1024,
         768,
         2,
         false,
         false,
         {{1, 1440, 1080, true, {240, 0, 1680, 1080}}}},
        {"borderless, cinesco",
         1920,
         1080,
         1024,
         768,
         2,
         true,
         false,
         {{1, 1920, 1080, true, {0, 0, 1920, 1080}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Vx::sConfig config;
        config.mResolutionW = static_cast<uint16_t>(c.mRenderW);
        config.mResolutionH = static_cast<uint16_t>(c.mRenderH);
        config.mWindowMode = c.mMode;
        config.mbBorderlessCinesco = c.mbCinesco;
        PlacementApp app(mDir.path().string());
        app.setDesktopSize(c.mDesktopW, c.mDesktopH);
        app.mbRefuseFullScreen = c.mbRefuse;
        app.applyWindowMode();
        EXPECT_EQ(app.mStates, c.mStates);
        // The configured mode is remembered even when full screen was refused and the window state
        // fell back to 0.
        EXPECT_EQ(app.getLastWindowMode(), c.mMode);
        EXPECT_EQ(app.getReapplyFrame(), 0u);
    }
}

TEST_F(WindowPlacementGpu, LeavingFullScreenPlacesTheWindowAgainOnTheNextFrame) {
    Vx::sConfig config;
    Vx::sTimer timer;
    PlacementApp app(mDir.path().string());
    app.setDesktopSize(1280, 720);
    config.mWindowMode = 1;
    app.applyWindowMode();
    // A frame number other than 0 is needed here, because a reapply frame of 0 means that nothing
    // is waiting.
    timer.mFrameCount = 5;
    config.mWindowMode = 0;
    app.applyWindowMode();
    EXPECT_EQ(app.getReapplyFrame(), 5u);
    ASSERT_EQ(app.mStates.size(), 2u);
    app.updateWindow();  // the same frame
    EXPECT_EQ(app.mStates.size(), 2u);
    timer.mFrameCount = 6;
    app.updateWindow();
    ASSERT_EQ(app.mStates.size(), 3u);
    // The repeat on frame 6 asks for the very same state as the switch on frame 5, then clears the
    // waiting frame, so frame 7 adds nothing.
    EXPECT_EQ(app.mStates[2], app.mStates[1]);
    EXPECT_EQ(app.getReapplyFrame(), 0u);
    timer.mFrameCount = 7;
    app.updateWindow();
    EXPECT_EQ(app.mStates.size(), 3u);
}

}  // namespace
