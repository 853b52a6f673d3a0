/*
 * Checks the per-frame bookkeeping of the main class: the history of frame times and loads, the
 * overlay drawn from it, and the hand-over of a new resolution to the configuration. The timer,
 * the draw queues and the configuration are not passed in; the app finds them as global instances,
 * so each test keeps them alive as locals around the calls.
 */
#include "system/sMain.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "system/sConfig.h"
#include "system/sTimer.h"

namespace {

class TestMain : public Vx::sMain {
public:
    void run() override {}
};

TEST(sMain, PerformanceHistoryShiftsNewestFirstAndAveragesEight) {
    struct Case {
        const char* name;
        double workTime;
        int16_t fpsLimit;
        double frameMs;
        float loadPercent;
    };
    // Load is work time times limit: 0.008 s * 60 gives 48 %, and 24 % at a limit of 30. It is not
    // capped at 100 %.
    const Case cases[] = {
        {"half the budget", 0.008, 60, 8.0, 48.0f},
        {"nothing presented", 0.0, 60, 0.0, 0.0f},
        {"limit 30", 0.008, 30, 8.0, 24.0f},
        {"limit 0 counts as 60", 0.008, 0, 8.0, 48.0f},
        {"negative limit counts as 60", 0.008, -5, 8.0, 48.0f},
        {"overloaded", 0.050, 60, 50.0, 300.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new app starts with a history of zeros, so one recorded frame makes up an eighth of
        // the average: 8 ms gives 1 ms.
        TestMain app;
        Vx::sTimer timer;
        timer.mFpsLimit = c.fpsLimit;
        timer.mFrameWorkTime = c.workTime;
        app.updatePerformanceHistory();
        EXPECT_DOUBLE_EQ(app.getFrameTimeHistory()[0], c.frameMs);
        EXPECT_NEAR(app.getLoadHistory()[0], c.loadPercent, 1e-3);
        EXPECT_DOUBLE_EQ(app.getFrameTimeAverage(), c.frameMs / 8);
        EXPECT_NEAR(app.getLoadAverage(), c.loadPercent / 8, 1e-3);
    }

    TestMain app;
    Vx::sTimer timer;
    // Nine frames of 1 to 9 ms overfill the eight places. Those that remain average (2 + ... + 9)
    // / 8 = 44 / 8 = 5.5 ms.
    for (int i = 1; i <= 9; ++i) {
        timer.mFrameWorkTime = i / 1000.0;
        app.updatePerformanceHistory();
    }
    // Frames 9 down to 2 remain; frame 1 dropped out.
    for (uint32_t i = 0; i < Vx::sMain::kHistoryCount; ++i)
        EXPECT_DOUBLE_EQ(app.getFrameTimeHistory()[i], 9.0 - i);
    EXPECT_DOUBLE_EQ(app.getFrameTimeAverage(), 5.5);
}

TEST(sMain, PerformanceOverlayQueuesItsBarsAndLine) {
    TestMain app;
    Vx::sTimer timer;
    Vx::sPrim prim;
    Vx::sPrint print;
    timer.mFrameWorkTime = 2.0 / 60.0;  // twice the budget
    // drawPerformance() records the frame itself, so eight calls fill the history with equal
    // values. Each call queues two rectangles, the background before the load.
    for (uint32_t i = 0; i < Vx::sMain::kHistoryCount; ++i) app.drawPerformance();

    const auto rects = prim.getQueued();
    ASSERT_EQ(rects.size(), 2u * Vx::sMain::kHistoryCount);
    const auto* background = dynamic_cast<const Vx::cPrim2Rect*>(rects[rects.size() - 2].mpPrim);
    const auto* load = dynamic_cast<const Vx::cPrim2Rect*>(rects.back().mpPrim);
    ASSERT_TRUE(background && load);
    // Without a graphics manager the virtual screen is 720 high and 1280 wide.
    EXPECT_EQ(background->mX, 32.0f);
    // The margin is 32: 720 - 32 = 688 here, and 1280 - 2 * 32 = 1216 for the width.
    EXPECT_EQ(background->mY, 688.0f);
    EXPECT_EQ(background->mWidth, 1216.0f);
    EXPECT_EQ(background->mColor.value, 0xC0000000u);
    EXPECT_EQ(rects[rects.size() - 2].mPriority, 2u);
    // Not clamped: a load of 200 % draws twice the background's length.
    EXPECT_NEAR(load->mWidth, 2432.0f, 0.1f);
    EXPECT_EQ(load->mColor.value, 0xFF00FFFFu);
    EXPECT_EQ(rects.back().mPriority, 1u);

    const auto lines = print.getCommands();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().mX, 32);
    EXPECT_EQ(lines.back().mY, 688);
    // Only the start and one later part are compared, since the memory figure depends on the
    // machine.
    EXPECT_EQ(lines.back().mText.rfind("0fps 33.333ms 200.0%  Memory ", 0), 0u) << lines.back().mText;
    EXPECT_NE(lines.back().mText.find("  Texture 0.00[MB]"), std::string::npos) << lines.back().mText;
}

TEST(sMain, StatusUpdateReadsMemoryAndHandsOverACompleteResolution) {
    TestMain app;
    Vx::sConfig config;
    config.mResolutionW = 1280;
    config.mResolutionH = 720;

    app.setPendingResolution(1920, 0);
    app.updateSystemStatus();
    EXPECT_GT(app.getTotalPhysicalMemory(), 0u);
    EXPECT_GT(app.getWorkingSetSize(), 0u);
    EXPECT_EQ(config.mResolutionW, 1280);  // a pair with a 0 is not handed over

    app.setPendingResolution(1920, 1080);
    app.updateSystemStatus();
    EXPECT_EQ(config.mResolutionW, 1920);
    EXPECT_EQ(config.mResolutionH, 1080);

    // Changed by hand, so that a second hand-over would show up as 1920.
    config.mResolutionW = 640;
    app.updateSystemStatus();  // handed over once only
    EXPECT_EQ(config.mResolutionW, 640);
}

}  // namespace
