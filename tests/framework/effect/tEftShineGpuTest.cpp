// Shines drawn by their elements to a 64 x 64 target and read back, seen by a camera at the
// origin looking along +z with a 90 degree view: at distance 100 one unit across is 0.32 pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EffectGpuSupport.h"
#include "device/RenderTarget.h"
#include "effect/cEftGroup.h"
#include "effect/cEftResChain.h"
#include "effect/tEftShine.h"
#include "math/cAttachment.h"

namespace {

using yoha::test::Rgba;

// What the texture resolver answers: the scene colour copy (id 2) and the captured depth (3).
const Zarnik::CViewBase* gScene = nullptr;
const Zarnik::CViewBase* gDepth = nullptr;
const Zarnik::CViewBase* sceneAndDepth(int32_t id) {
    return id == 2 ? gScene : id == 3 ? gDepth : nullptr;
}

// A 64 x 64 black picture with a white square of 16 texels at its centre.
std::shared_ptr<Zarnik::CFileTexture> squareScene() {
    tools::TEXTURE_DESC_T desc;
    desc.width = 64;
    desc.height = 64;
    std::vector<uint8_t> texels;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = (x >= 24 && x < 40 && y >= 24 && y < 40) ? 255 : 0;
            texels.insert(texels.end(), {v, v, v, 255});
        }
    }
    const std::vector<uint8_t> image = tools::packTextureImage(desc, {texels});
    return std::make_shared<Zarnik::CFileTexture>(Zarnik::createTexture(image.data(), image.size()), 0, 0, 0,
                                                  0);
}

class tEftShineGpu : public yoha::test::EffectGpuFixture {
protected:
    void SetUp() override {
        EffectGpuFixture::SetUp();
        mEffect->getTextureView = &sceneAndDepth;
    }
    void TearDown() override {
        gScene = nullptr;
        gDepth = nullptr;
        EffectGpuFixture::TearDown();
    }

    // A shine live from the first frame, radius 50 (16 pixels at distance 100), opaque white
    // throughout unless changed.
    Vx::EFT_SHINE_T& add() {
        Vx::cEftResChain& chain = *mChains.emplace_back(std::make_unique<Vx::cEftResChain>());
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_SHINE);
        auto& p = static_cast<Vx::EFT_SHINE_T&>(*record);
        p.mFadeIn = 0;
        p.mLife = -1;
        p.mFadeOut = 0;
        p.mWidth[0] = p.mWidth[1] = 50.0f;
        p.mRgbaI[0] = p.mRgbaI[1] = p.mRgbaO[0] = p.mRgbaO[1] = 0xFFFFFFFFu;
        chain.addRecord(std::move(record));
        return p;
    }
    // Spawns the last added shine at a place, runs two frames and draws it.
    void spawnAndDraw(const Vx::cAttachmentRot& at) {
        Vx::cEftGroup* group = mEffect->spawn(mChains.back().get(), at);
        ASSERT_NE(group, nullptr);
        for (int i = 0; i < 2; ++i) {
            mEffect->updateGroups();
            mTasks->updateFrame();
        }
        Vx::tEftBase::drawCallback(group->getElements().at(0));
    }
    int red(int x, int y) { return pixel(*mTarget, x, y)[0]; }

    std::vector<std::unique_ptr<Vx::cEftResChain>> mChains;
};

const Vx::cAttachmentRot kAhead{Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3()};

TEST_F(tEftShineGpu, TheDefaultDiscGlowsAtItsCentreAndFadesToItsRim) {
    Vx::EFT_SHINE_T& p = add();
    p.mRgbaO[0] = p.mRgbaO[1] = 0x00FFFFFFu;  // the default's clear rim
    clearTarget();
    spawnAndDraw(kAhead);
    // Additive blending: the alpha falls linearly from the centre to the rim 16 pixels out.
    EXPECT_GE(red(32, 32), 230);
    EXPECT_NEAR(red(40, 32), 128, 20);
    EXPECT_NEAR(red(32, 24), 128, 20);
    EXPECT_LE(red(46, 32), 30);
    EXPECT_EQ(red(52, 32), 0);
    EXPECT_EQ(red(2, 2), 0);
}

TEST_F(tEftShineGpu, DiscsThatCannotBeDrawnLeaveTheTargetAlone) {
    const struct {
        const char* what;
        uint32_t baseId;
        uint8_t segments;
    } cases[] = {{"a real texture as the base", 10, 16}, {"base id 3", 3, 16}, {"one segment", 0, 1}};
    for (const auto& c : cases) {
        Vx::EFT_SHINE_T& p = add();
        p.mTexBase.mHash = c.baseId;
        p.mSegment = c.segments;
        clearTarget();
        spawnAndDraw(kAhead);
        EXPECT_EQ(red(32, 32), 0) << c.what;
    }
    // More segments than the pair buffer holds still draw a whole disc.
    Vx::EFT_SHINE_T& many = add();
    many.mSegment = 40;
    clearTarget();
    spawnAndDraw(kAhead);
    for (const auto& [x, y] : {std::pair{32, 32}, {44, 32}, {20, 32}, {32, 44}, {32, 20}}) {
        EXPECT_GE(red(x, y), 245) << x << ", " << y;
    }
}

TEST_F(tEftShineGpu, ALensDiscShowsTheSceneBehindItShrunk) {
    const std::shared_ptr<Zarnik::CFileTexture> scene = squareScene();
    gScene = scene.get();
    // Pixels right of the centre: 3 in the square either way, 6 inside it only when drawn as
    // it is (at 0.5 it reads 9 out, past the square's edge at 8), 12 outside it either way.
    const struct {
        float fbScale;
        int at3, at6, at12;
    } cases[] = {{1.0f, 255, 255, 0}, {0.5f, 255, 0, 0}};
    for (const auto& c : cases) {
        Vx::EFT_SHINE_T& p = add();
        p.mTexBase.mHash = 2;
        p.mTexBase.mFBScale[0] = p.mTexBase.mFBScale[1] = c.fbScale;
        p.mBlend = 0;
        clearTarget();
        spawnAndDraw(kAhead);
        EXPECT_NEAR(red(35, 32), c.at3, 10) << c.fbScale;
        EXPECT_NEAR(red(38, 32), c.at6, 10) << c.fbScale;
        EXPECT_NEAR(red(32, 38), c.at6, 10) << c.fbScale;
        EXPECT_NEAR(red(44, 32), c.at12, 10) << c.fbScale;
    }
}

TEST_F(tEftShineGpu, ADepthFadedShineFadesTowardsWhereItCrossesAPlane) {
    // A wide plane through the shine's centre, turned 45 degrees about y so that it runs
    // behind the shine on one side and in front of it on the other, drawn with depth writes.
    const std::shared_ptr<Zarnik::CDepthTarget> depth = Zarnik::createDepthTarget(64, 64);
    Zarnik::setRenderTarget(mTarget.get(), depth.get());
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    Zarnik::clearRenderTarget(black);
    Zarnik::clearDepthTarget(1.0f);
    Vx::EFT_SHINE_T& plane = add();
    plane.mAxis = 3;
    plane.mWidth[0] = plane.mWidth[1] = 1000.0f;
    plane.mBlend = 2;
    plane.mEftF = Vx::EFT_F_DEPTH_TEST;
    spawnAndDraw(Vx::cAttachmentRot(Vx::Vec3(0.0f, 0.0f, 100.0f), Vx::Vec3(0.0f, 45.0f, 0.0f)));
    ASSERT_GE(red(32, 32), 245) << "the plane was not drawn";

    // The scene's depth as the renderer captures it after the opaque layers.
    auto captured = std::make_shared<Zarnik::CCapturedDepthTexture>(
        std::make_shared<Zarnik::CCapturedDepthTextureData>(64, 64));
    Zarnik::blit(captured.get(), 64, 64, *depth, 6);
    gDepth = captured.get();
    Zarnik::setRenderTarget(mTarget.get(), nullptr);
    Zarnik::clearRenderTarget(black);

    // Fading out within 50 units of the scene: 16 pixels across, a third of the way to the
    // screen's edge on the far side the plane is 50 units behind.
    Vx::EFT_SHINE_T& glow = add();
    glow.mDepthFadeDistance = 50;
    glow.mBlend = 2;
    glow.mEftF = Vx::EFT_F_NO_DEPTH_WRITE;
    spawnAndDraw(kAhead);

    const int offsets[] = {1, 4, 7, 10, 14};
    std::vector<int> right, left;
    for (int d : offsets) {
        right.push_back(red(32 + d, 32));
        left.push_back(red(31 - d, 32));
    }
    const std::vector<int>& behind = right.back() > left.back() ? right : left;
    const std::vector<int>& before = right.back() > left.back() ? left : right;
    for (int r : before) EXPECT_LE(r, 8) << "where the plane stands in front";
    EXPECT_LE(behind.front(), 60) << "next to the crossing";
    for (size_t i = 1; i < behind.size(); ++i) EXPECT_GT(behind[i], behind[i - 1]) << offsets[i];
    EXPECT_GE(behind.back(), 245) << "well clear of the plane";
    // Above and below the centre the plane crosses at the shine's own depth.
    EXPECT_LE(red(32, 20), 60);
}

}  // namespace
