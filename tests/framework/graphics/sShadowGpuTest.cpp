#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "DepthArrayReadback.h"
#include "RendererGpuFixture.h"
#include "device/RenderState.h"
#include "graphics/iModelShader.h"
#include "graphics/sShader.h"
#include "graphics/sShadow.h"
#include "graphics/tCamera.h"
#include "model/cModel.h"
#include "support/ModelFixtures.h"

namespace {

using Vx::Vec3;
using namespace yoha::tools;

// A caster on layer 9 that draws into the cascades its mask holds.
struct Caster {
    std::shared_ptr<Vx::cModel> model;
    uint8_t mask = 0;
    const Zarnik::CRasterizerState* rasterizerSeen = nullptr;

    static void draw(void* object) {
        auto* caster = static_cast<Caster*>(object);
        caster->rasterizerSeen = Zarnik::getCurrentState().rasterizer;
        caster->model->draw(&caster->model->mMatrix, 1, &caster->mask);
    }
};

class ShadowPassGpu : public yoha::test::RendererGpuFixture {
protected:
    void SetUp() override {
        RendererGpuFixture::SetUp();
        mShadow = std::make_unique<Vx::sShadow>();
        mShaders = std::make_unique<Vx::sShader>();
        mShaders->reset();
        Vx::cModel::setupFixedShaders();
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0, 500, -1000);
        mCamera->mTarget = Vec3(0, 0, 0);
        mCamera->updateMatrices();
    }
    void TearDown() override {
        mCaster.model.reset();
        mCamera.reset();
        Vx::cModel::clearFixedShaders();
        mShaders.reset();
        mShadow.reset();
        RendererGpuFixture::TearDown();
    }

    // A square of side 2 h on the ground (y 0) round the origin, both windings, as a model.
    void makeGroundCaster(float h) {
        MDL_MESH_T m;
        m.name = "Ground";
        m.format = yoha::test::kColorFormat;
        const auto v = [](float x, float z) { return std::vector<float>{x, 0, z, 255, 255, 255, 255}; };
        m.vertices = packVertices(yoha::test::kColorFormat, {v(-h, h), v(h, h), v(-h, -h), v(h, -h)});
        m.vertexCount = 4;
        m.flags = 4;
        m.indices = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};
        const std::vector<uint8_t> bytes = writeModel(yoha::test::meshModel({m}));
        auto data = std::make_shared<Zarnik::CModelData>(bytes.data(), bytes.size());
        data->setShader(0, mShaders->getShader(0));
        mCaster.model = std::make_shared<Vx::cModel>(data, nullptr);
    }
    void frame() {
        mRenderer->addDraw(9, 1, mCamera->getCameraMask(), &Caster::draw, &mCaster);
        mRenderer->render();
    }

    std::unique_ptr<Vx::sShadow> mShadow;
    std::unique_ptr<Vx::sShader> mShaders;
    std::unique_ptr<Vx::tCamera> mCamera;
    Caster mCaster;
};

TEST_F(ShadowPassGpu, QualityMakesAndReleasesTheDepthArray) {
    mConfig->mShadow = 0;
    mConfig->setShadowQuality(2);
    ASSERT_NE(mShadow->getDepthArray(), nullptr);
    const GLuint texture = mShadow->getDepthArray()->getTexture();
    GLint w = 0, h = 0, layers = 0, compare = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &w);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_DEPTH, &layers);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 1024);
    EXPECT_EQ(layers, 4);

    // The lit programs read the whole array at unit 5 with a comparison sampler.
    glBindTextureUnit(5, 0);
    mShadow->bindShadowMap();
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE5);
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    glGetSamplerParameteriv(mShadow->getShadowMap()->getSampler(), GL_TEXTURE_COMPARE_MODE, &compare);
    EXPECT_EQ(compare, GL_COMPARE_REF_TO_TEXTURE);

    mConfig->setShadowQuality(0);
    EXPECT_EQ(mShadow->getDepthArray(), nullptr);
    EXPECT_EQ(mShadow->getCascadeCount(), 0u);
    EXPECT_FALSE(mShadow->isActive());
    glBindTextureUnit(5, 0);
    mShadow->bindShadowMap();
    glGetIntegerv(GL_TEXTURE_BINDING_2D_ARRAY, &bound);
    EXPECT_EQ(bound, 0);
    glActiveTexture(GL_TEXTURE0);
}

// The sun's shadow of a ground square: drawn into the slices of the cascades that hold it
// (found with cullBox on the last frame's fit), at the texels and depth its cascade's
// matrix gives, and into no other slice.
TEST_F(ShadowPassGpu, ACasterWritesItsDepthIntoTheSlicesOfItsCascadesOnly) {
    mConfig->mShadow = 1;
    mShadow->createTargets(256, 256);
    mShadow->mLightDirection = Vec3(0.2f, -1.0f, 0.1f);
    makeGroundCaster(20.0f);
    mCaster.mask = 0;
    frame();  // the first fit; nothing drawn
    for (uint8_t i = 0; i < 4; ++i) {
        const std::vector<float> depths = yoha::test::readDepthSlice(*mShadow->getDepthArray(), i);
        EXPECT_EQ(*std::min_element(depths.begin(), depths.end()), 1.0f) << int{i};
    }

    mCaster.mask = mShadow->cullBox(Vec3(-20, -1, -20), Vec3(20, 1, 20));
    ASSERT_NE(mCaster.mask, 0);
    ASSERT_NE(mCaster.mask, 0xF);  // the square lies in some cascades only
    frame();
    for (uint8_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(int{i});
        const std::vector<float> depths = yoha::test::readDepthSlice(*mShadow->getDepthArray(), i);
        std::vector<size_t> covered;
        for (size_t t = 0; t < depths.size(); ++t) {
            if (depths[t] < 1.0f) covered.push_back(t);
        }
        if ((mCaster.mask & (1u << i)) == 0) {
            EXPECT_TRUE(covered.empty());
            continue;
        }
        ASSERT_FALSE(covered.empty());
        // The square's centre through the cascade's light view-projection: its texel and depth.
        const Vx::Matrix& m = mShadow->getCascade(i).mLightViewProjection;
        const float cx = m.r3.x;
        const float cy = m.r3.y;
        const float cz = m.r3.z;
        const int tx = static_cast<int>((cx + 1.0f) * 0.5f * 256.0f);
        const int ty = static_cast<int>((1.0f - cy) * 0.5f * 256.0f);
        ASSERT_TRUE(tx >= 0 && tx < 256 && ty >= 0 && ty < 256) << tx << "," << ty;
        EXPECT_NEAR(depths[static_cast<size_t>(ty) * 256 + tx], cz, 2e-3f);
        // Every covered texel lies round that point.
        for (size_t t : covered) {
            EXPECT_LE(std::abs(static_cast<int>(t % 256) - tx), 128);
            EXPECT_LE(std::abs(static_cast<int>(t / 256) - ty), 128);
        }
    }
}

TEST_F(ShadowPassGpu, ANewSlopeBiasRebuildsTheRasterizerStatesTheNextFrame) {
    mConfig->mShadow = 1;
    mShadow->createTargets(64, 64);
    makeGroundCaster(20.0f);
    mCaster.mask = 0xF;
    frame();
    const Zarnik::CRasterizerState* first = mShadow->getRasterizerState();
    EXPECT_EQ(mCaster.rasterizerSeen, first);
    EXPECT_FLOAT_EQ(first->getSlopeScaledDepthBias(), 1.5f);
    frame();
    EXPECT_EQ(mShadow->getRasterizerState(), first);  // kept while the bias stands

    mShadow->mSlopeScaledDepthBias = 4.0f;
    frame();
    EXPECT_FLOAT_EQ(mCaster.rasterizerSeen->getSlopeScaledDepthBias(), 4.0f);
    EXPECT_EQ(mShadow->getRasterizerState(), mCaster.rasterizerSeen);
    // After the pass the layer's own set is current again.
    EXPECT_EQ(Zarnik::getCurrentState().rasterizer, &Zarnik::getDefaultRasterizerState());
}

}  // namespace
