// The ripple and blur elements without a GPU: the ripple's index list, counts, radius, wave
// curves, colours, vertices and cbRipple; the blur's quads.
#include "effect/tEftRipple.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EffectTestSupport.h"
#include "effect/tEftBlur.h"
#include "math/cAttachment.h"

namespace {

using yoha::test::EffectFixture;

class RippleElementTest : public EffectFixture {
protected:
    // Spawns one element of a kind whose record the test shapes first.
    template <typename RECORD_T, typename ELEMENT_T>
    ELEMENT_T* spawn(uint8_t kind, const std::function<void(RECORD_T&)>& shape,
                     const Vx::cAttachmentRot& at = Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3())) {
        auto& chain = *mChains.emplace_back(std::make_unique<Vx::cEftResChain>());
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(kind);
        shape(static_cast<RECORD_T&>(*record));
        chain.addRecord(std::move(record));
        Vx::cEftGroup* group = mEffect->spawn(&chain, at);
        if (!group || group->getElements().empty()) return nullptr;
        mGroup = group;
        return dynamic_cast<ELEMENT_T*>(group->getElements()[0]);
    }
    Vx::tEftRipple* ripple(const std::function<void(Vx::EFT_RIPPLE_T&)>& shape) {
        return spawn<Vx::EFT_RIPPLE_T, Vx::tEftRipple>(Vx::EFT_KIND_RIPPLE, shape);
    }
    void TearDown() override {
        mTasks.reset();
        EffectFixture::TearDown();
    }

    std::vector<std::unique_ptr<Vx::cEftResChain>> mChains;
    Vx::cEftGroup* mGroup = nullptr;
};

// A view whose matrices are the identity on a 100 x 100 screen: world x and y in -1..1 map
// straight onto it, y down.
Vx::tEftShine::VIEW_T flatView() {
    Vx::tEftShine::VIEW_T view;
    view.mWidth = 100.0f;
    view.mHeight = 100.0f;
    return view;
}

TEST(RippleIndices, FanThenTheBandClosingOnTheFirstRingVertices) {
    EXPECT_EQ(Vx::tEftRipple::makeIndices(3),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3,  // the centre fan
                                     1, 4, 5, 5, 2, 1, 2, 5, 6, 6, 3, 2, 3, 6, 4, 4, 1, 3}));  // the band
    const std::vector<uint16_t> big = Vx::tEftRipple::makeIndices(32);
    ASSERT_EQ(big.size(), 285u);
    EXPECT_EQ(std::vector<uint16_t>(big.begin(), big.begin() + 6), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(std::vector<uint16_t>(big.begin() + 93, big.begin() + 99),
              (std::vector<uint16_t>{1, 33, 34, 34, 2, 1}));
    EXPECT_EQ(std::vector<uint16_t>(big.end() - 6, big.end()),
              (std::vector<uint16_t>{32, 64, 33, 33, 1, 32}));
    EXPECT_EQ(*std::max_element(big.begin(), big.end()), 64);
}

TEST_F(RippleElementTest, SegmentsOutsideTwoToThirtyTwoAreBroughtIntoRangeWithOneWarning) {
    const struct {
        uint8_t asked;
        uint8_t drawn;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {24, 24}, {32, 32}, {33, 32}, {255, 32}};
    for (const auto& c : cases) {
        Vx::tEftRipple* r = ripple([&](Vx::EFT_RIPPLE_T& p) { p.mSegment = c.asked; });
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->getSegments(), c.drawn) << int(c.asked);
        EXPECT_EQ(r->getVertexCount(), 2 * c.drawn + 1) << int(c.asked);
        EXPECT_EQ(r->getIndexCount(), 9 * c.drawn - 3) << int(c.asked);
        EXPECT_EQ(Vx::tEftRipple::makeIndices(c.asked).size(), r->getIndexCount());
    }
    const std::string text = log();
    EXPECT_NE(text.find("tEftRipple: mSegment 33 outside 2-32, drawn with 32"), std::string::npos) << text;
    EXPECT_NE(text.find("tEftRipple: mSegment 1 outside 2-32, drawn with 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("mSegment 24"), std::string::npos) << text;
}

TEST_F(RippleElementTest, RadiusGrowsWithThePhaseClockUnlessTheLifeIsEndless) {
    Vx::tEftRipple* growing = ripple([](Vx::EFT_RIPPLE_T& p) {
        p.mFadeIn = 10;
        p.mLife = 30;
        p.mFadeOut = 20;
        p.mWidth[0] = 100.0f;
        p.mWidth[1] = 220.0f;
    });
    Vx::tEftRipple* endless = ripple([](Vx::EFT_RIPPLE_T& p) {
        p.mLife = -1;
        p.mWidth[0] = 100.0f;
        p.mWidth[1] = 220.0f;
    });
    mGroup->mHeader.mScale = 2.0f;
    frames(15);
    // Linear in the phase clock over fade-in + life + fade-out, no curve; times the group's scale.
    EXPECT_FLOAT_EQ(growing->radius(), 100.0f + 120.0f * 15.0f / 60.0f);
    EXPECT_FLOAT_EQ(endless->radius(), 200.0f);
    frames(30);
    EXPECT_FLOAT_EQ(growing->radius(), 100.0f + 120.0f * 45.0f / 60.0f);
    EXPECT_FLOAT_EQ(endless->radius(), 200.0f);
}

TEST_F(RippleElementTest, TheWaveCurvesWalkStartMiddleEnd) {
    // The default amplitude swells from 0 to 0.3 and back to 0 over the 60 frames.
    Vx::tEftRipple* byDefault = ripple([](Vx::EFT_RIPPLE_T&) {});
    // A linear amplitude 0 -> 1 -> 0.5; bit 1 scales it by 0.03.
    Vx::tEftRipple* linear = ripple([](Vx::EFT_RIPPLE_T& p) {
        p.mAmp = {0.0f, 0.5f, 1.0f, 0, 95};
        p.mFreq = {10.0f, 30.0f, 20.0f, 0, 95};
    });
    Vx::tEftRipple* strong = ripple([](Vx::EFT_RIPPLE_T& p) {
        p.mFlag = Vx::tEftRipple::kFlagStrongVariant;
        p.mAmp = {0.0f, 0.5f, 1.0f, 0, 95};
    });
    EXPECT_FLOAT_EQ(byDefault->amplitude(), 0.0f);
    float peak = 0.0f;
    // Frame 60 ends the element; the curves are read up to frame 59.
    for (int i = 0; i < 59; ++i) {
        frame();
        peak = std::max(peak, byDefault->amplitude());
        if (i + 1 == 15) {
            EXPECT_NEAR(linear->amplitude(), 0.5f, 1e-5f);
            EXPECT_NEAR(linear->frequency(), 15.0f, 1e-4f);
            EXPECT_NEAR(strong->amplitude(), 0.5f * 0.03f, 1e-6f);
        }
        if (i + 1 == 45) {
            EXPECT_NEAR(linear->amplitude(), 0.75f, 1e-5f);
            EXPECT_NEAR(linear->frequency(), 25.0f, 1e-4f);
        }
    }
    EXPECT_NEAR(peak, 0.3f, 0.01f);
    EXPECT_NEAR(byDefault->amplitude(), 0.0f, 0.02f);
    // The wave phase runs at mPhaseSpd a frame.
    EXPECT_NEAR(byDefault->getWavePhase(), -0.05f * 59.0f, 1e-4f);
}

TEST_F(RippleElementTest, VerticesFormADiscWhoseOuterRingFadesAndReadsTheScreenScaled) {
    Vx::tEftRipple* r = ripple([](Vx::EFT_RIPPLE_T& p) {
        p.mSegment = 5;
        p.mAxis = 3;  // the placement's xy plane
        p.mLife = -1;
        p.mWidth[0] = 0.5f;
        p.mRgbaI = 0x80FF8040u;
        p.mRgbaO = 0xFF00FF00u;
        p.mTexBase.mFBScale[0] = 0.5f;  // the disc reads 1.5 times as far out across
        p.mPos[0] = 0.25f;
    });
    frame();
    std::vector<Vx::tEftShine::VTX_UV_T> v(11);
    ASSERT_EQ(r->writeVertices(v.data(), flatView()), 11u);
    // The centre at the placement; its screen place (62.5 %, 50 %) is its coordinate.
    EXPECT_FLOAT_EQ(v[0].mPos[0], 0.25f);
    EXPECT_FLOAT_EQ(v[0].mUv[0], 0.625f);
    EXPECT_FLOAT_EQ(v[0].mUv[1], 0.5f);
    EXPECT_EQ((std::vector<uint8_t>(v[0].mColor, v[0].mColor + 4)),
              (std::vector<uint8_t>{0xFF, 0x80, 0x40, 0x80}));
    // Ring vertex 1 at angle 0 along x; the last one at 2 pi meets it.
    EXPECT_NEAR(v[1].mPos[0], 0.75f, 1e-6f);
    EXPECT_NEAR(v[1].mPos[1], 0.0f, 1e-6f);
    EXPECT_NEAR(v[5].mPos[0], v[1].mPos[0], 1e-5f);
    EXPECT_NEAR(v[5].mPos[1], v[1].mPos[1], 1e-5f);
    // Vertex 2 a quarter turn on, along y.
    EXPECT_NEAR(v[2].mPos[0], 0.25f, 1e-6f);
    EXPECT_NEAR(v[2].mPos[1], 0.5f, 1e-6f);
    // The outer ring at 1.1 times the offset, in the outer colour with alpha 0.
    EXPECT_NEAR(v[6].mPos[0], 0.25f + 0.55f, 1e-6f);
    EXPECT_NEAR(v[7].mPos[1], 0.55f, 1e-6f);
    EXPECT_EQ((std::vector<uint8_t>(v[6].mColor, v[6].mColor + 4)), (std::vector<uint8_t>{0, 0xFF, 0, 0}));
    EXPECT_EQ(v[1].mColor[3], 0x80);
    // Screen coordinates pushed out from the centre's by 2 - mFBScale across, 1 down.
    EXPECT_NEAR(v[1].mUv[0], 0.625f + 1.5f * 0.25f, 1e-5f);
    EXPECT_NEAR(v[2].mUv[1], 0.5f - 0.25f, 1e-5f);

    // Facing the camera (mAxis 0) the ring lies across the camera's right and up.
    Vx::tEftRipple* facing = ripple([](Vx::EFT_RIPPLE_T& p) {
        p.mSegment = 5;
        p.mWidth[0] = p.mWidth[1] = 1.0f;
    });
    frame();
    Vx::tEftShine::VIEW_T view = flatView();
    view.mRight = Vx::Vec3(0.0f, 0.0f, 1.0f);
    view.mUp = Vx::Vec3(0.0f, 1.0f, 0.0f);
    facing->writeVertices(v.data(), view);
    // sin across, cos up: vertex 1 straight up, vertex 2 along the camera's right (world z).
    EXPECT_NEAR(v[1].mPos[1], 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].mPos[2], 1.0f, 1e-5f);
    EXPECT_NEAR(v[2].mPos[0], 0.0f, 1e-5f);
}

TEST_F(RippleElementTest, ConstantBufferBytes) {
    Vx::tEftRipple* r = ripple([](Vx::EFT_RIPPLE_T& p) {
        p.mAmp = {0.4f, 0.4f, 0.4f, 0, 95};
        p.mFreq = {50.0f, 50.0f, 50.0f, 0, 95};
        p.mPhaseSpd = 0.5f;
        p.mPos[1] = -0.5f;
    });
    frames(3);
    Vx::cbRipple values;
    Vx::tEftShine::VIEW_T view = flatView();
    view.mViewProj.r3 = Vx::Vec4(7.0f, 8.0f, 9.0f, 1.0f);
    r->fillConstants(values, view, 1.75f);
    uint8_t bytes[96];
    std::memcpy(bytes, &values, sizeof(bytes));
    auto at = [&bytes](size_t offset) {
        float v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    EXPECT_FLOAT_EQ(at(0), 1.0f);
    EXPECT_FLOAT_EQ(at(48), 7.0f);
    EXPECT_FLOAT_EQ(at(64), 0.4f);
    EXPECT_FLOAT_EQ(at(68), 50.0f);
    EXPECT_FLOAT_EQ(at(72), 1.5f);
    EXPECT_FLOAT_EQ(at(76), 1.75f);
    EXPECT_FLOAT_EQ(at(80), 0.5f);
    EXPECT_FLOAT_EQ(at(84), 0.75f);
}

TEST_F(RippleElementTest, BlurQuadsByBaseTexture) {
    auto blur = [this](uint32_t baseId) {
        return spawn<Vx::EFT_BLUR_T, Vx::tEftBlur>(Vx::EFT_KIND_BLUR, [baseId](Vx::EFT_BLUR_T& p) {
            p.mTexBase.mHash = baseId;
            p.mFadeIn = 0;
            p.mRgba = 0x80FF0000u;
            p.mFBMag[0] = 1.5f;
            p.mFBMag[1] = 1.25f;
            p.mFBMag[2] = 1.0f;
            p.mFBMag[3] = 2.0f;
        });
    };
    Vx::tEftBlur* flat = blur(0);
    Vx::tEftBlur* screen = blur(2);
    Vx::tEftBlur* textured = blur(7);
    Vx::tEftBlur* unit = spawn<Vx::EFT_BLUR_T, Vx::tEftBlur>(Vx::EFT_KIND_BLUR, [](Vx::EFT_BLUR_T& p) {
        for (float& m : p.mFBMag) m = 1.0f;
    });
    frame();
    EXPECT_TRUE(flat->isScreenSpace());

    Vx::tEftBlur::VTX_T corners[4];
    ASSERT_EQ(flat->writeVertices(corners, 640.0f, 360.0f), 4u);
    const float flatExpected[4][2] = {{0, 0}, {0, 360}, {640, 0}, {640, 360}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(corners[i].mPos[0], flatExpected[i][0]) << i;
        EXPECT_FLOAT_EQ(corners[i].mPos[1], flatExpected[i][1]) << i;
        EXPECT_EQ((std::vector<uint8_t>(corners[i].mColor, corners[i].mColor + 4)),
                  (std::vector<uint8_t>{0xFF, 0, 0, 0x80}));
    }

    // The screen image stretched out by mFBMag - 1 of the size at each edge.
    Vx::tEftBlur::VTX_UV_T quad[4];
    ASSERT_EQ(screen->writeVertices(quad, 640.0f, 360.0f), 4u);
    const float stretched[4][4] = {{-320, -90, 0, 0}, {-320, 720, 0, 1}, {640, -90, 1, 0}, {640, 720, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].mPos[0], stretched[i][0]) << i;
        EXPECT_FLOAT_EQ(quad[i].mPos[1], stretched[i][1]) << i;
        EXPECT_FLOAT_EQ(quad[i].mUv[0], stretched[i][2]) << i;
        EXPECT_FLOAT_EQ(quad[i].mUv[1], stretched[i][3]) << i;
    }
    // mFBMag 1 maps the screen image one to one onto the target.
    ASSERT_EQ(unit->writeVertices(quad, 640.0f, 360.0f), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(quad[i].mPos[0], quad[i].mUv[0] * 640.0f) << i;
        EXPECT_FLOAT_EQ(quad[i].mPos[1], quad[i].mUv[1] * 360.0f) << i;
    }
    EXPECT_EQ(textured->writeVertices(quad, 640.0f, 360.0f), 0u);
}

}  // namespace
