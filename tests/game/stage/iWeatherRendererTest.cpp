// The weather renderers without a GPU: the frame context from the camera, the particle step,
// the vertices and blocks they write, and when they draw.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "flow/sAction.h"
#include "game/stage/StageTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/sRenderer.h"
#include "graphics/tCamera.h"
#include "stage/tBg.h"
#include "stage/tWRRain.h"
#include "stage/tWRSnow.h"
#include "system/cRandom.h"
#include "system/sPause.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using Vx::Vec3;
using Vx::Vec4;

// A camera whose frustum planes the test sets: plane 0 gives the height's depth, plane 3 the
// spread's.
class PlaneCamera : public Vx::tCamera {
public:
    PlaneCamera() : Vx::tCamera(0) {
        mPosition = Vec3(0.0f, 0.0f, -100.0f);
        mTarget = Vec3(0.0f, 0.0f, 0.0f);
        updateMatrices();
    }
    // Zero normals leave only w in each plane, so a plane's distance is the given depth wherever
    // the camera stands. The planes are written before the flag that marks them valid, so the
    // camera keeps these values instead of planes taken from its matrices.
    void setDepths(float b, float h) {
        for (Vec4& p : mPlanes) p = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
        mPlanes[0] = Vec4(0.0f, 0.0f, 0.0f, b);
        mPlanes[3] = Vec4(0.0f, 0.0f, 0.0f, h);
        addFlags(FLAG_PLANES_VALID);
    }
};

// The renderers take the timer, the cameras and the draw lists from these three objects rather
// than from arguments, so all of them exist before a test body runs. A stopped clock keeps the
// frame time the same from run to run.
class iWeatherRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mCameras = std::make_unique<Vx::sCamera>(64, 64);
        mRenderer = std::make_unique<Vx::sRenderer>();
    }
    // Released in the reverse of the order of creation, so nothing goes while a later object is
    // still there.
    void TearDown() override {
        mRenderer.reset();
        mCameras.reset();
        mTimer.reset();
    }
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::sCamera> mCameras;
    std::unique_ptr<Vx::sRenderer> mRenderer;
};

TEST_F(iWeatherRendererTest, HeightAndSpreadFromTheFrustumOrTheWorldMap) {
    PlaneCamera camera;
    // The table below expects plain lengths along the camera's up and right axes, so both are
    // first shown to have length 1.
    const float up = camera.getUp().length();
    const float right = camera.getRight().length();
    ASSERT_NEAR(up, 1.0f, 1e-5f);
    ASSERT_NEAR(right, 1.0f, 1e-5f);
    struct Case {
        const char* name;
        float b, h;
        float height, spread;
    };
    // Both depths are multiplied by 1.5: 200 gives a height of 300 and 400 a spread of 600. A
    // depth of 50 would give a height of 75 and is raised to 168.75. A spread of 150 is raised to
    // 300, but exactly 0 stays 0, and the sign of a depth is lost.
    const Case cases[] = {
        {"the height's floor", 50.0f, 400.0f, 168.75f, 600.0f},
        {"a spread of 150 becomes 300", 200.0f, 100.0f, 300.0f, 300.0f},
        {"a spread of 0 stays 0", 200.0f, 0.0f, 300.0f, 0.0f},
        {"a negative depth gives a length", -200.0f, -400.0f, 300.0f, 600.0f},
    };
    tWRRain rain;
    for (const Case& c : cases) {
        camera.setDepths(c.b, c.h);
        const iWeatherRenderer::FRAME_CONTEXT_T context = rain.buildFrameContext();
        EXPECT_NEAR(context.mHeight, c.height, 1e-3f) << c.name;
        EXPECT_NEAR(context.mSpreadLength, c.spread, 1e-3f) << c.name;
        EXPECT_NEAR(context.mSpread.length(), c.spread, 1e-3f) << c.name;
    }
    // The upper end of the drops' life range, the same 20 the respawn test draws its lives from.
    EXPECT_EQ(rain.buildFrameContext().mLife.mMax, 20.0f);
    EXPECT_EQ(tWRSnow(nullptr, false).buildFrameContext().mWindFactor, 2.0f);

    auto database = makeStageDatabase("WorldMap");
    database->mStage = "WorldMap";
    tBg stage(*database);
    tWRSnow snow(&stage, false);
    // By the factor of 1.5 a depth of 5 gives only 7.5, and the usual minimums are 168.75 and 300,
    // so the 387 and 645 below can only come from the world map's own rule.
    camera.setDepths(5.0f, 5.0f);
    const iWeatherRenderer::FRAME_CONTEXT_T map = snow.buildFrameContext();
    EXPECT_NEAR(map.mHeight, 387.0f, 1e-3f);
    EXPECT_NEAR(map.mSpreadLength, 645.0f, 1e-3f);
}

TEST_F(iWeatherRendererTest, TheCentreFollowsTenTimesTheEyesMoveAfterTheFirstFrame) {
    PlaneCamera camera;
    camera.setDepths(200.0f, 400.0f);
    camera.mTarget = Vec3(5.0f, 6.0f, 7.0f);
    // The eye moves by (1, 3, -2) in this frame. Ten times that is (10, 30, -20), and with y left
    // out the target (5, 6, 7) becomes (15, 6, -13).
    camera.mPrevPosition = Vec3(0.0f, 0.0f, -100.0f);
    camera.mPosition = Vec3(1.0f, 3.0f, -102.0f);
    tWRRain rain;
    // On the first frame the eye's move is ignored and the centre is the target itself. The
    // context is built again after updateA has ended the first frame, with the camera untouched in
    // between, so the flag alone makes the difference.
    ASSERT_TRUE(rain.isFirstFrame());
    const Vec3 first = rain.buildFrameContext().mCentre;
    EXPECT_EQ(first, Vec3(5.0f, 6.0f, 7.0f));
    rain.updateA();
    EXPECT_FALSE(rain.isFirstFrame());
    const Vec3 later = rain.buildFrameContext().mCentre;
    EXPECT_EQ(later, Vec3(15.0f, 6.0f, -13.0f)) << "x and z only";
}

TEST_F(iWeatherRendererTest, TheFirstStepRespawnsEveryDropByTheFormulas) {
    PlaneCamera camera;
    camera.setDepths(200.0f, 400.0f);
    tWRRain rain;
    rain.seedRandom(1234);
    rain.mWindOffsetX = 0.5f;
    // The delta and the wind drift of the built context are replaced, so the expected numbers
    // depend on neither the timer nor the world's wind.
    iWeatherRenderer::FRAME_CONTEXT_T context = rain.buildFrameContext();
    context.mDelta = 2.0f;
    context.mWindDrift = Vec3(0.1f, 0.0f, -0.2f);
    rain.simulate(context);

    // A second generator of the same type and seed repeats the renderer's draws. This works only
    // while both draw in the same order, life, z, x and y for one drop before the next; a swapped
    // or added draw shifts every value after it.
    Vx::cRandom expected(Vx::cRandom::TYPE_XOROSHIRO128);
    expected.setSeed(1234);
    const float length = context.mSpreadLength;
    for (uint32_t i = 0; i < tWRRain::kDropCount; ++i) {
        const float life = expected.rangeFloat(4.0f, 20.0f);
        const float z = context.mCentre.z + length * expected.rangeFloat(-1.0f, 1.0f);
        const float x = context.mCentre.x + length * expected.rangeFloat(-1.0f, 1.0f);
        const float y = context.mCentre.y + context.mHeight * expected.rangeFloat(-1.0f, 1.5f);
        const iWeatherRenderer::PARTICLE_T& drop = rain.getDrops()[i];
        // The drift is scaled by 10 and the offset is added to x alone, so vx is 1.5 and vz is -2.
        // The fall covers one context height in one lifetime: with a height of 300, a life of 10
        // gives vy = -30.
        const float vx = 0.1f * 10.0f + 0.5f;
        const float vz = -0.2f * 10.0f;
        const float vy = -context.mHeight / life;
        // A respawned drop is also moved in the same step, so its life is already 2 shorter and
        // its position two units of velocity further on.
        ASSERT_FLOAT_EQ(drop.mLife, life - 2.0f) << i;
        ASSERT_FLOAT_EQ(drop.mVelocity.y, vy) << i;
        ASSERT_FLOAT_EQ(drop.mVelocity.x, vx) << i;
        ASSERT_FLOAT_EQ(drop.mVelocity.z, vz) << i;
        ASSERT_NEAR(drop.mPosition.x, x + vx * 2.0f, 1e-3f) << i;
        ASSERT_NEAR(drop.mPosition.y, y + vy * 2.0f, 1e-3f) << i;
        ASSERT_NEAR(drop.mPosition.z, z + vz * 2.0f, 1e-3f) << i;
    }
    // A live drop only moves.
    const iWeatherRenderer::PARTICLE_T before = rain.getDrops()[0];
    // The shortest life drawn is 4, so after the first step at least 2 is left and a step of 1
    // can't trigger another respawn.
    context.mDelta = 1.0f;
    rain.simulate(context);
    EXPECT_FLOAT_EQ(rain.getDrops()[0].mLife, before.mLife - 1.0f);
    EXPECT_FLOAT_EQ(rain.getDrops()[0].mPosition.y, before.mPosition.y + before.mVelocity.y);
}

TEST_F(iWeatherRendererTest, VerticesAndColoursTheDrawingWrites) {
    tWRRain rain;
    // The last drop gets six different values, so a swapped component or a wrong stride would
    // show.
    rain.getDrops()[767].mPosition = Vec3(1.0f, 2.0f, 3.0f);
    rain.getDrops()[767].mVelocity = Vec3(4.0f, 5.0f, 6.0f);
    std::vector<float> vertices(tWRRain::kDropCount * tWRRain::kVertexFloats);
    rain.fillVertices(vertices.data());
    EXPECT_EQ(vertices[3], 0.0f);
    // A vertex is seven floats: the position in 0 to 2, the drop's index divided by 767 in 3, the
    // velocity in 4 to 6. The fraction therefore runs from 0 for the first drop to 1 for the last.
    EXPECT_NEAR(vertices[7 + 3], 1.0f / 767.0f, 1e-7f);
    const float* last = &vertices[767 * 7];
    EXPECT_NEAR(last[3], 1.0f, 1e-5f);
    EXPECT_EQ(last[0], 1.0f);
    EXPECT_EQ(last[6], 6.0f);

    struct Case {
        float intensity;
        float rainAlpha;  // of 0x80 after the intensity, clamped
        float gpuAlpha;   // not clamped
    };
    // The alpha byte 0x80 is 128. At an intensity of 3 it becomes 384, which the rain and the
    // processor snow cut to 255, giving 1.0, while the GPU snow passes on 384 / 255, about 1.51.
    const Case cases[] = {{1.0f, 128.0f / 255.0f, 128.0f / 255.0f},
                          {0.5f, 64.0f / 255.0f, 64.0f / 255.0f},
                          {0.0f, 0.0f, 0.0f},
                          {3.0f, 1.0f, 384.0f / 255.0f}};
    tWRSnow cpu(nullptr, false);
    tWRSnow gpu(nullptr, true);
    for (tWRSnow* snow : {&cpu, &gpu})
        snow->mColorRange = Vx::cRangeValue<uint32_t>(0x80FF8040u, 0x80FF8040u);
    // The two ends of the rain's range differ, and the checks below match the second, so the rain
    // is drawn in the upper colour. The snow's ends are equal, which makes the choice between them
    // irrelevant there.
    rain.mColorRange = Vx::cRangeValue<uint32_t>(0x20000000u, 0x80FF8040u);
    for (const Case& c : cases) {
        rain.mIntensity = cpu.mIntensity = gpu.mIntensity = c.intensity;
        // One buffer serves all three layouts. The colour sits at a different place in each, so
        // the alpha is float 23 for the rain, 35 for the processor snow and 39 for the GPU snow.
        float block[tWRSnow::kDrawBytes / 4];
        rain.fillConstants(Vx::Matrix::identity, block);
        EXPECT_NEAR(block[20], 1.0f, 1e-6f);
        EXPECT_NEAR(block[21], 128.0f / 255.0f, 1e-6f);
        EXPECT_NEAR(block[22], 64.0f / 255.0f, 1e-6f);
        EXPECT_NEAR(block[23], c.rainAlpha, 1e-6f) << "rain at " << c.intensity;
        cpu.fillCpuConstants(Vx::Matrix::identity, Vx::Matrix::identity, block);
        EXPECT_NEAR(block[35], c.rainAlpha, 1e-6f) << "processor snow at " << c.intensity;
        gpu.fillGpuConstants(Vx::Matrix::identity, Vx::Matrix::identity, block);
        EXPECT_NEAR(block[39], c.gpuAlpha, 1e-6f) << "GPU snow at " << c.intensity;
        EXPECT_EQ(block[40], 128.0f);
    }
}

TEST_F(iWeatherRendererTest, TheGpuPassBlockAndWhenTheFlakesStandStill) {
    PlaneCamera camera;
    camera.setDepths(200.0f, 100.0f);
    camera.mTarget = Vec3(1.0f, 2.0f, 3.0f);
    tWRSnow snow(nullptr, true);
    // The block is filled from what updateA prepared, so the update has to come first. The depths
    // 200 and 100 both end at 300: the first by the factor 1.5, the second as 150 raised to the
    // smallest spread.
    snow.updateA();
    Vx::cbSnowGpuUpdate block{};
    snow.fillUpdateBlock(block);
    EXPECT_EQ(block.mLookAt[0], 1.0f);
    EXPECT_EQ(block.mLookAt[2], 3.0f);
    EXPECT_NEAR(block.mSpread, 300.0f, 1e-3f);
    EXPECT_NEAR(block.mHeight, 300.0f, 1e-3f);
    EXPECT_EQ(block.mLifeMin, 90.0f);
    EXPECT_EQ(block.mLifeMax, 360.0f);
    EXPECT_EQ(block.mDelta, mTimer->getDeltaTime());
    EXPECT_EQ(snow.getFlakeCount(), 16384u);

    Vx::sPause pause;
    pause.setFlag(Vx::sPause::FLAG_PAUSED);
    EXPECT_FALSE(snow.isGpuPaused()) << "the first draw seeds the flakes whatever the pause";
    snow.drawEntry();  // no GPU: nothing drawn, but counted
    EXPECT_TRUE(snow.isGpuPaused());
    // The seeding draw is already counted, so from here on the answer follows the pause flag
    // alone.
    pause.setFlags(0);
    EXPECT_FALSE(snow.isGpuPaused());
}

TEST_F(iWeatherRendererTest, NoDrawWhileTheStageIsHiddenAndIdentityWithoutACamera) {
    tWRRain rain;
    EXPECT_EQ(iWeatherRenderer::currentViewProjection(), Vx::Matrix::identity);
    EXPECT_EQ(iWeatherRenderer::currentTransform(), Vx::Matrix::identity);
    rain.draw();
    // The list is not cleared during this test, so a count that stays at 1 means the later calls
    // added nothing.
    EXPECT_EQ(mRenderer->getDrawList(iWeatherRenderer::kDrawLayer).getCount(), 1u);
    {
        // The action lives only in this block. Once it is gone its hidden flag no longer counts,
        // and the inactive renderer below is the sole reason for not drawing.
        sAction action;
        action.mScene.mSceneFlags |= sAction::SCENE_STAGE_HIDDEN;
        rain.draw();
        EXPECT_EQ(mRenderer->getDrawList(iWeatherRenderer::kDrawLayer).getCount(), 1u);
    }
    rain.mbActive = 0;
    rain.draw();
    EXPECT_EQ(mRenderer->getDrawList(iWeatherRenderer::kDrawLayer).getCount(), 1u);
}

}  // namespace
}  // namespace yoha::test
