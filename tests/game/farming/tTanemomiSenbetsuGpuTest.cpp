// The seed drawing on Mesa offscreen: the constant block as the GPU holds it, the draw entry,
// and the seeds' pixels inside the tub seen from above.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "farming/tTanemomiSenbetsu.h"
#include "graphics/tCamera.h"
#include "particle/iWater.h"
#include "particle/sEffect.h"
#include "particle/tWaterBump.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
constexpr uint32_t kClear = 0xFF0000FFu;  // blue

// A tub at (10, 0, -20) with 1000 seeds, without a stage or game state: plain water.
class TanemomiGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mPool = std::make_unique<Vx::cRandomPool>(1, 7);
        mRenderer->mClearColor = kClear;
        Vx::Matrix world = Vx::Matrix::identity;
        world.r3 = Vx::Vec4(10.0f, 0.0f, -20.0f, 1.0f);
        mTask = std::make_unique<tTanemomiSenbetsu>(world);
        mTask->setupSeeds(1000);
        mTask->start();
    }
    void TearDown() override {
        mTask.reset();
        mPool.reset();
        ModelShaderGpuFixture::TearDown();
    }
    // A camera straight above the tub's centre.
    void lookDown(Vx::tCamera& camera) {
        camera.mPosition = Vec3(10.0f, 120.0f, -20.001f);
        camera.mTarget = Vec3(10.0f, 0.0f, -20.0f);
        camera.updateMatrices();
    }
    std::vector<uint8_t> frame() {
        mRenderer->render();
        auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }
    static bool isClear(const uint8_t* p) { return p[0] < 8 && p[1] < 8 && p[2] > 247; }

    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<tTanemomiSenbetsu> mTask;
};

TEST_F(TanemomiGpu, TheBlockAfterAFrameAndTheDrawEntry) {
    ASSERT_NE(mTask->getShader(), nullptr) << "the built seed program";
    ASSERT_NE(mTask->getWater(), nullptr);
    Vx::tCamera camera(0);
    lookDown(camera);
    mTask->mBottomColor = Vx::Vec4(0.25f, 0.5f, 0.75f, 1.0f);
    mTask->draw();
    const Vx::cDrawList& list = mRenderer->getDrawList(tTanemomiSenbetsu::kSeedLayer);
    ASSERT_EQ(list.getCount(), 1u);
    EXPECT_EQ(list.getEntry(0).mKey / 2048u, 4211u);
    EXPECT_EQ(list.getEntry(0).mCameraMask, 1u);
    mRenderer->render();
    // The block as the seed drawing leaves it bound (the renderer's later passes bind their own).
    Zarnik::setRenderTarget(mRenderer->getSceneTarget().get(), nullptr);
    mTask->renderSeeds();
    const std::vector<float> block = boundFloats(0, 48);
    const Vx::Matrix vp = camera.getViewProjectionMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(block[i], (&vp.r0.x)[i]) << "camera, float " << i;
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, -20, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[16 + i], world[i]) << "world, float " << i;
    for (int i = 32; i < 36; ++i) EXPECT_EQ(block[i], 1.0f);
    EXPECT_EQ((std::vector<float>(block.begin() + 36, block.begin() + 40)),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_EQ((std::vector<float>(block.begin() + 40, block.begin() + 45)),
              (std::vector<float>{30.0f, 5.1f, 23.0f, 0.3f, 0.5f}));
}

TEST_F(TanemomiGpu, SeedsSeenFromAboveLandInsideTheTub) {
    Vx::tCamera camera(0);
    lookDown(camera);
    for (size_t i = 0; i < mTask->getSeeds().size(); ++i) {
        auto& seed = const_cast<cTanemomi&>(mTask->getSeeds()[i]);
        seed.mDepth = static_cast<float>(i % 5) * 0.25f;
    }
    mTask->draw();
    const std::vector<uint8_t> bytes = frame();
    // The tub's rim circle of radius 30 at the surface (nearest the camera) bounds every seed.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (int k = 0; k < 64; ++k) {
        const float a = static_cast<float>(k) * 6.2831853f / 64.0f;
        const Vec3 rim(10.0f + 30.0f * std::sin(a), 23.0f, -20.0f + 30.0f * std::cos(a));
        const Vec3 s =
            Vx::projectToScreen(rim, 64.0f, 64.0f, camera.getProjectionMatrix(), camera.getViewMatrix());
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    ASSERT_GT(maxX - minX, 8.0f);
    int seeds = 0;
    int outside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (isClear(&bytes[(static_cast<size_t>(y) * 64 + x) * 4])) continue;
            ++seeds;
            if (x < minX - 1.0f || x > maxX + 1.0f || y < minY - 1.0f || y > maxY + 1.0f) ++outside;
        }
    }
    EXPECT_GT(seeds, 20) << seeds << " rim " << minX << ".." << maxX << " x " << minY << ".." << maxY;
    EXPECT_EQ(outside, 0);
}

TEST_F(TanemomiGpu, NothingIsDrawnWithFewerThanTwoSeedsOrWithoutWater) {
    Vx::tCamera camera(0);
    lookDown(camera);
    for (const uint16_t n : {0, 1}) {
        mTask->setupSeeds(n);
        mTask->draw();
        const std::vector<uint8_t> bytes = frame();
        int drawn = 0;
        for (size_t i = 0; i < bytes.size(); i += 4) drawn += isClear(&bytes[i]) ? 0 : 1;
        EXPECT_EQ(drawn, 0) << n;
    }
    mTask->setupSeeds(1000);
    mTask->kill();
    EXPECT_EQ(mTask->getWater(), nullptr);
    mTask->renderSeeds();
    mTask->draw();
    const std::vector<uint8_t> bytes = frame();
    int drawn = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) drawn += isClear(&bytes[i]) ? 0 : 1;
    EXPECT_EQ(drawn, 0) << "no water surface";
}

TEST_F(TanemomiGpu, TheTubsWaterDrawsAndItsDisturbancesRipple) {
    // The game effect manager loads the water programs and holds the material block.
    ::sEffect effects;
    effects.setup();
    ASSERT_TRUE(iWater::hasSharedResources());
    mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
    Vx::tCamera camera(0);
    lookDown(camera);
    tWaterBump* water = mTask->getWater();
    ASSERT_NE(water, nullptr);
    mTask->setupSeeds(0);  // the water alone
    // Plain water of a red look, opaque at every angle: clear water seen from straight above
    // would let almost all of the scene through.
    mTask->mLooks[tTanemomiSenbetsu::KIND_PLAIN].mDiffuseColor = Vx::Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    mTask->mLooks[tTanemomiSenbetsu::KIND_PLAIN].mFresnelRangeAlpha = Vx::Vec2(1.0f, 1.0f);
    mTask->updateA();
    EXPECT_EQ(water->mMaterial.mDiffuseColor.r, water->mDiffuseColor.x) << "the look is the material's";
    EXPECT_EQ(water->mMaterial.mFresnelRangeAlpha.mMax, water->mFresnelRangeAlpha.y);
    // Without a scheduler the test starts and steps the surface as the scheduler would.
    water->start();
    water->setFrameDelta(1.0f);
    water->updateA();
    ASSERT_NE(water->getVertexBuffer(), nullptr) << "the grid made at its first update";

    // The scene without the water, twice (the first frame makes the renderer's targets).
    frame();
    const std::vector<uint8_t> empty = frame();

    // A drop at the centre and a wake off it, as the pour and the stir leave them.
    water->takeHits();
    water->addDisturbance(tTanemomiSenbetsu::kDropDisturbance, 40.0f, 1.0f, 0.0f, 1, 0.0f, 0.0f);
    water->addDisturbance(tTanemomiSenbetsu::kWakeDisturbance, 40.0f, -1.0f, 0.0f, 1, 0.25f, 0.0f);
    EXPECT_EQ(water->getDisturbances().size(), 2u) << "still recorded";
    ASSERT_EQ(water->getHitCount(), 2u);

    water->draw();
    const Vx::cDrawList& list = mRenderer->getDrawList(water->mDrawLayer);
    ASSERT_EQ(list.getCount(), 1u);
    const uint8_t steps = water->getStepCounter();
    const std::vector<uint8_t> bytes = frame();
    EXPECT_EQ(water->getHitCount(), 0u) << "pressed at the draw";
    EXPECT_GT(water->getStepCounter(), steps);
    int covered = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        int change = 0;
        for (size_t c = 0; c < 3; ++c) change = std::max(change, std::abs(bytes[i + c] - empty[i + c]));
        covered += change > 8 ? 1 : 0;
    }
    EXPECT_GT(covered, 64 * 64 / 4) << "the surface lies over the tub, seen from above";

    // The drop raised the written heights at the centre, the wake lowered them off it.
    const Zarnik::CTextureData& data =
        *water->getHeightTarget(static_cast<uint8_t>(water->getStepCounter() - 1))->getData();
    const int w = data.getWidth();
    std::vector<float> texels(static_cast<size_t>(w) * data.getHeight() * 4);
    glGetTextureImage(data.getTexture(), 0, GL_RGBA, GL_FLOAT,
                      static_cast<GLsizei>(texels.size() * sizeof(float)), texels.data());
    const auto height = [&](int x, int y) { return texels[(static_cast<size_t>(y) * w + x) * 4]; };
    EXPECT_GT(height(w / 2, w / 2), 0.0f);
    EXPECT_LT(height(w / 2 + w / 4, w / 2), 0.0f);
}

}  // namespace
}  // namespace yoha::test
