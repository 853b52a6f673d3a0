// The ribbon's band on Mesa offscreen, on 64 x 64 targets read back: the programs, the band in
// its own target over the scene (half colour, depth-tested), the glow and the shadow pass.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "../../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "device/RenderTypes.h"
#include "device/Shader.h"
#include "device/TransientBuffer.h"
#include "framework/graphics/DepthArrayReadback.h"
#include "graphics/tCamera.h"
#include "heroine/cloth/cRizavodiTopEx.h"
#include "heroine/cloth/tRizavodi.h"
#include "math/Matrix.h"
#include "render/ModelShaderBuffers.h"
#include "system/sTask.h"
#include "system/sTimer.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// kClearPixel is this colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102, 0.6 * 255 = 153. Change
// the two together, or the tests take untouched scene pixels for lit ones.
constexpr float kClear[4] = {0.2f, 0.4f, 0.6f, 1.0f};
const Rgba kClearPixel{51, 102, 153, 255};

// Draws one hand-written quad through the ribbon's static draw calls, without a task list or a
// renderer frame, so a failure points at a single pass.
class RibbonBandGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        // The scene block the band reads its view-projection from, without the game's whole
        // model shader set.
        mSceneBlock = Zarnik::createConstantBuffer(sizeof(Vx::cbScene));
        // The binder captures this and writes through mSceneBlock, so it has to be taken off the
        // registry before the block goes; TearDown keeps that order.
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) {
            Vx::cbScene values{};
            ::sShader::fillScene(scene, values);
            // The whole block is filled on the stack first and then copied in one go, so fields
            // that fillScene leaves alone are zero.
            std::memcpy(mSceneBlock->mapVsPs(0), &values, sizeof(values));
            mSceneBlock->unmap();
        });
        tRizavodi::loadShaders();
        ASSERT_TRUE(tRizavodi::hasShaders());
        // The camera draws into a target of its own with a depth buffer: the ribbon's R.
        mCamera = std::make_unique<Vx::tCamera>(0);
        Vx::cViewport viewport;
        viewport.mWidth = static_cast<float>(kSize);
        viewport.mHeight = static_cast<float>(kSize);
        mCamera->setViewport(viewport);
        mCamera->mPosition = Vec3(0.0f, 0.0f, 200.0f);
        mCamera->mTarget = Vec3();
        mCamera->updateMatrices();
        auto scene = Zarnik::createRenderTarget(kSize, kSize, Vx::sRenderer::kCaptureFormat, 7, 1, 1);
        scene->setDepthTarget(Zarnik::createDepthTarget(kSize, kSize));
        mCamera->setTarget(scene);
        // The active camera is handed over as a bare pointer while mCamera keeps the ownership,
        // which is why TearDown sets it to null before the reset.
        mCameras->setActiveCamera(mCamera.get(), 0xFFFFFFFFu);
        clearScene();
    }
    void TearDown() override {
        // Undoes SetUp with users before what they use: the camera is deactivated before it is
        // destroyed, and the binder is cleared before its constant buffer. The base fixture goes
        // last because the registry and camera list come from it.
        mCameras->setActiveCamera(nullptr, 0xFFFFFFFFu);
        mCamera.reset();
        tRizavodi::releaseShaders();
        mRegistry->setSceneBinder(nullptr);
        mSceneBlock.reset();
        ModelShaderGpuFixture::TearDown();
    }

    Zarnik::CRenderTarget& scene() const { return *mCamera->getTarget(); }
    void bindScene() const { Zarnik::setRenderTarget(&scene(), scene().getDepthTarget().get()); }
    // The clears name no target and act on whatever is bound, so the scene and its depth are bound
    // first. Depth 1 is the far end, so anything in view passes until something nearer is drawn.
    void clearScene() const {
        bindScene();
        Zarnik::clearRenderTarget(kClear);
        Zarnik::clearDepthTarget(1.0f, 0);
    }

    // A started ribbon whose band is one flat white quad of 80 x 50 units about the origin,
    // facing the camera.
    static std::unique_ptr<tRizavodi> makeRibbon(uint8_t flag) {
        tRizavodi::PARAM_T param;
        auto ribbon = std::make_unique<tRizavodi>(param, flag);
        // The start comes first because it makes the ribbon's own target when the flag has 0x04.
        // No points are added, so the geometry below is the whole band.
        ribbon->start();
        const float x = 40.0f;
        const float y = 25.0f;
        // Strip order: upper left, lower left, upper right, lower right. The vertices go in pairs
        // across the band, with V 0 on one edge and 1 on the other, as buildBand lays them out.
        ribbon->mVertices[0] = {Vec3(-x, y, 0.0f), 0xFFFFFFFFu, 0.0f, 0.0f};
        ribbon->mVertices[1] = {Vec3(-x, -y, 0.0f), 0xFFFFFFFFu, 0.0f, 1.0f};
        ribbon->mVertices[2] = {Vec3(x, y, 0.0f), 0xFFFFFFFFu, 1.0f, 0.0f};
        ribbon->mVertices[3] = {Vec3(x, -y, 0.0f), 0xFFFFFFFFu, 1.0f, 1.0f};
        ribbon->mVertexCount = 4;
        // The bounds are written by hand along with the vertices and have to enclose the same
        // quad; its z range is empty because it is flat.
        ribbon->mBoundsMin = Vec3(-x, -y, 0.0f);
        ribbon->mBoundsMax = Vec3(x, y, 0.0f);
        return ribbon;
    }

    // Depth 0 (nearest) over the left half of the bound target, no colour.
    static void nearDepthOnLeftHalf() {
        const auto& shader = Zarnik::getBuiltinShader(0);
        const auto& buffer = Zarnik::getBuiltinConstantBuffer(0);
        ASSERT_TRUE(shader && buffer);
        // Twenty floats: an identity matrix, then a row of four ones. With the identity the quad's
        // positions are already clip coordinates, so x from -1 to 0 is the left half of the
        // target.
        static constexpr float kRows[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
        std::memcpy(buffer->mapVsPs(0), kRows, sizeof(kRows));
        buffer->unmap();
        shader->apply(0, 0);
        Zarnik::setDepthStencilState(2);
        Zarnik::setRasterizerState(0);
        // Copied byte for byte into the vertex ring, so the layout has to stay three floats
        // followed by four colour bytes, 16 bytes in all.
        struct VERTEX_T {
            float x, y, z;
            uint8_t rgba[4];
        };
        const VERTEX_T quad[4] = {{-1.0f, 1.0f, 0.0f, {255, 255, 255, 255}},
                                  {-1.0f, -1.0f, 0.0f, {255, 255, 255, 255}},
                                  {0.0f, 1.0f, 0.0f, {255, 255, 255, 255}},
                                  {0.0f, -1.0f, 0.0f, {255, 255, 255, 255}}};
        // The four vertices are written into ring memory that is still mapped; the unmap has to
        // come before the draw that reads them.
        std::memcpy(Zarnik::allocVertices(Zarnik::VF_COLOR, 4), quad, sizeof(quad));
        Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX)->unmap();
        Zarnik::draw(4, Zarnik::TOPOLOGY_TRIANGLE_STRIP);
    }

    // Pixels of the scene that are not the clear colour.
    int litPixels() const {
        int lit = 0;
        std::vector<uint8_t> rgba;
        EXPECT_TRUE(scene().readPixels(rgba));
        // Steps over four bytes per pixel; the i + 3 bound also keeps a short or empty read from
        // running past the end.
        for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
            const Rgba p{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
            // A tolerance of 3 per channel keeps rounding in the target from counting as a lit
            // pixel.
            lit += near(p, kClearPixel, 3) ? 0 : 1;
        }
        return lit;
    }

    std::unique_ptr<Vx::tCamera> mCamera;
    std::shared_ptr<Zarnik::CConstantBuffer> mSceneBlock;
};

TEST_F(RibbonBandGpu, EveryProgramCompilesAndLinks) {
    for (uint32_t i = 0; i < tRizavodi::kShaderCount; ++i)
        EXPECT_NE(tRizavodi::getShader(i), nullptr) << tRizavodi::kShaderPaths[i];
}

TEST_F(RibbonBandGpu, ADollBandShowsHalfColourWhereItsStripLies) {
    auto ribbon = makeRibbon(6);
    ASSERT_NE(ribbon->mTarget, nullptr) << "flag 0x04 makes the own target at start";
    tRizavodi::drawMain(ribbon.get());
    EXPECT_TRUE(ribbon->mbBandDrawn) << "the plain program";
    // White at half strength is 0.5 * 255, about 128. An even blend over the clear colour would
    // give (255 + 51) / 2 = 153 in red instead, so this also tells that the scene does not show
    // through the band.
    EXPECT_TRUE(near(pixel(scene(), 32, 32), Rgba{128, 128, 128, 255}, 3)) << pixel(scene(), 32, 32);
    EXPECT_TRUE(near(pixel(scene(), 27, 30), Rgba{128, 128, 128, 255}, 3)) << pixel(scene(), 27, 30);
    // Three points near the corners and one above the band's middle, compared exactly: outside the
    // strip the pass may not alter the scene even by rounding.
    for (const auto& [x, y] : {std::pair{1, 1}, std::pair{62, 2}, std::pair{3, 60}, std::pair{32, 5}})
        EXPECT_EQ(pixel(scene(), x, y), kClearPixel) << x << "," << y;
}

TEST_F(RibbonBandGpu, TheOwnTargetIsDepthTestedAgainstTheScene) {
    auto ribbon = makeRibbon(6);
    // makeRibbon may leave another target bound, so the scene is bound again before the occluder
    // goes into its depth.
    bindScene();
    nearDepthOnLeftHalf();
    tRizavodi::drawMain(ribbon.get());
    // Columns 28 and 36 lie four to either side of the middle, and the occluder covers columns 0
    // to 31. It writes no colour, so a hidden band leaves the clear colour here.
    EXPECT_EQ(pixel(scene(), 28, 32), kClearPixel) << "behind the quad in front";
    EXPECT_TRUE(near(pixel(scene(), 36, 32), Rgba{128, 128, 128, 255}, 3)) << pixel(scene(), 36, 32);
}

TEST_F(RibbonBandGpu, TheGlowWidensTheLitArea) {
    auto ribbon = makeRibbon(6);
    tRizavodi::drawMain(ribbon.get());
    // Counted between the two passes on the same scene, so the later difference is the glow's
    // alone. The lower bound of 20 stops an empty band from passing.
    const int band = litPixels();
    ASSERT_GT(band, 20);
    tRizavodi::drawGlow(ribbon.get());
    const int glowing = litPixels();
    EXPECT_GT(glowing, band + 20) << "the blurred band spreads around the strip";
    const Rgba centre = pixel(scene(), 32, 32);
    EXPECT_GT(centre[0], 128) << "and brightens it: " << centre;
}

TEST_F(RibbonBandGpu, TheShadowPassWritesTheCascadesDepth) {
    mShadow->createTargets(32, 32);
    ASSERT_FALSE(mShadow->mCascades.empty());
    // Straight along +z: x and y of -100..100 over the map, z of -100..100 into 0..1.
    mShadow->mCascades[1].mLightViewProjection =
        Vx::makeOrthoMatrix(-100.0f, 100.0f, -100.0f, 100.0f, -100.0f, 100.0f);
    mShadow->mCurrentCascade = 1;
    // Both cascades are cleared to 1, so that a depth written into the wrong one would show in the
    // last check.
    Zarnik::setRenderTargetRaw(nullptr, mShadow->mCascades[0].mpDepth.get());
    Zarnik::clearDepthTarget(1.0f, 0);
    Zarnik::setRenderTargetRaw(nullptr, mShadow->mCascades[1].mpDepth.get());
    Zarnik::clearDepthTarget(1.0f, 0);
    auto ribbon = makeRibbon(13);
    tRizavodi::drawShadow(ribbon.get());
    const std::vector<float> depths = readDepthSlice(*mShadow->getDepthArray(), 1);
    // The band lies at z 0, which the range of -100 to 100 maps to 100 / 200 = 0.5. Each of the 32
    // texels spans 6.25 units: texel 16 starts at the origin, inside the band, while texel 1 ends
    // at -87.5, beyond its half width of 40.
    EXPECT_NEAR(depths[16 * 32 + 16], 0.5f, 1e-3f) << "the band's plane";
    EXPECT_FLOAT_EQ(depths[1 * 32 + 1], 1.0f) << "outside it";
    const std::vector<float> other = readDepthSlice(*mShadow->getDepthArray(), 0);
    EXPECT_FLOAT_EQ(other[16 * 32 + 16], 1.0f) << "only the current cascade";
}

// A thrown ribbon (the heroine's flags, 13) as a task of the frame: its update, its draw
// phase and the renderer's frame, with the scene captured under it and the glow.
class RibbonFrameGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mTasks = std::make_unique<Vx::sTask>(1);
        // With a stopped clock and a fixed delta of 1, every frame advances the ribbon by the same
        // step, whatever the speed of the machine.
        mTimer = std::make_unique<Vx::sTimer>(Vx::sTimer::stoppedClock());
        mTimer->mFixedDelta = 1.0f;
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        mRenderer->mClearColor = 0xFF4060A0u;
        addAmbientAndSun(Vx::ColorF(0.6f, 0.6f, 0.6f, 1.0f), Vec3(0.3f, -1.0f, 0.4f),
                         Vx::ColorF(1.0f, 1.0f, 1.0f, 1.0f));
        tRizavodi::loadShaders();
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 100.0f, 700.0f);
        mCamera->mTarget = Vec3(0.0f, 100.0f, 0.0f);
        mCamera->updateMatrices();
        mOwner.r3 = Vx::Vec4(-60.0f, 60.0f, 0.0f, 1.0f);
    }
    void TearDown() override {
        // The tasks are killed and given one more update while the shaders, timer and camera still
        // exist; only then does the list itself go.
        mTasks->killAll();
        mTasks->updateFrame();
        mTasks.reset();
        tRizavodi::releaseShaders();
        mCamera.reset();
        mTimer.reset();
        mRegistry->setSceneBinder(nullptr);
        ModelShaderGpuFixture::TearDown();
    }

    // One round is update, draw, render: the renderer's frame has to come after the tasks have
    // moved and drawn.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            mTasks->updateFrame();
            mTasks->draw();
            mRenderer->render();
        }
    }
    // The scene target is blitted into a plain target of format 0 first, so that the bytes come
    // back four to a pixel as differs expects.
    std::vector<uint8_t> readFrame() {
        auto rgba8 = Zarnik::createRenderTarget(kSize, kSize, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), kSize, kSize, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }
    // Compares the three colour channels and leaves alpha out. Pixel (2, 1) of a 64 wide image
    // starts at byte (64 + 2) * 4 = 264. The coordinates are not checked here, so callers keep
    // them on the image.
    static bool differs(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x, int y) {
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 4;
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(int(a[at + c]) - int(b[at + c])) > 4) return true;
        }
        return false;
    }

    // The ribbon's matrix callable returns a reference to this and the anchors hold its address,
    // so it has to outlive the task; TearDown ends the tasks while it still exists.
    Vx::Matrix mOwner;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::sTimer> mTimer;
    std::unique_ptr<Vx::tCamera> mCamera;
};

TEST_F(RibbonFrameGpu, AThrownRibbonDrawsWhereItsStripLies) {
    // The reference image is taken before the ribbon exists; every later comparison is against it.
    frames(1);
    const std::vector<uint8_t> empty = readFrame();

    tRizavodi::PARAM_T param;
    param.mMatrixFunc = [this]() -> const Vx::Matrix& { return mOwner; };
    auto* ribbon = new tRizavodi(param, 13);
    for (int i = 0; i < 11; ++i) {
        RIZAVODI_ANCHOR_T anchor;
        // Eleven anchors in a rising line, offset from the owner at (-60, 60, 0): the first sits
        // on it and the last at (-60 + 80, 60 + 40) = (20, 100).
        anchor.mAttachment = Vx::cAttachment(&mOwner, Vec3(8.0f * i, 4.0f * i, 0.0f));
        anchor.mDirection = Vec3(0.0f, 0.0f, 1.0f);
        anchor.mStream = 1.5f;
        ribbon->addPoint(anchor);
    }
    ASSERT_TRUE(mTasks->add(ribbon, tRizavodi::kTaskList));
    frames(1);
    // Thrown from its first anchor up and to the right.
    cRizavodiTopEx& tip = *ribbon->mTip;
    tip.mbHitTest = false;
    tip.mAnchorAttachment = ribbon->mPoints.front().mAttachment;
    // The line runs from (-60, 60, 0) to (140, 180, 0), a length of about 233. Target, length and
    // direction are set by hand here and have to describe the same line, before the state change
    // puts the tip to use.
    const Vec3 from = tip.mAnchorAttachment.getPosition();
    const Vec3 target = from + Vec3(200.0f, 120.0f, 0.0f);
    tip.setTarget(target);
    tip.mLength = Vec3::distance(target, from);
    tip.mStretchDirection = Vec3::normalize(target - from);
    ribbon->setState(tRizavodi::STATE_OUT);
    frames(6);
    const std::vector<uint8_t> drawn = readFrame();
    ASSERT_EQ(ribbon->mVertexCount, 338u) << "out: the tip's long chain";

    // The middle of each inner quad of the strip, where it is on screen, shows the band.
    int inside = 0;
    int shown = 0;
    // With 338 vertices k runs from 2 to 334, which gives 167 quads; neighbouring quads share a
    // pair.
    for (uint32_t k = 2; k + 3 < ribbon->mVertexCount; k += 2) {
        const Vec3 centre = (ribbon->mVertices[k].mPosition + ribbon->mVertices[k + 1].mPosition +
                             ribbon->mVertices[k + 2].mPosition + ribbon->mVertices[k + 3].mPosition) *
                            0.25f;
        const Vec3 s = Vx::projectToScreen(centre, static_cast<float>(kSize), static_cast<float>(kSize),
                                           mCamera->getProjectionMatrix(), mCamera->getViewMatrix());
        const int x = static_cast<int>(s.x);
        const int y = static_cast<int>(s.y);
        // Part of the throw may leave the image. Such quads are not counted at all, and skipping
        // them also keeps differs within its buffers.
        if (x < 0 || y < 0 || x >= static_cast<int>(kSize) || y >= static_cast<int>(kSize)) continue;
        ++inside;
        shown += differs(empty, drawn, x, y) ? 1 : 0;
    }
    // Without this floor a strip almost wholly off screen could pass the share below on a handful
    // of samples. With 100 quads inside, more than 80 have to show.
    ASSERT_GT(inside, 50);
    EXPECT_GT(shown, inside * 8 / 10) << shown << " of " << inside;
    // Nothing changes outside the band's rectangle with its margin.
    const Vx::cRangeValue<Vx::Vec2> rect =
        ribbon->getScreenRect(static_cast<float>(kSize), static_cast<float>(kSize), true);
    int outside = 0;
    for (int y = 0; y < static_cast<int>(kSize); ++y) {
        for (int x = 0; x < static_cast<int>(kSize); ++x) {
            const bool in =
                x >= rect.mMin.x - 1 && x <= rect.mMax.x + 1 && y >= rect.mMin.y - 1 && y <= rect.mMax.y + 1;
            // One extra pixel around the rectangle allows for rounding at its border; beyond that
            // a single changed pixel fails the test.
            if (!in && differs(empty, drawn, x, y)) ++outside;
        }
    }
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace yoha::test
