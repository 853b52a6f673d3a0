// The rice passes on Mesa offscreen: the shared programs, the main pass's pixels, the shadow
// pass's depth and the two constant blocks as the GPU holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "../../framework/graphics/DepthArrayReadback.h"
#include "../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderTarget.h"
#include "graphics/tCamera.h"
#include "render/ModelShaderBuffers.h"
#include "stage/tTanbo.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

using Vx::Vec3;

// The lowest byte is blue, so cover() recognises the background as red and green near 0 and blue
// near 255. Change both together.
constexpr uint32_t kClear = 0xFF0000FFu;  // blue

// The fixture prepares the camera and the shared rice resources but no field, so a test can set
// materials or shadow targets before it calls makeField().
class tTanboGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mPool = std::make_unique<Vx::cRandomPool>(1, 99);
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        mRenderer->mClearColor = kClear;
        mCamera = std::make_unique<Vx::tCamera>(0);
        mCamera->mPosition = Vec3(0.0f, 60.0f, -120.0f);
        mCamera->mTarget = Vec3(0.0f, 25.0f, 0.0f);
        mCamera->updateMatrices();
        tTanbo::setupSharedResources();
    }
    void TearDown() override {
        // The field goes first, while the shared resources and the base fixture's renderer still
        // exist. The base TearDown() comes last because the earlier steps work on top of it.
        mField.reset();
        tTanbo::releaseSharedResources();
        mCamera.reset();
        mPool.reset();
        ModelShaderGpuFixture::TearDown();
    }

    // A field of the given hills (field-local x, z; cut or not) grown to a phase, drawn into
    // the renderer's lists.
    void makeField(const std::vector<std::pair<Vx::Vec2, bool>>& hills, uint8_t phase, float growth) {
        // An earlier field is replaced here, so one test may call this helper twice.
        mField = std::make_unique<tTanbo>(tTanbo::KIND_PADDY);
        tTanbo::PADDY_SNAPSHOT_T& s = mField->editSnapshot();
        s.mbValid = true;
        s.mStepType = 5;
        s.mCropPhase = phase;
        s.mGrowth = growth;
        for (const auto& [at, cut] : hills) {
            tTanbo::HILL_T hill;
            hill.mMatrix.r3 = Vx::Vec4(at.x, 0.0f, at.y, 1.0f);
            hill.mbCut = cut;
            s.mHills.push_back(hill);
            // Only uncut hills count as standing: one cut and one uncut hill give two entries in
            // mHills and a count of 1. The sum is an int, hence the cast back.
            s.mStandingCount = static_cast<uint16_t>(s.mStandingCount + (cut ? 0 : 1));
        }
        mField->updateHillMatrices();
        // updateA() is not run, so phase and growth are set by hand in three places: the snapshot,
        // the field and the template's input. They have to agree.
        mField->mPhase = phase;
        mField->mGrowth = growth;
        cInakabu::FIELD_T state;
        state.mbHasHills = true;
        state.mPhase = phase;
        state.mGrowth = growth;
        bool dirty = false;
        mField->mTemplate.update(state, dirty);
        // This only queues the field in the draw lists. Pixels appear once the test calls
        // mRenderer->render().
        mField->drawRice();
    }

    // The scene target as RGBA8, rows from the top.
    std::vector<uint8_t> sceneBytes() {
        auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
        Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(rgba8->readPixels(bytes));
        return bytes;
    }
    // Pixels that are not the clear colour, and their bounding box.
    struct COVER_T {
        // The box starts inside out, so the first covered pixel sets all four sides. With nothing
        // covered it stays that way, so the sides mean something only when mCount is above 0.
        int mCount = 0;
        int mMinX = 64, mMinY = 64, mMaxX = -1, mMaxY = -1;
    };
    COVER_T cover() {
        const std::vector<uint8_t> bytes = sceneBytes();
        COVER_T c;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                // Four bytes a pixel, row by row: x = 3, y = 2 starts at byte (2 * 64 + 3) * 4 =
                // 524.
                const uint8_t* p = &bytes[(static_cast<size_t>(y) * 64 + x) * 4];
                // Background may be off pure blue by up to 7 steps in each channel, which leaves
                // room for rounding in the format conversion. Alpha is ignored.
                if (p[0] < 8 && p[1] < 8 && p[2] > 247) continue;
                ++c.mCount;
                c.mMinX = std::min(c.mMinX, x);
                c.mMaxX = std::max(c.mMaxX, x);
                c.mMinY = std::min(c.mMinY, y);
                c.mMaxY = std::max(c.mMaxY, y);
            }
        }
        return c;
    }
    // The screen rectangle of a hill's box (-40, 0, -40) .. (40, 130, 40).
    void projectedBox(const Vec3& at, float& minX, float& minY, float& maxX, float& maxY) const {
        minX = minY = 1e9f;
        maxX = maxY = -1e9f;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the side on each axis: i = 5 is binary 101 and gives
            // (40, 0, 40). All eight corners are needed, since under perspective any of them can
            // be the outermost.
            const Vec3 corner = at + Vec3(i & 1 ? 40.0f : -40.0f, i & 2 ? 130.0f : 0.0f, i & 4 ? 40.0f : -40.0f);
            const Vec3 s = Vx::projectToScreen(corner, 64.0f, 64.0f, mCamera->getProjectionMatrix(),
                                               mCamera->getViewMatrix());
            minX = std::min(minX, s.x);
            maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y);
            maxY = std::max(maxY, s.y);
        }
    }

    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<Vx::tCamera> mCamera;
    std::unique_ptr<tTanbo> mField;
};

// SetUp() has already loaded the programs, so they are released first to see the count go from 0
// to 8. They stay loaded for TearDown() to release.
TEST_F(tTanboGpu, TheEightProgramsCompile) {
    // Loaded on the main thread, each program is made at once; a compile error throws.
    tTanbo::releaseSharedResources();
    EXPECT_EQ(tTanbo::countSharedShaders(), 0u);
    tTanbo::setupSharedResources();
    EXPECT_EQ(tTanbo::countSharedShaders(), 8u);
}

TEST_F(tTanboGpu, AHillLeavesRicePixelsInsideItsBox) {
    makeField({{Vx::Vec2(0.0f, 0.0f), false}}, 5, 0.6f);
    EXPECT_EQ(mRenderer->getDrawList(2).getCount(), 1u);
    mRenderer->render();
    const COVER_T c = cover();
    EXPECT_GT(c.mCount, 20);
    float minX, minY, maxX, maxY;
    projectedBox(Vec3(), minX, minY, maxX, maxY);
    // The cast drops the fraction, and one more pixel of slack on each side absorbs rasterisation
    // at the edge.
    EXPECT_GE(c.mMinX, static_cast<int>(minX) - 1);
    EXPECT_LE(c.mMaxX, static_cast<int>(maxX) + 1);
    EXPECT_GE(c.mMinY, static_cast<int>(minY) - 1);
    EXPECT_LE(c.mMaxY, static_cast<int>(maxY) + 1);
}

TEST_F(tTanboGpu, HarvestedHillsAreBinnedButNotDrawn) {
    makeField({{Vx::Vec2(0.0f, 0.0f), true}, {Vx::Vec2(0.0f, 0.0f), false}}, 5, 0.6f);
    EXPECT_EQ(mField->mBins[0].mCount, 2u);
    // The second hill is cut after makeField() has already binned both. An empty picture therefore
    // shows that the cut flag is read at render time, not just when the hills are binned.
    mField->editSnapshot().mHills[1].mbCut = true;
    mRenderer->render();
    EXPECT_EQ(cover().mCount, 0);
}

TEST_F(tTanboGpu, DepthProgramsWriteTheCascades) {
    mConfig->mShadow = 2;
    mShadow->createTargets(64, 64);
    // A shadow range the camera cannot give keeps the cascades' matrices as set here.
    mShadow->mNear = 1e9f;
    // With the main camera's matrix in every cascade, the hill lands in each depth slice where it
    // also stands on screen.
    for (auto& cascade : mShadow->mCascades) cascade.mLightViewProjection = mCamera->getViewProjectionMatrix();
    makeField({{Vx::Vec2(0.0f, 0.0f), false}}, 6, 0.9f);
    for (auto& bin : mField->mBins) {
        // The entries exist only after makeField() has binned the hills, so the masks are
        // overwritten here, before render() uses them. 0xF sets the four lowest bits.
        for (uint16_t k = 0; k < bin.mCount; ++k) bin.mEntries[k].mShadowMask = 0xF;
    }
    mRenderer->render();
    for (int slice = 0; slice < 2; ++slice) {
        const std::vector<float> depths = readDepthSlice(*mShadow->getDepthArray(), slice);
        // Untouched texels hold the clear depth of exactly 1, so anything clearly below it was
        // written by the hill.
        const auto written = std::count_if(depths.begin(), depths.end(), [](float d) { return d < 0.999f; });
        EXPECT_GT(written, 20) << "cascade " << slice;
        const auto cleared = std::count(depths.begin(), depths.end(), 1.0f);
        EXPECT_GT(cleared, 20) << "around the hill the cleared depth stays";
    }
    EXPECT_GT(cover().mCount, 20) << "and the main pass draws as before";
}

TEST_F(tTanboGpu, BlocksAsTheGpuHoldsThem) {
    tTanbo::sMaterials[tTanbo::PART_EAR].mColor = Vx::Vec4(0.9f, 0.8f, 0.2f, 1.0f);
    tTanbo::sMaterials[tTanbo::PART_EAR].mRimColor = Vx::Vec4(0.1f, 0.2f, 0.3f, 0.5f);
    tTanbo::sMaterials[tTanbo::PART_EAR].mRoughness = 0.25f;
    makeField({{Vx::Vec2(10.0f, 0.0f), false}}, 6, 0.9f);
    mField->mTime = 7.0f;
    // The field is rendered straight into the target, without mRenderer->render(), so that no
    // later pass rebinds the constant blocks before they are read back.
    Zarnik::setRenderTarget(mRenderer->getSceneTarget().get(), nullptr);
    mField->render();
    // The ears draw last: their material and the last hill's block stay bound.
    const std::vector<float> material = boundFloats(1, 36);
    // Float n lies at byte 4n. Floats 0 to 15 are the world matrix, and 0 and 5 are on its
    // diagonal, so both are 1 for a field that is neither turned nor scaled.
    EXPECT_EQ(material[0], 1.0f);
    EXPECT_EQ(material[5], 1.0f) << "the field's world matrix";
    EXPECT_EQ((std::vector<float>(material.begin() + 16, material.begin() + 20)),
              (std::vector<float>{0.9f, 0.8f, 0.2f, 1.0f}));
    EXPECT_EQ((std::vector<float>(material.begin() + 20, material.begin() + 24)),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}))
        << "bytes 80-91 zero, and shadows off at 92";
    // The rim colour fills floats 24 to 27; its first and last components are enough to catch a
    // shifted layout.
    EXPECT_EQ(material[24], 0.1f);
    EXPECT_EQ(material[27], 0.5f);
    EXPECT_EQ((std::vector<float>(material.begin() + 28, material.begin() + 32)),
              (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(material[32], 0.25f);
    // This test sets the roughness only, so 0.5 here is the material's default.
    EXPECT_EQ(material[33], 0.5f);
    EXPECT_EQ(material[34], 0.0f);

    const std::vector<float> hill = boundFloats(2, 40);
    // The fourth matrix row starts at float 12, so this is the x of 10 given to makeField().
    EXPECT_EQ(hill[12], 10.0f) << "the hill's own matrix, in the field";
    EXPECT_EQ(hill[15], 1.0f);
    EXPECT_EQ(hill[37], 7.0f) << "the field's time";
    // The expected length is taken from the template, because it follows from growth and is not a
    // number chosen here.
    EXPECT_EQ(hill[38], mField->mTemplate.mVisible.front()->mLength.mNow);
    EXPECT_EQ(hill[39], 0.0f) << "bytes 156-159";
    EXPECT_EQ(hill[36], 0.0f) << "no wind, no strength";

    // Below phase 6 the ears are not drawn: the leaves' material is the last one bound.
    tTanbo::sMaterials[tTanbo::PART_LEAF].mColor = Vx::Vec4(0.1f, 0.7f, 0.1f, 1.0f);
    makeField({{Vx::Vec2(10.0f, 0.0f), false}}, 5, 0.9f);
    Zarnik::setRenderTarget(mRenderer->getSceneTarget().get(), nullptr);
    mField->render();
    const std::vector<float> leaf = boundFloats(1, 20);
    EXPECT_EQ((std::vector<float>(leaf.begin() + 16, leaf.begin() + 20)),
              (std::vector<float>{0.1f, 0.7f, 0.1f, 1.0f}));
    // The materials are static and this fixture's TearDown() does not assign them, so the test
    // puts the defaults back itself.
    tTanbo::sMaterials = {};
}

}  // namespace
}  // namespace yoha::test
