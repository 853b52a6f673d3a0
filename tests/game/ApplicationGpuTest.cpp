#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "device/Device.h"
#include "device/Window.h"
#include "effect/EffectFileHooks.h"
#include "effect/sEffect.h"
#include "flow/sRootProcess.h"
#include "framework/input/InputTestSupport.h"
#include "sConfig.h"
#include "system/sConfig.h"
#include "system/sProcess.h"
#include "system/sTimer.h"

namespace {

using yoha::test::AppFixture;
using yoha::test::LifeLog;
using yoha::test::TempDir;

using ApplicationGpu = AppFixture;

const std::vector<std::string> kStartOrder = {
    "Vx::sMain",
    "Vx::sDrm",
    "Vx::iInitializer",
    "Vx::sConfig",
    "Vx::sSave",
    "Zarnik",
    "Vx::sLogger",
    "Vx::sTimer",
    "Vx::sTask",
    "Vx::cRandomPool",
    "Vx::sGraphics",
    "Vx::sPrint",
    "Vx::sPrim",
    "Vx::sCamera",
    "Vx::sEffect",
    "Vx::sAudio",
    "Vx::sPause",
    "Vx::sCollision",
    "Vx::sRenderer",
    "Vx::sShadow",
    "Vx::sTexture",
    "Vx::sLight",
    "Vx::sFog",
    "Vx::sShader",
    "Vx::sFile",
    "Vx::sKeyboard",
    "Vx::sMouseWindows",
    "Vx::sPad",
    "Vx::tHudCircle index buffer",
    "Vx::sDebugMenu",
    "Vx::sProcess",
    "Vx::sHud",
    "Vx::tHudWindow index buffers",
    "Vx::sFont",
    "Vx::sAchieve",
    "Vx::sPhysics",
    "sPhysics",
    "sAudio",
    "sEffect",
    "sShader",
    "sCharacter",
    "sBg",
    "sShot",
    "sHud",
    "sSpec",
    "sEvent",
    "sCinema",
    "sSystem",
    "sRootProcess",
    "sResource",
};

// One name a line, as the start order.
// clang-format off
const std::vector<std::string> kShutdownOrder = {
    "sResource",
    "sRootProcess",
    "Vx::sProcess",
    "sSystem",
    "sCinema",
    "sEvent",
    "sSpec",
    "sHud",
    "sShot",
    "sBg",
    "sCharacter",
    "sShader",
    "sEffect",
    "sAudio",
    "sPhysics",
    "Vx::sPhysics",
    "Vx::sAchieve",
    "Vx::sFont",
    "Vx::tHudWindow index buffers",
    "Vx::sHud",
    "Vx::sDebugMenu",
    "Vx::sDrm",
    "Vx::tHudCircle index buffer",
    "Vx::sPad",
    "Vx::sMouseWindows",
    "Vx::sKeyboard",
    "Vx::sFile",
    "Vx::sShader",
    "Vx::sFog",
    "Vx::sLight",
    "Vx::sTexture",
    "Vx::sShadow",
    "Vx::sRenderer",
    "Vx::sCollision",
    "Vx::sPause",
    "Vx::sAudio",
    "Vx::sEffect",
    "Vx::sPrim",
    "Vx::sCamera",
    "Vx::sPrint",
    "Vx::sGraphics",
    "Vx::cRandomPool",
    "Vx::sTask",
    "Vx::sTimer",
    "Vx::sLogger",
    "Zarnik",
    "Vx::iInitializer",
    "Vx::sConfig",
    "Vx::sSave",
    "Vx::sMain",
};
// clang-format on

TEST_F(ApplicationGpu, StartsRunsFramesAndShutsDownInOrder) {
#ifdef NDEBUG
    GTEST_SKIP() << "managers report their lives in debug builds only";
#endif
    {
        LifeLog life;
        ASSERT_TRUE(start());
        EXPECT_EQ(life.filtered(true), kStartOrder);
        // The effect manager reads and writes through the file services from start-up on.
        const Vx::sEffect* effect = Vx::sEffect::get();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getTextureView, &Vx::effectGetTextureView);
        EXPECT_EQ(effect->requestFile, &Vx::effectRequestFile);
        EXPECT_EQ(effect->reloadFile, &Vx::effectReloadFile);
        EXPECT_EQ(effect->requestFileWithMode, &Vx::effectRequestFileWithMode);
        EXPECT_EQ(effect->getFileData, &Vx::effectGetFileData);
        EXPECT_EQ(effect->getFileSize, &Vx::effectGetFileSize);
        EXPECT_EQ(effect->releaseFile, &Vx::effectReleaseFile);
        EXPECT_EQ(effect->writeFile, &Vx::effectWriteFile);
        EXPECT_TRUE(life.filtered(false).empty());
        for (int i = 0; i < 5; ++i) mApp->frame();
        EXPECT_EQ(Vx::sTimer::get()->mFrameCount, 5u);
        EXPECT_TRUE(mApp->isLoopRunning());
        mApp.reset();
        EXPECT_EQ(life.filtered(false), kShutdownOrder);
        EXPECT_EQ(life.filtered(true), kStartOrder);  // nothing was made during shutdown
    }

    // The configuration is written at shutdown with what was read, and the log holds the
    // start-up lines.
    const std::string config = TempDir::read(mDir / "YohaConfig.json");
    EXPECT_EQ(config.rfind("{\n\t\"-\":[\n\t\t{\n\t\t\t\"uVersion\"\t: \"0x10004\",\n", 0), 0u) << config;
    EXPECT_NE(config.find("\"mResolutionW\"\t: \"320\""), std::string::npos) << config;
    EXPECT_NE(config.find("\"mFpsLimit\"\t: \"60\""), std::string::npos) << config;
    EXPECT_EQ(config.substr(config.size() - 9), "\t\t}\n\t]\n}\n");
    const std::string log = TempDir::read(mDir / "Yoha.log");
    EXPECT_NE(log.find("\tYoha\nCompiled : "), std::string::npos) << log;
    EXPECT_NE(log.find("Job Thread Count"), std::string::npos) << log;
    EXPECT_NE(log.find("File Open Error [System.arc]"), std::string::npos) << log;
    // The pads: whatever controllers the machine has, then the keyboard.
    EXPECT_NE(log.find("\n[ sPad Device Initialize ]\n  Pad:"), std::string::npos) << log;
    EXPECT_NE(log.find(", Keyboard\n"), std::string::npos) << log;
    EXPECT_NE(log.find("=========================================================\n\tApplication Start\n"
                       "=========================================================\n"),
              std::string::npos)
        << log;
}

TEST_F(ApplicationGpu, WithoutAConfigurationFileStartsOnDefaultsAndWritesOne) {
    ASSERT_TRUE(start(false, nullptr));
    const Vx::sConfig* config = Vx::sConfig::get();
    EXPECT_TRUE(config->mbNoConfigRead);
    EXPECT_EQ(config->mSoundVolMaster, 50);
    EXPECT_EQ(config->mSoundVolBgm, 40);
    EXPECT_EQ(config->mDxFeature, 2);
    mApp.reset();
    const std::string written = TempDir::read(mDir / "YohaConfig.json");
    EXPECT_NE(written.find("\"mSoundVolMaster\"\t: \"50\""), std::string::npos);
    // The keyboard's assignment record is written with the game's keys.
    EXPECT_NE(written.find("\t\t\t\"mTanboQuality\"\t: \"0\",\n\t\t\t\"Pads\":[\n\t\t\t\t{\n"
                           "\t\t\t\t\t\"mDeviceName\"\t: \"Keyboard\",\n"),
              std::string::npos)
        << written;
}

TEST_F(ApplicationGpu, AnAttachedControllerGetsItsRecordAndTheNextStartReadsItBack) {
    yoha::test::input::VirtualPads pads;
    ASSERT_TRUE(pads.isStarted());
    ASSERT_GE(pads.controller("Test Pad", 0x045E, 0x028E), 0);
    ASSERT_TRUE(start());
    ASSERT_NE(sConfig::get(), nullptr);
    mApp.reset();
    const std::string first = TempDir::read(mDir / "YohaConfig.json");
    const size_t begin = first.find("\t\t\t\"Pads\":[\n");
    const size_t end = first.find("\n\t\t\t],\n", begin);
    ASSERT_NE(end, std::string::npos) << first;
    const std::string records = first.substr(begin, end - begin);
    EXPECT_NE(records.find("\"mDeviceName\"\t: \"Test Pad\",\n\t\t\t\t\t\"mProductGuid\"\t: \"0x28e045e\",\n"
                           "\t\t\t\t\t\"Preset\"\t: \"Xbox360\""),
              std::string::npos)
        << records;
    EXPECT_NE(records.find("\"mDeviceName\"\t: \"Keyboard\""), std::string::npos) << records;

    ASSERT_TRUE(start(false, nullptr));
    EXPECT_EQ(sConfig::get()->mPads.size(), 2u);
    mApp.reset();
    const std::string second = TempDir::read(mDir / "YohaConfig.json");
    EXPECT_EQ(second.substr(begin, end - begin), records);
}

TEST_F(ApplicationGpu, WithoutADisplayStartUpStopsAndOnlyWhatExistsIsShutDown) {
    yoha::test::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    LifeLog life;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(start());
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mApp->getExitStatus(), 1);
    EXPECT_NE(out.find("set SDL_VIDEODRIVER=offscreen to run headless"), std::string::npos) << out;
    mApp.reset();
#ifndef NDEBUG
    const std::vector<std::string> made = {"Vx::sMain", "Vx::sDrm", "Vx::iInitializer", "Vx::sConfig",
                                           "Vx::sSave"};
    const std::vector<std::string> deleted = {"Vx::sDrm", "Vx::iInitializer", "Vx::sConfig", "Vx::sSave",
                                              "Vx::sMain"};
    EXPECT_EQ(life.filtered(true), made);
    EXPECT_EQ(life.filtered(false), deleted);
#endif
    // The window-message hook went with the device layer's shutdown.
    EXPECT_TRUE(Zarnik::windowMessageHooks.empty());
    // The file manager never existed, so the configuration is left as it was.
    EXPECT_EQ(TempDir::read(mDir / "YohaConfig.json"), kSmallConfig);
    EXPECT_FALSE(std::filesystem::exists(mDir / "Yoha.log"));
}

TEST_F(ApplicationGpu, TheLoopEndsOnQuitSignalsClosedWindowsAndAnEmptyProcessList) {
    struct Case {
        const char* name;
        void (*end)();
    };
    const Case cases[] = {
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGINT", [] { std::raise(SIGINT); }},
        {"window closed", [] { Zarnik::setQuitFlag(); }},
        {"root process finished", [] { sRootProcess::get()->finish(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(start());
        mApp->frame();
        c.end();
        mApp->run();  // returns after at most the frame that removes the last process
        EXPECT_FALSE(mApp->isLoopRunning());
        EXPECT_LE(mApp->getFramesRun(), 2u);
        std::filesystem::remove(mDir / "YohaConfig.json");
        mApp.reset();
        EXPECT_TRUE(std::filesystem::exists(mDir / "YohaConfig.json"));
    }
}

TEST_F(ApplicationGpu, ExitAfterFramesStopsTheLoop) {
    mDir.write("YohaConfig.json", kSmallConfig);
    sMain::OPTIONS_T options;
    options.mWorkingFolder = mDir.path().string();
    options.mExitAfterFrames = 3;
    mApp = std::make_unique<sMain>(std::move(options));
    ASSERT_TRUE(mApp->init(sMain::kAppName));
    mApp->run();
    EXPECT_EQ(mApp->getFramesRun(), 3u);
    EXPECT_TRUE(mApp->isLoopRunning());
}

}  // namespace

namespace {

TEST_F(ApplicationGpu, ActivationMessagesReachTheApplicationThroughItsHook) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(mApp->isActive());
    Zarnik::wndProc(Zarnik::getWindowHandle(), Zarnik::WINDOW_MESSAGE_ACTIVATE, 0, 0);
    EXPECT_FALSE(mApp->isActive());
    Zarnik::wndProc(Zarnik::getWindowHandle(), Zarnik::WINDOW_MESSAGE_ACTIVATE, 1, 0);
    EXPECT_TRUE(mApp->isActive());
    // The title of the configured language is on the window.
    EXPECT_EQ(mApp->getTitle(), "Yoha");
    EXPECT_FALSE(mApp->isExitConfirmation());
}

}  // namespace
