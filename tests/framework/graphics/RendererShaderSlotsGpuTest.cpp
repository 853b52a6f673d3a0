// Pixels of the full-screen shaders that need more than a uniform input: vertex colours,
// three-dimensional look-ups, window positions, a depth texture, a hard edge, and the pixel
// variants of the blend modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "FilterGpuFixture.h"
#include "device/FileTexture.h"
#include "texture/TexturePack.h"

namespace {

using yoha::test::drawColorRect;
using yoha::test::near;
using yoha::test::Rgba;

constexpr int kSize = 8;

struct Buffer {
    uint32_t binding;
    std::vector<float> floats;
};

// The tone curve of slots 4 and 5 with the default tone map's rows.
const float kToneRows[12] = {0.25f,      0.5f, 0.05f, 0.004f, 0.06f, 0.0666667f,
                             0.4007286f, 0.0f, 1.0f,  0.5f,   0,     0};
float tone(float x) {
    const float* p = kToneRows;
    return ((x * (p[0] * x + p[2]) + p[3]) / (x * (p[0] * x + p[1]) + p[4]) - p[5]) / p[6];
}
int byte(float x) {
    return static_cast<int>(std::lround(std::fmin(std::fmax(x, 0.0f), 1.0f) * 255.0f));
}

class ShaderSlotsGpu : public yoha::test::RendererGpuFixture {
protected:
    std::shared_ptr<Zarnik::CRenderTarget> filled(const Rgba& c, int size = kSize) {
        auto target = Zarnik::createRenderTarget(size, size, 0, 7, 1, 1);
        Zarnik::setRenderTarget(target.get(), nullptr);
        const float rgba[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        Zarnik::clearRenderTarget(rgba);
        return target;
    }
    // A 16-entry cube: entry (x, y, z) holds (17x, 17y, 17z), or its inverse.
    std::shared_ptr<Zarnik::CFileTexture> lookUp(bool inverse) {
        tools::TEXTURE_DESC_T desc;
        desc.dimension = 4;
        desc.width = desc.height = desc.depth = 16;
        std::vector<uint8_t> texels;
        for (int z = 0; z < 16; ++z) {
            for (int y = 0; y < 16; ++y) {
                for (int x = 0; x < 16; ++x) {
                    const int v[3] = {x * 17, y * 17, z * 17};
                    for (int k = 0; k < 3; ++k)
                        texels.push_back(static_cast<uint8_t>(inverse ? 255 - v[k] : v[k]));
                    texels.push_back(255);
                }
            }
        }
        const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
        return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), 7, 1,
                                                      1, 1);
    }
    void fillBuffers(const std::vector<Buffer>& buffers) {
        mBuffers.clear();
        for (const Buffer& b : buffers) {
            auto buffer =
                Zarnik::createConstantBuffer(static_cast<uint32_t>(b.floats.size() * 4 + 15) / 16 * 16);
            std::memcpy(buffer->mapVsPs(b.binding), b.floats.data(), b.floats.size() * 4);
            buffer->unmap();
            mBuffers.push_back(buffer);
        }
    }
    // The slot drawn over the target with the textures at slots 0 onward; a vertex colour
    // goes through format 13.
    void draw(Zarnik::CRenderTarget* out, int32_t slot, int32_t blendMode,
              const std::vector<const Zarnik::CViewBase*>& textures, const std::vector<Buffer>& buffers,
              const Rgba* vertexColor = nullptr) {
        Zarnik::setRenderTarget(out, nullptr);
        fillBuffers(buffers);
        const auto& shader = Zarnik::getRendererShader(slot);
        ASSERT_NE(shader, nullptr);
        shader->apply(blendMode, 15);
        for (size_t i = 0; i < textures.size(); ++i) textures[i]->bindPs(static_cast<uint32_t>(i));
        Zarnik::setDepthStencilState(0);
        Zarnik::setRasterizerState(0);
        if (!vertexColor) {
            Zarnik::drawFullScreen();
            return;
        }
        struct Vertex {
            float x, y;
            uint8_t rgba[4];
            float u, v;
        };
        const Rgba& c = *vertexColor;
        const uint8_t rgba[4] = {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                                 static_cast<uint8_t>(c[2]), static_cast<uint8_t>(c[3])};
        const Vertex v[3] = {{-1, 1, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0, 0},
                             {3, 1, {rgba[0], rgba[1], rgba[2], rgba[3]}, 2, 0},
                             {-1, -3, {rgba[0], rgba[1], rgba[2], rgba[3]}, 0, 2}};
        std::memcpy(Zarnik::allocVertices(13, 3), v, sizeof(v));
        Zarnik::getTransientRing(0)->unmap();
        Zarnik::draw(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);
    }

    std::vector<std::shared_ptr<Zarnik::CConstantBuffer>> mBuffers;
};

TEST_F(ShaderSlotsGpu, VertexColourToneMapBrightPassGodRaysAndDepthFade) {
    const std::vector<float> zeros(28, 0.0f);
    std::vector<float> radial(28, 1.0f / 32.0f);
    radial[0] = radial[1] = 0.5f;
    radial[2] = 1.0f;
    radial[3] = 0.5f;
    radial[20] = 1.0f;
    radial[21] = 0.5f;
    radial[22] = 1.0f;
    radial[23] = 0.5f;
    const float grey = 128.0f / 255.0f;
    auto out = filled(Rgba{0, 0, 0, 0});
    auto screen = filled(Rgba{128, 128, 128, 99});
    auto colour = filled(Rgba{200, 100, 50, 255});

    // 3: the sample times the vertex colour, alpha from it too.
    const Rgba vertex{255, 128, 0, 128};
    draw(out.get(), 3, 0, {colour.get()}, {{0, zeros}}, &vertex);
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{200, 50, 0, 128})) << pixel(*out, 4, 4);

    // 4: the bloom is read at v x 0.5625: its lower half is white, so the centre row (v 0.5625)
    // reads the grey upper half.
    auto bloom = filled(Rgba{128, 128, 128, 255});
    Zarnik::setRenderTarget(bloom.get(), nullptr);
    drawColorRect(-1, 1, -1, 0, Rgba{255, 255, 255, 255});
    const std::vector<float> toneRows(kToneRows, kToneRows + 12);
    draw(out.get(), 4, 0, {screen.get(), bloom.get()}, {{1, toneRows}});
    const float g = grey * 0.5f;  // contrast 1, power 0.5
    const int mapped = byte(tone(grey) * (1.0f - g) + g);
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{mapped, mapped, mapped, 99})) << pixel(*out, 4, 4) << mapped;

    // 5: a grey has no hue; the saturation step adds e0.y times (P - 1) with P = (1, 0, 0).
    draw(out.get(), 5, 0, {screen.get()}, {{1, toneRows}, {2, {0.0f, 0.5f, 1.0f, 0.0f}}});
    const int v = byte(tone(grey));
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{v, byte(tone(grey) * 0.5f), byte(tone(grey) * 0.5f), 255}))
        << pixel(*out, 4, 4) << v;

    // 11: each sample squared (contrast 2), the sum tinted by (1, 0.5, 1) x 0.5.
    draw(out.get(), 11, 0, {screen.get()}, {{0, radial}, {1, {0, 0, 2.0f, 0}}});
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{byte(grey * grey * 0.5f), byte(grey * grey * 0.25f),
                                             byte(grey * grey * 0.5f), 255}))
        << pixel(*out, 4, 4);

    // 21: depth 128/255 between near 1 and far 3 linearises to z; the band's middle gives
    // m = 1, so the base colour comes through times (1, 1, 0.5, 0.5).
    auto depth = filled(Rgba{128, 0, 0, 255});
    const float z = 2.0f / (4.0f - grey * 2.0f);
    draw(out.get(), 21, 0, {colour.get(), depth.get()},
         {{0, {1, 1, 3, 1, 1, 1, 0, 0, 0, 2 * z, 1, 0, 1, 1, 0.5f, 0.5f}}});
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{200, 100, 25, 128})) << pixel(*out, 4, 4);
}

TEST_F(ShaderSlotsGpu, LookUpsReturnTheirEntriesAndBlend) {
    auto identity = lookUp(false);
    auto inverse = lookUp(true);
    auto out = filled(Rgba{0, 0, 0, 0});
    auto screen = filled(Rgba{200, 100, 50, 7});
    draw(out.get(), 13, 0, {screen.get(), identity.get()}, {});
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{200, 100, 50, 255})) << pixel(*out, 4, 4);
    draw(out.get(), 13, 0, {screen.get(), inverse.get()}, {});
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{55, 155, 205, 255})) << pixel(*out, 4, 4);
    // A quarter of the way from the identity to the inverse.
    draw(out.get(), 14, 0, {screen.get(), identity.get(), inverse.get()}, {{0, {0.25f, 0, 0, 0}}});
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{164, 114, 89, 255})) << pixel(*out, 4, 4);
}

TEST_F(ShaderSlotsGpu, RingColoursFollowTheWindowPosition) {
    auto out = filled(Rgba{0, 0, 0, 0});
    // Pixels (4, 4) and (2, 4) lie 0.5 and 0.25 from the centre (0.0625, 0.5625) in p's units.
    const std::vector<float> rows = {8, 8, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0.0625f, 0.5625f, 1.0f, 0.25f};
    draw(out.get(), 15, 0, {}, {{0, rows}});
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{128, 0, 128, 128})) << pixel(*out, 4, 4);
    EXPECT_TRUE(near(pixel(*out, 2, 4), Rgba{191, 0, 64, 191})) << pixel(*out, 2, 4);
    draw(out.get(), 16, 0, {}, {{0, rows}});
    EXPECT_TRUE(near(pixel(*out, 4, 4), Rgba{191, 0, 64, 191})) << pixel(*out, 4, 4);
    EXPECT_TRUE(near(pixel(*out, 2, 4), Rgba{255, 0, 0, 255})) << pixel(*out, 2, 4);
}

TEST_F(ShaderSlotsGpu, FxaaSoftensAHardDiagonalAndLeavesFlatAreas) {
    constexpr int kEdge = 16;
    auto source = filled(Rgba{0, 0, 0, 255}, kEdge);
    // The upper-left triangle white.
    Zarnik::setRenderTarget(source.get(), nullptr);
    struct Vertex {
        float x, y, z;
        uint8_t r, g, b, a;
    };
    const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
    const float constants[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
    std::memcpy(buffer->mapVsPs(0), constants, sizeof(constants));
    buffer->unmap();
    Zarnik::getBuiltinShader(0)->apply(0, 15);
    Zarnik::setDepthStencilState(0);
    Zarnik::setRasterizerState(0);
    const Vertex triangle[3] = {
        {-1, 1, 0, 255, 255, 255, 255}, {1, 1, 0, 255, 255, 255, 255}, {-1, -1, 0, 255, 255, 255, 255}};
    std::memcpy(Zarnik::allocVertices(4, 3), triangle, sizeof(triangle));
    Zarnik::getTransientRing(0)->unmap();
    Zarnik::draw(3, Zarnik::TOPOLOGY_TRIANGLE_LIST);

    auto out = filled(Rgba{0, 0, 0, 0}, kEdge);
    const float r = 1.0f / kEdge;
    draw(out.get(), 8, 0, {source.get()},
         {{0, {kEdge, kEdge, r, r, 0.0f, 0.16666667f, 0.083333336f, 0.75f}}});
    int softened = 0;
    for (int x = 1; x < kEdge - 1; ++x) {
        const int y = kEdge - 1 - x;  // the dark side of the diagonal
        const int seen = pixel(*out, x, y)[1];
        const int before = pixel(*source, x, y)[1];
        if (seen != before && seen > 0 && seen < 255) ++softened;
    }
    EXPECT_GE(softened, kEdge / 2);
    EXPECT_EQ(pixel(*out, 2, 2), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*out, 13, 13), (Rgba{0, 0, 0, 255}));
}

TEST_F(ShaderSlotsGpu, BlendVariantsOneThreeAndFive) {
    // Slot 6 scales the sample by e0.z (1 here); the blend mode picks the pixel variant.
    const std::vector<Buffer> unit = {{2, {0, 0, 1, 0}}};
    struct Case {
        int32_t blendMode;  // its pixel variant in brackets
        Rgba target;
        Rgba sample;
        Rgba expected;
    };
    const Case cases[] = {
        // 1 [1]: alpha test at 0.5, no blending.
        {1, Rgba{0, 0, 255, 255}, Rgba{200, 100, 50, 255}, Rgba{200, 100, 50, 255}},
        {1, Rgba{0, 0, 255, 255}, Rgba{200, 100, 50, 77}, Rgba{0, 0, 255, 255}},
        // 5 [3]: towards white by 1 - alpha, then multiplied with the target.
        {5, Rgba{200, 100, 40, 255}, Rgba{128, 128, 128, 128}, Rgba{150, 75, 30, 128}},
        // 8 [5]: colour premultiplied by alpha over the target.
        {8, Rgba{0, 0, 255, 255}, Rgba{200, 100, 50, 128}, Rgba{100, 50, 152, 255}},
    };
    for (const Case& c : cases) {
        auto out = filled(c.target);
        auto sample = filled(c.sample);
        draw(out.get(), 6, c.blendMode, {sample.get()}, unit);
        EXPECT_TRUE(near(pixel(*out, 4, 4), c.expected, 2))
            << "mode " << c.blendMode << ": " << pixel(*out, 4, 4);
    }
}

}  // namespace
