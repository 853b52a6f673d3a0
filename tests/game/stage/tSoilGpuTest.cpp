// The soil on Mesa offscreen: the plough mask, the presses into the height targets, the
// targets' turns, the surface's pixels and the blocks as the GPU holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "../render/ModelShaderGpuFixture.h"
#include "device/Draw.h"
#include "device/RenderState.h"
#include "device/RenderTarget.h"
#include "farming/cSpecTanbo.h"
#include "farming/cSpecTanboSoil.h"
#include "graphics/tCamera.h"
#include "stage/tSoil.h"
#include "state/sSpec.h"
#include "system/cRandomPool.h"

namespace yoha::test {
namespace {

using Vx::Vec2;
using Vx::Vec3;
using Vx::Vec4;

// Packed as 0xAARRGGBB: the readbacks below recognise it by low red, low green and high blue.
constexpr uint32_t kClear = 0xFF0000FFu;  // blue

// Each test gets a freshly started soil of 200 x 200 whose base height adds nothing, so what it
// reads from the height targets comes from its own presses. The soil's methods are called
// directly, without a task scheduler, so a test decides when hits are queued and when they are
// drawn.
class tSoilGpu : public ModelShaderGpuFixture {
protected:
    void SetUp() override {
        ModelShaderGpuFixture::SetUp();
        mPool = std::make_unique<Vx::cRandomPool>(1, 7);
        mSpec = std::make_unique<sSpec>();
        // The lambda holds the fixture's this pointer, so it must not be called once the fixture
        // is gone.
        mRegistry->setSceneBinder([this](const Vx::sShader::SCENE_T& scene) { mGame->setupScene(scene); });
        mRenderer->mClearColor = kClear;
        tSoil::setupSharedResources();
        mSoil = std::make_unique<tSoil>();
        mSoil->mParam.mSize = Vec2(200.0f, 200.0f);
        // With the base scaled to 0, untouched ground reads exactly 0 and the tests can compare it
        // with EXPECT_EQ.
        mSoil->mParam.mDefaultHeightScale = 0.0f;
        mSoil->start();
    }
    void TearDown() override {
        // The soil goes before the shared resources it draws with, and the GPU fixture is torn
        // down last. Leaving this to the members' destructors would be too late, as they run after
        // TearDown.
        mSoil.reset();
        tSoil::releaseSharedResources();
        mSpec.reset();
        mPool.reset();
        ModelShaderGpuFixture::TearDown();
    }
    // Points into the paddy's own grid of 32 x 32 bytes, row after row, so writes here are what
    // the soil reads next.
    uint8_t* plow() { return mSpec->getTanbo()->getSoil()->Plow; }

    // A height target's texels (RGBA floats, rows from the top).
    std::vector<float> heights(uint8_t index) const {
        const Zarnik::CTextureData& data = *mSoil->getHeightTarget(index)->getData();
        // Four floats a texel. The GL call below is given this size in bytes, hence the sizeof
        // there.
        std::vector<float> texels(static_cast<size_t>(data.getWidth()) * data.getHeight() * 4);
        glGetTextureImage(data.getTexture(), 0, GL_RGBA, GL_FLOAT,
                          static_cast<GLsizei>(texels.size() * sizeof(float)), texels.data());
        return texels;
    }
    // Red carries the height. The index relies on the target being mHeightSide texels wide.
    float red(const std::vector<float>& texels, uint32_t x, uint32_t y) const {
        return texels[(static_cast<size_t>(y) * mSoil->mHeightSide + x) * 4];
    }
    // Takes the radius in the plane's own units, where u and v run from -1 to 1. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void press(float u, float v, float radius, float strength, uint32_t kind = tSoil::kTypeId) {
        EFFECT_HIT_T hit;
        hit.mKind = kind;
        // Undoes the soil's own scaling, which divides the size by the plane's diagonal and
        // doubles it: 0.1 gives a size of 14.14, and 14.14 / 282.84 x 2 is 0.1 again.
        hit.mSize = radius * std::sqrt(2.0f * 200.0f * 200.0f) * 0.5f;
        hit.mStrength = strength;
        // A forced hit is taken even when the soil is disabled or culled.
        hit.mForce = 1;
        ASSERT_TRUE(mSoil->receiveLocal(hit, u, v));
    }

    std::unique_ptr<Vx::cRandomPool> mPool;
    std::unique_ptr<sSpec> mSpec;
    std::unique_ptr<tSoil> mSoil;
};

TEST_F(tSoilGpu, ThePloughMaskIsTheGrid) {
    // 37 is odd, so any 256 cells in a row hold 256 different values. Row 0 starts with 11 and row
    // 31 with 107, so a mask drawn upside down or mirrored cannot match.
    for (uint32_t i = 0; i < cSpecTanboSoil::kPlowSize; ++i)
        plow()[i] = static_cast<uint8_t>((i * 37u + 11u) % 256u);
    mSoil->renderPlowMask();
    EXPECT_FALSE(mSoil->mbMaskDirty);
    std::vector<uint8_t> texels(cSpecTanboSoil::kPlowSize);
    // One byte a texel. Rows of 32 bytes already meet GL's default pack alignment of 4, so the
    // texels arrive without padding and line up with the grid.
    glGetTextureImage(mSoil->getPlowMask()->getData()->getTexture(), 0, GL_RED, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(texels.size()), texels.data());
    // Mismatches are counted so that a wrong mask gives one failure with a number instead of up to
    // 1024 messages.
    int wrong = 0;
    for (uint32_t i = 0; i < cSpecTanboSoil::kPlowSize; ++i) wrong += texels[i] != plow()[i] ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "row 0 of the grid is the top row of the mask";
}

TEST_F(tSoilGpu, APressRaisesRedAroundItsCentreOnly) {
    // Empties the queue, so that the press below is the only hit the update draws.
    mSoil->takeHits();
    press(0.0f, 0.0f, 0.1f, 0.5f);
    mSoil->updateHeightField();
    // The update draws the press into target 0, writes heights with normals into target 1 and
    // steps the counter. The target to read is mCurrent % 2.
    ASSERT_EQ(mSoil->mCurrent, 1u);
    const uint32_t n = mSoil->mHeightSide;
    const uint32_t c = n / 2;
    // The quad's corners lie 0.1 from the centre at 45 degrees: a square of half side
    // 0.0707 of the plane, 18 texels of 512.
    const uint32_t half = static_cast<uint32_t>(0.0707f * n / 2.0f);
    const std::vector<float> pressed = heights(0);
    EXPECT_NEAR(red(pressed, c, c), 0.5f, 1e-3f);
    // This texel lies 15 across and 15 up, 21.2 from the centre, yet is pressed, while the next
    // one checked, 21 straight to the right, is not. No disc could give both, so the shape is a
    // square with its sides along the axes.
    EXPECT_NEAR(red(pressed, c + half - 3, c - half + 3), 0.5f, 1e-3f);
    EXPECT_EQ(red(pressed, c + half + 3, c), 0.0f);
    EXPECT_EQ(red(pressed, c, c - half - 3), 0.0f);
    EXPECT_EQ(red(pressed, 5, 5), 0.0f);
    // The other target now holds the height and a normal, flat away from the press.
    const std::vector<float> read = heights(1);
    EXPECT_NEAR(red(read, c, c), 0.5f, 1e-3f);
    // Texel (5, 5), far from the press. After the height come the normal's x, y and z, which on
    // level ground are 0, 1, 0.
    const float* flat = &read[(static_cast<size_t>(5) * n + 5) * 4];
    EXPECT_NEAR(flat[1], 0.0f, 1e-3f);
    EXPECT_NEAR(flat[2], 1.0f, 1e-3f);
    EXPECT_NEAR(flat[3], 0.0f, 1e-3f);
    // On the centre row, 18 texels to the right, where the height drops from 0.5 to 0.
    const float* edge = &read[(static_cast<size_t>(c) * n + c + half) * 4];
    EXPECT_GT(edge[1], 0.01f) << "at the press's right edge the ground falls away: the normal leans to +x";
}

TEST_F(tSoilGpu, FramesWithHitsTakeTurnsAndOthersKeepTheTarget) {
    // A footprint's strength is multiplied by this value, so with 1 the footprint below arrives at
    // its full 0.25.
    mSoil->mParam.mMaterials[tSoil::MATERIAL_CURRENT].mFootprint = 1.0f;
    // Bound by hand because no renderer frame runs here. The last check needs to know which target
    // was bound before the soil switched to its own.
    Zarnik::setRenderTarget(mRenderer->getSceneTarget().get(), nullptr);
    mSoil->render();
    EXPECT_EQ(mSoil->mCurrent, 1u) << "the first frame fills both and computes the normals";
    const Zarnik::CRenderTarget* first = mSoil->getReadTarget().get();
    EXPECT_EQ(first, mSoil->getHeightTarget(1).get());
    mSoil->render();
    EXPECT_EQ(mSoil->mCurrent, 1u);
    EXPECT_EQ(mSoil->getReadTarget().get(), first) << "no hits: the same target";
    // The queued hit makes the next render draw into the target just read and put the result into
    // the other one.
    press(0.5f, 0.5f, 0.05f, 0.25f);
    mSoil->render();
    EXPECT_EQ(mSoil->mCurrent, 2u);
    EXPECT_EQ(mSoil->getReadTarget().get(), mSoil->getHeightTarget(0).get());
    // The second press is a footprint, so both kinds go through the same turns.
    press(-0.5f, 0.5f, 0.05f, 0.25f, tSoil::kFootprintKind);
    mSoil->render();
    EXPECT_EQ(mSoil->getReadTarget().get(), first);
    // Both presses are in the target read now.
    const std::vector<float> read = heights(1);
    const uint32_t n = mSoil->mHeightSide;
    // Rows count from the top, so u = 0.5, v = 0.5 is column 3n/4 and row n/4. The earlier press
    // survives because each turn carries the whole height field over.
    EXPECT_NEAR(red(read, n * 3 / 4, n / 4), 0.25f, 1e-3f);
    EXPECT_NEAR(red(read, n / 4, n / 4), 0.25f, 1e-3f);
    EXPECT_EQ(Zarnik::getCurrentState().colorTarget, mRenderer->getSceneTarget().get())
        << "the renderer's target is bound again";
}

TEST_F(tSoilGpu, ResetFromThePloughGridRebuildsTheMarks) {
    // Lets the first frame's filling happen before the reset, so that the rebuild starts from a
    // soil already in use.
    mSoil->render();
    mSoil->takeHits();
    plow()[16 * 32 + 16] = 255;  // the cell at the plane's centre
    mSoil->mParam.mPlowRestoreForce = 2.0f;
    // Only queues a mark for each ploughed cell and flags the mask and the heights for rebuilding.
    // The drawing happens in the render that follows.
    mSoil->resetFromPlowGrid();
    mSoil->render();
    const uint32_t n = mSoil->mHeightSide;
    const std::vector<float> read = heights(mSoil->mCurrent % 2);
    // The mark may be turned by any angle, but its centre texel is covered whichever way it lies.
    EXPECT_NEAR(red(read, n / 2, n / 2), 3.6f, 0.01f) << "255 x 1.8 x 2";
    EXPECT_EQ(red(read, n / 4, n / 4), 0.0f) << "the base height scale is 0";
    std::vector<uint8_t> mask(cSpecTanboSoil::kPlowSize);
    glGetTextureImage(mSoil->getPlowMask()->getData()->getTexture(), 0, GL_RED, GL_UNSIGNED_BYTE,
                      static_cast<GLsizei>(mask.size()), mask.data());
    EXPECT_EQ(mask[16 * 32 + 16], 255);
    // All cells but the ploughed one, 1024 - 1, must be 0, so the mark does not bleed into its
    // neighbours.
    EXPECT_EQ(std::count(mask.begin(), mask.end(), 0), 1023);
}

TEST_F(tSoilGpu, TheSurfaceSeenFromAboveCoversItsProjection) {
    // Set after start() but before the first frame, which is when the base height is filled in.
    mSoil->mParam.mDefaultHeightScale = 1.0f;  // the white default height texture: 1 x 15
    Vx::tCamera camera(0);
    camera.mPosition = Vec3(0.0f, 400.0f, -250.0f);
    camera.mTarget = Vec3(0.0f, 0.0f, 0.0f);
    camera.updateMatrices();
    // Queues the surface on its layer. Nothing reaches the scene target until the renderer's frame
    // below.
    mSoil->draw();
    ASSERT_EQ(mRenderer->getDrawList(tSoil::kDrawLayer).getCount(), 1u);
    mRenderer->render();

    // The scene is copied into a target of the same 64 x 64 pixels that reads back as four bytes a
    // pixel.
    auto rgba8 = Zarnik::createRenderTarget(64, 64, 0, 7, 1, 1);
    Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(rgba8->readPixels(bytes));
    // The projected corners of the lifted square, and its area by the shoelace formula.
    Vec3 s[4];
    // Half the size of 200 each way. The corners must follow each other around the square, as the
    // area formula fails on a crossed order.
    const Vec3 corners[4] = {{-100.0f, 15.0f, -100.0f},
                             {100.0f, 15.0f, -100.0f},
                             {100.0f, 15.0f, 100.0f},
                             {-100.0f, 15.0f, 100.0f}};
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, area = 0.0f;
    for (int i = 0; i < 4; ++i) {
        s[i] = Vx::projectToScreen(corners[i], 64.0f, 64.0f, camera.getProjectionMatrix(),
                                   camera.getViewMatrix());
        minX = std::min(minX, s[i].x);
        maxX = std::max(maxX, s[i].x);
        minY = std::min(minY, s[i].y);
        maxY = std::max(maxY, s[i].y);
    }
    for (int i = 0; i < 4; ++i) area += s[i].x * s[(i + 1) % 4].y - s[(i + 1) % 4].x * s[i].y;
    // The sum's sign depends on the direction in which the corners run on screen, so only its
    // magnitude counts.
    area = std::fabs(area) * 0.5f;
    int covered = 0;
    int outside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t* p = &bytes[(static_cast<size_t>(y) * 64 + x) * 4];
            // Still the clear colour, with a few levels of tolerance per channel.
            if (p[0] < 8 && p[1] < 8 && p[2] > 247) continue;
            ++covered;
            // Tested against the bounding rectangle of the projected square, with a pixel to spare
            // for rounding at the edges.
            if (x < minX - 1.0f || x > maxX + 1.0f || y < minY - 1.0f || y > maxY + 1.0f) ++outside;
        }
    }
    // Guards the next check: if the projection collapsed to nothing, a share of its area would be
    // reached by any picture.
    EXPECT_GT(area, 200.0f);
    EXPECT_GT(covered, static_cast<int>(area * 0.9f)) << "area " << area;
    EXPECT_EQ(outside, 0);

    // Seen from below, the culled back faces leave the scene clear.
    camera.mPosition = Vec3(0.0f, -400.0f, -250.0f);
    camera.updateMatrices();
    // The surface is queued again for the new view, and the second blit overwrites the first
    // picture.
    mSoil->draw();
    mRenderer->render();
    Zarnik::blit(rgba8.get(), 64, 64, *mRenderer->getSceneTarget(), 4);
    ASSERT_TRUE(rgba8->readPixels(bytes));
    int below = 0;
    for (size_t i = 0; i < bytes.size(); i += 4)
        below += (bytes[i] < 8 && bytes[i + 1] < 8 && bytes[i + 2] > 247) ? 0 : 1;
    EXPECT_EQ(below, 0);
}

TEST_F(tSoilGpu, BlocksAsTheGpuHoldsThem) {
    tSoil::cParam& p = mSoil->mParam;
    // Nearly every value in these settings differs from its neighbours, so two fields swapped in a
    // block show up.
    p.mPlowColor = Vec4(0.1f, 0.2f, 0.3f, 0.4f);
    // The 1 in w is there to be dropped: the block must hold 0 in that place.
    p.mPlowGlow = Vec4(0.5f, 0.6f, 0.7f, 1.0f);
    p.mHeightColorLow = Vec4(0.01f, 0.02f, 0.03f, 1.0f);
    p.mHeightColorHigh = Vec4(0.9f, 0.8f, 0.7f, 1.0f);
    p.mHeightRange = Vec2(-2.0f, 3.0f);
    p.mHeight = 17.0f;
    // The surface is drawn with this set, the blended one, so the values go straight into it.
    tSoil::MATERIAL_T& m = p.mMaterials[tSoil::MATERIAL_CURRENT];
    m.mNormalFlat = 0.25f;
    m.mDetailIntensity = 0.75f;
    m.mSpecularColor = Vec4(0.3f, 0.4f, 0.5f, 0.6f);
    m.mRimColor = Vec4(0.7f, 0.6f, 0.5f, 0.4f);
    m.mRoughness = 0.125f;
    m.mFresnel = 0.625f;
    Zarnik::setRenderTarget(mRenderer->getSceneTarget().get(), nullptr);
    mSoil->renderSurface();
    const std::vector<float> soil = boundFloats(3, 24);
    // Six rows of four floats: plough colour, glow, low colour, high colour, then the height range
    // with the height behind it, and last the flat normal and detail values followed by two zeros.
    const std::vector<float> want = {0.1f,  0.2f,  0.3f,  0.4f,         0.5f,  0.6f,  0.7f, 0.0f,
                                     0.01f, 0.02f, 0.03f, 1.0f,         0.9f,  0.8f,  0.7f, 1.0f,
                                     -2.0f, 3.0f,  17.0f, 0.003921569f, 0.25f, 0.75f, 0.0f, 0.0f};
    EXPECT_EQ(soil, want);
    const std::vector<float> material = boundFloats(1, 36);
    EXPECT_EQ(material[0], 1.0f) << "the soil's world matrix";
    // An index times 4 is the byte offset: 24 is 96, 28 is 112 and 32 is 128. Rim colour comes
    // before specular colour, the reverse of the order in which they are set above.
    EXPECT_EQ((std::vector<float>(material.begin() + 24, material.begin() + 28)),
              (std::vector<float>{0.7f, 0.6f, 0.5f, 0.4f}))
        << "rim colour at 96";
    EXPECT_EQ((std::vector<float>(material.begin() + 28, material.begin() + 32)),
              (std::vector<float>{0.3f, 0.4f, 0.5f, 0.6f}))
        << "specular colour at 112";
    EXPECT_EQ((std::vector<float>(material.begin() + 32, material.begin() + 35)),
              (std::vector<float>{0.125f, 0.625f, 0.0f}))
        << "roughness, fresnel, 0 at 128";
    EXPECT_EQ(material[23], 0.0f) << "no shadows";
}

}  // namespace
}  // namespace yoha::test
