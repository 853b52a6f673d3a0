#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "PaddyPartsFixture.h"
#include "farming/cSpecTanboInakabu.h"
#include "farming/cSpecTanboInataba.h"

namespace yoha::test {
namespace {

using SpecTanboInakabuTest = PaddyPartsFixture;

float scaleOf(const Vx::Matrix& m) {
    return std::sqrt(m.r0.x * m.r0.x + m.r0.y * m.r0.y + m.r0.z * m.r0.z);
}

// A hill stands in the field: x and z within -500..500 (y as given), turned and sized at
// random within 0.8..1.2.
TEST_F(SpecTanboInakabuTest, HillsStandInsideTheField) {
    struct CASE_T {
        float mX, mY, mZ;
        float mExpectedX, mExpectedZ;
    };
    const float nan = std::nanf("");
    for (const CASE_T& c :
         {CASE_T{650.0f, 3.0f, -20.0f, 500.0f, -20.0f}, CASE_T{-900.0f, -1.0f, 700.0f, -500.0f, 500.0f},
          CASE_T{120.0f, 0.0f, -499.0f, 120.0f, -499.0f}, CASE_T{nan, 0.0f, 10.0f, 0.0f, 10.0f}}) {
        SCOPED_TRACE(std::to_string(c.mX) + ", " + std::to_string(c.mZ));
        const cSpecTanboInakabu hill(c.mX, c.mY, c.mZ);
        EXPECT_EQ(hill.mMatrix.r3.x, c.mExpectedX);
        EXPECT_EQ(hill.mMatrix.r3.y, c.mY);
        EXPECT_EQ(hill.mMatrix.r3.z, c.mExpectedZ);
        EXPECT_FALSE(hill.mbCut);
        const float scale = scaleOf(hill.mMatrix);
        EXPECT_GE(scale, 0.8f - 1e-5f);
        EXPECT_LE(scale, 1.2f + 1e-5f);
        EXPECT_NEAR(hill.mMatrix.r1.y, scale, 1e-5f) << "turned about the vertical axis only";
    }

    // The renderer's matrix: a unit scale is left out, the place is in thousands.
    Vx::Matrix m;
    cSpecTanboInakabu::makeMatrix(m, {0.25f, -0.5f}, 0.0f, 1.0f);
    EXPECT_EQ(m.r0, (Vx::Vec4{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(m.r3, (Vx::Vec4{250.0f, -4.0f, -500.0f, 1.0f}));
    cSpecTanboInakabu::makeMatrix(m, {0.0f, 0.0f}, 1.5707964f, 2.0f);
    EXPECT_NEAR(scaleOf(m), 2.0f, 1e-5f);
    EXPECT_NEAR(m.r1.y, 2.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(m.r0.z), 2.0f, 1e-5f) << "a quarter turn";
}

TEST_F(SpecTanboInakabuTest, BundlesByHills) {
    for (const auto& [hills, bundles] : {std::pair{0, 0}, {1, 1}, {24, 1}, {49, 1}, {50, 2}, {1000, 40}}) {
        plantHills(hills);
        EXPECT_EQ(soil().getBundleCount(), static_cast<uint32_t>(bundles)) << hills << " hills";
    }
}

// A new bundle falls 70 units onto its place over 60 frames while it grows from nothing;
// the soil steps it by the game's frame time and stops when it has landed.
TEST_F(SpecTanboInakabuTest, ABundleFallsAndGrowsOverSixtyFrames) {
    soil().Inatabas.emplace_back();
    const cSpecTanboInataba& bundle = soil().Inatabas.back();
    const Vx::Vec3 place = bundle.mPosition.mEnd;
    EXPECT_GE(place.x, -500.0f);
    EXPECT_LE(place.x, 500.0f);
    EXPECT_EQ(place.y, 0.0f);
    EXPECT_TRUE(bundle.mbActive);
    EXPECT_EQ(bundle.mPosition.mCurrent.y, 70.0f);
    EXPECT_EQ(bundle.mScale.mCurrent, 0.0f);

    float lastY = 70.0f;
    int frames = 0;
    while (soil().Inatabas.back().mbActive && frames < 200) {
        step(0.0f);
        ++frames;
        lastY = std::min(lastY, soil().Inatabas.back().mPosition.mCurrent.y);
    }
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 62);
    EXPECT_EQ(bundle.mPosition.mCurrent.y, 0.0f);
    EXPECT_EQ(bundle.mScale.mCurrent, 1.0f);
    EXPECT_EQ(bundle.mMatrix.r3, (Vx::Vec4{place.x, 0.0f, place.z, 1.0f}));
    EXPECT_NEAR(scaleOf(bundle.mMatrix), 1.0f, 1e-6f);

    // Twice the frame time, half the frames.
    mWorld.mGameDelta = 2.0f;
    soil().Inatabas.back().drop();
    frames = 0;
    while (soil().Inatabas.back().mbActive && frames < 200) {
        step(0.0f);
        ++frames;
    }
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
}

// A restored bundle lies within 300 of the field's middle in depth, wherever its animations
// meant to go.
TEST_F(SpecTanboInakabuTest, SettlingABundleKeepsItsDepth) {
    cSpecTanboInataba bundle;
    bundle.mPosition.mCurrent.z = 450.0f;
    bundle.mPosition.mStart.z = -301.0f;
    bundle.mPosition.mEnd.z = 200.0f;
    bundle.mbActive = false;
    bundle.settle();
    EXPECT_TRUE(bundle.mbActive);
    EXPECT_EQ(bundle.mPosition.mCurrent.z, 300.0f);
    EXPECT_EQ(bundle.mPosition.mStart.z, -300.0f);
    EXPECT_EQ(bundle.mPosition.mEnd.z, 200.0f);
}

// The counters follow the hills when their number changes (a cut mark alone waits for the
// harvest's own refresh).
TEST_F(SpecTanboInakabuTest, CountersRefreshWhenTheHillCountChanges) {
    soil().Inakabus.emplace_back(0.0f, 0.0f, 0.0f);
    soil().Inakabus.emplace_back(10.0f, 0.0f, 0.0f);
    soil().Inakabus.emplace_back(20.0f, 0.0f, 0.0f);
    soil().Inakabus[1].mbCut = true;
    EXPECT_EQ(soil().getInakabuCount(), 0);
    step(0.0f);
    EXPECT_EQ(soil().mInakabuCount, 3);
    EXPECT_EQ(soil().mInakabuStandCount, 2);
    EXPECT_EQ(soil().mInakabuCutCount, 1);

    soil().Inakabus[0].mbCut = true;
    step(0.0f);
    EXPECT_EQ(soil().mInakabuStandCount, 2);
    soil().refreshInakabuCount();
    EXPECT_EQ(soil().mInakabuStandCount, 1);
    EXPECT_EQ(soil().mInakabuCutCount, 2);

    soil().Inakabus.pop_back();
    step(0.0f);
    EXPECT_EQ(soil().mInakabuCount, 2);
    EXPECT_EQ(soil().mInakabuStandCount, 0);
    EXPECT_EQ(soil().mInakabuCutCount, 2);
}

// A new rice year clears what the year put into the field and keeps what the field is; the
// shown paddy redraws its ground once.
TEST_F(SpecTanboInakabuTest, ANewYearClearsTheYearsWorkAndRedrawsTheShownGround) {
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "paddy shown" : "no paddy stage");
        tBgHomeOut* stage = showPaddyStage(shown);
        plantHills(30);
        soil().Inatabas.emplace_back();
        soil().HasaInataba[3] = 2;
        soil().Plow[0] = 255;
        soil().Plow[cSpecTanboSoil::kPlowSize - 1] = 17;
        soil().Stones.push_back({});
        soil().getLive(iSpecTanboLive::KIND_UNKA)->mPopulation = 0.4;
        soil().Nutorient[0] = 1234.0;
        soil().mSalt = 0.7f;
        soil().mDry = 0.3f;
        soil().mImmunity = 0.6f;
        grow().mPhase = 4;
        grow().getState(cSpecTanboIneState::TYPE_IMOCHI)->mOnset = 0.5;

        soil().resetYear();
        EXPECT_TRUE(soil().Inakabus.empty());
        EXPECT_EQ(soil().getInakabuCount(), 0);
        EXPECT_EQ(soil().mInakabuStandCount, 0);
        EXPECT_TRUE(soil().Inatabas.empty());
        EXPECT_EQ(soil().HasaInataba[3], 0);
        EXPECT_TRUE(
            std::all_of(std::begin(soil().Plow), std::end(soil().Plow), [](uint8_t b) { return b == 0; }));
        EXPECT_EQ(soil().mSalt, 0.0f);
        EXPECT_EQ(grow().mPhase, 0);
        EXPECT_EQ(grow().getOnset(cSpecTanboIneState::TYPE_IMOCHI), 0.0);
        EXPECT_EQ(soil().Stones.size(), 1u);
        EXPECT_EQ(soil().getPopulation(iSpecTanboLive::KIND_UNKA), 0.4);
        EXPECT_EQ(soil().Nutorient[0], 1234.0);
        EXPECT_EQ(soil().mDry, 0.3f);
        EXPECT_EQ(soil().mImmunity, 0.6f);
        if (stage) {
            EXPECT_EQ(stage->getSoil()->getPlowGridResets(), 1u);
        }
        soil().Stones.clear();
    }
}

// The twelve living things in their order and classes, each weed with its most visible
// plants.
TEST_F(SpecTanboInakabuTest, TheTwelveLivingThings) {
    for (uint8_t kind = 0; kind < cSpecTanboSoil::kLiveCount; ++kind) {
        const iSpecTanboLive* live = soil().getLive(kind);
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->getLiveKind(), kind);
        EXPECT_STREQ(live->getName(), cSpecTanbo::kLiveNames[kind]);
        EXPECT_EQ(live->getKind(), kind < 7 ? iSpecTanboLive::CLASS_INSECT : iSpecTanboLive::CLASS_WEED);
        EXPECT_EQ(live->isAlly(), kind < 3);
        EXPECT_EQ(live->mPopulation, 0.0);
        if (const auto* weed = dynamic_cast<const cSpecTanboLiveWeed*>(live)) {
            EXPECT_EQ(weed->getMostPlants(), kind == iSpecTanboLive::KIND_AOMIDORO ? 0 : 16);
        }
    }
    EXPECT_EQ(soil().getLive(12), nullptr);
    EXPECT_EQ(iSpecTanboLive::create(12), nullptr);
}

// Raising seedlings that times out at deadline 1 takes its seedbed's hills away.
TEST_F(SpecTanboInakabuTest, DeadlineOneOnRaisingSeedlingsEmptiesTheHills) {
    tanbo().clearSoilworks();
    for (uint8_t i = 0; i < cSpecTanbo::kDeadlineCount; ++i) cSpecTanbo::setDeadline(i, 1.0e6f);
    cSpecTanbo::setDeadline(1, 10.0f);
    TestSoilwork::RECIPE_T raising;
    raising.mDeadlineIndex = 1;
    recipe(iSoilwork::TYPE_IKUBYO, raising);
    ASSERT_NE(tanbo().addSoilwork(iSoilwork::TYPE_IKUBYO), nullptr);
    plantHills(30);
    tanbo().update();
    EXPECT_TRUE(soil().Inakabus.empty());
    EXPECT_EQ(soil().getInakabuCount(), 0);
}

}  // namespace
}  // namespace yoha::test
