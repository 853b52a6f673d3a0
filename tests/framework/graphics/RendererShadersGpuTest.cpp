/*
 * Draws renderer shader slots one at a time as full-screen passes into an 8 x 8 target and
 * compares one pixel with the value expected from the shader's arithmetic. Each table row names a
 * slot, its input colours, its constants and the result; run() turns the row into textures and
 * buffers, draws, and reads the pixel back. Since each input is a single colour, it does not
 * matter where a shader samples, only how it weighs and combines. A separate test ties the shader
 * and buffer tables to the renderer's lifetime.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "RendererGpuFixture.h"
#include "device/Buffer.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RendererShaderTable.h"
#include "device/Shader.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

struct Input {
    Rgba color;  // the texture, one colour all over
};

struct Buffer {
    uint32_t binding;
    std::vector<float> floats;
};

struct Case {
    int32_t slot;
    // The index in this list is the texture slot the colour is bound to.
    std::vector<Input> textures;
    std::vector<Buffer> buffers;
    Rgba expected;
};

class RendererShadersGpu : public yoha::test::RendererGpuFixture {
protected:
    // Leaves the new target bound for drawing, so run() has to make its inputs before it binds the
    // output.
    std::shared_ptr<Zarnik::CRenderTarget> filled(const Rgba& c) {
        auto target = Zarnik::createRenderTarget(8, 8, 0, 7, 1, 1);
        Zarnik::setRenderTarget(target.get(), nullptr);
        const float rgba[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        Zarnik::clearRenderTarget(rgba);
        return target;
    }

    // Returns the pixel at (4, 4) after drawing the case.
    Rgba run(const Case& c) {
        std::vector<std::shared_ptr<Zarnik::CRenderTarget>> inputs;
        for (const Input& input : c.textures) inputs.push_back(filled(input.color));
        auto out = filled(Rgba{0, 0, 0, 0});
        Zarnik::setRenderTarget(out.get(), nullptr);
        std::vector<std::shared_ptr<Zarnik::CConstantBuffer>> buffers;
        for (const Buffer& b : c.buffers) {
            // Rounds the byte size up to a multiple of 16: four floats stay at 16 bytes, while
            // five would go from 20 to 32.
            auto buffer =
                Zarnik::createConstantBuffer(static_cast<uint32_t>(b.floats.size() * 4 + 15) / 16 * 16);
            std::memcpy(buffer->mapVsPs(b.binding), b.floats.data(), b.floats.size() * 4);
            buffer->unmap();
            // Keeps the buffer alive until the draw, after this loop's own pointer has gone.
            buffers.push_back(buffer);
        }
        const auto& shader = Zarnik::getRendererShader(c.slot);
        // ASSERT_NE needs a void function, so a missing shader is reported here and the next line
        // returns early.
        EXPECT_NE(shader, nullptr);
        if (!shader) return Rgba{};
        // Blend mode 0 leaves the shader's output unscaled by its alpha: slot 9 expects 10, 20, 30
        // next to an alpha of 128.
        shader->apply(0, 15);
        for (size_t i = 0; i < inputs.size(); ++i) inputs[i]->bindPs(static_cast<uint32_t>(i));
        Zarnik::setDepthStencilState(0);
        Zarnik::setRasterizerState(0);
        Zarnik::drawFullScreen();
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(out->readPixels(bytes));
        // Row 4, column 4 of an 8-wide image with four bytes a pixel: byte 144.
        const size_t at = (4 * 8 + 4) * 4;
        return Rgba{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    }
};

TEST_F(RendererShadersGpu, TheTableHoldsEveryShaderAndBufferUntilTheRendererGoes) {
    for (int32_t slot = 0; slot < Zarnik::kRendererShaderCount; ++slot) {
        EXPECT_NE(Zarnik::getRendererShader(slot), nullptr) << slot;
    }
    for (int32_t slot = 0; slot < Zarnik::kRendererBufferCount; ++slot) {
        // ASSERT, because the next line dereferences the buffer.
        ASSERT_NE(Zarnik::getRendererBuffer(slot), nullptr) << slot;
        EXPECT_EQ(Zarnik::getRendererBuffer(slot)->getByteSize(), Zarnik::kRendererBufferSizes[slot]);
    }
    // A slot past the end of the table gives null.
    EXPECT_EQ(Zarnik::getRendererShader(22), nullptr);
    // Ends the renderer early to see the tables emptied; the reset in TearDown then finds an empty
    // pointer and does nothing.
    mRenderer.reset();
    EXPECT_EQ(Zarnik::getRendererShader(0), nullptr);
    EXPECT_EQ(Zarnik::getRendererBuffer(11), nullptr);
}

TEST_F(RendererShadersGpu, ShadersComputeTheirRowOnUniformInputs) {
    // The four weights of 0.05 serve two taps each and 0.1 serves the ninth: 8 x 0.05 + 0.1 = 0.5.
    const std::vector<float> blurRows = {0.01f, 0,     0,     0.01f, 0.02f, 0, 0, 0.02f,
                                         0.05f, 0.05f, 0.05f, 0.05f, 0.1f,  0, 0, 0};
    // Filling everything with 1/32 sets the sixteen outer weights at once; with the centre's 0.5
    // they add up to 1, so the colour comes through unchanged.
    std::vector<float> radialRows(28, 1.0f / 32.0f);
    radialRows[0] = 0.5f;
    radialRows[1] = 0.5f;
    radialRows[2] = 1.0f;
    radialRows[3] = 0.5f;
    // The slots left out here need more than uniform inputs and are drawn in
    // RendererShaderSlotsGpuTest.cpp. A row with no buffers is for a shader that is given no
    // constants.
    const Case cases[] = {
        // Nine taps weighing 0.5 in all: half the colour.
        {0, {{Rgba{200, 100, 50, 255}}}, {{0, blurRows}}, Rgba{100, 50, 25, 128}},
        {1, {{Rgba{200, 100, 50, 255}}}, {{0, blurRows}}, Rgba{100, 0, 0, 255}},
        // Centre weight 0.5 and sixteen of 1/32: the colour, alpha 1.
        {2, {{Rgba{200, 100, 50, 10}}}, {{0, radialRows}}, Rgba{200, 100, 50, 255}},
        // Bloom scale.
        {6, {{Rgba{100, 200, 40, 255}}}, {{2, {0, 0, 0.5f, 0}}}, Rgba{50, 100, 20, 128}},
        // Masked screen: mask red 0.25 doubles to 0.5.
        {7, {{Rgba{200, 100, 50, 0}}, {Rgba{64, 0, 0, 0}}}, {}, Rgba{100, 50, 25, 255}},
        // Depth of field: depth 0.5 from focus 0 over 0..1 is t 0.5, smooth 0.5.
        {9,
         {{Rgba{10, 20, 30, 0}}, {Rgba{128, 0, 0, 0}}},
         {{0, {0, 0, 1, 0, 0, 0, 0, 0}}},
         Rgba{10, 20, 30, 128}},
        // With a mask of 0.5 at strength 1 the alpha halves.
        {10,
         {{Rgba{10, 20, 30, 0}}, {Rgba{128, 0, 0, 0}}, {Rgba{128, 0, 0, 0}}},
         {{0, {0, 0, 1, 1, 0, 0, 0, 0}}},
         Rgba{10, 20, 30, 64}},
        // Sky mask: depth 1 beyond the range keeps the screen.
        {12,
         {{Rgba{90, 60, 30, 77}}, {Rgba{255, 0, 0, 0}}},
         {{1, {0.25f, 0.75f, 0, 0}}},
         Rgba{90, 60, 30, 77}},
        // Uniform colour: pure red has luminance 0.299, tinted blue at full strength.
        {17, {{Rgba{255, 0, 0, 0}}}, {{0, {0, 0, 1, 1}}}, Rgba{0, 0, 76, 255}},
        // Colour difference: the distance of (0.6, 0, 0) and (0, 0.8, 0) is 1.
        {18, {{Rgba{153, 0, 0, 255}}, {Rgba{0, 204, 0, 255}}}, {}, Rgba{255, 0, 0, 255}},
        // sRGB to linear at 0.5: 0.21497; alpha kept.
        {19, {{Rgba{128, 128, 128, 99}}}, {}, Rgba{55, 55, 55, 99}},
        // Raster scroll of a uniform screen.
        {20, {{Rgba{1, 2, 3, 4}}}, {{0, {0.3f, 0.1f, 5.0f, 0}}}, Rgba{1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        const Rgba seen = run(c);
        // Some results fall between two byte values, such as half of 255, so the comparison is not
        // exact. A mismatch names its slot and the remaining rows still run.
        EXPECT_TRUE(near(seen, c.expected, 2)) << "slot " << c.slot << ": " << seen;
    }
}

}  // namespace
