// The program with the build's "System.arc" in its data folder: the resolution report shows in
// the debug font.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "device/Device.h"
#include "device/RenderTarget.h"
#include "graphics/tCamera.h"
#include "YohaTestPaths.h"

#ifdef YOHA_SYSTEM_ARC_PATH
namespace {

using yoha::test::AppFixture;
using yoha::test::TempDir;

using DebugFontGpu = AppFixture;

constexpr const char* kReportConfig =
    "{\"-\":[{\"uVersion\":\"0x10004\",\"mResolutionW\":\"1280\",\"mResolutionH\":\"720\","
    "\"mWindowMode\":\"0\",\"Language\":\"En\",\"mbResolutionInfoDisp\":\"1\"}]}";

// Bright texels in the band where the report's lines are printed (from (16, 16), eight lines
// of 16 pixels at this resolution).
size_t brightInReportBand() {
    std::vector<uint8_t> rgba;
    const auto& back = Zarnik::getBackBuffer();
    if (!back || !back->readPixels(rgba)) return 0;
    const uint32_t width = Zarnik::getBackBufferWidth();
    size_t bright = 0;
    for (uint32_t y = 16; y < 16 + 8 * 16; ++y) {
        for (uint32_t x = 16; x < 16 + 40 * 8; ++x) {
            const uint8_t* p = &rgba[(size_t{y} * width + x) * 4];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
        }
    }
    return bright;
}

TEST_F(DebugFontGpu, TheResolutionReportDrawsWithTheBuiltSystemArchive) {
    // Without the archive the report has no font: a warning and no text.
    // Layers are drawn per camera; no process of this build makes one yet, so the test stands
    // in for the title's scene with camera 0.
    ASSERT_TRUE(start(false, kReportConfig));
    auto camera = std::make_unique<Vx::tCamera>(0);
    for (int i = 0; i < 2; ++i) mApp->frame();
    const size_t without = brightInReportBand();
    camera.reset();
    mApp.reset();
    EXPECT_NE(TempDir::read(mDir / "Yoha.log").find("テクスチャ未設定"), std::string::npos)
        << TempDir::read(mDir / "Yoha.log");

    std::filesystem::create_directories(mDir.path() / "dataWin");
    std::filesystem::copy_file(YOHA_SYSTEM_ARC_PATH, mDir.path() / "dataWin" / "System.arc");
    ASSERT_TRUE(start(false, kReportConfig));
    camera = std::make_unique<Vx::tCamera>(0);
    for (int i = 0; i < 2; ++i) mApp->frame();
    const size_t with = brightInReportBand();
    camera.reset();
    mApp.reset();
    EXPECT_EQ(without, 0u);
    // Eight lines of about thirty characters, each some ten ink texels or more.
    EXPECT_GT(with, 1000u);
    const std::string log = TempDir::read(mDir / "Yoha.log");
    EXPECT_EQ(log.find("File Open Error [System.arc]"), std::string::npos) << log;
}

}  // namespace
#endif
