// Water surfaces on Mesa offscreen: the wave steps and hit presses read back from the height
// targets, the blocks as the GPU holds them and the surface drawn into a target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "graphics/tCamera.h"
#include "particle/iWater.h"
#include "particle/sEffect.h"
#include "particle/tWaterBump.h"
#include "particle/tWaterSphere.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Vx::Vec3;

constexpr uint32_t kSide = 64;

// A bump surface whose frame delta the test sets.
class WaterGpuBump : public tWaterBump {
public:
    WaterGpuBump() : tWaterBump(nullptr, HitFilter()) {}
    float getDeltaTime() override { return mDt; }
    void setSteps(uint8_t steps) { mStepsThisFrame = steps; }
    float mDt = 1.0f;
};

class WaterGpuSphere : public tWaterSphere {
public:
    WaterGpuSphere() : tWaterSphere(nullptr, HitFilter()) {}
    void setSteps(uint8_t steps) { mStepsThisFrame = steps; }
};

class WaterSurfaceGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        iWater::loadSharedResources();
        ASSERT_TRUE(iWater::hasSharedResources());
    }
    void TearDown() override {
        iWater::releaseSharedResources();
        ModelShaderGpuFixture::TearDown();
    }

    static std::unique_ptr<WaterGpuBump> makeBump() {
        auto water = std::make_unique<WaterGpuBump>();
        water->mWaveResolution = kSide;
        water->setSize(Vec2(kSide * 2.0f, kSide * 2.0f));
        water->mRippleTimer = 1e9f;
        water->start();
        return water;
    }

    // The red channel of a height target, rows as stored.
    static std::vector<float> heights(const iWater& water, uint8_t index) {
        const Zarnik::CTextureData& data = *water.getHeightTarget(index)->getData();
        std::vector<float> texels(static_cast<size_t>(data.getWidth()) * data.getHeight() * 4);
        glGetTextureImage(data.getTexture(), 0, GL_RGBA, GL_FLOAT,
                          static_cast<GLsizei>(texels.size() * sizeof(float)), texels.data());
        std::vector<float> red(texels.size() / 4);
        for (size_t i = 0; i < red.size(); ++i) red[i] = texels[i * 4];
        return red;
    }
    static float at(const std::vector<float>& h, uint32_t x, uint32_t y) { return h[size_t{y} * kSide + x]; }
    static float sum(const std::vector<float>& h) {
        float s = 0.0f;
        for (float v : h) s += std::fabs(v);
        return s;
    }

    static void hit(iWater& water, uint32_t kind, float u, float v, float radius, float strength,
                    float angle = 0.0f) {
        EFFECT_HIT_T h;
        h.mKind = kind;
        const Vec2 size = water.getSize();
        h.mSize = radius * std::sqrt(size.x * size.x + size.y * size.y) * 0.5f;
        h.mStrength = strength;
        h.mAngle = angle;
        h.mForce = 1;
        ASSERT_TRUE(water.receiveLocal(h, u, v));
    }
};

TEST_F(WaterSurfaceGpu, WaveBlockAsBound) {
    auto water = makeBump();
    for (const float decay : {0.9f, 1.0f}) {
        water->mWaveDecay = decay;
        water->setSteps(1);
        water->simulate();
        const std::vector<float> block = boundFloats(0, 16);
        EXPECT_FLOAT_EQ(block[8], decay == 1.0f ? 1.9999f : 1.9979f);
        EXPECT_FLOAT_EQ(block[9], decay == 1.0f ? 0.9999f : 0.9979f);
        EXPECT_FLOAT_EQ(block[10], 0.4f);
        EXPECT_FLOAT_EQ(block[0], -1.0f / kSide);
        EXPECT_FLOAT_EQ(block[12], 2.0f);
    }
    EXPECT_TRUE(water->areTargetsCleared());
    EXPECT_EQ(water->getStepCounter(), 2);
    EXPECT_EQ(water->getStepsThisFrame(), 0);
}

TEST_F(WaterSurfaceGpu, HitsGoIntoTheFirstStepOfAFrameOnly) {
    // Three steps in one frame give what three frames of one step each give when the hit came
    // before the first: the later steps of a frame press nothing.
    auto together = makeBump();
    auto apart = makeBump();
    hit(*together, 2, 0.0f, 0.0f, 0.2f, 1.0f);
    hit(*apart, 2, 0.0f, 0.0f, 0.2f, 1.0f);
    together->setSteps(3);
    together->simulate();
    EXPECT_EQ(together->getHitCount(), 0u);
    for (int frame = 0; frame < 3; ++frame) {
        apart->setSteps(1);
        apart->simulate();
    }
    const std::vector<float> first = heights(*together, 0);
    EXPECT_NEAR(at(first, kSide / 2, kSide / 2), 1.0f, 0.1f) << "the disc's centre";
    for (uint8_t i = 0; i < 3; ++i) {
        const std::vector<float> a = heights(*together, i);
        const std::vector<float> b = heights(*apart, i);
        for (size_t k = 0; k < a.size(); ++k)
            ASSERT_NEAR(a[k], b[k], 1e-3f) << "target " << int(i) << " texel " << k;
    }
    EXPECT_GT(sum(heights(*together, 2)), 0.0f);
}

TEST_F(WaterSurfaceGpu, ADropSpreadsAsAWeakeningRing) {
    auto water = makeBump();
    water->mWaveDecay = 0.5f;
    hit(*water, 2, 0.0f, 0.0f, 0.1f, 1.0f);
    float lastRadius = -1.0f;
    float lastPeak = 1e9f;
    for (int frame = 1; frame <= 30; ++frame) {
        water->setSteps(1);
        water->simulate();
        if (frame % 10 != 0) continue;
        // The row through the centre, outward from it: where the crest is and how high.
        const std::vector<float> h = heights(*water, static_cast<uint8_t>(water->getStepCounter() - 1));
        float peak = 0.0f;
        float radius = 0.0f;
        for (uint32_t x = kSide / 2; x < kSide; ++x) {
            const float value = std::fabs(at(h, x, kSide / 2));
            if (value > peak) {
                peak = value;
                radius = static_cast<float>(x - kSide / 2);
            }
        }
        SCOPED_TRACE(frame);
        EXPECT_GT(radius, lastRadius) << "the ring moves outward";
        EXPECT_LT(peak, lastPeak) << "and weakens";
        lastRadius = radius;
        lastPeak = peak;
    }
    EXPECT_GE(lastRadius, 8.0f);
}

TEST_F(WaterSurfaceGpu, StripAndDiscPresses) {
    // A wave of speed 0 and no history leaves exactly what the presses add.
    auto water = makeBump();
    water->mWaveSpeed = 0.0f;
    const float r = 0.5f;
    hit(*water, 1, 0.0f, 0.0f, r, 1.0f, 0.0f);
    water->setSteps(1);
    water->simulate();
    const std::vector<float> strip = heights(*water, 0);
    // Half way out: the front (along the hit's angle, +u) near (255 + 127) / 2, the back near 127.
    const uint32_t half = static_cast<uint32_t>(kSide / 2 * r * 0.5f);
    const float front = at(strip, kSide / 2 + half, kSide / 2);
    const float back = at(strip, kSide / 2 - half, kSide / 2);
    EXPECT_NEAR(front, (255.0f + 127.0f) / 2.0f / 255.0f, 0.06f);
    EXPECT_NEAR(back, 127.0f / 255.0f, 0.06f);
    EXPECT_EQ(at(strip, 1, 1), 0.0f) << "outside the mark";

    auto disc = makeBump();
    disc->mWaveSpeed = 0.0f;
    hit(*disc, 2, 0.0f, 0.0f, r, 2.0f);
    disc->setSteps(1);
    disc->simulate();
    const std::vector<float> d = heights(*disc, 0);
    EXPECT_NEAR(at(d, kSide / 2, kSide / 2), 2.0f, 0.1f);
    for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{kSide / 2 + half, kSide / 2},
                               {kSide / 2 - half, kSide / 2},
                               {kSide / 2, kSide / 2 + half},
                               {kSide / 2, kSide / 2 - half}})
        EXPECT_NEAR(at(d, x, y), 2.0f * (1.0f + 127.0f / 255.0f) / 2.0f, 0.12f) << x << "," << y;

    // On a sphere a directional hit is dropped unpressed.
    WaterGpuSphere sphere;
    sphere.mSegments = 8;
    sphere.mWaveResolution = kSide;
    sphere.start();
    hit(sphere, 1, 0.0f, 0.0f, r, 1.0f);
    sphere.setSteps(1);
    sphere.simulate();
    EXPECT_EQ(sphere.getHitCount(), 0u);
    EXPECT_EQ(sum(heights(sphere, 0)), 0.0f);
}

TEST_F(WaterSurfaceGpu, AForcedHitWhileDisabledIsPressedAtTheNextDraw) {
    auto water = makeBump();
    water->mbEnabled = 0;
    water->mbCulled = 1;
    hit(*water, 2, 0.0f, 0.0f, 0.2f, 1.0f);
    water->updateA();
    EXPECT_EQ(water->getStepsThisFrame(), 0) << "a disabled surface does not advance";
    EXPECT_EQ(water->getHitCount(), 1u) << "stored, not pressed";
    water->mbEnabled = 1;
    water->mbCulled = 0;
    water->updateA();
    iWater::drawJob(water.get());
    EXPECT_EQ(water->getHitCount(), 0u);
    EXPECT_NEAR(at(heights(*water, 0), kSide / 2, kSide / 2), 1.0f, 0.1f);
}

TEST_F(WaterSurfaceGpu, AResizeKeepsTheTargetsCleared) {
    auto water = makeBump();
    water->setSteps(1);
    water->simulate();
    ASSERT_TRUE(water->areTargetsCleared());
    picojson::value value;
    picojson::parse(value, R"({"mWaveResolution": "32"})");
    water->readJson(value.get<picojson::object>());
    for (uint8_t i = 0; i < 3; ++i) EXPECT_EQ(water->getHeightTarget(i)->getData()->getWidth(), 32);
    EXPECT_TRUE(water->areTargetsCleared()) << "not cleared again";
    EXPECT_EQ(water->getStepCounter(), 1) << "the ring goes on";
}

TEST_F(WaterSurfaceGpu, ASurfaceDrawsTintedAndDisplaced) {
    // A camera above and in front of a bump surface, drawn over a blue scene: the water's own
    // colour tints what it covers, and pressed heights move what it covers.
    mRenderer->mClearColor = 0xFF0000FFu;
    // The game effect manager holds the material block the surface fills.
    ::sEffect effects;
    effects.setup();
    mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0.0f, 400.0f, -250.0f);
    camera.mTarget = Vec3(0.0f, 0.0f, 0.0f);
    camera.updateMatrices();

    auto water = makeBump();
    water->setSize(Vec2(200.0f, 200.0f));
    water->mWaveHeight = 60.0f;
    water->mWaveSpeed = 0.0f;
    water->mMaterial.mDiffuseColor = Vx::ColorF(1.0f, 0.0f, 0.0f, 1.0f);
    water->mMaterial.mAmbient = 1.0f;
    water->mMaterial.mFresnelRangeAlpha = Vx::cRangeValue<float>(1.0f, 1.0f);
    water->mMaterial.mFresnelBiasReflection = 0.0f;
    water->mMaterial.mEnvIntensity = 0.0f;
    water->updateA();
    ASSERT_NE(water->getVertexBuffer(), nullptr);

    auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
    const auto frame = [&](std::vector<uint8_t>& bytes) {
        water->draw();
        ASSERT_EQ(mRenderer->getDrawList(water->mDrawLayer).getCount(), 1u);
        mRenderer->render();
        Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
        ASSERT_TRUE(rgba8->readPixels(bytes));
    };
    // The renderer's first frame makes its targets; the scene without the water (the effect
    // manager's filters darken its clear colour) is the second.
    std::vector<uint8_t> empty;
    for (int i = 0; i < 2; ++i) {
        mRenderer->render();
        Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
        ASSERT_TRUE(rgba8->readPixels(empty));
    }
    // Pixels that differ from the empty scene, and of those the ones the red water tints.
    const auto covered = [&empty](const std::vector<uint8_t>& bytes, int& reddish) {
        int count = 0;
        reddish = 0;
        for (size_t i = 0; i < bytes.size(); i += 4) {
            int change = 0;
            for (size_t c = 0; c < 3; ++c) change = std::max(change, std::abs(bytes[i + c] - empty[i + c]));
            if (change <= 8) continue;
            ++count;
            if (bytes[i] > 128 && empty[i] < 8) ++reddish;
        }
        return count;
    };
    std::vector<uint8_t> still;
    water->setSteps(0);
    frame(still);
    int reddish = 0;
    const int stillCovered = covered(still, reddish);
    EXPECT_GT(stillCovered, 100);
    EXPECT_LT(stillCovered, 64 * 64) << "the surface, not the whole view";
    EXPECT_GT(reddish, stillCovered * 9 / 10) << "tinted by its own colour";

    // A wide raised disc over the whole surface lifts it toward the camera.
    // The surface draws from the target at its step counter, which the third step from now
    // makes the pressed one.
    hit(*water, 2, 0.0f, 0.0f, 3.0f, 1.0f);
    std::vector<uint8_t> raised;
    for (int i = 0; i < 3; ++i) {
        water->setSteps(1);
        frame(raised);
    }
    ASSERT_EQ(water->getDrawnHeightTarget(), water->getHeightTarget(0));
    const int raisedCovered = covered(raised, reddish);
    EXPECT_GT(raisedCovered, stillCovered) << "nearer the camera it covers more";
}

}  // namespace
}  // namespace yoha::test
