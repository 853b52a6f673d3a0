/*
 * Takes a texture along its whole route: a PNG is written, converted by the texture tool, packed
 * by the archive tool, loaded through the file manager, drawn over a small render target and read
 * back as pixels. The fixture brings up the device, the file layer, the texture registry and the
 * graphics managers in that order, and shuts the device down last. Both tools run as child
 * processes with paths relative to the current directory. A separate test without a device checks
 * that the texture tool fails on unusable arguments.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../../framework/graphics/GraphicsManagers.h"
#include "device/Device.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/TransientBuffer.h"
#include "framework/file/FileTestSupport.h"
#include "graphics/cTexture.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sTexture.h"
#include "texture/TexturePack.h"
#include "YohaTestPaths.h"

namespace {

using yoha::test::TempDir;

// Quadrants of 2 x 2 texels: red, green / blue, white.
std::vector<uint8_t> quadrants() {
    // Rows run from top to bottom, four bytes per texel. Texel (3, 0) starts at byte (0 * 4 + 3) *
    // 4 = 12 and is green.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool right = x >= 2;
            const bool bottom = y >= 2;
            if (!bottom) {
                rgba.insert(rgba.end(), right ? std::initializer_list<uint8_t>{0, 255, 0, 255}
                                              : std::initializer_list<uint8_t>{255, 0, 0, 255});
            } else {
                rgba.insert(rgba.end(), right ? std::initializer_list<uint8_t>{255, 255, 255, 255}
                                              : std::initializer_list<uint8_t>{0, 0, 255, 255});
            }
        }
    }
    return rgba;
}

// The structure must be zeroed and given its version before libpng accepts it. A row stride of 0
// lets libpng work it out from the width, so rgba must hold w * h * 4 bytes without padding.
bool writePng(const std::string& path, const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

class YohaTexGpu : public yoha::test::FileFixture {
protected:
    void SetUp() override {
        Zarnik::INITIALIZE_PARAM_T param;
        param.width = 64;
        param.height = 64;
        ASSERT_TRUE(Zarnik::initialize(param));
        FileFixture::SetUp();
        mRegistry = std::make_unique<Vx::sTexture>();
        // Both 64s match the device size set above, one in the low and one in the high 16 bits: 64
        // + 64 * 65536 = 4194368.
        Vx::createGraphics(64 | (64u << 16));
    }
    void TearDown() override {
        FileFixture::TearDown();
        mRegistry.reset();
        yoha::test::destroyGraphicsManagers();
        Zarnik::shutdown();
    }
    // Both output streams go to files in the current directory, replaced on each run, so
    // errors.txt describes the latest command. Returns -1 if the command did not exit normally.
    static int run(const std::string& command) {
        const int status = std::system((command + " >out.txt 2>errors.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::unique_ptr<Vx::sTexture> mRegistry;
};

TEST_F(YohaTexGpu, APngPackedIntoAnArchiveDrawsThroughTheTextureShader) {
    ASSERT_TRUE(writePng("tile.png", quadrants(), 4, 4));
    std::filesystem::create_directories("src/Texture");
    ASSERT_EQ(run("'" YOHA_TEX_PATH "' png tile.png src/Texture/Tile_Diffuse.zktex --mips"), 0)
        << TempDir::read("errors.txt");
    // Members are named relative to src, which gives the "Texture/Tile_Diffuse.zktex" looked up
    // below.
    ASSERT_EQ(run("'" YOHA_ARC_PATH "' pack src dataWin/Tex.arc --lz4"), 0) << TempDir::read("errors.txt");

    const int32_t archive = mFile->read("Tex.arc", sync());
    // The lookup has to wait until the file manager is idle, as the texture is registered by the
    // load.
    mFile->waitIdle();
    const Vx::cTexture* texture =
        mRegistry->findTexture(Vx::sTexture::nameToId("Texture/Tile_Diffuse.zktex"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getKind(), Vx::cTexture::KIND_DIFFUSE);
    // A 4 x 4 image with a full mip chain has levels of 4, 2 and 1 texels.
    EXPECT_EQ(texture->getImage()->getMipLevels(), 3u);

    auto target = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
    Zarnik::setRenderTarget(target.get(), nullptr);
    // Opaque black is none of the four quadrant colours, so a draw that produced nothing could not
    // pass.
    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    Vx::sGraphics& graphics = *Vx::sGraphics::get();
    const Vx::sGraphics::PARAM_T param;
    const Zarnik::CViewBase* view = mRegistry->getTextureView(texture->getId());
    ASSERT_EQ(graphics.setTextureShader(0, view, param), 1);
    graphics.setShaderParams(1, true, param);
    // Position, colour and texture coordinates take 12 + 4 + 8 = 24 bytes with no padding. The
    // order must match what the shader reads.
    struct Vertex {
        float x, y, z;
        uint8_t rgba[4];
        float u, v;
    };
    auto* v = static_cast<Vertex*>(Zarnik::allocVertices(12, 4));
    // The strip order covers the whole target with two triangles, and the texture coordinates run
    // from 0 to 1 along with the position. White leaves a texel unchanged when multiplied.
    v[0] = {0, 0, 0, {255, 255, 255, 255}, 0, 0};
    v[1] = {0, 64, 0, {255, 255, 255, 255}, 0, 1};
    v[2] = {64, 0, 0, {255, 255, 255, 255}, 1, 0};
    v[3] = {64, 64, 0, {255, 255, 255, 255}, 1, 1};
    // Ends the writes to the mapped vertices before the draw uses them.
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);

    std::vector<uint8_t> rgba;
    ASSERT_TRUE(target->readPixels(rgba));
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * 64 + x) * 4;
        return std::vector<int>{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    };
    // Points whose filter footprint stays inside one quadrant (the texture wraps).
    EXPECT_EQ(at(8, 8), (std::vector<int>{255, 0, 0, 255}));
    // One texel covers 16 pixels. Pixel 40 has its centre at 40.5 / 16 = 2.53 texels, between the
    // centres of texels 2 and 3, which share a colour; pixel 8 falls between texels 0 and 1 in the
    // same way.
    EXPECT_EQ(at(40, 8), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(at(8, 40), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(at(40, 40), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_TRUE(mFile->release(archive));
}

TEST(YohaTex, RefusesWhatItCannotRead) {
    TempDir dir(true);
    EXPECT_NE(std::system("'" YOHA_TEX_PATH "' png missing.png out.zktex 2>/dev/null"), 0);
    EXPECT_NE(std::system("'" YOHA_TEX_PATH "' png 2>/dev/null"), 0);
}

}  // namespace
