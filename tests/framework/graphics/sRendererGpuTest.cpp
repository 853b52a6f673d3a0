/*
 * Renders real frames on a graphics device and checks the pixels that come out. A test sets the
 * renderer up or queues draw callbacks, runs a frame, and then reads a texel of the scene, a
 * captured texture or the back buffer. The callbacks draw plain rectangles at a known depth and
 * colour, so each expected value follows from which draw had happened by the time of the capture
 * or copy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RendererGpuFixture.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sRenderer.h"
#include "graphics/sTexture.h"
#include "graphics/tCamera.h"
#include "system/sConfig.h"
#include "system/sLogger.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// This is copied raw into the vertex ring, so the order and sizes of the fields must fit what the
// built-in shader reads: three floats, then four colour bytes.
struct ColorVertex {
    float x, y, z;
    uint8_t r, g, b, a;
};

// A full-screen rectangle at depth z in one colour, writing depth.
void drawDepthRect(float z, uint8_t r, uint8_t g, uint8_t b) {
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    auto* rows = static_cast<float*>(buffer->mapVsPs(0));
    // An identity matrix followed by a vector of ones, so the vertex positions below are already
    // clip space coordinates.
    const float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(rows, constants, sizeof(constants));
    buffer->unmap();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(3);
    Zarnik::setRasterizerState(0);
    auto* v = static_cast<ColorVertex*>(Zarnik::allocVertices(4, 4));
    // Strip order: top left, top right, bottom left, bottom right. The two triangles share the
    // diagonal and cover the whole target.
    v[0] = {-1, 1, z, r, g, b, 255};
    v[1] = {1, 1, z, r, g, b, 255};
    v[2] = {-1, -1, z, r, g, b, 255};
    v[3] = {1, -1, z, r, g, b, 255};
    // The vertices must be unmapped before the draw that reads them.
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

// A 64x64 texture's pixel.
Rgba readThrough(const Zarnik::CViewBase& source, int x, int y) {
    return yoha::test::readThrough(source, 64, 64, x, y);
}

class sRendererGpu : public yoha::test::RendererGpuFixture {
protected:
    void clearBackBuffer() {
        Zarnik::CRenderTarget* back = Zarnik::getBackBuffer().get();
        // The clear acts on whatever target is bound, so the back buffer has to be bound first.
        Zarnik::setRenderTarget(back, back->getDepthTarget().get());
        const float black[4] = {0, 0, 0, 1};
        Zarnik::clearRenderTarget(black);
    }
};

TEST_F(sRendererGpu, ClearsTheSceneToTheClearColourUnlessKeptAndPresentsIt) {
    clearBackBuffer();
    mRenderer->render();
    EXPECT_TRUE(near(readThrough(*mRenderer->getSceneTarget(), 5, 5), Rgba{63, 63, 63, 255}));
    EXPECT_TRUE(near(backBufferPixel(32, 32), Rgba{63, 63, 63, 255})) << backBufferPixel(32, 32);

    struct Case {
        uint32_t color;
        uint8_t keep;
        Rgba seen;
    };
    // The order of the cases matters: each starts from the scene the one before left. The first
    // two still see the grey of the opening frame, which they could not after the red clear of the
    // third.
    const Case cases[] = {
        {0xFFFF0000u, 1, Rgba{63, 63, 63, 255}},  // kept
        {0x00FF0000u, 0, Rgba{63, 63, 63, 255}},  // alpha 0 keeps it too
        {0xFFFF0000u, 0, Rgba{255, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        mRenderer->mClearColor = c.color;
        mRenderer->mbKeepColor = c.keep;
        mRenderer->render();
        EXPECT_TRUE(near(readThrough(*mRenderer->getSceneTarget(), 5, 5), c.seen))
            << std::hex << c.color << " " << readThrough(*mRenderer->getSceneTarget(), 5, 5);
    }
}

TEST_F(sRendererGpu, LetterboxLeavesBlackColumnsBesideA4To3Picture) {
    mConfig->mWindowMode = 1;
    // Taller than the square back buffer (aspect 4:3 the other way): sx = 0.75.
    mGraphics->mScreen.mRenderWidth = 48;
    // The aspect is 64 / 48 = 1.333 against 1 for the back buffer, so the picture is 64 x 0.75 =
    // 48 columns wide, from 8 to 55. Columns 2 and 61 lie outside it.
    mGraphics->mScreen.mRenderHeight = 64;
    mRenderer->mClearColor = 0xFFFFFFFFu;
    clearBackBuffer();
    mRenderer->render();
    EXPECT_EQ(mRenderer->getSceneTarget()->getData()->getWidth(), 48);
    EXPECT_TRUE(near(backBufferPixel(2, 32), Rgba{0, 0, 0, 255})) << backBufferPixel(2, 32);
    EXPECT_TRUE(near(backBufferPixel(61, 32), Rgba{0, 0, 0, 255})) << backBufferPixel(61, 32);
    EXPECT_TRUE(near(backBufferPixel(32, 2), Rgba{255, 255, 255, 255})) << backBufferPixel(32, 2);
    EXPECT_TRUE(near(backBufferPixel(32, 61), Rgba{255, 255, 255, 255})) << backBufferPixel(32, 61);
}

struct Probe {
    uint8_t id;
    float depth;
};

void drawProbe(void* object) {
    const auto* probe = static_cast<Probe*>(object);
    // The draws are queued with a full mask and so run for every camera; this test leaves each
    // rectangle to the one camera its probe names.
    if (Vx::sCamera::get()->getActiveCamera()->getId() == probe->id) drawDepthRect(probe->depth, 0, 0, 255);
}

TEST_F(sRendererGpu, DepthIsCapturedAfterLayer2ForTheFirstCameraOnly) {
    // Camera 1 goes first by id although it is created second. Its depth 0.5 reads as about 128,
    // whereas a capture after camera 5 would give about 64.
    Vx::tCamera second(5), first(1);
    Probe firstProbe{1, 0.5f}, secondProbe{5, 0.25f};
    mRenderer->addDraw(2, 1, 0xFFFFFFFFu, &drawProbe, &firstProbe);
    mRenderer->addDraw(2, 2, 0xFFFFFFFFu, &drawProbe, &secondProbe);
    mRenderer->render();
    const Zarnik::CViewBase* depth = mTexture->getTextureView(3);
    ASSERT_NE(depth, nullptr);
    const Rgba seen = readThrough(*depth, 10, 10);
    // Red holds the depth (one channel read as opaque); the second camera's 0.25 came later.
    EXPECT_TRUE(near(seen, Rgba{128, 0, 0, 255}, 3)) << seen;
}

struct CopyProbe {
    Rgba first, second;
};

void copyTwice(void* object) {
    auto* probe = static_cast<CopyProbe*>(object);
    drawDepthRect(0.5f, 255, 0, 0);
    // The lookup makes the copy, so it has to come between the two draws to catch the red one.
    probe->first = readThrough(*Vx::sTexture::get()->getTextureView(2), 8, 8);
    // Depth 0.4 puts the green rectangle in front of the red one at 0.5.
    drawDepthRect(0.4f, 0, 255, 0);
    probe->second = readThrough(*Vx::sTexture::get()->getTextureView(2), 8, 8);
}

TEST_F(sRendererGpu, EveryScreenCopyLookupCopiesWhatIsDrawnSoFar) {
    Vx::tCamera camera(0);
    CopyProbe probe{};
    mRenderer->addDraw(3, 1, 1, &copyTwice, &probe);
    mRenderer->render();
    EXPECT_TRUE(near(probe.first, Rgba{255, 0, 0, 255})) << probe.first;
    EXPECT_TRUE(near(probe.second, Rgba{0, 255, 0, 255})) << probe.second;
}

}  // namespace
