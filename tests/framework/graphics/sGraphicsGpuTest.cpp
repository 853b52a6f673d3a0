/*
 * Draws on a real device into small targets and reads pixels back to check shader kinds, masks,
 * built-in textures, transient vertices and the screen matrix, then the renderer's region copy and
 * camera compositing. A typical test picks a shader, sets its parameters, writes vertices into
 * transient memory, unmaps it, draws and compares a pixel. The first fixture holds the logger, the
 * graphics managers and the target bound for each test; the second adds the config, texture and
 * renderer managers. Both destroy what they hold in the reverse order of its creation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../../device/GpuFixture.h"
#include "GraphicsManagers.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/InputLayoutData.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/cScopedMapTempVB.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "system/sConfig.h"
#include "system/sLogger.h"
#include "texture/TexturePack.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;
using PARAM_T = Vx::sGraphics::PARAM_T;

// Standard format 12: position x, y, z; colour; texture coordinates.
struct TexVertex {
    // Written straight into vertex memory, so order and sizes have to match the format: position
    // at byte 0, colour at 12, coordinates at 16, 24 bytes in all.
    float x, y, z;
    uint8_t rgba[4];
    float u, v;
};

// Layout 1: position, colour, base and mask coordinates.
struct MaskVertex {
    float x, y, z;
    uint8_t rgba[4];
    float u0, v0, u1, v1;
};

// texels holds w * h * 4 bytes in red, green, blue, alpha order from the top left, and one address
// mode serves all three axes. The caller has to keep the result alive while a raw pointer to it is
// in use.
std::shared_ptr<Zarnik::CFileTexture> rgbaTexture(uint32_t w, uint32_t h, const std::vector<uint8_t>& texels,
                                                  int32_t filter = 0, int32_t address = 0) {
    tools::TEXTURE_DESC_T desc;
    desc.width = w;
    desc.height = h;
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
    return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), filter,
                                                  address, address, address);
}

class sGraphicsGpu : public yoha::test::GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mLogger = std::make_unique<Vx::sLogger>("T");
        // Packs the 64 x 64 render size into one number, one side in each 16-bit half.
        Vx::createGraphics(64 | (64u << 16));
        mTarget = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
        bindAndClear(mTarget.get(), 0, 0, 0, 0);
    }
    void TearDown() override {
        // The target and the managers have to go before the base fixture tears down, the reverse
        // of SetUp.
        mTarget.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        GpuFixture::TearDown();
    }
    static void bindAndClear(Zarnik::CRenderTarget* target, float r, float g, float b, float a) {
        // Bind first, as the clear takes no target and works on the one that is bound.
        Zarnik::setRenderTarget(target, nullptr);
        const float rgba[4] = {r, g, b, a};
        Zarnik::clearRenderTarget(rgba);
        Zarnik::setDepthStencilState(0);
        Zarnik::setRasterizerState(0);
    }
    // A quad over the whole 64 x 64 screen in screen pixels, texture coordinates 0-1.
    static void drawScreenQuad(const uint8_t rgba[4]) {
        auto* v = static_cast<TexVertex*>(Zarnik::allocVertices(12, 4));
        // Strip order: top left, bottom left, top right, bottom right, which gives two triangles
        // sharing a diagonal.
        v[0] = {0, 0, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0, 0};
        v[1] = {0, 64, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0, 1};
        v[2] = {64, 0, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}, 1, 0};
        v[3] = {64, 64, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}, 1, 1};
        // allocVertices leaves the memory mapped for writing; it has to be unmapped before the
        // draw reads it.
        Zarnik::getTransientRing(0)->unmap();
        Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
    }
    Vx::sGraphics& graphics() { return *Vx::sGraphics::get(); }

    std::unique_ptr<Vx::sLogger> mLogger;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
};

TEST_F(sGraphicsGpu, ContrastSquaresEveryChannelOfTheTintedVertexColour) {
    PARAM_T param;
    param[3] = 2.0f;
    // The kind follows from the parameters: param[3] = 2 leads to 8, and setShaderParams must then
    // get the same number.
    ASSERT_EQ(graphics().setTextureShader(0, nullptr, param), 8);
    graphics().setShaderParams(8, true, param);
    const uint8_t color[4] = {128, 64, 255, 128};
    drawScreenQuad(color);
    const Rgba got = pixel(*mTarget, 32, 32);
    // Squared in the 0-1 range: 128 * 128 / 255 is about 64 and 64 * 64 / 255 about 16, while 255
    // stays. Alpha is squared too.
    EXPECT_TRUE(near(got, Rgba{64, 16, 255, 64})) << got;
}

TEST_F(sGraphicsGpu, KindTwoRotatesTheTextureCoordinates) {
    // Quadrants: red top left, green top right, blue bottom left, white bottom right.
    const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto texture = rgbaTexture(2, 2, texels);
    PARAM_T param;
    const uint8_t white[4] = {255, 255, 255, 255};
    ASSERT_EQ(graphics().setTextureShader(0, texture.get(), param), 1);
    graphics().setShaderParams(1, true, param);
    drawScreenQuad(white);
    EXPECT_TRUE(near(pixel(*mTarget, 58, 6), Rgba{0, 255, 0, 255})) << pixel(*mTarget, 58, 6);

    // In degrees and about the corner (0, 0), not the centre: u' = 0.866 u + 0.5 v and v' = -0.5 u
    // + 0.866 v. The angle also moves the choice from shader 1 to 2.
    param[7] = 30.0f;
    ASSERT_EQ(graphics().setTextureShader(0, texture.get(), param), 2);
    graphics().setShaderParams(2, true, param);
    drawScreenQuad(white);
    // (0.914, 0.102) turns to (0.842, -0.369), which wraps into the bottom right.
    EXPECT_TRUE(near(pixel(*mTarget, 58, 6), Rgba{255, 255, 255, 255})) << pixel(*mTarget, 58, 6);
    // (0.102, 0.914) turns to (0.545, 0.741): bottom right as well, not bottom left.
    EXPECT_TRUE(near(pixel(*mTarget, 6, 58), Rgba{255, 255, 255, 255})) << pixel(*mTarget, 6, 58);
}

TEST_F(sGraphicsGpu, MaskRampOfTheMaskKinds) {
    struct Case {
        int32_t kind;
        uint8_t mask;    // the mask texture's red byte
        float offset;    // p4, or the vertex's third mask value for kind 12
        float softness;  // p5
    };
    const Case cases[] = {
        {10, 64, 0.0f, 0.0f},  {10, 192, 0.0f, 0.0f}, {10, 128, 0.0f, 0.25f},
        {10, 64, 0.25f, 0.1f}, {10, 0, 0.0f, 0.5f},   {11, 192, 0.0f, 0.0f},
        {11, 100, 0.1f, 0.2f}, {12, 64, 0.3f, 0.0f},  {12, 100, 0.1f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " mask " << int(c.mask) << " offset "
                                        << c.offset << " softness " << c.softness);
        bindAndClear(mTarget.get(), 0, 0, 0, 0);
        auto mask = rgbaTexture(1, 1, {c.mask, 0, 0, 255});
        PARAM_T param;
        // If the shader read the 0.9, the last case would reach alpha 255; with the vertex's own
        // offset of 0.1 it gives about 120.
        param[4] = c.kind == 12 ? 0.9f : c.offset;  // kind 12 must ignore p4
        param[5] = c.softness;
        param[6] = 0.0f;
        // Only sets up the shader and the textures; the vertices follow below. The missing base
        // texture falls back to the white built-in one, so the colour stays white and the mask
        // shows in alpha alone.
        graphics().drawScreenTexture(0, nullptr, mask.get(), nullptr, c.kind);
        graphics().setShaderParams(c.kind, true, param);
        const int32_t layout = c.kind == 10 ? 1 : c.kind == 11 ? 2 : 6;
        const Zarnik::CInputLayoutData& formats = *graphics().getLayout(layout);
        // The three kinds use different vertex layouts, so vertices are addressed by the layout's
        // stride instead of through a struct.
        const uint32_t stride = formats.getStride(0, 0);
        auto* bytes = static_cast<uint8_t*>(Zarnik::allocVertices(formats, 0, 4));
        const float corners[4][2] = {{0, 0}, {0, 64}, {64, 0}, {64, 64}};
        for (int i = 0; i < 4; ++i) {
            uint8_t* v = bytes + i * stride;
            std::memset(v, 0, stride);
            const float position[3] = {corners[i][0], corners[i][1], 0};
            std::memcpy(v, position, 12);
            const uint8_t white[4] = {255, 255, 255, 255};
            std::memcpy(v + 12, white, 4);
            // The same centre point at all four corners, so one mask value holds over the whole
            // quad.
            const float uv[2] = {0.5f, 0.5f};
            std::memcpy(v + 16, uv, 8);
            std::memcpy(v + 24, uv, 8);
            // Kind 12 reads its offset behind the two pairs of coordinates: 16 + 8 + 8 = byte 32.
            if (c.kind == 12) std::memcpy(v + 32, &c.offset, 4);
        }
        Zarnik::getTransientRing(0)->unmap();
        Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);

        const float m = static_cast<float>(c.mask) / 255.0f + c.offset;
        float expected;
        // Without softness it is a hard step that includes 0.5 itself. The branch also keeps the
        // ramp below from dividing by 0.
        if (c.softness <= 0.0f) {
            expected = m >= 0.5f ? 1.0f : 0.0f;
        } else {
            // The ramp runs from 0.5 - softness to 0.5 + softness and is smoothed by t * t * (3 -
            // 2t). For mask 128 and softness 0.25, t = (0.502 - 0.25) / 0.5 = 0.504, which gives
            // alpha 129.
            const float t = std::clamp((m - (0.5f - c.softness)) / (2.0f * c.softness), 0.0f, 1.0f);
            expected = t * t * (3.0f - 2.0f * t);
        }
        const Rgba got = pixel(*mTarget, 32, 32);
        EXPECT_NEAR(got[3], expected * 255.0f, 2.0f) << got;
        EXPECT_NEAR(got[0], 255, 2) << got;
    }
}

TEST_F(sGraphicsGpu, BuiltinTexturesAndOverrides) {
    struct Case {
        uint32_t index;
        Rgba color;
    };
    const Case cases[] = {{0, {255, 255, 255, 255}}, {1, {0, 0, 0, 255}},       {2, {0, 0, 0, 0}},
                          {3, {128, 128, 0, 255}},   {6, {255, 255, 255, 255}}, {7, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        // A grey that equals none of the expected colours, so a blit that draws nothing is
        // noticed.
        bindAndClear(mTarget.get(), 0.3f, 0.3f, 0.3f, 0.3f);
        Zarnik::blit(mTarget.get(), 64, 64, *graphics().getTexture(c.index), 4);
        EXPECT_TRUE(near(pixel(*mTarget, 10, 10), c.color)) << c.index << " " << pixel(*mTarget, 10, 10);
    }
    // The Bayer matrix, unscaled, point sampled.
    auto bayer = Zarnik::createRenderTarget(8, 8, 0, 0, 1, 1);
    // One texel per pixel, so each pixel is one matrix entry and the tolerance can be 0.
    Zarnik::blit(bayer.get(), 8, 8, *graphics().getTexture(8), 4);
    const int row0[8] = {0, 32, 8, 40, 2, 34, 10, 42};
    for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(near(pixel(*bayer, x, 0), Rgba{row0[x], row0[x], row0[x], 255}, 0)) << x;

    auto* cube = dynamic_cast<const Zarnik::CFileTexture*>(graphics().getTexture(5));
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->getFileTextureData()->isCube());
    EXPECT_EQ(cube->getFileTextureData()->getMipLevels(), 5u);
    EXPECT_NE(cube->getFileTextureData()->getTexture(), 0u);

    // Override 5 replaces the built-in one for every user; drawScreenTexture's fallbacks
    // follow overrides 0 and 1.
    auto red = rgbaTexture(1, 1, {255, 0, 0, 255});
    graphics().setTextureOverride(5, red.get());
    EXPECT_EQ(graphics().getTexture(5), red.get());
    graphics().setTextureOverride(5, nullptr);
    EXPECT_EQ(graphics().getTexture(5), graphics().getBuiltinTexture(5).get());
    // With override 0 set, the missing base texture below has to come out red instead of white.
    graphics().setTextureOverride(0, red.get());
    bindAndClear(mTarget.get(), 0, 0, 0, 0);
    graphics().drawScreenTexture(0, nullptr, nullptr, nullptr, 5);
    auto* v = static_cast<TexVertex*>(Zarnik::allocVertices(12, 3));
    // One triangle twice the size of clip space covers the whole target. Its coordinates run to 2,
    // so the visible part still spans 0 to 1.
    v[0] = {-1, 1, 0, {255, 255, 255, 255}, 0, 0};
    v[1] = {3, 1, 0, {255, 255, 255, 255}, 2, 0};
    v[2] = {-1, -3, 0, {255, 255, 255, 255}, 0, 2};
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    EXPECT_TRUE(near(pixel(*mTarget, 40, 40), Rgba{255, 0, 0, 255})) << pixel(*mTarget, 40, 40);
    // Taken back before red goes out of scope, as the managers outlive this test body.
    graphics().setTextureOverride(0, nullptr);
}

TEST_F(sGraphicsGpu, FullScreenColourCoversTheTarget) {
    graphics().setShaderParams(0, false, PARAM_T{});
    graphics().drawFullScreenColor(0xFF336699u, nullptr, 0);
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}, {32, 32}}) {
        EXPECT_TRUE(near(pixel(*mTarget, x, y), Rgba{0x33, 0x66, 0x99, 255})) << x << "," << y;
    }
}

TEST_F(sGraphicsGpu, ScopedTransientVerticesDrawOnceTheScopeEnds) {
    graphics().applyShader(4, 0);
    {
        Vx::cScopedMapTempVB<12> room(3);
        auto* v = room.as<TexVertex>();
        v[0] = {-1, 1, 0, {10, 200, 30, 255}, 0, 0};
        v[1] = {3, 1, 0, {10, 200, 30, 255}, 0, 0};
        v[2] = {-1, -3, 0, {10, 200, 30, 255}, 0, 0};
    }
    // Has to stand after the block, since the end of the scope is what unmaps the vertices.
    Zarnik::draw(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    EXPECT_TRUE(near(pixel(*mTarget, 40, 20), Rgba{10, 200, 30, 255})) << pixel(*mTarget, 40, 20);
}

TEST_F(sGraphicsGpu, LineIndicesComeFromTheRingAndDrawSpokes) {
    EXPECT_EQ(graphics().buildLineStripIndices(1), 0u);
    // Two indices per segment: one point has no segment, three points have two. The fan below
    // needs two for each of its four spokes.
    EXPECT_EQ(graphics().buildLineStripIndices(3), 4u);
    EXPECT_NE(Zarnik::getCurrentState().indexBuffer.buffer, 0u);
    EXPECT_EQ(graphics().drawLineFan(4), 8u);
    EXPECT_NE(graphics().getQuadIndexBuffer()->getBuffer(), 0u);
    EXPECT_EQ(graphics().getQuadIndexBuffer()->getByteSize(), 196596u);
}

TEST_F(sGraphicsGpu, ScreenMatrixFollowsTheRenderSize) {
    const Vx::Matrix m = Vx::sCamera::get()->getCurrentMatrix(true);
    // Pixel (64, 64) is the bottom right corner of clip space.
    EXPECT_FLOAT_EQ(64.0f * m.r0.x + m.r3.x, 1.0f);
    EXPECT_FLOAT_EQ(64.0f * m.r1.y + m.r3.y, -1.0f);
    graphics().mScreen.mRenderWidth = 128;
    // The new width is picked up by asking again, without any other update.
    const Vx::Matrix wide = Vx::sCamera::get()->getCurrentMatrix(true);
    EXPECT_FLOAT_EQ(128.0f * wide.r0.x + wide.r3.x, 1.0f);
    const Vx::Matrix none = Vx::sCamera::get()->getCurrentMatrix(false);
    EXPECT_EQ(none.r0.x, 1.0f);
    EXPECT_EQ(none.r3.x, 0.0f);
}

class sRenderer2dGpu : public sGraphicsGpu {
protected:
    void SetUp() override {
        sGraphicsGpu::SetUp();
        mConfig = std::make_unique<Vx::sConfig>();
        mTextures = std::make_unique<Vx::sTexture>();
        mRenderer = std::make_unique<Vx::sRenderer>();
    }
    void TearDown() override {
        // These managers go before the base fixture destroys the graphics managers.
        mRenderer.reset();
        mTextures.reset();
        mConfig.reset();
        sGraphicsGpu::TearDown();
    }
    std::unique_ptr<Vx::sConfig> mConfig;
    std::unique_ptr<Vx::sTexture> mTextures;
    std::unique_ptr<Vx::sRenderer> mRenderer;
};

TEST_F(sRenderer2dGpu, DrawTargetRegionCopiesARegion) {
    // Source: left half red, right half green.
    auto source = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
    bindAndClear(source.get(), 1, 0, 0, 1);
    graphics().applyShader(0, 0);
    graphics().setShaderParams(0, true, PARAM_T{});
    auto* v = static_cast<TexVertex*>(Zarnik::allocVertices(12, 4));
    v[0] = {32, 0, 0, {0, 255, 0, 255}, 0, 0};
    v[1] = {32, 64, 0, {0, 255, 0, 255}, 0, 0};
    v[2] = {64, 0, 0, {0, 255, 0, 255}, 0, 0};
    v[3] = {64, 64, 0, {0, 255, 0, 255}, 0, 0};
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
    ASSERT_TRUE(near(pixel(*source, 8, 8), Rgba{255, 0, 0, 255}));
    ASSERT_TRUE(near(pixel(*source, 56, 8), Rgba{0, 255, 0, 255}));
    auto destination = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
    bindAndClear(destination.get(), 0, 0, 0, 1);

    Zarnik::setRenderTarget(source.get(), nullptr);
    // The first range is the destination in pixels, the second the source in 0-1 coordinates: the
    // green right half lands on the left. With true as the last argument the previous target is
    // bound again afterwards; false leaves the destination bound.
    mRenderer->drawTargetRegion(destination.get(), Vx::cRangeValue<Vx::Vec2>({0, 0}, {32, 64}),
                                Vx::cRangeValue<Vx::Vec2>({0.5f, 0}, {1, 1}), true);
    EXPECT_EQ(Zarnik::getCurrentState().colorTarget, source.get());
    EXPECT_TRUE(near(pixel(*destination, 8, 32), Rgba{0, 255, 0, 255})) << pixel(*destination, 8, 32);
    EXPECT_TRUE(near(pixel(*destination, 48, 32), Rgba{0, 0, 0, 255})) << pixel(*destination, 48, 32);

    mRenderer->drawTargetRegion(destination.get(), Vx::cRangeValue<Vx::Vec2>({32, 0}, {64, 64}),
                                Vx::cRangeValue<Vx::Vec2>({0, 0}, {0.5f, 1}), false);
    EXPECT_EQ(Zarnik::getCurrentState().colorTarget, destination.get());
    EXPECT_TRUE(near(pixel(*destination, 48, 32), Rgba{255, 0, 0, 255})) << pixel(*destination, 48, 32);
}

TEST_F(sRenderer2dGpu, DepthIsATextureViewButNoRegisteredTexture) {
    EXPECT_EQ(mTextures->findTexture(3), nullptr);
    EXPECT_NE(mTextures->getTextureView(3), nullptr);
    EXPECT_EQ(mTextures->getTextureView(3), mRenderer->getCapturedDepth().get());
}

// The scene through an RGBA8 copy (the scene target holds half floats).
Rgba sceneThrough(const Zarnik::CViewBase& scene, int x, int y) {
    auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
    Zarnik::blit(rgba8.get(), 64, 64, scene, 4);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(rgba8->readPixels(bytes));
    // Four bytes per pixel, row by row: (48, 32) starts at (32 * 64 + 48) * 4 = 8384.
    const size_t at = (static_cast<size_t>(y) * 64 + x) * 4;
    return Rgba{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

// Clears whatever target is bound when the renderer calls it, so the blue shows where the draw was
// sent.
void fillBoundBlue(void*) {
    const float blue[4] = {0, 0, 1, 1};
    Zarnik::clearRenderTarget(blue);
}

TEST_F(sRenderer2dGpu, OwnCameraTargetsAreCompositedWithTheirFadeColour) {
    Vx::tCamera scene(0);
    Vx::tCamera own(5);
    Vx::cViewport viewport = own.getViewport();
    viewport.mX = 32;
    viewport.mWidth = 32;
    own.setViewport(viewport);
    auto target = Zarnik::createRenderTarget(32, 64, 0, 7, 1, 1);
    target->setDepthTarget(Zarnik::createDepthTarget(32, 64));
    own.setTarget(target);
    ASSERT_NE(own.getCompositeQuad(), nullptr);

    struct Case {
        uint32_t fade;
        Rgba right;
    };
    // The fade colour multiplies the camera's image: 255 * 0x80 / 0xFF = 128 for blue. With alpha
    // 0 the camera is not composited, and the clear colour 63 shows.
    const Case cases[] = {
        {0xFFFFFFFFu, {0, 0, 255, 255}},
        {0xFF808080u, {0, 0, 128, 255}},
        {0x00FFFFFFu, {63, 63, 63, 255}},  // left out
    };
    for (const Case& c : cases) {
        own.setFadeColor(c.fade);
        mRenderer->addDraw(2, 0, own.getCameraMask(), &fillBoundBlue, nullptr);
        mRenderer->render();
        // The scene camera draws nothing: its half keeps the clear colour.
        EXPECT_TRUE(near(sceneThrough(*mRenderer->getSceneTarget(), 16, 32), Rgba{63, 63, 63, 255}))
            << std::hex << c.fade << " " << sceneThrough(*mRenderer->getSceneTarget(), 16, 32);
        EXPECT_TRUE(near(sceneThrough(*mRenderer->getSceneTarget(), 48, 32), c.right, 3))
            << std::hex << c.fade << " " << sceneThrough(*mRenderer->getSceneTarget(), 48, 32);
    }
}

}  // namespace
