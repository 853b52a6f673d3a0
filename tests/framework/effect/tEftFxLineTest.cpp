// The effect line without a GPU: its pattern made once at creation, the centre rule, the blend
// switch and cbFxLine.
#include "effect/tEftFxLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "EffectTestSupport.h"
#include "graphics/sCamera.h"
#include "graphics/tCamera.h"
#include "math/cAttachment.h"
#include "system/cRandomPool.h"

namespace {

using yoha::test::EffectFixture;

// Spawns effect lines from records that each test shapes itself. The random pool has to exist
// before an element is spawned, because the pattern is drawn at creation, and it is released after
// the tasks that may use it.
class FxLineElementTest : public EffectFixture {
protected:
    void SetUp() override {
        EffectFixture::SetUp();
        // Seeded, so the pattern drawn at random is the same every run.
        mRandom = std::make_unique<Vx::cRandomPool>(1, 1234u);
    }
    void TearDown() override {
        // The tasks go first, while the random pool and the chains are still there.
        mTasks.reset();
        mRandom.reset();
        EffectFixture::TearDown();
    }
    // Builds a one-record chain, lets the caller change the defaults and spawns it. The changes
    // must come before the spawn, as the geometry is made then and not again. Returns null when no
    // group was made or its first element is of another type.
    Vx::tEftFxLine* spawn(const std::function<void(Vx::EFT_FXLINE_T&)>& shape,
                          const Vx::cAttachmentRot& at = Vx::cAttachmentRot(Vx::Vec3(), Vx::Vec3())) {
        // Held through a pointer, so the chain whose address goes to the spawn stays put while the
        // vector grows.
        auto& chain = *mChains.emplace_back(std::make_unique<Vx::cEftResChain>());
        chain.setHeader();
        Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_FXLINE);
        shape(static_cast<Vx::EFT_FXLINE_T&>(*record));
        chain.addRecord(std::move(record));
        Vx::cEftGroup* group = mEffect->spawn(&chain, at);
        return group ? dynamic_cast<Vx::tEftFxLine*>(group->getElements().at(0)) : nullptr;
    }

    std::unique_ptr<Vx::cRandomPool> mRandom;
    // Owns every chain a test has spawned until the fixture itself is destroyed, which is after
    // TearDown has dropped the tasks.
    std::vector<std::unique_ptr<Vx::cEftResChain>> mChains;
};

TEST_F(FxLineElementTest, LineCountsFromTheDensityAreHeldToASaneRange) {
    const struct {
        float density;
        uint32_t lines;
    } cases[] = {
        {1.0f, 100},
        {0.0f, 1},  // still one line
        {0.004f, 1},
        {-3.0f, 1},
        {0.255f, 25},
        {1000.0f, 100000},
        {1e30f, 100000},
        {std::numeric_limits<float>::infinity(), 100000},
        {std::numeric_limits<float>::quiet_NaN(), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Vx::tEftFxLine::lineCount(c.density), c.lines) << c.density;
}

TEST_F(FxLineElementTest, ThePatternByMode) {
    Vx::EftParamPtr record = Vx::createEftParam(Vx::EFT_KIND_FXLINE);
    auto& p = static_cast<Vx::EFT_FXLINE_T&>(*record);
    // Five lines, from 0.05 * 100. Equal ends for width and space below remove their random
    // spread, so just the direction of each line stays random.
    p.mDensity = 0.05f;
    p.mColorI = 0x80102030u;
    p.mColorO = 0x00405060u;
    p.mWidth[0] = p.mWidth[1] = 2.0f;
    p.mSpace[0] = p.mSpace[1] = 100.0f;

    // Mode 0: three vertices a line; the inner end at mSpace from the centre, the outer two at
    // the screen's diagonal (w = int(720 x 16 / 9) = 1280), mWidth degrees either side.
    const std::vector<Vx::tEftFxLine::VTX_T> radial = Vx::tEftFxLine::makeGeometry(p, 720.0f, 0);
    ASSERT_EQ(radial.size(), 15u);
    const float diagonal = std::sqrt(1280.0f * 1280.0f + 720.0f * 720.0f);
    for (size_t i = 0; i < radial.size(); i += 3) {
        EXPECT_NEAR(std::hypot(radial[i].mPos[0], radial[i].mPos[1]), 100.0f, 1e-3f);
        EXPECT_NEAR(std::hypot(radial[i + 1].mPos[0], radial[i + 1].mPos[1]), diagonal, 1e-2f);
        // With x passed first, the angle is measured from the y axis.
        const float inner = std::atan2(radial[i].mPos[0], radial[i].mPos[1]);
        const float left = std::atan2(radial[i + 1].mPos[0], radial[i + 1].mPos[1]);
        // The remainder folds the difference into half a turn either way, so a line lying across
        // the jump of atan2 at 180 degrees still compares as 2 degrees.
        EXPECT_NEAR(std::remainder(inner - left, 6.2831853f), 2.0f * 0.017453292f, 1e-4f);
        // The packed colour has alpha in its top byte, while the vertex stores red, green, blue,
        // alpha: 0x80102030 becomes 10 20 30 80.
        EXPECT_EQ((std::vector<uint8_t>(radial[i].mColor, radial[i].mColor + 4)),
                  (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x80}));
        EXPECT_EQ(radial[i + 2].mColor[3], 0);
    }

    // Mode 1: two vertices a line across the width, the line's fraction in the third float.
    p.mCoordMode = 0x2;
    const std::vector<Vx::tEftFxLine::VTX_T> parallel = Vx::tEftFxLine::makeGeometry(p, 720.0f, 0);
    ASSERT_EQ(parallel.size(), 10u);
    EXPECT_FLOAT_EQ(parallel[0].mPos[0], -1280.0f);
    EXPECT_FLOAT_EQ(parallel[1].mPos[0], 1280.0f);
    // Vertex 6 opens the fourth of five lines, so its fraction is 3 / 5.
    EXPECT_FLOAT_EQ(parallel[6].mPos[2], 0.6f);
    EXPECT_FLOAT_EQ(parallel[7].mPos[1], 0.0f);

    // Modes 2 and 3 have none; a NaN density still one line.
    for (uint8_t mode : {2, 3}) {
        // The mode sits above bit 0, which separately selects a world position for the centre.
        p.mCoordMode = static_cast<uint8_t>(mode << 1);
        EXPECT_TRUE(Vx::tEftFxLine::makeGeometry(p, 720.0f, 0).empty()) << int(mode);
    }
    p.mCoordMode = 0;
    p.mDensity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Vx::tEftFxLine::makeGeometry(p, 720.0f, 0).size(), 3u);

    // The element makes its pattern once, at creation.
    Vx::tEftFxLine* element = spawn([](Vx::EFT_FXLINE_T& q) { q.mDensity = 0.0f; });
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getVertexCount(), 3u);
    // A copy and not a reference, since otherwise the comparison would set the buffer against
    // itself.
    const std::vector<Vx::tEftFxLine::VTX_T> before = element->getVertices();
    frames(3);
    EXPECT_EQ(std::memcmp(before.data(), element->getVertices().data(), before.size() * sizeof(before[0])),
              0);
    EXPECT_TRUE(element->isScreenSpace());
}

TEST_F(FxLineElementTest, TheCentreIsClampedToTheScreen) {
    const struct {
        float x;
        float y;
        float posX;
        float expectedX;
        float expectedY;
    } cases[] = {
        {0.0f, 0.0f, 0.5f, 320.0f, 180.0f},   // the default mPos: the middle
        {0.25f, 0.1f, 0.5f, 480.0f, 216.0f},  // the attachment adds to mPos
        {2.0f, -1.0f, 0.5f, 640.0f, 0.0f},    // clamped to the edges
        {0.0f, 0.0f, -0.75f, 0.0f, 180.0f},
    };
    // The centre is (mPos + attachment) times the screen size, then clamped. In the second case x
    // is (0.5 + 0.25) * 640 = 480 and y is (0.5 + 0.1) * 360 = 216; in the third they come to 1600
    // and -180 and stop at 640 and 0.
    for (const auto& c : cases) {
        Vx::tEftFxLine* element = spawn([&](Vx::EFT_FXLINE_T& p) { p.mPos[0] = c.posX; },
                                        Vx::cAttachmentRot(Vx::Vec3(c.x, c.y, 0.0f), Vx::Vec3()));
        const Vx::Vec2 at = element->centre(640.0f, 360.0f);
        EXPECT_FLOAT_EQ(at.x, c.expectedX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(at.y, c.expectedY) << c.x << "," << c.y;
    }
    // mCoord 1: the attachment's world place as the camera shows it, clamped as well.
    Vx::sCamera cameras(640, 360);
    Vx::tCamera camera(0);
    // The camera looks along +z with a 90 degree view, so a point straight ahead lands in the
    // middle and one 5000 units aside at depth 100 falls far outside. World y points up and screen
    // y down, which is why -5000 clamps to the bottom edge, 360.
    camera.mPosition = {0.0f, 0.0f, 0.0f};
    camera.mTarget = {0.0f, 0.0f, 100.0f};
    camera.mFov = 90.0f;
    Vx::cViewport viewport;
    viewport.mWidth = 640;
    viewport.mHeight = 360;
    camera.setViewport(viewport);
    camera.updateMatrices();
    cameras.setActiveCamera(&camera, 0xFFFFFFFFu);
    const struct {
        Vx::Vec3 place;
        float expectedX;
        float expectedY;
    } worldCases[] = {
        {{0.0f, 0.0f, 100.0f}, 320.0f, 180.0f},
        {{5000.0f, 0.0f, 100.0f}, 640.0f, 180.0f},
        {{0.0f, -5000.0f, 100.0f}, 320.0f, 360.0f},
    };
    for (const auto& c : worldCases) {
        Vx::tEftFxLine* world =
            spawn([](Vx::EFT_FXLINE_T& p) { p.mCoordMode = 1; }, Vx::cAttachmentRot(c.place, Vx::Vec3()));
        const Vx::Vec2 at = world->centre(640.0f, 360.0f);
        EXPECT_NEAR(at.x, c.expectedX, 0.01f) << c.place.x << "," << c.place.y;
        EXPECT_NEAR(at.y, c.expectedY, 0.01f) << c.place.x << "," << c.place.y;
    }
    // Takes the local camera out of use before it is destroyed at the end of the test.
    cameras.setActiveCamera(nullptr, 0xFFFFFFFFu);
}

TEST_F(FxLineElementTest, BlendZeroFadesInWithNormalBlending) {
    Vx::tEftFxLine* opaque = spawn([](Vx::EFT_FXLINE_T& p) {
        p.mFadeIn = 4;
        p.mLife = 10;
    });
    Vx::tEftFxLine* added = spawn([](Vx::EFT_FXLINE_T& p) {
        p.mBlend = 3;
        p.mFadeIn = 4;
    });
    frame();
    // While the fade runs, the element without a blend of its own has to be drawn see-through, so
    // it reports 2 and changes to 0 once the rate reaches 1. An element with its own blend keeps
    // it throughout.
    EXPECT_LT(opaque->getPhaseRate(), 0.99999f);
    EXPECT_EQ(opaque->blendMode(), 2);
    EXPECT_EQ(added->blendMode(), 3);
    frames(4);
    EXPECT_FLOAT_EQ(opaque->getPhaseRate(), 1.0f);
    EXPECT_EQ(opaque->blendMode(), 0);
}

TEST_F(FxLineElementTest, ConstantBufferBytes) {
    const struct {
        uint8_t mode;
        float space;  // offset 152
    } cases[] = {{0, 144.0f / 720.0f}, {1, 144.0f / 360.0f}};
    // mSpace is divided by a different length in each mode: 144 / 720 = 0.2 for the radial pattern
    // and 144 / 360 = 0.4 for the parallel one.
    for (const auto& c : cases) {
        Vx::tEftFxLine* element = spawn([&](Vx::EFT_FXLINE_T& p) {
            p.mCoordMode = static_cast<uint8_t>(c.mode << 1);
            p.mRotate = 90.0f;
            p.mSpace[0] = 144.0f;
            p.mIntensity[1] = 2.0f;
            p.mContrast = 1.5f;
            p.mFadeIn = 0;
        });
        frames(2);
        Vx::Matrix screen;
        screen.r3 = Vx::Vec4(-1.0f, 1.0f, 0.0f, 1.0f);
        Vx::cbFxLine values;
        element->fillConstants(values, screen, 360.0f, 720.0f);
        uint8_t bytes[160];
        // Reading raw bytes checks the offsets themselves, which a comparison by member name would
        // not.
        std::memcpy(bytes, &values, sizeof(bytes));
        auto at = [&bytes](size_t offset) {
            float v;
            std::memcpy(&v, bytes + offset, 4);
            return v;
        };
        // The screen matrix fills the first 64 bytes, so its fourth row starts at 48.
        EXPECT_FLOAT_EQ(at(48), -1.0f);
        // A quarter turn scaled by 360 / 720, the centre in the fourth row.
        EXPECT_NEAR(at(64), 0.0f, 1e-6f);
        EXPECT_NEAR(at(68), 0.5f, 1e-6f);
        EXPECT_NEAR(at(80), -0.5f, 1e-6f);
        EXPECT_NEAR(at(84), 0.0f, 1e-6f);
        // The second matrix starts at 64 with rows of 16 bytes: 104 is its third diagonal entry,
        // scaled by the same 0.5, and 124 its last entry.
        EXPECT_FLOAT_EQ(at(104), 0.5f);
        EXPECT_FLOAT_EQ(at(124), 1.0f);
        EXPECT_FLOAT_EQ(at(132), 2.0f);
        EXPECT_FLOAT_EQ(at(140), 1.0f);
        EXPECT_FLOAT_EQ(at(144), 1.5f);
        EXPECT_FLOAT_EQ(at(148), 360.0f);
        EXPECT_FLOAT_EQ(at(152), c.space) << int(c.mode);
        EXPECT_FLOAT_EQ(at(156), 2.0f);
    }
}

}  // namespace
