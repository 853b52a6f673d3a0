/*
 * Saves render targets as PNG files and reads them back through libpng to compare size, channel
 * depth and colour. The first tests clear a small target to one known colour and call saveAsPng
 * with a relative name, which must land in the temporary folder. The later ones go through the
 * application object, which picks dated names and holds the request that a rendered frame serves
 * and resets.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "device/Draw.h"
#include "device/GpuFixture.h"
#include "graphics/sRenderer.h"
#include "platform/LocalTime.h"
#include "support/TempDir.h"
#include "system/sMainWindows.h"

namespace {

using yoha::test::TempDir;

class ShotApp : public Vx::sMainWindows {
public:
    explicit ShotApp(const std::string& folder) : Vx::sMainWindows(folder) {}
    void run() override {}
};

// A file that can't be opened or decoded leaves mbRead false, so the tests assert it before they
// index mRows. The colour type starts at -1 because 0 is a real PNG type, greyscale.
struct DECODED_T {
    bool mbRead = false;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    int mBitDepth = 0;
    int mColorType = -1;
    std::vector<std::vector<uint8_t>> mRows;
};

DECODED_T decodePng(const std::filesystem::path& path) {
    DECODED_T decoded;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return decoded;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a fatal error by jumping back here with a nonzero value. The block is then
    // skipped and mbRead stays false, while the cleanup below still runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        decoded.mWidth = png_get_image_width(png, info);
        decoded.mHeight = png_get_image_height(png, info);
        decoded.mBitDepth = png_get_bit_depth(png, info);
        decoded.mColorType = png_get_color_type(png, info);
        png_bytepp rows = png_get_rows(png, info);
        const size_t bytes = png_get_rowbytes(png, info);
        // The rows belong to libpng's structures and are freed with them below, so the bytes are
        // copied out.
        for (uint32_t y = 0; y < decoded.mHeight; ++y) decoded.mRows.emplace_back(rows[y], rows[y] + bytes);
        decoded.mbRead = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return decoded;
}

// clearRenderTarget names no target, so the new one must be bound first. The tests use family 0
// for 8-bit channels, 2 for 16-bit ones and 6 for a format that saveAsPng refuses.
std::shared_ptr<Zarnik::CRenderTarget> clearedTarget(int32_t family, const float (&colour)[4]) {
    auto target = Zarnik::createRenderTarget(8, 4, family, 1, 1, 1);
    Zarnik::setRenderTarget(target.get(), nullptr);
    Zarnik::clearRenderTarget(colour);
    return target;
}

class ScreenShotGpu : public yoha::test::GpuFixture {
protected:
    TempDir mDir{true};
};

TEST_F(ScreenShotGpu, Rgba8TargetsDecodeToTheirColour) {
    const float colour[4] = {1.0f, 0.0f, 0.5f, 0.25f};
    auto target = clearedTarget(0, colour);
    ASSERT_TRUE(target->saveAsPng("shot8.png"));
    const DECODED_T png = decodePng(mDir / "shot8.png");
    ASSERT_TRUE(png.mbRead);
    EXPECT_EQ(png.mWidth, 8u);
    EXPECT_EQ(png.mHeight, 4u);
    EXPECT_EQ(png.mBitDepth, 8);
    EXPECT_EQ(png.mColorType, PNG_COLOR_TYPE_RGB_ALPHA);
    for (const auto& row : png.mRows) {
        for (size_t x = 0; x < 8; ++x) {
            // 0.5 * 255 is 127.5 and 0.25 * 255 is 63.75, so a tolerance of 1 accepts either
            // rounding.
            EXPECT_TRUE(yoha::test::near({row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]},
                                         {255, 0, 128, 64}, 1));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(mDir / "shot8.png.tmp"));
}

TEST_F(ScreenShotGpu, HalfFloatTargetsWriteSixteenBitChannels) {
    // 0 comes out as 1 (the half's bits read as 2^-15), above 1 is clipped.
    const float colour[4] = {0.0f, 2.0f, 0.5f, 1.0f};
    auto target = clearedTarget(2, colour);
    ASSERT_TRUE(target->saveAsPng("shot16.png"));
    const DECODED_T png = decodePng(mDir / "shot16.png");
    ASSERT_TRUE(png.mbRead);
    EXPECT_EQ(png.mBitDepth, 16);
    const std::vector<uint8_t>& row = png.mRows[0];
    // PNG stores the high byte first: 0x7F and 0xFF make 32767. That is 0.5 * 65535 = 32767.5 cut
    // down, just as 2^-15 * 65535 = 1.99997 is cut to 1.
    auto channel = [&](size_t i) { return row[i * 2] << 8 | row[i * 2 + 1]; };
    EXPECT_EQ(channel(0), 1);
    EXPECT_EQ(channel(1), 65535);
    EXPECT_EQ(channel(2), 32767);
    EXPECT_EQ(channel(3), 65535);
}

TEST_F(ScreenShotGpu, OtherFormatsWriteNothing) {
    const float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    auto target = clearedTarget(6, colour);
    EXPECT_FALSE(target->saveAsPng("shot32.png"));
    EXPECT_FALSE(std::filesystem::exists(mDir / "shot32.png"));
    EXPECT_FALSE(std::filesystem::exists(mDir / "shot32.png.tmp"));
}

TEST_F(ScreenShotGpu, NamesTakeTheNextFreeCounterOfTheDay) {
    ShotApp app(mDir.path().string());
    const float colour[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    auto target = clearedTarget(0, colour);
    const platform::LocalTime now = platform::getLocalTime();
    char day[16];
    std::snprintf(day, sizeof(day), "%02d%02d%02d", now.year % 100, now.month, now.day);
    const std::string first = app.makeScreenShotName(*target);
    // No other call here saves a picture, so makeScreenShotName has to write the file as well as
    // return its name, and the second call must move on to 0001.
    const std::string second = app.makeScreenShotName(*target);
    EXPECT_EQ(first, std::string("ScreenShot/") + day + "_0000.png");
    EXPECT_EQ(second, std::string("ScreenShot/") + day + "_0001.png");
    EXPECT_TRUE(decodePng(mDir / first).mbRead);
    EXPECT_TRUE(decodePng(mDir / second).mbRead);
}

TEST_F(ScreenShotGpu, ARequestIsTakenAtTheEndOfTheFrameAndCleared) {
    ShotApp app(mDir.path().string());
    Vx::sRenderer renderer;
    renderer.render();
    // Without a request, a frame must not even create the folder.
    EXPECT_FALSE(std::filesystem::exists(mDir / "ScreenShot"));
    app.setScreenShotRequest(1);
    renderer.render();
    EXPECT_EQ(app.getScreenShotRequest(), 0);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(mDir / "ScreenShot")) {
        const DECODED_T png = decodePng(entry.path());
        EXPECT_TRUE(png.mbRead);
        EXPECT_EQ(png.mWidth, kSize);
        ++files;
    }
    EXPECT_EQ(files, 1u);
}

}  // namespace
