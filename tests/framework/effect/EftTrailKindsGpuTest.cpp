// Bolts and spirals drawn by their elements to a small target and read back. No camera is
// active, so the view-projection is the identity and positions are clip coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../../device/GpuFixture.h"
#include "../graphics/GraphicsManagers.h"
#include "EftTrailTestSupport.h"
#include "device/Draw.h"
#include "device/FileTexture.h"
#include "device/RenderState.h"
#include "device/TransientBuffer.h"
#include "effect/cEftGroup.h"
#include "effect/sEffect.h"
#include "effect/tEftElect.h"
#include "effect/tEftSpark.h"
#include "effect/tEftSpiral.h"
#include "graphics/sGraphics.h"
#include "support/TempDir.h"
#include "system/APP_SETUP_T.h"
#include "system/cRandomPool.h"
#include "system/sLogger.h"
#include "system/sTask.h"
#include "texture/TexturePack.h"

namespace {

using yoha::test::near;
using yoha::test::Rgba;

// A 2 x 2 texture of two columns.
std::shared_ptr<Zarnik::CFileTexture> columns(const Rgba& left, const Rgba& right) {
    // The texels go in row by row, left then right in both rows, so the 2 x 2 image is 16 bytes:
    // left, right, left, right. A change to the row order would not show, since the two rows are
    // equal.
    tools::TEXTURE_DESC_T desc;
    desc.width = 2;
    desc.height = 2;
    std::vector<uint8_t> texels;
    for (int row = 0; row < 2; ++row) {
        for (const Rgba& c : {left, right}) {
            for (int i = 0; i < 4; ++i) texels.push_back(static_cast<uint8_t>(c[i]));
        }
    }
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
    return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), 0, 0, 0,
                                                  0);
}

// Id 2 is the scene copy (red on the left, green on the right), every other id a texture whose
// red and green push the scene half a screen to the right.
std::shared_ptr<Zarnik::CFileTexture> gScene;
// The view callback takes nothing but an id, so the textures it answers with must live at file
// scope. SetUp fills both pointers before the callback can be used, and TearDown empties them
// while the fixture still stands.
std::shared_ptr<Zarnik::CFileTexture> gBend;
const Zarnik::CViewBase* viewOf(int32_t id) {
    return id == 2 ? gScene.get() : gBend.get();
}

// Runs the element code against a real device. Tests advance the effect with frame(), which draws
// nothing the tests look at, then call clear() and the element's draw callback themselves and read
// single pixels of mTarget.
class EftTrailKindsGpu : public yoha::test::GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        mToolMode = Vx::gAppSetup.mbToolMode;
        // Tool mode is switched off here, where the fixture without GPU objects switches it on.
        // The old value is kept because the flag is global and later tests would inherit the
        // change.
        Vx::gAppSetup.mbToolMode = false;
        mLogger = std::make_unique<Vx::sLogger>("T");
        // Two 64s packed into one number, in the low and the high 16 bits, the same size as the
        // target made below.
        Vx::createGraphics(64 | (64u << 16));
        mTasks = std::make_unique<Vx::sTask>(1);
        // A fixed seed makes the random draws of the elements repeat from run to run, so pixel
        // checks see the same shapes.
        mRandom = std::make_unique<Vx::cRandomPool>(1, 77);
        mEffect = std::make_unique<Vx::sEffect>();
        gScene = columns({255, 0, 0, 255}, {0, 255, 0, 255});
        // Both columns are alike, so the push is the same wherever on the texture the ribbon
        // samples.
        gBend = columns({255, 128, 0, 255}, {255, 128, 0, 255});
        mEffect->getTextureView = &viewOf;
        mTarget = Zarnik::createRenderTarget(64, 64, 0, 0, 1, 1);
        clear();
    }
    void TearDown() override {
        // The tasks go first: the elements leave their groups without touching their records,
        // which the tests' effects have already taken with them.
        mTasks.reset();
        mEffect.reset();
        mRandom.reset();
        gScene.reset();
        gBend.reset();
        mTarget.reset();
        yoha::test::destroyGraphicsManagers();
        mLogger.reset();
        Vx::gAppSetup.mbToolMode = mToolMode;
        GpuFixture::TearDown();
    }
    // Binds the target as well as wiping it, so it has to run just before a draw callback whose
    // pixels are read. The clear colour has zero alpha: an untouched pixel reads as four zeros,
    // while opaque black would not.
    void clear() {
        Zarnik::setRenderTarget(mTarget.get(), nullptr);
        const float black[4] = {0, 0, 0, 0};
        Zarnik::clearRenderTarget(black);
    }
    // The group housekeeping comes before the task phases, in the order of the main loop. Pixels
    // are not checked here; the tests draw afterwards.
    void frame() {
        mEffect->updateGroups();
        mTasks->updateFrame();
    }
    Rgba at(int x, int y) { return pixel(*mTarget, x, y); }
    // The pixel of a clip-space point.
    static int column(float x) { return static_cast<int>((x + 1.0f) * 32.0f); }
    // Rows count downwards while clip y points up, hence the flip: y = 0 gives row 32 and y = 0.4
    // gives 19. Both helpers truncate, and the range runs from 0 up to but not including 64, so x
    // = 1 or y = -1 lands one past the last pixel.
    static int row(float y) { return static_cast<int>((1.0f - y) * 32.0f); }

    bool mToolMode = false;
    yoha::test::TempDir mWorkDir{true};
    std::unique_ptr<Vx::sLogger> mLogger;
    std::unique_ptr<Vx::sTask> mTasks;
    std::unique_ptr<Vx::cRandomPool> mRandom;
    std::unique_ptr<Vx::sEffect> mEffect;
    std::shared_ptr<Zarnik::CRenderTarget> mTarget;
};

TEST_F(EftTrailKindsGpu, ABoltLightsTheRibbonItsVerticesDescribe) {
    yoha::test::TrailKindEffect<Vx::EFT_ELECT_T, Vx::tEftElect> effect(Vx::EFT_KIND_ELECT);
    Vx::EFT_ELECT_T& p = *effect.record;
    p.mPrimNum = 1;
    p.mBlend = 0;
    p.mDeg = 0;
    p.mRoll = 0.0f;
    // Both entries of these pairs get the same value, which leaves no spread between them and
    // makes the shape predictable enough for pixel checks.
    p.mDistGoal[0] = p.mDistGoal[1] = 0.8f;
    p.mWidthR[0] = p.mWidthR[1] = p.mWidthT[0] = p.mWidthT[1] = 0.08f;
    p.mRgbaT[0] = p.mRgbaT[1] = 0xFFFFFFFFu;
    p.mLifeRange[0] = p.mLifeRange[1] = 100;
    // Turned a quarter about y, the bolt runs along x at depth 0.5.
    Vx::tEftElect* elect =
        effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 0.5f), Vx::Vec3(0.0f, 90.0f, 0.0f)));
    ASSERT_NE(elect, nullptr);
    // The bolts are drawn through an index buffer held by the manager, so the test stops here if
    // it was not made.
    ASSERT_NE(mEffect->getElectIndexBuffer(), nullptr);
    frame();
    const auto* bolt = static_cast<const Vx::cEftElectPrim*>(elect->getPrim(0));
    ASSERT_TRUE(bolt->isAlive());
    clear();
    Vx::tEftBase::drawCallback(elect);
    EXPECT_EQ(elect->getDrawCalls(), 1u);
    // With the identity view-projection these world points are already clip coordinates and go
    // straight into column() and row().
    const Vx::Vec3 middle = bolt->worldPoint(8);
    const Vx::Vec3 tip = bolt->worldPoint(14);
    // Half a clip unit is 16 pixels. This makes sure the bolt really runs across the screen;
    // otherwise the samples at the middle and the tip could fall on the same spot and prove
    // little.
    ASSERT_GT(std::fabs(tip.x - bolt->worldPoint(0).x), 0.5f);
    EXPECT_TRUE(near(at(column(middle.x), row(middle.y)), Rgba{255, 255, 255, 255}))
        << at(column(middle.x), row(middle.y));
    EXPECT_TRUE(near(at(column(tip.x), row(tip.y)), Rgba{255, 255, 255, 255}))
        << at(column(tip.x), row(tip.y));
    // 0.4 above the middle is about 13 pixels away, far outside a ribbon whose width is set to
    // 0.08, so the clear colour must still be there exactly.
    EXPECT_EQ(at(column(middle.x), row(middle.y + 0.4f)), (Rgba{0, 0, 0, 0}));
}

TEST_F(EftTrailKindsGpu, EightyBoltsDrawInBatchesOfSixtyFour) {
    yoha::test::TrailKindEffect<Vx::EFT_ELECT_T, Vx::tEftElect> effect(Vx::EFT_KIND_ELECT);
    Vx::EFT_ELECT_T& p = *effect.record;
    p.mPrimNum = 80;
    // The generation count matches the bolt count, so that one frame is enough to bring out all
    // eighty.
    p.mGenNum = 80;
    p.mLifeRange[0] = p.mLifeRange[1] = 100;
    p.mDistGoal[0] = p.mDistGoal[1] = 0.5f;
    Vx::tEftElect* elect = effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 0.5f), Vx::Vec3()));
    frame();
    std::vector<const Vx::cEftElectPrim*> bolts;
    elect->collectBolts(bolts);
    // The later checks use the collected number rather than 80, because the element may report
    // more bolts than asked for.
    ASSERT_GE(bolts.size(), 80u);
    EXPECT_EQ(elect->getVertexBudget(), 80u * 128u);
    clear();
    Vx::tEftBase::drawCallback(elect);
    EXPECT_EQ(elect->getDrawnBolts(), bolts.size());
    // Rounds up to whole batches of 64: 80 bolts give 143 / 64 = 2 calls, and 129 would give 3.
    EXPECT_EQ(elect->getDrawCalls(), (bolts.size() + 63) / 64);
}

// A spiral of radius 0.5 in the screen plane: a quarter turn of trail, 12 degrees a frame.
Vx::EFT_SPIRAL_T& flatSpiral(yoha::test::TrailKindEffect<Vx::EFT_SPIRAL_T, Vx::tEftSpiral>& effect) {
    Vx::EFT_SPIRAL_T& p = *effect.record;
    p.mPrimNum = 1;
    p.mBlend = 0;
    // Without fades and with a life of 100 frames the ribbon keeps its full colour during the ten
    // frames the tests run.
    p.mFadeIn = 0;
    p.mLife = 100;
    p.mFadeOut = 0;
    // Eight trail points at 12 degrees a frame span 7 x 12 = 84 degrees, the quarter turn named
    // above.
    p.mLocus[0] = p.mLocus[1] = 8;
    p.mRotRand[0] = p.mRotRand[2] = 0;
    p.mRadius = {0.5f, 0.5f, 0, 95};
    p.mRollSpeed[0] = p.mRollSpeed[1] = 12.0f;
    p.mWidthS = p.mWidthE = {0.1f, 0.1f, 0, 95};
    p.mRgbaC[0] = p.mRgbaC[1] = p.mRgba[0] = p.mRgba[1] = 0xFFFFFFFFu;
    // An interval of 200 frames is far longer than a test runs, so no second spiral comes in to
    // light other pixels.
    p.mGenInt[0] = p.mGenInt[1] = 200;
    // The record belongs to the effect's chain, so this reference is good while the effect lives.
    // Callers may still change it before they spawn.
    return p;
}

TEST_F(EftTrailKindsGpu, ASpiralRibbonLightsWhereItsTrailRuns) {
    yoha::test::TrailKindEffect<Vx::EFT_SPIRAL_T, Vx::tEftSpiral> effect(Vx::EFT_KIND_SPIRAL);
    flatSpiral(effect);
    Vx::tEftSpiral* spiral =
        effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 0.5f), Vx::Vec3()));
    ASSERT_NE(spiral, nullptr);
    // Ten frames are more than the eight trail points, which gives the trail time to fill.
    for (int i = 0; i < 10; ++i) frame();
    const auto* trail = yoha::test::livePrims<Vx::cEftSpiralPrim>(*spiral).at(0);
    clear();
    Vx::tEftBase::drawCallback(spiral);
    // Points inside the trail are sampled and its two ends, 0 and 7, left out, as a pixel there
    // could lie on the ribbon's edge.
    for (const uint32_t j : {1u, 3u, 6u}) {
        const Vx::Vec3 p = trail->worldPoint(j);
        EXPECT_TRUE(near(at(column(p.x), row(p.y)), Rgba{255, 255, 255, 255}))
            << j << ": " << at(column(p.x), row(p.y));
    }
    // The axis is left dark.
    EXPECT_EQ(at(32, 32), (Rgba{0, 0, 0, 0}));
}

TEST_F(EftTrailKindsGpu, ADistortionRibbonShiftsTheSceneBehindIt) {
    yoha::test::TrailKindEffect<Vx::EFT_SPIRAL_T, Vx::tEftSpiral> effect(Vx::EFT_KIND_SPIRAL);
    Vx::EFT_SPIRAL_T& p = flatSpiral(effect);
    p.mFlag = Vx::EFT_SPIRAL_F_DISTORTION;
    // Any id but 2 makes viewOf answer with the bending texture; id 2 would hand back the scene
    // itself.
    p.mTexBase.mHash = 0x40;
    p.mTexBase.mDistortion = 0.6f;
    p.mRollStart = -90;
    // On the left half of the screen, where the scene is red.
    Vx::tEftSpiral* spiral =
        effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(-0.2f, 0.0f, 0.5f), Vx::Vec3()));
    ASSERT_TRUE(spiral->usesScreenCopy());
    for (int i = 0; i < 10; ++i) frame();
    const auto* trail = yoha::test::livePrims<Vx::cEftSpiralPrim>(*spiral).at(0);
    clear();
    Vx::tEftBase::drawCallback(spiral);
    const Vx::Vec3 q = trail->worldPoint(3);
    // x below -0.3 is column 22 or less, well inside the red half. Without this check a green
    // pixel could come from the scene's own right half. A push of 0.6 x 64, about 38 columns, from
    // there ends between the middle and the right edge.
    ASSERT_LT(q.x, -0.3f);
    // Pushed by 0.6 of the screen, the red half shows green.
    const Rgba seen = at(column(q.x), row(q.y));
    EXPECT_GT(seen[1], 200) << seen;
    EXPECT_LT(seen[0], 50) << seen;
}

TEST_F(EftTrailKindsGpu, SparksDrawAsLinesOrRibbons) {
    // The same spark setup runs twice: width 0 takes the line path and 0.05 the ribbon path.
    for (const float width : {0.0f, 0.05f}) {
        yoha::test::TrailKindEffect<Vx::EFT_SPARK_T, Vx::tEftSpark> effect(Vx::EFT_KIND_SPARK);
        Vx::EFT_SPARK_T& p = *effect.record;
        p.mBlend = 0;
        p.mSpd[0] = p.mSpd[1] = 0.05f;
        p.mGrav = 0.0f;
        p.mLifeRange[0] = p.mLifeRange[1] = 100;
        p.mWidthR[0] = p.mWidthR[1] = p.mWidthT[0] = p.mWidthT[1] = width;
        p.mRgbaR[0] = p.mRgbaR[1] = p.mRgbaT[0] = p.mRgbaT[1] = 0xFFFFFFFFu;
        Vx::tEftSpark* spark =
            effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 0.5f), Vx::Vec3()));
        for (int i = 0; i < 6; ++i) frame();
        clear();
        Vx::tEftBase::drawCallback(spark);
        int lit = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) lit += at(x, y)[0] > 100 ? 1 : 0;
        }
        // A ribbon has to cover more pixels than a line, so its bound is higher: more than 40
        // against more than 8.
        EXPECT_GT(lit, width > 0.0f ? 40 : 8) << width;
        // The effect owns the record and dies at the end of this pass, while the manager lives on.
        // The group is killed and two frames are run first, so that the next pass does not update
        // elements whose record is gone.
        effect.group->kill();
        frame();
        frame();
    }
}

}  // namespace

namespace {

// What the transient vertex ring holds across its blocks.
uint64_t vertexRingBytes() {
    // Adds up the capacity of the blocks, not the bytes in use, so it shows what draws made the
    // ring reserve. Without a ring the sum is 0.
    const Zarnik::CTransientRing* ring = Zarnik::getTransientRing(Zarnik::CTransientRing::KIND_VERTEX);
    uint64_t bytes = 0;
    for (const Zarnik::CSubdivisionBuffer* block = ring ? ring->getFirst() : nullptr; block;
         block = block->getNext())
        bytes += block->getCapacity();
    return bytes;
}

TEST_F(EftTrailKindsGpu, ASparkDrawTakesRoomForItsLiveSparksAndLeavesOutOnePastTheLimit) {
    yoha::test::TrailKindEffect<Vx::EFT_SPARK_T, Vx::tEftSpark> effect(Vx::EFT_KIND_SPARK);
    Vx::EFT_SPARK_T& p = *effect.record;
    // The largest record: 32,767 sparks of 255 points, hundreds of megabytes if all were drawn.
    p.mPrimNum = 32767;
    p.mLocus[0] = p.mLocus[1] = 255;
    // One spark per generation, with an interval of 1, keeps the first part of the test at a
    // handful of live sparks against a record that allows 32,767.
    p.mGenNum = 1;
    p.mGenLife = -1;
    p.mGenInt[0] = p.mGenInt[1] = 1;
    p.mBlend = 0;
    p.mSpd[0] = p.mSpd[1] = 0.01f;
    p.mGrav = 0.0f;
    p.mLifeRange[0] = p.mLifeRange[1] = 100;
    p.mWidthR[0] = p.mWidthR[1] = p.mWidthT[0] = p.mWidthT[1] = 0.05f;
    p.mRgbaR[0] = p.mRgbaR[1] = p.mRgbaT[0] = p.mRgbaT[1] = 0xFFFFFFFFu;
    Vx::tEftSpark* spark = effect.spawn(*mEffect, Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 0.5f), Vx::Vec3()));
    ASSERT_NE(spark, nullptr);
    // The product is taken in 64 bits because a budget of this size times the vertex size could
    // pass 32 bits. The bound is 256 MiB, 32 times what the ring may hold below.
    ASSERT_GT(uint64_t{spark->getVertexBudget()} * sizeof(Vx::nEftTrail::VTX_PCT_T), 256ull << 20);
    for (int i = 0; i < 3; ++i) frame();
    const auto few = static_cast<uint32_t>(spark->getLivePrims().size());
    ASSERT_GT(few, 0u);
    ASSERT_LT(few, 10u);
    clear();
    Vx::tEftBase::drawCallback(spark);
    // Room for the few live sparks only, and they show.
    EXPECT_LT(vertexRingBytes(), 8ull << 20);
    int lit = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) lit += at(x, y)[0] > 100 ? 1 : 0;
    }
    EXPECT_GT(lit, 0);

    // A full generation every frame until the live sparks need more than one draw may take.
    p.mGenNum = 255;
    // The budget is asked for again with the current live count before each frame, and the loop
    // gives up after 40. Sparks live 100 frames, so none of them dies of age meanwhile.
    for (int i = 0; i < 40 && spark->getVertexBudget(static_cast<uint32_t>(spark->getLivePrims().size())) <=
                                  Vx::nEftTrail::kMaxDrawVertices;
         ++i)
        frame();
    // Tells the two ways out of the loop apart: the limit must have been passed, not merely the 40
    // frames used up.
    ASSERT_GT(spark->getVertexBudget(static_cast<uint32_t>(spark->getLivePrims().size())),
              Vx::nEftTrail::kMaxDrawVertices);
    clear();
    // The line count is taken right before the two draws, so the difference holds just what they
    // log.
    const uint32_t line = mLogger->getLineNumber();
    Vx::tEftBase::drawCallback(spark);
    Vx::tEftBase::drawCallback(spark);
    // The centre pixel is where the sparks start. It was cleared above, so it stays zero if the
    // oversized draw is left out whole.
    EXPECT_EQ(at(32, 32), (Rgba{0, 0, 0, 0}));
    EXPECT_LT(vertexRingBytes(), 8ull << 20);
    // One warning for the element, not one a frame.
    EXPECT_EQ(mLogger->getLineNumber(), line + 1);
}

}  // namespace
