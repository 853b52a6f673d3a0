// Views in another format than their data's storage, or of one array slice, read through GPU
// texture views of the data's storage, which resizes make anew.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GpuFixture.h"
#include "TextureProbe.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"

namespace {

using yoha::test::Float4;
using yoha::test::Prober;

// Stored bytes of every texel, written straight into the storage.
void store(const Zarnik::CTextureData& data, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Builds tightly packed RGBA rows, 64 bytes for a 4 by 4 target. An upload of unsigned bytes
    // into an sRGB format is not converted, so the bytes given here are exactly what the storage
    // holds. Texels are 4 bytes wide, so rows also meet GL's default unpack alignment.
    std::vector<uint8_t> texels;
    for (int i = 0; i < data.getWidth() * data.getHeight(); ++i) texels.insert(texels.end(), {r, g, b, a});
    glTextureSubImage2D(data.getTexture(), 0, 0, 0, data.getWidth(), data.getHeight(), GL_RGBA,
                        GL_UNSIGNED_BYTE, texels.data());
}

class TextureViewGpu : public yoha::test::GpuFixture {};

TEST_F(TextureViewGpu, SrgbDataViewedLinearReadsTheStoredBytesAndSurvivesResize) {
    // The data is stored as sRGB. The view made with 0 keeps that format and can use the data's
    // texture directly, while the one made with 1 reads it as linear and needs a GL view of its
    // own.
    auto data = std::make_shared<Zarnik::CRenderTargetData>(4, 4, 0, 2);
    ASSERT_EQ(data->getStorageFormat(), static_cast<uint32_t>(GL_SRGB8_ALPHA8));
    Zarnik::CRenderTarget own(data, 0, 0, 1, 1);
    Zarnik::CRenderTarget linear(data, 1, 0, 1, 1);
    EXPECT_EQ(data->getViewCount(), 2u);
    EXPECT_FALSE(own.needsOwnView());
    EXPECT_TRUE(linear.needsOwnView());
    store(*data, 132, 132, 132, 255);
    Prober prober("sampler2D", "coord.xy");
    // Sampling as sRGB decodes the byte: 132 / 255 is about 0.518, which decodes to about 0.231,
    // or 59 out of 255. The linear view gives back 132 as stored.
    EXPECT_NEAR(prober.probe(own, {0.5f, 0.5f, 0, 0})[0] * 255.0f, 59.0f, 4.0f);
    EXPECT_NEAR(prober.probe(linear, {0.5f, 0.5f, 0, 0})[0] * 255.0f, 132.0f, 1.0f);

    const uint32_t before = linear.getShaderTexture();
    data->resize(8, 2);
    // The resize made new storage, so the texels have to be written again. Red and blue differ
    // here, so swapped channels would show as well.
    store(*data, 200, 100, 50, 255);
    EXPECT_NE(linear.getShaderTexture(), 0u);
    EXPECT_NE(linear.getShaderTexture(), data->getTexture());
    const Float4 got = prober.probe(linear, {0.5f, 0.5f, 0, 0});
    EXPECT_NEAR(got[0] * 255.0f, 200.0f, 1.0f);
    EXPECT_NEAR(got[2] * 255.0f, 50.0f, 1.0f);
    (void)before;
}

TEST_F(TextureViewGpu, AFamilyOneTargetViewedInTheOtherVariantBindsNothing) {
    auto data = std::make_shared<Zarnik::CRenderTargetData>(4, 4, 1, 1);
    Zarnik::CRenderTarget same(data, 1, 0, 1, 1);
    Zarnik::CRenderTarget other(data, 2, 0, 1, 1);
    EXPECT_TRUE(same.hasShaderView());
    EXPECT_FALSE(other.hasShaderView());
    // With no shader view the texture name is 0, so bindPs leaves unit 3 empty instead of binding
    // a texture in the wrong format.
    EXPECT_EQ(other.getShaderTexture(), 0u);
    other.bindPs(3);
    // Starts at -1 so that a query that fails is not taken for an empty unit.
    GLint bound = -1;
    glGetIntegeri_v(GL_TEXTURE_BINDING_2D, 3, &bound);
    EXPECT_EQ(bound, 0);
    // Family 0 has a typeless format, so there the other variant reads.
    auto family0 = std::make_shared<Zarnik::CRenderTargetData>(4, 4, 0, 1);
    Zarnik::CRenderTarget srgb(family0, 2, 0, 1, 1);
    EXPECT_NE(srgb.getShaderTexture(), 0u);
}

TEST_F(TextureViewGpu, DrawingThroughOneSliceChangesOnlyThatSliceOfTheArray) {
    auto data = std::make_shared<Zarnik::CDepthTargetData>(8, 8, 4);
    // A slice of -1 covers the whole array; a number from 0 up picks one layer.
    Zarnik::CDepthTarget all(data, -1, 0, 1, 1, 0);
    Zarnik::CDepthTarget slice2(data, 2, 0, 1, 1, 0);
    for (int32_t layer = 0; layer < 4; ++layer) {
        Zarnik::CDepthTarget one(data, layer, 0, 1, 1, 0);
        // A clear acts on the bound depth target, so each layer is bound through its own one-slice
        // target before it is cleared.
        Zarnik::setRenderTarget(nullptr, &one);
        Zarnik::clearDepthTarget(1.0f, 0);
    }
    Zarnik::setRenderTarget(nullptr, &slice2);
    Zarnik::clearDepthTarget(0.25f, 0);
    Zarnik::setRenderTarget(Zarnik::getBackBuffer().get(), nullptr);

    Prober prober("sampler2DArray", "coord.xyz");
    const float expected[4] = {1.0f, 1.0f, 0.25f, 1.0f};
    for (int layer = 0; layer < 4; ++layer) {
        // The third coordinate of an array sampler is the layer number itself, not a fraction.
        // Only layer 2 was cleared to 0.25, so the other three must still read 1.
        EXPECT_NEAR(prober.probe(all, {0.5f, 0.5f, static_cast<float>(layer), 0})[0], expected[layer], 1e-3f)
            << layer;
    }
    // The slice's own view holds that one slice.
    EXPECT_NEAR(prober.probe(slice2, {0.5f, 0.5f, 0, 0})[0], 0.25f, 1e-3f);
    GLint layers = 0;
    // The slice view is still an array texture, which is why the same prober can read it, but its
    // layer 0 is layer 2 of the data.
    glGetTextureParameteriv(slice2.getShaderTexture(), GL_TEXTURE_VIEW_NUM_LAYERS, &layers);
    EXPECT_EQ(layers, 1);

    // A resize makes the slice view anew on the new storage.
    data->resize(4, 4);
    EXPECT_NE(slice2.getShaderTexture(), 0u);
    glGetTextureParameteriv(slice2.getShaderTexture(), GL_TEXTURE_VIEW_MIN_LAYER, &layers);
    EXPECT_EQ(layers, 2);
}

TEST_F(TextureViewGpu, ViewsLeaveTheirDataListWhenDestroyed) {
    auto data = std::make_shared<Zarnik::CRenderTargetData>(4, 4, 0, 1);
    {
        Zarnik::CRenderTarget a(data, 0, 0, 1, 1);
        EXPECT_EQ(data->getViewCount(), 1u);
    }
    EXPECT_EQ(data->getViewCount(), 0u);
    // A target that holds the last reference to its data goes with it.
    auto target = std::make_shared<Zarnik::CRenderTarget>(
        std::make_shared<Zarnik::CRenderTargetData>(4, 4, 0, 2), 1, 0, 1, 1);
    // A nonzero name shows that there is a GL view to release along with the storage.
    EXPECT_NE(target->getShaderTexture(), 0u);
    // The view has to leave its data's list while that data still exists, although this same
    // destruction drops the last reference to it.
    target.reset();
}

}  // namespace
