// The rice field through the frame loop on Mesa offscreen: the game state's paddy, the field
// task updated and drawn by the scheduler, the renderer's frame read back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "farming/cSpecTanbo.h"
#include "file/cFileContents.h"
#include "game/state/SpecTestSupport.h"
#include "graphics/cTexture.h"
#include "graphics/sLight.h"
#include "graphics/tCamera.h"
#include "stage/tTanbo.h"
#include "system/cRandomPool.h"
#include "system/sTask.h"
#include "system/sTimer.h"
#include "texture/TexturePack.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

constexpr uint32_t kClear = 0xFF0000FFu;  // blue
constexpr uint8_t kFieldList = 10;

// Diffuse colours of the two looks: young rice green, ripe rice gold.
constexpr uint8_t kFresh[4] = {40, 200, 40, 255};
constexpr uint8_t kRipe[4] = {230, 160, 20, 255};

class tTanboFrameGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mPool = std::make_unique<Vx::cRandomPool>(1, 99);
        sSpec::setWorld(&mWorld);
        mSpec = std::make_unique<sSpec>();
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        mRenderer->mClearColor = kClear;
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 150.0f, -420.0f);
        mCamera->mTarget = Vec3(0.0f, 50.0f, 0.0f);
        mCamera->updateMatrices();
        // A white flat ambience and a sun, so that the diffuse colours show.
        addAmbientAndSun(Vx::ColorF(0.6f, 0.6f, 0.6f, 1.0f), Vec3(0.3f, -1.0f, 0.4f),
                         Vx::ColorF(1.0f, 1.0f, 1.0f, 1.0f));
        for (const char* part : {"Stem", "Leaf", "Ear"}) {
            addTexture(std::string("Model/Bg/Mura/Tanbo/Common/TA_Ine_") + part + "_Fresh_Diffuse.zktex",
                       kFresh);
            addTexture(std::string("Model/Bg/Mura/Tanbo/Common/TA_Ine_") + part + "_Ripe_Diffuse.zktex",
                       kRipe);
        }
        tTanbo::setupSharedResources();
    }
    void TearDown() override {
        mTasks->killAll();
        mTasks->updateFrame();
        mTasks.reset();
        tTanbo::releaseSharedResources();
        mCamera.reset();
        mSpec.reset();
        sSpec::setWorld(nullptr);
        mPool.reset();
        mTimer.reset();
        mTexture.reset();  // deletes the registered textures
        ModelShaderGpuFixture::TearDown();
    }


    // The paddy with hills at the field points, its crop in a phase at a growth, the step of
    // growing rice running.
    void paddy(const std::vector<Vx::Vec2>& hills, uint8_t phase, float growth) {
        cSpecTanbo& tanbo = *mSpec->getTanbo();
        cSpecTanboSoil& soil = *tanbo.getSoil();
        soil.Inakabus.clear();
        for (const Vx::Vec2& at : hills) {
            cSpecTanboInakabu& hill = soil.Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
            hill.mMatrix = Vx::Matrix();  // upright and unscaled, so its box is known
            hill.mMatrix.r3 = Vx::Vec4(at.x, 0.0f, at.y, 1.0f);
        }
        soil.refreshInakabuCount();
        cSpecTanboIneGrow& grow = soil.getIneGrow();
        grow.mPhase = phase;
        grow.mProgress = growth;
        tanbo.mCurrentSoilwork = 5;
    }

    // Frames of the loop: updates and the draw phase, then the renderer's frame.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            mTasks->updateFrame();
            mTasks->draw();
            mRenderer->render();
        }
    }

    struct FRAME_T {
        int mRice = 0;  // pixels that are not the clear colour
        double mRed = 0.0, mGreen = 0.0;
        std::vector<uint8_t> mBytes;
        bool riceAt(int x, int y) const {
            const uint8_t* p = &mBytes[(static_cast<size_t>(y) * 64 + x) * 4];
            return !(p[0] < 8 && p[1] < 8 && p[2] > 247);
        }
    };
    FRAME_T readFrame() {
        auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
        FRAME_T f;
        EXPECT_TRUE(rgba8->readPixels(f.mBytes));
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (!f.riceAt(x, y)) continue;
                const uint8_t* p = &f.mBytes[(static_cast<size_t>(y) * 64 + x) * 4];
                ++f.mRice;
                f.mRed += p[0];
                f.mGreen += p[1];
            }
        }
        return f;
    }
    // The screen rectangle of a hill's room about a point: the shadow box (-40, 0, -40) ..
    // (40, 130, 40) with some air, as grown leaves and bent ears reach a little past it.
    void box(const Vec3& at, int& minX, int& minY, int& maxX, int& maxY) const {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner =
                at + Vec3(i & 1 ? 60.0f : -60.0f, i & 2 ? 150.0f : 0.0f, i & 4 ? 60.0f : -60.0f);
            const Vec3 s = Vx::projectToScreen(corner, 64.0f, 64.0f, mCamera->getProjectionMatrix(),
                                               mCamera->getViewMatrix());
            x0 = std::min(x0, s.x);
            x1 = std::max(x1, s.x);
            y0 = std::min(y0, s.y);
            y1 = std::max(y1, s.y);
        }
        minX = static_cast<int>(x0) - 1;
        minY = static_cast<int>(y0) - 1;
        maxX = static_cast<int>(x1) + 1;
        maxY = static_cast<int>(y1) + 1;
    }

    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::cRandomPool> mPool;
    TestWorld mWorld;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<Vx::tCamera> mCamera;
};

// A growing field (phase 5) and a ripe one (phase 7) of two hills: rice pixels stand inside
// the hills' boxes only, green while growing and gold once ripe.
TEST_F(tTanboFrameGpu, GrowingAndRipeFieldsThroughTheFrameLoop) {
    const std::vector<Vx::Vec2> hills = {Vx::Vec2(-110.0f, 0.0f), Vx::Vec2(110.0f, 0.0f)};
    struct CASE_T {
        uint8_t mPhase;
        float mGrowth;
        bool mbRipe;
    };
    const CASE_T cases[] = {{5, 0.6f, false}, {7, 1.0f, true}};
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(testing::Message() << "phase " << int(c.mPhase));
        paddy(hills, c.mPhase, c.mGrowth);
        auto* field = new tTanbo(tTanbo::KIND_PADDY);
        ASSERT_TRUE(mTasks->add(field, kFieldList));
        frames(3);
        EXPECT_EQ(field->getSnapshot().mHills.size(), 2u) << "the paddy's hills reach the field";
        EXPECT_EQ(field->mPhase, c.mPhase);
        const FRAME_T f = readFrame();
        EXPECT_GT(f.mRice, 60);

        // The rice stands where the hills do: each hill shows some, the gap between them none,
        // and hardly a pixel (a bent ear's tip) lies outside the hills' room.
        int boxes[2][4];
        int inBox[2] = {0, 0};
        for (int h = 0; h < 2; ++h)
            box(Vec3(hills[h].x, 0.0f, hills[h].y), boxes[h][0], boxes[h][1], boxes[h][2], boxes[h][3]);
        int outside = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                if (!f.riceAt(x, y)) continue;
                bool in = false;
                for (int h = 0; h < 2; ++h) {
                    if (x >= boxes[h][0] && x <= boxes[h][2] && y >= boxes[h][1] && y <= boxes[h][3]) {
                        ++inBox[h];
                        in = true;
                    }
                }
                outside += in ? 0 : 1;
            }
        }
        EXPECT_LE(outside, f.mRice / 100);
        for (int y = 0; y < 64; ++y) {
            for (int x = 30; x <= 33; ++x)
                EXPECT_FALSE(f.riceAt(x, y)) << x << ", " << y << " between the hills";
        }
        EXPECT_GT(inBox[0], 10);
        EXPECT_GT(inBox[1], 10);

        // The look: green over red while growing, red over green once ripe.
        const double redOverGreen = f.mRed / std::max(1.0, f.mGreen);
        if (c.mbRipe) {
            EXPECT_GT(redOverGreen, 1.0) << "ripe colours";
        } else {
            EXPECT_LT(redOverGreen, 0.7) << "young colours";
        }
        field->kill();
        frames(2);
    }
}

}  // namespace
}  // namespace yoha::test
