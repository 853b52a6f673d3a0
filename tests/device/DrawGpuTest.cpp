/*
 * Draws small scenes through the device layer and compares pixels read back with values worked out
 * on the CPU. A typical test clears the target, uploads the shader constants, applies a built-in
 * shader with a blend mode and write mask, picks a depth entry, fills the transient rings and
 * draws. The device's current state is shared by these steps, so their order matters: rings are
 * unmapped before the draw that reads them, and a texture leaves the output before it is sampled.
 * Further tests cover blits, viewports, pixel variants, shader errors and sRGB storage.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GpuFixture.h"
#include "device/BlendModes.h"
#include "device/Buffer.h"
#include "device/CGraphicsException.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// One vertex of format 4 as it lies in the vertex ring: 12 bytes of position and 4 of colour.
// Padding or reordering would make the GPU read the wrong bytes, which the size check below partly
// guards.
struct ColorVertex {
    float x, y, z;
    uint8_t r, g, b, a;
};
static_assert(sizeof(ColorVertex) == 16);

// Constant buffer 0 of the colour shaders: identity matrix, then the colour multiplier.
void setShaderConstants(const float multiplier[4] = nullptr) {
    static const float kWhite[4] = {1, 1, 1, 1};
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    auto* rows = static_cast<float*>(buffer->mapVsPs(0));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(rows, identity, sizeof(identity));
    // The multiplier follows the 16 matrix floats, as row 4, and is 16 bytes long. White leaves
    // the vertex colour unchanged.
    std::memcpy(rows + 16, multiplier ? multiplier : kWhite, 16);
    // The data reaches the GPU at unmap, so this must come before the draw.
    buffer->unmap();
}

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A rectangle in clip space (top > bottom) at depth z, drawn as a strip in format 4.
void drawRect(float left, float top, float right, float bottom, float z, const float color[4]) {
    auto* v = static_cast<ColorVertex*>(Zarnik::allocVertices(4, 4));
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without
    // the rectangle.
    ASSERT_NE(v, nullptr);
    const uint8_t r = toByte(color[0]), g = toByte(color[1]), b = toByte(color[2]), a = toByte(color[3]);
    // Clockwise on screen: top-left, top-right, bottom-left, bottom-right.
    v[0] = {left, top, z, r, g, b, a};
    v[1] = {right, top, z, r, g, b, a};
    v[2] = {left, bottom, z, r, g, b, a};
    v[3] = {right, bottom, z, r, g, b, a};
    // Ring 0 holds the vertices. Unmapping ends the writes, and only then may the draw read them.
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
}

void drawFull(float z, const float color[4]) {
    drawRect(-1, 1, 1, -1, z, color);
}

// Expected pixels take the same rounding as the vertex colours, so both sides agree on values such
// as 0.5.
Rgba rgbaOf(const float c[4]) {
    return Rgba{toByte(c[0]), toByte(c[1]), toByte(c[2]), toByte(c[3])};
}

class DrawGpu : public yoha::test::GpuFixture {};

TEST_F(DrawGpu, ClearFillsTheWholeBackBufferWithTheColour) {
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    Zarnik::setScissorRect(0, 0, 8, 8);  // a clear is never clipped
    Zarnik::clearRenderTarget(color);
    EXPECT_TRUE(near(backBufferPixel(0, 0), rgbaOf(color))) << backBufferPixel(0, 0);
    EXPECT_TRUE(near(backBufferPixel(63, 63), rgbaOf(color))) << backBufferPixel(63, 63);
    const float black[4] = {0, 0, 0, 0};
    Zarnik::clearRenderTarget(black);
    // Zero is exact in bytes, so this comparison needs no tolerance.
    EXPECT_EQ(backBufferPixel(31, 17), (Rgba{0, 0, 0, 0}));
}

TEST_F(DrawGpu, TopOfClipSpaceIsTheFirstRowAndClockwiseIsFront) {
    const float black[4] = {0, 0, 0, 1};
    const float red[4] = {1, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    setShaderConstants();
    // The first argument is the blend mode, which also selects the pixel variant; the second is
    // the channel write mask, with 15 for all four channels.
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    // Default rasterizer entry 2 culls back faces: the clockwise rectangle stays.
    drawRect(-1, 1, 1, 0, 0.5f, red);
    // The rectangle spans y from 1 down to 0, the upper half. Row 5 lies inside it and row 60
    // below it; an upside-down image would swap the two results.
    EXPECT_TRUE(near(backBufferPixel(10, 5), rgbaOf(red))) << backBufferPixel(10, 5);
    EXPECT_TRUE(near(backBufferPixel(10, 60), rgbaOf(black))) << backBufferPixel(10, 60);

    // Culling front faces removes it.
    Zarnik::clearRenderTarget(black);
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(1);
    drawRect(-1, 1, 1, 0, 0.5f, red);
    // This pixel was red in the first pass with the same rectangle, so black now means that it was
    // culled, not that it missed the pixel.
    EXPECT_TRUE(near(backBufferPixel(10, 5), rgbaOf(black))) << backBufferPixel(10, 5);
}

TEST_F(DrawGpu, ScissorRectangleCountsRowsFromTheTop) {
    const float black[4] = {0, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    Zarnik::clearRenderTarget(black);
    setShaderConstants();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    Zarnik::setScissorRect(0, 0, 64, 16);
    drawFull(0.5f, green);
    // The rectangle passes rows 0 to 15, so the full-size quad shows at row 3 while row 40 keeps
    // the clear colour.
    EXPECT_TRUE(near(backBufferPixel(30, 3), rgbaOf(green))) << backBufferPixel(30, 3);
    EXPECT_TRUE(near(backBufferPixel(30, 40), rgbaOf(black))) << backBufferPixel(30, 40);
}

// What a blend mode makes of a source colour over a destination: the pixel variant of the
// untextured shader, then the blend equation on 0-1 values.
std::array<float, 4> expectedBlend(const Zarnik::BLEND_MODE_T& mode, const float s[4], const float d[4]) {
    std::array<float, 4> src = {s[0], s[1], s[2], s[3]};
    const float a = s[3];
    // Only the three colour channels change with the variant. Alpha passes through, and the blend
    // factors below use it as it came in.
    for (int i = 0; i < 3; ++i) {
        switch (mode.psVariant) {
            case 2:
                src[i] = s[i] * a;
                break;
            case 3:
                // Fades the colour towards white as alpha falls: 0.4 at alpha 0.6 gives -0.6 * 0.6
                // + 1 = 0.64, and alpha 0 gives 1 whatever the colour.
                src[i] = (s[i] - 1) * a + 1;
                break;
            case 4:
                // Fades towards middle grey instead: 0.4 at alpha 0.6 gives -0.1 * 0.6 + 0.5 =
                // 0.44, and alpha 0 gives 0.5.
                src[i] = (s[i] - 0.5f) * a + 0.5f;
                break;
            case 5:
                src[i] = s[i] * a;
                break;
            default:
                break;
        }
    }
    // With blending off, the shader's output replaces the destination, so d plays no part.
    if (!mode.isEnabled()) return src;
    // Gives the weight for one channel, from the colour the variant has already changed. Colour
    // factors read the channel asked for, so for channel 3 they yield alpha; alpha factors are the
    // same for all channels.
    auto factor = [&](int32_t f, int channel) -> float {
        switch (f) {
            case Zarnik::BLEND_ZERO:
                return 0;
            case Zarnik::BLEND_ONE:
                return 1;
            case Zarnik::BLEND_SRC_COLOR:
                return src[channel];
            case Zarnik::BLEND_INV_SRC_COLOR:
                return 1 - src[channel];
            case Zarnik::BLEND_SRC_ALPHA:
                return src[3];
            case Zarnik::BLEND_INV_SRC_ALPHA:
                return 1 - src[3];
            case Zarnik::BLEND_DEST_COLOR:
                return d[channel];
            case Zarnik::BLEND_INV_DEST_COLOR:
                return 1 - d[channel];
            case Zarnik::BLEND_DEST_ALPHA:
                return d[3];
            case Zarnik::BLEND_INV_DEST_ALPHA:
                return 1 - d[3];
        }
        return 0;
    };
    // x and y are the weighted source and destination, sv and dv the unweighted ones. Minimum and
    // maximum use the latter because GL ignores the factors for those two operations.
    auto combine = [](int32_t op, float x, float y, float sv, float dv) {
        switch (op) {
            case Zarnik::BLEND_OP_SUBTRACT:
                return x - y;
            case Zarnik::BLEND_OP_REV_SUBTRACT:
                // Destination minus source, the reverse of the case above; swapping them would
                // change the sign and clamp to 0 where a colour is expected.
                return y - x;
            case Zarnik::BLEND_OP_MIN:
                return std::min(sv, dv);
            case Zarnik::BLEND_OP_MAX:
                return std::max(sv, dv);
            default:
                return x + y;
        }
    };
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c) {
        const bool alpha = c == 3;
        const int32_t fs = alpha ? mode.alphaSrc : mode.colorSrc;
        const int32_t fd = alpha ? mode.alphaDest : mode.colorDest;
        const int32_t op = alpha ? mode.alphaOp : mode.colorOp;
        // For example, source 0.8 weighted by its alpha 0.6 over destination 0.2 weighted by 1 -
        // 0.6 gives 0.48 + 0.08 = 0.56. The clamp matches a byte target, which cannot hold sums
        // above 1 or differences below 0.
        out[c] =
            std::clamp(combine(op, src[c] * factor(fs, c), d[c] * factor(fd, c), src[c], d[c]), 0.0f, 1.0f);
    }
    return out;
}

TEST_F(DrawGpu, EveryBlendModeCombinesAsItsTableSays) {
    const float source[4] = {0.8f, 0.4f, 0.2f, 0.6f};
    const float dest[4] = {0.2f, 0.6f, 0.9f, 0.4f};
    const Zarnik::CBlendModeTable& table = Zarnik::getBlendModeTable();
    // Stops here if the device was not set up with the default table, since the loop is meant to
    // cover all 14 modes.
    ASSERT_EQ(table.size(), 14);
    for (int32_t mode = 0; mode < table.size(); ++mode) {
        SCOPED_TRACE(mode);
        // Each mode needs the same destination again, because the previous pass has blended into
        // it.
        Zarnik::clearRenderTarget(dest);
        setShaderConstants();
        Zarnik::getBuiltinShader(0)->apply(mode, 15);
        Zarnik::setDepthStencilState(0);
        drawFull(0.5f, source);
        // The vertex colour and the destination are bytes, so compare with byte values.
        float s[4], d[4];
        for (int i = 0; i < 4; ++i) {
            s[i] = toByte(source[i]) / 255.0f;
            d[i] = toByte(dest[i]) / 255.0f;
        }
        const auto want = expectedBlend(table.get(mode), s, d);
        const float wantF[4] = {want[0], want[1], want[2], want[3]};
        EXPECT_TRUE(near(backBufferPixel(20, 20), rgbaOf(wantF), 3))
            << "got " << backBufferPixel(20, 20) << " want " << rgbaOf(wantF);
    }
}

TEST_F(DrawGpu, WriteMaskKeepsTheMaskedChannels) {
    const float dest[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    const float white[4] = {1, 1, 1, 1};
    Zarnik::clearRenderTarget(dest);
    setShaderConstants();
    Zarnik::getBuiltinShader(0)->apply(0, 0x1 | 0x4);  // red and blue only
    Zarnik::setDepthStencilState(0);
    drawFull(0.5f, white);
    // Green and alpha keep the cleared 0.2, which is 51 as a byte, while red and blue take the
    // white quad's 255.
    EXPECT_TRUE(near(backBufferPixel(5, 5), Rgba{255, 51, 255, 51})) << backBufferPixel(5, 5);
}

TEST_F(DrawGpu, DepthEntriesTestAndWriteAsTheirTableSays) {
    const float black[4] = {0, 0, 0, 1};
    const float red[4] = {1, 0, 0, 1};
    const float blue[4] = {0, 0, 1, 1};
    struct Case {
        int32_t entry;
        bool farVisible;   // far quad drawn after a near quad with this entry
        bool nearWritten;  // the near quad's depth was kept
    };
    // Near quad drawn with the entry at depth 0.3, then a far quad at 0.7 with entry 1
    // (test, no write) shows whether the near one wrote its depth.
    const Case cases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        Zarnik::clearRenderTarget(black);
        // Starting from the far end, 1.0, lets the first quad at 0.3 pass a less-or-equal test.
        Zarnik::clearDepthTarget(1.0f);
        setShaderConstants();
        Zarnik::getBuiltinShader(0)->apply(0, 15);
        Zarnik::setDepthStencilState(c.entry);
        drawFull(0.3f, red);
        Zarnik::setDepthStencilState(1);
        drawFull(0.7f, blue);
        // With entries 0 and 1 the stored depth stays 1.0, so the quad at 0.7 passes and shows
        // blue. Entries 2 and 3 store 0.3, so 0.7 fails and red remains.
        const Rgba want = c.farVisible ? rgbaOf(blue) : rgbaOf(red);
        EXPECT_TRUE(near(backBufferPixel(32, 32), want)) << backBufferPixel(32, 32);
    }
    // Entry 2 writes whatever its depth: a far quad then a near one with "always" leaves the
    // near depth, so a middle quad with less-or-equal fails.
    Zarnik::clearRenderTarget(black);
    Zarnik::clearDepthTarget(1.0f);
    // The constants are not uploaded again: the identity matrix and white multiplier from the last
    // loop pass still apply.
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(2);
    drawFull(0.9f, red);
    drawFull(0.2f, red);
    Zarnik::setDepthStencilState(3);
    drawFull(0.5f, blue);
    // The blue quad's 0.5 fails against the stored 0.2. Had the first quad's 0.9 remained, it
    // would pass and show blue.
    EXPECT_TRUE(near(backBufferPixel(32, 32), rgbaOf(red))) << backBufferPixel(32, 32);
}

TEST_F(DrawGpu, MissingAttributesReadZeroAndOpaqueWhite) {
    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    // Format 0 has positions only: the colour comes from the defaults (white) times row 4.
    const float tint[4] = {0.0f, 1.0f, 0.5f, 1.0f};
    setShaderConstants(tint);
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    auto* v = static_cast<float*>(Zarnik::allocVertices(0, 3));
    // One clockwise triangle that covers all of clip space: its long edge, from (3, 1) to (-1,
    // -3), just touches the corner (1, -1). Three floats per vertex are the whole of format 0.
    const float triangle[9] = {-1, 1, 0.5f, 3, 1, 0.5f, -1, -3, 0.5f};
    std::memcpy(v, triangle, sizeof(triangle));
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    // White times the tint leaves the tint itself: 0, 1, 0.5 and 1 become 0, 255, 128 and 255.
    EXPECT_TRUE(near(backBufferPixel(40, 40), Rgba{0, 255, 128, 255})) << backBufferPixel(40, 40);
}

TEST_F(DrawGpu, IndexedDrawUsesTheIndexRing) {
    const float black[4] = {0, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    Zarnik::clearRenderTarget(black);
    setShaderConstants();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    auto* v = static_cast<ColorVertex*>(Zarnik::allocVertices(4, 4));
    v[0] = {-1, 1, 0.5f, 0, 255, 0, 255};
    v[1] = {1, 1, 0.5f, 0, 255, 0, 255};
    v[2] = {-1, -1, 0.5f, 0, 255, 0, 255};
    v[3] = {1, -1, 0.5f, 0, 255, 0, 255};
    Zarnik::getTransientRing(0)->unmap();
    // Only the top-left triangle: 0, 1, 2.
    auto* indices = static_cast<uint16_t*>(Zarnik::allocIndices(3));
    indices[0] = 0;
    indices[1] = 1;
    indices[2] = 2;
    // Indices have a ring of their own, number 1, and it too must be unmapped before the draw.
    Zarnik::getTransientRing(1)->unmap();
    Zarnik::drawIndexed(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    EXPECT_TRUE(near(backBufferPixel(5, 5), rgbaOf(green))) << backBufferPixel(5, 5);
    // This pixel lies beyond the diagonal from top right to bottom left. It would be green if the
    // fourth vertex were used, so black shows that the indices chose the vertices.
    EXPECT_TRUE(near(backBufferPixel(60, 60), rgbaOf(black))) << backBufferPixel(60, 60);
}

TEST_F(DrawGpu, RenderTargetSampledInASecondPassKeepsItsTopRow) {
    auto target = Zarnik::createRenderTarget(32, 32, 0, 0, 1, 1);
    Zarnik::setRenderTarget(target.get(), nullptr);
    const float green[4] = {0, 1, 0, 1};
    const float red[4] = {1, 0, 0, 1};
    Zarnik::clearRenderTarget(green);
    setShaderConstants();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    drawRect(-1, 1, 1, 0, 0.5f, red);  // the upper half
    // Read back, the target's first row is its top.
    EXPECT_TRUE(near(pixel(*target, 3, 0), rgbaOf(red))) << pixel(*target, 3, 0);
    EXPECT_TRUE(near(pixel(*target, 3, 31), rgbaOf(green))) << pixel(*target, 3, 31);

    // Second pass: the back buffer samples the target over the full-screen triangle.
    auto* back = Zarnik::getBackBuffer().get();
    // The target has to leave the output before the draw below samples it: in GL, reading a
    // texture that is also being rendered to gives undefined results.
    Zarnik::setRenderTarget(back, back->getDepthTarget().get());
    const float black[4] = {0, 0, 0, 1};
    Zarnik::clearRenderTarget(black);
    Zarnik::getBuiltinShader(4)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    target->bindPs(0);
    Zarnik::drawFullScreen();
    // Red at the top and green at the bottom, as in the target itself; a vertical flip in either
    // pass would swap them.
    EXPECT_TRUE(near(backBufferPixel(10, 2), rgbaOf(red))) << backBufferPixel(10, 2);
    EXPECT_TRUE(near(backBufferPixel(10, 61), rgbaOf(green))) << backBufferPixel(10, 61);
}

TEST_F(DrawGpu, BlitCopiesAndRestoresTheCurrentTargets) {
    auto source = Zarnik::createRenderTarget(16, 16, 0, 0, 1, 1);
    auto destination = Zarnik::createRenderTarget(16, 16, 0, 0, 1, 1);
    Zarnik::setRenderTarget(source.get(), nullptr);
    const float color[4] = {0.6f, 0.2f, 0.4f, 1.0f};
    Zarnik::clearRenderTarget(color);

    auto* back = Zarnik::getBackBuffer().get();
    Zarnik::setRenderTarget(back, back->getDepthTarget().get());
    Zarnik::blit(destination.get(), 16, 16, *source, 4);
    // With 4 as the last argument all four channels arrive unchanged.
    EXPECT_TRUE(near(pixel(*destination, 8, 8), rgbaOf(color))) << pixel(*destination, 8, 8);
    Zarnik::blit(destination.get(), 16, 16, *source, 6);
    // With 6 only red arrives: 0.6 is 153, and the other channels are 0. Alpha was 255 after the
    // first blit, so the second one has overwritten it.
    EXPECT_TRUE(near(pixel(*destination, 8, 8), Rgba{153, 0, 0, 0})) << pixel(*destination, 8, 8);

    // The back buffer is bound again: a clear lands there.
    EXPECT_EQ(Zarnik::getCurrentState().colorTarget, back);
    const float white[4] = {1, 1, 1, 1};
    Zarnik::clearRenderTarget(white);
    EXPECT_EQ(backBufferPixel(1, 1), (Rgba{255, 255, 255, 255}));
    // The destination still holds the second blit's result, so the white clear went to the back
    // buffer alone.
    EXPECT_TRUE(near(pixel(*destination, 8, 8), Rgba{153, 0, 0, 0}));
}

TEST_F(DrawGpu, ViewportFollowsTheColourTargetOrElseTheDepthTarget) {
    auto target = Zarnik::createRenderTarget(20, 10, 0, 7, 1, 1);
    auto depth = Zarnik::createDepthTarget(12, 6);
    int viewport[4] = {};
    Zarnik::setRenderTargetRaw(target.get(), nullptr);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL_VIEWPORT returns x, y, width and height, so indices 2 and 3 are the size.
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 10);
    Zarnik::setRenderTargetRaw(nullptr, depth.get());
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 12);
    EXPECT_EQ(viewport[3], 6);
    Zarnik::setRenderTargetRaw(nullptr, nullptr);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // With neither target there is no size to take, and the viewport keeps the depth target's
    // width of 12.
    EXPECT_EQ(viewport[2], 12);
}

TEST_F(DrawGpu, PixelVariantOutOfRangeFallsBackToTheFirstProgram) {
    // The copy shaders have one pixel program, used by every blend mode.
    const auto& copy = Zarnik::getBuiltinShader(4);
    // get takes a position in the program list, whereas getProgram takes a blend mode and goes
    // through that mode's pixel variant.
    const uint32_t first = copy->getPixelShader()->getData()->get(0);
    for (int32_t mode = 0; mode < Zarnik::getBlendModeTable().size(); ++mode) {
        // Mode 5, for example, asks for variant 3, which this shader does not have, and so gets
        // program 0.
        EXPECT_EQ(copy->getPixelShader()->getProgram(mode), first);
    }
    // The colour shaders have all six: mode 8 uses variant 5.
    const auto& color = Zarnik::getBuiltinShader(0);
    EXPECT_EQ(color->getPixelShader()->getProgram(8), color->getPixelShader()->getData()->get(5));
}

TEST_F(DrawGpu, ShaderThatDoesNotCompileThrowsWithTheCreationText) {
    try {
        // On the main thread the shader is compiled inside this call, so the exception comes from
        // here and not from a later first use.
        Zarnik::createShaderFromGlsl("#version 450 core\nvoid main() { nonsense; }\n", "", {});
        FAIL() << "no exception";
    } catch (const Zarnik::CGraphicsException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ID3D11Device::CreateVertexShader is failed.\n", 0), 0u)
            << e.what();
    }
}

}  // namespace

namespace {

// Runs the fixture with sRGB switched on in the initialisation parameters, which the tests above
// leave as the fixture sets them.
class SrgbGpu : public yoha::test::GpuFixture {
protected:
    void adjust(Zarnik::INITIALIZE_PARAM_T& param) override { param.srgb = true; }
};

TEST_F(SrgbGpu, BackBufferStoresEncodedValues) {
    EXPECT_TRUE(Zarnik::isSrgb());
    // The sRGB curve gives 1.055 * 0.5^(1/2.4) - 0.055, about 0.735, which is roughly 188 of 255.
    // Alpha is not encoded, so 1 stays 255.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    Zarnik::clearRenderTarget(grey);
    // Linear 0.5 is stored as about 188 in sRGB.
    EXPECT_TRUE(yoha::test::near(backBufferPixel(4, 4), yoha::test::Rgba{188, 188, 188, 255}))
        << backBufferPixel(4, 4);
    // Nothing is compared after this; the test fails if changing frames in sRGB mode throws.
    Zarnik::frameEnd(0);
    Zarnik::frameBegin();
}

}  // namespace
