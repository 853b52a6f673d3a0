// The renderer's screenshots as the shell asks for them, and the screen copy of texture id 2.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RendererGpuFixture.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "device/Window.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "platform/KeyState.h"
#include "support/TempDir.h"
#include "system/sMainWindows.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;
using yoha::test::TempDir;

// Windows virtual key codes, as the window message and the key state feed carry them.
constexpr uint32_t kKeyPrintScreen = 44;
constexpr uint32_t kKeyInsert = 45;
constexpr uint32_t kKeyHome = 36;

class ShotApp : public Vx::sMainWindows {
public:
    explicit ShotApp(const std::string& folder) : Vx::sMainWindows(folder) {}
    void run() override {}
};

// The size of a PNG and its first `rows` rows (16-bit channels as they are stored, big-endian
// pairs); the rest of a large picture is never decoded.
struct PNG_T {
    // Stays false when the file can't be opened or libpng reports an error, so a test must check
    // it before it touches the rows.
    bool mbRead = false;
    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    int mBitDepth = 0;
    std::vector<std::vector<uint8_t>> mRows;
    // Channel c of pixel x in row y, scaled to 0..255.
    int channel(uint32_t y, uint32_t x, int c) const {
        const std::vector<uint8_t>& row = mRows[y];
        // Pixels have four channels. At 16 bits the first byte of the big-endian pair is the high
        // one, which already is the value scaled to 0..255: channel 1 of pixel 100 is byte (400 +
        // 1) * 2 = 802.
        return mBitDepth == 16 ? row[(x * 4 + c) * 2] : row[x * 4 + c];
    }
    int channel16(uint32_t y, uint32_t x, int c) const {
        const std::vector<uint8_t>& row = mRows[y];
        // For 16-bit pictures only, as it joins two bytes: channel 0 of pixel 10 is bytes 80 and
        // 81.
        return row[(x * 4 + c) * 2] << 8 | row[(x * 4 + c) * 2 + 1];
    }
};

PNG_T readPng(const std::filesystem::path& path, uint32_t rows) {
    PNG_T out;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return out;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error jumps back to this point with a nonzero value, which skips the reading and
    // goes on to the cleanup with the read flag still false.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        out.mWidth = png_get_image_width(png, info);
        out.mHeight = png_get_image_height(png, info);
        out.mBitDepth = png_get_bit_depth(png, info);
        const size_t bytes = png_get_rowbytes(png, info);
        // Stopping early spares the memory of a large picture: 8192 x 4608 pixels of 8 bytes come
        // to about 302 MB.
        for (uint32_t y = 0; y < rows && y < out.mHeight; ++y) {
            out.mRows.emplace_back(bytes);
            png_read_row(png, out.mRows.back().data(), nullptr);
        }
        out.mbRead = true;
    }
    // Reached both after a full read and after an error jump, so the libpng structures and the
    // file are released either way.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return out;
}

struct ColorVertex {
    float x, y, z;
    uint8_t r, g, b, a;
};

// A rectangle from x0 to x1 (clip space, full height) at depth z, writing depth.
void drawDepthRect(float x0, float x1, float z) {
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    auto* rows = static_cast<float*>(buffer->mapVsPs(0));
    // The identity matrix and a vector of ones again leave the vertices in clip space; all of them
    // are white, as the tests look at the depth.
    const float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(rows, constants, sizeof(constants));
    buffer->unmap();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(3);
    Zarnik::setRasterizerState(0);
    auto* v = static_cast<ColorVertex*>(Zarnik::allocVertices(4, 4));
    v[0] = {x0, 1, z, 255, 255, 255, 255};
    v[1] = {x1, 1, z, 255, 255, 255, 255};
    v[2] = {x0, -1, z, 255, 255, 255, 255};
    v[3] = {x1, -1, z, 255, 255, 255, 255};
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void drawLeftHalfAtQuarterDepth(void*) {
    // Clip space -1 to 0 is the left half, columns 0 to 31 of a 64 pixel target.
    drawDepthRect(-1.0f, 0.0f, 0.25f);
}

// The shell in a folder of its own (where the pictures go), shadows at a size of their own,
// and Print Screen pressed with the keys of a test held.
class RendererShotGpu : public yoha::test::RendererGpuFixture {
protected:
    void SetUp() override {
        RendererGpuFixture::SetUp();
        mApp = std::make_unique<ShotApp>(mDir.path().string());
        mShadow = std::make_unique<Vx::sShadow>();
        mShadow->createTargets(1024, 1024);
        // The feed answers for the keys in the held set and reports every other key as up, so the
        // real keyboard has no say in the test.
        platform::setAsyncKeyStateFeed([this](platform::KeyKind kind, uint32_t code) {
            return kind == platform::KeyKind::VirtualKey && mHeld.count(code) != 0;
        });
    }
    void TearDown() override {
        // The feed holds a pointer to this fixture, so it goes before anything else is torn down.
        // The rest follows in the reverse order of SetUp.
        platform::setAsyncKeyStateFeed({});
        mShadow.reset();
        mApp.reset();
        RendererGpuFixture::TearDown();
    }

    void pressPrintScreen(std::set<uint32_t> held) {
        mHeld = std::move(held);
        // The held keys must be set before this call and can be dropped right after it, since the
        // shell picks the kind of screenshot while it handles the message.
        mApp->messageHook(nullptr, Zarnik::WINDOW_MESSAGE_KEYDOWN, kKeyPrintScreen, 0);
        mHeld.clear();
    }
    std::vector<std::filesystem::path> shots() const {
        std::vector<std::filesystem::path> files;
        // Iterating over a missing folder would throw, and before the first picture the folder may
        // not exist.
        if (!std::filesystem::exists(mDir / "ScreenShot")) return files;
        for (const auto& entry : std::filesystem::directory_iterator(mDir / "ScreenShot"))
            files.push_back(entry.path());
        return files;
    }
    void clearBackBuffer(const float (&colour)[4]) {
        Zarnik::CRenderTarget* back = Zarnik::getBackBuffer().get();
        Zarnik::setRenderTarget(back, back->getDepthTarget().get());
        Zarnik::clearRenderTarget(colour);
    }

    // The shell's pictures go below the base fixture's own work folder.
    const TempDir& mDir = mWorkDir;
    std::unique_ptr<ShotApp> mApp;
    std::unique_ptr<Vx::sShadow> mShadow;
    std::set<uint32_t> mHeld;
};

TEST_F(RendererShotGpu, InsertPrintScreenTakesTheLargePictureFromTheSceneOverTwoFrames) {
    Vx::tCamera camera(0);
    mRenderer->mClearColor = 0xFF00FF00u;  // the scene is green
    // Red in the back buffer against a green scene tells the two sources apart: red that survives
    // means nothing was presented, green in the file means it came from the scene.
    const float red[4] = {1, 0, 0, 1};
    clearBackBuffer(red);
    pressPrintScreen({kKeyInsert});
    ASSERT_EQ(mApp->getScreenShotRequest(), 2);

    mRenderer->render();
    EXPECT_EQ(mGraphics->getRenderWidth(), 8192);
    EXPECT_EQ(mGraphics->getRenderHeight(), 4608);
    EXPECT_EQ(mShadow->getWidth(), 8192u);
    // The first frame just switches to the large sizes; no file is written and the back buffer is
    // left alone.
    EXPECT_TRUE(shots().empty());
    EXPECT_TRUE(near(backBufferPixel(32, 32), Rgba{255, 0, 0, 255})) << backBufferPixel(32, 32);

    mRenderer->render();
    EXPECT_TRUE(near(backBufferPixel(32, 32), Rgba{255, 0, 0, 255})) << "not presented in the second frame";
    EXPECT_EQ(mApp->getScreenShotRequest(), 0);
    EXPECT_EQ(mGraphics->getRenderWidth(), 64);
    EXPECT_EQ(mGraphics->getRenderHeight(), 64);
    EXPECT_FLOAT_EQ(camera.getViewport().mWidth, 64.0f);
    EXPECT_EQ(mShadow->getWidth(), 1024u);
    EXPECT_EQ(mShadow->getHeight(), 1024u);
    const std::vector<std::filesystem::path> files = shots();
    ASSERT_EQ(files.size(), 1u);
    // The scene is one flat colour, so a single decoded row is enough.
    const PNG_T png = readPng(files[0], 1);
    ASSERT_TRUE(png.mbRead);
    EXPECT_EQ(png.mWidth, 8192u);
    EXPECT_EQ(png.mHeight, 4608u);
    EXPECT_EQ(png.mBitDepth, 16) << "the scene target's half floats, not the back buffer";
    EXPECT_EQ(png.channel(0, 100, 0), 0);
    EXPECT_EQ(png.channel(0, 100, 1), 255);

    // The next frame presents again; a plain Print Screen saves the back buffer as shown.
    mRenderer->render();
    EXPECT_TRUE(near(backBufferPixel(32, 32), Rgba{0, 255, 0, 255})) << backBufferPixel(32, 32);
    // The frame presents green over this red before the picture is taken, so the saved file must
    // show green.
    clearBackBuffer(red);
    pressPrintScreen({});
    ASSERT_EQ(mApp->getScreenShotRequest(), 1);
    mRenderer->render();
    EXPECT_EQ(mApp->getScreenShotRequest(), 0);
    ASSERT_EQ(shots().size(), 2u);
    for (const auto& file : shots()) {
        // Directory order is unspecified, so the new picture is found by skipping the path of the
        // large one.
        if (file == files[0]) continue;
        const PNG_T back = readPng(file, 1);
        ASSERT_TRUE(back.mbRead);
        EXPECT_EQ(back.mWidth, kSize);
        EXPECT_EQ(back.mBitDepth, 8);
        EXPECT_EQ(back.channel(0, 10, 1), 255);
    }
}

TEST_F(RendererShotGpu, HomePrintScreenSavesTheSceneDepth) {
    Vx::tCamera camera(0);
    mRenderer->addDraw(2, 1, 0xFFFFFFFFu, &drawLeftHalfAtQuarterDepth, nullptr);
    pressPrintScreen({kKeyHome});
    ASSERT_EQ(mApp->getScreenShotRequest(), 3);
    mRenderer->render();
    EXPECT_EQ(mApp->getScreenShotRequest(), 0);
    const std::vector<std::filesystem::path> files = shots();
    ASSERT_EQ(files.size(), 1u);
    // All 64 rows are decoded because row 63 is checked below.
    const PNG_T png = readPng(files[0], 64);
    ASSERT_TRUE(png.mbRead);
    EXPECT_EQ(png.mWidth, 64u);
    EXPECT_EQ(png.mHeight, 64u);
    ASSERT_EQ(png.mBitDepth, 16);
    // Red holds the depth: the quad's 0.25 on the left, the cleared 1.0 on the right.
    for (uint32_t y : {0u, 31u, 63u}) {
        // 0.25 x 65535 is 16383.75, hence 16384, and the tolerance of 64 is about a thousandth of
        // the depth range. Column 10 lies in the drawn half, column 50 in the cleared one.
        EXPECT_NEAR(png.channel16(y, 10, 0), 16384, 64) << y;
        EXPECT_EQ(png.channel16(y, 50, 0), 65535) << y;
    }
}

struct COPY_PROBE_T {
    Rgba seen{};
};

void clearBoundRedAndCopy(void* object) {
    const float red[4] = {1, 0, 0, 1};
    // Clears whichever target is bound when the layer runs, here the camera's own. The lookup must
    // follow at once, as it copies what that target holds at that moment.
    Zarnik::clearRenderTarget(red);
    const Zarnik::CViewBase* copy = Vx::sTexture::get()->getTextureView(2);
    // A missing copy leaves zeros in the probe, so the test fails on the colour instead of
    // following a null pointer.
    static_cast<COPY_PROBE_T*>(object)->seen = copy ? yoha::test::readThrough(*copy, 64, 64, 8, 8) : Rgba{};
}

class ScreenCopyGpu : public yoha::test::RendererGpuFixture {};

TEST_F(ScreenCopyGpu, CopiesTheBoundTargetOfACameraWithItsOwn) {
    Vx::tCamera camera(0);
    // The last argument packs the two sides of the fixed target, one in the low 16 bits and one in
    // the high.
    camera.setViewport(Vx::Vec4{0, 0, 64, 64}, Vx::tCamera::TARGET_FIXED, 64u | 64u << 16);
    ASSERT_NE(camera.getTarget(), nullptr);
    // Blue in the result would mean that the copy was taken from the scene target rather than the
    // camera's.
    mRenderer->mClearColor = 0xFF0000FFu;  // the scene is blue
    COPY_PROBE_T probe;
    mRenderer->addDraw(3, 1, 0xFFFFFFFFu, &clearBoundRedAndCopy, &probe);
    mRenderer->render();
    // The scene target was blue when the copy was made (the camera's target goes onto it
    // only afterwards).
    EXPECT_TRUE(near(probe.seen, Rgba{255, 0, 0, 255})) << probe.seen;
}

}  // namespace
