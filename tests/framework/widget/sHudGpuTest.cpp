#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "HudGpuFixture.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "graphics/sCamera.h"
#include "graphics/sGraphics.h"
#include "graphics/sPrim.h"
#include "graphics/sPrint.h"
#include "system/sLogger.h"
#include "texture/TexturePack.h"
#include "widget/HudMaskShaders.h"
#include "widget/sHud.h"
#include "widget/tHudWindow.h"

namespace {

using Vx::tHudWindow;
using Vx::hudMaskShaders::VERTEX_T;
using yoha::test::near;
using yoha::test::Rgba;

constexpr Rgba kCleared{0, 0, 0, 255};
constexpr float kCorner = 16.0f;           // corner squares of a 64-pixel window
constexpr float kRatio = kCorner / 64.0f;  // rx = ry

// A point-sampled, clamped texture of the colour with the alphas given row by row from the
// top.
std::shared_ptr<Zarnik::CFileTexture> alphaTexture(uint32_t width, uint32_t height, uint8_t r, uint8_t g,
                                                   uint8_t b, const std::vector<uint8_t>& alphas) {
    tools::TEXTURE_DESC_T desc;
    desc.width = width;
    desc.height = height;
    std::vector<uint8_t> texels;
    for (uint8_t a : alphas) texels.insert(texels.end(), {r, g, b, a});
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
    return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), 0, 1, 1,
                                                  1);
}

// The window's spread of a range over its four frame lines (outer, inner, inner, outer), and
// the line each of the sixteen frame vertices sits on across and down.
float spread(float lo, float hi, float ratio, int line) {
    const float at[4] = {lo, lo + ratio * (hi - lo), lo + (1.0f - ratio) * (hi - lo), hi};
    return at[line];
}
constexpr int kColumn[16] = {0, 1, 1, 0, 2, 3, 3, 2, 2, 3, 3, 2, 0, 1, 1, 0};
constexpr int kRow[16] = {0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 3, 3, 2, 2, 3, 3};

// The manager with the 2D set and cameras over a 64 x 64 render, drawing into a target
// cleared to opaque black, with a blue background texture.
class HudGpu : public yoha::test::HudGpuFixture {
protected:
    void SetUp() override {
        HudGpuFixture::SetUp();
        mTarget = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float black[4] = {0, 0, 0, 1};
        Zarnik::clearRenderTarget(black);
        mBackground = alphaTexture(2, 2, 0, 0, 255, {255, 255, 255, 255});
    }
    void TearDown() override {
        mBackground.reset();
        mTarget.reset();
        HudGpuFixture::TearDown();
    }

    // Draws one frame part of a window covering the target (corner squares of 16 pixels)
    // through the manager's mask shader of that kind, with blend mode 0 so the cut alpha is
    // written as it is. The side strips repeat their mask `tiles` times.
    void drawFramePart(uint32_t kind, const Zarnik::CViewBase& mask, float tiles) {
        VERTEX_T vertices[tHudWindow::kFrameVertexCount];
        for (int i = 0; i < 16; ++i) {
            VERTEX_T& v = vertices[i];
            v.mPos[0] = spread(0.0f, 64.0f, kRatio, kColumn[i]);
            v.mPos[1] = spread(0.0f, 64.0f, kRatio, kRow[i]);
            v.mPos[2] = 0.0f;
            std::memset(v.mColor, 255, sizeof(v.mColor));
            v.mUv0[0] = spread(0.0f, 1.0f, kRatio, kColumn[i]);
            v.mUv0[1] = spread(0.0f, 1.0f, kRatio, kRow[i]);
            v.mUv1[0] = v.mUv0[0];
            v.mUv1[1] = v.mUv0[1];
        }
        if (kind == Vx::hudMaskShaders::KIND_SIDE_U) {
            for (int i : {1, 2, 13, 14}) vertices[i].mUv1[0] = 0.0f;
            for (int i : {4, 7, 8, 11}) vertices[i].mUv1[0] = tiles;
        } else if (kind == Vx::hudMaskShaders::KIND_SIDE_V) {
            for (int i : {3, 2, 7, 6}) vertices[i].mUv1[1] = 0.0f;
            for (int i : {12, 13, 8, 9}) vertices[i].mUv1[1] = tiles;
        }

        ASSERT_NE(mHud->getMaskShader(kind), nullptr);
        mHud->getMaskShader(kind)->apply(0, 15);
        Zarnik::setCurrentStencilState(nullptr);
        Zarnik::setCurrentRasterizerState(nullptr);
        Zarnik::setDepthStencilState(0);
        Zarnik::setRasterizerState(0);
        mHud->setMaskParameters(Vx::sCamera::get()->getCurrentMatrix(true), kRatio, kRatio);
        mBackground->bindPs(0);
        mask.bindPs(1);
        void* room = Zarnik::allocVertices(Vx::hudMaskShaders::formats(), 0, 16);
        std::memcpy(room, vertices, sizeof(vertices));
        Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
        const auto* indices = tHudWindow::getIndexBuffer(kind);
        ASSERT_NE(indices, nullptr);
        Zarnik::bindIndexBuffer(indices, 0);
        Zarnik::drawIndexed(static_cast<uint32_t>(tHudWindow::getIndices(kind).size()),
                            Zarnik::TOPOLOGY_TRIANGLE_LIST);
    }

    struct EXPECTED_T {
        int x, y;
        int alpha;  // of the blue background; -1: left as cleared
        const char* what;
    };
    void expectPixels(const std::vector<EXPECTED_T>& cases) {
        for (const EXPECTED_T& c : cases) {
            const Rgba expected = c.alpha < 0 ? kCleared : Rgba{0, 0, 255, c.alpha};
            const Rgba got = pixel(*mTarget, c.x, c.y);
            EXPECT_TRUE(near(got, expected)) << c.what << " at (" << c.x << ", " << c.y << "): " << got;
        }
    }

    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
    std::shared_ptr<Zarnik::CFileTexture> mBackground;
};

TEST_F(HudGpu, CornerMaskCutsTheBackgroundToEachCornersQuadrant) {
    // The mask atlas, 2 x 2 texels a corner: the outer texels of the top-left corner are half
    // alpha, top-right a quarter, bottom-left an eighth, bottom-right three quarters; the
    // inner texel of every corner (towards the window's middle) is 250. Each corner square
    // spans its whole quadrant, so its inner half reads the inner texel.
    const auto mask = alphaTexture(4, 4, 255, 255, 255,
                                   {128, 128, 64, 64,   //
                                    128, 250, 250, 64,  //
                                    32, 250, 250, 192,  //
                                    32, 32, 192, 192});
    drawFramePart(Vx::hudMaskShaders::KIND_CORNERS, *mask, 0.0f);
    expectPixels({
        {4, 4, 128, "top-left corner: a half-alpha cut"},
        {0, 0, 128, "top-left corner at the window's edge"},
        {12, 12, 250, "top-left corner, inner half"},
        {60, 4, 64, "top-right corner"},
        {52, 12, 250, "top-right corner, inner half"},
        {60, 60, 192, "bottom-right corner"},
        {52, 52, 250, "bottom-right corner, inner half"},
        {4, 60, 32, "bottom-left corner"},
        {12, 52, 250, "bottom-left corner, inner half"},
        {32, 8, -1, "the top strip is not a corner"},
        {8, 32, -1, "the left strip is not a corner"},
        {32, 32, -1, "the inner rectangle"},
    });
}

TEST_F(HudGpu, SideMasksRepeatAlongTheirStrips) {
    // Side U's mask: 2 texels along the strip; down, the top edge's outer and inner row, then
    // the bottom edge's inner and outer row. Repeated twice over the 32-pixel strips, each
    // texel covers 8 pixels along them; the sampler clamps, so the repeat is the shader's.
    const std::vector<uint8_t> sideU = {40,  200,  //
                                        90,  140,  //
                                        100, 160,  //
                                        20,  230};
    const std::vector<EXPECTED_T> alongU = {
        {20, 4, 40, "top strip, first tile, outer row"},
        {28, 4, 200, "top strip, first tile, second texel"},
        {36, 4, 40, "top strip, second tile"},
        {44, 12, 140, "top strip, second tile, inner row"},
        {20, 52, 100, "bottom strip, inner row"},
        {44, 60, 230, "bottom strip, outer row"},
        {8, 8, -1, "corners are not drawn"},
        {56, 56, -1, "corners are not drawn"},
        {8, 32, -1, "the other strips are not drawn"},
        {32, 32, -1, "the inner rectangle"},
    };
    // Side V is side U turned over its diagonal: the mask transposed, the pixels swapped.
    std::vector<uint8_t> sideV(8);
    std::vector<EXPECTED_T> alongV;
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) sideV[row * 4 + column] = sideU[column * 2 + row];
    }
    for (const EXPECTED_T& c : alongU) alongV.push_back({c.y, c.x, c.alpha, c.what});

    struct {
        uint32_t kind;
        std::shared_ptr<Zarnik::CFileTexture> mask;
        const std::vector<EXPECTED_T>& expected;
    } sides[] = {
        {Vx::hudMaskShaders::KIND_SIDE_U, alphaTexture(2, 4, 255, 255, 255, sideU), alongU},
        {Vx::hudMaskShaders::KIND_SIDE_V, alphaTexture(4, 2, 255, 255, 255, sideV), alongV},
    };
    for (const auto& side : sides) {
        SCOPED_TRACE(side.kind == Vx::hudMaskShaders::KIND_SIDE_U ? "side U" : "side V");
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float black[4] = {0, 0, 0, 1};
        Zarnik::clearRenderTarget(black);
        drawFramePart(side.kind, *side.mask, 2.0f);
        expectPixels(side.expected);
    }
}

TEST_F(HudGpu, IndexBuffersGoWithTheManager) {
    for (uint32_t buffer = 0; buffer < tHudWindow::INDEX_BUFFER_COUNT; ++buffer) {
        const Zarnik::CImmutableBuffer* made = tHudWindow::getIndexBuffer(buffer);
        ASSERT_NE(made, nullptr) << buffer;
        EXPECT_NE(made->getBuffer(), 0u) << "made on the device at once";
        EXPECT_EQ(made->getByteSize(), tHudWindow::getIndices(buffer).size_bytes());
    }
    EXPECT_EQ(mHud->getMaskBuffer()->getByteSize(), 80u);
    mHud.reset();
    for (uint32_t buffer = 0; buffer < tHudWindow::INDEX_BUFFER_COUNT; ++buffer) {
        EXPECT_EQ(tHudWindow::getIndexBuffer(buffer), nullptr) << buffer;
    }
}

}  // namespace
