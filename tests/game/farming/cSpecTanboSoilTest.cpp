#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "PaddyPartsFixture.h"
#include "farming/cSwPrmLive.h"

namespace yoha::test {
namespace {

using N = cSpecTanboSoil::NUTORIENT;

class SpecTanboSoilTest : public PaddyPartsFixture {
protected:
    void editTables() override {
        PaddyPartsFixture::editTables();
        // The weeds hold still (fecundity 0), so each frame drains at the population set.
        for (const char* weed : {"Fecundity_Konagi", "Fecundity_Tainubie"}) mLive.addCells({weed, "0", "0"});
    }
    void SetUp() override {
        PaddyPartsFixture::SetUp();
        soil().mDry = 0.5f;
        soil().mSalt = 1.0f;
        setNutorients(1000.0);
    }
    void setNutorients(double value) {
        for (double& n : soil().Nutorient) n = value;
    }
    // The growing season: the crop in a phase, the paddy in its growing step after planting.
    // The crop held in a phase while the paddy grows it.
    void growing(uint8_t phase) {
        grow().mPhase = phase;
        grow().mOverrideProgress = cSpecTanboIneGrow::kPhaseThresholds[phase];
        tanbo().mPrevSoilwork = iSoilwork::TYPE_IKUSEI;
        tanbo().mCurrentSoilwork = iSoilwork::TYPE_IKUSEI;
    }
    // What the crop of a phase draws of a nutrient in so many hours at E.
    double drawn(uint8_t j, uint8_t phase, float hours, double e) {
        return tanbo().mNeedNutorient * soil().getNutorientUse(j, phase) * (hours / 288.0) * e;
    }
};

// Dryness and salt by the gates and the weather: the outlet stopper in keeps the field dry even
// under water; rain wets an empty closed field only while the outlet is out, and only a wet
// field loses salt.
TEST_F(SpecTanboSoilTest, DrynessAndSaltByWaterAndWeather) {
    struct CASE_T {
        const char* mLabel;
        bool mbStopperIn, mbStopperOut;
        float mVolume;
        uint8_t mWeather;
        float mDry, mSalt;
    };
    const float h = 6.0f;
    const CASE_T cases[] = {
        {"both stoppers in, water in the paddy", true, true, 0.5f, 1, 0.5f + h / kDryHour, 1.0f},
        {"rain, inlet in, empty, outlet out", true, false, 0.0f, 2, 0.5f - h / kWetHour,
         1.0f - h / kWashHour},
        {"snow likewise", true, false, 0.0f, 3, 0.5f - h / kWetHour, 1.0f - h / kWashHour},
        {"rain, inlet in, empty, outlet in", true, true, 0.0f, 2, 0.5f + h / kDryHour, 1.0f},
        {"cloud, inlet in, empty, outlet out", true, false, 0.0f, 1, 0.5f + h / kDryHour, 1.0f},
        {"inlet open, outlet out", false, false, 0.0f, 1, 0.5f - h / kWetHour, 1.0f - h / kWashHour},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        soil().mDry = 0.5f;
        soil().mSalt = 1.0f;
        setWeather(c.mWeather);
        water().mbStopperIn = c.mbStopperIn;
        water().mbStopperOut = c.mbStopperOut;
        water().mVolume = c.mVolume;
        water().mbHold = true;
        date().mFrameAdvance = h / 288.0;
        soil().update();
        EXPECT_FLOAT_EQ(soil().mDry, c.mDry);
        EXPECT_FLOAT_EQ(soil().mSalt, c.mSalt);
    }
    // Dryness and salt stay within their ranges.
    water().mbStopperOut = true;
    date().mFrameAdvance = 1000.0 / 288.0;
    soil().update();
    EXPECT_EQ(soil().mDry, 1.0f);
    water().mbStopperOut = false;
    water().mbStopperIn = false;
    soil().update();
    EXPECT_EQ(soil().mDry, 0.0f);
    EXPECT_EQ(soil().mSalt, 0.0f);
}

// The nutrients: used by day at four times the night's rate, by the weeds at their population
// squared, by over-growth, and by the crop phase by phase in the growing season; else they
// drift to exactly two thirds of the capacity. Assist bit 1 holds them at the fixed ratio.
TEST_F(SpecTanboSoilTest, NutrientsUsedDriftedAndHeld) {
    struct CASE_T {
        const char* mLabel;
        std::function<void()> mSetup;
        float mHours;
        std::array<double, 3> mExpected;
    };
    auto& konagi = soil().getLive(iSpecTanboLive::KIND_KONAGI)->mPopulation;  // drain 2
    const float h = 6.0f;
    const double years = h / 288.0;
    const double twoThirds = kCapacity * (2.0 / 3.0);
    const CASE_T cases[] = {
        {"the crop's phase use by day",
         [&] { growing(3); },
         h,
         {1000.0 - drawn(0, 3, h, 2.0), 1000.0 - drawn(1, 3, h, 2.0), 1000.0 - drawn(2, 3, h, 2.0)}},
        {"the crop's phase use by night",
         [&] {
             growing(3);
             setNight(true);
         },
         h,
         {1000.0 - drawn(0, 3, h, 0.5), 1000.0 - drawn(1, 3, h, 0.5), 1000.0 - drawn(2, 3, h, 0.5)}},
        {"weeds at full population",
         [&] {
             growing(3);
             konagi = 1.0;
         },
         h,
         {1000.0 - 2.0 * 0.5 * years * 2.0 - drawn(0, 3, h, 2.0),
          1000.0 - 2.0 * 0.5 * years * 2.0 - drawn(1, 3, h, 2.0),
          1000.0 - 2.0 * 0.5 * years * 2.0 - drawn(2, 3, h, 2.0)}},
        {"weeds at half population: a quarter",
         [&] {
             growing(3);
             konagi = 0.5;
         },
         h,
         {1000.0 - 0.5 * 0.5 * years * 2.0 - drawn(0, 3, h, 2.0),
          1000.0 - 0.5 * 0.5 * years * 2.0 - drawn(1, 3, h, 2.0),
          1000.0 - 0.5 * 0.5 * years * 2.0 - drawn(2, 3, h, 2.0)}},
        {"over-growth",
         [&] {
             growing(3);
             grow().getState(cSpecTanboIneState::TYPE_KAJYOSEIIKU)->mOnset = 0.5;
         },
         h,
         {1000.0 - 0.25 * 0.5 * years * 2.0 - drawn(0, 3, h, 2.0),
          1000.0 - 0.25 * 0.5 * years * 2.0 - drawn(1, 3, h, 2.0),
          1000.0 - 0.25 * 0.5 * years * 2.0 - drawn(2, 3, h, 2.0)}},
        {"never below 0",
         [&] {
             growing(3);
             setNutorients(1.0);
         },
         h,
         {0.0, 0.0, 0.0}},
        {"outside the growing steps the crop draws nothing: drift",
         [&] {
             growing(3);
             tanbo().mCurrentSoilwork = iSoilwork::TYPE_HASAGAKE;
         },
         0.25f,
         {1100.0, 1100.0, 1100.0}},
        {"drift up stops at two thirds",
         [&] { setNutorients(1300.0); },
         h,
         {twoThirds, twoThirds, twoThirds}},
        {"drift down stops at two thirds",
         [&] { setNutorients(1400.0); },
         h,
         {twoThirds, twoThirds, twoThirds}},
        {"drift by night",
         [&] { setNight(true); },
         1.0f,
         {1000.0 + 0.05 * kCapacity, 1000.0 + 0.05 * kCapacity, 1000.0 + 0.05 * kCapacity}},
        {"never above 9999",
         [&] {
             tanbo().mNeedNutorient = 50.0f;  // capacity 200000
             setNutorients(9000.0);
         },
         h,
         {9999.0, 9999.0, 9999.0}},
        {"held at the fixed ratio",
         [&] {
             growing(3);
             soil().mbFixedNutorient = true;
             soil().mFixedNutorientRatio = 0.25f;
         },
         h,
         {500.0, 500.0, 500.0}},
        {"held within 9999",
         [&] {
             tanbo().mbAssist = true;
             soil().mFixedNutorientRatio = 10.0f;
         },
         h,
         {9999.0, 9999.0, 9999.0}},
    };
    for (const CASE_T& c : cases) {
        SCOPED_TRACE(c.mLabel);
        setNutorients(1000.0);
        setNight(false);
        konagi = 0.0;
        grow().reset();
        grow().mPhase = 0;
        tanbo().mCurrentSoilwork = 0;
        tanbo().mPrevSoilwork = 0;
        tanbo().mbAssist = false;
        tanbo().mNeedNutorient = 0.5f;
        soil().mbFixedNutorient = false;
        c.mSetup();
        date().mFrameAdvance = c.mHours / 288.0;
        soil().update();
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(soil().Nutorient[j], c.mExpected[j], 1e-4) << "nutrient " << j;
    }
    // The drift lands on two thirds exactly, from either side.
    tanbo().mbAssist = false;
    tanbo().mCurrentSoilwork = 0;
    date().mFrameAdvance = h / 288.0;
    for (double start : {1300.0, 1400.0}) {
        setNutorients(start);
        soil().update();
        for (double n : soil().Nutorient) EXPECT_EQ(n, twoThirds);
    }
}

// The weeds' drain enters the growth record of the moment at A x drain x E.
TEST_F(SpecTanboSoilTest, WeedDrainEntersTheGrowthRecord) {
    growing(3);
    cSpecTanboResult::GROWTH_T& record = tanbo().getResult()->IkuseiInfoes[1];
    soil().getLive(iSpecTanboLive::KIND_KONAGI)->mPopulation = 0.5;
    soil().getLive(iSpecTanboLive::KIND_TAINUBIE)->mPopulation = 1.0;
    date().mFrameAdvance = 6.0 / 288.0;
    soil().update();
    EXPECT_DOUBLE_EQ(record.mWeed, 6.0 * (0.25 * 2.0 + 1.0 * 1.0) * 2.0);
    setNight(true);
    soil().update();
    EXPECT_DOUBLE_EQ(record.mWeed, 6.0 * 1.5 * 2.0 + 6.0 * 1.5 * 0.5);
}

// Immunity runs out in 12 hours unless the manure acts; the lodging state takes its share of
// what is left.
TEST_F(SpecTanboSoilTest, ImmunityAndItsLoss) {
    soil().mImmunityBegin = 1.0f;
    soil().mImmunity = 1.0f;
    date().mFrameAdvance = 6.0 / 288.0;
    soil().update();
    EXPECT_FLOAT_EQ(soil().mImmunity, 0.5f);
    soil().update();
    EXPECT_EQ(soil().mImmunity, 0.0f);
    soil().update();
    EXPECT_EQ(soil().mImmunity, 0.0f);

    // With the manure in effect it stays.
    soil().mImmunity = 0.8f;
    tanbo().getManure()->ManuringBegin = date().mDate;
    tanbo().getManure()->ManuringParameter.mSustain = 10;
    ASSERT_TRUE(tanbo().getManure()->isManuring());
    soil().update();
    EXPECT_FLOAT_EQ(soil().mImmunity, 0.8f);

    // "Toufuku_Immunity_Sub" runs 0..1 over the onset.
    EXPECT_EQ(soil().getImmunityLoss(), 0.0f);
    grow().getState(cSpecTanboIneState::TYPE_TOUFUKU)->mOnset = 0.5;
    EXPECT_FLOAT_EQ(soil().getImmunityLoss(), 0.4f);
}

// The forecast: 0 hours changes nothing; in the growing season the crop draws phase by phase
// (the first phase from its progress to its end, later ones from 0); else the ratio moves
// towards a half.
TEST_F(SpecTanboSoilTest, NutrientForecast) {
    soil().Nutorient[N::NUTORIENT_N] = 900.0;
    soil().Nutorient[N::NUTORIENT_P] = 1000.0;
    soil().Nutorient[N::NUTORIENT_K] = 1500.0;
    for (bool season : {false, true}) {
        SCOPED_TRACE(season ? "growing" : "drift");
        if (season) growing(3);
        const auto now = soil().forecastNutorient(0.0f);
        EXPECT_FLOAT_EQ(now[0], 900.0f);
        EXPECT_FLOAT_EQ(now[1], 1000.0f);
        EXPECT_FLOAT_EQ(now[2], 1500.0f);
    }

    // Phase 3 at progress 0.45, then phases 4 and 5: 0.0375, 1.125 and 0.5 years.
    grow().mProgress = 0.45f;
    const float years[] = {0.0375f, 1.125f, 0.5f};
    const auto later = soil().forecastNutorient((years[0] + years[1] + years[2]) * 288.0f);
    const float start[] = {900.0f, 1000.0f, 1500.0f};
    for (uint8_t j = 0; j < 3; ++j) {
        float expected = start[j];
        for (uint8_t k = 0; k < 3; ++k)
            expected = std::max(0.0f, expected - soil().getNutorientUse(j, 3 + k) * 0.5f * years[k]);
        EXPECT_NEAR(later[j], expected, 0.01f) << "nutrient " << int(j);
    }
    EXPECT_GT(later[0], 0.0f) << "the uses differ by phase, so the order shows";

    // Out of the season: a tenth of a year at adjust 28.8 moves every ratio by 2.88 towards
    // a half.
    grow().mPhase = 0;
    const auto drift = soil().forecastNutorient(28.8f);
    EXPECT_FLOAT_EQ(drift[0], 1000.0f);
    EXPECT_FLOAT_EQ(drift[1], 1000.0f);
    EXPECT_FLOAT_EQ(drift[2], 1000.0f);
    const auto small = soil().forecastNutorient(0.5f);  // ratios move by 0.05
    EXPECT_NEAR(small[0], 1000.0f, 0.01f);
    EXPECT_FLOAT_EQ(small[1], 1000.0f);
    EXPECT_NEAR(small[2], 1400.0f, 0.01f);

    // The mean ratio.
    EXPECT_FLOAT_EQ(soil().getNutorientRatio(), (900.0f + 1000.0f + 1500.0f) / 3.0f / 2000.0f);
}

}  // namespace
}  // namespace yoha::test
