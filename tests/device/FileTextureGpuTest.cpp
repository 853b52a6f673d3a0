/*
 * Packs texture images with the test tools, loads them through the device code and checks what the
 * GPU samples and what the reader refuses. A sampling test goes from descriptor and texel bytes to
 * an image, then to a texture, a view and a probe whose floats are compared with 8-bit colours.
 * Others cover the choice between linear and sRGB formats and creation put off from a loader
 * thread. The damage tests call the reader alone, so they need no device.
 */
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "GpuFixture.h"
#include "TextureProbe.h"
#include "device/BuiltinShaders.h"
#include "device/Buffer.h"
#include "device/CGraphicsException.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderState.h"
#include "device/Shader.h"
#include "texture/TexturePack.h"

namespace {

using yoha::test::Float4;
using yoha::test::Prober;

std::vector<uint8_t> rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a, size_t texels) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < texels; ++i) out.insert(out.end(), {r, g, b, a});
    return out;
}

// One BC1 block of a 565 colour (both end points equal, indices 0).
std::vector<uint8_t> bc1(uint16_t color, size_t blocks) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < blocks; ++i) {
        // A block is two little-endian 565 end points, then 32 bits of 2-bit indices. Equal end
        // points select BC1's three-colour mode, where index 3 is transparent black, so zero
        // indices are needed to keep the texels opaque.
        out.insert(out.end(), {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                               static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), 0, 0, 0, 0});
    }
    return out;
}

void expectColor(const Float4& got, int r, int g, int b, int a, const std::string& what) {
    const int want[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i] * 255.0f, static_cast<float>(want[i]), 2.0f) << what << " channel " << i;
    }
}

struct SampleCase {
    const char* name;
    tools::TEXTURE_DESC_T desc;
    // One vector per subresource: mips for the 2D case, faces for the cube, layers for the array.
    // A volume is one subresource holding all its slices.
    std::vector<std::vector<uint8_t>> subresources;
    const char* sampler;
    const char* coord;
    GLenum target;
    // Coordinates (with level in w) and the colour expected there.
    std::vector<std::pair<Float4, std::array<int, 4>>> samples;
};

tools::TEXTURE_DESC_T desc(uint32_t dimension, uint32_t w, uint32_t h, uint32_t depth, uint32_t array,
                           uint32_t mips, bool cube = false) {
    tools::TEXTURE_DESC_T d;
    d.dimension = dimension;
    d.width = w;
    d.height = h;
    d.depth = depth;
    d.arraySize = array;
    d.mipLevels = mips;
    d.cube = cube;
    return d;
}

std::vector<SampleCase> sampleCases() {
    std::vector<SampleCase> cases;
    {
        // Three mips of their own colour, rows padded, so pitches and levels both count.
        auto d = desc(3, 4, 4, 1, 1, 3);
        d.rowPadding = 12;
        // The levels are 4x4, 2x2 and 1x1, hence 16, 4 and 1 texels. The last one also has alpha
        // 128, so that channel is tested too.
        cases.push_back({"rgba8 2D with mips",
                         d,
                         {rgba(255, 0, 0, 255, 16), rgba(0, 255, 0, 255, 4), rgba(0, 0, 255, 128, 1)},
                         "sampler2D",
                         "coord.xy",
                         GL_TEXTURE_2D,
                         {{{0.5f, 0.5f, 0, 0}, {255, 0, 0, 255}},
                          {{0.5f, 0.5f, 0, 1}, {0, 255, 0, 255}},
                          {{0.5f, 0.5f, 0, 2}, {0, 0, 255, 128}}}});
    }
    {
        auto d = desc(3, 4, 4, 1, 6, 1, true);
        std::vector<std::vector<uint8_t>> faces;
        const uint8_t colors[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
        for (const auto& c : colors) faces.push_back(rgba(c[0], c[1], c[2], 255, 16));
        SampleCase cube{"cube sampled per face", d, faces, "samplerCube", "coord.xyz", GL_TEXTURE_CUBE_MAP, {}};
        // GL orders cube faces +X, -X, +Y, -Y, +Z, -Z, so direction f must hit stored face f. Each
        // direction points at a face centre, away from the edges where filtering could mix two
        // faces.
        const Float4 directions[6] = {{1, 0, 0, 0}, {-1, 0, 0, 0}, {0, 1, 0, 0}, {0, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
        for (int f = 0; f < 6; ++f) cube.samples.push_back({directions[f], {colors[f][0], colors[f][1], colors[f][2], 255}});
        cases.push_back(cube);
    }
    {
        // Depth slices padded apart: the slice pitch, not the row count, finds each.
        auto d = desc(4, 2, 2, 4, 1, 1);
        d.slicePadding = 20;
        std::vector<uint8_t> texels;
        for (int z = 0; z < 4; ++z) {
            const auto slice = rgba(static_cast<uint8_t>(z * 60), 10, 20, 255, 4);
            texels.insert(texels.end(), slice.begin(), slice.end());
        }
        SampleCase volume{"3D with per-depth slice pitch", d, {texels}, "sampler3D", "coord.xyz", GL_TEXTURE_3D, {}};
        for (int z = 0; z < 4; ++z) {
            // The third coordinate of a volume is normalised, so slice z has its centre at (z +
            // 0.5) / 4. Slice 1 is read at 0.375 and must give red 60; off the centre, filtering
            // could blend neighbours.
            volume.samples.push_back({{0.5f, 0.5f, (static_cast<float>(z) + 0.5f) / 4.0f, 0}, {z * 60, 10, 20, 255}});
        }
        cases.push_back(volume);
    }
    {
        auto d = desc(3, 2, 2, 1, 3, 1);
        // Unlike a volume, an array takes the layer as a whole number in the third coordinate, not
        // as a fraction.
        SampleCase array{"2D array",
                         d,
                         {rgba(200, 0, 0, 255, 4), rgba(0, 200, 0, 255, 4), rgba(0, 0, 200, 255, 4)},
                         "sampler2DArray",
                         "coord.xyz",
                         GL_TEXTURE_2D_ARRAY,
                         {{{0.5f, 0.5f, 0, 0}, {200, 0, 0, 255}},
                          {{0.5f, 0.5f, 1, 0}, {0, 200, 0, 255}},
                          {{0.5f, 0.5f, 2, 0}, {0, 0, 200, 255}}}};
        cases.push_back(array);
    }
    {
        auto d = desc(2, 4, 1, 1, 1, 1);
        std::vector<uint8_t> texels;
        for (int x = 0; x < 4; ++x) {
            const auto texel = rgba(static_cast<uint8_t>(x * 80), 0, 0, 255, 1);
            texels.insert(texels.end(), texel.begin(), texel.end());
        }
        SampleCase line{"1D", d, {texels}, "sampler1D", "coord.x", GL_TEXTURE_1D, {}};
        for (int x = 0; x < 4; ++x) line.samples.push_back({{(static_cast<float>(x) + 0.5f) / 4.0f, 0, 0, 0}, {x * 80, 0, 0, 255}});
        cases.push_back(line);
    }
    {
        // BGRA8 stores blue first.
        auto d = desc(3, 2, 2, 1, 1, 1);
        // The stored bytes 10, 20, 30 must come back as red 30, green 20, blue 10; read as RGBA,
        // red and blue would fail.
        d.formats[0] = 87;
        d.formats[1] = 91;
        cases.push_back({"bgra8", d, {rgba(10, 20, 30, 255, 4)}, "sampler2D", "coord.xy", GL_TEXTURE_2D,
                         {{{0.5f, 0.5f, 0, 0}, {30, 20, 10, 255}}}});
    }
    return cases;
}

class FileTextureGpu : public yoha::test::GpuFixture {};

TEST_F(FileTextureGpu, ImagesFromTheWriterSampleAsStored) {
    for (const SampleCase& c : sampleCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> image = tools::packTextureImage(c.desc, c.subresources);
        auto data = Zarnik::createTexture(image.data(), image.size());
        ASSERT_NE(data->getTexture(), 0u);
        EXPECT_EQ(data->getTarget(), c.target);
        Zarnik::CFileTexture view(data, 0, 1, 1, 1);
        Prober prober(c.sampler, c.coord);
        for (const auto& [coord, color] : c.samples) {
            expectColor(prober.probe(view, coord), color[0], color[1], color[2], color[3], c.name);
        }
    }
}

TEST_F(FileTextureGpu, Bc1KeepsItsPitchesAndSamplesWithoutConversionOnALinearBackBuffer) {
    auto d = desc(3, 64, 64, 1, 1, 1);
    d.formats[0] = 71;
    d.formats[1] = 72;
    d.formats[2] = 70;
    // 565 grey 16/32/16: about 132 in each channel.
    const std::vector<uint8_t> image = tools::packTextureImage(d, {bc1(0x8410, 256)});
    // Pitches count rows of blocks, not of texels. 64x64 texels are 16x16 blocks of 8 bytes, so a
    // row takes 16 * 8 = 128 bytes and the slice 16 * 128 = 2048.
    const Zarnik::TEXTURE_IMAGE_T read = Zarnik::readTextureImage(image.data(), image.size(), 1);
    ASSERT_EQ(read.subresources.size(), 1u);
    EXPECT_EQ(read.subresources[0].rowPitch, 128u);
    EXPECT_EQ(read.subresources[0].slicePitch, 2048u);
    auto data = Zarnik::createTexture(image.data(), image.size());
    // A linear back buffer takes variant 1, whose GL format has no sRGB decoding, so the stored
    // 132 is sampled unchanged.
    EXPECT_EQ(data->getVariant(), 1);
    EXPECT_EQ(data->getStorageFormat(), static_cast<uint32_t>(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT));
    Zarnik::CFileTexture view(data, 0, 1, 1, 1);
    Prober prober("sampler2D", "coord.xy");
    expectColor(prober.probe(view, {0.3f, 0.7f, 0, 0}), 132, 130, 132, 255, "bc1");
}

class FileTextureSrgbGpu : public yoha::test::GpuFixture {
protected:
    // SetUp calls this before initialize, so the device already opens with the sRGB back buffer
    // that the format choice follows.
    void adjust(Zarnik::INITIALIZE_PARAM_T& param) override { param.srgb = true; }
};

TEST_F(FileTextureSrgbGpu, AnSrgbBackBufferPicksTheSecondFormat) {
    auto d = desc(3, 4, 4, 1, 1, 1);
    d.formats[0] = 71;
    d.formats[1] = 72;
    const std::vector<uint8_t> image = tools::packTextureImage(d, {bc1(0x8410, 1)});
    auto data = Zarnik::createTexture(image.data(), image.size());
    EXPECT_EQ(data->getVariant(), 2);
    EXPECT_EQ(data->getStorageFormat(), static_cast<uint32_t>(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT));
    Zarnik::CFileTexture view(data, 0, 1, 1, 1);
    Prober prober("sampler2D", "coord.xy");
    // Decoded from sRGB: 132 stored reads about 59.
    const Float4 got = prober.probe(view, {0.5f, 0.5f, 0, 0});
    // 132 / 255 is 0.518, and ((0.518 + 0.055) / 1.055) ^ 2.4 is about 0.231, or 59 of 255. An
    // undecoded read would give 132.
    EXPECT_NEAR(got[0] * 255.0f, 59.0f, 4.0f);
}

TEST_F(FileTextureGpu, ATextureBuiltOnALoaderThreadIsMadeAtTheNextFrameBegin) {
    auto d = desc(3, 2, 2, 1, 1, 1);
    std::vector<uint8_t> image = tools::packTextureImage(d, {rgba(40, 80, 120, 255, 4)});
    std::shared_ptr<Zarnik::CFileTextureData> data;
    // A GL context is current on one thread only, and the loader has none, so the GL texture
    // cannot be made here. The lambda captures by reference: join must come before data or image
    // is touched again.
    std::thread loader([&] { data = Zarnik::createTexture(image.data(), image.size()); });
    loader.join();
    // The image is gone; the texture kept its own texels.
    std::fill(image.begin(), image.end(), 0xEE);
    ASSERT_TRUE(data->isPending());
    Zarnik::frameBegin();
    EXPECT_FALSE(data->isPending());
    Zarnik::CFileTexture view(data, 0, 1, 1, 1);
    Prober prober("sampler2D", "coord.xy");
    // Had the upload read the caller's buffer, each channel would be 0xEE, which is 238.
    expectColor(prober.probe(view, {0.5f, 0.5f, 0, 0}), 40, 80, 120, 255, "deferred");
}

TEST_F(FileTextureGpu, TheKeptBlockIsACopyOfTheHeadersFirstBlock) {
    auto d = desc(3, 1, 1, 1, 1, 1);
    d.block = {1, 2, 3, 4, 5};
    std::vector<uint8_t> image = tools::packTextureImage(d, {rgba(1, 2, 3, 4, 1)});
    auto data = Zarnik::createTexture(image.data(), image.size());
    // Zeroed before the block is read: a pointer into the image would now show five zeros.
    image.assign(image.size(), 0);
    EXPECT_EQ(data->getBlock(), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
}

// Image damage, checked before any GPU object: the reader alone, then through createTexture.
struct DamageCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    const char* text;
    int32_t code;
};

// The header keeps the descriptor's byte offset at 0x10. Nothing is bounds-checked, so call this
// only while the header is whole.
uint64_t descriptorAt(const std::vector<uint8_t>& image) {
    uint64_t d;
    std::memcpy(&d, image.data() + 0x10, 8);
    return d;
}

void setU32(std::vector<uint8_t>& image, size_t at, uint32_t v) {
    std::memcpy(image.data() + at, &v, 4);
}

void setU64(std::vector<uint8_t>& image, size_t at, uint64_t v) {
    std::memcpy(image.data() + at, &v, 8);
}

TEST(FileTextureImage, DamagedImagesThrowTheirTexts) {
    const char* kUnknown = "Unknown format texture.";
    const char* k2D = "ID3D11Device::CreateTexture2D is failed.";
    // The header has the kept block's offset at 0x08. From the descriptor on: format 0x10,
    // dimension 0x1C, width 0x20, height 0x24, mip count 0x30, cube flag 0x34, table offset 0x48,
    // entry count 0x50. The first table entry is at 0x58, row pitch first and texel offset 8 bytes
    // later. A bad format or dimension expects code 13, bad sizes and offsets 0x501.
    const DamageCase cases[] = {
        {"dimension 1", [](auto& i) { setU32(i, descriptorAt(i) + 0x1C, 1); }, kUnknown, 13},
        {"dimension 5", [](auto& i) { setU32(i, descriptorAt(i) + 0x1C, 5); }, kUnknown, 13},
        {"format outside the table", [](auto& i) { setU32(i, descriptorAt(i) + 0x10, 999); }, kUnknown, 13},
        {"shorter than the header", [](auto& i) { i.resize(16); }, k2D, 0x501},
        {"descriptor past the end", [](auto& i) { setU64(i, 0x10, i.size() - 8); }, k2D, 0x501},
        {"kept block past the end", [](auto& i) { setU64(i, 0x08, i.size()); }, k2D, 0x501},
        {"table truncated", [](auto& i) { i.resize(descriptorAt(i) + 0x58 + 20); }, k2D, 0x501},
        {"table offset past the end", [](auto& i) { setU64(i, descriptorAt(i) + 0x48, ~0ull >> 2); }, k2D, 0x501},
        {"fewer entries than subresources", [](auto& i) { setU64(i, descriptorAt(i) + 0x50, 1); }, k2D, 0x501},
        {"texels offset past the end",
         [](auto& i) { setU64(i, descriptorAt(i) + 0x58 + 8, i.size()); }, k2D, 0x501},
        {"row pitch below a row", [](auto& i) { setU32(i, descriptorAt(i) + 0x58, 4); }, k2D, 0x501},
        {"texels cut short", [](auto& i) { i.pop_back(); }, k2D, 0x501},
        {"no mips", [](auto& i) { setU32(i, descriptorAt(i) + 0x30, 0); }, k2D, 0x501},
        {"more mips than the size has", [](auto& i) { setU32(i, descriptorAt(i) + 0x30, 9); }, k2D, 0x501},
        {"zero width", [](auto& i) { setU32(i, descriptorAt(i) + 0x20, 0); }, k2D, 0x501},
        {"huge height", [](auto& i) { setU32(i, descriptorAt(i) + 0x24, 0x7FFFFFFF); }, k2D, 0x501},
        {"cube flag on one slice", [](auto& i) { i[descriptorAt(i) + 0x34] = 1; }, k2D, 0x501},
    };
    auto d = desc(3, 4, 4, 1, 1, 2);
    // The damage cases rely on this shape: two mips make one table entry too few, a 4x4 RGBA8 row
    // needs 16 bytes, and such a texture has at most three mips.
    const std::vector<uint8_t> good = tools::packTextureImage(d, {rgba(1, 1, 1, 1, 16), rgba(2, 2, 2, 2, 4)});
    // The undamaged image must pass, or the exceptions below would prove nothing about the damage.
    ASSERT_NO_THROW(Zarnik::readTextureImage(good.data(), good.size(), 1));
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> image = good;
        c.damage(image);
        try {
            Zarnik::readTextureImage(image.data(), image.size(), 1);
            ADD_FAILURE() << "no exception";
        } catch (const Zarnik::CGraphicsException& e) {
            // Searching backwards from position 0 matches only a prefix, so text after it is free.
            EXPECT_EQ(std::string(e.what()).rfind(c.text, 0), 0u) << e.what();
            EXPECT_EQ(e.getCode(), c.code);
        }
    }
}

TEST(FileTextureImage, TheCreationTextFollowsTheDimension) {
    auto d = desc(4, 2, 2, 2, 1, 1);
    std::vector<uint8_t> image = tools::packTextureImage(d, {rgba(1, 1, 1, 1, 8)});
    image.resize(image.size() - 1);
    EXPECT_THROW(
        {
            try {
                Zarnik::readTextureImage(image.data(), image.size(), 1);
            } catch (const Zarnik::CGraphicsException& e) {
                EXPECT_EQ(std::string(e.what()).rfind("ID3D11Device::CreateTexture3D is failed.", 0), 0u);
                // Rethrown so that EXPECT_THROW still sees it; a reader that throws nothing fails
                // there.
                throw;
            }
        },
        Zarnik::CGraphicsException);
}

}  // namespace
