/*
 * Starts the whole application headless in a temporary folder and checks it from outside: the
 * order in which managers are made and destroyed, the configuration and log files left behind, the
 * ways the loop ends and how shutdown treats loads still under way. Tests go through the fixture's
 * start(), except the one that needs an option start() does not set. The application lives in mApp
 * and the folder in mDir, so a test can destroy the one, read its files, and start another on the
 * same folder. Shutdown writes the configuration, which is why mApp.reset() comes before the files
 * are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <picojson.h>

#include "AppFixture.h"
#include "audio/cAudioPool.h"
#include "audio/sAudio.h"
#include "device/Device.h"
#include "device/Window.h"
#include "effect/EffectFileHooks.h"
#include "effect/sEffect.h"
#include "file/sFile.h"
#include "flow/sRootProcess.h"
#include "framework/input/InputTestSupport.h"
#include "sConfig.h"
#include "sound/sAudio.h"
#include "system/sConfig.h"
#include "system/sProcess.h"
#include "system/sTimer.h"

namespace {

using yoha::test::AppFixture;
using yoha::test::LifeLog;
using yoha::test::TempDir;

using ApplicationGpu = AppFixture;

// Compared element by element with what LifeLog recorded, so a new manager needs an entry here and
// one in kShutdownOrder. The second list is not this one reversed: Vx::sDrm is made second but
// goes between Vx::sDebugMenu and the circle index buffer, and Vx::sProcess goes straight after
// sRootProcess.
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
    // The skip returns from the test body, so the file checks further down do not run in such
    // builds either.
    GTEST_SKIP() << "managers report their lives in debug builds only";
#endif
    {
        // Must exist before start(), since its constructor empties the shared event list and
        // installs the recorder, and must outlive mApp.reset(), or the destructions would go
        // unrecorded.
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
        // Destroyed here rather than in TearDown, while the log still records and before the files
        // are read.
        mApp.reset();
        EXPECT_EQ(life.filtered(false), kShutdownOrder);
        EXPECT_EQ(life.filtered(true), kStartOrder);  // nothing was made during shutdown
    }

    // The configuration is written at shutdown with what was read, and the log holds the
    // start-up lines.
    const std::string config = TempDir::read(mDir / "YohaConfig.json");
    // rfind with position 0 matches only at the very beginning, so this is a prefix test, down to
    // the tab before each colon.
    EXPECT_EQ(config.rfind("{\n\t\"-\":[\n\t\t{\n\t\t\t\"uVersion\"\t: \"0x10004\",\n", 0), 0u) << config;
    EXPECT_NE(config.find("\"mResolutionW\"\t: \"320\""), std::string::npos) << config;
    // kSmallConfig has no mFpsLimit, so this value shows that settings absent from the file are
    // written out too.
    EXPECT_NE(config.find("\"mFpsLimit\"\t: \"60\""), std::string::npos) << config;
    // The closing brackets are exactly nine characters: four for the record, three for the array
    // and two for the outer object.
    EXPECT_EQ(config.substr(config.size() - 9), "\t\t}\n\t]\n}\n");
    const std::string log = TempDir::read(mDir / "Yoha.log");
    EXPECT_NE(log.find("\tYoha\nCompiled : "), std::string::npos) << log;
    EXPECT_NE(log.find("Job Thread Count"), std::string::npos) << log;
    // The test's folder holds no System.arc; start-up logs the failed open and carries on.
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
    // A null config makes start() write no file, so the folder is empty when the application looks
    // for one.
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
    // The virtual controller has to be attached before start(), so that the pad start-up finds it.
    yoha::test::input::VirtualPads pads;
    ASSERT_TRUE(pads.isStarted());
    ASSERT_GE(pads.controller("Test Pad", 0x045E, 0x028E), 0);
    ASSERT_TRUE(start());
    ASSERT_NE(sConfig::get(), nullptr);
    mApp.reset();
    const std::string first = TempDir::read(mDir / "YohaConfig.json");
    const size_t begin = first.find("\t\t\t\"Pads\":[\n");
    // One assertion covers both searches: if the "Pads" line is missing, begin is npos, and a
    // search from there also gives npos.
    const size_t end = first.find("\n\t\t\t],\n", begin);
    ASSERT_NE(end, std::string::npos) << first;
    const std::string records = first.substr(begin, end - begin);
    // The GUID joins both identifiers in one number, the second in the high half: 0x028E << 16 |
    // 0x045E gives 0x28e045e.
    EXPECT_NE(records.find("\"mDeviceName\"\t: \"Test Pad\",\n\t\t\t\t\t\"mProductGuid\"\t: \"0x28e045e\",\n"
                           "\t\t\t\t\t\"Preset\"\t: \"Xbox360\""),
              std::string::npos)
        << records;
    EXPECT_NE(records.find("\"mDeviceName\"\t: \"Keyboard\""), std::string::npos) << records;

    // Null keeps the file the first run wrote; the default argument would replace it with
    // kSmallConfig and there would be no records to read back.
    ASSERT_TRUE(start(false, nullptr));
    EXPECT_EQ(sConfig::get()->mPads.size(), 2u);
    mApp.reset();
    const std::string second = TempDir::read(mDir / "YohaConfig.json");
    // Reuses the offsets from the first file, so this also fails if the text ahead of the records
    // changed length.
    EXPECT_EQ(second.substr(begin, end - begin), records);
}

TEST_F(ApplicationGpu, WithoutADisplayStartUpStopsAndOnlyWhatExistsIsShutDown) {
    yoha::test::ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    LifeLog life;
    // Capturing has to begin before start(), because the message is printed during the failed
    // start-up.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(start());
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    // start() fills mApp before calling init(), so the object is there to question even though
    // start-up failed.
    EXPECT_EQ(mApp->getExitStatus(), 1);
    EXPECT_NE(out.find("set SDL_VIDEODRIVER=offscreen to run headless"), std::string::npos) << out;
    mApp.reset();
#ifndef NDEBUG
    // The first five entries of kStartOrder: start-up stops before "Zarnik" is reported.
    // Destruction again is not the plain reverse, but Vx::sMain still goes last.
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
    // Lambdas without captures convert to plain function pointers, so each case must reach its
    // target through globals or static getters.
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
        // start() wrote this file itself, so it is removed first; finding it again afterwards
        // proves that shutdown wrote it.
        std::filesystem::remove(mDir / "YohaConfig.json");
        mApp.reset();
        EXPECT_TRUE(std::filesystem::exists(mDir / "YohaConfig.json"));
    }
}

TEST_F(ApplicationGpu, ExitAfterFramesStopsTheLoop) {
    mDir.write("YohaConfig.json", kSmallConfig);
    // Built by hand because start() has no parameter for the frame limit.
    sMain::OPTIONS_T options;
    options.mWorkingFolder = mDir.path().string();
    options.mExitAfterFrames = 3;
    mApp = std::make_unique<sMain>(std::move(options));
    ASSERT_TRUE(mApp->init(sMain::kAppName));
    mApp->run();
    EXPECT_EQ(mApp->getFramesRun(), 3u);
    // Reaching the limit makes run() return but leaves the loop's own state running, unlike the
    // quit cases above.
    EXPECT_TRUE(mApp->isLoopRunning());
}

}  // namespace

namespace {

TEST_F(ApplicationGpu, ActivationMessagesReachTheApplicationThroughItsHook) {
    ASSERT_TRUE(start());
    EXPECT_TRUE(mApp->isActive());
    // The third argument carries the state: 0 deactivates and 1 activates.
    Zarnik::wndProc(Zarnik::getWindowHandle(), Zarnik::WINDOW_MESSAGE_ACTIVATE, 0, 0);
    EXPECT_FALSE(mApp->isActive());
    Zarnik::wndProc(Zarnik::getWindowHandle(), Zarnik::WINDOW_MESSAGE_ACTIVATE, 1, 0);
    EXPECT_TRUE(mApp->isActive());
    // The title of the configured language is on the window.
    EXPECT_EQ(mApp->getTitle(), "Yoha");
    EXPECT_FALSE(mApp->isExitConfirmation());
}

}  // namespace

namespace {

// A mono 16-bit wave of silence.
std::string silentWave(uint32_t samples) {
    std::string out = "RIFF";
    // Writes the low byte first, as RIFF requires, whatever the byte order of the machine.
    const auto put32 = [&out](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
    };
    // The RIFF size leaves out the first 8 bytes: 44 of header less 8 is 36, plus two bytes a
    // sample. For 4000 samples that is 8036.
    put32(36 + samples * 2);
    out += "WAVEfmt ";
    put32(16);
    // Two 16-bit fields in one write: format 1 (PCM) in the low half, one channel in the high
    // half.
    put32(1 | 1u << 16);
    put32(8000);
    // Bytes per second: 8000 samples of 2 bytes. The next write packs the 2-byte block size with
    // 16 bits per sample.
    put32(16000);
    put32(2 | 16u << 16);
    out += "data";
    put32(samples * 2);
    out.append(samples * 2, '\0');
    return out;
}

// The loaders decode sound files into the game audio's pools: shutting down while they are
// still at it waits for them before the pools go.
TEST_F(ApplicationGpu, ShutdownWaitsForSoundFilesStillLoading) {
    constexpr int kFiles = 24;
    std::string db = R"({"db":[)";
    for (int i = 0; i < kFiles; ++i) {
        // The database and the read requests use this path, while the file on disk sits under
        // "dataWin/".
        const std::string name = "Audio/Se/s" + std::to_string(i) + ".wav";
        mDir.write("dataWin/" + name, silentWave(4000));
        db += (i ? "," : "") + std::string(R"({"mPath":")") + name + R"(","mCategory":"SE"})";
    }
    db += "]}";
    ASSERT_TRUE(start());
    ::sAudio* front = ::sAudio::get();
    ASSERT_NE(front, nullptr);
    picojson::value value;
    // picojson returns the error text, so an empty string means the parse succeeded.
    ASSERT_TRUE(picojson::parse(value, db).empty());
    ASSERT_TRUE(front->getPool(0).setupDatabase(value));

    // Every read of a sound's bytes checks that the pools are still there, and takes its time.
    static std::atomic<int> sReads{0};
    static std::atomic<int> sReadsWithoutPools{0};
    // Statics keep their values when the test is repeated within one process, so they are reset
    // here.
    sReads = 0;
    sReadsWithoutPools = 0;
    Vx::sAudio* engine = Vx::sAudio::get();
    ASSERT_NE(engine, nullptr);
    const Vx::nAudio::ReadFileCb read = engine->readFileCb();
    // Captures the former callback by value, since loader threads still call this after shutdown
    // has begun. The 2 ms sleep stretches the loading so that shutdown overlaps it.
    engine->setReadFileCb([read](Vx::iAudioDecoder* decoder, void* buffer, uint64_t size, uint64_t count) {
        sReads.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Counted rather than asserted on the loader thread; the test thread checks the total once
        // shutdown is over.
        if (!::sAudio::get()) sReadsWithoutPools.fetch_add(1);
        return read(decoder, buffer, size, count);
    });
    Vx::sFile* file = Vx::sFile::get();
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < kFiles; ++i) file->read(Vx::cPath("Audio/Se/s" + std::to_string(i) + ".wav"));
    // Waits, for about five seconds at the least before giving up, until a decoder has really
    // begun reading. Without this the shutdown might start before any load and the test would
    // prove nothing.
    for (int ms = 0; ms < 5000 && sReads.load() == 0; ++ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(sReads.load(), 0);

    // sAudio is destroyed well ahead of Vx::sFile and Vx::sAudio, so a load not waited for would
    // go on reading after the pools were gone and raise the second counter.
    mApp.reset();
    EXPECT_GT(sReads.load(), 0);
    EXPECT_EQ(sReadsWithoutPools.load(), 0);
}

}  // namespace
